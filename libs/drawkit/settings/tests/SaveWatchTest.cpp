// The settings file kept up with the image wherever the machine is: a
// change is saved by the next world frame, and coins the board counts while
// no frame runs are saved by the watcher as soon as it is told of them, laid
// over the last saved image so that a change the main thread is still making
// never reaches the disk half made. The watcher sleeps until told of money,
// and looks once a second besides. (How soon a told coin reaches the disk
// is measured by bench/SettingsSaveBench.)
#include "../SettingsSave.h"
#include "NVRAMImage.h"
#include "TestMachine.h"
#include "WaitFor.h"
#include "cabkit.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

class SaveWatch : public TestMachine {
protected:
    void SetUp() override
    {
        TestMachine::SetUp();
        NVClear();
        NVRAMData.Initialized = 1;
        NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
        NVRAMData.QuickopPIN = 2651;
        NVWrite(nullptr, 0);
        NVSaveWatchStart();
    }
    void TearDown() override
    {
        NVSaveWatchStop();
        settingssave::SetIdleLookMs(0);
    }

    // The watcher's untold look put past any wait of the test, so a save
    // within that wait can only come from a word to the watcher.
    static void OnlyAWordWakesTheWatcher()
    {
        NVSaveWatchStop();
        settingssave::SetIdleLookMs(kNeverMs);
        NVSaveWatchStart();
    }
    static constexpr int kNeverMs = 3600 * 1000;
    // However slow the host, a save comes long before this.
    static constexpr int kSaveWaitMs = 30000;

    NVRAMImage OnDisk() const
    {
        NVRAMImage image{};
        std::vector<uint8_t> file = ReadFile(Path("/var/config/nvram.dat"));
        if (file.size() >= sizeof image) memcpy(&image, file.data(), sizeof image);
        return image;
    }
    // What the board does for one coin of one credit, telling the saver as
    // it does (`told` false: money changed by someone who tells nobody).
    static void Coin(bool told = true)
    {
        CabCreditsGuard credits;
        NVRAMData.Credits++;
        NVRAMData.CoinCreditsCurrent++;
        NVRAMData.CoinCreditsLifetime++;
        NVRAMData.CoinCountCurrent[0] += 1.0f;
        NVRAMData.CoinCountLifetime[0] += 1.0f;
        if (told) NVSaveWatchPoke();
    }
};

// The /proc folder of this process's thread named `name`, empty when none.
std::string ThreadFolder(const std::string& name)
{
    DIR* d = opendir("/proc/self/task");
    if (!d) return std::string();
    std::string found;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + e->d_name;
        std::string comm;
        std::getline(std::ifstream(dir + "/comm"), comm);
        if (comm == name) found = dir;
    }
    closedir(d);
    return found;
}

// The watcher asleep (after its first look, which it takes as it starts).
bool WatcherSleeps()
{
    const std::string dir = ThreadFolder("settings-save");
    std::ifstream in(dir + "/syscall");
    long call = -1;
    return !dir.empty() && in >> call && call == SYS_futex;
}

} // namespace

// Nothing to save: the watcher sleeps, looking once a second, instead of
// waking the machine dozens of times a second to compare an unchanged image.
TEST_F(SaveWatch, AnIdleWatcherWakesAtMostOnceASecond)
{
    ASSERT_TRUE(testsupport::WaitFor(WatcherSleeps, kSaveWaitMs));
    // The watcher's own count: a host that preempts it or a stop and go of
    // the process switches the thread more often than it wakes.
    const uint64_t before = settingssave::WatcherWakes();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3)); // the idle time measured
    const long long woke = static_cast<long long>(settingssave::WatcherWakes() - before);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(woke, static_cast<long long>(seconds) + 2) << woke << " wake-ups in " << seconds << " s";
}

// Money changed by someone who told nobody is still saved, by the look the
// watcher takes once a second.
TEST_F(SaveWatch, MoneyChangedUntoldIsSavedByTheNextLook)
{
    ASSERT_TRUE(testsupport::WaitFor(WatcherSleeps, kSaveWaitMs)) << "the watcher never slept after its first look";
    Coin(false);
    EXPECT_TRUE(testsupport::WaitFor([&] { return OnDisk().Credits == 1; }, kSaveWaitMs))
        << "the credit was never saved";
}

