// The front end killed at random instants, the way a power cut stops a
// machine, while coins arrive through the simulated board's FIFO; restarted
// each time. After every kill the settings file must be whole with its
// checksum holding (or the next start must say it used the backup), the
// credits must never go down nor fall back to factory values, and every
// start must come up (through the calibration when that is still due).
//
// A second round cuts the power where the front end's main loop does not
// run: during a game (the sample game), inside the quick operator menu and
// inside the operator setup, while coins arrive. After each cut no coin paid more than 100 ms before it
// may be missing from the saved books, the credits (with what plays were
// charged) never go down, and the coin meter is never ahead of the saved
// books by more than the coins of the last 100 ms.
//
// CTest runs a short round of each; long ones on demand:
//   KORBA_POWERCUT_RUNS=300 KORBA_POWERCUT_AWAY_RUNS=100 build-test/bin/powercut_tests
// (KORBA_POWERCUT_AWAY_PLACES=setup keeps the second round to the setup)
// (scripts/powercut does this).
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "FrontEndScreens.h"
#include "MachineOnX.h"
#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "ScreenTest.h"
#include "TestFiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Backdrop;
using testsupport::ReadText;
using testsupport::Screenshot;

int Runs(const char* variable = "KORBA_POWERCUT_RUNS", int otherwise = 5)
{
    const char* runs = getenv(variable);
    return runs && atoi(runs) > 0 ? atoi(runs) : otherwise;
}

// CLOCK_MONOTONIC in milliseconds: the clock of the program's report too.
long long NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

// The settings file as the disk holds it.
struct SettingsOnDisk {
    bool whole = false;
    bool sumHolds = false;
    NVRAMImage image{};

    explicit SettingsOnDisk(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        whole = file.size() == NVRAM_FILE_SIZE;
        if (!whole) return;
        uint16_t sum = 0;
        for (size_t i = 1; i < NVRAM_CHECKSUM_OFFSET; ++i) sum = uint16_t(sum + int8_t(file[i]));
        sumHolds = sum == uint16_t(file[NVRAM_CHECKSUM_OFFSET] | (file[NVRAM_CHECKSUM_OFFSET + 1] << 8));
        memcpy(&image, file.data(), sizeof image);
    }
};

// The front end of this machine: the process whose environment names the
// machine root (other tests run korba beside this one).
pid_t FindFrontEnd(const std::string& root)
{
    const std::string want = "KORBA_ROOT=" + root;
    pid_t found = -1;
    DIR* d = opendir("/proc");
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        const pid_t pid = atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream cmd("/proc/" + std::string(e->d_name) + "/cmdline", std::ios::binary);
        std::string argv0;
        std::getline(cmd, argv0, '\0');
        if (argv0 != KORBA_BIN) continue;
        std::ifstream env("/proc/" + std::string(e->d_name) + "/environ", std::ios::binary);
        for (std::string var; std::getline(env, var, '\0');)
            if (var == want) found = pid;
    }
    closedir(d);
    return found;
}

