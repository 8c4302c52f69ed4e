// A tournament league at three sizes side by side: for 1,000, 10,000 and
// 100,000 players (tables laid out by tools/tourneyseed, 4 score records a
// player) it measures, on one machine laid out for the run inside a private
// Xvfb:
//  - seeding: tourneyseed's CPU (and wall) time;
//  - the start: korba W to the main menu's report line "screen mainmenu
//    stands" (title, buttons and side buttons drawn and still; the "start
//    cpu" line comes just before it): wall time, the
//    CPU the program says it had used then (all threads) beside the CPU read
//    from /proc when this program saw the line,
//    and the work behind it that a busy host does not change (texts fitted,
//    measured afresh and kept from the last start, measurements, bytes
//    read); after one warm-up start that finds no kept text fits (its CPU is
//    the "first start" row). The same with tournaments off is measured
//    before the seeding. One more start per size runs under /usr/bin/time and
//    is stopped (SIGINT) as soon as the menu stands: the program's own CPU at
//    the stand, the kernel's account read from /proc at the stop (the two
//    agree within its 10 ms tick) and /usr/bin/time's CPU and wall of the
//    whole run (which adds what ran after the stand: the ranking trees, the
//    orderly stop);
//  - a whole service call: rallycall against the stand-in service's
//    whole-call script (run in a thread of this program), the process's
//    whole CPU (its own start-up included; a refused call's CPU is printed
//    beside it), with the tables put back as seeded before each call.
// Each figure is the median of the runs; the table gives each step's ratio.
//  - a player's first tap: from the launch (and from the stand) to the
//    first 60 ms tap on the options button that the program says it took,
//    tapping from the instant the menu stands and again every 300 ms, and
//    the main thread's longest frame in the 5 s after the stand (the
//    program's frame watch, KORBA_FRAME_WATCH);
//  - a player's tap on TOURNAMENT: the same tap on the side bar's tournament
//    door from the instant the menu stands, and the time from the tap the
//    program took to its wait sign ("wait shown for tournmenu") and to the
//    tournament menu's "screen tournmenu stands" (the screen change waits
//    for the ranking trees the start left to their thread).
//   build-rel/bin/LeagueBench [RUNS] [--no-call]      (default 3; --no-call
//   leaves out the service calls)
// Use a Release build without sanitizers; on a shared host read the CPU
// columns, and say what the load was.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchFigures.h"
#include "FrontEndScreens.h"
#include "LoopbackPorts.h"
#include "MenuStart.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using bench::ChildrenCpu;
using bench::Median;
using bench::Shell;

using Clock = std::chrono::steady_clock;

// The program's own "start cpu ..." line, written as its main menu stands.
struct StartWork {
    double ms = -1;  // its time stamp (CLOCK_MONOTONIC)
    double cpu = -1; // s
    long texts = -1, measured = -1, kept = -1, measures = -1, faults = -1;
    long long bytes = -1;
};

StartWork ReadStartWork(const std::string& report)
{
    StartWork w;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" start cpu ");
        if (at == std::string::npos) continue;
        double cpuMs = -1;
        if (std::sscanf(line.c_str() + at,
                " start cpu %lf ms, %ld texts fitted (%ld measured, %ld kept), %ld measures, %lld bytes read, %ld page "
                "faults",
                &cpuMs, &w.texts, &w.measured, &w.kept, &w.measures, &w.bytes, &w.faults)
            == 7) {
            w.ms = std::atof(line.c_str());
            w.cpu = cpuMs / 1000.0;
        }
        break;
    }
    return w;
}

struct Timed {
    double wall = -1, cpu = -1;
    int status = -1;
};

// Runs a program to its end; its CPU comes from the children's account.
Timed RunTimed(const testsupport::XServer& x, const std::vector<std::string>& argv, const std::vector<std::string>& env,
    const std::string& out, int timeoutMs)
{
    Timed t;
    const double cpu0 = ChildrenCpu();
    const auto begin = Clock::now();
    testsupport::Program p(x, argv, env, out);
    t.status = p.Wait(timeoutMs);
    t.wall = std::chrono::duration<double>(Clock::now() - begin).count();
    t.cpu = ChildrenCpu() - cpu0;
    return t;
}

