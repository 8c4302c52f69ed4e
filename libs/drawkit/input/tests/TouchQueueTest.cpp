#include <allegro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <csignal>
#include <string>

#include "Graphics.h"
#include "InputTestEnv.h"
#include "MouseManager.h"
#include "StopRequest.h"
#include "SystemClass.h"
#include "TouchInput.h"
#include "WaitFor.h"
#include "cabkit.h"
#include "kglob.h"

using namespace input_test;

namespace {

struct Read {
    int x, y, b;
};

Read Touch()
{
    Read r{-1, -1, -1};
    GetTouchCoord(&r.x, &r.y, &r.b);
    return r;
}

void Put(int x, int y, int b)
{
    MouseEventType e{x, y, b, 0};
    InsertQue(&e);
}

class TouchQueue : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
};

} // namespace

TEST_F(TouchQueue, FullRingDropsTheOldestAndAnEmptyReadClearsTheOverflow)
{
    // Eight slots hold seven events; the eighth insert loses the first.
    for (int i = 1; i <= 8; ++i) Put(i, 10 * i, 1);
    EXPECT_EQ(Que_OverFlow, -1);
    MouseEventType e{};
    for (int i = 2; i <= 8; ++i) {
        ASSERT_EQ(QueGetEvent(&e), 1);
        EXPECT_EQ(e.X, i);
        EXPECT_EQ(e.Y, 10 * i);
    }
    e = {55, 66, 77, 0};
    EXPECT_EQ(QueGetEvent(&e), 0);
    EXPECT_EQ(e.X, 0); // only X is cleared
    EXPECT_EQ(e.Y, 66);
    EXPECT_EQ(Que_OverFlow, 0);
}

TEST_F(TouchQueue, MicroTouchRingHoldsFourEvents)
{
    Mouse_Que_Size = 5;
    for (int i = 1; i <= 5; ++i) Put(i, i, 1);
    MouseEventType e{};
    int n = 0;
    while (QueGetEvent(&e)) ++n;
    EXPECT_EQ(n, 4);
}

TEST_F(TouchQueue, FullScreenReadsTakeOneEventEachAndRepeatTheLastWhenEmpty)
{
    Put(100, 120, 1);
    Put(101, 121, 0);
    Read r = Touch();
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.b, 1);
    EXPECT_EQ(MouseX(), 100);
    r = Touch();
    EXPECT_EQ(r.x, 101);
    EXPECT_EQ(r.b, 0);
    Put(200, 210, 1);
    Touch();
    // Held: the queue is empty, the last position and buttons come again.
    r = Touch();
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 210);
    EXPECT_EQ(r.b, 1);
    EXPECT_EQ(old_mouse_b, 1);
}

TEST_F(TouchQueue, AfterAFlushEmptyReadsReportNoButtons)
{
    Put(200, 210, 1);
    Touch();
    QueFlush();
    for (int i = 0; i < 3; ++i) {
        const Read r = Touch();
        EXPECT_EQ(r.x, 200);
        EXPECT_EQ(r.b, 0) << "read " << i;
    }
}

TEST_F(TouchQueue, WindowModesReportThePointerAsItIs)
{
    glob_video_mode = GFX_XWINDOWS;
    Put(5, 5, 1); // the queue is not read in the window modes
    mouse_x = 321;
    mouse_y = 222;
    mouse_b = 1;
    CoinsBuffered = 1;
    const Read r = Touch();
    mouse_x = mouse_y = mouse_b = 0;
    EXPECT_EQ(r.x, 321);
    EXPECT_EQ(r.y, 222);
    EXPECT_EQ(r.b, 1);
    EXPECT_EQ(our_mouse_y, 222);
    EXPECT_EQ(CoinsBuffered.load(), 0); // the coin is still sounded first
}

// What the window-mode reads give after the callback saw these reports and
// the pointer then stood at (300, 310) untouched.
struct BetweenReads {
    const char* name;
    std::vector<Read> reports;
    std::vector<Read> reads;
};

class WindowModeReads : public ::testing::TestWithParam<BetweenReads> {
protected:
    void SetUp() override
    {
        Reset();
        glob_video_mode = GFX_XWINDOWS;
        // The window modes report raw positions; the calibration belongs to
        // the full-screen queue.
        const float calib[4] = {2.0f, 10.0f, 0.5f, 20.0f};
        SetTouchCalibration(calib);
    }
    void TearDown() override { mouse_x = mouse_y = mouse_b = 0; }
};

