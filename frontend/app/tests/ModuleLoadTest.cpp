// Whether a module can be run, judged before a game is charged: a table of
// module files (missing, empty, not a shared object, a folder, without the
// entry, needing a symbol nobody provides, a good one) and the error log's
// line for a game whose module cannot run.
#include <gtest/gtest.h>

#include <link.h>
#include <sys/stat.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CoreGlobals.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ModuleWatch.h"
#include "Modules.h"
#include "TempMachineRoot.h"
#include "TestFiles.h"
#include "kglob.h"

namespace {

using testsupport::Count;
using testsupport::ReadText;
using testsupport::WriteText;

std::string ModuleFolder()
{
    return MachinePath(machine::kModulesFolder);
}

bool CopyFile(const std::string& from, const std::string& to)
{
    const std::string bytes = ReadText(from);
    return !bytes.empty() && WriteText(to, bytes);
}

class ModuleLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeFolders(ModuleFolder())); }

    testsupport::TempMachineRoot root_{"korba-module-load"};
    testsupport::CoreGlobalsGuard globals_;
};

struct FaultCase {
    const char* name;
    const char* installed; // a built file copied in; null: see `text`
    const char* text;      // the file's bytes when nothing is copied; null: no file
    bool folder;           // a folder of that name instead of a file
    const char* fault;     // what the fault starts with; "" = the module can run
    const char* detail;    // what the fault also says
};

const FaultCase kFaults[] = {
    {"absent", nullptr, nullptr, false, "missing", ""},
    {"empty", nullptr, "", false, "cannot be loaded: ", "empty"},
    {"garbage", nullptr, "not an object file\n", false, "cannot be loaded: ", "garbage.so"},
    {"folder", nullptr, nullptr, true, "not a file", ""},
    {"noentry", NO_ENTRY_MODULE, nullptr, false, "has no __EntryPoint", ""},
    {"unresolved", UNRESOLVED_MODULE, nullptr, false, "cannot be loaded: ", "korba_test_symbol_nobody_provides"},
    {"../escape", nullptr, nullptr, false, "module name refused", ""},
    {"good", ENTRY_MODULE, nullptr, false, "", ""},
};

TEST_F(ModuleLoad, EachFaultIsNamedAndOnlyAWholeModuleCanRun)
{
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        const std::string path = ModuleFolder() + c.name + ".so";
        if (c.installed != nullptr) {
            ASSERT_TRUE(CopyFile(c.installed, path));
        } else if (c.text != nullptr) {
            ASSERT_TRUE(WriteText(path, c.text));
        } else if (c.folder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        const std::string fault = ModuleLoadFault(c.name, "__EntryPoint");
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "");
            continue;
        }
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
        EXPECT_NE(fault.find(c.detail), std::string::npos) << fault;
    }
}

TEST_F(ModuleLoad, AGameThatCannotRunIsNamedInTheErrorLogOncePerFault)
{
    KGlob.GameCount = 3;
    std::snprintf(KGlob.Games[0].ModuleName, sizeof KGlob.Games[0].ModuleName, "good");
    std::snprintf(KGlob.Games[1].ModuleName, sizeof KGlob.Games[1].ModuleName, "jokers");
    std::snprintf(KGlob.Games[1].Title, sizeof KGlob.Games[1].Title, "Jokers Wild");
    // A name that fills its 20 bytes has no terminator in the game list.
    std::memset(KGlob.Games[2].ModuleName, 'w', sizeof KGlob.Games[2].ModuleName);
    ASSERT_TRUE(CopyFile(ENTRY_MODULE, ModuleFolder() + "good.so"));

    testing::internal::CaptureStderr();
    EXPECT_TRUE(GameModuleRunnable(0));
    EXPECT_FALSE(GameModuleRunnable(1));
    EXPECT_FALSE(GameModuleRunnable(1));
    EXPECT_FALSE(GameModuleRunnable(2));
    EXPECT_FALSE(GameModuleRunnable(3)) << "past the game list";
    EXPECT_FALSE(GameModuleRunnable(-1));
    const std::string said = testing::internal::GetCapturedStderr();

    const std::string log = ReadText(MachinePath(machine::kErrorLogFile));
    const std::string line
        = "/usr/local/lib/orvel/jokers.so: missing; the game Jokers Wild is not started and nothing is charged";
    EXPECT_EQ(Count(log, line), 1) << log;
    EXPECT_EQ(Count(said, line), 1) << said;
    EXPECT_EQ(Count(log, "/usr/local/lib/orvel/wwwwwwwwwwwwwwwwwwww.so: missing"), 1) << log;
    EXPECT_EQ(Count(log, "good.so"), 0) << log;

    // Installed while the machine runs, the module runs from the next start.
    ASSERT_TRUE(CopyFile(ENTRY_MODULE, ModuleFolder() + "jokers.so"));
    EXPECT_TRUE(GameModuleRunnable(1));
}

