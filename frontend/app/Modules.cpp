// Loading and running modules (games, the attract and jukebox modules, the
// operator plug-ins) and the frame every module run gets.
#include "Modules.h"

#include "ModuleWatch.h"

#include <allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "DisplayLoss.h"
#include "ErrorLog.h"
#include "HiScore.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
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

// The module about to run, which the marker names, and how its game is
// charged (StartRequestedGame hands the charge over, the run makes it).
int s_RunNumber = 0;
struct Charge {
    unsigned credits = 0;
    std::function<void()> book;
};
Charge s_ChargeAtStart;
// Whether the last module run got as far as its entry.
bool s_EntryRan = false;

constexpr char kStepCheck[] = "check";
constexpr char kStepRun[] = "run";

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

// The module file as the operator finds it, escaped for the log.
std::string ShownModuleFile(const std::string& name)
{
    return Shown(std::string(machine::kModulesFolder) + name + ".so");
}

// What a game whose module cannot run is spared.
std::string NotStarted(int game)
{
    std::string title;
    if (game >= 0 && game < LoadedGames()) {
        const GameData& g = KGlob.Games[game];
        title.assign(g.Title, strnlen(g.Title, sizeof g.Title));
    }
    return "the game " + (title.empty() ? std::to_string(game) : title) + " is not started and nothing is charged";
}

// A module file as the loader may open it: opened first without blocking
// (a FIFO put at its path would hold the machine's thread in the loader's
// open for good) and judged on that descriptor, which the loader then opens
// through /proc/self/fd, so what it loads is the plain file judged. Empty,
// with the fault in `fault`, when it is not one.
class ModuleFile {
public:
    explicit ModuleFile(const std::string& path)
    {
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            fault_ = errno == ENOENT ? "missing" : std::string("unreadable: ") + strerror(errno);
            return;
        }
        struct stat st;
        if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            fault_ = "not a file";
            return;
        }
        loaderPath_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~ModuleFile()
    {
        if (fd_ >= 0) close(fd_);
    }
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;
    // The path the loader opens, or empty.
    const std::string& LoaderPath() const { return loaderPath_; }
    const std::string& Fault() const { return fault_; }

private:
    int fd_ = -1;
    std::string loaderPath_;
    std::string fault_;
};

// The steps of a game's start, said in the program's report. KORBA_CUT_AT
// names one at which the program is killed as a power cut would stop it:
// the tests read what the next start says against the credits on disk.
void StartStep(const char* step)
{
    ProgramReport("game start %s", step);
    static const char* const cutAt = getenv("KORBA_CUT_AT");
    if (cutAt != nullptr && strcmp(cutAt, step) == 0) raise(SIGKILL);
}

// The loader's word on a module it refused, naming the module's own path
// rather than the descriptor it was opened through.
std::string LoaderSaid(const ModuleFile& file, const std::string& path)
{
    const char* said = dlerror();
    std::string text = said ? said : "no reason given";
    for (size_t at; (at = text.find(file.LoaderPath())) != std::string::npos;)
        text.replace(at, file.LoaderPath().size(), path);
    return text;
}

} // namespace

namespace {

// Why module `name` cannot run, loaded once to see; under a marker for the
// check before game `game` when it is one (0 or more).
std::string LoadFault(const char* name, const char* symbol, int game)
{
    std::string why;
    const std::string path = ModulePath(name, why);
    if (path.empty()) return why;
    const ModuleFile file(path);
    if (file.LoaderPath().empty()) return file.Fault();
    const bool marked = game >= 0;
    if (marked) ModuleWatch::Mark(kStepCheck, game, file.LoaderPath(), ShownModuleFile(name));
    dlerror();
    void* handle = dlopen(file.LoaderPath().c_str(), RTLD_NOW);
    if (handle == nullptr) {
        why = "cannot be loaded: " + LoaderSaid(file, path);
    } else {
        // Its constructors ran: what they left is taken back with the module.
        ModuleWatch::Loaded();
        const char* entry = symbol ? symbol : "__EntryPoint";
        if (dlsym(handle, entry) == nullptr) why = std::string("has no ") + entry;
        ModuleWatch::Unloading();
        dlclose(handle);
    }
    if (marked) ModuleWatch::Unmark();
    return why;
}

} // namespace

std::string ModuleLoadFault(const char* name, const char* symbol)
{
    return LoadFault(name, symbol, -1);
}

