// The machine's files as a local attacker would meet them: links planted
// where the front end (running as root) writes its files, and a umask that
// would leave everything writable by all. The real program runs a start with
// tournaments on, its first-start calibration and an ESC; nothing the links
// name may change or even be opened for writing, and nothing under the
// machine root may be writable by others.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

std::vector<std::string> g_open;

int NoteWorldWritable(const char* path, const struct stat* st, int, FTW*)
{
    if ((S_ISREG(st->st_mode) || S_ISDIR(st->st_mode)) && (st->st_mode & S_IWOTH)) g_open.push_back(path);
    return 0;
}

struct FileState {
    std::string text;
    mode_t mode;
};

FileState StateOf(const std::string& path)
{
    struct stat st { };
    lstat(path.c_str(), &st);
    return {testsupport::ReadText(path), st.st_mode};
}

} // namespace

TEST(FileSafety, PlantedLinksAndAnOpenUmaskChangeNothingOutsideTheMachine)
{
    testsupport::TestMachine machine("korba-filesafety");
    ASSERT_TRUE(machine.Ok());
    const std::string root = machine.Root();
    testsupport::XServer x;
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";

    // Tournaments on, with their tables, so that the start opens them and
    // the player index.
    ASSERT_EQ(system(("KORBA_ROOT='" + root + "' '" TOURNEYSEED_BIN "' >/dev/null").c_str()), 0);

    char tmpl[] = "/tmp/korba-victims-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string victims = tmpl;
    // Each file the program writes, with a link in its place to a file of
    // its own outside the machine: a few words, or a copy of the table the
    // link stands for (so that a program that follows the link finds a good
    // table there and goes on to use it).
    const std::string db = "/var/orvel/rallyvanta/database/";
    const std::vector<std::string> planted = {"/var/config/coins.cfg", "/var/config/commandline",
        "/var/config/nvram.dat.new", "/home/zolt/var.bak/config/nvram.bak", "/var/orvel/rallyvanta/ntnvram.dat",
        db + "player.idx", db + "tourney.dbf", db + "scores.dbf", db + "location.dbf", "/var/orvel/textfit.cache"};
    std::map<std::string, FileState> before;
    for (size_t i = 0; i < planted.size(); ++i) {
        const std::string victim = victims + "/victim" + std::to_string(i);
        const std::string at = root + planted[i];
        const bool table = at.size() > 4 && at.compare(at.size() - 4, 4, ".dbf") == 0;
        const std::string fill
            = table ? "cp '" + at + "' '" + victim + "'" : "printf 'keep " + std::to_string(i) + "' > '" + victim + "'";
        ASSERT_EQ(system((fill + " && chmod 0640 '" + victim + "'").c_str()), 0);
        ASSERT_EQ(system(("mkdir -p \"$(dirname '" + at + "')\" && rm -f '" + at + "'").c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0) << at;
        before[victim] = StateOf(victim);
    }
    // Whatever opens a victim for writing, changes or makes one, is seen
    // even when it leaves the bytes as they were.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(
                  watch, victims.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_MOVED_TO | IN_DELETE),
        0);

    // The pictures are read before the program starts: it turns them into
    // sprites and removes them as it goes.
    testsupport::Backdrop calibration, mainMenu;
    ASSERT_TRUE(testsupport::LoadCalibrationBackdrop(calibration, root));
    ASSERT_TRUE(testsupport::LoadMainMenuBackdrop(mainMenu, root));
    testsupport::ReportLog report(root + "/report.txt");
    const mode_t saved = umask(0);
    testsupport::Program korba(x, {KORBA_BIN, "W"},
        {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log", "ASAN_OPTIONS=detect_leaks=0", report.Env()},
        root + "/output.txt");
    umask(saved);
    ASSERT_TRUE(korba.Started());
    testsupport::Screenshot shot;
    ASSERT_TRUE(testsupport::WaitForScreen(
        x, shot, [&](const testsupport::Screenshot& s) { return calibration.Shown(s); }, 60000))
        << testsupport::ReadText(root + "/output.txt");
    ASSERT_TRUE(testsupport::AnswerCalibration(x, root + "/audio.log")) << testsupport::ReadText(root + "/output.txt");
    // Carried on past a main menu that does not show, so that the files
    // below are looked at whatever the screen did.
    EXPECT_TRUE(testsupport::WaitForScreen(
        x, shot, [&](const testsupport::Screenshot& s) { return mainMenu.Shown(s); }, 30000))
        << testsupport::ReadText(root + "/output.txt");
    // The kept text fits are written once the menu stands and the screens
    // it put off are loaded: the stop must not come before.
    EXPECT_FALSE(report.WaitFor("save textfit", 60000).empty()) << testsupport::ReadText(root + "/output.txt");
    ASSERT_TRUE(machine.Coin(0));
    ASSERT_EQ(system(("DISPLAY=" + x.Display() + " xdotool key Escape").c_str()), 0);
    EXPECT_NE(korba.Wait(60000), -1) << testsupport::ReadText(root + "/output.txt");

    for (const auto& [victim, state] : before) {
        const FileState now = StateOf(victim);
        EXPECT_EQ(now.text, state.text) << victim;
        EXPECT_EQ(now.mode, state.mode) << victim;
    }
    alignas(inotify_event) char events[8192];
    for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            ADD_FAILURE() << "written through a link: " << victims << "/" << (e->len ? e->name : "") << " (event 0x"
                          << std::hex << e->mask << std::dec << ")";
            p += sizeof(inotify_event) + e->len;
        }
    close(watch);
    // The player index refused at its link was built anew as the machine's
    // own file, readable by root alone.
    struct stat idx { };
    EXPECT_EQ(lstat((root + db + "player.idx").c_str(), &idx), 0);
    EXPECT_TRUE(S_ISREG(idx.st_mode));
    EXPECT_EQ(idx.st_mode & 0777, 0600u);
    // The exit marker took the link's place as a file of its own.
    struct stat st { };
    EXPECT_EQ(lstat((root + "/var/config/commandline").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(lstat((root + "/var/config/nvram.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // So did the kept text fits, written once the main menu stood.
    EXPECT_EQ(lstat((root + "/var/orvel/textfit.cache").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    g_open.clear();
    nftw(root.c_str(), NoteWorldWritable, 16, FTW_PHYS);
    // The test's own logs (the program's output and its sound call log) are
    // the harness's, not the machine's.
    for (const std::string& p : g_open)
        if (p != root + "/output.txt" && p != root + "/audio.log") ADD_FAILURE() << "writable by everyone: " << p;
    EXPECT_EQ(system(("rm -rf '" + victims + "'").c_str()), 0);
}
