#include "DiagnosticsMenu.h"

#include <cstdio>

#include "RootSubMenus.h"
#include "DGM_CheckSumTest.h"
#include "DGM_IOTest.h"
#include "DGM_SystemInfo.h"
#include "DGM_TouchScreen.h"
#include "DGM_VideoTest.h"
#include "DGM_ViewErrorLog.h"

const char* const DIAGNOSTICS_DIR = "../backroom/cats/diagnostics/";

namespace {

RootSubMenuRegistrar<DiagnosticsMenu> s_Registered(OperatorRoot::Backroom, MENU_DIAGNOSTICS);

constexpr const char* FRAME_LAYOUT = "diagnostics.layout";
constexpr const char* MAIN_LAYOUT = "diagnostics.main.layout";
constexpr int FRAME_BACK = 2200;
constexpr int FIRST_BUTTON = 3200;
constexpr int LAST_BUTTON = 3206;

} // namespace

void ReportMissingLayout(const char* dir, const char* file)
{
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", dir, file);
}

DiagnosticsMenu::DiagnosticsMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DiagnosticsMenu::Open()
{
    MenuSystem::Open();
    if (!AppendLayout(LAYER_CATEGORY, const_cast<char*>(DIAGNOSTICS_DIR), const_cast<char*>(FRAME_LAYOUT)))
        ReportMissingLayout(DIAGNOSTICS_DIR, FRAME_LAYOUT);
}

DiagnosticsMenu::~DiagnosticsMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int DiagnosticsMenu::Run()
{
    return RunSubMenus();
}

MenuSystem* DiagnosticsMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<DGM_Main>(mGlobals, this);
    case DIAG_VIDEO:
        return OpenMenu<DGM_VideoTest>(mGlobals, this);
    case DIAG_IO:
        return OpenMenu<DGM_IOTest>(mGlobals, this);
    case DIAG_CALIBRATE:
        return OpenMenu<DGM_TouchScreenCal>(mGlobals, this);
    case DIAG_TOUCH_TEST:
        return OpenMenu<DGM_TouchScreenTest>(mGlobals, this);
    case DIAG_ERROR_LOG:
        return OpenMenu<DGM_ViewErrorLog>(mGlobals, this);
    case DIAG_CHECKSUM:
        return OpenMenu<DGM_CheckSumTest>(mGlobals, this);
    case DIAG_SYSTEM_INFO:
        return OpenMenu<DGM_SystemInfo>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

int DiagnosticsMenu::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_CATEGORY && command == CMD_CLICK_LEFT && ctrlId == FRAME_BACK) {
        SetExit(TK_TRUE, MENU_MAIN);
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

DGM_Main::DGM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DGM_Main::Open()
{
    MenuSystem::Open();
    if (!AppendLayout(LAYER_SCREEN, const_cast<char*>(DIAGNOSTICS_DIR), const_cast<char*>(MAIN_LAYOUT)))
        ReportMissingLayout(DIAGNOSTICS_DIR, MAIN_LAYOUT);
}

DGM_Main::~DGM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

int DGM_Main::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SCREEN && command == CMD_CLICK_LEFT && ctrlId >= FIRST_BUTTON && ctrlId <= LAST_BUTTON) {
        SetExit(TK_TRUE, DIAG_VIDEO + (ctrlId - FIRST_BUTTON));
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}
