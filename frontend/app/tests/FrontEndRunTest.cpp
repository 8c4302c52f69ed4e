// The front end run end to end, as the machine runs it: korba in window mode
// on a freshly laid out machine under a private Xvfb, touched through the X
// pointer, paid through the I/O board's control FIFO, its books read back
// from nvram.dat afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MenuLayout.h"
#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "FrontEndScreens.h"
#include "ScreenTest.h"
#include "MachineOnX.h"
#include "WaitFor.h"
#include "TestFiles.h"
#include "PicturePixels.h"
#include "ReportLog.h"

namespace {

using testsupport::Count;
using testsupport::Exists;
using testsupport::ReadText;

using testsupport::Screenshot;
using Clock = std::chrono::steady_clock;

using testsupport::Backdrop;

using menu_test::kCardCategoryX;
using menu_test::kCardCategoryY;
// The players buttons of a four-player game: 80 apart from x 315, line 363.
constexpr int kOnePlayerX = 315 + 30, kPlayersY = GAME_PLAYERS_Y + 20;
using menu_test::kDemoPokerX;
using menu_test::kDemoPokerY;
// The card games' page lists Jokers Wild (game 1, whose module is not
// installed) seventh.
constexpr int kJokersX = GAME_LIST_X + 70, kJokersY = GAME_LIST_Y + 3 * 61 + 20;

class FrontEndRun : public testsupport::MachineOnX {
protected:
    FrontEndRun() : MachineOnX("korba-frontend") { }

    void SetUp() override
    {
        MachineOnX::SetUp();
        if (HasFatalFailure()) return;
        const std::string art = root_ + "/usr/local/share/orvel/";
        testsupport::LoadCalibrationBackdrop(calibration_, root_);
        testsupport::LoadMainMenuBackdrop(mainMenu_, root_);
        gameMenu_.Load(art + "menugraphics/game/gamebkg.pcx", {{5, 470}, {635, 470}, {300, 100}});
        report_ = testsupport::ReportLog(root_ + "/report.log");
    }

    void TearDown() override { korba_.reset(); }

    void Start(std::vector<std::string> env = {})
    {
        env.push_back("KORBA_ROOT=" + root_);
        env.push_back("KORBA_AUDIO_LOG=" + root_ + "/audio.log");
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        env.push_back(report_.Env());
        started_ = Clock::now();
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, Output()));
        ASSERT_TRUE(korba_->Started());
    }

    std::string Output() const { return root_ + "/output.txt"; }
    // The output and the program's report, for a failure's message.
    std::string Said() const { return ReadText(Output()) + "--- report\n" + ReadText(report_.Path()); }

    bool Press(int px, int py, int ms) { return testsupport::Press(*x_, px, py, ms); }
    // Held for several frames: the window mode reads the pointer once a
    // frame, and a loaded host draws few frames a second.
    bool Touch(int px, int py) { return Press(px, py, 400); }
    // Presses until the program says `by` took the touch (a loaded host may
    // sample the pointer only after a short press is over).
    bool TouchTaken(int px, int py, const std::string& by, int ms = 400)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const size_t mark = report_.Mark();
            if (!Press(px, py, ms)) return false;
            if (!report_.WaitFor(" taken by " + by, 5000, mark).empty()) return true;
        }
        return false;
    }

    bool Key(const char* key)
    {
        const std::string cmd = "DISPLAY=" + x_->Display() + " xdotool key " + key;
        return system(cmd.c_str()) == 0;
    }

    bool Coin() { return machine_->Coin(0); }

    bool WaitFor(const Backdrop& b, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return b.Shown(s); }, timeoutMs);
    }

    // A factory-fresh machine calibrates first.
    void Calibrate()
    {
        ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << ReadText(Output());
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << "the calibration took no touch\n"
                                                                               << ReadText(Output());
    }

    void ReachMainMenu()
    {
        const size_t mark = report_.Mark();
        Start();
        Calibrate();
        if (HasFatalFailure()) return;
        // The program's word first; the picture is then on the screen.
        WaitMainMenuStands(mark);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor(mainMenu_)) << "no main menu\n" << ReadText(Output());
    }

    // The slide-ins have settled once the program says the menu stands. The
    // deadline only ends a run that went wrong: a sanitizer build's start on
    // a host loaded several times over takes most of a minute.
    void WaitMainMenuStands(size_t mark)
    {
        ASSERT_FALSE(report_.WaitFor("screen mainmenu stands", 120000, mark).empty()) << ReadText(Output());
    }

    // A start up to its standing main menu; only a machine that has never
    // been calibrated asks for the calibration first.
    void StartToMainMenu(bool calibrate, std::vector<std::string> env = {})
    {
        const size_t mark = report_.Mark();
        Start(std::move(env));
        if (calibrate) Calibrate();
        if (HasFatalFailure()) return;
        WaitMainMenuStands(mark);
    }

    // From the main menu to game `gameX, gameY` selected on the card games'
    // page: each touch once the screen it lands on stands.
    void PickCardGame(int gameX, int gameY)
    {
        const size_t mark = report_.Mark();
        ASSERT_TRUE(TouchTaken(kCardCategoryX, kCardCategoryY, "MainMenuButton"))
            << "the category button took no touch\n"
            << Said();
        ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 30000, mark).empty()) << "no game menu\n" << Said();
        ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << "the game menu stands but is not drawn\n" << Said();
        ASSERT_TRUE(TouchTaken(gameX, gameY, "GameMenuButton")) << "the game button took no touch\n" << Said();
    }

    // From a fresh start to game `gameX, gameY` selected on the card games'
    // page, with `coins` coins paid.
    void SelectCardGame(int coins, int gameX, int gameY)
    {
        ReachMainMenu();
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        for (int i = 0; i < coins; ++i) ASSERT_TRUE(Coin());
        // The coins are credited once the saved settings count them.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                NVRAMImage image;
                return ReadSettings(image) && image.Credits >= before.Credits + unsigned(coins);
            },
            10000))
            << "the coins were not credited\n"
            << ReadText(Output());
        PickCardGame(gameX, gameY);
    }

    bool ReadSettings(NVRAMImage& image)
    {
        std::ifstream in(root_ + "/var/config/nvram.dat", std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        return in.gcount() == static_cast<std::streamsize>(sizeof image);
    }

    // The credits display: the strip the counter is drawn into.
    std::vector<uint16_t> CreditsPixels()
    {
        shot_.Take(*x_);
        std::vector<uint16_t> v;
        for (int y = 25; y < 37; ++y)
            for (int x = 534; x < 634; ++x) v.push_back(shot_.Pixel565(x, y));
        return v;
    }

    std::unique_ptr<testsupport::Program> korba_;
    Screenshot shot_;
    Backdrop calibration_, mainMenu_, gameMenu_;
    Clock::time_point started_;
    testsupport::ReportLog report_{""};
};

TEST_F(FrontEndRun, FreshMachineCalibratesThenShowsTheMainMenuAndStopsOnEscape)
{
    ReachMainMenu();
    if (HasFatalFailure()) return;
    // The calibration stored what the window reports: pointer = pixels.
    EXPECT_EQ(ReadText(root_ + "/var/config/touch.dat"), "1\n0\n1\n0\n");
    ASSERT_TRUE(korba_->Running());
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1) << ReadText(Output());
    EXPECT_TRUE(Exists(root_ + "/var/config/commandline"));
    // The start counters time the start by the menu's standing: it is said
    // once, when the menu is complete, the start's own account just before.
    EXPECT_EQ(report_.Count("screen mainmenu stands"), 1u);
    const size_t work = report_.IndexOf("start cpu ");
    ASSERT_NE(work, std::string::npos);
    EXPECT_GT(report_.IndexOf("screen mainmenu stands"), work);
}

TEST_F(FrontEndRun, ACoinRaisesTheCreditsOnScreen)
{
    ReachMainMenu();
    if (HasFatalFailure()) return;
    const std::vector<uint16_t> before = CreditsPixels();
    ASSERT_TRUE(Coin());
    EXPECT_TRUE(testsupport::WaitFor([&] { return CreditsPixels() != before; }, 10000))
        << "the credits display did not change after a coin";
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_GT(image.Credits, 0u);
}

