/*
 * Hands the display to one of two front-end touch routines after a single PlayMovie call, then
 * sets the exit to MENU_MAIN whatever the routine returned, because both results are dropped.
 */
#include "DGM_TouchScreen.h"

#include "OperatorLinks.h"
#include "RootSubMenus.h"
#include "World.h"
#include "kglob.h"

namespace {

// The quick menu's calibration is this screen as it stands.
RootSubMenuRegistrar<DGM_TouchScreenCal> s_Registered(OperatorRoot::Quickop, QKM_CALIBRATION);

void OneFrame(KorbaGlobals* globals)
{
    if (globals && globals->World) globals->World->PlayMovie(1, 0, nullptr, 0);
}

} // namespace

int DGM_TouchScreenCal::Run()
{
    OneFrame(mGlobals);
    Calibrate_TouchScreen(1);
    SetExit(TK_TRUE, MENU_MAIN);
    return mExitCode;
}

int DGM_TouchScreenTest::Run()
{
    OneFrame(mGlobals);
    Test_TouchScreen();
    SetExit(TK_TRUE, MENU_MAIN);
    return mExitCode;
}
