// The cabinet's shutdown (SIGTERM) ends the real front end wherever it
// stands, the settings saved on the way out: a coin paid before is in
// nvram.dat, the program says it saved the settings after the signal, and it
// ends by that signal, not by Allegro's own handler.
//
// Each case brings the machine to one state and stops it there, a test of
// its own so that a parallel run spreads them. `./test` runs every state and
// fails when the stop never comes or the settings are not saved, whatever
// time a loaded host takes; `scripts/stopround` runs them again and holds
// each stop to the cabinet's two seconds (KORBA_STOP_LIMIT_MS), a goal
// measured on a quiet machine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "DialInfo.h"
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

// Long past any stop the program takes, even on a loaded machine under the
// sanitizers: a program still running then holds the request.
constexpr int kNeverMs = 60000;
// The longest the cabinet's shutdown may wait, when the round is asked to
// measure it (0: not measured).
int StopLimitMs()
{
    const char* limit = std::getenv("KORBA_STOP_LIMIT_MS");
    return limit != nullptr ? std::atoi(limit) : 0;
}
// The options pop-up's CREDITS ACKNOWLEDGEMENTS.
constexpr testsupport::OperatorRun::Place kCreditsButton = {148 + 20, 245 + 10};
// The players buttons of a four-player game: 80 apart from x 315.
constexpr Place kOnePlayer = {315 + 30, GAME_PLAYERS_Y + 20};
// The quick menu's entries, in a column from (210, 80), 64 apart; the
// operator setup's category buttons, packed two to a row from (136, 189).
constexpr Place QuickButton(int k)
{
    return {220, 80 + 64 * k + 25};
}
constexpr Place CategoryButton(int k)
{
    return {136 + 240 * (k % 2), 189 + 64 * (k / 2)};
}
// The tournament service's port of the quick menu's update.
constexpr int kServicePort = 17751;

struct StopCase;

class StopRequestRun : public testsupport::OperatorRun, public ::testing::WithParamInterface<StopCase> {
public:
    StopRequestRun() : OperatorRun("korba-stop") { }

    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        LoadFrontEndArt();
        lock_ = testsupport::PicturePixel565(root_ + "/usr/local/share/orvel/menugraphics/shutdown/lock.pcx", 100, 60);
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

