// Timed events on a virtual clock: eases, windows, ordering, animations,
// fades, scales, degenerate timings and the streaming animation.
#include <allegro.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "Events.h"
#include "SpriteTestWorld.h"
#include "kglob.h"

namespace sprite_test {
namespace {

using Events = SpriteWorld;

// Drives timed sprite events by hand on a virtual clock and compares the sprite's fields, its
// count of pending events or the drawn pixels with values worked out from the timings. A setter or
// effect queues an event on the sprite, and each later frame runs the events whose time its
// interval reaches. Frame moves the clock on by a number of milliseconds, FrameTo moves it to an
// absolute time. Some sprites delete themselves on the way, so those tests watch a flag set by the
// destructor and leave the pointer alone afterwards.
struct EaseCase {
    // 0 is linear, 1 starts fast along a sine, 2 is its mirror and starts slowly, 3 is symmetric
    // about the middle.
    int ease;
    uint32_t at;     // ms after the move started
    float expectedX; // of a move from 0 to 300 over 1000 ms (30 steps)
};

TEST_F(Events, EaseTableGivesPositionAtTime)
{
    // At 30 fps the move has 30 steps of 10 units, and only whole steps count: 250 ms is step 7.5,
    // so 7 and X 70; 966 ms is step 28.98, so 28 and X 280.
    const double n = 30.0, quarter = std::sin(3.1415927 / 4.0);
    const EaseCase cases[] = {
        {0, 500, 150.0f},
        {3, 500, 150.0f},                                                           // half way at half time
        {1, 500, static_cast<float>(n * quarter * 10.0)},                           // ~71 %
        {2, 500, static_cast<float>(n * (1 - quarter) * 10.0)},                     // ~29 %
        {0, 250, 70.0f},                                                            // step 7 of 30
        {0, 966, 280.0f},                                                           // step 28: not arrived
        {1, 967, static_cast<float>(n * std::sin(29.0 / 30.0 * 1.5707964) * 10.0)}, // step 29
        {1, 1000, 300.0f},                                                          // exactly at the end
        {2, 1000, 300.0f},
        {9, 500, 150.0f},  // unknown ease is linear
        {0, 1500, 300.0f}, // a late frame stops at the end
        {3, 2500, 300.0f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ease " << c.ease << " at " << c.at);
        ProbeSprite s(nullptr, SF_ONSCREEN);
        s.Move(0, 0, 0, 300, 0, 0, 1000, 0, static_cast<unsigned char>(c.ease));
        EXPECT_EQ(s.X, 0.0f); // the start point is set at once
        // One single frame covers the whole time, so the position must follow from the clock and
        // not from the number of frames run.
        Frame(c.at);
        EXPECT_NEAR(s.X, c.expectedX, 0.01);
    }
}

TEST_F(Events, ShortMovesTakeWholeStepsAndLandExactly)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    s.Move(0, 0, 0, 100, 50, 7, 100, 0, 0); // 3 steps at 30 fps
    std::set<float> xs;
    for (int i = 0; i < 6; ++i) {
        Frame(33);
        xs.insert(s.X);
    }
    // Three steps allow at most three new positions besides the start, though six frames run.
    EXPECT_LE(xs.size(), 4u);
    EXPECT_EQ(s.X, 100.0f);
    EXPECT_EQ(s.Y, 50.0f);
    EXPECT_EQ(s.Z, 7.0f);

    // Both durations are shorter than one step (20 ms is 0.6 of a step), yet the first frame must
    // reach the end point.
    for (uint32_t duration : {0u, 20u}) {
        ProbeSprite t(nullptr, SF_ONSCREEN);
        t.Move(5, 5, 0, -40, 90, 3, duration, 0, 3);
        Frame(33);
        EXPECT_EQ(t.X, -40.0f) << duration;
        EXPECT_EQ(t.Y, 90.0f) << duration;
    }
}

TEST_F(Events, CurveLeavesTowardsControlPointAndArrives)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    // Start control point straight up, end control point straight up too.
    s.Curve(0, 0, 0, 0, -300, 0, 300, 0, 0, 300, -300, 0, 1000, 0, 0);
    Frame(100); // step 3 of 30: still close to the start, bending upwards
    EXPECT_LT(s.Y, 0.0f);
    // A straight, even move would be at 30 by step 3; the rest is slack.
    EXPECT_LT(s.X, 30.5f);
    FrameTo(world->Now + 400); // step 15: the middle of a symmetric curve
    EXPECT_NEAR(s.X, 150.0f, 0.5);
    FrameTo(world->Now + 500);
    EXPECT_EQ(s.X, 300.0f);
    EXPECT_EQ(s.Y, 0.0f);
}

// A frame covers the time from the previous clock value up to the new one, and an event runs in
// the frame whose interval holds its time. It stays in the list until the next frame removes it,
// so the count falls one frame after the run.
TEST_F(Events, InstantEventRunsOnceInTheFrameReachingItAndGoesTheFrameAfter)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    const uint32_t t0 = world->Now;
    s.SetCord(5, 6, 7, 100);
    EXPECT_EQ(s.X, 0.0f);
    EXPECT_EQ(TimedCount(&s), 1);
    Frame(33);
    Frame(33);
    Frame(33); // interval ends at t0 + 99: not yet
    EXPECT_EQ(s.X, 0.0f);
    s.X = 1;
    Frame(33); // interval t0 + 99 .. t0 + 132 contains t0 + 100
    EXPECT_EQ(s.X, 5.0f);
    EXPECT_EQ(TimedCount(&s), 1); // kept for one more frame
    // A marker value: a second run would overwrite it with 5.
    s.X = 1;
    Frame(33);
    EXPECT_EQ(s.X, 1.0f); // ran exactly once
    EXPECT_EQ(TimedCount(&s), 0);
    EXPECT_EQ(world->Now, t0 + 165);
}

