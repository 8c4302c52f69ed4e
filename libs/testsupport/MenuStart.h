// A start of the front end timed to its main menu two ways: the first
// pixels of the main menu's backdrop in a screenshot, and the front end's
// own report line "screen mainmenu stands" (title, buttons and side buttons
// drawn and still), with the CPU the process had used when that line came.
// The start counters (startloop, MenuIdleBench) and the league benchmark
// share it.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "FrontEndScreens.h"
#include "ScreenTest.h"

namespace testsupport {

struct MenuStartTimes {
    double backdrop = -1;  // s from begin to the backdrop in a screenshot; -1 never seen
    double stands = -1;    // s from begin to the report's line; -1 never seen
    double standsCpu = -1; // s of CPU (user + system) of the process when the line was seen
};

// CPU seconds the process has used so far; -1 when it is gone.
inline double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The CLOCK_MONOTONIC milliseconds of the report's "screen mainmenu stands"
// line (the main menu says it once a visit, when it is complete: the first
// line is the start's); -1 when there is none yet.
inline double MainMenuStandsMs(const std::string& reportPath)
{
    std::ifstream in(reportPath);
    for (std::string line; std::getline(in, line);)
        if (line.find(" screen mainmenu stands") != std::string::npos) return std::atof(line.c_str());
    return -1;
}

// Watches a start that began at `begin` (steady_clock, which is
// CLOCK_MONOTONIC here) until both signs were seen, the program ended or
// timeoutMs passed. The report is read between screenshots, so the line's
// own time stamp gives its time exactly and the CPU is read within a shot.
inline MenuStartTimes WatchMenuStart(const XServer& x, Screenshot& shot, const Backdrop& menu, Program& korba,
    const std::string& reportPath, std::chrono::steady_clock::time_point begin, int timeoutMs,
    const volatile int* stop = nullptr)
{
    using Clock = std::chrono::steady_clock;
    MenuStartTimes t;
    const double beginMs = std::chrono::duration<double, std::milli>(begin.time_since_epoch()).count();
    // Once the menu stands its backdrop is on the screen or hidden for good
    // (a side button over the probed points): a few more shots decide.
    Clock::time_point backdropDeadline = begin + std::chrono::milliseconds(timeoutMs);
    while ((t.backdrop < 0 || t.stands < 0) && korba.Running() && !(stop && *stop)
        && Clock::now() - begin < std::chrono::milliseconds(timeoutMs) && Clock::now() < backdropDeadline) {
        if (t.stands < 0) {
            const double ms = MainMenuStandsMs(reportPath);
            if (ms >= 0) {
                t.standsCpu = ProcessCpuSeconds(korba.Pid());
                t.stands = (ms - beginMs) / 1000.0;
                backdropDeadline = Clock::now() + std::chrono::seconds(2);
            }
        }
        if (t.backdrop < 0 && shot.Take(x) && menu.Shown(shot))
            t.backdrop = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    return t;
}

// The CLOCK_MONOTONIC milliseconds of the first report line at or after
// fromMs that holds `text`; -1 when there is none yet.
inline double ReportLineMs(const std::string& reportPath, const std::string& text, double fromMs = 0)
{
    std::ifstream in(reportPath);
    for (std::string line; std::getline(in, line);) {
        if (line.find(text) == std::string::npos) continue;
        const double ms = std::atof(line.c_str());
        if (ms >= fromMs) return ms;
    }
    return -1;
}

struct FirstTapTimes {
    double stands = -1; // ms (CLOCK_MONOTONIC) of "screen mainmenu stands"; -1 never seen
    double taken = -1;  // ms of the first " taken by " line after it; -1 none
    int taps = 0;       // taps made until then
};

// A player's tap on a menu that has just come up: waits for the report's
// "screen mainmenu stands", then at once presses (px, py) for holdMs and
// lets go, and taps again every `everyMs` (at most maxTaps taps) until the
// program says a touch was taken, or timeoutMs passed since the stand.
inline FirstTapTimes TapOnceTheMenuStands(const XServer& x, Program& korba, const std::string& reportPath, int px,
    int py, int holdMs, int everyMs, int maxTaps, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    FirstTapTimes t;
    const std::string display = "DISPLAY=" + x.Display() + " xdotool ";
    char hold[32];
    snprintf(hold, sizeof hold, "%.3f", holdMs / 1000.0);
    for (auto end = Clock::now() + std::chrono::seconds(120); t.stands < 0 && korba.Running() && Clock::now() < end;
         usleep(1000))
        t.stands = MainMenuStandsMs(reportPath);
    if (t.stands < 0) return t;
    // The move goes with the press: the program learns where the pointer is
    // only from events its window receives.
    const std::string tap = display + "mousemove " + std::to_string(px) + " " + std::to_string(py)
        + " mousedown 1 sleep " + hold + " mouseup 1";
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (t.taken < 0 && t.taps < maxTaps && korba.Running() && Clock::now() < end) {
        if (system(tap.c_str()) != 0) return t;
        ++t.taps;
        const auto next = Clock::now() + std::chrono::milliseconds(everyMs);
        while (t.taken < 0 && Clock::now() < next) {
            t.taken = ReportLineMs(reportPath, " taken by ", t.stands);
            if (t.taken < 0) usleep(2000);
        }
    }
    return t;
}

} // namespace testsupport