struct Figures {
    double seedCpu = -1, seedWall = -1;
    double standWall = -1, standCpu = -1;
    double ownCpu = -1, coldCpu = -1; // the program's own, warm and with no kept fits
    StartWork work, coldWork;
    double outsideCpu = -1, outsideWall = -1, outsideOwn = -1, outsideProc = -1;
    double callCpu = -1, callWall = -1;
    double refusedCpu = -1; // rallycall refused by a closed port: its start and end, and the retries
    // A player's 60 ms tap on the options button from the moment the menu
    // stands, again every 300 ms until one is taken.
    double tapTaken = -1;      // s from the launch to the first tap taken
    double tapAfterStand = -1; // s from "screen mainmenu stands" to it
    double tapsNeeded = -1;
    double longestFrame = -1; // ms: the main thread's longest frame in the 5 s after the stand
    // A tap on the tournament door from the moment the menu stands.
    double tournWaitShown = -1; // s from the tap taken to the wait sign; -1 when none was shown
    double tournStands = -1;    // s from the tap taken to the tournament menu standing
    double tournTapAfterStand = -1;
};

// The frame watch's line: "frames <n> in <ms> ms, longest <ms> ms".
double LongestFrameMs(const std::string& report)
{
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" frames ");
        int frames = 0;
        double span = 0, longest = -1;
        if (at != std::string::npos
            && std::sscanf(line.c_str() + at, " frames %d in %lf ms, longest %lf ms", &frames, &span, &longest) == 3)
            return longest;
    }
    return -1;
}

class League {
public:
    League(const testsupport::XServer& x, const std::string& root, int runs) : x_(x), root_(root), runs_(runs)
    {
        env_ = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", "KORBA_REPORT=" + Report()};
        db_ = root_ + "/var/orvel/rallyvanta/database";
    }
    std::string Report() const { return root_ + "/report.log"; }

    // The first start of a fresh machine (it writes its caches): the touch
    // calibration is laid down beforehand as the window modes store it, and
    // answered on the screen should the machine ask all the same.
    bool FirstStart()
    {
        testsupport::Backdrop calibration;
        if (!testsupport::LoadMainMenuBackdrop(menu_, root_)
            || !testsupport::LoadCalibrationBackdrop(calibration, root_))
            return false;
        testsupport::WriteText(root_ + "/var/config/touch.dat", "1\n0\n1\n0\n");
        testsupport::Screenshot shot;
        std::remove(Report().c_str());
        testsupport::Program first(x_, {KORBA_BIN, "W"}, env_, root_ + "/first.txt");
        bool ok = false;
        for (auto end = Clock::now() + std::chrono::seconds(90); !ok && first.Running() && Clock::now() < end;) {
            ok = testsupport::MainMenuStandsMs(Report()) >= 0;
            if (!ok && shot.Take(x_) && calibration.Shown(shot))
                testsupport::AnswerCalibration(x_, root_ + "/audio.log");
        }
        first.Stop();
        if (!ok) fprintf(stderr, "%s\n", testsupport::ReadText(root_ + "/first.txt").c_str());
        return ok;
    }