// The board itself: a coin on its control line reaches the disk while no
// frame runs, through the board's word to the core.
TEST_F(SaveWatch, ACoinOnTheBoardReachesTheDiskAtOnce)
{
    NVRAMData.ChannelCoins[0] = 1;
    NVRAMData.ChannelCredits[0] = 1;
    NVRAMData.ChannelMeterPulses[0] = 1;
    SetupCreditPulseWeights();
    OnlyAWordWakesTheWatcher();
    io_setup_heartbeat();
    // The board reads its control line once the heartbeat has it open.
    int fd = -1;
    testsupport::WaitFor(
        [&] {
            fd = open(Path("/var/config/cabkit.ctl").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fd >= 0;
        },
        5000);
    ASSERT_GE(fd, 0) << strerror(errno);
    // Past the watcher's first look, so only the board's word can wake it.
    ASSERT_TRUE(testsupport::WaitFor(WatcherSleeps, kSaveWaitMs));
    ASSERT_EQ(write(fd, "coin 0\n", 7), 7);
    close(fd);
    const bool saved = testsupport::WaitFor([&] { return OnDisk().Credits == 1; }, kSaveWaitMs);
    io_remove_heartbeat();
    ASSERT_TRUE(saved) << "the board's word of the coin never reached the watcher";
    EXPECT_EQ(OnDisk().CoinCountLifetime[0], 1.0f);
}

TEST_F(SaveWatch, AFrameSavesAChangedImageOnceAndAnUnchangedOneNever)
{
    NVRAMData.QuickopPIN = 4321; // the operator stored a new code
    ASSERT_TRUE(testsupport::WaitFor([] { return NVSaveIfChanged(); }, kSaveWaitMs));
    EXPECT_EQ(OnDisk().QuickopPIN, 4321u);
    EXPECT_EQ(ReadFile(Path("/home/zolt/var.bak/config/nvram.dat")).size(), 54780u);
    // Nothing changed since: however many frames run, no save.
    for (int frame = 0; frame < 20; frame++) {
        testsupport::WaitFor([] { return false; }, 5);
        EXPECT_FALSE(NVSaveIfChanged()) << "frame " << frame;
    }
}

TEST_F(SaveWatch, CoinsPaidWhileNoFrameRunsReachTheDiskButAHalfMadeChangeDoesNot)
{
    OnlyAWordWakesTheWatcher();
    ASSERT_TRUE(testsupport::WaitFor(WatcherSleeps, kSaveWaitMs));
    // The main thread is in the middle of a change (no frame has run since)
    // when coins arrive.
    NVRAMData.QuickopPIN = 9999;
    Coin();
    Coin();
    ASSERT_TRUE(testsupport::WaitFor([&] { return OnDisk().Credits == 2; }, kSaveWaitMs))
        << "the coins were never saved on the board's word";
    const NVRAMImage disk = OnDisk();
    EXPECT_EQ(disk.CoinCreditsLifetime, 2u);
    EXPECT_EQ(disk.CoinCountLifetime[0], 2.0f);
    EXPECT_EQ(disk.QuickopPIN, 2651u) << "the watcher saved a change the main thread had not finished";
    // The main thread's next frame saves the whole image.
    ASSERT_TRUE(testsupport::WaitFor([] { return NVSaveIfChanged(); }, kSaveWaitMs));
    EXPECT_EQ(OnDisk().QuickopPIN, 9999u);
    EXPECT_EQ(OnDisk().Credits, 2);
}

// An operator menu reloads the image from the file as it opens; coins the
// board counted since the last save are newer than the file and stay.
TEST_F(SaveWatch, AReloadKeepsCoinsNotSavedYet)
{
    Coin();
    NVRead(nullptr, 0);
    EXPECT_EQ(NVRAMData.Credits, 1);
    EXPECT_EQ(NVRAMData.CoinCountLifetime[0], 1.0f);
}

// A thread of this process waiting on a lock: in the futex call.
static bool WaitsOnALock(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    return in >> call && call == SYS_futex;
}

// The operator setup opens while the watcher is saving a coin: the reload
// waits for that save and must not put back the file from before the coin.
TEST_F(SaveWatch, AReloadThatMeetsAWatcherSaveKeepsTheCoinItSaves)
{
    std::unique_lock<std::mutex> saving(settingssave::Lock()); // the watcher's save under way
    Coin();
    std::atomic<pid_t> reloader{0};
    std::thread reload([&] {
        reloader = pid_t(syscall(SYS_gettid));
        NVRead(nullptr, 0);
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return reloader != 0 && WaitsOnALock(reloader); }, kSaveWaitMs));
    // What the watcher writes: the coin laid over the last saved image.
    static uint8_t image[NVRAM_IMAGE_SIZE];
    ASSERT_TRUE(settingssave::LastSavedImage(image));
    {
        CabCreditsGuard credits;
        settingssave::CarryMoney(image, reinterpret_cast<const uint8_t*>(&NVRAMData));
    }
    ASSERT_TRUE(settingssave::WriteImage(image));
    saving.unlock();
    reload.join();
    EXPECT_EQ(NVRAMData.Credits, 1) << "the reload took the coin back";
    EXPECT_EQ(NVRAMData.CoinCountLifetime[0], 1.0f);
    EXPECT_EQ(NVRAMData.QuickopPIN, 2651u);
}

