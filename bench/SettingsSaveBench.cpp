// What a save of the settings image costs after a coin, beside the physical
// floor of the same disk: one 64 KiB write of the file's size.
//  - SaveAfterCoin/synced: the real save (settings file and backup, each
//    written whole, synced and renamed into place);
//  - SaveAfterCoin/unsynced: the same with every sync skipped, which shows
//    what the syncs themselves cost;
//  - Write64KiB/synced and /unsynced: one 64 KiB write over an existing file,
//    with and without its fdatasync.
// All in one run, on a machine folder under /tmp (the disk the tests use):
//   build/bin/SettingsSaveBench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NVRAMImage.h"

namespace {
bool SyncsSkipped = false;
std::string Root;
} // namespace

// The save's syncs pass through here, so the unsynced runs can leave them
// out without a switch in the library.
extern "C" int fdatasync(int fd)
{
    return SyncsSkipped ? 0 : int(syscall(SYS_fdatasync, fd));
}
extern "C" int fsync(int fd)
{
    return SyncsSkipped ? 0 : int(syscall(SYS_fsync, fd));
}

static void SaveAfterCoin(benchmark::State& state)
{
    SyncsSkipped = state.range(0) == 0;
    memset(&NVRAMData, 0, sizeof NVRAMData);
    NVRAMData.Initialized = 1;
    NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
    NVWrite(nullptr, 0);
    for (auto _ : state) {
        // What the I/O board does for one coin.
        NVRAMData.Credits++;
        NVRAMData.CoinCreditsCurrent++;
        NVRAMData.CoinCreditsLifetime++;
        NVRAMData.CoinCountCurrent[0] += 1.0f;
        NVRAMData.CoinCountLifetime[0] += 1.0f;
        NVWrite(nullptr, 0);
    }
    SyncsSkipped = false;
    state.SetLabel(state.range(0) ? "synced" : "unsynced");
}
BENCHMARK(SaveAfterCoin)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

static void Write64KiB(benchmark::State& state)
{
    const std::string path = Root + "/plain64k.dat";
    std::vector<uint8_t> data(65536, 0x5A);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot make the file");
        return;
    }
    for (auto _ : state) {
        data[32]++;
        if (pwrite(fd, data.data(), data.size(), 0) != ssize_t(data.size())) {
            state.SkipWithError("write failed");
            break;
        }
        if (state.range(0)) syscall(SYS_fdatasync, fd);
    }
    close(fd);
    state.SetLabel(state.range(0) ? "synced" : "unsynced");
}
BENCHMARK(Write64KiB)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    char folder[] = "/tmp/korba-savebench-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 2;
    }
    Root = folder;
    setenv("KORBA_ROOT", folder, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string cmd = "rm -rf '" + Root + "'";
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
