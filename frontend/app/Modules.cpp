// Loading and running modules (games, the attract and jukebox modules, the
// operator plug-ins) and the frame every module run gets.
#include "Modules.h"

#include <allegro.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "Calibration.h"
#include "Categories.h"
#include "ErrorLog.h"
#include "HiScore.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "OwnEnd.h"
#include "OwnThreads.h"
#include "SafeFiles.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "flic.h"
#include "kglob.h"
#include "skylane.h"

namespace {

// Paths of the machine are kept within the 255 characters the loader and
// FileLoc were always sized for; a longer one is refused, never cut (a cut
// path names another file).
constexpr size_t kPathMax = 255;

// Whether the module last run is known, and which it was: switching modules
// drops the video cache and the sounds the previous one left.
bool s_ModuleRanBefore = false;
int s_LastModule = 0;

// The module about to run and what its play took: the marker names them
// (StartRequestedGame hands the charge over, the run takes it).
int s_RunNumber = 0;
unsigned s_RunCharge = 0;
std::function<unsigned()> s_ChargeAtStart;

// A module that crashes or exits takes the whole machine down with it, and
// nothing in the process is left to say which. So before a module is loaded
// (for the check before a game, or to run) a line naming it is put on disk,
// synced, and taken away once it returns; the next start finds a line left
// and says it (ReportModuleThatStoppedTheMachine).
//
// A line left says only that the machine went off while the module ran, and
// an idle cabinet spends its hours in the attract module: a power cut would
// name it nearly every time. So where the program sees the module bring it
// down (a crash signal or exit() in its code, a stop request its entry never
// answered) a second line says how, written from the signal or exit path
// itself; only a marker with that line blames the module.
//
//   run -2 0 /usr/local/lib/orvel/idle.so
//   ended signal 11
//
// The first line is the step, the module number, the credits its play was
// charged and the module file; the second is "ended signal N", "ended exit
// N" or "ended stop" for the machine's own thread, which runs the module.
// On another thread, whose end it was is told by whose code ran there:
// "ended modcode <how> N <name>" when the module's code was running on that
// thread (the faulting instruction or a caller on its stack lies in the
// module's mapped code: its own threads, a timer callback it installed on
// the graphics library's timer thread), "ended modthread <how> N <name>"
// for a thread born while the module was loaded that the machine did not
// start (the module started it, though its stack no longer shows it), and
// "ended thread <how> N <name>" for the front end's own threads (those that
// say so, OwnThreads.h, and those running before the module was loaded: the
// graphics library's input and timer threads), which blames nobody. A marker
// of one line (a power cut, a kill from outside, or a marker from before
// the second line existed) blames nobody either. An end the front end makes
// itself (a restart, a lost display; OwnEnd.h) takes the marker away: the
// front end has said what it was.
constexpr char kStepCheck[] = "check";
constexpr char kStepRun[] = "run";
constexpr char kEnded[] = "ended";
constexpr char kOtherThread[] = "thread";
constexpr char kModuleCode[] = "modcode";
constexpr char kModuleThread[] = "modthread";

// What the signal and exit paths may touch: the marker's path, set before
// the first marker, and whether a marker stands now (an atomic: a stop
// request's handler may run on another thread).
char s_MarkerPath[kPathMax + 1] = "";
std::atomic<int> s_Marked{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
// The machine's thread, which writes the markers and runs the modules (its
// kernel thread id, which a signal handler may ask for).
std::atomic<long> s_MachineThread{0};
static_assert(std::atomic<long>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");
// Whether a module's entry runs now: only it can see a stop request and
// answer it (its constructors, run by the load, cannot).
std::atomic<int> s_EntryRunning{0};

// The module file as it is handed to the loader (the loader knows it by
// that name), set with the marker.
char s_ModuleFile[kPathMax + 1] = "";
// The threads that ran as the module was marked, before it was loaded: none
// of them is the module's.
constexpr int kThreadsRoom = 256;
std::atomic<long> s_ThreadsBefore[kThreadsRoom];
std::atomic<int> s_ThreadsBeforeCount{0};

long ThisThread()
{
    return syscall(SYS_gettid);
}

void NoteThreadsBeforeTheModule()
{
    int n = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* e = readdir(tasks)) {
            const long tid = std::strtol(e->d_name, nullptr, 10);
            if (tid > 0 && n < kThreadsRoom) s_ThreadsBefore[n++] = tid;
        }
        closedir(tasks);
    }
    s_ThreadsBeforeCount = n;
}

bool RanBeforeTheModule(long tid)
{
    const int n = s_ThreadsBeforeCount.load();
    for (int i = 0; i < n; ++i)
        if (s_ThreadsBefore[i].load() == tid) return true;
    return false;
}

bool SameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The addresses looked for in the module's mapped code.
struct CodeSearch {
    const uintptr_t* addresses;
    int count;
    bool found;
};

int SearchModuleCode(dl_phdr_info* info, size_t, void* data)
{
    CodeSearch& search = *static_cast<CodeSearch*>(data);
    if (info->dlpi_name == nullptr || !SameText(info->dlpi_name, s_ModuleFile)) return 0;
    for (int p = 0; p < info->dlpi_phnum; ++p) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[p];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr, end = begin + segment.p_memsz;
        for (int i = 0; i < search.count; ++i)
            if (search.addresses[i] >= begin && search.addresses[i] < end) search.found = true;
    }
    return 1;
}