TEST_F(SaveWatch, StoppingSavesWhatIsStillChanged)
{
    NVRAMData.AddedCreditsLifetime = 12;
    NVSaveWatchStop();
    EXPECT_EQ(OnDisk().AddedCreditsLifetime, 12u);
    EXPECT_FALSE(NVSaveIfChanged()) << "no frame saves once the watch stopped";
}

// The machine's end may come from two threads at once: the main thread's own
// end (velaend, the exit handler) and the lost display's, on whichever
// thread met the closed connection. One of them stops the watch; the other
// waits for that stop's save and returns, wherever the first one is held:
// waiting for the watcher to finish a save of its own, or waiting to save.
TEST_F(SaveWatch, ASecondStopWaitsForTheFirstStopsSaveAndReturns)
{
    const struct {
        const char* where; // where the first stop is held when the second comes
        bool watcherSaving;
    } cases[] = {
        {"the first stop waits for the watcher's own save", true},
        {"the first stop waits to save", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        OnlyAWordWakesTheWatcher();
        ASSERT_TRUE(testsupport::WaitFor(WatcherSleeps, kSaveWaitMs));
        const uint32_t books = NVRAMData.AddedCreditsLifetime + 1;
        std::unique_lock<std::mutex> saving(settingssave::Lock());
        if (c.watcherSaving) {
            // A coin told: the watcher wakes and waits for the save lock.
            const uint64_t woke = settingssave::WatcherWakes();
            Coin();
            ASSERT_TRUE(testsupport::WaitFor(
                [&] { return settingssave::WatcherWakes() > woke && WatcherSleeps(); }, kSaveWaitMs));
        }
        NVRAMData.AddedCreditsLifetime = books; // changed since the last save
        std::atomic<pid_t> first{0}, second{0};
        std::atomic<uint32_t> seenBySecond{0};
        std::thread one([&] {
            first = pid_t(syscall(SYS_gettid));
            NVSaveWatchStop();
        });
        ASSERT_TRUE(testsupport::WaitFor([&] { return first != 0 && WaitsOnALock(first); }, kSaveWaitMs));
        std::thread two([&] {
            second = pid_t(syscall(SYS_gettid));
            NVSaveWatchStop();
            seenBySecond = OnDisk().AddedCreditsLifetime;
        });
        ASSERT_TRUE(testsupport::WaitFor([&] { return second != 0 && WaitsOnALock(second); }, kSaveWaitMs));
        saving.unlock();
        one.join();
        two.join();
        EXPECT_EQ(seenBySecond.load(), books) << "the second stop returned before the first one's save";
        EXPECT_EQ(OnDisk().AddedCreditsLifetime, books);
        if (c.watcherSaving) {
            EXPECT_EQ(OnDisk().Credits, NVRAMData.Credits) << "the watcher's coin lost";
        }
        EXPECT_FALSE(NVSaveWatchRunning());
        NVSaveWatchStart();
    }
}