TEST_P(WindowModeReads, TakeEveryButtonChangeInOrderBeforeThePointer)
{
    const BetweenReads& c = GetParam();
    for (const Read& r : c.reports) MouseReport(r.x, r.y, r.b);
    mouse_x = 300;
    mouse_y = 310;
    mouse_b = 0;
    for (size_t i = 0; i < c.reads.size(); ++i) {
        const Read r = Touch();
        EXPECT_EQ(r.x, c.reads[i].x) << "read " << i;
        EXPECT_EQ(r.y, c.reads[i].y) << "read " << i;
        EXPECT_EQ(r.b, c.reads[i].b) << "read " << i;
        EXPECT_EQ(MouseX(), c.reads[i].x) << "read " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, WindowModeReads,
    ::testing::Values(
        BetweenReads{"OneTap", {{120, 130, 1}, {120, 130, 0}}, {{120, 130, 1}, {120, 130, 0}, {300, 310, 0}}},
        BetweenReads{"TwoTaps", {{120, 130, 1}, {120, 130, 0}, {400, 300, 1}, {401, 301, 0}},
            {{120, 130, 1}, {120, 130, 0}, {400, 300, 1}, {401, 301, 0}, {300, 310, 0}}},
        // A drag keeps only where it began and ended; moves are the pointer's.
        BetweenReads{
            "Drag", {{50, 60, 1}, {70, 80, 1}, {90, 95, 1}, {90, 95, 0}}, {{50, 60, 1}, {90, 95, 0}, {300, 310, 0}}},
        // Moves without a touch leave nothing behind.
        BetweenReads{"Moves", {{50, 60, 0}, {70, 80, 0}}, {{300, 310, 0}, {300, 310, 0}}},
        // The second button's word comes as it was.
        BetweenReads{"SecondButton", {{10, 20, 2}, {10, 20, 0}}, {{10, 20, 2}, {10, 20, 0}, {300, 310, 0}}}),
    [](const ::testing::TestParamInfo<BetweenReads>& info) { return std::string(info.param.name); });

TEST_F(TouchQueue, AFlushForgetsTheButtonChangesOfTheWindowModes)
{
    glob_video_mode = GFX_XWINDOWS;
    MouseReport(120, 130, 1);
    MouseReport(120, 130, 0);
    QueFlush();
    mouse_x = 300;
    mouse_y = 310;
    mouse_b = 0;
    const Read r = Touch();
    mouse_x = mouse_y = 0;
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.b, 0);
}

// The window modes with the pointer resting at (300, 310) untouched between
// the reports.
class ReaderRunBase {
protected:
    void Begin()
    {
        Reset();
        glob_video_mode = GFX_XWINDOWS;
        mouse_x = 300;
        mouse_y = 310;
        mouse_b = 0;
        QueFlush();
    }
    void End() { mouse_x = mouse_y = mouse_b = 0; }
    static Read FrameRead()
    {
        FrameTouchSample frame;
        EXPECT_EQ(CurrentTouchReader(), TOUCH_READER_FRAME);
        return Touch();
    }
};

// A game reads touches itself while the world's frames sample them too; a
// menu leaves the reading to the frames; a dialog reads without frames. One
// step of such a run: the callback sees a report, one of the two readers
// reads (what it must get given beside it), a flush, the reading changes
// hands, or time really passes (a slow frame, a load).
struct ReaderStep {
    // 'r' report, 'f' frame sample, 'c' caller's read, 'x' flush, 'w' sleep
    // touch.x ms; where the reading changes hands, through the core's own
    // calls: 'd' a dialog pushes its zones on the zone manager, 'D' a
    // module's dialog opens a level of plain zones, 'P' it closes it again.
    char what;
    Read touch;
};

struct ReaderRun {
    const char* name;
    std::vector<ReaderStep> steps;
};

class TwoReaders : public ::testing::TestWithParam<ReaderRun>, protected ReaderRunBase {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override
    {
        KGlob.Mouse.Layer = 0;
        End();
    }
};

TEST_P(TwoReaders, EachGetsEveryChangeOnceAndOneThatStartsFollows)
{
    const ReaderRun& run = GetParam();
    for (size_t i = 0; i < run.steps.size(); ++i) {
        const ReaderStep& step = run.steps[i];
        const Read& t = step.touch;
        if (step.what == 'r') {
            MouseReport(t.x, t.y, t.b);
            continue;
        }
        if (step.what == 'x') {
            QueFlush();
            continue;
        }
        if (step.what == 'd') {
            KGlob.Mouse.Push();
            continue;
        }
        if (step.what == 'D') {
            MousePushAndClear();
            continue;
        }
        if (step.what == 'P') {
            MousePop();
            continue;
        }
        if (step.what == 'w') {
            std::this_thread::sleep_for(std::chrono::milliseconds(t.x));
            continue;
        }
        const Read got = step.what == 'f' ? FrameRead() : Touch();
        EXPECT_EQ(CurrentTouchReader(), TOUCH_READER_CALLER);
        EXPECT_EQ(got.x, t.x) << "step " << i << " (" << step.what << ")";
        EXPECT_EQ(got.y, t.y) << "step " << i << " (" << step.what << ")";
        EXPECT_EQ(got.b, t.b) << "step " << i << " (" << step.what << ")";
    }
}