// Coins through tools/cabctl, one every few tens of milliseconds, from a
// process group of their own so that a stop takes the writer in flight too.
// With a `paidLog`, the instant each coin's line was handed to the board is
// appended to it (milliseconds of NowMs, one a line).
class CoinFeeder {
public:
    CoinFeeder(const testsupport::TestMachine& machine, unsigned seed, const std::string& paidLog = std::string())
    {
        pid_ = fork();
        if (pid_ != 0) return;
        setpgid(0, 0);
        std::mt19937 random(seed);
        const int log = paidLog.empty() ? -1 : open(paidLog.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        for (;;) {
            if (machine.Coin(0) && log >= 0) {
                const std::string line = std::to_string(NowMs()) + "\n";
                if (write(log, line.data(), line.size()) < 0) _exit(1);
            }
            usleep(useconds_t(std::uniform_int_distribution<int>(20, 150)(random)) * 1000);
        }
    }
    ~CoinFeeder()
    {
        if (pid_ <= 0) return;
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

class PowerCut : public testsupport::MachineOnX {
protected:
    PowerCut() : MachineOnX("korba-powercut") { }

    void SetUp() override
    {
        MachineOnX::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::LoadCalibrationBackdrop(calibration_, root_));
        ASSERT_TRUE(testsupport::LoadMainMenuBackdrop(mainMenu_, root_));
    }

    std::unique_ptr<testsupport::Program> Start(const std::string& output)
    {
        return std::unique_ptr<testsupport::Program>(new testsupport::Program(*x_, {KORBA_BIN, "W"},
            {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"}, output));
    }

    // Waits for the main menu; first, when the calibration is due, for the
    // calibration screen, and answers it. The menu shows for a frame before
    // the calibration takes the screen, so the order matters.
    bool ComeUp(bool calibrationDue, const std::string& output)
    {
        Screenshot shot;
        if (calibrationDue) {
            if (!testsupport::WaitForScreen(
                    *x_, shot, [&](const Screenshot& s) { return calibration_.Shown(s); }, 60000)) {
                ADD_FAILURE() << "a calibration cut off was not asked for again\n" << ReadText(output);
                return false;
            }
            if (!testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) return false;
        }
        if (!testsupport::WaitForScreen(
                *x_, shot, [&](const Screenshot& s) { return mainMenu_.Shown(s); }, 60000)) {
            ADD_FAILURE() << "the machine did not come up\n" << ReadText(output);
            return false;
        }
        return true;
    }

    Backdrop calibration_, mainMenu_;
};

TEST_F(PowerCut, KilledAtRandomInstantsTheMachineComesBackWithItsCredits)
{
    const int runs = Runs();
    const unsigned seed = unsigned(Clock::now().time_since_epoch().count());
    std::mt19937 rng(seed);
    const std::string settings = root_ + "/var/config/nvram.dat";
    const std::string touch = root_ + "/var/config/touch.dat";

    uint16_t credits = 0;        // on disk after the last kill
    bool initialised = false;    // a factory-initialised image reached the disk
    bool backupDue = false;      // the last kill left no good settings file
    bool calibrationDue = false; // the last kill came before touch.dat
    int earlyKills = 0, backupsUsed = 0, calibrationsAgain = 0;
    std::unique_ptr<testsupport::Program> korba;

    for (int run = 0; run <= runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed));
        const std::string output = root_ + "/run-" + std::to_string(run) + ".txt";
        korba = Start(output);
        ASSERT_TRUE(korba->Started());
        const bool last = run == runs;
        // The first kill cuts the first-start calibration off; after that
        // one kill in three lands in the start-up, the others once the main
        // menu stands, while coins go on arriving.
        const bool early = !last && run > 0 && rng() % 3 == 0;
        {
            CoinFeeder coins(*machine_, unsigned(rng()));
            if (run == 0) {
                Screenshot shot;
                ASSERT_TRUE(testsupport::WaitForScreen(
                    *x_, shot, [&](const Screenshot& s) { return calibration_.Shown(s); }, 60000))
                    << "no first-start calibration\n"
                    << ReadText(output);
                ++earlyKills;
            } else if (early) {
                testsupport::SleepMs(std::uniform_int_distribution<int>(50, 2500)(rng));
                ++earlyKills;
            } else {
                ASSERT_TRUE(ComeUp(calibrationDue, output));
                calibrationsAgain += calibrationDue;
                calibrationDue = false;
                if (!last) testsupport::SleepMs(std::uniform_int_distribution<int>(0, 3000)(rng));
            }
            if (last) {
                // The last start takes coins too: one reaches the settings
                // file before ESC ends the run.
                EXPECT_TRUE(testsupport::WaitFor(
                    [&] {
                        const SettingsOnDisk now(settings);
                        return now.whole && now.sumHolds && now.image.Credits > credits;
                    },
                    15000))
                    << "the last start credited no coin\n"
                    << ReadText(output);
                break;
            }
            const pid_t pid = FindFrontEnd(root_);
            ASSERT_GT(pid, 0) << "the front end is not running\n" << ReadText(output);
            ASSERT_EQ(0, kill(pid, SIGKILL));
            korba->Wait(10000);
        }

        const std::string said = ReadText(output);
        if (backupDue && Contains(said, "NVRAM")) {
            EXPECT_TRUE(Contains(said, "restored from the backup")) << said;
            ++backupsUsed;
            backupDue = false;
        }
        if (initialised) {
            EXPECT_FALSE(Contains(said, "re-initialised")) << said;
            EXPECT_FALSE(Contains(said, "Two buton clear processed")) << said;
        }
        const SettingsOnDisk disk(settings);
        if (!disk.whole || !disk.sumHolds) {
            // Only the next start can say which copy it takes.
            backupDue = initialised;
            continue;
        }
        if (disk.image.Initialized) initialised = true;
        EXPECT_GE(disk.image.Credits, credits) << "the credits went down";
        if (initialised) {
            EXPECT_EQ(NVRAM_LAYOUT_VERSION, disk.image.LayoutVersion);
        }
        credits = disk.image.Credits;
        calibrationDue = !testsupport::Exists(touch);
    }

    // The last start came up; ESC ends it with its exit status and its save.
    ASSERT_EQ(0, system(("DISPLAY=" + x_->Display() + " xdotool key Escape").c_str()));
    EXPECT_EQ(1, korba->Wait(20000));
    const SettingsOnDisk disk(settings);
    ASSERT_TRUE(disk.whole && disk.sumHolds);
    EXPECT_GE(disk.image.Credits, credits);
    EXPECT_GT(disk.image.Credits, 0) << "no coin ever reached the settings file";
    EXPECT_GE(calibrationsAgain, 1) << "the first-start calibration was never asked for again";
    printf("%d kills (%d in the start-up or the calibration), %d starts from the backup, "
           "%d calibrations asked for again, credits %u\n",
        runs, earlyKills, backupsUsed, calibrationsAgain, unsigned(disk.image.Credits));
}

// Cut where the main loop is not: in a game, the quick menu or the setup.
class PowerCutAway : public testsupport::OperatorRun {
protected:
    PowerCutAway() : OperatorRun("korba-powercut-away") { }

    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        LoadFrontEndArt();
        if (HasFatalFailure()) return;
        gameMenu_.Load(
            root_ + "/usr/local/share/orvel/menugraphics/game/gamebkg.pcx", {{5, 470}, {635, 470}, {300, 100}});
    }

    // The instants the coins were handed to the board, in order.
    std::vector<long long> Paid() const
    {
        std::vector<long long> times;
        std::istringstream lines(ReadText(paidLog_));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) times.push_back(atoll(line.c_str()));
        return times;
    }
    // "meter 1 +k" and "coin N refused" lines of the board's log, summed.
    void BoardLog(long& meter, long& refused) const
    {
        meter = refused = 0;
        std::istringstream lines(ReadText(root_ + "/var/config/cabkit.log"));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("meter 1 +", 0) == 0) meter += atol(line.c_str() + 9);
            if (line.find("refused") != std::string::npos) ++refused;
        }
    }
    bool Touch(int x, int y) { return testsupport::Press(*x_, x, y, 400); }

    // From the main menu into a game of one player (two coins paid first).
    void IntoAGame()
    {
        NVRAMImage books;
        ASSERT_TRUE(ReadSettings(books));
        const float coinsBefore = books.CoinCountCurrent[0];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Cab("coin 0"));
            const std::string line = std::to_string(NowMs()) + "\n";
            std::ofstream(paidLog_, std::ios::app) << line;
        }
        // Both coins are credited once the saved books count them.
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                NVRAMImage image;
                return ReadSettings(image) && image.CoinCountCurrent[0] >= coinsBefore + 2;
            },
            10000))
            << "the coins were not credited\n"
            << Said();
        size_t mark = report_.Mark();
        bool gameMenu = false;
        for (int attempt = 0; attempt < 4 && !gameMenu; ++attempt) {
            ASSERT_TRUE(Touch(menu_test::kCardCategoryX, menu_test::kCardCategoryY));
            gameMenu = WaitScreen("gamemenu", mark, 15000);
        }
        ASSERT_TRUE(gameMenu) << "no game menu\n" << Said();
        mark = report_.Mark();
        ASSERT_TRUE(Touch(menu_test::kDemoPokerX, menu_test::kDemoPokerY));
        ASSERT_FALSE(report_.WaitFor(" taken by ", 10000, mark).empty()) << "the game button took no touch\n" << Said();
        ASSERT_TRUE(Touch(kOnePlayerX, kPlayersY));
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return !gameMenu_.Shown(s); }, 15000))
            << "the game did not start\n"
            << Said();
    }

    // The players buttons of a four-player game: 80 apart from x 315.
    static constexpr int kOnePlayerX = 315 + 30, kPlayersY = GAME_PLAYERS_Y + 20;
    Backdrop gameMenu_;
    std::string paidLog_;
};