// Whether the module's code runs on this thread: `pc` (the faulting
// instruction, 0 for none) or a return address on the live stack lies in
// the code the loader mapped for the module file. Called from the crash
// and exit paths: the stack walk was primed as the watch began, and the
// loader's list is read without its load lock, so a load in progress on
// the machine's thread (a constructor starting threads) cannot hold it up.
bool ModuleCodeOnThisThread(uintptr_t pc)
{
    if (s_ModuleFile[0] == '\0') return false;
    void* frames[64];
    const int depth = backtrace(frames, 64);
    uintptr_t addresses[2 * 64 + 1];
    int n = 0;
    if (pc != 0) addresses[n++] = pc;
    for (int i = 0; i < depth; ++i) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(frames[i]);
        addresses[n++] = at;
        // A return address may follow a call that ends the module's code.
        if (at != 0) addresses[n++] = at - 1;
    }
    CodeSearch search{addresses, n, false};
    dl_iterate_phdr(SearchModuleCode, &search);
    return search.found;
}

// Appends "ended <how>[ <code>]" to the marker standing, once: the first
// end seen is the one (a crash handler may call exit() in turn). An end on
// another thread than the machine's is written "ended <whose> <how> <code>
// <thread name>", <whose> told by whose code ran there (see above); `pc` is
// the faulting instruction, 0 for none. Only async-signal-safe calls, and
// the stack walk primed before.
void RecordEnd(const char* how, bool withCode, int code, bool anyThread = false, uintptr_t pc = 0)
{
    const long me = ThisThread();
    const bool otherThread = !anyThread && me != s_MachineThread.load();
    if (s_Marked.exchange(0) == 0) return;
    const char* whose = kOtherThread;
    if (otherThread) {
        if (ModuleCodeOnThisThread(pc))
            whose = kModuleCode;
        else if (!OwnThreads::IsOwn(me) && !RanBeforeTheModule(me))
            whose = kModuleThread;
    }
    char line[72];
    size_t n = 0;
    for (const char* p = kEnded; *p; ++p) line[n++] = *p;
    line[n++] = ' ';
    if (otherThread) {
        for (const char* p = whose; *p; ++p) line[n++] = *p;
        line[n++] = ' ';
    }
    for (const char* p = how; *p && n < 32; ++p) line[n++] = *p;
    if (withCode) {
        line[n++] = ' ';
        unsigned value = static_cast<unsigned>(code);
        if (code < 0) {
            line[n++] = '-';
            value = 0u - value;
        }
        char digits[12];
        size_t d = 0;
        do {
            digits[d++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && d < sizeof digits);
        while (d > 0) line[n++] = digits[--d];
    }
    if (otherThread) {
        char name[17] = "";
        prctl(PR_GET_NAME, name, 0, 0, 0);
        line[n++] = ' ';
        for (size_t i = 0; i < 16 && name[i] != '\0'; ++i)
            line[n++] = name[i] == '\n' || name[i] == '\r' ? '?' : name[i];
    }
    line[n++] = '\n';
    const int fd = open(s_MarkerPath, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t written = write(fd, line, n);
    (void)written;
    fsync(fd);
    close(fd);
}

// The faults a module's own code raises. SIGQUIT and the like come from a
// keyboard or another process and say nothing of the module.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction s_BeforeCrashWatch[sizeof kCrashSignals / sizeof kCrashSignals[0]];

// Records the crash, then leaves the signal to whatever handled it before
// (the graphics library's shut-down, the sanitizer's report, the default's
// end with a core): a fault raised by the hardware strikes again as the
// instruction is run again, a signal sent is sent again and arrives as this
// returns. The same signal sent by another process is an outside kill.
uintptr_t FaultingInstruction(void* context)
{
    if (context == nullptr) return 0;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void OnCrash(int sig, siginfo_t* info, void* context)
{
    const bool sentFromOutside = info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
    if (!sentFromOutside) RecordEnd("signal", true, sig, false, FaultingInstruction(context));
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
        if (kCrashSignals[i] == sig) sigaction(sig, &s_BeforeCrashWatch[i], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

void OnExit(int status, void*)
{
    RecordEnd("exit", true, status);
}

// The front end ends the process itself: no module is to blame, and the
// front end said what the end was. Async-signal-safe.
void OnOwnEnd()
{
    if (s_Marked.exchange(0) != 0) unlink(s_MarkerPath);
}

// The graphics library runs timer callbacks (a module's among them) on a
// thread of its own that blocks every signal: a fault there would end the
// process at once, before a handler could say whose code it was. A tick of
// the front end's own, on that thread, lets the crash signals through there
// once; the tick is taken away again at the next marker.
std::atomic<int> s_TimerThreadOpened{0};
bool s_OpeningTick = false;

void OpenTimerThreadToFaults()
{
    if (s_TimerThreadOpened.exchange(1) != 0) return;
    sigset_t crash;
    sigemptyset(&crash);
    for (int sig : kCrashSignals) sigaddset(&crash, sig);
    pthread_sigmask(SIG_UNBLOCK, &crash, nullptr);
}

void WatchTimerThread()
{
    if (s_OpeningTick) {
        if (s_TimerThreadOpened.load() == 0) return;
        remove_int(OpenTimerThreadToFaults);
        s_OpeningTick = false;
        return;
    }
    if (s_TimerThreadOpened.load() != 0 || timer_driver == nullptr) return;
    s_OpeningTick = install_int(OpenTimerThreadToFaults, 5) == 0;
}

// A stack overflow leaves no stack to run the crash handler on.
alignas(16) char s_CrashStack[64 * 1024];

// Set up with the first marker, once the graphics library has put its own
// handlers in place: this one runs first and hands on to them.
void WatchModuleEnds()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
    // The first stack walk loads the unwinder; a crash handler cannot.
    void* frames[4];
    backtrace(frames, 4);
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = s_CrashStack;
        own.ss_size = sizeof s_CrashStack;
        sigaltstack(&own, nullptr);
    }
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = OnCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(kCrashSignals[i], &action, &s_BeforeCrashWatch[i]);
    }
    on_exit(OnExit, nullptr);
    OwnEnd::Watch(OnOwnEnd);
}

// A file name as the error log shows it: control bytes as \xNN, so a name
// from the game list can neither break the log's line nor the marker's.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

void MarkModule(const char* step, int number, unsigned credits, const char* name)
{
    WatchModuleEnds();
    WatchTimerThread();
    s_MachineThread = ThisThread();
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    s_Marked = 0;
    snprintf(s_MarkerPath, sizeof s_MarkerPath, "%s", marker.c_str());
    const std::string file = MachinePath(machine::kModulesFolder) + name + ".so";
    snprintf(s_ModuleFile, sizeof s_ModuleFile, "%s", file.size() <= kPathMax ? file.c_str() : "");
    NoteThreadsBeforeTheModule();
    const std::string text = std::string(step) + " " + std::to_string(number) + " " + std::to_string(credits) + " "
        + Shown(std::string(machine::kModulesFolder) + name + ".so") + "\n";
    if (marker.size() <= kPathMax && ReplaceWholeFile(marker, text.data(), text.size(), 0644, true)) {
        s_Marked = 1;
        return;
    }
    // Without the marker the run goes on unwatched; the operator hears it
    // once, not at every module.
    static bool said = false;
    if (said) return;
    said = true;
    const int e = errno;
    ReportDamagedFile(machine::kModuleRunMarker,
        std::string("cannot be written (") + (marker.size() > kPathMax ? "path too long" : strerror(e)) + ")",
        "a module that stops the machine in this run cannot be named at the next start");
}

void UnmarkModule()
{
    s_Marked = 0;
    unlink(MachinePath(machine::kModuleRunMarker).c_str());
}

// The game's title as the operator knows it, or its number.
std::string GameName(int game)
{
    if (game < 0 || game >= LoadedGames()) return "game " + std::to_string(game);
    const GameData& g = KGlob.Games[game];
    const std::string title(g.Title, strnlen(g.Title, sizeof g.Title));
    return title.empty() ? "game " + std::to_string(game) : "the game " + title;
}

bool PlainModuleName(const char* name)
{
    if (name == nullptr || name[0] == '\0') return false;
    const size_t length = strnlen(name, MODULE_NAME_MAX + 1);
    if (length > static_cast<size_t>(MODULE_NAME_MAX)) return false;
    if (strchr(name, '/') != nullptr) return false;
    if (strstr(name, "..") != nullptr) return false;
    return true;
}

void SetFileLoc(const std::string& folder)
{
    if (folder.size() > kPathMax) {
        KGlob.System.FileDebug("Folder name too long, kept %s\n", FileLoc);
        return;
    }
    snprintf(FileLoc, FILE_LOC_SIZE, "%s", folder.c_str());
}

// The operator plug-ins (and any module) may load the settings file for
// themselves; what the main loop has not saved yet must be in it by then.
void SaveSettingsBeforeModule(int number)
{
    const bool plugin = number == MODULE_BACKROOM || number == MODULE_QUICKOP;
    if (!plugin && !KGlob.NVRAMDirty) return;
    KGlob.NVRAMDirty = 0;
    PutNVRAM();
}

// The game list's module name, which fills its 20 bytes without a
// terminator when it is that long.
std::string GameModuleName(int game)
{
    if (game < 0 || game >= LoadedGames()) return std::string();
    const char* name = KGlob.Games[game].ModuleName;
    return std::string(name, strnlen(name, sizeof KGlob.Games[game].ModuleName));
}

// The module file's path, or an empty text (with the reason in `why`) for a
// name the loader refuses.
std::string ModulePath(const char* name, std::string& why)
{
    if (!PlainModuleName(name)) {
        why = "module name refused";
        return std::string();
    }
    const std::string path = MachinePath(machine::kModulesFolder) + name + ".so";
    if (path.size() > kPathMax) {
        why = "module path too long";
        return std::string();
    }
    return path;
}

} // namespace

std::string ModuleLoadFault(const char* name, const char* symbol)
{
    std::string why;
    const std::string path = ModulePath(name, why);
    if (path.empty()) return why;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "missing" : std::string("unreadable: ") + strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a file";
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
        const char* error = dlerror();
        return std::string("cannot be loaded: ") + (error ? error : "no reason given");
    }
    const char* entry = symbol ? symbol : "__EntryPoint";
    if (dlsym(handle, entry) == nullptr) why = std::string("has no ") + entry;
    dlclose(handle);
    return why;
}