const Read kRest{300, 310, 0};
// Longer than any reader's pause the readers could once be told apart by.
const ReaderStep kPause{'w', {301, 0, 0}};
const ReaderStep kFrame200{'w', {200, 0, 0}};
const ReaderStep kFrame100{'w', {100, 0, 0}};

INSTANTIATE_TEST_SUITE_P(Frames, TwoReaders,
    ::testing::Values(
        // A game's frame: the frame samples, then the game reads. A brisk tap
        // between two frames reaches both, press first.
        ReaderRun{"TapBetweenGameFrames",
            {{'f', kRest}, {'c', kRest}, {'r', {120, 130, 1}}, {'r', {120, 130, 0}}, {'f', {120, 130, 1}},
                {'c', {120, 130, 1}}, {'f', {120, 130, 0}}, {'c', {120, 130, 0}}, {'f', kRest}, {'c', kRest}}},
        // The game reads before its frame: the same.
        ReaderRun{"GameReadsFirst",
            {{'c', kRest}, {'f', kRest}, {'r', {50, 60, 1}}, {'r', {50, 60, 0}}, {'r', {70, 80, 1}}, {'r', {70, 80, 0}},
                {'c', {50, 60, 1}}, {'f', {50, 60, 1}}, {'c', {50, 60, 0}}, {'f', {50, 60, 0}}, {'c', {70, 80, 1}},
                {'f', {70, 80, 1}}, {'c', {70, 80, 0}}, {'f', {70, 80, 0}}, {'c', kRest}}},
        // Three frames of 200 ms for each read of the game: the frames read
        // alone for longer than a pause between two reads, and the game still
        // gets both taps, in order.
        ReaderRun{"ThreeFramesOf200MsPerRead",
            {{'c', kRest}, {'r', {10, 20, 1}}, {'r', {10, 20, 0}}, kFrame200, {'f', {10, 20, 1}}, kFrame200,
                {'f', {10, 20, 0}}, {'r', {30, 40, 1}}, {'r', {30, 40, 0}}, kFrame200, {'f', {30, 40, 1}},
                {'c', {10, 20, 1}}, kFrame200, {'f', {30, 40, 0}}, kFrame200, {'f', kRest}, kFrame200, {'f', kRest},
                {'c', {10, 20, 0}}, kFrame200, {'f', kRest}, kFrame200, {'f', kRest}, kFrame200, {'f', kRest},
                {'c', {30, 40, 1}}, {'c', {30, 40, 0}}, {'c', kRest}}},
        // Five frames of 100 ms for each read, a tap landing between every
        // two of them at first.
        ReaderRun{"FiveFramesOf100MsPerRead",
            {{'c', kRest}, {'r', {10, 20, 1}}, {'r', {10, 20, 0}}, kFrame100, {'f', {10, 20, 1}}, {'r', {30, 40, 1}},
                {'r', {30, 40, 0}}, kFrame100, {'f', {10, 20, 0}}, kFrame100, {'f', {30, 40, 1}}, kFrame100,
                {'f', {30, 40, 0}}, kFrame100, {'f', kRest}, {'c', {10, 20, 1}}, kFrame100, {'f', kRest}, kFrame100,
                {'f', kRest}, kFrame100, {'f', kRest}, kFrame100, {'f', kRest}, kFrame100, {'f', kRest},
                {'c', {10, 20, 0}}, {'c', {30, 40, 1}}, {'c', {30, 40, 0}}, {'c', kRest}}},
        // Right after a flush (a module's start) the first frame sample does
        // not take the tap from the game's first read.
        ReaderRun{"FirstFrameAfterAFlush",
            {{'x', {}}, {'r', {200, 210, 1}}, {'r', {200, 210, 0}}, {'f', {200, 210, 1}}, {'c', {200, 210, 1}},
                {'f', {200, 210, 0}}, {'c', {200, 210, 0}}}},
        // A menu: only the frames read. A dialog that opens on a click and
        // reads on its own does not get the click's touch again.
        ReaderRun{"MenuFramesThenADialogOfItsOwn",
            {{'f', kRest}, {'f', kRest}, {'r', {10, 20, 1}}, {'r', {10, 20, 0}}, {'f', {10, 20, 1}}, {'d', {}},
                {'c', {10, 20, 0}}, {'c', kRest}}},
        // A game's frames take a tap, then the game opens a dialog of plain
        // zones and reads on its own: the tap was the frames'.
        ReaderRun{"GameFramesThenAPlainDialog",
            {{'f', kRest}, {'r', {10, 20, 1}}, {'r', {10, 20, 0}}, {'f', {10, 20, 1}}, {'f', {10, 20, 0}}, {'D', {}},
                {'c', kRest}, {'r', {40, 50, 1}}, {'c', {40, 50, 1}}, {'P', {}}}},
        // The frames take a tap, a load pauses them, one more frame, and only
        // then a dialog opens and reads: the press stays the menu's.
        ReaderRun{"PauseThenADialog",
            {{'f', kRest}, {'r', {10, 20, 1}}, {'r', {10, 20, 0}}, {'f', {10, 20, 1}}, {'f', {10, 20, 0}}, kPause,
                {'f', kRest}, {'d', {}}, {'c', kRest}}},
        // Frames that read alone for longer than a pause have not outrun a
        // game that reads that seldom.
        ReaderRun{"FramesAloneForLongerThanAPause",
            {{'c', kRest}, {'f', kRest}, {'w', {200, 0, 0}}, {'f', kRest}, {'w', {200, 0, 0}}, {'r', {10, 20, 1}},
                {'r', {10, 20, 0}}, {'f', {10, 20, 1}}, {'f', {10, 20, 0}}, {'c', {10, 20, 1}}, {'c', {10, 20, 0}},
                {'c', kRest}}},
        // A game's dialog of plain zones polls without frames; when it closes
        // and the frames come back they do not replay the dialog's touches.
        ReaderRun{"PlainDialogThenFramesAgain",
            {{'D', {}}, {'c', kRest}, {'c', kRest}, {'r', {30, 40, 1}}, {'r', {30, 40, 0}}, {'c', {30, 40, 1}},
                {'c', {30, 40, 0}}, {'P', {}}, {'f', kRest}, {'r', {35, 45, 1}}, {'f', {35, 45, 1}}}},
        // Nobody read for a while (a load): what came meanwhile is new to
        // both, whoever reads first.
        ReaderRun{"AfterAPauseOfBoth",
            {{'f', kRest}, {'c', kRest}, kPause, {'r', {60, 70, 1}}, {'r', {60, 70, 0}}, kPause, {'c', {60, 70, 1}},
                {'f', {60, 70, 1}}, {'c', {60, 70, 0}}, {'f', {60, 70, 0}}, {'c', kRest}, {'f', kRest}}},
        // Where the readers meet (a dialog opens) neither loses what neither
        // has read.
        ReaderRun{"AMeetKeepsWhatNeitherRead",
            {{'r', {10, 20, 1}}, {'r', {10, 20, 0}}, {'f', {10, 20, 1}}, {'r', {30, 40, 1}}, {'d', {}},
                {'c', {10, 20, 0}}, {'f', {10, 20, 0}}, {'c', {30, 40, 1}}, {'f', {30, 40, 1}}}}),
    [](const ::testing::TestParamInfo<ReaderRun>& info) { return std::string(info.param.name); });

