// A game reads touches through the core beside the world's frames, which
// sample them too: every brisk tap (15 ms, shorter than a frame) reaches
// the game, in order and where it landed, whether it reads once a frame or
// draws two, three or five frames for each read, quick ones or slow ones. The
// sample game says each touch it reads ("touch <x>,<y> taken by module").
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "ReportLog.h"
#include "TestFiles.h"
#include "WaitFor.h"

namespace {

using Place = testsupport::OperatorRun::Place;

// The players buttons of a four-player game: 80 apart from x 315.
constexpr Place kOnePlayer = {315 + 30, GAME_PLAYERS_Y + 20};

// How many frames the sample game plays before each touch read, how long
// each takes at least (0: the world's own pace), and the pause between two
// taps, which leaves the slow reader room to read each change.
struct GamePace {
    const char* name;
    int framesPerRead;
    int frameMs;
    double tapGapSeconds;
};

// The front end with its art, started, a coin paid and Demo Poker picked on
// the card games' menu: its players buttons stand.
class DemoPokerRun : public testsupport::OperatorRun {
public:
    explicit DemoPokerRun(const char* name) : OperatorRun(name) { }

    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        LoadFrontEndArt();
    }

    void PickDemoPoker()
    {
        StartFrontEnd(KORBA_BIN);
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        ASSERT_TRUE(machine_->Coin(0));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                NVRAMImage image;
                return ReadSettings(image) && image.Credits >= before.Credits + 1;
            },
            10000))
            << "the coin was not credited\n"
            << Said();
        ASSERT_TRUE(TouchTo({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "gamemenu", "MainMenuButton"))
            << Said();
        bool picked = false;
        for (int attempt = 0; attempt < 4 && !picked; ++attempt)
            picked = Touch({menu_test::kDemoPokerX, menu_test::kDemoPokerY}, 400, "GameMenuButton");
        ASSERT_TRUE(picked) << "Demo Poker took no touch\n" << Said();
    }
};

class GameTouchRun : public DemoPokerRun, public ::testing::WithParamInterface<GamePace> {
public:
    GameTouchRun() : DemoPokerRun("korba-gametouch") { }

    // The front end on its main menu with a coin paid, then Demo Poker for
    // one player, standing.
    void StartDemoPoker()
    {
        env_.push_back("KORBA_DEMO_FRAMES_PER_READ=" + std::to_string(GetParam().framesPerRead));
        env_.push_back("KORBA_DEMO_FRAME_MS=" + std::to_string(GetParam().frameMs));
        PickDemoPoker();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TouchTo(kOnePlayer, "demo")) << "the game did not stand\n" << Said();
    }
};

// Five 15 ms taps along the middle of the field, clear of the exit corner:
// each is read by the game once, in the order made.
TEST_P(GameTouchRun, EveryBriskTapReachesTheGameInOrder)
{
    StartDemoPoker();
    if (HasFatalFailure()) return;
    // The game's first frames are under way once it stands; the taps land
    // between its frames, whatever their pace.
    const size_t mark = report_.Mark();
    const std::string display = "DISPLAY=" + x_->Display() + " xdotool";
    std::string taps = display;
    constexpr int kTaps = 5;
    const std::string gap = std::to_string(GetParam().tapGapSeconds);
    for (int i = 0; i < kTaps; ++i)
        taps += " mousemove " + std::to_string(60 + 110 * i) + " 300 mousedown 1 sleep 0.015 mouseup 1 sleep " + gap;
    ASSERT_EQ(std::system(taps.c_str()), 0);
    size_t from = mark;
    for (int i = 0; i < kTaps; ++i) {
        const std::string line = "touch " + std::to_string(60 + 110 * i) + ",300 taken by module";
        const std::string said = report_.WaitFor(line, 10000, from);
        ASSERT_FALSE(said.empty()) << "tap " << i + 1 << " of " << kTaps << " was lost\n" << Said();
        from = report_.IndexOf(line, from) + 1;
    }
    // Each was read once.
    EXPECT_EQ(report_.Count(" taken by module", mark), static_cast<size_t>(kTaps)) << Said();
}