bool GameModuleRunnable(int game)
{
    if (game < 0 || game >= LoadedGames()) return false;
    // Asked to stop: the module is not loaded, not even to be checked.
    if (StopRequest::Pending()) return false;
    const std::string name = GameModuleName(game);
    if (name.empty()) {
        ReportDamagedFile(
            machine::kModulesFolder, "no module named for game " + std::to_string(game), NotStarted(game));
        return false;
    }
    const std::string fault = LoadFault(name.c_str(), "__EntryPoint", game);
    if (fault.empty()) return true;
    // The machine's own name for the file, as the operator finds it.
    ReportDamagedFile(ShownModuleFile(name), Shown(fault), NotStarted(game));
    return false;
}

namespace {

// Runs module file `name` once. A game's play is charged (`charge`, when
// given) only once its module is loaded and its entry found, and only when
// the machine was neither asked to stop nor lost its display meanwhile: a
// module that vanished or broke after its check (an update replacing it)
// takes nothing, and the error log says so. The marker names what the
// charge will take before the charge is saved, and says it taken after.
int RunModule(const char* name, const char* symbol, const Charge& charge)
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
    const bool game = static_cast<bool>(charge.book);
    // The play that would have been charged is not: the operator reads why.
    auto notRun = [&](const std::string& fault) {
        if (game) ReportDamagedFile(ShownModuleFile(name), Shown(fault), NotStarted(s_RunNumber));
        return -1;
    };
    const ModuleFile file(path);
    if (file.LoaderPath().empty()) {
        KGlob.System.FileDebug("<<%s>> not found\n", Shown(name).c_str());
        return notRun(file.Fault());
    }
    ModuleWatch::Mark(kStepRun, s_RunNumber, file.LoaderPath(), ShownModuleFile(name));
    if (game) StartStep("marked");
    dlerror();
    void* handle = dlopen(file.LoaderPath().c_str(), RTLD_NOW);
    if (handle == nullptr) {
        const std::string fault = LoaderSaid(file, path);
        ModuleWatch::Unmark();
        KGlob.System.FileDebug("Unable to load DLL: %s\n%s\n", Shown(name).c_str(), Shown(fault).c_str());
        return notRun("cannot be loaded: " + fault);
    }
    ModuleWatch::Loaded();
    KGlob.System.FileDebug("<<%s>> opened\n", Shown(name).c_str());
    if (game) StartStep("loaded");
    int result = -1;
    using Entry = int (*)();
    const char* entryName = symbol ? symbol : "__EntryPoint";
    Entry entry = reinterpret_cast<Entry>(dlsym(handle, entryName));
    if (entry == nullptr) {
        KGlob.System.FileDebug("Error Executing<<%s>>\n", Shown(name).c_str());
        notRun(std::string("has no ") + entryName);
    } else if (StopRequest::Pending()) {
        // Asked to stop while it loaded: the game has not begun.
        KGlob.System.FileDebug("Stop requested: module %d not run\n", s_RunNumber);
    } else {
        // A display lost while the module loaded ends the machine here,
        // its play not charged, and the line names the module and the game.
        EndIfDisplayLost();
        if (game) {
            ModuleWatch::Charging(charge.credits, NVRAMData.Credits);
            StartStep("charging");
            charge.book();
            if (KGlob.NVRAMDirty) {
                KGlob.NVRAMDirty = 0;
                PutNVRAM();
            }
            StartStep("charged");
            ModuleWatch::Charged();
            StartStep("entry");
        }
        TouchReadersMeet();
        s_EntryRan = true;
        ModuleWatch::EntryRuns(true);
        result = entry();
        ModuleWatch::EntryRuns(false);
    }
    ModuleWatch::Unloading();
    dlclose(handle);
    ModuleWatch::Unmark();
    KGlob.System.FileDebug("<<%s>> closed\n", Shown(name).c_str());
    return result;
}

} // namespace

int DLLCall(const char* name, const char* symbol)
{
    return RunModule(name, symbol, Charge());
}

bool ModuleEntryRan()
{
    return s_EntryRan;
}

void ChargeGameAsItStarts(unsigned credits, std::function<void()> book)
{
    s_ChargeAtStart = Charge{credits, std::move(book)};
}

int ExecuteModule(int number, const char* symbol)
{
    // The machine was asked to stop: no module is loaded from now on, and a
    // game not yet begun takes nothing.
    const Charge charge = std::move(s_ChargeAtStart);
    s_ChargeAtStart = Charge();
    s_EntryRan = false;
    if (StopRequest::Pending()) {
        KGlob.System.FileDebug("Stop requested: module %d not run\n", number);
        return -1;
    }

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
    s_RunNumber = number;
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
            // The play is charged as its game begins, once its module is
            // loaded, right after the last look at a stop request: a request
            // after this finds the game running, which answers it as every
            // game does. A free replay runs uncharged.
            const std::string name = GameModuleName(number);
            RunModule(name.c_str(), symbol, charge);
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
