/*
 * Runs a category of screens behind a shared frame. RunSubMenus drives the loop, StartupSubMenu
 * makes the screen for an id, and a screen names its successor by the id it gives SetExit.
 * STM_Main is the starting point: it turns a button into a screen id by position, so the button
 * ids, the entry numbers and the two switches in SystemMenu must stay in step.
 */
#include "SystemMenu.h"

#include <cstdio>

#include "RootSubMenus.h"
#include "KGSound.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "STM_Options.h"
#include "STM_SecuritySetup.h"
#include "STM_SetGameSerialNo.h"
#include "STM_SetQuickopPIN.h"
#include "STM_SetTime.h"
#include "OperatorLinks.h"
#include "STM_VolumeControl.h"
#include "Security.h"
#include "SystemControls.h"

namespace {

// Built during static initialisation, so the category is registered under MENU_SYSTEM without a
// call from the code below.
RootSubMenuRegistrar<SystemMenu> s_Registered(OperatorRoot::Backroom, MENU_SYSTEM);

constexpr const char* FRAME_LAYOUT = SystemFrame::LAYOUT;
constexpr const char* MAIN_LAYOUT = SystemMain::LAYOUT;
constexpr int BUTTONS = SystemMain::LAST_BUTTON - SystemMain::FIRST_BUTTON + 1;
// Controls 3200 to 3206 make seven buttons, and the seventh must be the last entry; a button added
// without moving SYSTEM_OPTIONS stops the build.
static_assert(EntryScreen(BUTTONS) == SYSTEM_OPTIONS, "a button for each screen");

// Button i (from 0) is entry i + 1.
constexpr int ButtonScreen(int i)
{
    // Control 3204 is button 4 and so gives EntryScreen(5), the quick-menu code.
    return EntryScreen(i + 1);
}

} // namespace

SystemMenu::SystemMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void SystemMenu::Open()
{
    AddCommands({OnLeaveCategory(SystemFrame::BACK)});
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_CATEGORY, SYSTEM_DIR, FRAME_LAYOUT);
}

SystemMenu::~SystemMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

bool SystemMenu::HasScreen(int id)
{
    // Lists the same ids as StartupSubMenu. An id accepted here but unknown there would end the
    // category, since that switch falls back to SetExit(0, 0).
    switch (id) {
    case MENU_MAIN:
    case SYSTEM_SETTIME:
    case SYSTEM_SECURITY:
    case SYSTEM_SERIAL:
    case SYSTEM_VOLUME:
    case SYSTEM_QUICKOP_PIN:
    case SYSTEM_OPTIONS:
    case SYSTEM_ADVERTS:
        return true;
    default:
        return false;
    }
}

int SystemMenu::Run()
{
    return RunSubMenus();
}

MenuSystem* SystemMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<STM_Main>(mGlobals, this);
    case SYSTEM_SETTIME:
        return OpenMenu<STM_SetTime>(mGlobals, this);
    case SYSTEM_SECURITY:
        return OpenMenu<STM_SecuritySetup>(mGlobals, this);
    case SYSTEM_SERIAL:
        return OpenMenu<STM_SetGameSerialNo>(mGlobals, this);
    case SYSTEM_VOLUME:
        return OpenMenu<STM_VolumeControl>(mGlobals, this);
    case SYSTEM_QUICKOP_PIN:
        return OpenMenu<STM_SetQuickopPIN>(mGlobals, this);
    case SYSTEM_ADVERTS:
        return MakeAdvertEditor(mGlobals, this);
    case SYSTEM_OPTIONS:
        return OpenMenu<STM_Options>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

STM_Main::STM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_Main::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { EnableSubMenus(); }),
        OnClick(LAYER_SCREEN, SystemMain::FIRST_BUTTON, SystemMain::LAST_BUTTON,
            [this](int ctrlId) {
                const int id = ButtonScreen(ctrlId - SystemMain::FIRST_BUTTON);
                if (SystemMenu::HasScreen(id))
                    SetExit(TK_TRUE, id);
                else
                    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>("menunot"));
            }),
    });
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, MAIN_LAYOUT);
}

STM_Main::~STM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

void STM_Main::EnableSubMenus()
{
    // One slot more than there are buttons, all zeroed, so items ends in a null pointer even when
    // all seven are found.
    _LayoutItem* items[BUTTONS + 1] = {};
    int shown[BUTTONS + 1] = {};
    int n = 0;
    for (int i = 0; i < BUTTONS; ++i) {
        _LayoutItem* item = GetItem(LAYER_SCREEN, SystemMain::FIRST_BUTTON + i);
        // A button the layout lacks takes no slot: n advances only for items found, which keeps
        // the two arrays parallel and without gaps.
        if (!item) continue;
        const int id = ButtonScreen(i);
        items[n] = item;
        shown[n++] = id != SYSTEM_QUICKOP_PIN || IsOptionOn(OptEnableQuickops) ? TK_TRUE : TK_FALSE;
    }
    ArrangeCtrls(items, shown);
}