    // The card games' menu opened and Demo Poker picked: its players
    // buttons stand.
    void PickDemoPoker()
    {
        Open({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "MainMenuButton", "gamemenu");
        if (HasFatalFailure()) return;
        bool picked = false;
        for (int attempt = 0; attempt < 4 && !picked; ++attempt)
            picked = Touch({menu_test::kDemoPokerX, menu_test::kDemoPokerY}, 400, "GameMenuButton");
        ASSERT_TRUE(picked) << "Demo Poker took no touch\n" << Said();
    }

    void DemoPoker()
    {
        PickDemoPoker();
        if (HasFatalFailure()) return;
        Open(kOnePlayer, "", "demo");
    }

    // The game's exit corner: the core's exit question stands over it.
    void GameExitQuestion()
    {
        DemoPoker();
        if (HasFatalFailure()) return;
        Open({600, 30}, "module", "exitquestion");
    }

    // The options pop-up's credits acknowledgements, their scroll under way.
    void CreditsScroll()
    {
        OpenOptions();
        if (HasFatalFailure()) return;
        Open(kCreditsButton, "CreditsMenuButton", "credits");
    }

    // The attendant's coin jam: the touch read holds the main thread until
    // the jam clears, which the board says as the read first waits.
    void CoinJam()
    {
        ASSERT_TRUE(Cab("jam 1"));
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return ReadText(Output()).find("coin jam (1): waiting for the attendant") != std::string::npos; },
            10000))
            << "the touch read did not wait for the jam\n"
            << Said();
    }
    void GameCoinJam()
    {
        DemoPoker();
        if (HasFatalFailure()) return;
        CoinJam();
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

    // The program stopped (its own stop request), the settings changed by
    // `poke`, and started again on its main menu.
    // The theft lock holds the machine before its main menu stands.
    template <class Poke> void Restart(Poke poke, bool toMenu = true)
    {
        program_.reset();
        ASSERT_TRUE(poke()) << "the settings could not be changed";
        const size_t mark = report_.Mark();
        Start(KORBA_BIN, {"W"});
        if (!toMenu) return;
        ASSERT_TRUE(WaitScreen("mainmenu", mark, 60000)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitForBackdrop(mainMenu_)) << "main menu not drawn";
    }

    // An entry of the quick menu, every entry switched on, its screen open.
    void QuickEntry(int k, const std::string& screen)
    {
        Restart([&] {
            for (int option : {OptEnableQuickops, OptQuickopHiScores, OptQuickopCalibration, OptQuickopVolume,
                     OptQuickopVBB, OptQuickopUpdate, OptTournament})
                if (!SetOption(option, 255)) return false;
            return true;
        });
        if (HasFatalFailure()) return;
        NVRAMImage image;
        ASSERT_TRUE(ReadSettings(image));
        OpenQuickMenu(std::to_string(image.QuickopPIN));
        if (HasFatalFailure()) return;
        Open(QuickButton(k), "control " + std::to_string(2201 + k), screen);
    }
    void QuickHiScores() { QuickEntry(0, "hiscores.editscores.main"); }
    void QuickCalibration() { QuickEntry(1, "calibration.target1"); }
    void QuickVolume() { QuickEntry(2, "system.volumecontrol"); }
    void AdvertEditorKeyboard() { QuickEntry(3, "adverteditor.keyboard"); }
    // The update from the service calls a service that takes the call and
    // never answers: the progress screen stands while the call waits.
    void ServiceCall()
    {
        _DIALINFO d;
        std::memset(&d, 0, sizeof d);
        std::snprintf(d.ServerAddress, sizeof d.ServerAddress, "%s", ServiceAddress().c_str());
        d.UpdateHours[3] = 1;
        d.Scrambled = 1;
        DoDialInfoEncryption(&d, DIALINFO_LIVE_SEED);
        std::ofstream(root_ + "/var/orvel/rallyvanta/dialinfo.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(&d), sizeof d);
        ASSERT_TRUE(ListenSilently()) << "no silent service at " << ServiceAddress();
        QuickEntry(4, "servicecall");
    }

    // The operator setup through the cabinet's setup input.
    void OperatorSetup()
    {
        const size_t mark = report_.Mark();
        ASSERT_TRUE(Cab("setup 1"));
        ASSERT_TRUE(WaitScreen("opmenu", mark, 60000)) << "no operator setup\n" << Said();
        ASSERT_TRUE(Cab("setup 0"));
        ASSERT_TRUE(WaitShown(kExitEdge, frameButton_)) << "the operator frame is not drawn";
    }
    // A category of the operator setup, by its place among the shown ones
    // (the tournament's shown too; the jukebox's only with a jukebox).
    void Category(int k)
    {
        Restart([&] { return SetOption(OptTournament, 255); });
        if (HasFatalFailure()) return;
        OperatorSetup();
        if (HasFatalFailure()) return;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const size_t mark = report_.Mark();
            if (!Touch(CategoryButton(k), 400, "control ")) continue;
            const std::string stands = report_.WaitFor(" stands", 30000, mark);
            ASSERT_FALSE(stands.empty()) << "category " << k << "\n" << Said();
            std::printf("category %d: %s\n", k + 1, stands.c_str());
            return;
        }
        GTEST_SKIP() << "no category button " << k << " on this machine";
    }
    void Category0() { Category(0); }
    void Category1() { Category(1); }
    void Category2() { Category(2); }
    void Category3() { Category(3); }
    void Category4() { Category(4); }
    void Category5() { Category(5); }
    void Category6() { Category(6); }
    void Category7() { Category(7); }
    // The setup's exit question, a toolkit dialog, left open.
    void SetupDialog()
    {
        OperatorSetup();
        if (HasFatalFailure()) return;
        Open(kExitButton, "", "utility.messagebox.yesno");
    }

    // The theft deterrent armed long ago with a PIN: the machine locks.
    void TheftLock()
    {
        Restart(
            [&] {
                const char pin[9] = "1234";
                const uint32_t armed = 1;
                return SetOption(OptTheftDeterrent, 255)
                    && PokeSettings(offsetof(NVRAMImage, TheftDetPIN), pin, sizeof pin)
                    && PokeSettings(offsetof(NVRAMImage, TheftDetTime), &armed, sizeof armed);
            },
            false);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitShown({163 + 100, 39 + 60}, lock_, true, 60000)) << "no lock screen\n" << Said();
    }

    // A loopback address of this test process alone: the update calls a
    // fixed port.
    static std::string ServiceAddress()
    {
        const unsigned pid = static_cast<unsigned>(getpid());
        return "127." + std::to_string(100 + (pid >> 16) % 150) + "." + std::to_string((pid >> 8) & 255) + "."
            + std::to_string(pid & 255);
    }
    // Takes the machine's call and says nothing; closed with the fixture.
    bool ListenSilently()
    {
        service_ = socket(AF_INET, SOCK_STREAM, 0);
        if (service_ < 0) return false;
        int on = 1;
        setsockopt(service_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(kServicePort);
        inet_pton(AF_INET, ServiceAddress().c_str(), &a.sin_addr);
        return bind(service_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(service_, 4) == 0;
    }
    void TearDown() override
    {
        OperatorRun::TearDown();
        if (service_ >= 0) close(service_);
    }

    // SIGTERM: the program must be gone, by that signal, with the settings
    // saved after the request and no credit lost; within the limit when the
    // round measures it.
    void StopAndCheck(const std::string& state)
    {
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(before));
        const size_t mark = report_.Mark();
        const auto asked = Clock::now();
        ASSERT_TRUE(program_->Signal(SIGTERM));
        const int status = program_->Wait(kNeverMs);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        std::printf("stop in state %s: %lld ms\n", state.c_str(), static_cast<long long>(ms));
        ASSERT_EQ(program_->EndSignal(), SIGTERM)
            << state << ": the program did not take the stop request (status " << status << ")\n"
            << Said();
        if (const int limit = StopLimitMs(); limit > 0) {
            EXPECT_LE(ms, limit) << state << ": the stop took " << ms << " ms\n" << Said();
        }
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

    uint16_t lock_ = 0;
    int service_ = -1;
};

struct StopCase {
    const char* name;
    void (StopRequestRun::*reach)();
};

// A case is named by its state in the test's name and in failures.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_P(StopRequestRun, EndsOnTheRequestWithTheSettingsSaved)
{
    const StopCase& c = GetParam();
    StartPaid();
    if (HasFatalFailure()) return;
    (this->*c.reach)();
    if (HasFatalFailure() || IsSkipped()) return;
    StopAndCheck(c.name);
}

const StopCase kCases[] = {
    {"attract", &StopRequestRun::Attract},
    {"game", &StopRequestRun::DemoPoker},
    {"codeentry", &StopRequestRun::CodeEntry},
    {"quickmenudialog", &StopRequestRun::QuickMenuDialog},
    {"coinjam", &StopRequestRun::CoinJam},
    {"gamecoinjam", &StopRequestRun::GameCoinJam},
    {"credits", &StopRequestRun::CreditsScroll},
    {"mainmenu", &StopRequestRun::MainMenu},
    {"gameexitquestion", &StopRequestRun::GameExitQuestion},
    {"quickmenu", &StopRequestRun::QuickMenu},
    {"quickhiscores", &StopRequestRun::QuickHiScores},
    {"quickcalibration", &StopRequestRun::QuickCalibration},
    {"quickvolume", &StopRequestRun::QuickVolume},
    {"adverteditorkeyboard", &StopRequestRun::AdvertEditorKeyboard},
    {"servicecall", &StopRequestRun::ServiceCall},
    {"setup", &StopRequestRun::OperatorSetup},
    {"setupdialog", &StopRequestRun::SetupDialog},
    {"category1", &StopRequestRun::Category0},
    {"category2", &StopRequestRun::Category1},
    {"category3", &StopRequestRun::Category2},
    {"category4", &StopRequestRun::Category3},
    {"category5", &StopRequestRun::Category4},
    {"category6", &StopRequestRun::Category5},
    {"category7", &StopRequestRun::Category6},
    {"category8", &StopRequestRun::Category7},
    {"theftlock", &StopRequestRun::TheftLock},
};

INSTANTIATE_TEST_SUITE_P(States, StopRequestRun, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A stop request that comes as a game is being started: while its module is
// loaded to be checked, as the check unloads it, or just after the players
// button took the touch. Each case's step sends the request itself.
class StopBeforeAGame : public StopRequestRun {
public:
    // The card games' page lists Jokers Wild (game 1) seventh; its module
    // is the test's, which holds the step the case names until let go.
    static constexpr Place kJokers = {GAME_LIST_X + 70, GAME_LIST_Y + 3 * 61 + 20};

    void HeldCheck(const char* step)
    {
        ASSERT_TRUE(testsupport::WriteText(root_ + "/hold", step));
        Open({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "MainMenuButton", "gamemenu");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Touch(kJokers, 400, "GameMenuButton")) << "Jokers Wild took no touch\n" << Said();
        ASSERT_TRUE(Touch(kOnePlayer, 400, "")) << Said();
        ASSERT_TRUE(testsupport::WaitFor([&] { return testsupport::Exists(root_ + "/held"); }, kNeverMs))
            << "the module was not held\n"
            << Said();
        ASSERT_TRUE(program_->Signal(SIGTERM));
        // Let go only once the request reached the program.
        ASSERT_TRUE(testsupport::WaitFor([&] { return !StopPending(); }, kNeverMs)) << Said();
        ASSERT_TRUE(testsupport::WriteText(root_ + "/go", ""));
    }
    void InTheCheck() { HeldCheck("load"); }
    void AsTheCheckEnds() { HeldCheck("unload"); }

    // Demo Poker: the request as soon as the start took the players touch
    // (its "players" sound, the start's last word before the charge), the
    // press still held.
    void JustAfterThePlayersTouch()
    {
        PickDemoPoker();
        if (HasFatalFailure()) return;
        const std::string audio = root_ + "/audio.log";
        const int heardBefore = testsupport::Count(ReadText(audio), "PlayPreWave players ");
        std::thread press([&] { testsupport::Press(*x_, kOnePlayer.x, kOnePlayer.y, 600); });
        const bool started = testsupport::WaitFor(
            [&] { return testsupport::Count(ReadText(audio), "PlayPreWave players ") > heardBefore; }, kNeverMs);
        if (started) program_->Signal(SIGTERM);
        press.join();
        ASSERT_TRUE(started) << "the game was not started\n" << Said();
    }

    // Whether a SIGTERM sent to the program waits to be taken.
    bool StopPending() const
    {
        const std::string status = ReadText("/proc/" + std::to_string(program_->Pid()) + "/status");
        for (const char* field : {"\nShdPnd:\t", "\nSigPnd:\t"}) {
            const size_t at = status.find(field);
            if (at == std::string::npos) continue;
            const unsigned long long pending = std::stoull(status.substr(at + std::strlen(field), 16), nullptr, 16);
            if (pending & (1ull << (SIGTERM - 1))) return true;
        }
        return false;
    }
};

// Nothing is charged, no module is loaded after the request nor entered,
// and the machine ends by the request with its settings saved.
TEST_P(StopBeforeAGame, ChargesNothingAndRunsNoModule)
{
    const StopCase& c = GetParam();
    ASSERT_TRUE(testsupport::WriteText(root_ + "/usr/local/lib/orvel/jokers.so", ReadText(HOLD_START_MODULE)));
    StartPaid();
    if (HasFatalFailure()) return;
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    const size_t mark = report_.Mark();
    (this->*c.reach)();
    if (HasFatalFailure()) return;
    const int status = program_->Wait(kNeverMs);
    ASSERT_EQ(program_->EndSignal(), SIGTERM)
        << c.name << ": the program did not take the stop request (status " << status << ")\n"
        << Said();
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    EXPECT_EQ(after.Credits, before.Credits) << c.name << ": the play was charged";
    for (int g : {0, 1}) {
        // Packed fields, read by value.
        const unsigned bookedBefore = before.Games[g].LifeCredits, bookedAfter = after.Games[g].LifeCredits;
        const unsigned playsBefore = before.Games[g].CurrStats.PlayerPlays[0];
        const unsigned playsAfter = after.Games[g].CurrStats.PlayerPlays[0];
        EXPECT_EQ(bookedAfter, bookedBefore) << c.name << ": game " << g << " booked";
        EXPECT_EQ(playsAfter, playsBefore) << c.name << ": game " << g << " counted a play";
    }
    const std::string output = ReadText(Output());
    EXPECT_EQ(output.find(">> opened"), std::string::npos) << c.name << ": a module was loaded to run\n" << Said();
    EXPECT_FALSE(testsupport::Exists(root_ + "/entered")) << c.name << ": the module's entry ran";
    EXPECT_LE(testsupport::Count(ReadText(root_ + "/loads"), "load"), 1) << c.name << ": the module was loaded again";
    EXPECT_NE(report_.IndexOf("save settings", mark), std::string::npos)
        << c.name << ": the settings were not saved on the way out\n"
        << Said();
}

const StopCase kStartCases[] = {
    {"inthecheck", static_cast<void (StopRequestRun::*)()>(&StopBeforeAGame::InTheCheck)},
    {"asthecheckends", static_cast<void (StopRequestRun::*)()>(&StopBeforeAGame::AsTheCheckEnds)},
    {"justaftertheplayerstouch", static_cast<void (StopRequestRun::*)()>(&StopBeforeAGame::JustAfterThePlayersTouch)},
};

INSTANTIATE_TEST_SUITE_P(Steps, StopBeforeAGame, ::testing::ValuesIn(kStartCases),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