// The cabinet's shutdown stops the program with SIGTERM, at any instant of a
// frame: the menus end their pass and the program ends by that signal, not by
// an abort inside a drawing.
TEST_F(FrontEndRun, AStopRequestEndsTheMenusInOrderAndTheProgramEndsByIt)
{
    ReachMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Coin());
    NVRAMImage image;
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadSettings(image) && image.Credits > 0; }, 10000));
    ASSERT_TRUE(korba_->Signal(SIGTERM));
    EXPECT_EQ(korba_->Wait(20000), -1);
    EXPECT_EQ(korba_->EndSignal(), SIGTERM) << ReadText(Output());
    // The loop's own end, not Allegro's handler: the menus are taken down.
    EXPECT_EQ(ReadText(Output()).find("due to signal"), std::string::npos) << ReadText(Output());
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_GT(image.Credits, 0u);
    EXPECT_FALSE(Exists(root_ + "/var/config/commandline")) << "a stop is no exit to the shell";
}

// The same on the first-start calibration, which waits for touches of its
// own: the program ends by the signal, and the calibration stays due.
TEST_F(FrontEndRun, AStopRequestEndsTheFirstStartCalibration)
{
    Start();
    ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << ReadText(Output());
    ASSERT_TRUE(korba_->Signal(SIGTERM));
    EXPECT_EQ(korba_->Wait(20000), -1) << ReadText(Output());
    EXPECT_EQ(korba_->EndSignal(), SIGTERM) << ReadText(Output());
    EXPECT_EQ(ReadText(Output()).find("due to signal"), std::string::npos) << ReadText(Output());
    EXPECT_FALSE(Exists(root_ + "/var/config/touch.dat")) << "an unfinished calibration was stored";
    NVRAMImage image;
    EXPECT_TRUE(ReadSettings(image)) << "the settings were not saved on the way out";
}

TEST_F(FrontEndRun, AGameIsChargedBookedRunAndTheMenusComeBack)
{
    SelectCardGame(2, kDemoPokerX, kDemoPokerY);
    if (HasFatalFailure()) return;
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    const size_t mark = report_.Mark();
    ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
    // The sample game covers the screen with its own backdrop until its
    // 20 seconds are over; then the game menu stands again.
    ASSERT_FALSE(report_.WaitFor("screen demo stands", 15000, mark).empty()) << "the game did not start\n"
                                                                             << ReadText(Output());
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !gameMenu_.Shown(s); }, 10000))
        << "the game is not drawn\n"
        << ReadText(Output());
    ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, report_.IndexOf("screen demo stands", mark)).empty())
        << "the menus did not come back\n"
        << ReadText(Output());
    ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << "the game menu is not drawn\n" << ReadText(Output());
    const std::string log = ReadText(Output());
    EXPECT_NE(log.find("<<demo>> opened"), std::string::npos) << log;
    EXPECT_NE(log.find("<<demo>> closed"), std::string::npos) << log;
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    const unsigned price = before.Games[0].Price & 0x0F;
    ASSERT_GT(price, 0u);
    EXPECT_EQ(after.Credits + price, before.Credits) << "one player charged once";
    EXPECT_EQ((after.Games[0].CurrCredits & 0x0FFF), (before.Games[0].CurrCredits & 0x0FFF) + price);
    EXPECT_EQ(after.Games[0].LifeCredits, before.Games[0].LifeCredits + price);
}

// The sample game's target is the only pure red on its screen, below its
// top strip.
bool FindTarget(const Screenshot& shot, int& x, int& y)
{
    return testsupport::FindSolidSquare(shot, 0xF800, 70, x, y);
}

// The centre of a key of the English high-score keyboard (rows of 9, 8 and
// 9 keys, 63 pixels apart, from y 232).
void KeyCentre(char letter, int& x, int& y)
{
    const char* rows[3] = {"ABCDEFGHI", "JKLMNOPQ", "RSTUVWXYZ"};
    const int starts[3] = {36, 68, 36};
    for (int r = 0; r < 3; ++r)
        if (const char* p = strchr(rows[r], letter)) {
            x = starts[r] + 63 * static_cast<int>(p - rows[r]) + 31;
            y = 232 + 64 * r + 32;
        }
}

TEST_F(FrontEndRun, AScoreThatMakesTheTableIsNamedAndSaved)
{
    SelectCardGame(1, kDemoPokerX, kDemoPokerY);
    if (HasFatalFailure()) return;
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
    for (int hit = 0; hit < 2; ++hit) {
        int tx = 0, ty = 0;
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return FindTarget(s, tx, ty); }, 15000))
            << "no target\n"
            << ReadText(Output());
        ASSERT_TRUE(TouchTaken(tx, ty, "module")) << "the game took no touch\n" << ReadText(Output());
    }
    // After the game: the first-place animation, then the keyboard. A touch
    // above the keys ends the animation; the keyboard's area is black at its
    // left edge.
    ASSERT_FALSE(report_.WaitFor("screen hiscore.animation stands", 40000).empty()) << ReadText(Output());
    EXPECT_NE(ReadText(Output()).find("Player made list"), std::string::npos) << ReadText(Output());
    ASSERT_TRUE(TouchTaken(320, 60, "hiscore.animation")) << ReadText(Output());
    ASSERT_FALSE(report_.WaitFor("screen hiscore.keyboard stands", 20000).empty()) << ReadText(Output());
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return s.Pixel565(2, 240) == 0; }, 20000));
    for (char c : std::string("ANN")) {
        int kx = 0, ky = 0;
        KeyCentre(c, kx, ky);
        ASSERT_TRUE(TouchTaken(kx, ky, "hiscore.keyboard", 250)) << c << "\n" << ReadText(Output());
    }
    const size_t done = report_.Mark();
    ASSERT_TRUE(TouchTaken(421 + 89, 422 + 27, "hiscore.keyboard", 250)) << "DONE\n" << ReadText(Output());
    ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 30000, done).empty()) << "the menus did not come back\n"
                                                                                 << ReadText(Output());
    ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << "the game menu is not drawn\n" << ReadText(Output());
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    EXPECT_STREQ(after.HiScores[0][0].Name, "ANN");
    // Each hit scores ten; on a loaded host a touch can land on a target
    // twice, so the hits are counted where the game sounds them.
    const unsigned hits = static_cast<unsigned>(testsupport::Count(ReadText(root_ + "/audio.log"), "PlayWave hit "));
    EXPECT_GE(hits, 2u);
    EXPECT_EQ(+after.HiScores[0][0].Score, 10u * hits);
    EXPECT_NE(+after.HiScores[0][0].Date, 0);
    // The second entry is what was first before.
    EXPECT_EQ(0, memcmp(&after.HiScores[0][1], &before.HiScores[0][0], sizeof(HScores)));
    // One one-player game counted in the play statistics.
    // (The records are packed: copy the fields out before comparing.)
    const unsigned playsBefore = before.Games[0].CurrStats.PlayerPlays[0];
    const unsigned playsAfter = after.Games[0].CurrStats.PlayerPlays[0];
    const unsigned longest = after.Games[0].CurrStats.MaxTime;
    EXPECT_EQ(playsAfter, playsBefore + 1);
    EXPECT_GT(longest, 0u);
}

