// The advert show on a world without a display. The world's clock is a
// virtual one that the show's own pauses move on, so a minute of show runs
// in moments; touches are scripted against that clock. Each picture of a
// test has its own width, which tells which one the show put up and when.
#include <gtest/gtest.h>

#include <allegro.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AdvertTable.h"
#include "Bitmap.h"
#include "IdleTimer.h"
#include "Lists.h"
#include "MachineRoot.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "MenuWorld.h"
#include "OfflineRoot.h"
#include "SolidPicture.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

namespace {

// Lives from the environment's SetUp to its TearDown, and so around all the tests.
std::unique_ptr<testsupport::OfflineRoot> root;

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        root.reset(new testsupport::OfflineRoot("korba-adverts"));
        MachinePathInto("/usr/local/share/orvel/menugraphics/", FileLoc, FILE_LOC_SIZE);
    }
    void TearDown() override { root.reset(); }
};
// Registered while statics are initialised, before the tests are run. googletest takes ownership
// of the Env, so nothing here deletes it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

std::string Ads(const std::string& name)
{
    return MachinePath("/var/orvel/ads/" + name);
}

// Makes the folders up to the last slash first; an empty vector leaves an empty file. A failed
// ASSERT returns from this helper only, and the calling test goes on.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    MakeFolders(path.substr(0, path.rfind('/')));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Overwrites four bytes in place and never grows b, which must already reach at + 4.
void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// One whole record for each entry, zero except for the display time at its byte 4: entry 2 goes to
// byte 2 * 1972 + 4 = 3948. The length follows the list, so seven entries make a table longer than
// the show reads.
std::vector<uint8_t> Table(std::vector<uint32_t> seconds)
{
    std::vector<uint8_t> b(seconds.size() * sizeof(AdvertScreenData), 0);
    for (size_t i = 0; i < seconds.size(); ++i) PutLE32(b, i * sizeof(AdvertScreenData) + 4, seconds[i]);
    return b;
}

// The result has exactly the length that AdvertImageFits asks for, 40 bytes for 4 x 4. Tests make
// bad pictures from it afterwards, by cutting it or by overwriting a size field.
std::vector<uint8_t> Img(int w, int h, uint16_t colour = 0x1234)
{
    std::vector<uint8_t> b(8 + size_t(w) * h * 2);
    PutLE32(b, 0, uint32_t(w));
    PutLE32(b, 4, uint32_t(h));
    for (size_t i = 8; i + 1 < b.size(); i += 2) {
        b[i] = uint8_t(colour);
        b[i + 1] = uint8_t(colour >> 8);
    }
    return b;
}

void WritePcx(const std::string& path, int w, int h)
{
    ASSERT_TRUE(testsupport::WriteSolidPcx(path, w, h, 40, 160, 60)) << path;
}

