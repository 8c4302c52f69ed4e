/*
 * Runs the quick operator menu from its own layout folder and shows only the buttons whose options
 * are on. StartupSubMenu() opens the first screen itself and finds the borrowed ones in the
 * registry of the Quickop root. A click on the first screen is turned into a registry id, so
 * buttons and ids must keep the same order.
 */
#include "QuickopMenu.h"

#include "NVRAMImage.h"
#include "OptionModel.h"
#include "QuickopControls.h"

const char* const QUICKOP_DIR = "../backroom/quickop/";

int QuickopMenu::Run()
{
    return RunFrom(QUICKOP_DIR, "../mainbkg");
}

MenuSystem* QuickopMenu::StartupSubMenu(int id)
{
    if (id == MENU_MAIN) return OpenMenu<QKM_Main>(mGlobals, this);
    if (RootSubMenuFactory make = FindRootSubMenu(OperatorRoot::Quickop, id)) return make(mGlobals, this);
    // An id that nobody registered ends the menu.
    SetExit(0, 0);
    return nullptr;
}

QKM_Main::QKM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void QKM_Main::Open()
{
    // The offset from the first button picks the screen: button 2203 opens QKM_HISCORES + 2.
    AddCommands({
        OnCommand(LAYER_CATEGORY, CMD_CREATE, 0, [this] { EnableDisableButtons(); }),
        OnClick(LAYER_CATEGORY, QuickopMain::FIRST_BUTTON, QuickopMain::LAST_BUTTON,
            [this](int ctrlId) { OpenRootSubMenu(this, QKM_HISCORES + (ctrlId - QuickopMain::FIRST_BUTTON)); }),
    });
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_CATEGORY, QUICKOP_DIR, QuickopMain::LAYOUT);
}

QKM_Main::~QKM_Main()
{
    RemoveLayout(LAYER_CATEGORY);
}

bool QKM_Main::IsButtonOffered(int button)
{
    switch (button) {
    case QuickopMain::HISCORES:
        return IsOptionOn(OptQuickopHiScores) != 0;
    case QuickopMain::CALIBRATION:
        return IsOptionOn(OptQuickopCalibration) != 0;
    case QuickopMain::VOLUME:
        return IsOptionOn(OptQuickopVolume) != 0;
    case QuickopMain::ADVERTS:
        return IsOptionOn(OptQuickopVBB) != 0;
    case QuickopMain::UPDATE:
        return IsOptionOn(OptQuickopUpdate) && IsOptionOn(OptTournament);
    default:
        return false;
    }
}

void QKM_Main::EnableDisableButtons()
{
    // ShowItem() takes 0 for shown and 1 for hidden.
    for (int id = QuickopMain::FIRST_BUTTON; id <= QuickopMain::LAST_BUTTON; ++id)
        ShowItem(LAYER_CATEGORY, id, IsButtonOffered(id) ? 0 : 1);
}