// A game whose module is not installed (Jokers Wild on a laid-out machine)
// takes no credit and counts no play: the player is told on the game page,
// the error log names the module, and the game beside it still starts and
// is charged.
TEST_F(FrontEndRun, AGameWithoutItsModuleTakesNoMoneyAndSaysSo)
{
    SelectCardGame(2, kJokersX, kJokersY);
    if (HasFatalFailure()) return;
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    const std::string audio = root_ + "/audio.log";
    const int startsBefore = Count(ReadText(audio), "PlayPreWave players");
    const size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
    ASSERT_FALSE(report_.WaitFor("message OUT OF ORDER", 15000, mark).empty()) << "no notice\n" << Said();
    EXPECT_EQ(report_.IndexOf("text cut \"OUT OF ORDER", mark), std::string::npos) << "the notice does not fit";
    const std::string errorLog = root_ + "/var/orvel/log";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return ReadText(errorLog).find("/usr/local/lib/orvel/jokers.so: missing") != std::string::npos; }, 5000))
        << ReadText(errorLog);
    EXPECT_NE(ReadText(Output()).find("jokers.so: missing"), std::string::npos) << "not on standard error";
    EXPECT_EQ(Count(ReadText(audio), "PlayPreWave players"), startsBefore) << "the start was accepted";
    EXPECT_EQ(ReadText(Output()).find("<<jokers>>"), std::string::npos) << "the loader was entered";
    EXPECT_EQ(report_.IndexOf("screen gamemenu stands", mark), std::string::npos) << "the page was left";

    // The game page still takes touches: Demo Poker beside it is charged
    // and runs.
    ASSERT_TRUE(TouchTaken(kDemoPokerX, kDemoPokerY, "GameMenuButton")) << Said();
    const size_t play = report_.Mark();
    ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
    ASSERT_FALSE(report_.WaitFor("screen demo stands", 15000, play).empty()) << "the game did not start\n" << Said();
    ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, report_.IndexOf("screen demo stands", play)).empty())
        << "the menus did not come back\n"
        << Said();
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    const unsigned price = before.Games[0].Price & 0x0F;
    ASSERT_GT(price, 0u);
    const unsigned creditsBefore = before.Credits, creditsAfter = after.Credits;
    EXPECT_EQ(creditsAfter + price, creditsBefore) << "only Demo Poker was charged";
    // Jokers Wild's whole record: its books, its play statistics, its
    // status.
    EXPECT_EQ(0, memcmp(&after.Games[1], &before.Games[1], sizeof after.Games[1])) << "Jokers Wild's books changed";
    EXPECT_EQ(0, memcmp(after.HiScores[1], before.HiScores[1], sizeof after.HiScores[1]));
    const unsigned demoPlays = after.Games[0].CurrStats.PlayerPlays[0] - before.Games[0].CurrStats.PlayerPlays[0];
    EXPECT_EQ(demoPlays, 1u);
}

