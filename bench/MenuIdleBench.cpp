// The front end measured as it runs: korba in window mode on a machine laid
// out for the run, inside a private Xvfb.
//  - start to the main menu, on a warm machine: the first-start calibration
//    is answered once, then every run is a new start on the same machine,
//    timed to the backdrop's first pixels in screenshots and to the front
//    end's report line "screen mainmenu stands" (MenuStart.h);
//  - the idle main menu's CPU time and wake-ups, thread by thread, from
//    /proc/<pid>/task/<tid>/ (schedstat for the time on a core, stat where
//    the kernel keeps no schedstat; status for the context switches,
//    voluntary and involuntary, which count as its wake-ups) over a window
//    of each run, pid being the process the run started. The program's own
//    threads are its main thread and the threads it names (the I/O board's
//    heartbeat "cabkit-beat", the settings watcher "settings-save", ...);
//    their goal is at most 2 % of one core, the settings watcher's at most 1
//    wake-up a second. The unnamed ones, which carry the program's name, are
//    Allegro's: first its X event thread (made by allegro_init, it wakes
//    every millisecond whatever the program does and handles the window
//    every 10 ms), then its timer thread (made by install_timer). Both are
//    printed too, with the whole process.
// Every figure is the median of the runs.
//   build/bin/MenuIdleBench [RUNS [WINDOW_SECONDS]]      (default 5 runs, 10 s)
// Use the plain build (./demo builds one): the sanitizers would multiply the
// figures.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "MenuStart.h"
#include "ScreenTest.h"
#include "TestMachine.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Screenshot;

