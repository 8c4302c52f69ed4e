// The cabinet's shutdown (SIGTERM) ends the real front end within two
// seconds wherever it stands, the settings saved on the way out: a coin paid
// before is in nvram.dat, the program says it saved the settings after the
// signal, and it ends by that signal, not by Allegro's own handler.
//
// Each case brings the machine to one state and stops it there. `./test`
// runs the short table; `scripts/stopround` sets KORBA_STOP_ROUND=all and
// runs every state, the long table included.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "ReportLog.h"
#include "TestFiles.h"
#include "WaitFor.h"

namespace {

using testsupport::ReadText;
using Clock = std::chrono::steady_clock;
using Place = testsupport::OperatorRun::Place;

// The longest the cabinet's shutdown may wait.
constexpr int kStopLimitMs = 2000;
// The players buttons of a four-player game: 80 apart from x 315.
constexpr Place kOnePlayer = {315 + 30, GAME_PLAYERS_Y + 20};

struct StopCase;

class StopRequestRun : public testsupport::OperatorRun, public ::testing::WithParamInterface<StopCase> {
public:
    StopRequestRun() : OperatorRun("korba-stop") { }

    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        LoadFrontEndArt();
    }

    // The front end on its main menu, the idle count on the test's clock,
    // two coins paid and saved.
    void StartPaid()
    {
        env_.push_back("KORBA_IDLE_TICKS=signal");
        StartFrontEnd(KORBA_BIN);
        if (HasFatalFailure()) return;
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        ASSERT_TRUE(machine_->Coin(0));
        ASSERT_TRUE(machine_->Coin(0));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                NVRAMImage image;
                return ReadSettings(image) && image.Credits >= before.Credits + 2;
            },
            10000))
            << "the coins were not credited\n"
            << Said();
    }

    // Touched until `by` took it, then waits for `screen`.
    void Open(Place p, const std::string& by, const std::string& screen)
    {
        ASSERT_TRUE(TouchTo(p, screen, by)) << screen << " did not stand\n" << Said();
    }

    void MainMenu() { }

    // Sixty idle seconds on the test's clock: the attract module starts.
    void Attract()
    {
        const size_t mark = report_.Mark();
        for (int tick = 1; tick <= 6; ++tick) {
            const size_t at = report_.Mark();
            ASSERT_TRUE(program_->Signal(SIGUSR1));
            ASSERT_FALSE(report_.WaitFor("idle ", 10000, at).empty()) << "idle tick " << tick << "\n" << Said();
        }
        ASSERT_TRUE(WaitScreen("idle", mark, 30000)) << "no attract module\n" << Said();
    }

    void DemoPoker()
    {
        Open({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "MainMenuButton", "gamemenu");
        if (HasFatalFailure()) return;
        bool picked = false;
        for (int attempt = 0; attempt < 4 && !picked; ++attempt)
            picked = Touch({menu_test::kDemoPokerX, menu_test::kDemoPokerY}, 400, "GameMenuButton");
        ASSERT_TRUE(picked) << "Demo Poker took no touch\n" << Said();
        Open(kOnePlayer, "", "demo");
    }

    // The quick menu's code entry (its PIN page) on the main menu.
    void CodeEntry()
    {
        OpenOptions();
        if (HasFatalFailure()) return;
        Open(kQuickop, "QuickopMenuButton", "mainmenu.quickop");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitShown(kThirdStar, star_)) << "the code entry is not drawn\n" << Said();
    }

    void QuickMenu() { OpenQuickMenu("2651"); }

    // The quick menu's exit question, a toolkit dialog, left open.
    void QuickMenuDialog()
    {
        QuickMenu();
        if (HasFatalFailure()) return;
        Open(kExitButton, "", "utility.messagebox.yesno");
    }

    // SIGTERM: the program must be gone within the limit, by that signal,
    // with the settings saved after the request and no credit lost.
    void StopAndCheck(const std::string& state)
    {
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        const size_t mark = report_.Mark();
        const auto asked = Clock::now();
        ASSERT_TRUE(program_->Signal(SIGTERM));
        const int status = program_->Wait(20000);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        std::printf("stop in state %s: %lld ms\n", state.c_str(), static_cast<long long>(ms));
        ASSERT_EQ(program_->EndSignal(), SIGTERM) << state << ": status " << status << "\n" << Said();
        EXPECT_LE(ms, kStopLimitMs) << state << ": the stop took " << ms << " ms\n" << Said();
        EXPECT_EQ(ReadText(Output()).find("due to signal"), std::string::npos) << state << "\n" << Said();
        EXPECT_NE(report_.IndexOf("save settings", mark), std::string::npos)
            << state << ": the settings were not saved on the way out\n"
            << Said();
        NVRAMImage image;
        ASSERT_TRUE(ReadSettings(image));
        EXPECT_EQ(image.Credits, before.Credits) << state;
        EXPECT_GT(image.Credits, 0) << state;
        EXPECT_FALSE(testsupport::Exists(root_ + "/var/config/commandline")) << state << ": a stop is no exit";
    }
};

struct StopCase {
    const char* name;
    // Run by scripts/stopround alone.
    bool longRound;
    void (StopRequestRun::*reach)();
};

bool LongRound()
{
    const char* round = std::getenv("KORBA_STOP_ROUND");
    return round != nullptr && std::string(round) == "all";
}

TEST_P(StopRequestRun, EndsWithinTwoSecondsWithTheSettingsSaved)
{
    const StopCase& c = GetParam();
    if (c.longRound && !LongRound()) GTEST_SKIP() << "run by scripts/stopround";
    StartPaid();
    if (HasFatalFailure()) return;
    (this->*c.reach)();
    if (HasFatalFailure()) return;
    StopAndCheck(c.name);
}

const StopCase kCases[] = {
    {"attract", false, &StopRequestRun::Attract},
    {"game", false, &StopRequestRun::DemoPoker},
    {"codeentry", false, &StopRequestRun::CodeEntry},
    {"quickmenudialog", false, &StopRequestRun::QuickMenuDialog},
    {"mainmenu", true, &StopRequestRun::MainMenu},
    {"quickmenu", true, &StopRequestRun::QuickMenu},
};

INSTANTIATE_TEST_SUITE_P(States, StopRequestRun, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