    // Median wall and CPU seconds to the standing main menu; the warm-up
    // start first forgets the kept text fits.
    bool Start(Figures& f)
    {
        std::vector<double> walls, cpus, own;
        for (int r = 0; r <= runs_; ++r) {
            RestoreTables();
            if (r == 0) std::remove((root_ + "/var/orvel/textfit.cache").c_str());
            std::remove(Report().c_str());
            const auto begin = Clock::now();
            const double beginMs = std::chrono::duration<double, std::milli>(begin.time_since_epoch()).count();
            testsupport::Program korba(x_, {KORBA_BIN, "W"}, env_, root_ + "/start.txt");
            // The "start" line comes with "screen mainmenu stands", once the
            // menu's title, buttons and side buttons are drawn and still.
            // The report is read every 2 ms, so /proc is read within a few
            // ms of it.
            StartWork w;
            for (auto end = Clock::now() + std::chrono::seconds(60); w.cpu < 0 && Clock::now() < end && korba.Running();
                 usleep(2000))
                w = ReadStartWork(Report());
            const double proc = testsupport::ProcessCpuSeconds(korba.Pid());
            korba.Stop();
            if (w.cpu < 0) {
                fprintf(stderr, "no \"start cpu\" and \"screen mainmenu stands\"; the front end's output:\n%s\n",
                    testsupport::ReadText(root_ + "/start.txt").c_str());
                return false;
            }
            if (r == 0) { // the warm-up
                f.coldCpu = w.cpu;
                f.coldWork = w;
                continue;
            }
            walls.push_back((w.ms - beginMs) / 1000.0);
            cpus.push_back(proc);
            own.push_back(w.cpu);
            f.work = w;
        }
        f.standWall = Median(walls);
        f.standCpu = Median(cpus);
        f.ownCpu = Median(own);
        return OutsideStart(f);
    }

    // One start under /usr/bin/time, stopped (SIGINT, the program's own
    // orderly stop) as soon as its main menu stands.
    bool OutsideStart(Figures& f)
    {
        RestoreTables();
        std::remove(Report().c_str());
        const std::string timeFile = root_ + "/time.txt";
        std::remove(timeFile.c_str());
        const auto begin = Clock::now();
        testsupport::Program timed(
            x_, {"/usr/bin/time", "-f", "%e %U %S", "-o", timeFile, KORBA_BIN, "W"}, env_, root_ + "/start.txt");
        pid_t korba = -1;
        StartWork w;
        for (auto end = Clock::now() + std::chrono::seconds(60); Clock::now() < end && timed.Running();) {
            if (korba < 0) {
                std::ifstream children(
                    "/proc/" + std::to_string(timed.Pid()) + "/task/" + std::to_string(timed.Pid()) + "/children");
                children >> korba;
                if (!children) korba = -1;
            }
            w = ReadStartWork(Report());
            if (w.cpu >= 0 && korba > 0) {
                f.outsideProc = testsupport::ProcessCpuSeconds(korba);
                kill(korba, SIGINT);
                break;
            }
            usleep(2000);
        }
        if (timed.Wait(60000) == -1) timed.Stop();
        double wall = -1, user = -1, sys = -1;
        std::ifstream in(timeFile);
        for (std::string line; std::getline(in, line);)
            if (std::sscanf(line.c_str(), "%lf %lf %lf", &wall, &user, &sys) == 3) break;
        if (w.cpu < 0 || user < 0) {
            fprintf(stderr, "the start under /usr/bin/time gave no figures:\n%s\n%s\n",
                testsupport::ReadText(timeFile).c_str(), testsupport::ReadText(root_ + "/start.txt").c_str());
            return false;
        }
        const double beginMs = std::chrono::duration<double, std::milli>(begin.time_since_epoch()).count();
        f.outsideOwn = w.cpu;
        f.outsideCpu = user + sys;
        f.outsideWall = wall;
        printf("  outside check: the program says %.3f s CPU at its stand (%.3f s after the launch); /proc said "
               "%.3f s at the stop; /usr/bin/time %.2f s CPU, %.2f s wall for the whole run to its end\n",
            w.cpu, (w.ms - beginMs) / 1000.0, f.outsideProc, f.outsideCpu, f.outsideWall);
        return true;
    }

