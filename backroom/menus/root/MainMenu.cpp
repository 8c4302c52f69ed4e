/*
 * Turns a touch on a category button into the sub-menu it opens. Opening registers the handlers,
 * then loads the layout; the create command hides categories not on offer and closes up the rest.
 * A click is looked up in the category table and handed to OpenRootSubMenu, which exits with that
 * id or, if the root lacks it, plays a sound.
 */
#include "MainMenu.h"

#include <cstdio>

#include "BackroomMenu.h"
#include "FrontEndLinks.h"
#include "KGSound.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "RootControls.h"
#include "kglob.h"

namespace {

constexpr const char* MAIN_DIR = "../backroom/main/";
constexpr int FIRST_BUTTON = MainMenuLayout::FIRST_BUTTON;
constexpr int LAST_BUTTON = MainMenuLayout::LAST_BUTTON;
constexpr int BUTTONS = LAST_BUTTON - FIRST_BUTTON + 1;
constexpr int CENTRE_X = 246;
constexpr int CENTRE_Y = 260;

// Indexed by button id minus FIRST_BUTTON, so the order must follow the layout: 2207 gives index
// 6, MENU_TOURNAMENT. The 0 at index 8 makes a click on 2209 do nothing.
const int CATEGORIES[BUTTONS] = {MENU_CREDITS, MENU_GAMES, MENU_HISCORES, MENU_BOOKS, MENU_SYSTEM, MENU_DIAGNOSTICS,
    MENU_TOURNAMENT, MENU_JUKEBOX, 0, MENU_CREDITCARD};

} // namespace

void OpenRootSubMenu(MenuSystem* screen, int id)
{
    // Only the topmost menu knows its kind, yet the exit is set on the screen that was passed in.
    MenuSystem* root = screen;
    while (root->GetParent()) root = root->GetParent();
    auto* backroom = dynamic_cast<BackroomMenu*>(root);
    if (backroom && FindRootSubMenu(backroom->Kind(), id)) {
        screen->SetExit(TK_TRUE, id);
        return;
    }
    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>("menunot"));
}

MenuSystem* MakeMainMenu(KorbaGlobals* globals, MenuSystem* parent)
{
    return OpenMenu<MainMenu>(globals, parent);
}

MainMenu::MainMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void MainMenu::Open()
{
    // Registered before the layout is appended, so the create handler is in place when the layer's
    // items appear.
    AddCommands({
        OnCommand(LAYER_CATEGORY, CMD_CREATE, 0, [this] { DisableCategories(); }),
        OnClick(LAYER_CATEGORY, FIRST_BUTTON, LAST_BUTTON,
            [this](int ctrlId) {
                if (const int id = CategoryOf(ctrlId)) OpenRootSubMenu(this, id);
            }),
    });
    MenuSystem::Open();
    // A layout that cannot be loaded has had its line from the loader.
    AppendLayout(LAYER_CATEGORY, const_cast<char*>(MAIN_DIR), const_cast<char*>(MainMenuLayout::LAYOUT));
}

MainMenu::~MainMenu()
{
    RemoveLayout(LAYER_CATEGORY);
}

int MainMenu::CategoryOf(int button)
{
    if (button < FIRST_BUTTON || button > LAST_BUTTON) return 0;
    return CATEGORIES[button - FIRST_BUTTON];
}

bool MainMenu::IsCategoryShown(int button)
{
    switch (button) {
    case MainMenuLayout::TOURNAMENT:
        return IsOptionOn(OptTournament) != 0;
    case MainMenuLayout::JUKEBOX:
        return s_MelvexIface != nullptr && EditionIsDunro();
    case MainMenuLayout::SPARE:
        return false;
    default:
        return button >= FIRST_BUTTON && button <= LAST_BUTTON;
    }
}

void MainMenu::DisableCategories()
{
    // The extra slot stays null, so the list ends in a null even with all ten items found; a
    // missing item ends it early.
    _LayoutItem* items[BUTTONS + 1] = {};
    int shown[BUTTONS + 1] = {};
    for (int i = 0; i < BUTTONS; ++i) {
        items[i] = GetItem(LAYER_CATEGORY, FIRST_BUTTON + i);
        if (!items[i]) break;
        shown[i] = IsCategoryShown(FIRST_BUTTON + i) ? TK_TRUE : TK_FALSE;
    }
    ArrangeCtrls(items, shown);
    AlignCtrls(items, shown, CENTRE_X, CENTRE_Y);
}