// A game whose module takes the machine down, in its entry (after the
// charge, as the loader always ran it), in its constructor or by exit() in
// it (both at the check before the charge), or in its own code on another
// thread (a thread it started crashes, spends its stack, calls exit() or
// _exit(), a timer callback or a mouse callback it installed crashes on the
// graphics library's timer or input thread), or in code it left running
// once it was unloaded (a thread started by its entry, or by its
// constructor at the check): the next start
// names the module and the game in the error log and on standard error, and
// whether the play was charged, and what was charged stays as it was.
TEST_F(FrontEndRun, AModuleThatStopsTheMachineIsNamedAtTheNextStart)
{
    const struct {
        const char* what;
        const char* module;
        bool charged;
        const char* said;
        const char* cause;
        // Ended by the stop request's second asking, which the module
        // never answered (the first leaves it the whole shut-down time).
        bool hangs;
        // Waits for the pointer to move.
        bool moved = false;
        // A file the module's own crash reporter leaves in the machine's
        // folder: what it asked for was handed on to.
        const char* leaves = nullptr;
    } cases[] = {
        {"a crash in the entry", CRASH_IN_ENTRY_MODULE, true, "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV)", false},
        {"a crash in a constructor", CRASH_ON_LOAD_MODULE, false,
            "the machine stopped while it loaded this module to check it before the game ", "; it crashed (SIGSEGV)",
            false},
        {"exit() in a constructor", EXIT_ON_LOAD_MODULE, false,
            "the machine stopped while it loaded this module to check it before the game ", "; it called exit(3)",
            false},
        {"a hang that a stop request ended", HANG_IN_ENTRY_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it did not return when the machine was asked to stop", true},
        {"a crash on a thread the module started", THREAD_CRASH_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (modworker)", false},
        {"exit() on a thread the module started", THREAD_EXIT_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it called exit(3) in its own code on another thread (modworker)", false},
        // The graphics library's threads have the program's name.
        {"a crash in the module's timer callback", TIMER_CRASH_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (korba)", false},
        {"a crash in the module's mouse callback", MOUSE_CRASH_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (korba)", false, true},
        // No stack is left on the thread to handle the fault on.
        {"a thread of the module's that spends its stack", THREAD_OVERFLOW_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (modworker)", false},
        {"_exit() on a thread the module started", THREAD_QUICK_EXIT_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it called _exit(4) in its own code on another thread (modworker)", false},
        // Every way a thread ends the process without its exit handlers.
        {"_Exit() on a thread the module started", THREAD_UNDER_EXIT_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it called _Exit(5) in its own code on another thread (modworker)", false},
        {"quick_exit() on a thread the module started", THREAD_QUICK_EXIT_CALL_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it called quick_exit(6) in its own code on another thread (modworker)", false},
        // The crash signals stay the machine's whatever the module asks.
        {"a crash after the module ignored SIGSEGV", THREAD_IGNORE_SEGV_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (modworker)", false},
        {"a crash the module's own reporter noted", THREAD_OWN_REPORTER_MODULE, true,
            "the machine stopped while this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (modworker)", false, false, "module-noted"},
        // Its destructors, as the module is unloaded after the check, or
        // after its game.
        {"a destructor that crashes at the check's unload", DTOR_CHECK_MODULE, false,
            "the machine stopped while it loaded this module to check it before the game ",
            "; it crashed (SIGSEGV) as it was unloaded", false},
        {"a destructor that crashes after its game", DTOR_RUN_MODULE, true,
            "the machine stopped while this module ran as the game ", "; it crashed (SIGSEGV) as it was unloaded",
            false},
        // What a module leaves running faults once its code is unloaded:
        // after its game, or after the check its constructor ran for.
        {"a thread the module left running after its game", LEFT_THREAD_MODULE, true,
            "the machine stopped after this module ran as the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (modleft), left running after the module was "
            "unloaded",
            false},
        {"a thread the module's constructor started at the check", CTOR_THREAD_MODULE, false,
            "the machine stopped after it loaded this module to check it before the game ",
            "; it crashed (SIGSEGV) in its own code on another thread (modctor), left running after the module was "
            "unloaded",
            false},
    };
    const std::string installed = root_ + "/usr/local/lib/orvel/jokers.so";
    const std::string errorLog = root_ + "/var/orvel/log";
    // KORBA_TEST_CASES=<text> plays only the cases whose description holds
    // it: a case that touches threads and signals is run many times so.
    const char* only = getenv("KORBA_TEST_CASES");
    bool first = true;
    for (const auto& c : cases) {
        if (only != nullptr && strstr(c.what, only) == nullptr) continue;
        SCOPED_TRACE(c.what);
        unlink(installed.c_str());
        ASSERT_EQ(system(("cp '" + std::string(c.module) + "' '" + installed + "'").c_str()), 0);
        if (first) {
            SelectCardGame(2, kJokersX, kJokersY);
        } else {
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(Coin());
            NVRAMImage paid;
            ASSERT_TRUE(testsupport::WaitFor([&] { return ReadSettings(paid) && paid.Credits >= 2; }, 10000));
            PickCardGame(kJokersX, kJokersY);
        }
        first = false;
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        if (c.leaves != nullptr) unlink((root_ + "/" + c.leaves).c_str());
        ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
        if (c.hangs) {
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return ReadText(Output()).find("<<jokers>> opened") != std::string::npos; }, 30000))
                << Said();
            ASSERT_TRUE(korba_->Signal(SIGTERM));
            // The module notes when it sees the request. The stop's own
            // goal is two seconds: only a module that had them and still
            // holds the machine is given up on.
            ASSERT_TRUE(testsupport::WaitFor([&] { return Exists(root_ + "/stop-seen"); }, 30000)) << Said();
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            ASSERT_TRUE(korba_->Running()) << "the hanging module returned\n" << Said();
            ASSERT_TRUE(korba_->Signal(SIGTERM));
        }
        if (c.moved) {
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return ReadText(Output()).find("<<jokers>> opened") != std::string::npos; }, 30000))
                << Said();
            for (int i = 0; i < 200 && korba_->Running(); ++i) {
                const std::string move
                    = "DISPLAY=" + x_->Display() + " xdotool mousemove " + std::to_string(100 + i % 2 * 50) + " 100";
                ASSERT_EQ(system(move.c_str()), 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ASSERT_TRUE(testsupport::WaitFor([&] { return !korba_->Running(); }, 60000)) << "the machine did not stop\n"
                                                                                     << Said();
        NVRAMImage after;
        ASSERT_TRUE(ReadSettings(after));
        const unsigned price = before.Games[1].Price & 0x0F;
        ASSERT_GT(price, 0u);
        const unsigned creditsBefore = before.Credits, creditsAfter = after.Credits;
        EXPECT_EQ(creditsAfter + (c.charged ? price : 0), creditsBefore);
        if (c.leaves != nullptr) {
            EXPECT_TRUE(Exists(root_ + "/" + c.leaves)) << "the module's own handler was not handed the signal";
        }

        // What the stopped run said, for a failure's message.
        const std::string stopped = ReadText(Output());
        unlink(Output().c_str());
        const size_t mark = report_.Mark();
        Start();
        const std::string line = "/usr/local/lib/orvel/jokers.so: " + std::string(c.said) + "Jokers Wild";
        const std::string charge = c.charged
            ? "; its play was charged " + std::to_string(price) + (price == 1 ? " credit" : " credits")
            : " started; nothing was charged";
        const std::string said = line + charge + c.cause
            + "; the machine offers the game still: take it out of service if this happens again";
        EXPECT_TRUE(testsupport::WaitFor([&] { return ReadText(errorLog).find(said) != std::string::npos; }, 30000))
            << said << "\n---\n"
            << ReadText(errorLog) << "--- the stopped run said\n"
            << stopped;
        EXPECT_NE(ReadText(Output()).find(said), std::string::npos) << "not on standard error";
        WaitMainMenuStands(mark);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitFor(mainMenu_)) << Said();
        EXPECT_EQ(Count(ReadText(errorLog), "jokers.so: the machine stopped"), 1) << "said again\n"
                                                                                  << ReadText(errorLog);
        unlink(errorLog.c_str());
    }
    // A start after a clean run says nothing of any module.
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
    const size_t mark = report_.Mark();
    Start();
    WaitMainMenuStands(mark);
    EXPECT_EQ(ReadText(errorLog).find("the machine stopped while"), std::string::npos) << ReadText(errorLog);
    EXPECT_EQ(ReadText(errorLog).find("the machine went off while"), std::string::npos) << ReadText(errorLog);
}

// A game module replaced after its check (an update while the frames run):
// gone, a file that no longer loads, or a FIFO (whose open would hold the
// machine for good). The play is not charged, the module never runs, the
// error log says why, and the game menu comes back.
TEST_F(FrontEndRun, AModuleGoneOrBrokenAfterItsCheckTakesNoMoney)
{
    const struct {
        const char* how; // KORBA_TEST_VANISH
        const char* said;
    } cases[] = {
        {"gone", "/usr/local/lib/orvel/jokers.so: missing; the game Jokers Wild is not started and nothing is charged"},
        {"broken", "; the game Jokers Wild is not started and nothing is charged"},
        {"fifo",
            "/usr/local/lib/orvel/jokers.so: not a file; the game Jokers Wild is not started and nothing is charged"},
    };
    const std::string installed = root_ + "/usr/local/lib/orvel/jokers.so";
    const std::string errorLog = root_ + "/var/orvel/log";
    const std::string ran = root_ + "/vanished-module-ran";
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        unlink(installed.c_str());
        unlink(errorLog.c_str());
        ASSERT_EQ(system(("cp '" + std::string(VANISH_AFTER_CHECK_MODULE) + "' '" + installed + "'").c_str()), 0);
        if (first) {
            StartToMainMenu(true, {std::string("KORBA_TEST_VANISH=") + c.how});
            if (HasFatalFailure()) return;
            ASSERT_TRUE(Coin());
            ASSERT_TRUE(Coin());
            NVRAMImage paid;
            ASSERT_TRUE(testsupport::WaitFor([&] { return ReadSettings(paid) && paid.Credits >= 2; }, 10000));
            PickCardGame(kJokersX, kJokersY);
        } else {
            // The module's constructor reads the case from the machine's
            // environment; the second case starts the program again.
            ASSERT_TRUE(Key("Escape"));
            EXPECT_EQ(korba_->Wait(20000), 1);
            StartToMainMenu(false, {std::string("KORBA_TEST_VANISH=") + c.how});
            if (HasFatalFailure()) return;
            PickCardGame(kJokersX, kJokersY);
        }
        first = false;
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        const size_t mark = report_.Mark();
        ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return ReadText(errorLog).find(c.said) != std::string::npos; }, 30000))
            << c.said << "\n---\n"
            << ReadText(errorLog) << Said();
        ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, mark).empty()) << "no game menu\n" << Said();
        NVRAMImage after;
        ASSERT_TRUE(ReadSettings(after));
        EXPECT_EQ(after.Credits, before.Credits) << "charged for a game that did not run";
        EXPECT_EQ(0, memcmp(&after.Games[1], &before.Games[1], sizeof after.Games[1])) << "Jokers Wild's books changed";
        EXPECT_FALSE(Exists(ran)) << "the module ran";
    }
}

// A game that changes the process and returns without taking it back (its
// timer and pointer callbacks, its SIGTERM and SIGSEGV handlers, an alarm in
// three seconds, the X error handler and the high-score hook, and two
// children it forked, one that exits at once and one that crashes later):
// the machine puts its own back when the module is unloaded, so it keeps
// running past the alarm and the children's ends, takes a touch, ends by a
// stop request as it should, and names nothing at the next start. Then the
// same game, and a game that crashes in its entry: the crash is named, not
// swallowed by the handler the first game left.
TEST_F(FrontEndRun, WhatAGameLeftInstalledIsTakenBackWhenItEnds)
{
    const std::string installed = root_ + "/usr/local/lib/orvel/jokers.so";
    const std::string errorLog = root_ + "/var/orvel/log";
    unlink(installed.c_str());
    unlink((root_ + "/child-crash").c_str());
    ASSERT_EQ(system(("cp '" + std::string(LEFT_CALLBACKS_MODULE) + "' '" + installed + "'").c_str()), 0);
    SelectCardGame(2, kJokersX, kJokersY);
    if (HasFatalFailure()) return;
    size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
    ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, mark).empty()) << "no game menu\n" << Said();
    ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << Said();
    // The child that crashes does so now, while the menu shows.
    if (FILE* f = fopen((root_ + "/child-crash").c_str(), "w")) fclose(f);
    // Past the game's alarm: the machine did not take it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    // The pointer is the machine's again: a touch reaches a button.
    ASSERT_TRUE(TouchTaken(kDemoPokerX, kDemoPokerY, "GameMenuButton")) << Said();
    ASSERT_TRUE(korba_->Running()) << Said();
    // The stop request is the machine's again.
    ASSERT_TRUE(korba_->Signal(SIGTERM));
    EXPECT_EQ(korba_->Wait(20000), -1) << Said();
    EXPECT_EQ(korba_->EndSignal(), SIGTERM) << Said();
    EXPECT_EQ(ReadText(Output()).find("Display lost"), std::string::npos) << Said();
    mark = report_.Mark();
    Start();
    WaitMainMenuStands(mark);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ReadText(errorLog).find("jokers.so"), std::string::npos) << ReadText(errorLog);

    // The game again, then a game that crashes: named at the next start.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Coin());
    NVRAMImage paid;
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadSettings(paid) && paid.Credits >= 2; }, 10000));
    PickCardGame(kJokersX, kJokersY);
    if (HasFatalFailure()) return;
    mark = report_.Mark();
    ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
    ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, mark).empty()) << "no game menu\n" << Said();
    unlink(installed.c_str());
    ASSERT_EQ(system(("cp '" + std::string(CRASH_IN_ENTRY_MODULE) + "' '" + installed + "'").c_str()), 0);
    ASSERT_TRUE(TouchTaken(kJokersX, kJokersY, "GameMenuButton")) << Said();
    ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !korba_->Running(); }, 60000)) << "the machine did not stop\n"
                                                                                 << Said();
    unlink(errorLog.c_str());
    mark = report_.Mark();
    Start();
    const std::string said = "/usr/local/lib/orvel/jokers.so: the machine stopped while this module ran as the game "
                             "Jokers Wild; its play was charged ";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = ReadText(errorLog);
            return log.find(said) != std::string::npos && log.find("; it crashed (SIGSEGV); ") != std::string::npos;
        },
        30000))
        << ReadText(errorLog);
    WaitMainMenuStands(mark);
}