    // Starts to a player's first tap taken (a real tap through xdotool on
    // the options button, pressed 60 ms, from the instant the menu stands),
    // and the main thread's longest frame in the 5 s after the stand
    // (KORBA_FRAME_WATCH); medians of the runs.
    bool FirstTap(Figures& f)
    {
        std::vector<double> taken, after, taps, longest;
        std::vector<std::string> env = env_;
        env.push_back("KORBA_FRAME_WATCH=5000");
        for (int r = 0; r < runs_; ++r) {
            RestoreTables();
            std::remove(Report().c_str());
            const auto begin = Clock::now();
            const double beginMs = std::chrono::duration<double, std::milli>(begin.time_since_epoch()).count();
            testsupport::Program korba(x_, {KORBA_BIN, "W"}, env, root_ + "/tap.txt");
            const testsupport::FirstTapTimes t
                = testsupport::TapOnceTheMenuStands(x_, korba, Report(), 62, 83, 60, 300, 100, 30000);
            double frame = -1;
            for (auto end = Clock::now() + std::chrono::seconds(15); frame < 0 && korba.Running() && Clock::now() < end;
                 usleep(20000))
                frame = LongestFrameMs(Report());
            korba.Stop();
            if (t.taken < 0 || frame < 0) {
                fprintf(stderr, "no tap taken or no frame watch (stand %.0f, taps %d); the front end's output:\n%s\n",
                    t.stands, t.taps, testsupport::ReadText(root_ + "/tap.txt").c_str());
                return false;
            }
            taken.push_back((t.taken - beginMs) / 1000.0);
            after.push_back((t.taken - t.stands) / 1000.0);
            taps.push_back(t.taps);
            longest.push_back(frame);
        }
        f.tapTaken = Median(taken);
        f.tapAfterStand = Median(after);
        f.tapsNeeded = Median(taps);
        f.longestFrame = Median(longest);
        return true;
    }

    // A tap on the right side bar's tournament door (532 + 13, 138 + 11;
    // 96 x 80) from the instant the menu stands, again every 300 ms until one
    // is taken; then the wait sign and the tournament menu standing, timed
    // from the tap taken by the report's own stamps; medians of the runs.
    bool TournamentTap(Figures& f)
    {
        std::vector<double> shown, stands, after;
        for (int r = 0; r < runs_; ++r) {
            RestoreTables();
            std::remove(Report().c_str());
            testsupport::Program korba(x_, {KORBA_BIN, "W"}, env_, root_ + "/tourn.txt");
            const testsupport::FirstTapTimes t
                = testsupport::TapOnceTheMenuStands(x_, korba, Report(), 593, 189, 60, 300, 100, 30000);
            double menu = -1;
            for (auto end = Clock::now() + std::chrono::seconds(120);
                 t.taken >= 0 && menu < 0 && korba.Running() && Clock::now() < end; usleep(2000))
                menu = testsupport::ReportLineMs(Report(), " screen tournmenu stands", t.taken);
            const double sign = testsupport::ReportLineMs(Report(), " wait shown for tournmenu", t.taken);
            const bool door = testsupport::ReportLineMs(Report(), " taken by RALVOButton", t.stands) >= 0;
            korba.Stop();
            if (t.taken < 0 || menu < 0 || !door) {
                fprintf(stderr,
                    "the tournament door's tap or the tournament menu never came (stand %.0f, taps %d); "
                    "the front end's output:\n%s\n",
                    t.stands, t.taps, testsupport::ReadText(root_ + "/tourn.txt").c_str());
                return false;
            }
            stands.push_back((menu - t.taken) / 1000.0);
            shown.push_back(sign >= 0 ? (sign - t.taken) / 1000.0 : -1);
            after.push_back((t.taken - t.stands) / 1000.0);
        }
        f.tournStands = Median(stands);
        f.tournWaitShown = Median(shown);
        f.tournTapAfterStand = Median(after);
        return true;
    }

    bool Seed(int players, Figures& f)
    {
        Shell("rm -rf '" + db_ + ".seeded'");
        const Timed t
            = RunTimed(x_, {TOURNEYSEED_BIN, "--players", std::to_string(players)}, env_, root_ + "/seed.txt", 3600000);
        if (t.status != 0) return false;
        f.seedCpu = t.cpu;
        f.seedWall = t.wall;
        return Shell("cp -a '" + db_ + "' '" + db_ + ".seeded'");
    }