TEST_F(PowerCutAway, CoinsPaidInAGameOrTheOperatorMenusSurviveACut)
{
    const int runs = Runs("KORBA_POWERCUT_AWAY_RUNS", 3);
    const unsigned seed = unsigned(Clock::now().time_since_epoch().count());
    std::mt19937 rng(seed);
    paidLog_ = root_ + "/paid.txt";
    uint64_t creditsAndCharged = 0; // on disk after the last cut
    // Coins paid before an earlier cut that never reached the disk: judged
    // at that cut (those of its last 100 ms may go), gone for good after it,
    // so they count against no later cut.
    long gone = 0;
    long long oldestUnsaved = 0; // the oldest coin a cut found unsaved, ms before it
    enum Place { InAGame, InTheQuickMenu, InTheOperatorSetup };
    const char* const kPlaceNames[] = {"in a game", "in the quick menu", "in the operator setup"};
    int cuts[3] = {0, 0, 0};
    // The places taken in turn; KORBA_POWERCUT_AWAY_PLACES (e.g. "setup" or
    // "game,quick") keeps a long round to some of them.
    std::vector<Place> places;
    {
        const char* const kPlaceWords[] = {"game", "quick", "setup"};
        const char* chosen = getenv("KORBA_POWERCUT_AWAY_PLACES");
        std::istringstream words(chosen ? chosen : "game,quick,setup");
        for (std::string word; std::getline(words, word, ',');)
            for (int p = 0; p < 3; ++p)
                if (word == kPlaceWords[p]) places.push_back(Place(p));
        ASSERT_FALSE(places.empty()) << "KORBA_POWERCUT_AWAY_PLACES names none of game, quick, setup";
    }

    for (int run = 0; run <= runs; ++run) {
        const bool last = run == runs;
        const Place place = places[size_t(run) % places.size()];
        SCOPED_TRACE("run " + std::to_string(run) + " " + kPlaceNames[place] + " of seed " + std::to_string(seed));
        unlink(Output().c_str());
        const size_t started = report_.Mark();
        if (run == 0) {
            StartFrontEnd(KORBA_BIN);
        } else {
            Start(KORBA_BIN, {"W"});
            ASSERT_TRUE(WaitForBackdrop(mainMenu_, 60000)) << "the machine did not come up\n" << Said();
        }
        if (HasFatalFailure()) return;
        if (run > 0) {
            // Every cut left a whole settings file: no start falls back.
            const std::string said = Said();
            EXPECT_FALSE(Contains(said, "re-initialised")) << said;
            EXPECT_FALSE(Contains(said, "restored from the backup")) << said;
        }
        if (last) break;
        ASSERT_TRUE(WaitScreen("mainmenu", started)) << "the main menu never stood\n" << Said();
        if (place == InAGame) {
            IntoAGame();
        } else if (place == InTheQuickMenu) {
            OpenQuickMenu("2651");
        }
        if (HasFatalFailure()) return;

        long long cut = 0;
        {
            CoinFeeder coins(*machine_, unsigned(rng()), paidLog_);
            if (place == InTheOperatorSetup) {
                // The cabinet's setup input opens the operator setup while
                // coins arrive: its opening reads the settings file back.
                ASSERT_TRUE(Cab("setup 1"));
                ASSERT_TRUE(WaitShown(kExitEdge, frameButton_, true, 60000)) << "no operator setup\n" << Said();
                ASSERT_TRUE(Cab("setup 0"));
            }
            testsupport::SleepMs(std::uniform_int_distribution<int>(300, 4000)(rng));
            const pid_t pid = FindFrontEnd(root_);
            ASSERT_GT(pid, 0) << "the front end is not running\n" << Said();
            cut = NowMs();
            ASSERT_EQ(0, kill(pid, SIGKILL));
        }
        program_->Wait(10000);
        cuts[place]++;

        const SettingsOnDisk disk(SettingsFile());
        ASSERT_TRUE(disk.whole && disk.sumHolds) << "the settings file was not whole after the cut";
        const std::vector<long long> paid = Paid();
        long meter = 0, refused = 0;
        BoardLog(meter, refused);
        const long saved = lround(disk.image.CoinCountLifetime[0]);
        const long old = long(std::count_if(paid.begin(), paid.end(), [&](long long t) { return t <= cut - 100; }));
        const long recent = long(paid.size()) - old;
        EXPECT_GE(saved + gone, old - refused)
            << "coins paid more than 100 ms before the cut were lost (" << paid.size() << " paid, " << refused
            << " refused, " << gone << " lost at earlier cuts)";
        const long firstUnsaved = saved + gone + refused;
        if (firstUnsaved >= 0 && size_t(firstUnsaved) < paid.size() && paid[size_t(firstUnsaved)] <= cut)
            oldestUnsaved = std::max(oldestUnsaved, cut - paid[size_t(firstUnsaved)]);

        uint64_t charged = 0;
        for (const auto& g : disk.image.Games) charged += g.LifeCredits;
        EXPECT_GE(disk.image.Credits + charged, creditsAndCharged) << "the credits went down";
        creditsAndCharged = disk.image.Credits + charged;

        const unsigned coins = disk.image.ChannelCoins[0], pulses = disk.image.ChannelMeterPulses[0];
        ASSERT_GT(coins, 0u);
        // The feeder writes a coin's instant once the board has its line, so
        // one coin may have been counted and not written down yet.
        const long inFlight = 1;
        const long allowed = long(std::ceil(double(saved + gone + recent + inFlight) * pulses / coins));
        EXPECT_LE(meter, allowed) << "the coin meter is ahead of the saved books: " << saved << " coins saved, "
                                  << recent << " paid in the last 100 ms";
        gone = std::max(gone, long(paid.size()) - refused - saved);
    }

    const pid_t pid = FindFrontEnd(root_);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(0, kill(pid, SIGTERM));
    program_->Wait(20000);
    printf("%d cuts in a game, %d in the quick menu, %d in the operator setup, %zu coins paid, %ld lost to cuts; "
           "the oldest coin a cut found unsaved was paid %lld ms before it\n",
        cuts[InAGame], cuts[InTheQuickMenu], cuts[InTheOperatorSetup], Paid().size(), gone, oldestUnsaved);
}

} // namespace