// A game that calls the core's own waits between its frames (the key
// reader, the zones' touch wait, a dialog of plain zones read with the key
// reader): each wait answers what came after it began, never the tap the
// frames took just before (nor, at the game's start, the touch that started
// it), and the frames after a wait do not take its touch again.
class KeyWaitRun : public DemoPokerRun {
public:
    KeyWaitRun() : DemoPokerRun("korba-keywait") { }

    // A 15 ms tap, shorter than a frame.
    void Tap(int x, int y)
    {
        const std::string tap = "DISPLAY=" + x_->Display() + " xdotool mousemove " + std::to_string(x) + " "
            + std::to_string(y) + " mousedown 1 sleep 0.015 mouseup 1";
        ASSERT_EQ(std::system(tap.c_str()), 0);
    }

    // The line the game says next that begins with `text`, from `from` on;
    // `from` moves past it.
    std::string Next(const std::string& text, size_t& from)
    {
        const std::string line = report_.WaitFor(text, 60000, from);
        if (!line.empty()) from = report_.IndexOf(text, from) + 1;
        return line;
    }
};

TEST_F(KeyWaitRun, EachWaitAnswersWhatCameAfterItBegan)
{
    const std::string installed = root_ + "/usr/local/lib/orvel/demo.so";
    ASSERT_EQ(std::system(("cp '" + std::string(KEY_WAIT_MODULE) + "' '" + installed + "'").c_str()), 0);
    PickDemoPoker();
    if (HasFatalFailure()) return;
    size_t from = report_.Mark();
    ASSERT_TRUE(Touch(kOnePlayer)) << Said();

    // The game's first wait, before any frame of its own.
    ASSERT_FALSE(Next("keywait start waits", from).empty()) << "the game did not start\n" << Said();
    Tap(100, 400);
    EXPECT_EQ(Next("keywait start answered", from), "keywait start answered LEFT MOUSE at 100,400") << Said();

    // After the frames took a tap at (x, 250): what each wait answers, with
    // a tap of its own at (x, 330) or none.
    const struct {
        const char* step;
        bool tap;
        const char* answer; // the text before " at "
    } waits[] = {
        {"getkeystr-500", false, "DELAY"},
        {"InputChar", true, "LEFT MOUSE"},
        {"InputCharOrDelay", true, "LEFT MOUSE"},
        {"WaitTouch", true, "PRESS"},
        // Inside the dialog's one plain zone.
        {"plain-dialog", true, "YES"},
    };
    int x = 100;
    for (const auto& w : waits) {
        SCOPED_TRACE(w.step);
        ASSERT_FALSE(Next("keywait frames wait for a tap", from).empty()) << Said();
        Tap(x, 250);
        EXPECT_EQ(Next("keywait frames took", from), "keywait frames took " + std::to_string(x) + ",250") << Said();
        ASSERT_FALSE(Next("keywait " + std::string(w.step) + " waits", from).empty()) << Said();
        const int waitX = std::strcmp(w.step, "plain-dialog") == 0 ? 440 : x;
        const int waitY = std::strcmp(w.step, "plain-dialog") == 0 ? 410 : 330;
        if (w.tap) Tap(waitX, waitY);
        const std::string at = w.tap ? std::to_string(waitX) + "," + std::to_string(waitY) : std::to_string(x) + ",250";
        EXPECT_EQ(Next("keywait " + std::string(w.step) + " answered", from),
            "keywait " + std::string(w.step) + " answered " + w.answer + " at " + at)
            << Said();
        x += 90;
    }
    // The frames after the dialog closed go on from its touch.
    ASSERT_FALSE(Next("keywait frames wait for a tap", from).empty()) << Said();
    Tap(x, 250);
    EXPECT_EQ(Next("keywait frames took", from), "keywait frames took " + std::to_string(x) + ",250") << Said();
}

INSTANTIATE_TEST_SUITE_P(Paces, GameTouchRun,
    ::testing::Values(GamePace{"OneFramePerRead", 1, 0, 0.2}, GamePace{"TwoFramesPerRead", 2, 0, 0.2},
        GamePace{"ThreeFramesOf200MsPerRead", 3, 200, 1.4}, GamePace{"FiveFramesOf100MsPerRead", 5, 100, 1.4}),
    [](const ::testing::TestParamInfo<GamePace>& info) { return std::string(info.param.name); });

} // namespace