    bool Call(Figures& f)
    {
        std::vector<double> cpus, walls;
        double refused = -1;
        for (int r = 0; r <= runs_; ++r) {
            RestoreTables();
            if (r == 0) {
                // Nobody listens on this port: the program's start and end.
                int port = 0;
                {
                    testsupport::LoopbackListener gone;
                    port = gone.port;
                }
                const Timed t = RunTimed(x_, {RALLYCALL_BIN, "-a", "127.0.0.1", "-p", std::to_string(port)}, env_,
                    root_ + "/refused.txt", 120000);
                refused = t.cpu;
                continue;
            }
            ScriptedService service(0);
            if (!service.Listening()) return false;
            bool ok = false;
            std::thread serve([&] { ok = service.Run(WholeCallScript(), 600000); });
            const Timed t = RunTimed(x_, {RALLYCALL_BIN, "-a", "127.0.0.1", "-p", std::to_string(service.Port())}, env_,
                root_ + "/call.txt", 900000);
            serve.join();
            if (!ok || testsupport::ReadText(root_ + "/call.txt").find("error=0") == std::string::npos) {
                for (const std::string& e : service.Failures()) fprintf(stderr, "service: %s\n", e.c_str());
                return false;
            }
            cpus.push_back(t.cpu);
            walls.push_back(t.wall);
        }
        f.callCpu = Median(cpus);
        f.refusedCpu = refused;
        f.callWall = Median(walls);
        return true;
    }

private:
    void RestoreTables()
    {
        struct stat st;
        if (stat((db_ + ".seeded").c_str(), &st) == 0)
            Shell("rm -rf '" + db_ + "' && cp -a '" + db_ + ".seeded' '" + db_ + "'");
    }
    const testsupport::XServer& x_;
    testsupport::Backdrop menu_;
    std::string root_, db_;
    int runs_;
    std::vector<std::string> env_;
};

void Row(const char* what, const std::vector<Figures>& f, double Figures::*field, const char* unit)
{
    printf("%-50s", what);
    for (size_t i = 0; i < f.size(); ++i) printf(" %9.3f %s", f[i].*field, unit);
    for (size_t i = 1; i < f.size(); ++i)
        printf("   x%.1f", f[i - 1].*field > 0 ? f[i].*field / (f[i - 1].*field) : 0.0);
    printf("\n");
}

template <class T>
void WorkRow(const char* what, const std::vector<Figures>& f, StartWork Figures::*work, T StartWork::*field)
{
    printf("%-50s", what);
    for (size_t i = 0; i < f.size(); ++i) printf(" %11lld", static_cast<long long>((f[i].*work).*field));
    printf("\n");
}

void PrintWork(const char* what, const StartWork& w)
{
    printf("%s: %ld texts fitted (%ld measured, %ld kept), %ld measures, %lld bytes read, %ld page faults\n", what,
        w.texts, w.measured, w.kept, w.measures, w.bytes, w.faults);
}