bool GameModuleRunnable(int game)
{
    if (game < 0 || game >= LoadedGames()) return false;
    // Asked to stop: the module is not loaded, not even to be checked.
    if (StopRequest::Pending()) return false;
    const GameData& g = KGlob.Games[game];
    const std::string title(g.Title, strnlen(g.Title, sizeof g.Title));
    const std::string instead
        = "the game " + (title.empty() ? std::to_string(game) : title) + " is not started and nothing is charged";
    const std::string name = GameModuleName(game);
    if (name.empty()) {
        ReportDamagedFile(machine::kModulesFolder, "no module named for game " + std::to_string(game), instead);
        return false;
    }
    MarkModule(kStepCheck, game, 0, name.c_str());
    const std::string fault = ModuleLoadFault(name.c_str(), "__EntryPoint");
    UnmarkModule();
    if (fault.empty()) return true;
    // The machine's own name for the file, as the operator finds it.
    ReportDamagedFile(Shown(std::string(machine::kModulesFolder) + name + ".so"), Shown(fault), instead);
    return false;
}

int DLLCall(const char* name, const char* symbol)
{
    if (!PlainModuleName(name)) {
        KGlob.System.FileDebug("Module name refused: <<%.*s>>\n", MODULE_NAME_MAX, name ? name : "");
        return -1;
    }
    const std::string path = MachinePath(machine::kModulesFolder) + name + ".so";
    if (path.size() > kPathMax) {
        KGlob.System.FileDebug("Module path too long: <<%s>>\n", Shown(name).c_str());
        return -1;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        KGlob.System.FileDebug("<<%s>> not found\n", Shown(name).c_str());
        return -1;
    }
    MarkModule(kStepRun, s_RunNumber, s_RunCharge, name);
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
        UnmarkModule();
        const char* why = dlerror();
        KGlob.System.FileDebug("Unable to load DLL: %s\n%s\n", Shown(name).c_str(), Shown(why ? why : "").c_str());
        return -1;
    }
    KGlob.System.FileDebug("<<%s>> opened\n", Shown(name).c_str());
    int result = -1;
    using Entry = int (*)();
    Entry entry = reinterpret_cast<Entry>(dlsym(handle, symbol ? symbol : "__EntryPoint"));
    if (entry != nullptr) {
        TouchReadersMeet();
        s_EntryRunning = 1;
        result = entry();
        s_EntryRunning = 0;
    } else
        KGlob.System.FileDebug("Error Executing<<%s>>\n", Shown(name).c_str());
    dlclose(handle);
    UnmarkModule();
    KGlob.System.FileDebug("<<%s>> closed\n", Shown(name).c_str());
    return result;
}

