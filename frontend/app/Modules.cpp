// Loading and running modules (games, the attract and jukebox modules, the
// operator plug-ins) and the frame every module run gets.
#include "Modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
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
constexpr char kStepCheck[] = "check";
constexpr char kStepRun[] = "run";

void MarkModule(const char* step, int number, unsigned credits, const char* name)
{
    char text[160];
    snprintf(text, sizeof text, "%s %d %u %s%s.so\n", step, number, credits, machine::kModulesFolder, name);
    ReplaceWholeFile(MachinePath(machine::kModuleRunMarker), text, strlen(text), 0644, true);
}

void UnmarkModule()
{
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
    ReportDamagedFile(std::string(machine::kModulesFolder) + name + ".so", fault, instead);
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
        KGlob.System.FileDebug("Module path too long: <<%s>>\n", name);
        return -1;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        KGlob.System.FileDebug("<<%s>> not found\n", name);
        return -1;
    }
    MarkModule(kStepRun, s_RunNumber, s_RunCharge, name);
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
        UnmarkModule();
        const char* why = dlerror();
        KGlob.System.FileDebug("Unable to load DLL: %s\n%s\n", name, why ? why : "");
        return -1;
    }
    KGlob.System.FileDebug("<<%s>> opened\n", name);
    int result = -1;
    using Entry = int (*)();
    Entry entry = reinterpret_cast<Entry>(dlsym(handle, symbol ? symbol : "__EntryPoint"));
    if (entry != nullptr)
        result = entry();
    else
        KGlob.System.FileDebug("Error Executing<<%s>>\n", name);
    dlclose(handle);
    UnmarkModule();
    KGlob.System.FileDebug("<<%s>> closed\n", name);
    return result;
}

void ModuleRunCharged(unsigned credits)
{
    s_PendingCharge = credits;
}

void ReportModuleThatStoppedTheMachine()
{
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    FILE* f = OpenStreamNoFollow(marker, O_RDONLY, 0644, "r");
    if (f == nullptr) return;
    char line[400] = "";
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    unlink(marker.c_str());
    char step[16] = "", path[300] = "";
    int number = 0;
    unsigned credits = 0;
    if (!read || sscanf(line, "%15s %d %u %299s", step, &number, &credits, path) != 4) return;
    std::string what;
    if (strcmp(step, kStepCheck) == 0) {
        what = "the machine stopped while it loaded this module to check it before " + GameName(number)
            + " started; nothing was charged";
    } else {
        const char* role = number == MODULE_IDLE ? " as the attract module"
            : number == MODULE_MELVEX            ? " as the jukebox module"
            : number == MODULE_BACKROOM          ? " as the operator setup"
            : number == MODULE_QUICKOP           ? " as the quick operator menu"
                                                 : nullptr;
        what = "the machine stopped while this module ran" + (role ? std::string(role) : " as " + GameName(number));
        if (number >= 0)
            what += credits
                ? "; its play was charged " + std::to_string(credits) + (credits == 1 ? " credit" : " credits")
                : "; its play was not charged";
    }
    ReportDamagedFile(path, what,
        number >= 0 ? "the machine offers the game still: take it out of service if this happens again"
                    : "the machine runs the module still: have it looked at if this happens again",
        false);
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
