#include "BooksMenu.h"

#include <cstdio>

#include "BSM_BD_Main.h"
#include "BSM_BD_Rallyvanta.h"
#include "BSM_CashSettlement.h"
#include "RootSubMenus.h"
#include "Security.h"

const char* const BOOKS_DIR = "../backroom/cats/books/";

namespace {

RootSubMenuRegistrar<BooksMenu> s_Registered(OperatorRoot::Backroom, MENU_BOOKS);

constexpr int FRAME_BACK = 2200;
constexpr int TO_DISPLAY = 3201;
constexpr int TO_SETTLEMENT = 3202;

} // namespace

bool LoadBooksLayout(MenuSystem& menu, int layer, const char* file)
{
    if (menu.AppendLayout(layer, const_cast<char*>(BOOKS_DIR), const_cast<char*>(file))) return true;
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", BOOKS_DIR, file);
    return false;
}

BooksMenu::BooksMenu(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BooksMenu::Open()
{
    MenuSystem::Open();
    if (SecurityIsLocked(SECURE_BOOKS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mOpened = true;
    LoadBooksLayout(*this, LAYER_CATEGORY, "books.layout");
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
        SetExit(0, 0);
        return nullptr;
    }
}

int BooksMenu::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_CATEGORY && command == CMD_CLICK_LEFT && ctrlId == FRAME_BACK) {
        SetExit(TK_TRUE, MENU_MAIN);
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

BSM_Main::BSM_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void BSM_Main::Open()
{
    MenuSystem::Open();
    LoadBooksLayout(*this, LAYER_SCREEN, "books.main.layout");
}

BSM_Main::~BSM_Main()
{
    RemoveLayout(LAYER_SCREEN);
}

int BSM_Main::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SCREEN && command == CMD_CLICK_LEFT && (ctrlId == TO_DISPLAY || ctrlId == TO_SETTLEMENT)) {
        SetExit(TK_TRUE, ctrlId == TO_DISPLAY ? BOOKS_DISPLAY : BOOKS_CASH_SETTLEMENT);
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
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