void ChargeGameAsItStarts(std::function<unsigned()> charge)
{
    s_ChargeAtStart = std::move(charge);
}

void ReportModuleThatStoppedTheMachine()
{
    // Long before a module can install a timer callback.
    WatchTimerThread();
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    struct stat st;
    if (lstat(marker.c_str(), &st) != 0) return;
    if (S_ISLNK(st.st_mode)) {
        // Never read through: the next marker would replace it anyway.
        unlink(marker.c_str());
        ReportDamagedFile(machine::kModuleRunMarker, "a link, not read", "it is removed");
        return;
    }
    FILE* f = OpenStreamNoFollow(marker, O_RDONLY, 0644, "r");
    if (f == nullptr) return;
    char line[400] = "", ended[64] = "";
    const bool read = fgets(line, sizeof line, f) != nullptr;
    if (read && fgets(ended, sizeof ended, f) == nullptr) ended[0] = '\0';
    fclose(f);
    unlink(marker.c_str());
    char step[16] = "";
    int number = 0, at = 0;
    unsigned credits = 0;
    if (!read || sscanf(line, "%15s %d %u %n", step, &number, &credits, &at) != 3 || at == 0) return;
    std::string path = line + at;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty()) return;
    path = Shown(path);

    // How the program saw the module end, or nothing (a power cut, a kill).
    char how[16] = "";
    int code = 0, nameAt = 0;
    // Another thread than the machine's: the front end's own, or one where
    // the module's code ran, or one the module started.
    const char* other = nullptr;
    const char* whose = nullptr;
    for (const char* w : {kOtherThread, kModuleCode, kModuleThread}) {
        const std::string head = std::string(kEnded) + " " + w + " ";
        if (strncmp(ended, head.c_str(), head.size()) == 0) {
            other = ended + head.size();
            whose = w;
        }
    }
    const bool otherThread = other != nullptr;
    const bool ownThread = whose == kOtherThread;
    const bool moduleCode = whose == kModuleCode;
    const int fields
        = otherThread ? sscanf(other, "%15s %d %n", how, &code, &nameAt) : sscanf(ended, "ended %15s %d", how, &code);
    std::string cause;
    if (fields == 2 && strcmp(how, "signal") == 0) {
        const char* name = code == SIGSEGV ? "SIGSEGV"
            : code == SIGBUS               ? "SIGBUS"
            : code == SIGILL               ? "SIGILL"
            : code == SIGFPE               ? "SIGFPE"
            : code == SIGABRT              ? "SIGABRT"
            : code == SIGTRAP              ? "SIGTRAP"
            : code == SIGSYS               ? "SIGSYS"
                                           : nullptr;
        cause = "crashed (" + (name ? std::string(name) : "signal " + std::to_string(code)) + ")";
    } else if (fields == 2 && strcmp(how, "exit") == 0) {
        cause = "called exit(" + std::to_string(code) + ")";
    } else if (!otherThread && fields >= 1 && strcmp(how, "stop") == 0) {
        cause = "did not return when the machine was asked to stop";
    }
    bool blamed = !cause.empty();
    std::string thread = otherThread && nameAt > 0 ? std::string(other + nameAt) : std::string();
    while (!thread.empty() && (thread.back() == '\n' || thread.back() == '\r')) thread.pop_back();
    const std::string named = thread.empty() ? std::string() : " (" + Shown(thread) + ")";
    if (blamed && ownThread) {
        // The front end's own thread, by its name (which the front end gave).
        cause = "a thread of the machine's own" + named + " " + cause;
        blamed = false;
    } else if (blamed && moduleCode) {
        cause = "it " + cause + " in its own code on another thread" + named;
    } else if (blamed && otherThread) {
        cause = "it " + cause + " on a thread it started" + named;
    } else if (blamed) {
        cause = "it " + cause;
    }
    const char* verb = cause.empty() ? "the machine went off while " : "the machine stopped while ";

    std::string what;
    if (strcmp(step, kStepCheck) == 0) {
        what = verb + std::string("it loaded this module to check it before ") + GameName(number)
            + " started; nothing was charged";
    } else {
        const char* role = number == MODULE_IDLE ? " as the attract module"
            : number == MODULE_MELVEX            ? " as the jukebox module"
            : number == MODULE_BACKROOM          ? " as the operator setup"
            : number == MODULE_QUICKOP           ? " as the quick operator menu"
                                                 : nullptr;
        what = verb + std::string("this module ran") + (role ? std::string(role) : " as " + GameName(number));
        if (number >= 0)
            what += credits
                ? "; its play was charged " + std::to_string(credits) + (credits == 1 ? " credit" : " credits")
                : "; its play was not charged";
    }
    if (!blamed) {
        // Switched off, killed from outside or ended by the front end's own
        // thread: which module ran is worth knowing (a charged play cut
        // short), but it did nothing wrong.
        ReportDamagedFile(path, cause.empty() ? what : what + "; " + cause, "nothing shows the module at fault", false);
        return;
    }
    ReportDamagedFile(path, what + "; " + cause,
        number >= 0 ? "the machine offers the game still: take it out of service if this happens again"
                    : "the machine runs the module still: have it looked at if this happens again",
        false);
}

