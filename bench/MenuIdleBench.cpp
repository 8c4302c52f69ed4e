// The front end measured as it runs: korba in window mode on a machine laid
// out for the run, inside a private Xvfb.
//  - start to the first frame of the main menu (a second start, once the
//    first-start calibration is behind the machine), polled from screenshots;
//  - CPU time per frame of the idle main menu at 30 frames per second, from
//    the process's user + system time over ten seconds.
//   build/bin/MenuIdleBench
// Use the plain build (./demo builds one): the sanitizers would multiply the
// figures.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "MachinePaths.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestMachine.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Screenshot;

bool Xdotool(const testsupport::XServer& x, const std::string& args)
{
    return system(("DISPLAY=" + x.Display() + " xdotool " + args).c_str()) == 0;
}

// A backdrop at three places nothing covers, against the installed picture.
struct Marks {
    int at[3][2] = {{20, 300}, {620, 300}, {40, 420}};
    uint16_t values[3] = {};
    bool Load(const std::string& picture)
    {
        for (int i = 0; i < 3; ++i)
            if ((values[i] = testsupport::PicturePixel565(picture, at[i][0], at[i][1])) == 0) return false;
        return true;
    }
    bool Shown(const Screenshot& s) const
    {
        for (int i = 0; i < 3; ++i)
            if (!testsupport::Near565(s.Pixel565(at[i][0], at[i][1]), values[i])) return false;
        return true;
    }
};

double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

} // namespace

int main()
{
    testsupport::TestMachine machine("korba-menubench");
    testsupport::XServer x;
    if (!machine.Ok() || !x.Ok()) {
        fprintf(stderr, "no machine or no Xvfb\n");
        return 2;
    }
    const std::string root = machine.Root();
    const std::vector<std::string> env = {"KORBA_ROOT=" + root, "ASAN_OPTIONS=detect_leaks=0"};
    Marks menu, calibration;
    if (!menu.Load(root + machine::kMenuGraphicsFolder + "main/mainbkg.pcx")
        || !calibration.Load(root + machine::kCalibrationArtFolder + "touchbkg.pcx")) {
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
        testsupport::SleepMs(500);
        testsupport::Press(x, 80, 420, 800);
        testsupport::SleepMs(400);
        testsupport::Press(x, 560, 60, 800);
        testsupport::SleepMs(600);
        testsupport::Press(x, 600, 30, 200);
        if (!testsupport::WaitForScreen(
                x, shot, [&](const Screenshot& s) { return menu.Shown(s); }, 60000)) {
            fprintf(stderr, "no main menu after the calibration\n");
            return 1;
        }
        Xdotool(x, "key Escape");
        first.Wait(20000);
    }

    const auto begin = Clock::now();
    testsupport::Program korba(x, {KORBA_BIN, "W"}, env, root + "/second.txt");
    bool up = false;
    while (!up && Clock::now() - begin < std::chrono::seconds(60)) up = shot.Take(x) && menu.Shown(shot);
    const double toMenu = std::chrono::duration<double>(Clock::now() - begin).count();
    if (!up) {
        fprintf(stderr, "the main menu did not show\n");
        return 1;
    }
    testsupport::SleepMs(3000); // slide-ins and the first sparkle settle
    // The Program's pid is private; the only korba of this root is ours.
    FILE* p = popen(("pgrep -n -f '^" + std::string(KORBA_BIN) + " W$'").c_str(), "r");
    int pid = 0;
    if (!p || fscanf(p, "%d", &pid) != 1) pid = 0;
    if (p) pclose(p);
    if (pid <= 0) {
        fprintf(stderr, "cannot find the running front end\n");
        return 1;
    }
    const double seconds = 10.0;
    const double cpu0 = CpuSeconds(pid);
    const auto t0 = Clock::now();
    testsupport::SleepMs(static_cast<int>(seconds * 1000));
    const double cpu1 = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double frames = wall * 30.0;
    printf("start to first main-menu frame: %.2f s (screenshot polling adds up to ~0.05 s)\n", toMenu);
    printf("idle main menu: %.3f ms CPU per frame at 30 fps = %.1f %% of one core (%.2f s CPU in %.1f s)\n",
        (cpu1 - cpu0) * 1000.0 / frames, 100.0 * (cpu1 - cpu0) / wall, cpu1 - cpu0, wall);
    Xdotool(x, "key Escape");
    korba.Wait(20000);
    return 0;
}
