// What a save of the settings image costs after a coin, beside the floor of
// the same disk: both of the save's files written crash-safely.
//  - SaveAfterCoin/synced: the real save (the settings file, then the
//    backup's check and the backup, each written whole, synced and renamed
//    into place);
//  - SaveAfterCoin/unsynced: the same with every sync skipped, which shows
//    what the syncs themselves cost;
//  - CrashSafeFloor: the 64 KiB settings file and the 54,780-byte backup,
//    each written to a fresh temporary file, fdatasync'ed, renamed over the
//    old one and its folder fsync'ed: what any crash-safe save of the two
//    files must at least do;
//  - Write64KiB/synced and /unsynced: one 64 KiB write over an existing file
//    in place, with and without its fdatasync (no crash-safe save can be
//    this cheap; shown for scale);
//  - CoinToDisk: the watcher thread running, as on the machine, from the
//    board's word of a coin to the settings file holding it (the goal: well
//    under 100 ms, however long the main thread runs no frame).
// All in one run, interleaved and repeated, on a machine folder under /tmp
// (the disk the tests use); the last lines give the save's median over the
// floor's and the coin's way to the disk:
//   build/bin/SettingsSaveBench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "NVRAMImage.h"
#include "cabkit.h"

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

namespace {

// A fresh image, saved.
void FreshMachine()
{
    memset(&NVRAMData, 0, sizeof NVRAMData);
    NVRAMData.Initialized = 1;
    NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
    NVWrite(nullptr, 0);
}

// What the I/O board does for one coin, under its credit lock; the credit
// counter after it.
uint16_t OneCoin()
{
    CabCreditsGuard guard;
    NVRAMData.CoinCreditsCurrent++;
    NVRAMData.CoinCreditsLifetime++;
    NVRAMData.CoinCountCurrent[0] += 1.0f;
    NVRAMData.CoinCountLifetime[0] += 1.0f;
    return ++NVRAMData.Credits;
}

} // namespace

static void SaveAfterCoin(benchmark::State& state)
{
    SyncsSkipped = state.range(0) == 0;
    FreshMachine();
    for (auto _ : state) {
        OneCoin();
        NVWrite(nullptr, 0);
    }
    SyncsSkipped = false;
    state.SetLabel(state.range(0) ? "synced" : "unsynced");
}
BENCHMARK(SaveAfterCoin)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

namespace {

// One file replaced crash-safely: fresh temporary file, written, synced,
// renamed over the target, the folder synced.
bool ReplaceCrashSafely(const std::string& folder, const char* name, const std::vector<uint8_t>& data)
{
    const std::string target = folder + "/" + name, temp = target + ".new";
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, data.data(), data.size()) == ssize_t(data.size());
    ok = syscall(SYS_fdatasync, fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ok = ok && dir >= 0 && syscall(SYS_fsync, dir) == 0;
    if (dir >= 0) close(dir);
    return ok;
}

} // namespace

static void CrashSafeFloor(benchmark::State& state)
{
    // The two files in two folders, as the settings file and its backup are.
    const std::string settings = Root + "/floor-config", backup = Root + "/floor-backup";
    mkdir(settings.c_str(), 0755);
    mkdir(backup.c_str(), 0700);
    std::vector<uint8_t> file(NVRAM_FILE_SIZE, 0x5A), image(NVRAM_IMAGE_SIZE, 0x5A);
    for (auto _ : state) {
        file[32]++;
        image[32]++;
        if (!ReplaceCrashSafely(settings, "nvram.dat", file) || !ReplaceCrashSafely(backup, "nvram.dat", image)) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(CrashSafeFloor)->Unit(benchmark::kMicrosecond);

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

namespace {

// The credit counter as the settings file holds it now.
int CreditsOnDisk(const std::string& path)
{
    uint16_t credits = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    const bool read = pread(fd, &credits, sizeof credits, offsetof(NVRAMImage, Credits)) == sizeof credits;
    close(fd);
    return read ? credits : -1;
}

} // namespace

static void CoinToDisk(benchmark::State& state)
{
    FreshMachine();
    NVSaveWatchStart();
    const std::string file = Root + "/var/config/nvram.dat";
    for (auto _ : state) {
        const uint16_t credits = OneCoin();
        NVSaveWatchPoke();
        while (CreditsOnDisk(file) != credits) usleep(100);
    }
    NVSaveWatchStop();
}
BENCHMARK(CoinToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The console's report, and each run's time per iteration kept by name for
// the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                times_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                    .push_back(run.GetAdjustedRealTime());
    }
    double Median(const std::string& name) const
    {
        auto found = times_.find(name);
        if (found == times_.end() || found->second.empty()) return 0;
        std::vector<double> t = found->second;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/korba-savebench-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 2;
    }
    Root = folder;
    setenv("KORBA_ROOT", folder, 1);
    // Interleaved repetitions by default: a busy host slows all alike.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double save = reporter.Median("SaveAfterCoin/1"), floor = reporter.Median("CrashSafeFloor");
    if (save > 0 && floor > 0)
        printf("save after a coin %.0f us, crash-safe floor of both files %.0f us: %.2f times the floor\n", save, floor,
            save / floor);
    if (const double coin = reporter.Median("CoinToDisk"); coin > 0)
        printf("a coin told to the watcher reached the disk in %.1f ms\n", coin);
    const std::string cmd = "rm -rf '" + Root + "'";
    return system(cmd.c_str()) == 0 ? 0 : 1;
}