// A game's pace: one cycle of its loop ('f' a frame sample, 'c' the game's
// own read), repeated.
struct ReadPace {
    const char* name;
    const char* cycle;
};

class GamePaces : public ::testing::TestWithParam<ReadPace>, protected ReaderRunBase {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

// Brisk taps land between every two steps of the cycle, then two taps in one
// gap; each reader must take every change once, in order, however many of
// its reads fall between two of the other's.
TEST_P(GamePaces, EachReaderTakesEveryChangeOnceInOrder)
{
    const ReadPace& pace = GetParam();
    const std::string cycle = pace.cycle;
    std::vector<Read> made, byFrames, byGame;
    auto tap = [&](int n) {
        const Read press{20 + 10 * n, 40 + n, 1}, release{20 + 10 * n, 40 + n, 0};
        MouseReport(press.x, press.y, press.b);
        MouseReport(release.x, release.y, release.b);
        made.push_back(press);
        made.push_back(release);
    };
    // Thirteen steps apart (prime to every cycle length here), so the taps
    // fall at every place of the cycle; ten slots keep the slow reader's
    // backlog.
    constexpr int kSteps = 200, kTapEvery = 13, kTaps = 7;
    int taps = 0;
    for (int step = 0; step < kSteps; ++step) {
        if (step % kTapEvery == 5 && taps < kTaps) {
            tap(taps++);
            if (taps == kTaps) tap(taps++);
        }
        const char what = cycle[static_cast<size_t>(step) % cycle.size()];
        const Read got = what == 'f' ? FrameRead() : Touch();
        if (got.x != kRest.x || got.y != kRest.y || got.b != kRest.b) (what == 'f' ? byFrames : byGame).push_back(got);
    }
    auto same = [](const std::vector<Read>& a, const std::vector<Read>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].b != b[i].b) return false;
        return true;
    };
    auto text = [](const std::vector<Read>& reads) {
        std::string t;
        for (const Read& r : reads)
            t += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.b) + ") ";
        return t;
    };
    ASSERT_EQ(taps, kTaps + 1);
    EXPECT_TRUE(same(byGame, made)) << "the game took " << text(byGame) << "\nof " << text(made);
    EXPECT_TRUE(same(byFrames, made)) << "the frames took " << text(byFrames) << "\nof " << text(made);
}

