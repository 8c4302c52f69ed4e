// The front end killed at random instants, the way a power cut stops a
// machine, while coins arrive through the simulated board's FIFO; restarted
// each time. After every kill the settings file must be whole with its
// checksum holding (or the next start must say it used the backup), the
// credits must never go down nor fall back to factory values, and every
// start must come up (through the calibration when that is still due).
//
// CTest runs a short round; a long one on demand:
//   KORBA_POWERCUT_RUNS=300 build-test/bin/powercut_tests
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

#include "FrontEndScreens.h"
#include "NVRAMImage.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "MachineOnX.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Backdrop;
using testsupport::ReadText;
using testsupport::Screenshot;

int Runs()
{
    const char* runs = getenv("KORBA_POWERCUT_RUNS");
    return runs && atoi(runs) > 0 ? atoi(runs) : 5;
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
class CoinFeeder {
public:
    CoinFeeder(const testsupport::TestMachine& machine, unsigned seed)
    {
        pid_ = fork();
        if (pid_ != 0) return;
        setpgid(0, 0);
        std::mt19937 random(seed);
        for (;;) {
            machine.Coin(0);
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
                testsupport::SleepMs(1000);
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

} // namespace