// A game whose own handler deals with a fault on its thread (it opens a
// page it keeps closed) goes on and returns: the end the machine began to
// record is taken back, the next game starts under a marker of its own, and
// a start after a clean end names nothing.
TEST_F(FrontEndRun, AFaultTheGameDealtWithEndsNothing)
{
    const std::string installed = root_ + "/usr/local/lib/orvel/jokers.so";
    const std::string errorLog = root_ + "/var/orvel/log";
    unlink(installed.c_str());
    ASSERT_EQ(system(("cp '" + std::string(THREAD_HANDLED_MODULE) + "' '" + installed + "'").c_str()), 0);
    SelectCardGame(4, kJokersX, kJokersY);
    if (HasFatalFailure()) return;
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE("play " + std::to_string(play + 1));
        const size_t mark = report_.Mark();
        if (play > 0) {
            ASSERT_TRUE(TouchTaken(kJokersX, kJokersY, "GameMenuButton")) << Said();
        }
        ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
        ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, mark).empty()) << "no game menu\n" << Said();
        ASSERT_FALSE(report_.Find("game start entry", mark).empty()) << Said();
        ASSERT_TRUE(korba_->Running()) << Said();
    }
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1) << Said();
    EXPECT_FALSE(Exists(root_ + "/var/orvel/module.running")) << "a marker was left";
    const size_t again = report_.Mark();
    Start();
    WaitMainMenuStands(again);
    EXPECT_EQ(ReadText(errorLog).find("jokers.so"), std::string::npos) << ReadText(errorLog);
}

// A thread that one game's code started and left asleep faults while
// another game runs, whose module the loader may have mapped where the first
// one's code lay: the thread's birth names the first game, whichever code
// its fault lands in.
TEST_F(FrontEndRun, AThreadLeftBehindIsItsStartersWhereverItFaults)
{
    const std::string folder = root_ + "/usr/local/lib/orvel/";
    const std::string errorLog = root_ + "/var/orvel/log";
    for (const char* left : {"late-wake", "late-code-1", "late-code-2"}) unlink((root_ + "/" + left).c_str());
    for (const char* module : {"jokers.so", "demo.so"}) {
        unlink((folder + module).c_str());
        ASSERT_EQ(system(("cp '" + std::string(LATE_THREAD_MODULE) + "' '" + folder + module + "'").c_str()), 0);
    }
    SelectCardGame(4, kJokersX, kJokersY);
    if (HasFatalFailure()) return;
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    const size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTaken(kOnePlayerX, kPlayersY, "NumPlayerButton"));
    ASSERT_FALSE(report_.WaitFor("screen gamemenu stands", 60000, mark).empty()) << "no game menu\n" << Said();
    ASSERT_TRUE(Exists(root_ + "/late-code-1")) << Said();
    ASSERT_TRUE(TouchTaken(kDemoPokerX, kDemoPokerY, "GameMenuButton")) << Said();
    ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !korba_->Running(); }, 60000)) << "the machine did not stop\n"
                                                                                 << Said();
    ASSERT_TRUE(Exists(root_ + "/late-code-2")) << "the second game did not run\n" << Said();
    const bool samePlace = ReadText(root_ + "/late-code-1") == ReadText(root_ + "/late-code-2");
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    const unsigned jokers = before.Games[1].Price & 0x0F;
    unlink(Output().c_str());
    const size_t again = report_.Mark();
    Start();
    const std::string said = "/usr/local/lib/orvel/jokers.so: the machine stopped after this module ran as the game "
                             "Jokers Wild; its play was charged "
        + std::to_string(jokers) + (jokers == 1 ? " credit" : " credits")
        + "; it crashed (SIGSEGV) in its own code on another thread (modlate), left running after the module was "
          "unloaded; the machine offers the game still: take it out of service if this happens again";
    EXPECT_TRUE(testsupport::WaitFor([&] { return ReadText(errorLog).find(said) != std::string::npos; }, 30000))
        << said << "\n---\n"
        << ReadText(errorLog) << "\nthe second game's code lay " << (samePlace ? "where" : "elsewhere than")
        << " the first one's";
    EXPECT_EQ(ReadText(errorLog).find("demo.so"), std::string::npos) << ReadText(errorLog);
    WaitMainMenuStands(again);
    std::printf("the second game's code lay %s the first one's\n", samePlace ? "where" : "elsewhere than");
}

// A game's start cut at each step between the touch and its entry, as a
// power cut stops the machine (the program is killed at the step it names
// in its report): the next start says the play was charged exactly when
// the credits on disk show the charge.
TEST_F(FrontEndRun, AGameStartCutAtAnyStepIsToldAsTheCreditsOnDiskShow)
{
    const char* const steps[] = {"marked", "loaded", "charging", "charged", "entry"};
    const std::string installed = root_ + "/usr/local/lib/orvel/jokers.so";
    const std::string errorLog = root_ + "/var/orvel/log";
    unlink(installed.c_str());
    ASSERT_EQ(system(("cp '" + std::string(PLAIN_GAME_MODULE) + "' '" + installed + "'").c_str()), 0);
    bool first = true;
    unsigned creditsBefore = 0, creditsAfter = 0, price = 0;
    const char* cut = nullptr;
    for (size_t i = 0; i <= sizeof steps / sizeof steps[0]; ++i) {
        const bool last = i == sizeof steps / sizeof steps[0];
        unlink(Output().c_str());
        const size_t mark = report_.Mark();
        Start(last ? std::vector<std::string>{} : std::vector<std::string>{std::string("KORBA_CUT_AT=") + steps[i]});
        if (first) Calibrate();
        first = false;
        if (HasFatalFailure()) return;
        WaitMainMenuStands(mark);
        if (HasFatalFailure()) return;
        if (cut != nullptr) {
            SCOPED_TRACE(std::string("cut at ") + cut);
            const bool taken = creditsAfter + price == creditsBefore;
            ASSERT_TRUE(taken || creditsAfter == creditsBefore) << creditsBefore << " -> " << creditsAfter;
            const std::string log = ReadText(errorLog);
            const std::string charge = taken
                ? "its play was charged " + std::to_string(price) + (price == 1 ? " credit" : " credits") + ";"
                : "its play was not charged";
            const std::string said = "/usr/local/lib/orvel/jokers.so: the machine went off while this module ran as "
                                     "the game Jokers Wild; "
                + charge;
            EXPECT_EQ(Count(log, said), 1)
                << "the credits on disk went " << creditsBefore << " -> " << creditsAfter << "\n"
                << log;
            unlink(errorLog.c_str());
        }
        if (last) break;
        cut = steps[i];
        NVRAMImage start;
        ASSERT_TRUE(ReadSettings(start));
        for (int c = 0; c < 4; ++c) ASSERT_TRUE(Coin());
        NVRAMImage paid;
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return ReadSettings(paid) && paid.Credits >= start.Credits + 4; }, 10000));
        PickCardGame(kJokersX, kJokersY);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ReadSettings(paid));
        creditsBefore = paid.Credits;
        price = paid.Games[1].Price & 0x0F;
        ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
        ASSERT_TRUE(testsupport::WaitFor([&] { return !korba_->Running(); }, 60000)) << "not cut at " << cut << "\n"
                                                                                     << Said();
        EXPECT_EQ(korba_->EndSignal(), SIGKILL) << Said();
        EXPECT_FALSE(report_.Find(std::string("game start ") + cut, mark).empty()) << Said();
        NVRAMImage after;
        ASSERT_TRUE(ReadSettings(after));
        creditsAfter = after.Credits;
    }
}