void ModuleHeldTheStop()
{
    // Only an entry that runs could have seen the request.
    if (s_EntryRunning.load() == 0) return;
    // The stop's handler runs on whatever thread the signal reached.
    RecordEnd("stop", false, 0, true);
}

int ExecuteModule(int number, const char* symbol)
{
    // The machine was asked to stop: no module is loaded from now on, and a
    // game not yet begun takes nothing.
    std::function<unsigned()> charge = std::move(s_ChargeAtStart);
    s_ChargeAtStart = nullptr;
    if (StopRequest::Pending()) {
        KGlob.System.FileDebug("Stop requested: module %d not run\n", number);
        return -1;
    }
    // The play is charged as its game begins, right after the last look at
    // a stop request: a request after this finds the game running, which
    // answers it as every game does.
    const unsigned charged = number >= 0 && charge ? charge() : 0;

    const uint8_t low = static_cast<uint8_t>(number & 0xFF);
    PlayGame = low;
    KGlob.CurrentGame = low;
    const bool game = number >= 0;
    if (game && number < GAME_TABLE_ROOM) {
        const GameData& g = KGlob.Games[number];
        const std::string dir(g.GraphicsDir, strnlen(g.GraphicsDir, sizeof g.GraphicsDir));
        SetFileLoc(MachinePath(machine::kGameGraphicsFolder) + dir + "/");
    }

    const uint8_t linkActive = KGlob.LinkGameActive;
    if (s_ModuleRanBefore && s_LastModule != number) {
        KGlob.Video.ClearCache();
        ResetWaveStruc(23);
    }
    s_ModuleRanBefore = true;
    s_LastModule = number;
    // A game's charge belongs to its first run: a free replay runs uncharged.
    s_RunNumber = number;
    s_RunCharge = charged;
    KGlob.Video.SetCaching(true);
    SaveSettingsBeforeModule(number);

    int result = -1;
    switch (number) {
    case MODULE_QUICKOP:
        DLLCall("quickop", symbol);
        break;
    case MODULE_MELVEX:
        result = DLLCall("melvex", symbol);
        break;
    case MODULE_CALIBRATE:
        Calibrate_TouchScreen(0);
        break;
    case MODULE_IDLE:
        result = DLLCall("idle", symbol);
        break;
    case MODULE_BACKROOM:
        DLLCall("backroom", symbol);
        break;
    default:
        if (game) {
            if (NVRAMData.Options[OptAutoClearHiScores]) CheckHiScoreDates(low);
            KGlob.System.GameStartTime = time(nullptr);
            const std::string name = GameModuleName(number);
            DLLCall(name.c_str(), symbol);
        }
        break;
    }

    KGlob.Video.SetCaching(false);
    KGlob.LinkGameActive = linkActive;
    if (SexCanBeOnSaved) {
        SexCanBeOn = SexCanBeOnOrig;
        SexCanBeOnSaved = 0;
    }
    if (number != MODULE_IDLE) FlushChallengePackets();

    PlayGame = low;
    KGlob.CurrentGame = low;
    ActNameStringForGame(low, ActiveGame);

    SetFileLoc(MachinePath(machine::kMenuGraphicsFolder));
    close_all_fli();
    QueFlush();
    return result;
}

