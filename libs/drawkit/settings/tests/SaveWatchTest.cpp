// The settings file kept up with the image wherever the machine is: a
// change is saved by the next world frame, and coins the board counts while
// no frame runs are saved by the watcher within about 100 ms, laid over the
// last saved image so that a change the main thread is still making never
// reaches the disk half made.
#include "../SettingsSave.h"
#include "NVRAMImage.h"
#include "TestMachine.h"
#include "WaitFor.h"
#include "cabkit.h"

#include <atomic>
#include <chrono>
#include <cstring>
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
    void TearDown() override { NVSaveWatchStop(); }

    NVRAMImage OnDisk() const
    {
        NVRAMImage image{};
        std::vector<uint8_t> file = ReadFile(Path("/var/config/nvram.dat"));
        if (file.size() >= sizeof image) memcpy(&image, file.data(), sizeof image);
        return image;
    }
    // What the board does for one coin of one credit.
    static void Coin()
    {
        CabCreditsGuard credits;
        NVRAMData.Credits++;
        NVRAMData.CoinCreditsCurrent++;
        NVRAMData.CoinCreditsLifetime++;
        NVRAMData.CoinCountCurrent[0] += 1.0f;
        NVRAMData.CoinCountLifetime[0] += 1.0f;
    }
};

} // namespace

TEST_F(SaveWatch, AFrameSavesAChangedImageOnceAndAnUnchangedOneNever)
{
    NVRAMData.QuickopPIN = 4321; // the operator stored a new code
    ASSERT_TRUE(testsupport::WaitFor([] { return NVSaveIfChanged(); }, 1000));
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
    // The main thread is in the middle of a change (no frame has run since)
    // when coins arrive.
    NVRAMData.QuickopPIN = 9999;
    const auto paid = std::chrono::steady_clock::now();
    Coin();
    Coin();
    ASSERT_TRUE(testsupport::WaitFor([&] { return OnDisk().Credits == 2; }, 2000)) << "the coins were never saved";
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - paid).count();
    EXPECT_LT(ms, 150) << "the coins took " << ms << " ms to reach the disk";
    const NVRAMImage disk = OnDisk();
    EXPECT_EQ(disk.CoinCreditsLifetime, 2u);
    EXPECT_EQ(disk.CoinCountLifetime[0], 2.0f);
    EXPECT_EQ(disk.QuickopPIN, 2651u) << "the watcher saved a change the main thread had not finished";
    // The main thread's next frame saves the whole image.
    ASSERT_TRUE(testsupport::WaitFor([] { return NVSaveIfChanged(); }, 1000));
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
    ASSERT_TRUE(testsupport::WaitFor([&] { return reloader != 0 && WaitsOnALock(reloader); }, 2000));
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
