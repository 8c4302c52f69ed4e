#include "CreditsMenu.h"

#include <cstdio>

#include "RootSubMenus.h"
#include "CSM_CoinIn.h"
#include "CSM_Options.h"
#include "CSM_SetValueOfCredit.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"
#include "cabkit.h"

const char* const CREDITS_DIR = "../backroom/cats/credits/";

namespace {

RootSubMenuRegistrar<CreditsMenu> s_Registered(OperatorRoot::Backroom, MENU_CREDITS);

constexpr int FRAME_BACK = 2200;
constexpr int TO_COIN_IN = 3200, TO_VALUE = 3201, TO_OPTIONS = 3202;
constexpr int CLEAR = 3300, ADD_ONE = 3301, COUNTER = 3302;
constexpr int CREDIT_LIMIT = 65535;
constexpr int TEXT_CENTRE = 4;

} // namespace

bool LoadCreditsLayout(MenuSystem& menu, int layer, const char* file)
{
    if (menu.AppendLayout(layer, const_cast<char*>(CREDITS_DIR), const_cast<char*>(file))) return true;
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", CREDITS_DIR, file);
    return false;
}

CreditsMenu::CreditsMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CreditsMenu::Open()
{
    MenuSystem::Open();
    LoadCreditsLayout(*this, LAYER_CATEGORY, "credits.layout");
}

CreditsMenu::~CreditsMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int CreditsMenu::Run()
{
    return RunSubMenus();
}

MenuSystem* CreditsMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<CSM_Main>(mGlobals, this);
    case CREDITS_COIN_IN:
        return OpenMenu<CSM_CoinIn>(mGlobals, this);
    case CREDITS_VALUE_OF_CREDIT:
        return OpenMenu<CSM_SetValueOfCredit>(mGlobals, this);
    case CREDITS_OPTIONS:
        return OpenMenu<CSM_Options>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

int CreditsMenu::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_CATEGORY && command == CMD_CLICK_LEFT && ctrlId == FRAME_BACK) {
        SetExit(TK_TRUE, MENU_MAIN);
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

CSM_Main::CSM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CSM_Main::Open()
{
    MenuSystem::Open();
    LoadCreditsLayout(*this, LAYER_SCREEN, "credits.main.layout");
}

CSM_Main::~CSM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

int CSM_Main::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer != LAYER_SCREEN) return MenuSystem::ProcessCommand(layer, ctrlId, command);
    if (command == CMD_CREATE && ctrlId == 0) {
        ShowItem(LAYER_SCREEN, ADD_ONE, IsOptionOn(OptAddCredits) ? 1 : 0);
        UpdateCredits();
        return TK_TRUE;
    }
    if (command == CMD_TIMER_TICK) {
        UpdateCredits();
        return TK_TRUE;
    }
    if (command == CMD_CLICK_LEFT) {
        switch (ctrlId) {
        case TO_COIN_IN:
            SetExit(TK_TRUE, CREDITS_COIN_IN);
            return TK_TRUE;
        case TO_VALUE:
            SetExit(TK_TRUE, CREDITS_VALUE_OF_CREDIT);
            return TK_TRUE;
        case TO_OPTIONS:
            SetExit(TK_TRUE, CREDITS_OPTIONS);
            return TK_TRUE;
        case CLEAR:
            ClearCredits();
            UpdateCredits();
            return TK_TRUE;
        case ADD_ONE:
            IncrementCredits();
            return TK_TRUE;
        default:
            break;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

void CSM_Main::UpdateCredits()
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", NVRAMData.Credits);
    SetItemText(LAYER_SCREEN, COUNTER, text, TEXT_CENTRE);
}

void CSM_Main::ClearCredits()
{
    {
        CabCreditsGuard guard;
        NVRAMData.Credits = 0;
    }
    ClearPartialCredits();
}

bool CSM_Main::AddOneCredit()
{
    CabCreditsGuard guard;
    if (NVRAMData.Credits >= CREDIT_LIMIT) return false;
    ++NVRAMData.Credits;
    ++NVRAMData.AddedCreditsCurrent;
    ++NVRAMData.AddedCreditsLifetime;
    return true;
}

void CSM_Main::IncrementCredits()
{
    if (SecurityIsLocked(SECURE_ADD_CREDIT)) return;
    AddOneCredit();
    UpdateCredits();
}