std::string ModuleRunningNow()
{
    // The marker says it as the module's run began, whichever thread asks.
    if (s_Marked.load() == 0) return std::string();
    FILE* f = OpenStreamNoFollow(s_MarkerPath, O_RDONLY, 0644, "r");
    if (f == nullptr) return std::string();
    char line[400] = "";
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    char step[16] = "";
    int number = 0, at = 0;
    unsigned credits = 0;
    if (!read || sscanf(line, "%15s %d %u %n", step, &number, &credits, &at) != 3 || at == 0) return std::string();
    std::string path = line + at;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    std::string what;
    if (strcmp(step, kStepCheck) == 0) {
        what = path + " was loaded to check it before " + GameName(number) + " started; nothing was charged";
    } else {
        const char* role = number == MODULE_IDLE ? "the attract module"
            : number == MODULE_MELVEX            ? "the jukebox module"
            : number == MODULE_BACKROOM          ? "the operator setup"
            : number == MODULE_QUICKOP           ? "the quick operator menu"
                                                 : nullptr;
        what = path + " ran as " + (role ? std::string(role) : GameName(number));
        if (number >= 0)
            what += credits
                ? "; its play was charged " + std::to_string(credits) + (credits == 1 ? " credit" : " credits")
                : "; its play was not charged";
    }
    return what + "; nothing shows the module at fault";
}
