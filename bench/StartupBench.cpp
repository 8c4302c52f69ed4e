// Start-up time: velastart from its first step to its return, on a machine
// that already holds a settings file (the everyday power-on). velastart runs
// once per process, so each measurement is a child process that starts the
// library, reports how long that took and exits.
//   KORBA_ROOT=<machine laid out by tools/make-machine> DISPLAY=:N build-*/bin/StartupBench
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "velastart.h"

namespace {

// Seconds velastart took in a fresh child, or a negative value on failure.
double StartInChild()
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        // The library's progress messages would drown the results.
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(3);
        char mode[] = "W";
        const auto begin = std::chrono::steady_clock::now();
        velastart(mode);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const ssize_t n = write(fds[1], &seconds, sizeof seconds);
        close(fds[1]);
        // Without velaend: only the start is measured and the child is gone.
        _exit(n == static_cast<ssize_t>(sizeof seconds) ? 0 : 4);
    }
    close(fds[1]);
    double seconds = -1;
    if (read(fds[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds)) seconds = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_VelaStart(benchmark::State& state)
{
    const char* display = getenv("DISPLAY");
    const char* root = getenv("KORBA_ROOT");
    if (!display || !*display) {
        state.SkipWithError("DISPLAY is not set: start-up needs a display (run under Xvfb)");
        return;
    }
    if (!root || !*root) {
        state.SkipWithError("KORBA_ROOT is not set: give a machine laid out by tools/make-machine");
        return;
    }
    // The first start of a new machine writes its settings file; that is
    // not the start being measured.
    if (StartInChild() < 0) {
        state.SkipWithError("the library did not start on this machine and display");
        return;
    }
    for (auto _ : state) {
        const double seconds = StartInChild();
        if (seconds < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_VelaStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
