// The league's nightly call at three sizes: for 1,000, 10,000 and 100,000
// players (tables laid out by tools/tourneyseed) the stand-in service plays
// a call whose rankings cover every player of the running tournaments (five
// ranking lines a player: three groups of one, two of the other), and
// rallycall, the machine's own call, answers it under a private Xvfb. For
// each size it prints the whole call (rallycall's start to its end, wall
// and CPU), the ranking exchange alone (the service's first ranking packet
// to the last one's acknowledgement), the commit (the goodbye answered to
// the call's end: tables synced, copies removed, data snapshot, and the
// 3.5 s closing pause of a call that shows its status box), the cost
// of one ranking line, and each step's ratio. The tables are put back as
// seeded before each call.
//   build-rel/bin/RankingCallBench [RUNS] [--sizes N,N,..] [--rallycall PATH]
//                                  [--keep DIR]
// --rallycall times another build's rallycall against the same tables;
// --keep copies each size's database folder after the last call to
// DIR/<players> (to compare the resulting tables of two builds byte for
// byte). Use a Release build without sanitizers and say what the load was.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchFigures.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "SeededRankings.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using bench::ChildrenCpu;
using bench::Median;
using bench::Shell;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Figures {
    int players = 0;
    size_t lines = 0;
    double callWall = -1, callCpu = -1, rankWall = -1, commitWall = -1;
    double perLineUs = -1, perLineWholeUs = -1;
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    std::vector<int> sizes = {1000, 10000, 100000};
    std::string rallycall = RALLYCALL_BIN, keep;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            for (std::string n; std::getline(list, n, ',');) sizes.push_back(std::atoi(n.c_str()));
        } else if (a == "--rallycall" && i + 1 < argc) {
            rallycall = argv[++i];
        } else if (a == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    testsupport::TestMachine machine("korba-rankcall");
    testsupport::XServer x;
    if (!machine.Ok() || !x.Ok()) {
        fprintf(stderr, "no machine or no Xvfb\n");
        return 2;
    }
    const std::string root = machine.Root(), db = root + "/var/orvel/rallyvanta/database";
    setenv("KORBA_ROOT", root.c_str(), 1);
    const std::vector<std::string> env = {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log"};
    std::vector<Figures> all;
    for (int players : sizes) {
        Figures f;
        f.players = players;
        // One clock for every run, so two builds get the same tables.
        const std::string seed = std::string(TOURNEYSEED_BIN) + " --now 1765000000 --players " + std::to_string(players)
            + " >'" + root + "/seed.txt' 2>&1";
        if (!Shell("KORBA_ROOT='" + root + "' " + seed)) {
            fprintf(stderr, "tourneyseed failed for %d players\n", players);
            return 1;
        }
        const std::vector<RankingLine> lines = RunningTournamentRankings();
        f.lines = lines.size();
        const std::string script = RankingsCallScript(lines);
        Shell("rm -rf '" + db + ".seeded' && cp -a '" + db + "' '" + db + ".seeded'");
        std::vector<double> walls, cpus, ranks, commits;
        for (int r = 0; r < runs; r++) {
            Shell("rm -rf '" + db + "' && cp -a '" + db + ".seeded' '" + db + "'");
            ScriptedService service(0);
            if (!service.Listening()) return 2;
            bool ok = false;
            std::thread serve([&] { ok = service.Run(script, 600000); });
            const double cpu0 = ChildrenCpu();
            const auto begin = Clock::now();
            int status;
            {
                testsupport::Program call(
                    x, {rallycall, "-a", "127.0.0.1", "-p", std::to_string(service.Port())}, env, root + "/call.txt");
                status = call.Wait(3600000);
            }
            const auto end = Clock::now();
            serve.join();
            const std::string out = testsupport::ReadText(root + "/call.txt");
            const std::vector<Clock::time_point> marks = service.Marks();
            if (!ok || status != 0 || out.find("error=0") == std::string::npos || marks.size() < 3) {
                for (const std::string& e : service.Failures()) fprintf(stderr, "service: %s\n", e.c_str());
                fprintf(stderr, "the call failed at %d players:\n%s\n", players, out.c_str());
                return 1;
            }
            walls.push_back(Seconds(end - begin));
            cpus.push_back(ChildrenCpu() - cpu0);
            // Marks: before the first ranking packet, after each one's
            // acknowledgement, after the goodbye's answer.
            ranks.push_back(Seconds(marks[marks.size() - 2] - marks[0]));
            commits.push_back(Seconds(end - marks.back()));
        }
        f.callWall = Median(walls);
        f.callCpu = Median(cpus);
        f.rankWall = Median(ranks);
        f.commitWall = Median(commits);
        f.perLineUs = f.lines ? f.rankWall / double(f.lines) * 1e6 : -1;
        f.perLineWholeUs = f.lines ? f.callWall / double(f.lines) * 1e6 : -1;
        if (!keep.empty())
            Shell("mkdir -p '" + keep + "' && rm -rf '" + keep + "/" + std::to_string(players) + "' && cp -a '" + db
                + "' '" + keep + "/" + std::to_string(players) + "'");
        printf("%d players, %zu ranking lines: call %.2f s (%.2f s CPU), rankings %.2f s (%.1f us a line), commit to "
               "the end %.2f s; load %s\n",
            players, f.lines, f.callWall, f.callCpu, f.rankWall, f.perLineUs, f.commitWall, Load().c_str());
        fflush(stdout);
        all.push_back(f);
    }
    printf("\nmedians of %d runs (load now %s)\n%-36s", runs, Load().c_str(), "players");
    for (const Figures& f : all) printf(" %12d", f.players);
    printf("   ratios of each step\n");
    auto row = [&](const char* what, double Figures::*field, const char* unit) {
        printf("%-36s", what);
        for (const Figures& f : all) printf(" %9.3f %s", f.*field, unit);
        for (size_t i = 1; i < all.size(); ++i)
            printf("   x%.1f", all[i - 1].*field > 0 ? all[i].*field / (all[i - 1].*field) : 0.0);
        printf("\n");
    };
    row("whole call, wall", &Figures::callWall, "s ");
    row("whole call, CPU", &Figures::callCpu, "s ");
    row("ranking exchange, wall", &Figures::rankWall, "s ");
    row("goodbye to the end (3.5 s pause in)", &Figures::commitWall, "s ");
    row("one ranking line (exchange)", &Figures::perLineUs, "us");
    row("one ranking line (whole call)", &Figures::perLineWholeUs, "us");
    return 0;
}
