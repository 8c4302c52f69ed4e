/*
 * Runs the high-score category as a frame with one sub-menu at a time inside it. A click in the
 * first screen sets an exit with a menu id, and StartupSubMenu turns such an id into the next
 * screen. The frame and the screens use different layers, so the frame stays while the screens
 * change. The clearing of a table is a free function shared by the score screens.
 */
#include "HiScoresMenu.h"

#include <cstdio>
#include <cstring>

#include "HiScoresControls.h"
#include "RootSubMenus.h"
#include "NVRAMImage.h"
#include "Security.h"

const char* const HISCORES_DIR = "../backroom/cats/hiscores/";

namespace {

RootSubMenuRegistrar<HiScoresMenu> s_Registered(OperatorRoot::Backroom, MENU_HISCORES);

constexpr const char* FRAME_LAYOUT = HiScoresFrame::LAYOUT;
constexpr const char* MAIN_LAYOUT = HiScoresMain::LAYOUT;

} // namespace

int ClearGameHighScores(HScores* table)
{
    if (!table) return TK_FALSE;
    // Whole entries are zeroed before the names are written, so no bytes of a longer old name
    // remain behind the new one.
    std::memset(table, 0, sizeof(HScores) * HISCORE_ENTRIES);
    for (int i = 0; i < HISCORE_ENTRIES; ++i)
        std::snprintf(table[i].Name, sizeof table[i].Name, "%s", HISCORE_CLEARED_NAME);
    return TK_TRUE;
}

HiScoresMenu::HiScoresMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void HiScoresMenu::Open()
{
    AddCommands({OnLeaveCategory(HiScoresFrame::BACK)});
    MenuSystem::Open();
    // A locked category leaves before the frame is loaded, so its layer stays empty.
    if (SecurityIsLocked(SECURE_HISCORES)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    LoadMenuLayout(*this, LAYER_CATEGORY, HISCORES_DIR, FRAME_LAYOUT);
}

HiScoresMenu::~HiScoresMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int HiScoresMenu::Run()
{
    return RunSubMenus();
}

MenuSystem* HiScoresMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<HSM_Main>(mGlobals, this);
    case HISCORES_EDIT:
        return OpenMenu<HSM_EditScores>(mGlobals, this);
    case HISCORES_OPTIONS:
        return OpenMenu<HSM_Options>(mGlobals, this);
    default:
        // An id without a screen ends the category instead of opening something else.
        SetExit(0, 0);
        return nullptr;
    }
}

HSM_Main::HSM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void HSM_Main::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, HiScoresMain::EDIT, [this] { SetExit(TK_TRUE, HISCORES_EDIT); }),
        OnClick(LAYER_SCREEN, HiScoresMain::OPTIONS, [this] { SetExit(TK_TRUE, HISCORES_OPTIONS); }),
    });
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_SCREEN, HISCORES_DIR, MAIN_LAYOUT);
}

HSM_Main::~HSM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}