// The machine switched off (or killed from outside) while a module that
// does nothing wrong runs: the attract module, where an idle cabinet spends
// its hours, and a game in play. The next start says which module ran and
// what its play was charged, and blames it for nothing.
TEST_F(FrontEndRun, AMachineSwitchedOffWhileAHealthyModuleRanBlamesNoModule)
{
    const struct {
        const char* what;
        bool attract;
        const char* file;
        const char* as;
    } cases[] = {
        {"the attract module", true, "idle.so", " as the attract module"},
        {"a game", false, "demo.so", " as the game Demo Poker"},
    };
    const std::string errorLog = root_ + "/var/orvel/log";
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartToMainMenu(first, {"KORBA_IDLE_TICKS=signal"});
        first = false;
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        unsigned price = 0;
        const size_t mark = report_.Mark();
        if (c.attract) {
            // A minute without a touch, ten idle seconds a signal: each
            // tick acted on before the next, the sixth starts the module.
            for (int tick = 1; tick <= 5; ++tick) {
                const size_t ticked = report_.Mark();
                ASSERT_TRUE(korba_->Signal(SIGUSR1));
                ASSERT_FALSE(report_.WaitFor("idle " + std::to_string(tick), 10000, ticked).empty()) << Said();
            }
            ASSERT_TRUE(korba_->Signal(SIGUSR1));
            ASSERT_FALSE(report_.WaitFor("screen idle stands", 30000, mark).empty()) << "no attract module\n" << Said();
        } else {
            price = before.Games[0].Price & 0x0F;
            ASSERT_GT(price, 0u);
            for (unsigned i = 0; i < price; ++i) ASSERT_TRUE(Coin());
            NVRAMImage paid;
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return ReadSettings(paid) && paid.Credits >= before.Credits + price; }, 10000));
            PickCardGame(kDemoPokerX, kDemoPokerY);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
            ASSERT_FALSE(report_.WaitFor("screen demo stands", 15000, mark).empty()) << "the game did not start\n"
                                                                                     << Said();
        }
        ASSERT_TRUE(korba_->Signal(SIGKILL));
        ASSERT_TRUE(testsupport::WaitFor([&] { return !korba_->Running(); }, 20000));
        ASSERT_EQ(
            ReadText(Output()).find("<<" + std::string(c.file, strlen(c.file) - 3) + ">> closed"), std::string::npos)
            << "the module had returned before the kill";

        unlink(Output().c_str());
        StartToMainMenu(false);
        if (HasFatalFailure()) return;
        const std::string log = ReadText(errorLog);
        std::string said
            = "/usr/local/lib/orvel/" + std::string(c.file) + ": the machine went off while this module ran" + c.as;
        if (!c.attract)
            said += "; its play was charged " + std::to_string(price) + (price == 1 ? " credit" : " credits");
        said += "; nothing shows the module at fault\n";
        EXPECT_EQ(Count(log, said), 1) << said << "---\n" << log;
        EXPECT_EQ(log.find("the machine stopped"), std::string::npos) << log;
        EXPECT_EQ(log.find("if this happens again"), std::string::npos) << log;
        unlink(errorLog.c_str());
        ASSERT_TRUE(Key("Escape"));
        EXPECT_EQ(korba_->Wait(20000), 1);
    }
}

// The machine restarting itself while the attract module runs: the
// module's idle call finds the modem dead and asks for the dead-modem
// restart (the automatic restart after a refused call, which a fresh
// machine holds back for four hours, takes the same way out: see
// module_load_tests). The restart is said as it happens, and the next start
// blames no module for it.
TEST_F(FrontEndRun, ARestartTheMachineMakesItselfBlamesNoModule)
{
    const std::string errorLog = root_ + "/var/orvel/log";
    ASSERT_EQ(
        system(("cp '" + std::string(RESTART_MODULE) + "' '" + root_ + "/usr/local/lib/orvel/idle.so'").c_str()), 0);
    StartToMainMenu(true, {"KORBA_IDLE_TICKS=signal", "KORBA_TEST_RESTART=dead-modem"});
    if (HasFatalFailure()) return;
    // A minute without a touch, ten idle seconds a signal: the sixth tick
    // starts the attract module.
    for (int tick = 1; tick <= 5; ++tick) {
        const size_t ticked = report_.Mark();
        ASSERT_TRUE(korba_->Signal(SIGUSR1));
        ASSERT_FALSE(report_.WaitFor("idle " + std::to_string(tick), 10000, ticked).empty()) << Said();
    }
    ASSERT_TRUE(korba_->Signal(SIGUSR1));
    EXPECT_EQ(korba_->Wait(60000), 1) << "no restart\n" << Said();
    EXPECT_EQ(korba_->EndSignal(), 0) << Said();
    EXPECT_NE(ReadText(Output()).find("ERROR: MODEM BROKEN  - Automatic Reboot\n"), std::string::npos) << Said();

    unlink(Output().c_str());
    StartToMainMenu(false);
    if (HasFatalFailure()) return;
    const std::string log = ReadText(errorLog);
    EXPECT_EQ(log.find("idle.so"), std::string::npos) << log;
    EXPECT_EQ(ReadText(Output()).find("idle.so"), std::string::npos) << ReadText(Output());
    EXPECT_EQ(ReadText(Output()).find("Automatic Reboot"), std::string::npos) << "said again\n" << ReadText(Output());
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
}

