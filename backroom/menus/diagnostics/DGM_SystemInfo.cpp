#include "DGM_SystemInfo.h"
#include "DiagnosticsControls.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DiagnosticsMenu.h"
#include "KGSupport.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

using namespace DiagnosticsSystemInfo;
constexpr const char* INFO_LAYOUT = LAYOUT;
constexpr char CPU_INFO[] = "/proc/cpuinfo";
constexpr char MEM_INFO[] = "/proc/meminfo";
// A clock rate beyond this is garbage, not a processor.
constexpr double MHZ_MAX = 1e6;

// The value of key in a file at path; empty when missing.
std::string InfoAt(std::string path, const char* key)
{
    char value[KG_SYSINFO_CLEAR];
    KG_GetSystemInfo(&path[0], const_cast<char*>(key), value);
    return value;
}

// The value of key in a machine file; empty when missing.
std::string Info(const char* file, const char* key)
{
    return InfoAt(MachinePath(file), key);
}

// The kernel's figures belong to the host, not to the machine: a machine
// root redirects them only when it carries its own copy (a machine that
// stands in for other hardware); otherwise the host's /proc is read.
std::string KernelInfo(const char* file, const char* key)
{
    const std::string own = MachinePath(file);
    return InfoAt(access(own.c_str(), R_OK) == 0 ? own : std::string(file), key);
}

} // namespace

DGM_SystemInfo::DGM_SystemInfo(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DGM_SystemInfo::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { UpdateSystemInfo(); }),
        // A touch anywhere on the page leaves it.
        OnAnyClick(LAYER_SCREEN, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
    });
    MenuSystem::Open();
    if (!LoadMenuLayout(*this, LAYER_SCREEN, DIAGNOSTICS_DIR, INFO_LAYOUT)) {
        SetExit(TK_TRUE, MENU_MAIN);
    }
}

DGM_SystemInfo::~DGM_SystemInfo()
{
    RemoveLayout(LAYER_SCREEN);
}

void DGM_SystemInfo::FormatProcessor(const char* vendor, const char* model, const char* mhz, char* out, int size)
{
    char* end = nullptr;
    double rate = std::strtod(mhz, &end);
    // Not a number, or none a processor could run at: shown as 0.
    if (end == mhz || !(rate >= 0 && rate <= MHZ_MAX)) rate = 0;
    std::snprintf(out, size, "%s %s %d MHz", vendor, model, static_cast<int>(rate + 0.5));
}

void DGM_SystemInfo::UpdateSystemInfo()
{
    char processor[3 * KG_SYSINFO_CLEAR];
    FormatProcessor(KernelInfo(CPU_INFO, "vendor_id").c_str(), KernelInfo(CPU_INFO, "model name").c_str(),
        KernelInfo(CPU_INFO, "cpu MHz").c_str(), processor, sizeof processor);
    SetItemText(LAYER_SCREEN, PROCESSOR, processor, 2);
    SetItemText(LAYER_SCREEN, BOARD, KG_DetectMotherBoard(), 2);
    SetItemText(LAYER_SCREEN, NETWORK, Info(machine::kHardwareConfigFile, "network").c_str(), 2);
    SetItemText(LAYER_SCREEN, SOUND, Info(machine::kHardwareConfigFile, "sound").c_str(), 2);
    SetItemText(LAYER_SCREEN, VIDEO, Info(machine::kHardwareConfigFile, "video").c_str(), 2);
    SetItemText(LAYER_SCREEN, TOUCH, Info(machine::kHardwareConfigFile, "touchscreen").c_str(), 2);
    SetItemText(LAYER_SCREEN, MEMORY, KernelInfo(MEM_INFO, "MemTotal").c_str(), 2);
}
