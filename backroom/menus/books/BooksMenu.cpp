/*
 * Runs the books category as nested menus: the category frame opens the first screen, the books
 * display or the cash settlement, and the books display in turn opens its own two screens. A
 * screen hands over by setting an exit with the id of the next one, which StartupSubMenu of the
 * menu around it turns into a new menu object. The layouts loaded here in Open are removed by the
 * destructor of the same class.
 */
#include "BooksMenu.h"
#include "BooksControls.h"

#include <cstdio>

#include "BSM_BD_Main.h"
#include "BSM_BD_Rallyvanta.h"
#include "BSM_CashSettlement.h"
#include "RootSubMenus.h"
#include "Security.h"

const char* const BOOKS_DIR = "../backroom/cats/books/";

namespace {

RootSubMenuRegistrar<BooksMenu> s_Registered(OperatorRoot::Backroom, MENU_BOOKS);

} // namespace

bool LoadBooksLayout(MenuSystem& menu, int layer, const char* file)
{
    return LoadMenuLayout(menu, layer, BOOKS_DIR, file);
}

BooksMenu::BooksMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BooksMenu::Open()
{
    AddCommands({OnLeaveCategory(BooksFrame::BACK)});
    MenuSystem::Open();
    // Asked before the layout is loaded: when refused, mOpened stays false, so Run returns at once
    // with the exit set here and the destructor removes no layout.
    if (SecurityIsLocked(SECURE_BOOKS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mOpened = true;
    LoadBooksLayout(*this, LAYER_CATEGORY, BooksFrame::LAYOUT);
}

BooksMenu::~BooksMenu()
{
    if (mOpened) RemoveLayout(LAYER_CATEGORY);
}

int BooksMenu::Run()
{
    if (!mOpened) return mExitCode;
    return RunSubMenus();
}

MenuSystem* BooksMenu::StartupSubMenu(int id)
{
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<BSM_Main>(mGlobals, this);
    case BOOKS_DISPLAY:
        return OpenMenu<BSM_BooksDisplay>(mGlobals, this);
    case BOOKS_CASH_SETTLEMENT:
        return OpenMenu<BSM_CashSettlement>(mGlobals, this);
    default:
        // An id without a screen ends this menu instead of opening one.
        SetExit(0, 0);
        return nullptr;
    }
}

BSM_Main::BSM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BSM_Main::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, BooksMain::TO_DISPLAY, [this] { SetExit(TK_TRUE, BOOKS_DISPLAY); }),
        OnClick(LAYER_SCREEN, BooksMain::TO_SETTLEMENT, [this] { SetExit(TK_TRUE, BOOKS_CASH_SETTLEMENT); }),
    });
    MenuSystem::Open();
    LoadBooksLayout(*this, LAYER_SCREEN, BooksMain::LAYOUT);
}

BSM_Main::~BSM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

BSM_BooksDisplay::BSM_BooksDisplay(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BSM_BooksDisplay::Open()
{
    MenuSystem::Open();
    LoadBooksLayout(*this, LAYER_SCREEN, "books.booksdisplay.layout");
}

BSM_BooksDisplay::~BSM_BooksDisplay()
{
    RemoveLayout(LAYER_SCREEN);
}

int BSM_BooksDisplay::Run()
{
    return RunSubMenus();
}

MenuSystem* BSM_BooksDisplay::StartupSubMenu(int id)
{
    // BOOKS_TOURNAMENT and BOOKS_DISPLAY are both 101, so an id has a meaning only within the menu
    // whose switch reads it.
    switch (id) {
    case MENU_MAIN:
        return OpenMenu<BSM_BD_Main>(mGlobals, this);
    case BOOKS_TOURNAMENT:
        return OpenMenu<BSM_BD_Rallyvanta>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}
