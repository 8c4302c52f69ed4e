/*
 * Runs the diagnostics category: DiagnosticsMenu keeps the frame layout up and builds the screen
 * for each id that StartupSubMenu is given. DGM_Main turns a button click into such an id and
 * exits with it. The tests shown here leave with MENU_MAIN, the id that opens DGM_Main again.
 */
#include "DiagnosticsMenu.h"
#include "DiagnosticsControls.h"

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

constexpr const char* FRAME_LAYOUT = DiagnosticsFrame::LAYOUT;
constexpr const char* MAIN_LAYOUT = DiagnosticsMain::LAYOUT;

} // namespace

DiagnosticsMenu::DiagnosticsMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DiagnosticsMenu::Open()
{
    AddCommands({OnLeaveCategory(DiagnosticsFrame::BACK)});
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_CATEGORY, DIAGNOSTICS_DIR, FRAME_LAYOUT);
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
    // An id without a screen sets the category's own exit and yields no menu.
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

DGM_Main::DGM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DGM_Main::Open()
{
    // The button's distance from FIRST_BUTTON is added to DIAG_VIDEO, so 3203 gives DIAG_VIDEO +
    // 3. The screen ids must therefore be consecutive and in button order; otherwise a button
    // opens the wrong test.
    AddCommands({OnClick(LAYER_SCREEN, DiagnosticsMain::FIRST_BUTTON, DiagnosticsMain::LAST_BUTTON,
        [this](int ctrlId) { SetExit(TK_TRUE, DIAG_VIDEO + (ctrlId - DiagnosticsMain::FIRST_BUTTON)); })});
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_SCREEN, DIAGNOSTICS_DIR, MAIN_LAYOUT);
}

DGM_Main::~DGM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}