TEST_F(Events, NewestEventRunsFirstSoTheOldestHasTheLastWord)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    // Both events fall into the same frame. The later one, 20, runs first and is then overwritten
    // by 10.
    s.SetCord(10, 0, 0, 50);
    s.SetCord(20, 0, 0, 50);
    Frame(60);
    EXPECT_EQ(s.X, 10.0f);
}

TEST_F(Events, SetterWithoutDelayActsBeforeReturning)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    // Cleared so that the flag checked below can only come from SetCord.
    s.Flags &= ~SF_DIRTY;
    s.SetCord(3, 4, 5, 0);
    EXPECT_EQ(s.X, 3.0f);
    EXPECT_TRUE(s.Flags & SF_DIRTY);
    EXPECT_EQ(TimedCount(&s), 0);
    s.Disable(0, false);
    EXPECT_TRUE(s.Flags & SF_DISABLED);
    s.Enable(0);
    EXPECT_FALSE(s.Flags & SF_DISABLED);
    s.SetAlpha(0x1FF, 0);
    EXPECT_EQ(s.Alpha, 0xFF);
}

TEST_F(Events, AbsoluteTimesInThePastAreDroppedWithoutARun)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    seSetCord* target = new seSetCord(9, 9, 9, 0); // run only through seDoEvent
    // These two events take an absolute time, not a delay. One millisecond before the current
    // clock already lies outside the next frame's interval, whereas a time equal to the clock, as
    // used further down, still falls inside it.
    s.AddEvent(new seDoEvent(target, world->Now - 1));
    s.AddEvent(new seDeleteAfterLast(world->Now - 1));
    Frame(33);
    EXPECT_EQ(s.X, 0.0f);
    EXPECT_FALSE(s.Flags & SF_DELETE);
    EXPECT_EQ(TimedCount(&s), 0);

    s.AddEvent(new seDoEvent(target, world->Now));
    Frame(33);
    EXPECT_EQ(s.X, 9.0f);
    // seDoEvent only borrows its target: the dropped event left it alive for the second one, and
    // the test frees it.
    delete target;
}