INSTANTIATE_TEST_SUITE_P(Ratios, GamePaces,
    ::testing::Values(ReadPace{"OneReadAFrame", "fc"}, ReadPace{"ReadBeforeTheFrame", "cf"},
        ReadPace{"OneReadForTwoFrames", "ffc"}, ReadPace{"OneReadForThreeFrames", "fffc"},
        ReadPace{"OneReadForFiveFrames", "fffffc"}, ReadPace{"TwoReadsAFrame", "fcc"},
        ReadPace{"TwoReadsForThreeFrames", "ffcfc"}),
    [](const ::testing::TestParamInfo<ReadPace>& info) { return std::string(info.param.name); });

class ReaderRing : public ::testing::Test, protected ReaderRunBase {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

// Six taps come while a slow game has not read yet: the ring keeps the
// newest ten changes, and each reader takes those in order, the frames at
// their pace and the game at its own.
TEST_F(ReaderRing, AReaderBehindAFullRingTakesTheNewestInOrder)
{
    EXPECT_EQ(Touch().b, 0);
    EXPECT_EQ(FrameRead().b, 0);
    for (int n = 0; n < 6; ++n) {
        MouseReport(20 + n, 40, 1);
        MouseReport(20 + n, 40, 0);
    }
    std::vector<int> game, frames;
    for (int read = 0; read < 24; ++read) {
        const Read f = FrameRead();
        if (f.x != 300) frames.push_back(f.x * 10 + f.b);
        if (read % 2 == 0) continue;
        const Read c = Touch();
        if (c.x != 300) game.push_back(c.x * 10 + c.b);
    }
    const std::vector<int> newest = {211, 210, 221, 220, 231, 230, 241, 240, 251, 250};
    EXPECT_EQ(frames, newest);
    EXPECT_EQ(game, newest);
}

// A dialog that pushes its zones after the frames took a tap (the tap that
// opened it) does not find that tap; a tap on it after it opened is its own.
TEST_F(TouchQueue, ADialogThatPushesItsZonesStartsAfterTheTapTheFramesTook)
{
    glob_video_mode = GFX_XWINDOWS;
    mouse_x = 300;
    mouse_y = 310;
    KGlob.Mouse.AddZone(const_cast<char*>("OPENER"), 100, 100, 50, 50);
    auto frameLook = [] {
        FrameTouchSample frame;
        return std::string(KGlob.Mouse.CheckLoc(0));
    };
    EXPECT_EQ(frameLook(), "NULL");
    MouseReport(120, 120, 1);
    MouseReport(120, 120, 0);
    EXPECT_EQ(frameLook(), "OPENER");
    KGlob.Mouse.Push();
    KGlob.Mouse.AddZone(const_cast<char*>("YES"), 100, 100, 50, 50);
    EXPECT_EQ(std::string(KGlob.Mouse.CheckLoc(0)), "NULL");
    EXPECT_EQ(std::string(KGlob.Mouse.CheckLoc(0)), "NULL");
    MouseReport(130, 130, 1);
    MouseReport(130, 130, 0);
    EXPECT_EQ(std::string(KGlob.Mouse.CheckLoc(0)), "YES");
    KGlob.Mouse.Pop();
    KGlob.Mouse.RemoveZone(const_cast<char*>("OPENER"));
    mouse_x = mouse_y = 0;
}

// The core's own waits a game calls once its frames took a tap (pressed at
// (120, 130) and let go): the tap was the frames', so each wait answers what
// came after it began, a second tap at (200, 210), or its time-out. Each
// answer is the wait's text and where the touch read last stood.
struct CoreWait {
    const char* name;
    bool secondTap;
    std::string (*wait)();
    const char* answer;
};

std::string Answer(const char* text)
{
    return std::string(text) + " at " + std::to_string(MouseX()) + "," + std::to_string(MouseY());
}

std::string ZoneAnswer()
{
    return Answer(KGlob.Mouse.Result);
}

class CoreWaits : public ::testing::TestWithParam<CoreWait>, protected ReaderRunBase {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

TEST_P(CoreWaits, AWaitBeginsAfterTheTapTheFramesTook)
{
    const CoreWait& c = GetParam();
    // The key reader's own memory of the button starts untouched.
    char text[32];
    getkeystr(text, 0);
    EXPECT_EQ(FrameRead().b, 0);
    MouseReport(120, 130, 1);
    MouseReport(120, 130, 0);
    EXPECT_EQ(FrameRead().b, 1);
    EXPECT_EQ(FrameRead().b, 0);
    if (c.secondTap) {
        MouseReport(200, 210, 1);
        MouseReport(200, 210, 0);
    }
    EXPECT_EQ(c.wait(), c.answer);
    // The frames go on from where the wait left off: they do not take the
    // wait's touch again.
    EXPECT_EQ(FrameRead().b, 0);
}

INSTANTIATE_TEST_SUITE_P(Waits, CoreWaits,
    ::testing::Values(CoreWait{"GetkeystrTimesOut", false,
                          [] {
                              char text[32];
                              return Answer(getkeystr(text, 50));
                          },
                          "DELAY at 300,310"},
        CoreWait{"GetkeystrWithoutATimeOut", true,
            [] {
                char text[32];
                return Answer(getkeystr(text, 0xFFFFFFFFUL));
            },
            "LEFT MOUSE at 200,210"},
        CoreWait{"InputChar", true,
            [] {
                char text[32];
                return Answer(InputChar(text));
            },
            "LEFT MOUSE at 200,210"},
        CoreWait{"InputCharOrDelayTimesOut", false,
            [] {
                char text[32];
                return Answer(InputCharOrDelay(text, 50));
            },
            "DELAY at 300,310"},
        CoreWait{"InputCharOrDelay", true,
            [] {
                char text[32];
                return Answer(InputCharOrDelay(text, 600000));
            },
            "LEFT MOUSE at 200,210"},
        CoreWait{"WaitTouchTimesOut", false,
            [] {
                KGlob.System.WaitTouch(50);
                return ZoneAnswer();
            },
            "NULL at 300,310"},
        CoreWait{"WaitTouch", true,
            [] {
                KGlob.System.WaitTouch(600000);
                return ZoneAnswer();
            },
            "PRESS at 200,210"},
        // A dialog of plain zones the game opens and reads with the key
        // reader, named by the zone.
        CoreWait{"GetkeystrInAPlainDialog", true,
            [] {
                MousePushAndClear();
                MouseAdd("YES", 190, 200, 20, 20, nullptr);
                char text[32];
                const std::string answer = Answer(getkeystr(text, 600000));
                MousePop();
                return answer;
            },
            "YES at 200,210"}),
    [](const ::testing::TestParamInfo<CoreWait>& info) { return std::string(info.param.name); });

// A wait that took a touch's press leaves its release to the frames; the
// next wait, meeting them past that release, still takes the next tap.
TEST_F(ReaderRing, AWaitAfterTheFramesTookAReleaseTakesTheNextTap)
{
    char text[32];
    getkeystr(text, 0);
    // Held while the wait reads.
    mouse_x = 120;
    mouse_y = 130;
    mouse_b = 1;
    MouseReport(120, 130, 1);
    EXPECT_STREQ(getkeystr(text, 600000), "LEFT MOUSE");
    mouse_b = 0;
    MouseReport(120, 130, 0);
    // The frames go on after the press the wait took.
    const Read release = FrameRead();
    EXPECT_EQ(release.x, 120);
    EXPECT_EQ(release.b, 0);
    MouseReport(200, 210, 1);
    MouseReport(200, 210, 0);
    EXPECT_EQ(Answer(getkeystr(text, 50)), "LEFT MOUSE at 200,210");
}

// Allegro sets the pointer's button before its callback reports it. A wait
// that reads in between takes the press; the frames after it, and the wait
// after those, each meet that press once, as if the callback had come first.
TEST_F(ReaderRing, APressReadBeforeItsCallbackIsStillMetOnce)
{
    char text[32];
    getkeystr(text, 0);
    mouse_x = 120;
    mouse_y = 130;
    mouse_b = 1;
    EXPECT_EQ(Answer(getkeystr(text, 600000)), "LEFT MOUSE at 120,130");
    MouseReport(120, 130, 1);
    mouse_b = 0;
    MouseReport(120, 130, 0);
    const Read release = FrameRead();
    EXPECT_EQ(release.x, 120);
    EXPECT_EQ(release.b, 0) << "the frames took the wait's press again";
    // The frames take a tap the same way, seen before its callback: the
    // next wait does not get it.
    mouse_x = 200;
    mouse_y = 210;
    mouse_b = 1;
    EXPECT_EQ(FrameRead().b, 1);
    MouseReport(200, 210, 1);
    mouse_b = 0;
    EXPECT_EQ(FrameRead().b, 0);
    MouseReport(200, 210, 0);
    EXPECT_EQ(Answer(getkeystr(text, 50)), "DELAY at 200,210");
}

TEST_F(TouchQueue, TheZonesOfTheFrameAndOfTheCallerEachFindATap)
{
    glob_video_mode = GFX_XWINDOWS;
    mouse_x = 300;
    mouse_y = 310;
    KGlob.Mouse.AddZone(const_cast<char*>("TARGET"), 100, 100, 50, 50);
    auto frameLook = [] {
        FrameTouchSample frame;
        return std::string(KGlob.Mouse.CheckLoc(0));
    };
    auto callerLook = [] { return std::string(KGlob.Mouse.CheckLoc(0)); };
    EXPECT_EQ(frameLook(), "NULL");
    EXPECT_EQ(callerLook(), "NULL");
    for (int tap = 0; tap < 2; ++tap) {
        SCOPED_TRACE(tap);
        MouseReport(120, 120, 1);
        MouseReport(120, 120, 0);
        EXPECT_EQ(frameLook(), "TARGET");
        EXPECT_EQ(callerLook(), "TARGET");
        EXPECT_EQ(frameLook(), "NULL");
        EXPECT_EQ(callerLook(), "NULL");
    }
    KGlob.Mouse.RemoveZone(const_cast<char*>("TARGET"));
    mouse_x = mouse_y = 0;
}

TEST_F(TouchQueue, EachReadSoundsOneBufferedCoin)
{
    CoinsBuffered = 2;
    Touch();
    EXPECT_EQ(CoinsBuffered.load(), 1);
    Touch();
    Touch();
    EXPECT_EQ(CoinsBuffered.load(), 0);
    const auto log = AudioLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "PlayPreWave coin3 0x0440");
    EXPECT_EQ(log[1], "PlayPreWave coin3 0x0440");
}

namespace {

// The jam's holds, on a clock the test winds: each hold's length, the coins
// still buffered while it held, and the hold after which the attendant
// clears the jam.
std::vector<uint32_t> jamHolds;
std::vector<int> coinsDuringHold;
size_t clearAfterHold = 0;

void RecordJamHold(uint32_t ms)
{
    jamHolds.push_back(ms);
    coinsDuringHold.push_back(CoinsBuffered.load());
    if (jamHolds.size() == clearAfterHold) GlobalJamFlag = 0;
}

} // namespace

TEST_F(TouchQueue, ACoinJamHoldsTheReadInFourSecondStepsUntilItClears)
{
    const struct {
        const char* what;
        int jam;
        size_t clearAfter;
        std::vector<uint32_t> holds;
    } cases[] = {
        {"no jam: no hold", 0, 0, {}},
        {"cleared during the first hold", 1, 1, {4000}},
        {"cleared during the third hold", 7, 3, {4000, 4000, 4000}},
    };
    SetCoinJamHold(RecordJamHold);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jamHolds.clear();
        coinsDuringHold.clear();
        clearAfterHold = c.clearAfter;
        GlobalJamFlag = c.jam;
        CoinsBuffered = 1;
        Touch();
        EXPECT_EQ(jamHolds, c.holds);
        // A jammed read takes no coin until the jam has cleared.
        EXPECT_EQ(coinsDuringHold, std::vector<int>(c.holds.size(), 1));
        EXPECT_EQ(CoinsBuffered.load(), 0);
        EXPECT_EQ(GlobalJamFlag.load(), 0);
    }
    SetCoinJamHold(nullptr);
}

