// Loading and running modules (games, the attract and jukebox modules, the
// operator plug-ins) and the frame every module run gets.
#include "Modules.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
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
    const std::string fault = ModuleLoadFault(name.c_str(), "__EntryPoint");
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
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr) {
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
    KGlob.System.FileDebug("<<%s>> closed\n", name);
    return result;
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