// The host's load, to be said beside CPU figures.
std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    bool calls = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-call")
            calls = false;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const int sizes[] = {1000, 10000, 100000};
    testsupport::TestMachine machine("korba-league");
    testsupport::XServer x;
    if (!machine.Ok() || !x.Ok()) {
        fprintf(stderr, "no machine or no Xvfb\n");
        return 2;
    }
    League league(x, machine.Root(), runs);
    if (!league.FirstStart()) {
        fprintf(stderr, "the first start with its calibration failed\n");
        return 1;
    }
    Figures off;
    if (!league.Start(off)) {
        fprintf(stderr, "the main menu did not stand (tournaments off)\n");
        return 1;
    }
    printf("tournaments off: start to the standing main menu %.3f s; CPU %.3f s by the program's own count (%.3f s "
           "read from /proc when seen; first start %.3f s); load %s\n",
        off.standWall, off.ownCpu, off.standCpu, off.coldCpu, Load().c_str());
    PrintWork("  the start's work", off.work);
    PrintWork("  the first start's work", off.coldWork);
    fflush(stdout);
    std::vector<Figures> all;
    for (int players : sizes) {
        Figures f;
        if (!league.Seed(players, f)) {
            fprintf(stderr, "tourneyseed failed for %d players\n", players);
            return 1;
        }
        if (!league.Start(f)) {
            fprintf(stderr, "the main menu did not stand at %d players\n", players);
            return 1;
        }
        if (!league.FirstTap(f)) {
            fprintf(stderr, "no tap was taken at %d players\n", players);
            return 1;
        }
        if (!league.TournamentTap(f)) {
            fprintf(stderr, "the tournament menu did not come at %d players\n", players);
            return 1;
        }
        if (calls && !league.Call(f)) {
            fprintf(stderr, "the whole call failed at %d players\n", players);
            return 1;
        }
        printf("%d players: seeding %.2f s CPU (%.2f s); start %.3f s (%.3f s CPU own, %.3f s from /proc, first "
               "start %.3f s); first tap taken %.3f s after the launch (%.3f s after the stand, %.0f taps), longest "
               "frame %.1f ms; call %.2f s CPU (%.2f s); load %s\n",
            players, f.seedCpu, f.seedWall, f.standWall, f.ownCpu, f.standCpu, f.coldCpu, f.tapTaken, f.tapAfterStand,
            f.tapsNeeded, f.longestFrame, f.callCpu, f.callWall, Load().c_str());
        printf("  tap on TOURNAMENT %.3f s after the stand: wait sign %.3f s after the tap, tournament menu stands "
               "%.3f s after it\n",
            f.tournTapAfterStand, f.tournWaitShown, f.tournStands);
        fflush(stdout);
        all.push_back(f);
    }
    printf("\nmedians of %d runs (load now %s)                 %12s %12s %12s   ratios of each step\n", runs,
        Load().c_str(), "1,000", "10,000", "100,000");
    Row("a whole service call, CPU", all, &Figures::callCpu, "s");
    Row("a whole service call, wall", all, &Figures::callWall, "s");
    Row("rallycall refused (start, retries, end), CPU", all, &Figures::refusedCpu, "s");
    Row("start to the standing main menu, wall", all, &Figures::standWall, "s");
    Row("start to the first tap taken (60 ms taps), wall", all, &Figures::tapTaken, "s");
    Row("  of it after the menu stood", all, &Figures::tapAfterStand, "s");
    Row("  taps until one was taken (one every 300 ms)", all, &Figures::tapsNeeded, " ");
    Row("main thread's longest frame, 5 s after the stand", all, &Figures::longestFrame, "ms");
    Row("tap on TOURNAMENT at the stand: to the wait sign", all, &Figures::tournWaitShown, "s");
    Row("tap on TOURNAMENT at the stand: to its menu standing", all, &Figures::tournStands, "s");
    Row("start to the standing main menu, CPU (own count)", all, &Figures::ownCpu, "s");
    Row("start to the standing main menu, CPU (/proc)", all, &Figures::standCpu, "s");
    Row("first start (no kept text fits), CPU (own count)", all, &Figures::coldCpu, "s");
    Row("outside check: own CPU at the stand", all, &Figures::outsideOwn, "s");
    Row("outside check: /usr/bin/time CPU to the end", all, &Figures::outsideCpu, "s");
    Row("outside check: /usr/bin/time wall to the end", all, &Figures::outsideWall, "s");
    WorkRow("start: texts fitted", all, &Figures::work, &StartWork::texts);
    WorkRow("start: texts measured afresh", all, &Figures::work, &StartWork::measured);
    WorkRow("start: measurements", all, &Figures::work, &StartWork::measures);
    WorkRow("start: bytes read", all, &Figures::work, &StartWork::bytes);
    WorkRow("start: page faults", all, &Figures::work, &StartWork::faults);
    WorkRow("first start: texts measured afresh", all, &Figures::coldWork, &StartWork::measured);
    WorkRow("first start: measurements", all, &Figures::coldWork, &StartWork::measures);
    Row("seeding the tables, CPU", all, &Figures::seedCpu, "s");
    Row("seeding the tables, wall", all, &Figures::seedWall, "s");
    return 0;
}