TEST_F(Events, ScaleReachesItsEndOneStepEarly)
{
    ProbeSprite s(nullptr, SF_ONSCREEN);
    // Without a duration the first factor is applied at once and the second is ignored. Scales are
    // 16.16 fixed point, so 2.0 is 0x20000.
    s.Scale(2.0f, 1.0f, 0, 0, 0);
    EXPECT_EQ(s.ScaleX, 0x20000);
    EXPECT_EQ(TimedCount(&s), 0);

    s.Scale(1.0f, 2.0f, 1000, 0, 0);
    Frame(500);
    EXPECT_NEAR(s.ScaleX, 0x18000, 1);
    EXPECT_EQ(s.ScaleY, s.ScaleX);
    // 500 + 467 = 967 ms is step 29.01 of 30. Passing step 29 is enough to get the full end value.
    Frame(467); // float step 29.01 > 29
    EXPECT_EQ(s.ScaleX, 0x20000);
}

struct FadeCase {
    const char* what;
    bool in;
    // -1 asks for the default: fading out runs from 0 to 255, fading in from 255 to 0. A higher
    // alpha is more transparent.
    int from, to;
    uint32_t at;
    int expected;
};

TEST_F(Events, FadeTable)
{
    // The change is cut to a whole number before it is applied: half of 255 is 127, so a fade out
    // shows 127 and the opposite way gives 255 - 127 = 128.
    const FadeCase cases[] = {
        {"out default half way", false, -1, -1, 500, 127},
        {"255 to 0 half way", false, 255, 0, 500, 128},
        {"255 to 0 late frame", false, 255, 0, 1500, 0},
        {"in default half way", true, -1, -1, 500, 128},
        {"in from 100 to 0", true, 100, -1, 250, 75},
        {"out to 200 capped", false, 0, 200, 1400, 200},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeSprite s(nullptr, SF_ONSCREEN);
        if (c.in)
            s.FadeIn(0, 1000, c.from, c.to);
        else
            s.FadeOut(0, 1000, c.from, c.to);
        if (c.from != -1) {
            EXPECT_EQ(s.Alpha, c.from); // written at once
        }
        Frame(c.at);
        EXPECT_EQ(s.Alpha, c.expected);
    }
}

TEST_F(Events, RunAnimPlaysBackwardsAndRepeats)
{
    Bitmap* chain = Chain(8);
    ProbeSprite s(nullptr, SF_ONSCREEN);
    s.RunAnim(chain, 5, 2, 2, 0, 1.0f);
    std::vector<int> shown;
    Bitmap* last = nullptr;
    for (int i = 0; i < 12; ++i) {
        Frame(33);
        // Frame i of the chain is i + 1 wide, so the width gives back the index. Only changes are
        // recorded, so the idle frames after the eighth add nothing.
        if (s.Bmp != last && s.Bmp) shown.push_back(s.Bmp->Width - 1);
        last = s.Bmp;
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 5, 4, 3, 2}));
    EXPECT_EQ(TimedCount(&s), 0);
}