// The X server ending while a game runs (a server restart, a shut-down that
// stops it beside the program): the program says the display was lost,
// once, keeps the books and ends with the status the launcher restarts it
// on, without a crash on the way out. The error log says what the lost
// display cut short, blaming nobody, and the next start blames the game for
// nothing. A game that pays a credit and books it in its lifetime book (not
// money) at every step, which nobody but a whole save puts on disk, finds
// both on disk as its last step left them when the program says the display
// went between its calls to it: its next frame ends the program. Its frame
// may wait plain, listening for a touch, or on a thread of its own in the
// kernel's futex wait (as a wait for a touch is, and as a main thread held
// on the display is too); that one goes on to its frame only once the
// program has said where the display was lost, so the books tell what was
// decided from that wait. In a call to the display, only the money is saved.
// A game held half through a change (a credit paid and booked in one book,
// not yet in the other), whether it holds outside the display or inside a
// call to it, finds its credit kept and its half-made booking not saved. A
// game whose module is still loading when the display goes is named, its
// play not charged: a game is charged once its module has loaded.
TEST_F(FrontEndRun, ALostDisplayEndsTheMachineCleanlyAndBlamesNoModule)
{
    const struct {
        const char* what;
        const char* pay;     // KORBA_TEST_PAY
        const char* playing; // the report's word that the game is in play
        const char* lost;    // where the program says the display went; null: wherever its frame stood
        bool frameEnd;       // its last step's books are on disk (when it went between calls)
        bool goOn;           // the step waits on its thread until let go, after the program said where
        bool loading;        // the module is still loading (SlowOnLoadModule.cpp)
        int loadMs = 0;      // how long it loads (0: longer than the end waits)
    } cases[] = {
        {"a game that books at every step", "every-step", "paid 3,", nullptr, true, false, false},
        {"a game whose frame waits listening for a touch", "every-step-listening", "paid 3,", nullptr, true, false,
            false},
        {"a game whose step waits on its thread in a futex", "waits-on-its-thread", "waiting on its thread",
            "between calls", true, true, false},
        {"a game held half through a change", "half-made", "half made", "between calls", false, false, false},
        {"a game held half through a change inside a call to the display", "held-in-display", "half made", "in a call",
            false, false, false},
        {"a paid game whose module is still loading", "", nullptr, "between calls", false, false, true},
        // The load ends within the end's wait: the main thread comes back
        // from the loader before the charge, which it must not make.
        {"a paid game whose module loads as the display goes", "", nullptr, "between calls", false, false, true, 1500},
    };
    const std::string installed = root_ + "/usr/local/lib/orvel/jokers.so";
    const std::string errorLog = root_ + "/var/orvel/log";
    const std::string loading = root_ + "/loading";
    const std::string goOn = root_ + "/go-on";
    // KORBA_TEST_CASES=<text>: only the rows whose description holds it.
    const char* only = getenv("KORBA_TEST_CASES");
    bool first = true;
    for (const auto& c : cases) {
        if (only != nullptr && strstr(c.what, only) == nullptr) continue;
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("cp '" + std::string(c.loading ? SLOW_ON_LOAD_MODULE : PAYING_GAME_MODULE) + "' '" + installed
                      + "'")
                             .c_str()),
            0);
        StartToMainMenu(
            first, {std::string("KORBA_TEST_PAY=") + c.pay, "KORBA_TEST_LOAD_MS=" + std::to_string(c.loadMs)});
        first = false;
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        const unsigned price = before.Games[1].Price & 0x0F;
        ASSERT_GT(price, 0u);
        for (unsigned i = 0; i < price + 1; ++i) ASSERT_TRUE(Coin());
        NVRAMImage paid;
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return ReadSettings(paid) && paid.Credits >= before.Credits + price + 1; }, 10000));
        PickCardGame(kJokersX, kJokersY);
        if (HasFatalFailure()) return;
        const size_t mark = report_.Mark();
        unlink(loading.c_str());
        unlink(goOn.c_str());
        ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
        if (c.loading) {
            // Loaded once to check it, then again to run: charged only once
            // that load is done, so not while it still loads.
            ASSERT_TRUE(testsupport::WaitFor([&] { return Exists(loading); }, 60000)) << Said();
            unlink(loading.c_str());
            ASSERT_TRUE(testsupport::WaitFor([&] { return Exists(loading); }, 180000)) << Said();
            if (c.loadMs == 0) {
                ASSERT_EQ(ReadText(Output()).find("<<jokers>> opened"), std::string::npos) << "loaded\n" << Said();
            }
        } else {
            ASSERT_FALSE(report_.WaitFor(c.playing, 30000, mark).empty()) << "the game did not start\n" << Said();
        }
        NVRAMImage playing;
        ASSERT_TRUE(ReadSettings(playing));
        if (c.goOn) {
            unsigned booked = 0;
            const std::string waiting = report_.Find(c.playing, mark);
            ASSERT_EQ(sscanf(waiting.c_str(), "paid %*u, credits %*u, lifetime book %u", &booked), 1) << waiting;
            ASSERT_LT(playing.Games[1].LifeCredits, booked) << "saved before the display went: nothing to show";
        }

        x_.reset();
        if (c.goOn) {
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return !report_.Find("display lost ", mark).empty() || !korba_->Running(); }, 60000))
                << Said();
            if (FILE* f = fopen(goOn.c_str(), "w")) fclose(f);
        }
        EXPECT_EQ(korba_->Wait(c.loading ? 180000 : 60000), 1) << Said();
        EXPECT_EQ(korba_->EndSignal(), 0) << Said();
        const std::string said = ReadText(Output());
        EXPECT_EQ(Count(said, "Display lost; stopping."), 1) << said;
        for (const char* crash : {"due to signal", "AddressSanitizer", "runtime error", "XIO:"})
            EXPECT_EQ(said.find(crash), std::string::npos) << crash << "\n" << said;
        const std::string where = report_.Find("display lost ", mark);
        const bool between = where == "display lost between calls";
        EXPECT_NE(where, "") << "the program did not say where the display was lost\n" << Said();
        if (c.lost != nullptr) {
            EXPECT_EQ(where, std::string("display lost ") + c.lost);
        }
        NVRAMImage after;
        ASSERT_TRUE(ReadSettings(after));
        if (c.loading) {
            EXPECT_EQ(after.Credits, paid.Credits) << "charged for a game whose module never finished loading";
        } else {
            // The books of the last step the game made.
            std::string last;
            const std::vector<std::string> lines = report_.Lines();
            for (size_t i = mark; i < lines.size(); ++i)
                if (lines[i].compare(0, 5, "paid ") == 0) last = lines[i];
            unsigned paidAtLast = 0, creditsAtLast = 0, bookedAtLast = 0;
            ASSERT_EQ(sscanf(last.c_str(), "paid %u, credits %u", &paidAtLast, &creditsAtLast), 2) << last;
            const size_t book = last.find("lifetime book ");
            ASSERT_NE(book, std::string::npos) << last;
            bookedAtLast = static_cast<unsigned>(std::stoul(last.substr(book + 14)));
            const unsigned creditsPaid = paid.Credits, creditsAfter = after.Credits;
            EXPECT_EQ(creditsAfter, creditsAtLast) << "the end did not save the last credit the game paid\n" << last;
            EXPECT_EQ(creditsAfter + price, creditsPaid + paidAtLast) << "the play's charge and the coins kept";
            const unsigned bookedAfter = after.Games[1].LifeCredits;
            // Where the main thread stood decides the end (a healthy main
            // thread takes its frame's, and a missing line fails above).
            if (c.frameEnd && (between || where.empty()))
                EXPECT_EQ(bookedAfter, bookedAtLast) << "the end did not save the game's last booking\n" << last;
            else if (c.frameEnd)
                EXPECT_LT(bookedAfter, bookedAtLast) << "an end from a call to the display saved a booking\n" << last;
            else
                EXPECT_EQ(bookedAfter, playing.Games[1].LifeCredits)
                    << "the end saved a change the game was half through\n"
                    << last;
        }
        const std::string charge = c.loading
            ? std::string("not charged")
            : "charged " + std::to_string(price) + (price == 1 ? " credit" : " credits");
        const std::string line = "; /usr/local/lib/orvel/jokers.so ran as the game Jokers Wild; its play was " + charge
            + "; nothing shows the module at fault\n";
        EXPECT_EQ(Count(ReadText(errorLog), "Display lost; stopping."), 1) << ReadText(errorLog);
        EXPECT_EQ(Count(ReadText(errorLog), line), 1) << line << "---\n" << ReadText(errorLog);

        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start again";
        unlink(Output().c_str());
        unlink(errorLog.c_str());
        StartToMainMenu(false);
        if (HasFatalFailure()) return;
        const std::string log = ReadText(errorLog);
        EXPECT_EQ(log.find("jokers.so"), std::string::npos) << log;
        ASSERT_TRUE(Key("Escape"));
        EXPECT_EQ(korba_->Wait(20000), 1);
    }
}

// A second stop request while a game's module is only being loaded to check
// it (its constructors run; nothing there can see a stop request) ends the
// machine at once, and the next start says which module was loaded without
// saying it held the stop.
TEST_F(FrontEndRun, ASecondStopRequestWhileAModuleIsCheckedBlamesNoModule)
{
    ASSERT_EQ(
        system(("cp '" + std::string(SLOW_ON_LOAD_MODULE) + "' '" + root_ + "/usr/local/lib/orvel/jokers.so'").c_str()),
        0);
    SelectCardGame(2, kJokersX, kJokersY);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Exists(root_ + "/loading"); }, 30000)) << Said();
    ASSERT_TRUE(korba_->Signal(SIGTERM));
    // Past the stop's two seconds, the module still loading.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(korba_->Running()) << "the load ended\n" << Said();
    ASSERT_EQ(ReadText(Output()).find("<<jokers>> opened"), std::string::npos) << "the check is over\n" << Said();
    ASSERT_TRUE(korba_->Signal(SIGTERM));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !korba_->Running(); }, 60000)) << Said();

    unlink(Output().c_str());
    const size_t mark = report_.Mark();
    Start();
    WaitMainMenuStands(mark);
    if (HasFatalFailure()) return;
    const std::string log = ReadText(root_ + "/var/orvel/log");
    EXPECT_EQ(Count(log,
                  "/usr/local/lib/orvel/jokers.so: the machine went off while it loaded this module to check it "
                  "before the game Jokers Wild started; nothing was charged; nothing shows the module at fault\n"),
        1)
        << log;
    EXPECT_EQ(log.find("did not return"), std::string::npos) << log;
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
}