// A marker left by the last run, in each form it may take: one line (a power
// cut, a kill from outside, or a marker from before the end was recorded)
// blames nobody; an end recorded names the module and how, with advice. A
// module path from the game list shows its control bytes escaped, in the
// marker's line and in the check's.
TEST_F(ModuleLoad, AMarkerLeftIsToldByHowTheModuleEndedAndShownEscaped)
{
    KGlob.GameCount = 2;
    std::snprintf(KGlob.Games[1].Title, sizeof KGlob.Games[1].Title, "Jokers Wild");
    const struct {
        const char* marker;
        const char* said;
    } cases[] = {
        {"run 1 2 /usr/local/lib/orvel/jokers.so\n",
            "/usr/local/lib/orvel/jokers.so: the machine went off while this module ran as the game Jokers Wild; its "
            "play was charged 2 credits; nothing shows the module at fault\n"},
        {"run 1 1 /usr/local/lib/orvel/jokers.so\nended signal 7\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped while this module ran as the game Jokers Wild; its "
            "play was charged 1 credit; it crashed (SIGBUS); the machine offers the game still: take it out of "
            "service if this happens again\n"},
        {"check 1 0 /usr/local/lib/orvel/jokers.so\nended stop\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped while it loaded this module to check it before the "
            "game Jokers Wild started; nothing was charged; it did not return when the machine was asked to stop; "
            "the machine offers the game still: take it out of service if this happens again\n"},
        {"run -2 0 /usr/local/lib/orvel/id\x1b[2Jle.so\nended exit 1\n",
            "/usr/local/lib/orvel/id\\x1B[2Jle.so: the machine stopped while this module ran as the attract module; "
            "it called exit(1); the machine runs the module still: have it looked at if this happens again\n"},
        {"run -2 0 /usr/local/lib/orvel/idle.so\nended thread exit 1 heart\x1b"
         "beat\n",
            "/usr/local/lib/orvel/idle.so: the machine stopped while this module ran as the attract module; a thread "
            "of the machine's own (heart\\x1Bbeat) called exit(1); nothing shows the module at fault\n"},
        {"run 1 1 /usr/local/lib/orvel/jokers.so\nended modcode signal 11 korba\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped while this module ran as the game Jokers Wild; its "
            "play was charged 1 credit; it crashed (SIGSEGV) in its own code on another thread (korba); the machine "
            "offers the game still: take it out of service if this happens again\n"},
        {"check 1 0 /usr/local/lib/orvel/jokers.so\nended modthread exit 3 loader\x1b\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped while it loaded this module to check it before the "
            "game Jokers Wild started; nothing was charged; it called exit(3) on a thread it started (loader\\x1B); "
            "the machine offers the game still: take it out of service if this happens again\n"},
        {"run 1 1 /usr/local/lib/orvel/jokers.so\nended modcode _exit 4 modworker\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped while this module ran as the game Jokers Wild; its "
            "play was charged 1 credit; it called _exit(4) in its own code on another thread (modworker); the "
            "machine offers the game still: take it out of service if this happens again\n"},
        // Code the module left running when it was unloaded.
        {"after-run 1 1 /usr/local/lib/orvel/jokers.so\nended modcode signal 11 modleft\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped after this module ran as the game Jokers Wild; its "
            "play was charged 1 credit; it crashed (SIGSEGV) in its own code on another thread (modleft), left "
            "running after the module was unloaded; the machine offers the game still: take it out of service if "
            "this happens again\n"},
        {"after-check 1 0 /usr/local/lib/orvel/jokers.so\nended modthread signal 11 modctor\n",
            "/usr/local/lib/orvel/jokers.so: the machine stopped after it loaded this module to check it before the "
            "game Jokers Wild started; nothing was charged; it crashed (SIGSEGV) on a thread it started (modctor), "
            "left running after the module was unloaded; the machine offers the game still: take it out of service "
            "if this happens again\n"},
        {"run -2 0 /usr/local/lib/orvel/idle.so\nended nothing known\n",
            "/usr/local/lib/orvel/idle.so: the machine went off while this module ran as the attract module; "
            "nothing shows the module at fault\n"},
    };
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    const std::string log = MachinePath(machine::kErrorLogFile);
    ASSERT_TRUE(MakeFolders(marker.substr(0, marker.rfind('/'))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        std::remove(log.c_str());
        ASSERT_TRUE(WriteText(marker, c.marker));
        testing::internal::CaptureStderr();
        ReportModuleThatStoppedTheMachine();
        testing::internal::GetCapturedStderr();
        const std::string said = ReadText(log);
        EXPECT_EQ(said.substr(said.find(' ', said.find(' ') + 1) + 1), c.said);
        struct stat st;
        EXPECT_NE(lstat(marker.c_str(), &st), 0) << "the marker is left";
    }

    std::snprintf(KGlob.Games[0].ModuleName, sizeof KGlob.Games[0].ModuleName, "po\nker\x1b");
    std::remove(log.c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GameModuleRunnable(0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(ReadText(log), "/usr/local/lib/orvel/po\\x0Aker\\x1B.so: missing;"), 1) << ReadText(log);
}

// Where the code of the module loaded now begins (the loader opens modules
// through /proc/self/fd, or by their path), or 0.
uintptr_t ModuleCodeStart()
{
    uintptr_t found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const bool module = name.compare(0, 14, "/proc/self/fd/") == 0
                || (name.size() > 10 && name.compare(name.size() - 10, 10, "/jokers.so") == 0);
            if (!module) return 0;
            for (int p = 0; p < info->dlpi_phnum; ++p) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[p];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
                *static_cast<uintptr_t*>(data) = info->dlpi_addr + segment.p_vaddr;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}

// How a module run ends, and whom the marker it leaves blames: the restarts
// the machine makes itself (at the module's asking) leave nothing to name; a
// fault on a thread of the machine's own while the module runs is the
// machine's, said as such; a crash or exit() in the module's own code on a
// thread it started is the module's.
TEST_F(ModuleLoad, AModuleIsNamedForWhatItsOwnCodeDidOnAnyThread)
{
    KGlob.GameCount = 1;
    std::snprintf(KGlob.Games[0].Title, sizeof KGlob.Games[0].Title, "Jokers Wild");
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    ASSERT_TRUE(MakeFolders(marker.substr(0, marker.rfind('/'))));
    ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/database")));
    const std::string head = "/usr/local/lib/orvel/jokers.so: the machine stopped while this module ran as the game "
                             "Jokers Wild; its play was not charged; ";
    const struct {
        const char* what;
        const char* module; // the module installed
        const char* how;    // what the module does (KORBA_TEST_RESTART)
        bool ownThreadFault;
        // The machine's faulting thread holds words that point into the
        // module's code without being a call's return: stale words.
        bool staleWords;
        int code;         // the exit status, -1 for any end
        int signal;       // the end by a signal, 0 for an exit
        const char* said; // "" for nothing
    } cases[] = {
        {"the dead-modem restart", RESTART_MODULE, "dead-modem", false, false, 1, 0, ""},
        {"the automatic restart after a refused call", RESTART_MODULE, "broken-modem", false, false, 1, 0, ""},
        {"a fault on a thread of the machine", RESTART_MODULE, "wait", true, false, 0, SIGILL,
            "a thread of the machine's own (the-machines) crashed (SIGILL); nothing shows the module at fault\n"},
        {"a fault on a thread of the machine holding stale words of module code", RESTART_MODULE, "wait", true, true, 0,
            SIGILL,
            "a thread of the machine's own (the-machines) crashed (SIGILL); nothing shows the module at fault\n"},
        // The sanitizer's report may end the process in its own way.
        {"a crash on the module's thread", THREAD_CRASH_MODULE, "", false, false, -1, 0,
            "it crashed (SIGSEGV) in its own code on another thread (modworker); the machine offers the game "
            "still: take it out of service if this happens again\n"},
        {"exit() on the module's thread", THREAD_EXIT_MODULE, "", false, false, 3, 0,
            "it called exit(3) in its own code on another thread (modworker); the machine offers the game still: "
            "take it out of service if this happens again\n"},
        // No stack is left on the thread to handle the fault on.
        {"a spent stack on the module's thread", THREAD_OVERFLOW_MODULE, "", false, false, -1, 0,
            "it crashed (SIGSEGV) in its own code on another thread (modworker); the machine offers the game "
            "still: take it out of service if this happens again\n"},
        {"_exit() on the module's thread", THREAD_QUICK_EXIT_MODULE, "", false, false, 4, 0,
            "it called _exit(4) in its own code on another thread (modworker); the machine offers the game still: "
            "take it out of service if this happens again\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(MachinePath(machine::kErrorLogFile).c_str());
        std::remove(MachinePath("/waiting").c_str());
        ASSERT_TRUE(CopyFile(c.module, ModuleFolder() + "jokers.so"));
        setenv("KORBA_TEST_RESTART", c.how, 1);
        auto run = [&] {
            if (c.ownThreadFault) {
                std::thread([&] {
                    pthread_setname_np(pthread_self(), "the-machines");
                    const std::string waiting = MachinePath("/waiting");
                    struct stat st;
                    while (lstat(waiting.c_str(), &st) != 0) usleep(1000);
                    // The start of the module's code and a point just after
                    // it: in its code, and no call returns there.
                    volatile uintptr_t stale[2] = {0, 0};
                    if (c.staleWords) {
                        const uintptr_t code = ModuleCodeStart();
                        if (code == 0) std::abort();
                        stale[0] = code;
                        stale[1] = code + 2;
                    }
                    __builtin_trap();
                    (void)stale[0];
                }).detach();
            }
            DLLCall("jokers", "__EntryPoint");
            std::exit(0);
        };
        if (c.code < 0)
            EXPECT_EXIT(
                run(), [](int) { return true; }, "");
        else if (c.signal != 0)
            EXPECT_EXIT(run(), ::testing::KilledBySignal(c.signal), "");
        else
            EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.code), "");
        testing::internal::CaptureStderr();
        ReportModuleThatStoppedTheMachine();
        testing::internal::GetCapturedStderr();
        const std::string said = ReadText(MachinePath(machine::kErrorLogFile));
        if (*c.said == '\0') {
            EXPECT_EQ(said.find("jokers.so"), std::string::npos) << said;
        } else {
            EXPECT_EQ(Count(said, head + c.said), 1) << said;
        }
    }
    unsetenv("KORBA_TEST_RESTART");
}

} // namespace