bool Xdotool(const testsupport::XServer& x, const std::string& args)
{
    return system(("DISPLAY=" + x.Display() + " xdotool " + args).c_str()) == 0;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ThreadSample {
    std::string name;
    double cpu = 0;                  // seconds on a core
    unsigned long long switches = 0; // voluntary + involuntary context switches: its wake-ups
};

// Nanoseconds the thread ran, from schedstat; -1 without it.
double ScheduledSeconds(const std::string& dir)
{
    std::istringstream in(ReadAll(dir + "/schedstat"));
    unsigned long long ns = 0;
    return in >> ns ? double(ns) / 1e9 : -1;
}

// Every thread of the process by its id.
std::map<int, ThreadSample> SampleThreads(int pid)
{
    std::map<int, ThreadSample> out;
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(task.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0) continue;
        const std::string dir = task + "/" + e->d_name;
        const std::string stat = ReadAll(dir + "/stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        ThreadSample s;
        s.name = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        // The clock ticks of stat are 10 ms: too coarse for a thread that
        // runs a few microseconds at a time.
        s.cpu = ScheduledSeconds(dir);
        if (s.cpu < 0) s.cpu = double(utime + stime) / sysconf(_SC_CLK_TCK);
        std::istringstream status(ReadAll(dir + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.switches += std::stoull(line.substr(24));
            if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) s.switches += std::stoull(line.substr(27));
        }
        out[tid] = s;
    }
    closedir(d);
    return out;
}

struct ThreadFigure {
    std::string label;
    bool allegro = false; // one of the unnamed threads Allegro makes
    double percent = 0;   // of one core
    double wakeups = 0;   // a second
};

struct IdleRun {
    double own = 0, ownWakeups = 0, allegro = 0;
    std::vector<ThreadFigure> threads;
};

// The idle main menu over one window.
IdleRun MeasureIdle(int pid, double seconds)
{
    const auto before = SampleThreads(pid);
    const auto t0 = Clock::now();
    testsupport::SleepMs(static_cast<int>(seconds * 1000));
    const auto after = SampleThreads(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::string program = after.count(pid) ? after.at(pid).name : "";
    IdleRun run;
    int allegroCount = 0;
    for (const auto& [tid, a] : after) {
        const auto b = before.find(tid);
        const double cpu = a.cpu - (b == before.end() ? 0 : b->second.cpu);
        const double wakes = double(a.switches - (b == before.end() ? 0 : b->second.switches));
        ThreadFigure f;
        f.allegro = tid != pid && a.name == program;
        if (tid == pid)
            f.label = "main";
        else if (!f.allegro)
            f.label = a.name;
        else
            f.label = ++allegroCount == 1 ? "Allegro X"
                : allegroCount == 2       ? "Allegro timer"
                                          : "Allegro #" + std::to_string(allegroCount);
        f.percent = 100.0 * cpu / wall;
        f.wakeups = wakes / wall;
        if (f.allegro) {
            run.allegro += f.percent;
        } else {
            run.own += f.percent;
            run.ownWakeups += f.wakeups;
        }
        run.threads.push_back(f);
    }
    return run;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double window = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
    testsupport::TestMachine machine("korba-menubench");
    testsupport::XServer x;
    if (!machine.Ok() || !x.Ok()) {
        fprintf(stderr, "no machine or no Xvfb\n");
        return 2;
    }
    const std::string root = machine.Root();
    const std::string report = root + "/report.log";
    const std::vector<std::string> env = {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log",
        "KORBA_REPORT=" + report, "ASAN_OPTIONS=detect_leaks=0"};
    testsupport::Backdrop menu, calibration;
    if (!testsupport::LoadMainMenuBackdrop(menu, root) || !testsupport::LoadCalibrationBackdrop(calibration, root)) {
        fprintf(stderr, "cannot read the pictures\n");
        return 2;
    }
    Screenshot shot;
    {
        // First start: the calibration a fresh machine asks for.
        testsupport::Program first(x, {KORBA_BIN, "W"}, env, root + "/first.txt");
        if (!testsupport::WaitForScreen(
                x, shot, [&](const Screenshot& s) { return calibration.Shown(s); }, 60000)) {
            fprintf(stderr, "no calibration screen\n");
            return 1;
        }
        if (!testsupport::AnswerCalibration(x, root + "/audio.log")
            || !testsupport::WaitForScreen(
                x, shot, [&](const Screenshot& s) { return menu.Shown(s); }, 60000)) {
            fprintf(stderr, "no main menu after the calibration\n");
            return 1;
        }
        Xdotool(x, "key Escape");
        first.Wait(20000);
    }

    std::vector<double> firstFrame, stands, standsCpu, own, ownWakeups, allegro;
    std::map<std::string, std::vector<double>> threadPercent, threadWakeups;
    std::map<std::string, bool> threadAllegro;
    for (int r = 0; r < runs; ++r) {
        std::remove(report.c_str());
        const auto begin = Clock::now();
        testsupport::Program korba(x, {KORBA_BIN, "W"}, env, root + "/run" + std::to_string(r) + ".txt");
        // The CPU the start took, beside its wall time: on a busy host the
        // wall time mostly measures the other processes.
        const testsupport::MenuStartTimes start
            = testsupport::WatchMenuStart(x, shot, menu, korba, report, begin, 60000);
        if (start.backdrop < 0 || start.stands < 0) {
            fprintf(
                stderr, "the main menu did not show%s\n", start.stands < 0 ? " (no \"screen mainmenu stands\")" : "");
            return 1;
        }
        firstFrame.push_back(start.backdrop);
        stands.push_back(start.stands);
        standsCpu.push_back(start.standsCpu);
        testsupport::SleepMs(3000); // slide-ins and the first sparkle settle
        // The process this run started, by its own pid: on a shared host
        // another user's front end may be the newest.
        const IdleRun idle = MeasureIdle(korba.Pid(), window);
        own.push_back(idle.own);
        ownWakeups.push_back(idle.ownWakeups);
        allegro.push_back(idle.allegro);
        for (const ThreadFigure& f : idle.threads) {
            threadPercent[f.label].push_back(f.percent);
            threadWakeups[f.label].push_back(f.wakeups);
            threadAllegro[f.label] = f.allegro;
        }
        printf("run %d: backdrop %.2f s, main menu stands %.2f s (%.2f s CPU); idle: own threads %.2f %% of a core, "
               "%.0f wake-ups a second (Allegro's threads beside them %.2f %%)\n",
            r + 1, start.backdrop, start.stands, start.standsCpu, idle.own, idle.ownWakeups, idle.allegro);
        fflush(stdout);
        Xdotool(x, "key Escape");
        korba.Wait(20000);
    }

    printf("\nmedians of %d runs (idle windows of %.0f s):\n", runs, window);
    printf("start to the main menu's backdrop in a screenshot: %.2f s (screenshot polling adds up to ~0.05 s)\n",
        Median(firstFrame));
    printf("start to \"screen mainmenu stands\" (title, buttons, side buttons drawn): %.2f s, %.2f s CPU of the "
           "process by then\n",
        Median(stands), Median(standsCpu));
    printf("idle main menu, each thread of the process (wake-ups: voluntary and involuntary context "
           "switches):\n");
    for (const auto& [label, percents] : threadPercent)
        printf("  %-14s %-9s %6.2f %% of one core, %7.1f wake-ups a second\n", label.c_str(),
            threadAllegro[label] ? "Allegro's" : "", Median(percents), Median(threadWakeups[label]));
    printf("  %-24s %6.2f %% of one core, %7.1f wake-ups a second (goal: at most 2 %%)\n", "sum of own threads",
        Median(own), Median(ownWakeups));
    printf("  %-24s %6.2f %% of one core; the whole process %.2f %% (%.3f ms CPU per frame at 30 fps)\n",
        "Allegro's threads", Median(allegro), Median(own) + Median(allegro),
        (Median(own) + Median(allegro)) * 10.0 / 30.0);
    const auto watcher = threadWakeups.find("settings-save");
    if (watcher != threadWakeups.end())
        printf("settings watcher: %.1f wake-ups a second (goal: at most 1)\n", Median(watcher->second));
    return 0;
}