// The marker's place taken: a folder there cannot be replaced, so a module
// that stops the machine this run would go unnamed, and the log says so,
// once however many modules run; a link there is neither read nor written
// through, and the log says it was removed.
TEST_F(FrontEndRun, AModuleMarkerPlaceTakenIsSaid)
{
    const std::string marker = root_ + "/var/orvel/module.running";
    const std::string elsewhere = root_ + "/elsewhere";
    const struct {
        const char* what;
        bool folder;
        const char* said;
    } cases[] = {
        {"a folder", true,
            "/var/orvel/module.running: cannot be written (Is a directory); a module that stops the machine in this "
            "run cannot be named at the next start"},
        {"a link", false, "/var/orvel/module.running: a link, not read; it is removed"},
    };
    const std::string errorLog = root_ + "/var/orvel/log";
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rmdir(marker.c_str());
        unlink(marker.c_str());
        ASSERT_EQ(system(("mkdir -p '" + root_ + "/var/orvel'").c_str()), 0);
        if (c.folder) {
            ASSERT_EQ(mkdir(marker.c_str(), 0755), 0);
        } else {
            ASSERT_EQ(system(("printf 'kept\\n' > '" + elsewhere + "'").c_str()), 0);
            ASSERT_EQ(symlink(elsewhere.c_str(), marker.c_str()), 0);
        }
        unlink(errorLog.c_str());
        StartToMainMenu(first);
        first = false;
        if (HasFatalFailure()) return;
        // A game marks twice: for the check before it and for its run.
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        const unsigned price = before.Games[0].Price & 0x0F;
        for (unsigned i = 0; i < price; ++i) ASSERT_TRUE(Coin());
        NVRAMImage paid;
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return ReadSettings(paid) && paid.Credits >= before.Credits + price; }, 10000));
        PickCardGame(kDemoPokerX, kDemoPokerY);
        if (HasFatalFailure()) return;
        const size_t mark = report_.Mark();
        ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
        ASSERT_FALSE(report_.WaitFor("screen demo stands", 15000, mark).empty()) << "the game did not start\n"
                                                                                 << Said();
        ASSERT_FALSE(
            report_.WaitFor("screen gamemenu stands", 60000, report_.IndexOf("screen demo stands", mark)).empty())
            << "the menus did not come back\n"
            << Said();
        ASSERT_TRUE(Key("Escape"));
        EXPECT_EQ(korba_->Wait(20000), 1);
        EXPECT_EQ(Count(ReadText(errorLog), c.said), 1) << c.said << "\n---\n" << ReadText(errorLog);
        if (!c.folder) {
            EXPECT_EQ(ReadText(elsewhere), "kept\n") << "written through the link";
            EXPECT_FALSE(Exists(marker)) << "left after the game returned";
        }
    }
}

// A game at price 0 is switched off when the prices are applied: it is not
// offered on its category's page and cannot be started without credits.
// Demo Poker's place on the card games' page then holds the next game, at
// its own price, which 0 credits do not buy.
TEST_F(FrontEndRun, AGameAtPriceZeroIsNotOfferedAndNotStartedForNothing)
{
    ReachMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Key("Escape"));
    ASSERT_EQ(korba_->Wait(20000), 1);
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    const unsigned enabled = image.Games[0].Status;
    ASSERT_NE(enabled, 0u) << "Demo Poker is enabled on a fresh machine";
    image.Games[0].Price &= 0xF0;
    image.Credits = 0;
    {
        FILE* f = std::fopen((root_ + "/var/config/nvram.dat").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(&image, sizeof image, 1, f), 1u);
        NVUpdtChecksum(f);
        std::fclose(f);
    }

    const size_t mark = report_.Mark();
    Start();
    ASSERT_TRUE(WaitFor(mainMenu_)) << "no main menu\n" << ReadText(Output());
    WaitMainMenuStands(mark);
    if (HasFatalFailure()) return;
    PickCardGame(kDemoPokerX, kDemoPokerY);
    if (HasFatalFailure()) return;
    const std::string audio = root_ + "/audio.log";
    const int refusedBefore = Count(ReadText(audio), "PlayPreWave menunot");
    ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
    // The touch was taken: the game on that place asks for coins.
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return Count(ReadText(audio), "PlayPreWave menunot") > refusedBefore; }, 15000))
        << "no coin prompt\n"
        << ReadText(Output());
    const std::string log = ReadText(Output());
    EXPECT_EQ(log.find("<<demo>> opened"), std::string::npos) << log;
    EXPECT_EQ(Count(ReadText(audio), "PlayPreWave players"), 0) << "no start was accepted";
    ASSERT_TRUE(Key("Escape"));
    EXPECT_EQ(korba_->Wait(20000), 1);
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    const unsigned status = after.Games[0].Status, credits = after.Credits;
    const unsigned plays = after.Games[0].CurrStats.PlayerPlays[0], before = image.Games[0].CurrStats.PlayerPlays[0];
    EXPECT_EQ(status, 0u) << "switched off in the settings file";
    EXPECT_EQ(plays, before) << "no play booked";
    EXPECT_EQ(credits, 0u);
}

TEST_F(FrontEndRun, SimulatedPlayStartsGamesByItselfWithoutCharging)
{
    Start({"SIM_GAME=5", "SIM_NUM_PLAYS=1", "SIM_INPUT=YES"});
    Calibrate();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Count(ReadText(Output()), "<<mahjo>> not found") >= 3; }, 60000))
        << ReadText(Output());
    ASSERT_TRUE(Key("Escape"));
    korba_->Wait(20000);
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(image.Credits, 0u);
    EXPECT_EQ(image.Games[5].CurrCredits & 0x0FFF, 0u);
}

// Without a picture the program must stop, say why and leave the books alone:
// with no display named, and with one named that no server holds. Xvfb
// gives each new server the lowest free number, so a number just given up
// is soon another test's display: one far above them is named instead.
TEST(FrontEndStart, NoDisplayStopsWithTheMessageAndNoCrash)
{
    testsupport::TestMachine machine("korba-nodisplay");
    ASSERT_TRUE(machine.Ok());
    const std::string root = machine.Root();
    std::string gone;
    for (int n = 59999; n > 59000 && gone.empty(); --n)
        if (!Exists("/tmp/.X11-unix/X" + std::to_string(n)) && !Exists("/tmp/.X" + std::to_string(n) + "-lock"))
            gone = ":" + std::to_string(n);
    ASSERT_FALSE(gone.empty()) << "no free display number";
    for (const std::string& display : {std::string(), gone}) {
        const std::string output = root + "/output" + display + ".txt";
        testsupport::Program korba(
            display, {KORBA_BIN, "W"}, {"KORBA_ROOT=" + root, "ASAN_OPTIONS=detect_leaks=0"}, output);
        ASSERT_TRUE(korba.Started());
        // -1: still running or killed by a signal.
        EXPECT_EQ(korba.Wait(30000), 1) << "DISPLAY=" << display << "\n" << ReadText(output);
        EXPECT_NE(ReadText(output).find("Display could not be opened in mode \"W\"; stopping."), std::string::npos)
            << "DISPLAY=" << display << "\n"
            << ReadText(output);
        EXPECT_FALSE(Exists(root + "/var/config/nvram.dat")) << "settings were touched without a display";
    }
}

} // namespace