TEST_F(Events, DegenerateTimingsGiveTheEndStateAndFiniteWindows)
{
    Bitmap* chain = Chain(3);
    {
        ProbeSprite s(nullptr, SF_ONSCREEN);
        const uint32_t t0 = world->Now;
        s.RunAnim(chain, 0, 2, 0, 0, 1.0f); // no loops: nothing, a 1 ms window
        // The list holds Group pointers, hence the cast through Group before the one to the event
        // type.
        seRunAnim* e = static_cast<seRunAnim*>(static_cast<Group*>(s.TimedEvents->Cursor->Next->Data));
        EXPECT_EQ(e->End, t0 + 1);
        EXPECT_TRUE(std::isfinite(e->FrameTime));
        Frame(33);
        EXPECT_EQ(s.Bmp, nullptr);
    }
    {
        ProbeSprite s(nullptr, SF_ONSCREEN);
        s.RunAnim(chain, 0, 2, 1, 0, 0.0f); // zero speed: the slowest valid one
        seRunAnim* e = static_cast<seRunAnim*>(static_cast<Group*>(s.TimedEvents->Cursor->Next->Data));
        EXPECT_GT(e->End, e->Start);
        EXPECT_LT(e->End, 0xFFFFFFFFu);
        EXPECT_TRUE(std::isfinite(e->FrameTime));
        EXPECT_GT(e->FrameTime, 0.0f);
        Frame(33);
        EXPECT_EQ(s.Bmp, chain);
    }
    {
        // A world that has not been given a frame rate yet.
        world->FPS = 0;
        ProbeSprite s(nullptr, SF_ONSCREEN);
        s.Move(0, 0, 0, 10, 0, 0, 500, 0, 0);
        s.Scale(1.0f, 3.0f, 500, 0, 1);
        s.RunAnim(chain, 0, 1, 1, 0, 1.0f);
        Frame(33);
        EXPECT_TRUE(std::isfinite(s.X));
        // With the rate back, the events queued at rate 0 must still arrive at their end values.
        world->FPS = 30;
        FrameTo(world->Now + 2000);
        EXPECT_EQ(s.X, 10.0f);
        EXPECT_EQ(s.ScaleX, 3 * 0x10000);
    }
    {
        // Windows at the end of the clock saturate instead of wrapping.
        world->Now = 0xFFFFFF00u;
        ProbeSprite s(nullptr, SF_ONSCREEN);
        // Plain 32-bit addition would wrap the start to 0x7FFFFEFF, a time long past; start and
        // end stop at the largest clock value instead.
        s.Move(0, 0, 0, 10, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0);
        seMove* e = static_cast<seMove*>(static_cast<Group*>(s.TimedEvents->Cursor->Next->Data));
        EXPECT_EQ(e->Start, 0xFFFFFFFFu);
        EXPECT_EQ(e->End, 0xFFFFFFFFu);
        EXPECT_GE(e->Steps, 0);
        EXPECT_EQ(s.LastEventTime(), 0xFFFFFFFFu);
    }
}

TEST_F(Events, LoopAllAnimOnOneFrameShowsItEveryFrame)
{
    Bitmap* one = Chain(1);
    Bitmap* three = Chain(3);
    ProbeSprite a(nullptr, SF_ONSCREEN), b(nullptr, SF_ONSCREEN);
    a.LoopAllAnim(one, 0x7FFFFFFF, 0);
    b.LoopAllAnim(three, 0x7FFFFFFF, 0);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Frame(33);
        EXPECT_EQ(a.Bmp, one);
        seen.push_back(b.Bmp->Width);
    }
    // Each frame shows the next bitmap, and the chain starts again after its last.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
    seLoopAllAnim* e = static_cast<seLoopAllAnim*>(static_cast<Group*>(a.TimedEvents->Cursor->Next->Data));
    // The second argument is an end time on the world clock, not a duration, so End holds it
    // unchanged.
    EXPECT_EQ(e->End, 0x7FFFFFFFu);
}

TEST_F(Events, BitmapSwapsKeepOrTakeTheSize)
{
    Bitmap* pic = Solid(20, 10, 0xFFFF);
    ProbeSprite s(pic, SF_ONSCREEN);
    // The constructor makes the sprite one larger than its picture, while SetBmp takes the
    // picture's size as it is: 21 here, 20 below.
    EXPECT_EQ(s.W, 21.0f);
    s.SetBmp(nullptr, 0); // a null bitmap keeps W and H
    EXPECT_EQ(s.Bmp, nullptr);
    EXPECT_EQ(s.W, 21.0f);
    s.SetBmp(pic, 0);
    EXPECT_EQ(s.W, 20.0f);
    s.SetBmpCord(pic, 40, 50, 2, 0); // same bitmap: still moves
    EXPECT_EQ(s.X, 40.0f);
    EXPECT_EQ(s.Z, 2.0f);
}

