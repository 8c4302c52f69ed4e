/*
 * Runs the credits category: a frame with a back button, and inside it one screen at a time. A
 * button on the first screen sets that screen's exit with the id of the next one, and
 * StartupSubMenu turns such an id into an opened screen. The first screen also shows, clears and
 * raises the credit counter in NVRAMData, with the writes made under CabCreditsGuard.
 */
#include "CreditsMenu.h"

#include <cstdio>
#include <limits>

#include "CreditsControls.h"
#include "RootSubMenus.h"
#include "CSM_CoinIn.h"
#include "CSM_Options.h"
#include "CSM_SetValueOfCredit.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"
#include "cabkit.h"

// A const at namespace scope is private to its source file unless declared extern first, as
// CreditsMenu.h does.
const char* const CREDITS_DIR = "../backroom/cats/credits/";

namespace {

// Constructing this object at program start enters the category under MENU_CREDITS, so no other
// code has to name CreditsMenu.
RootSubMenuRegistrar<CreditsMenu> s_Registered(OperatorRoot::Backroom, MENU_CREDITS);

using namespace CreditsMain;
// The largest value of a 16-bit counter; one more step would wrap it to 0.
constexpr int CREDIT_LIMIT = 65535;
constexpr int TEXT_CENTRE = 4;

} // namespace

bool LoadCreditsLayout(MenuSystem& menu, int layer, const char* file)
{
    return LoadMenuLayout(menu, layer, CREDITS_DIR, file);
}

CreditsMenu::CreditsMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CreditsMenu::Open()
{
    AddCommands({OnLeaveCategory(CreditsFrame::BACK)});
    MenuSystem::Open();
    LoadCreditsLayout(*this, LAYER_CATEGORY, CreditsFrame::LAYOUT);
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

CSM_Main::CSM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CSM_Main::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                ShowItem(LAYER_SCREEN, ADD_ONE, IsOptionOn(OptAddCredits) ? 1 : 0);
                UpdateCredits();
            }),
        // The counter follows coins dropped while the screen is up.
        OnCommand(LAYER_SCREEN, CMD_TIMER_TICK, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
            [this] { UpdateCredits(); }),
        OnClick(LAYER_SCREEN, TO_COIN_IN, [this] { SetExit(TK_TRUE, CREDITS_COIN_IN); }),
        OnClick(LAYER_SCREEN, TO_VALUE, [this] { SetExit(TK_TRUE, CREDITS_VALUE_OF_CREDIT); }),
        OnClick(LAYER_SCREEN, TO_OPTIONS, [this] { SetExit(TK_TRUE, CREDITS_OPTIONS); }),
        OnClick(LAYER_SCREEN, CLEAR,
            [this] {
                ClearCredits();
                // Redrawn here so that the zero appears without waiting for the next timer tick.
                UpdateCredits();
            }),
        OnClick(LAYER_SCREEN, ADD_ONE, [this] { IncrementCredits(); }),
    });
    MenuSystem::Open();
    LoadCreditsLayout(*this, LAYER_SCREEN, LAYOUT);
}

CSM_Main::~CSM_Main()
{
    RemoveLayout(LAYER_SCREEN);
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
        // The inner block releases the guard before ClearPartialCredits is called.
        CabCreditsGuard guard;
        NVRAMData.Credits = 0;
    }
    ClearPartialCredits();
}

bool CSM_Main::AddOneCredit()
{
    CabCreditsGuard guard;
    // The test and the three increments share one guard, so the counter cannot reach the limit
    // between them. At 65,535 the books stay unchanged too, and count just credits really added.
    if (NVRAMData.Credits >= CREDIT_LIMIT) return false;
    ++NVRAMData.Credits;
    ++NVRAMData.AddedCreditsCurrent;
    ++NVRAMData.AddedCreditsLifetime;
    return true;
}

void CSM_Main::IncrementCredits()
{
    // A locked add-credit leaves counter and books alone, even though the button may be showing.
    if (SecurityIsLocked(SECURE_ADD_CREDIT)) return;
    AddOneCredit();
    UpdateCredits();
}
