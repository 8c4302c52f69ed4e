// A save is only a save once it is on the disk: every one syncs the new file
// before it replaces the old, however close together the saves come (a run
// of coins). Counting the syncs, the reads and the folders made needs
// stand-ins for fdatasync, fsync, read and mkdir, which this test program
// provides for the whole executable.
#include "NVRAMImage.h"
#include "TestMachine.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::atomic<int> DataSyncs{0}, Syncs{0}, Reads{0}, FoldersMade{0};
}

extern "C" int fdatasync(int fd)
{
    DataSyncs++;
    return int(syscall(SYS_fdatasync, fd));
}
extern "C" int fsync(int fd)
{
    Syncs++;
    return int(syscall(SYS_fsync, fd));
}
extern "C" ssize_t read(int fd, void* buffer, size_t size)
{
    Reads++;
    return ssize_t(syscall(SYS_read, fd, buffer, size));
}
extern "C" int mkdir(const char* path, mode_t mode)
{
    FoldersMade++;
    return int(syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}

using SaveSync = TestMachine;

TEST_F(SaveSync, EverySaveOfARunSyncsBothCopies)
{
    NVClear();
    for (int i = 1; i <= 10; i++) {
        int before = DataSyncs.load();
        NVRAMData.Credits = uint16_t(i);
        NVWrite(nullptr, 0);
        EXPECT_EQ(DataSyncs.load(), before + 3)
            << "save " << i << ": the settings file, the backup's check, the backup";
    }
    EXPECT_EQ(ReadFile(Path("/var/config/nvram.dat"))[32], 10);
    EXPECT_EQ(ReadFile(Path("/home/zolt/var.bak/config/nvram.dat"))[32], 10);
}

// After the first save of a process, a save reads nothing back and makes no
// folder; each file is synced once and the settings folder once (the
// backup's folder needs none: its check vouches for the old copy too).
TEST_F(SaveSync, ASaveOnlyWritesAndSyncsEachFileOnce)
{
    NVClear();
    NVRAMData.Initialized = 1;
    NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
    NVWrite(nullptr, 0);
    for (int i = 1; i <= 5; i++) {
        const int reads = Reads.load(), folders = FoldersMade.load();
        const int dataSyncs = DataSyncs.load(), syncs = Syncs.load();
        NVRAMData.Credits = uint16_t(i);
        NVWrite(nullptr, 0);
        EXPECT_EQ(Reads.load(), reads) << "save " << i << " read a file back";
        EXPECT_EQ(FoldersMade.load(), folders) << "save " << i << " made folders again";
        EXPECT_EQ(DataSyncs.load(), dataSyncs + 3) << "save " << i;
        EXPECT_EQ(Syncs.load(), syncs + 1) << "save " << i << ": the settings folder";
    }
    // A folder gone since is made again, and the save still lands.
    ASSERT_EQ(system(("rm -rf '" + Path("/home/zolt") + "' '" + Path("/var/config") + "'").c_str()), 0);
    NVRAMData.Credits = 77;
    NVWrite(nullptr, 0);
    EXPECT_EQ(ReadFile(Path("/var/config/nvram.dat"))[32], 77);
    EXPECT_EQ(ReadFile(Path("/home/zolt/var.bak/config/nvram.dat"))[32], 77);
    EXPECT_EQ(Mode(Path("/home/zolt/var.bak/config")), 0700u);
}

// A process killed at any instant of a save leaves a whole settings file
// whose checksum holds, holding the credits of the last save or of the one
// before, never fewer.
TEST_F(SaveSync, KilledAnywhereInASaveLeavesAWholeFile)
{
    NVClear();
    NVRAMData.Initialized = 1;
    NVRAMData.LayoutVersion = 10;
    NVWrite(nullptr, 0);
    std::mt19937 random(12345);
    uint16_t last = 0;
    for (int round = 0; round < 40; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each save changes the credits and a far block of the image.
            for (uint16_t c = uint16_t(last + 1);; c++) {
                NVRAMData.Credits = c;
                NVRAMData.HiScores[100][0].Score = c;
                NVWrite(nullptr, 0);
            }
        }
        usleep(useconds_t(std::uniform_int_distribution<int>(500, 150000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::vector<uint8_t> file = ReadFile(Path("/var/config/nvram.dat"));
        ASSERT_EQ(file.size(), 65536u) << "round " << round;
        ASSERT_EQ(uint16_t(file[65534] | (file[65535] << 8)), ReferenceChecksum(file)) << "round " << round;
        NVRAMImage image;
        memcpy(&image, file.data(), sizeof image);
        EXPECT_EQ(image.HiScores[100][0].Score, image.Credits) << "a mix of two saves, round " << round;
        EXPECT_GE(image.Credits, last) << "round " << round;
        last = image.Credits;
        NVRAMData = image;
    }
    EXPECT_GT(last, 0) << "no save finished in any round";
}
