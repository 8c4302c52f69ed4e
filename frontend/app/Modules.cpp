// Loading and running modules (games, the attract and jukebox modules, the
// operator plug-ins) and the frame every module run gets.
#include "Modules.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include "SafeFiles.h"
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
unsigned s_PendingCharge = 0;

// A module that crashes or exits takes the whole machine down with it, and
// nothing in the process is left to say which. So before a module is loaded
// (for the check before a game, or to run) a line naming it is put on disk,
// synced, and taken away once it returns; the next start finds a line left
// and says it (ReportModuleThatStoppedTheMachine).
//
// A line left says only that the machine went off while the module ran, and
// an idle cabinet spends its hours in the attract module: a power cut would
// name it nearly every time. So where the program sees the module bring it
// down (a crash signal or exit() on the machine's own thread, which runs the
// module; a stop request its entry never answered) a second line says how,
// written from the signal or exit path itself; only a marker with that line
// blames the module.
//
//   run -2 0 /usr/local/lib/orvel/idle.so
//   ended signal 11
//
// The first line is the step, the module number, the credits its play was
// charged and the module file; the second is "ended signal N", "ended exit
// N" or "ended stop". A marker of one line (a power cut, a kill from
// outside, or a marker from before the second line existed) blames nobody.
// Nor does "ended thread signal N <name>" or "ended thread exit N <name>":
// a fault or an exit() on another thread (the settings saver, the board's
// heartbeat, the graphics library's input) is the front end's own. An end
// the front end makes itself (a restart, a lost display; OwnEnd.h) takes
// the marker away: the front end has said what it was.
constexpr char kStepCheck[] = "check";
constexpr char kStepRun[] = "run";
constexpr char kEnded[] = "ended";
constexpr char kOtherThread[] = "thread";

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

long ThisThread()
{
    return syscall(SYS_gettid);
}

// Appends "ended <how>[ <code>]" to the marker standing, once: the first
// end seen is the one (a crash handler may call exit() in turn). An end on
// another thread than the machine's is written "ended thread <how> <code>
// <thread name>". Only async-signal-safe calls.
void RecordEnd(const char* how, bool withCode, int code, bool anyThread = false)
{
    const bool otherThread = !anyThread && ThisThread() != s_MachineThread.load();
    if (s_Marked.exchange(0) == 0) return;
    char line[72];
    size_t n = 0;
    for (const char* p = kEnded; *p; ++p) line[n++] = *p;
    line[n++] = ' ';
    if (otherThread) {
        for (const char* p = kOtherThread; *p; ++p) line[n++] = *p;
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
void OnCrash(int sig, siginfo_t* info, void*)
{
    const bool sentFromOutside = info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
    if (!sentFromOutside) RecordEnd("signal", true, sig);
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

// A stack overflow leaves no stack to run the crash handler on.
alignas(16) char s_CrashStack[64 * 1024];

// Set up with the first marker, once the graphics library has put its own
// handlers in place: this one runs first and hands on to them.
void WatchModuleEnds()
{
    static bool watching = false;
    if (watching) return;
    watching = true;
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
    s_MachineThread = ThisThread();
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    s_Marked = 0;
    snprintf(s_MarkerPath, sizeof s_MarkerPath, "%s", marker.c_str());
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

void ModuleRunCharged(unsigned credits)
{
    s_PendingCharge = credits;
}

void ReportModuleThatStoppedTheMachine()
{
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
    const bool otherThread = strncmp(ended, "ended thread ", 13) == 0;
    const int fields = otherThread ? sscanf(ended + 13, "%15s %d %n", how, &code, &nameAt)
                                   : sscanf(ended, "ended %15s %d", how, &code);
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
    if (blamed && otherThread) {
        // The front end's own thread, by its name (which the front end gave).
        std::string thread = nameAt > 0 ? std::string(ended + 13 + nameAt) : std::string();
        while (!thread.empty() && (thread.back() == '\n' || thread.back() == '\r')) thread.pop_back();
        cause = "a thread of the machine's own" + (thread.empty() ? std::string() : " (" + Shown(thread) + ")") + " "
            + cause;
        blamed = false;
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
    s_RunCharge = game ? s_PendingCharge : 0;
    s_PendingCharge = 0;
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
