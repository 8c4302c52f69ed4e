// A tournament league at three sizes side by side: for 1,000, 10,000 and
// 100,000 players (tables laid out by tools/tourneyseed, 4 score records a
// player) it measures, on one machine laid out for the run inside a private
// Xvfb:
//  - seeding: tourneyseed's CPU (and wall) time;
//  - the start: korba W to its report line "screen mainmenu stands" (title,
//    buttons and side buttons drawn), wall time and the process's CPU by
//    then, after one warm-up start (the first start of a machine writes its
//    caches); the same with tournaments off is measured before the seeding;
//  - a whole service call: rallycall against the stand-in service's
//    whole-call script (run in a thread of this program), the process's
//    whole CPU (its own start-up included; a refused call's CPU is printed
//    beside it), with the tables put back as seeded before each call.
// Each figure is the median of the runs; the table gives each step's ratio.
//   build-rel/bin/LeagueBench [RUNS]      (default 3)
// Use a Release build without sanitizers; on a shared host read the CPU
// columns, and say what the load was.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FrontEndScreens.h"
#include "LoopbackPorts.h"
#include "MenuStart.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ChildrenCpu()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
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

bool Shell(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
}

struct Figures {
    double seedCpu = -1, seedWall = -1;
    double standWall = -1, standCpu = -1;
    double callCpu = -1, callWall = -1;
    double refusedCpu = -1; // rallycall refused by a closed port: its start and end, and the retries
};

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

    // Median wall and CPU seconds to the standing main menu.
    bool Start(double& wall, double& cpu)
    {
        std::vector<double> walls, cpus;
        testsupport::Screenshot shot;
        for (int r = 0; r <= runs_; ++r) {
            RestoreTables();
            std::remove(Report().c_str());
            const auto begin = Clock::now();
            testsupport::Program korba(x_, {KORBA_BIN, "W"}, env_, root_ + "/start.txt");
            const testsupport::MenuStartTimes t
                = testsupport::WatchMenuStart(x_, shot, menu_, korba, Report(), begin, 60000);
            korba.Stop();
            if (t.stands < 0) {
                fprintf(stderr, "no \"screen mainmenu stands\"; the front end's output:\n%s\n",
                    testsupport::ReadText(root_ + "/start.txt").c_str());
                return false;
            }
            if (r == 0) continue; // the warm-up
            walls.push_back(t.stands);
            cpus.push_back(t.standsCpu);
        }
        wall = Median(walls);
        cpu = Median(cpus);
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
    printf("%-44s", what);
    for (size_t i = 0; i < f.size(); ++i) printf(" %9.3f %s", f[i].*field, unit);
    for (size_t i = 1; i < f.size(); ++i)
        printf("   x%.1f", f[i - 1].*field > 0 ? f[i].*field / (f[i - 1].*field) : 0.0);
    printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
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
    double offWall = -1, offCpu = -1;
    if (!league.Start(offWall, offCpu)) {
        fprintf(stderr, "the main menu did not stand (tournaments off)\n");
        return 1;
    }
    printf("tournaments off: start to the standing main menu %.3f s (%.3f s CPU)\n", offWall, offCpu);
    fflush(stdout);
    std::vector<Figures> all;
    for (int players : sizes) {
        Figures f;
        if (!league.Seed(players, f)) {
            fprintf(stderr, "tourneyseed failed for %d players\n", players);
            return 1;
        }
        if (!league.Start(f.standWall, f.standCpu)) {
            fprintf(stderr, "the main menu did not stand at %d players\n", players);
            return 1;
        }
        if (!league.Call(f)) {
            fprintf(stderr, "the whole call failed at %d players\n", players);
            return 1;
        }
        printf("%d players: seeding %.2f s CPU (%.2f s); start %.3f s (%.3f s CPU); call %.2f s CPU (%.2f s)\n",
            players, f.seedCpu, f.seedWall, f.standWall, f.standCpu, f.callCpu, f.callWall);
        fflush(stdout);
        all.push_back(f);
    }
    printf(
        "\nmedians of %d runs              %12s %12s %12s   ratios of each step\n", runs, "1,000", "10,000", "100,000");
    Row("a whole service call, CPU", all, &Figures::callCpu, "s");
    Row("a whole service call, wall", all, &Figures::callWall, "s");
    Row("rallycall refused (start, retries, end), CPU", all, &Figures::refusedCpu, "s");
    Row("start to the standing main menu, wall", all, &Figures::standWall, "s");
    Row("start to the standing main menu, CPU", all, &Figures::standCpu, "s");
    Row("seeding the tables, CPU", all, &Figures::seedCpu, "s");
    Row("seeding the tables, wall", all, &Figures::seedWall, "s");
    return 0;
}
