// The settings file is on flash: a burst of saves must reach the disk with
// one sync, not one per save. Counting the syncs needs a stand-in for
// fdatasync, which this test program provides for the whole executable.
#include "NVRAMImage.h"
#include "TestMachine.h"

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::atomic<int> DataSyncs{0};
}

extern "C" int fdatasync(int fd)
{
    DataSyncs++;
    return int(syscall(SYS_fdatasync, fd));
}

using SaveSync = TestMachine;

TEST_F(SaveSync, SavesLessThanTwoSecondsApartSyncOnce)
{
    NVClear();
    usleep(2100 * 1000);                 // clear of any earlier save's window
    int before = DataSyncs.load();
    NVRAMData.Credits = 1;
    NVWrite(nullptr, 0);
    EXPECT_EQ(DataSyncs.load(), before + 1);
    usleep(500 * 1000);
    NVRAMData.Credits = 2;
    NVWrite(nullptr, 0);
    EXPECT_EQ(DataSyncs.load(), before + 1) << "second save of the burst synced";
    EXPECT_EQ(ReadFile(Path("/var/config/nvram.dat"))[32], 2) << "yet its blocks reached the file";
    usleep(2100 * 1000);
    NVRAMData.Credits = 3;
    NVWrite(nullptr, 0);
    EXPECT_EQ(DataSyncs.load(), before + 2);
}