namespace {

// A jam hold on the test's clock that asks the host to stop at its second
// hold, as the cabinet's shutdown would while the jam lasts. A read that
// holds on regardless is let go by the attendant at the fifth.
int holdsBeforeStop = 0;
void StopAtSecondHold(uint32_t)
{
    if (++holdsBeforeStop == 2) StopRequest::Make(SIGTERM);
    if (holdsBeforeStop == 5) GlobalJamFlag = 0;
}

} // namespace

TEST_F(TouchQueue, AStopRequestEndsTheWaitForACoinJam)
{
    holdsBeforeStop = 0;
    SetCoinJamHold(StopAtSecondHold);
    GlobalJamFlag = 1;
    Touch();
    EXPECT_EQ(holdsBeforeStop, 2);
    // A read during the stop does not wait at all.
    Touch();
    EXPECT_EQ(holdsBeforeStop, 2);
    EXPECT_EQ(GlobalJamFlag.load(), 1); // the jam is the attendant's to clear

    // The cabinet's own hold: four seconds, cut short by the request; a read
    // still held long after the request never took it.
    SetCoinJamHold(nullptr);
    StopRequest::Forget();
    // Kept past the test should the read never end.
    static std::atomic<bool> returned;
    returned = false;
    std::thread reader([] {
        Touch();
        returned = true;
    });
    StopRequest::Make(SIGTERM);
    EXPECT_TRUE(testsupport::WaitFor([] { return returned.load(); }, 30000)) << "the touch read held the stop request";
    if (returned)
        reader.join();
    else
        reader.detach();
    StopRequest::Forget();
    GlobalJamFlag = 0;
}

