// Starts the front end again and again on one machine and counts a start as
// good only once the front end reports "screen mainmenu stands" (the time to
// the backdrop's first pixels is printed beside it); scripts/
// startloop runs it beside its busy loops. The machine's first start, with
// the touch calibration a fresh machine asks for, is answered once before
// the loop, so that every counted start is a plain one. A start that ends
// before the main menu shows, ends by a signal other than the SIGTERM that
// stops it, or does not reach the menu in time stops the loop, and its
// output is shown.
//   startloop KORBA_PROGRAM [STARTS]
// Prints the starts, their median and longest time to the standing main
// menu, and the median time to its backdrop.
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "MenuStart.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Program;
using testsupport::Screenshot;

constexpr int kMenuTimeoutMs = 60000;

// Set by SIGINT or SIGTERM: the loop ends at once and still stops the
// program, its X server and removes its machine.
volatile std::sig_atomic_t g_stop = 0;

// The last lines of a start's output, for a failure.
void ShowTail(const std::string& path, size_t lines = 40)
{
    const std::string text = testsupport::ReadText(path);
    size_t from = text.size();
    for (size_t n = 0; n <= lines && from > 0;)
        if (text[--from] == '\n') ++n;
    fprintf(stderr, "%s\n", text.substr(from).c_str());
}

// Stops a start that reached the menu; false when it ended any other way
// than by that SIGTERM or a clean exit.
bool StopCleanly(Program& korba, std::string& how)
{
    korba.Signal(SIGTERM);
    const int status = korba.Wait(20000);
    if (status == -1 && korba.EndSignal() == 0) {
        how = "did not end within 20 s of SIGTERM";
        korba.Stop();
        return false;
    }
    if (korba.EndSignal() != 0 && korba.EndSignal() != SIGTERM) {
        how = "ended by signal " + std::to_string(korba.EndSignal());
        return false;
    }
    if (korba.EndSignal() == 0 && status != 0) {
        how = "exited with status " + std::to_string(status);
        return false;
    }
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: startloop KORBA_PROGRAM [STARTS]\n");
        return 2;
    }
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    const std::string korbaBin = argv[1];
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    testsupport::TestMachine machine("korba-startloop");
    testsupport::XServer x;
    if (!machine.Ok() || !x.Ok()) {
        fprintf(stderr, "startloop: no machine or no Xvfb\n");
        return 2;
    }
    const std::string root = machine.Root();
    testsupport::Backdrop menu, calibration;
    if (!testsupport::LoadMainMenuBackdrop(menu, root) || !testsupport::LoadCalibrationBackdrop(calibration, root)) {
        fprintf(stderr, "startloop: cannot read the backdrops\n");
        return 2;
    }
    // stdbuf makes the program's output line by line, so that a start
    // killed by a fault still shows what it printed last; the sanitizer must
    // then accept a library before it.
    const std::vector<std::string> run = {"stdbuf", "-oL", "-eL", korbaBin, "W"};
    const std::string report = root + "/report.log";
    const std::vector<std::string> env = {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log",
        "KORBA_REPORT=" + report, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"};
    Screenshot shot;
    {
        const std::string out = root + "/first.txt";
        Program first(x, run, env, out);
        const bool calibrated = testsupport::WaitForScreen(
                                    x, shot, [&](const Screenshot& s) { return calibration.Shown(s); }, kMenuTimeoutMs)
            && testsupport::AnswerCalibration(x, root + "/audio.log")
            && testsupport::WaitForScreen(
                x, shot, [&](const Screenshot& s) { return menu.Shown(s); }, kMenuTimeoutMs);
        std::string how;
        if (!calibrated || !StopCleanly(first, how)) {
            fprintf(stderr, "startloop: the first start with its calibration failed%s%s\n", how.empty() ? "" : ": ",
                how.c_str());
            ShowTail(out);
            return 1;
        }
    }

    std::vector<double> toMenu, toBackdrop;
    for (int i = 1; i <= starts; ++i) {
        if (g_stop) {
            fprintf(stderr, "startloop: stopped after %d starts\n", i - 1);
            return 1;
        }
        const std::string out = root + "/start.txt";
        std::remove(out.c_str());
        std::remove(report.c_str());
        const auto begin = Clock::now();
        Program korba(x, run, env, out);
        // A start counts once the front end says its main menu stands; the
        // backdrop's first pixels (screenshots back to back, give or take
        // one shot) are reported beside it.
        const testsupport::MenuStartTimes start
            = testsupport::WatchMenuStart(x, shot, menu, korba, report, begin, kMenuTimeoutMs, &g_stop);
        const bool up = start.stands >= 0;
        if (g_stop) {
            fprintf(stderr, "startloop: stopped after %d starts\n", i - 1);
            return 1;
        }
        std::string how;
        if (!up) {
            if (korba.Running()) {
                how = "no main menu within " + std::to_string(kMenuTimeoutMs / 1000) + " s";
                korba.Stop();
            } else if (korba.EndSignal() != 0) {
                how = "ended by signal " + std::to_string(korba.EndSignal()) + " before the main menu";
            } else {
                how = "exited with status " + std::to_string(korba.Wait(0)) + " before the main menu";
            }
        }
        if (!up || !StopCleanly(korba, how)) {
            fprintf(stderr, "startloop: start %d of %d failed: %s\n", i, starts, how.c_str());
            ShowTail(out);
            return 1;
        }
        toMenu.push_back(start.stands);
        if (start.backdrop >= 0) toBackdrop.push_back(start.backdrop);
    }
    printf("startloop: %d starts, none crashed; time to \"screen mainmenu stands\": median %.2f s, longest %.2f s; "
           "to the backdrop's first pixels: median %.2f s\n",
        starts, Median(toMenu), *std::max_element(toMenu.begin(), toMenu.end()), Median(toBackdrop));
    return 0;
}