TEST_F(Events, ChangeBmpFreesOnlyAnOwnedPreviousBitmap)
{
    Bitmap* kept = Solid(4, 4, 0xF800);
    Bitmap* owned = new Bitmap(6, 6, 1, &KGlob.Video, 16);
    clear_to_color(owned->AllegBmp, 0x07E0);
    ProbeSprite s(owned, SF_ONSCREEN | SF_OWNBMP);
    Draw();                // the compositor now reads owned's spans
    // Treating this as a swap would free the very bitmap the sprite goes on showing.
    s.ChangeBmp(owned, 0); // the same picture again is no change
    EXPECT_EQ(s.Bmp, owned);
    s.ChangeBmp(kept, 0); // owned is freed, after the compositor let go
    EXPECT_EQ(s.Bmp, kept);
    Draw();
    EXPECT_EQ(Pixel(1, 1), 0xF800);
    s.Flags &= ~SF_OWNBMP; // kept belongs to the test
}

TEST_F(Events, DeleteAfterLastWaitsForThePendingEvents)
{
    bool deleted = false;
    ProbeSprite* s = new ProbeSprite(nullptr, SF_ONSCREEN, &deleted);
    const uint32_t t0 = world->Now;
    s->Move(0, 0, 0, 10, 0, 0, 300, 0, 0);
    s->DeleteAfterLast(100); // at t0 + 301 + 100
    // The move's window ends 1 ms after its 300 ms, so deletion is due at t0 + 401: not yet
    // reached at 396, passed at 429.
    FrameTo(t0 + 396);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(s->X, 10.0f);
    FrameTo(t0 + 429);
    EXPECT_TRUE(deleted);
}

TEST_F(Events, ClickSwitchEventsAndSound)
{
    char logTemplate[] = "/tmp/korba-sprite-audio-XXXXXX";
    int fd = mkstemp(logTemplate);
    ASSERT_GE(fd, 0);
    close(fd);
    // Must be set before the sound is played, as the log file is the only trace of it that the
    // test can read.
    setenv("KORBA_AUDIO_LOG", logTemplate, 1);
    ProbeSprite s(nullptr, SF_ONSCREEN);
    s.DisableAllClicks(0);
    EXPECT_EQ(Sprite::ClicksEnabled, 0);
    // ClicksEnabled is shared by all sprites, so it has to be on again when the test ends. The 40
    // ms fall into the second frame, from 33 to 66.
    s.EnableAllClicks(40);
    s.PlaySound("whoosh", 64, 40);
    Frame(33);
    EXPECT_EQ(Sprite::ClicksEnabled, 0);
    Frame(33);
    EXPECT_EQ(Sprite::ClicksEnabled, 1);
    unsetenv("KORBA_AUDIO_LOG");
    std::ifstream log(logTemplate);
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("PlayPreWave whoosh 0x0040"), std::string::npos) << all;
    std::remove(logTemplate);
}

// A compressed sprite file of n frames of 3 x 2 pixels of the given colours.
std::string WriteSpr(
    const std::string& dir, const char* name, const std::vector<uint16_t>& colours, bool damaged = false)
{
    std::string path = dir + "/" + name + ".spr";
    FILE* f = std::fopen(path.c_str(), "wb");
    // Writes the low byte first, whatever the byte order of the machine.
    auto word = [&](uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    word(2);
    for (uint16_t c : colours) {
        Bitmap b(3, 2, 0, &KGlob.Video, 16);
        clear_to_color(b.AllegBmp, c);
        b.Compress(true);
        // The damaged size claims far more data than follows. Each frame is its data size, width
        // and height, then the compressed data.
        word(damaged ? 0x7FFFFFFFu : b.CDataSize);
        word(3);
        word(2);
        std::fwrite(b.CData, 1, b.CDataSize, f);
    }
    // Zeros stand where the next frame's size and width would be and mark the end.
    word(0);
    word(0);
    std::fclose(f);
    return path;
}

TEST_F(Events, DiskAnimationStreamsOneFramePerWorldFrameThenDeletesItsSprite)
{
    std::string dir = std::string(getenv("KORBA_ROOT"));
    WriteSpr(dir, "spin", {0xF800, 0x07E0, 0x001F});
    bool deleted = false;
    ProbeSprite* s = new ProbeSprite(nullptr, SF_ONSCREEN, &deleted);
    // The path goes in without its extension; the last argument is the wait between the end of the
    // file and the deletion.
    s->RunDiskAnim((dir + "/spin").c_str(), 0, 1.0f, 100);
    std::vector<uint16_t> seen;
    for (int i = 0; i < 3; ++i) {
        Frame(33);
        Draw();
        seen.push_back(Pixel(1, 1));
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F}));
    Frame(33); // the end of the file: the last frame stays until deletion
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(s->Flags & SF_OWNBMP);
    const uint32_t end = world->Now;
    // Deletion is due 100 ms after the frame that met the end, so 99 is too early and 132 is late
    // enough.
    FrameTo(end + 99);
    EXPECT_FALSE(deleted);
    FrameTo(end + 132);
    EXPECT_TRUE(deleted);
}