TEST_F(TouchQueue, IsScreenTouchedGivesTheButtons)
{
    Put(10, 10, 0x10001);
    EXPECT_EQ(IsScreenTouched(), 1);
}

// Pointer reports on a screen other than MicroTouch, through the
// calibration (x = (raw - 10) / 2, y = (raw - 20) / 0.5).
struct PointerCase {
    const char* what;
    int rawX, rawY, buttons;
    bool queued;
    int x, y, b;
};

class PointerReports : public ::testing::TestWithParam<PointerCase> {
protected:
    void SetUp() override
    {
        Reset();
        const float calib[4] = {2.0f, 10.0f, 0.5f, 20.0f};
        SetTouchCalibration(calib);
        MouseReport(110, 70, 1); // a touch at (50, 100)
        MouseEventType e{};
        while (QueGetEvent(&e)) { }
    }
};

TEST_P(PointerReports, QueueWhatTheCallbackSees)
{
    const PointerCase& c = GetParam();
    MouseReport(c.rawX, c.rawY, c.buttons);
    MouseEventType e{};
    const int got = QueGetEvent(&e);
    ASSERT_EQ(got, c.queued ? 1 : 0) << c.what;
    if (c.queued) {
        EXPECT_EQ(e.X, c.x) << c.what;
        EXPECT_EQ(e.Y, c.y) << c.what;
        EXPECT_EQ(e.Buttons, c.b) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Calibrated, PointerReports,
    ::testing::Values(PointerCase{"calibrated touch", 210, 120, 1, true, 100, 200, 1},
        PointerCase{"(0, 0) without button: release at the last touch", 0, 0, 0, true, 50, 100, 0},
        PointerCase{"(0, 0) with a button: nothing", 0, 0, 1, false, 0, 0, 0},
        PointerCase{"one coordinate 0: uncalibrated", 0, 77, 1, true, 0, 77, 1},
        PointerCase{"overshoot clamps to the screen size", 5000, 5000, 1, true, 640, 480, 1},
        PointerCase{"below the offset clamps to 0", 4, 300, 1, true, 0, 480, 1},
        PointerCase{"button up away from (0, 0) ends the touch", 210, 120, 0, true, 100, 200, 0}));

TEST_F(TouchQueue, PointerMovesWithoutATouchQueueNothing)
{
    MouseReport(300, 300, 0);
    MouseEventType e{};
    EXPECT_EQ(QueGetEvent(&e), 0);
}

TEST_F(TouchQueue, MicroTouchQueuesATouchFromItsSecondReportAndEndsItOnRelease)
{
    TouchScreenType = 1;
    MouseReport(100, 100, 0); // pointer at rest: same buttons, queued
    MouseEventType e{};
    ASSERT_EQ(QueGetEvent(&e), 1);
    EXPECT_EQ(e.Buttons, 0);
    MouseReport(120, 130, 1); // buttons changed: nothing yet
    EXPECT_EQ(QueGetEvent(&e), 0);
    MouseReport(121, 131, 1);
    ASSERT_EQ(QueGetEvent(&e), 1);
    EXPECT_EQ(e.X, 121);
    EXPECT_EQ(e.Buttons, 1);
    MouseReport(122, 132, 0); // the finger lifts: a release at once
    ASSERT_EQ(QueGetEvent(&e), 1);
    EXPECT_EQ(e.Buttons, 0);
    EXPECT_EQ(e.X, 122);
    EXPECT_EQ(QueGetEvent(&e), 0);
}

TEST_F(TouchQueue, MicroTouchSecondPlayerComesFromTheHeadToHeadPosition)
{
    TouchScreenType = 1;
    KGlob.H2HEnabled = 1;
    KGlob.H2HX = 0x8000; // no device open: the last packet stands
    KGlob.H2HY = 0x4000;
    MouseReport(10, 10, 2);
    MouseEventType e{};
    ASSERT_EQ(QueGetEvent(&e), 1);
    EXPECT_EQ(e.X, 320);
    EXPECT_EQ(e.Y, 480 - 120);
    EXPECT_EQ(e.Buttons, 3);
}

TEST_F(TouchQueue, ProducerAndConsumerNeverSeeAHalfWrittenEvent)
{
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 1; i <= 20000; ++i) Put(i, i, i);
        done = true;
    });
    int seen = 0, torn = 0;
    MouseEventType e{};
    for (;;) {
        const bool finished = done;
        if (QueGetEvent(&e)) {
            ++seen;
            if (e.X != e.Y || e.Y != e.Buttons) ++torn;
        } else if (finished) {
            break;
        }
    }
    producer.join();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(torn, 0);
}

TEST_F(TouchQueue, APointerReportEndsTheWaitForOne)
{
    using Ms = std::chrono::milliseconds;
    // A report from before the forget does not cut the next wait short.
    MouseCallBack(0);
    ForgetPointerReports();
    auto start = std::chrono::steady_clock::now();
    WaitForPointerReport(150);
    EXPECT_GE(std::chrono::steady_clock::now() - start, Ms(150));

    std::thread reporter([] {
        std::this_thread::sleep_for(Ms(100));
        MouseCallBack(0);
    });
    start = std::chrono::steady_clock::now();
    WaitForPointerReport(20000);
    const auto waited = std::chrono::steady_clock::now() - start;
    reporter.join();
    EXPECT_LT(waited, Ms(10000));
    QueFlush();
}