void ClearAds()
{
    // With -f a missing folder counts as success, which SetUp needs when no advert has been
    // written yet. The quotes keep a path with spaces in one piece.
    std::string cmd = "rm -rf '" + MachinePath("/var/orvel/ads") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// A touch held from At for Hold ms (x, y on the screen).
struct Touch {
    // At counts from the start of the run, not from the clock's zero. The end is exclusive: At
    // 1000 with Hold 300 is down from 1000 to 1299.
    uint32_t At, Hold;
    int X, Y;
};

// What the show put up: the picture's width and when it came.
struct Shown {
    // A width of 0 records that the picture went away and none replaced it.
    int Width;
    uint32_t At;
};

// Within a run only VirtualDelay moves g_now. g_start is the moment Run began, and all scripted
// and recorded times are differences from it.
uint32_t g_now = 0;
uint32_t g_start = 0;
std::vector<Touch> g_touches;
std::vector<Shown> g_shown;
// Borrowed from the fixture and null outside a test, when Background answers nullptr.
WorldClass* g_world = nullptr;

// Finds the show's picture as the first Sprite in the screen list whose Z is 30000. Sprites
// already flagged for deletion are passed over, so a picture on its way out is not taken for the
// current one.
Sprite* Background()
{
    if (g_world == nullptr || g_world->ScreenList == nullptr) return nullptr;
    List walk(g_world->ScreenList);
    for (; walk.Current; walk.Advance(1)) {
        auto* s = dynamic_cast<Sprite*>(static_cast<Group*>(walk.Current));
        if (s != nullptr && s->Z == 30000 && !(s->Flags & SF_DELETE)) return s;
    }
    return nullptr;
}

// Runs after each virtual pause: first it notes a change of picture, then it sets the mouse for
// the show's next look. Only changes of width are recorded, so two pictures of equal width in a
// row would count as one; tests must give neighbours different widths.
void Observe()
{
    Sprite* bg = Background();
    const int width = bg != nullptr && bg->Bmp != nullptr ? bg->Bmp->Width : 0;
    if (width != 0 && (g_shown.empty() || g_shown.back().Width != width)) g_shown.push_back({width, g_now - g_start});
    // A gap is noted only after a picture, so the empty time before the first one leaves no entry.
    if (width == 0 && !g_shown.empty() && g_shown.back().Width != 0) g_shown.push_back({0, g_now - g_start});
    // Released first, so the button is down only while some scripted touch covers this moment. If
    // touches overlap, the later entry in the list wins.
    mouse_b = 0;
    for (const Touch& t : g_touches) {
        const uint32_t since = g_now - g_start;
        if (since >= t.At && since < t.At + t.Hold) {
            mouse_x = t.X;
            mouse_y = t.Y;
            mouse_b = 1;
        }
    }
}

uint32_t VirtualClock()
{
    return g_now;
}

// The clock moves before Observe looks, so a change is dated to the end of the pause in which it
// is seen; this is why the tests allow some tolerance. A wait that never pauses would not end, as
// the clock would stand still.
void VirtualDelay(uint32_t ms)
{
    g_now += ms;
    Observe();
}

class AdvertShow : public MenuWorld {
protected:
    void SetUp() override
    {
        g_now = 100000;
        // Clock and pause are replaced before the base SetUp, so whatever it times already runs on
        // virtual time. The world is picked up only after that call.
        WorldSetTimer(VirtualClock);
        WorldSetDelay(VirtualDelay);
        MenuWorld::SetUp();
        g_world = world;
        g_touches.clear();
        g_shown.clear();
        mouse_b = 0;
        ClearAds();
        menu = MenuClass::GetInstance();
    }
    void TearDown() override
    {
        mouse_b = 0;
        // Dropped before the base TearDown, so that a pause during it cannot make Observe walk a
        // world that is being taken apart.
        g_world = nullptr;
        ClearAds();
        MenuWorld::TearDown();
    }

    // Runs a whole show; answers the virtual time it took.
    uint32_t Run()
    {
        // Set anew for each run: g_now keeps growing from one run to the next, while touches and
        // shown times count from here.
        g_start = g_now;
        menu->SetFlag(MF_ADVERTS);
        // Not zero, so that a later check for 0 proves the show reset it; the flag above is set
        // for the same reason.
        IdleTime = 3;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        menu->ShowAdverts();
        stdout_ = testing::internal::GetCapturedStdout();
        stderr_ = testing::internal::GetCapturedStderr();
        return g_now - g_start;
    }

    // Leaves out the gaps, so a comparison covers which pictures came and in what order, not
    // whether the screen was empty in between.
    std::vector<int> Widths() const
    {
        std::vector<int> w;
        for (const Shown& s : g_shown)
            if (s.Width != 0) w.push_back(s.Width);
        return w;
    }

    MenuClass* menu = nullptr;
    std::string stdout_, stderr_;
};

// The time a shown picture stayed up (until the next one or the end).
uint32_t StayedUp(size_t i, uint32_t total)
{
    // i indexes g_shown, gaps included, so it agrees with the index in Widths only while no gap
    // came before it. With pictures at 0, 5000 and 7000, picture 1 stayed 2000 ms.
    return (i + 1 < g_shown.size() ? g_shown[i + 1].At : total) - g_shown[i].At;
}

TEST_F(AdvertShow, RenderedScreensForTheirTimesThenPicturesAndAnUntouchedMinuteEndsTheShow)
{
    // Screen 1 has an image but no time, and screen 3 a time but no image, so only 0 and 2 may
    // appear. The user picture then stays untouched for a minute, which ends the show before the
    // nbg picture's turn.
    WriteBytes(Ads("vbb/vbb.dat"), Table({5, 0, 2, 3, 0, 0}));
    WriteBytes(Ads("vbb/vbbscrn00.img"), Img(640, 480));
    WriteBytes(Ads("vbb/vbbscrn01.img"), Img(600, 400)); // switched off
    WriteBytes(Ads("vbb/vbbscrn02.img"), Img(320, 240));
    // Screen 3 has its time but no rendered image.
    WritePcx(Ads("user/1.pcx"), 200, 100);
    WritePcx(Ads("nbg/1.pcx"), 300, 150);

    const uint32_t took = Run();
    EXPECT_NE(stdout_.find("vbb.dat opened ok"), std::string::npos);
    ASSERT_EQ(Widths(), (std::vector<int>{640, 320, 200})) << stderr_;
    EXPECT_NEAR(StayedUp(0, took), 5000, 100);
    EXPECT_NEAR(StayedUp(1, took), 2000, 100);
    EXPECT_NEAR(StayedUp(2, took), 60000, 200);
    EXPECT_FALSE(menu->TestFlag(MF_ADVERTS));
    EXPECT_EQ(IdleTime, 0);
    PlayMenuFrames(2);
    EXPECT_EQ(Background(), nullptr) << "the show left its sprites behind";
}

// A single expected width means the touch must end the show on the first screen; the time it took
// is then checked too.
struct TouchCase {
    const char* what;
    Touch touch;
    std::vector<int> widths;
};

TEST_F(AdvertShow, TouchInTheExitCornerEndsTheShowElsewhereGoesOn)
{
    // x 561 and x 560 stand on either side of the exit corner's left edge. In the last case the
    // two screens fill about 20,000 ms, so a touch at 25,000 lands on the user picture and brings
    // up the nbg one, which ends the show untouched.
    const TouchCase cases[] = {
        {"exit corner on the first screen skips everything", {1000, 300, 600, 40}, {640}},
        {"exit corner's edge", {1000, 300, 561, 79}, {640}},
        // The first operator picture nobody touches ends the show.
        {"just outside the corner goes on", {1000, 300, 560, 40}, {640, 320, 200}},
        {"touch on an operator picture goes on", {25000, 300, 100, 300}, {640, 320, 200, 300}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the test, not for each case, so files and records of the case before
        // are removed here.
        ClearAds();
        g_shown.clear();
        WriteBytes(Ads("vbb/vbb.dat"), Table({10, 10, 0, 0, 0, 0}));
        WriteBytes(Ads("vbb/vbbscrn00.img"), Img(640, 480));
        WriteBytes(Ads("vbb/vbbscrn01.img"), Img(320, 240));
        WritePcx(Ads("user/1.pcx"), 200, 100);
        WritePcx(Ads("nbg/1.pcx"), 300, 150);
        g_touches = {c.touch};
        const uint32_t took = Run();
        EXPECT_EQ(Widths(), c.widths) << stderr_;
        // Far below the first screen's ten seconds, so the touch and not the display time must
        // have ended it.
        if (c.widths.size() == 1) {
            EXPECT_LT(took, 3000u);
        }
    }
}

TEST_F(AdvertShow, NextTouchMovesOnAtOnce)
{
    WriteBytes(Ads("vbb/vbb.dat"), Table({20, 20, 0, 0, 0, 0}));
    WriteBytes(Ads("vbb/vbbscrn00.img"), Img(640, 480));
    WriteBytes(Ads("vbb/vbbscrn01.img"), Img(320, 240));
    // The first touch is released at 3200, long before the screen's 20 seconds are over. The
    // second lies in the exit corner and ends the show on screen 1.
    g_touches = {{3000, 200, 100, 300}, {4000, 200, 600, 20}};
    Run();
    ASSERT_EQ(Widths(), (std::vector<int>{640, 320}));
    EXPECT_NEAR(g_shown[1].At, 3200, 150) << "the next screen came when the touch was released";
}

TEST_F(AdvertShow, BadPicturesAndTablesAreSkippedWithAMessage)
{
    // Screen 0's size fields claim more than the file holds; screen 1 is
    // larger than the screen; screen 2 is fine; the table is cut inside
    // screen 3's record, whose image exists.
    std::vector<uint8_t> table = Table({5, 5, 5, 5, 0, 0});
    // 6,016 bytes: three whole records and 100 bytes of the fourth. Screen 3's display time is
    // within those 100 bytes, yet it must not count, so the picture 100 wide stays away.
    table.resize(3 * sizeof(AdvertScreenData) + 100);
    WriteBytes(Ads("vbb/vbb.dat"), table);
    std::vector<uint8_t> cut = Img(640, 480);
    // The size fields still say 640 x 480, which calls for 614,408 bytes.
    cut.resize(1000);
    WriteBytes(Ads("vbb/vbbscrn00.img"), cut);
    std::vector<uint8_t> huge = Img(2, 2);
    PutLE32(huge, 0, 0x40000000);
    WriteBytes(Ads("vbb/vbbscrn01.img"), huge);
    WriteBytes(Ads("vbb/vbbscrn02.img"), Img(320, 240));
    WriteBytes(Ads("vbb/vbbscrn03.img"), Img(100, 100));
    WriteBytes(Ads("user/1.pcx"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'c', 'x'});

    Run();
    EXPECT_EQ(Widths(), (std::vector<int>{320})) << stderr_;
    EXPECT_NE(stderr_.find("vbbscrn00.img"), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("vbbscrn01.img"), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("3 whole screen records"), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("user/1.pcx"), std::string::npos) << stderr_;
}

TEST_F(AdvertShow, StuckTouchNeverHoldsTheShow)
{
    WriteBytes(Ads("vbb/vbb.dat"), Table({20, 20, 0, 0, 0, 0}));
    WriteBytes(Ads("vbb/vbbscrn00.img"), Img(640, 480));
    WriteBytes(Ads("vbb/vbbscrn01.img"), Img(320, 240));
    WritePcx(Ads("user/1.pcx"), 200, 100);
    // Down from the start and never released during the run, outside the exit corner. It must move
    // the show on through all three pictures without ending it early.
    g_touches = {{0, 0xFFFFFFFFu, 100, 300}};
    const uint32_t took = Run();
    EXPECT_EQ(Widths(), (std::vector<int>{640, 320, 200}));
    // The opening wait and each picture's release wait are bounded.
    EXPECT_LT(took, 2000u + 3 * 1000u + 1000u);
}

TEST_F(AdvertShow, MissingTableShowsOnlyTheOperatorsPictures)
{
    WriteBytes(Ads("vbb/vbbscrn00.img"), Img(640, 480));
    WritePcx(Ads("nbg/2.pcx"), 300, 150);
    WritePcx(Ads("nbg/61.pcx"), 250, 150); // counted for the button, never shown
    // Moves on from 2.pcx. Untouched, that picture would end the show by itself, and the absence
    // of 61.pcx would prove nothing.
    g_touches = {{1000, 200, 100, 300}};
    Run();
    EXPECT_EQ(stdout_.find("vbb.dat opened ok"), std::string::npos);
    EXPECT_EQ(Widths(), (std::vector<int>{300}));
}

// --- The advert button's count ---------------------------------------------

TEST_F(AdvertShow, CountTakesScreensWithTimeAndImageAndPicturesUpTo240)
{
    EXPECT_EQ(menu->DetermineAdvertCount(), 0u);
    WriteBytes(Ads("vbb/vbb.dat"), Table({5, 0, 5, 5, 0, 0}));
    WriteBytes(Ads("vbb/vbbscrn00.img"), Img(4, 4));
    WriteBytes(Ads("vbb/vbbscrn01.img"), Img(4, 4)); // off
    WriteBytes(Ads("vbb/vbbscrn03.img"), Img(4, 4));
    // Screens 0 and 3: screen 1 has no time and screen 2 no image.
    EXPECT_EQ(menu->DetermineAdvertCount(), 2u);
    // One byte each is enough, as the count goes by name and not by content; 1.pcx and 1.jpg count
    // separately.
    for (const char* p : {"user/1.pcx", "user/1.jpg", "nbg/7.jpg", "nbg/240.pcx"}) WriteBytes(Ads(p), {1});
    EXPECT_EQ(menu->DetermineAdvertCount(), 6u);
    // None of these may count: a number above 240, a leading zero, number 0 and another extension.
    for (const char* p : {"user/241.pcx", "user/01.pcx", "nbg/0.jpg", "user/3.png"}) WriteBytes(Ads(p), {1});
    EXPECT_EQ(menu->DetermineAdvertCount(), 6u);
}

// The announcement thumbnails take the counted pages from this list: in the
// show's order, each path whole, and no more than the list holds.
TEST_F(AdvertShow, CountListsThePagesInTheShowsOrderUpToTheListsSize)
{
    WriteBytes(Ads("vbb/vbb.dat"), Table({5, 0, 0, 5, 0, 0}));
    WriteBytes(Ads("vbb/vbbscrn03.img"), Img(4, 4));
    WriteBytes(Ads("vbb/vbbscrn00.img"), Img(4, 4));
    // Written out of order, so the expected order cannot come from the order in which the files
    // were made.
    for (const char* p : {"nbg/2.pcx", "user/2.jpg", "user/1.pcx"}) WriteBytes(Ads(p), {1});
    // ASSERT, because the loop below reads five entries of the list.
    ASSERT_EQ(menu->DetermineAdvertCount(), 5u);
    ASSERT_EQ(MenuClass::AdvertCount, 5);
    const std::vector<std::string> expected
        = {Ads("vbb/vbbscrn00.img"), Ads("vbb/vbbscrn03.img"), Ads("user/1.pcx"), Ads("user/2.jpg"), Ads("nbg/2.pcx")};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(MenuClass::AdvertPaths[i], expected[i]) << i;

    // Adds 238 pages to the five, 243 in all. The returned count goes on past the list's 240
    // places, while AdvertCount stops there.
    for (int n = 3; n <= 240; ++n) WriteBytes(Ads("user/" + std::to_string(n) + ".pcx"), {1});
    EXPECT_EQ(menu->DetermineAdvertCount(), 243u);
    EXPECT_EQ(MenuClass::AdvertCount, 240);
    EXPECT_EQ(MenuClass::AdvertPaths[239], Ads("user/237.pcx"));

    // Pages that went away leave the list too.
    for (int n = 1; n <= 240; ++n) std::remove(Ads("user/" + std::to_string(n) + ".pcx").c_str());
    EXPECT_EQ(menu->DetermineAdvertCount(), 4u);
    EXPECT_EQ(MenuClass::AdvertCount, 4);
    EXPECT_EQ(MenuClass::AdvertPaths[3], Ads("nbg/2.pcx"));
}

// --- The table and the picture check ---------------------------------------

TEST(AdvertTable, WholeRecordsOnlyAndTimesClamped)
{
    // The short table loses 5,917 of 11,832 bytes and keeps 5,915, one less than three records, so
    // only two count.
    struct Case {
        const char* what;
        std::vector<uint32_t> seconds;
        size_t cut; // bytes dropped from the end
        int whole;
        std::vector<uint32_t> expect;
    } cases[] = {
        {"full table", {5, 10, 0, 15, 20, 0}, 0, 6, {5, 10, 0, 15, 20, 0}},
        {"an hour at most", {3600, 3601, 0xFFFFFFFFu, 0x80000000u, 0, 1}, 0, 6, {3600, 3600, 3600, 3600, 0, 1}},
        {"short table", {5, 10, 15, 20, 0, 0}, 3 * 1972 + 1, 2, {5, 10, 0, 0, 0, 0}},
        {"one byte short", {5, 10, 15, 20, 25, 30}, 1, 5, {5, 10, 15, 20, 25, 0}},
        {"nothing", {}, 0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = Table(c.seconds);
        b.resize(b.size() - c.cut);
        // Left unset on purpose of the check: the zeros expected for absent screens must come from
        // the parser.
        uint32_t got[kAdvertScreens];
        EXPECT_EQ(ParseAdvertTable(b.data(), b.size(), got), c.whole) << c.what;
        EXPECT_EQ(std::vector<uint32_t>(got, got + kAdvertScreens), c.expect) << c.what;
    }
    // A longer file still has six screens.
    std::vector<uint8_t> longer = Table({1, 2, 3, 4, 5, 6, 7});
    uint32_t got[kAdvertScreens];
    // got has six places, so the seventh record must be neither counted nor stored.
    EXPECT_EQ(ParseAdvertTable(longer.data(), longer.size(), got), 6);
}

TEST(AdvertTable, ImgSizeFieldsMustFitTheScreenAndTheFile)
{
    // 614,407 and 614,409 miss the right length by one byte each way. The sizes 641, 481, 0 and -2
    // come with lengths that agree with them, so only the limits can refuse them. 0x40000000 x 2
    // takes 2^32 bytes of pixels, which would wrap to 0 in 32 bits and seem to match a length of
    // 8.
    struct Case {
        int32_t w, h;
        long long size;
        bool fits;
    } cases[] = {
        {640, 480, 614408, true},
        {1, 1, 10, true},
        {640, 480, 614407, false},
        {640, 480, 614409, false},
        {641, 480, 8 + 2LL * 641 * 480, false},
        {640, 481, 8 + 2LL * 640 * 481, false},
        {0, 480, 8, false},
        {-2, -2, 16, false},
        {0x40000000, 2, 8, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> h(8);
        PutLE32(h, 0, uint32_t(c.w));
        PutLE32(h, 4, uint32_t(c.h));
        EXPECT_EQ(AdvertImageFits(h.data(), c.size), c.fits) << c.w << " x " << c.h << ", " << c.size << " bytes";
    }
}

} // namespace