TEST_F(Events, DiskAnimationWithoutFileOrWithDamageDoesNoHarm)
{
    std::string dir = std::string(getenv("KORBA_ROOT"));
    {
        bool deleted = false;
        ProbeSprite* s = new ProbeSprite(nullptr, SF_ONSCREEN, &deleted);
        s->RunDiskAnim((dir + "/nothing").c_str(), 0, 1.0f, 0);
        for (int i = 0; i < 5; ++i) Frame(33);
        EXPECT_EQ(s->Bmp, nullptr);
        // A missing file does not trigger the deletion that normally ends the animation, so the
        // sprite stays and the test frees it.
        EXPECT_FALSE(deleted);
        delete s; // frees the unused frame bitmap with the event
    }
    {
        WriteSpr(dir, "broken", {0xFFFF}, true);
        bool deleted = false;
        ProbeSprite* s = new ProbeSprite(nullptr, SF_ONSCREEN, &deleted);
        s->RunDiskAnim((dir + "/broken").c_str(), 0, 1.0f, 0);
        for (int i = 0; i < 4; ++i) Frame(33);
        EXPECT_TRUE(deleted); // a damaged frame ends the animation
    }
    {
        // Dropped half way while the sprite shows a frame: the sprite keeps it.
        WriteSpr(dir, "half", {0xF800, 0x07E0, 0x001F});
        ProbeSprite s(nullptr, SF_ONSCREEN);
        s.RunDiskAnim((dir + "/half").c_str(), 0, 1.0f, 0);
        Frame(33);
        Draw();
        // Passing true also drops the pending events, the animation among them. The bitmap on show
        // must then pass to the sprite and not be freed with the event.
        s.Disable(0, true);
        EXPECT_NE(s.Bmp, nullptr);
        EXPECT_TRUE(s.Flags & SF_OWNBMP);
        EXPECT_EQ(s.Bmp->Width, 3);
    }
}

TEST_F(Events, WavyKeepsTheEnlargedDistortedBitmap)
{
    Bitmap* pic = new Bitmap(10, 6, 1, &KGlob.Video, 16);
    clear_to_color(pic->AllegBmp, 0xFFFF);
    pic->Compress(true);
    ProbeSprite s(pic, SF_ONSCREEN | SF_OWNBMP);
    Draw();
    s.Wavy(8, 3, 2, 100, 0);
    for (int i = 0; i < 6; ++i) {
        Frame(33);
        Draw();
    }
    EXPECT_EQ(TimedCount(&s), 0);
    // The bitmap is enlarged in place by the wave's reach on both sides: 10 + 2 * 3 = 16 wide and
    // 6 + 2 * 2 = 10 high.
    EXPECT_EQ(pic->Width, 16);
    EXPECT_EQ(pic->Height, 10);
    ASSERT_NE(pic->CData, nullptr);
    int lit = 0;
    // The scanned area is larger than the enlarged bitmap, so pixels drawn just past its right or
    // lower edge would be counted too.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) lit += Pixel(x, y) == 0xFFFF;
    EXPECT_GT(lit, 0);
    EXPECT_LE(lit, 16 * 10); // never outside the enlarged bitmap
}

} // namespace
} // namespace sprite_test
