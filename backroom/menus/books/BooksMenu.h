// The books category (root sub-menu 103, frame cats/books/books.layout on
// layer 2000): its first screen, the books display and the cash settlement.
// Behind the books lock: refused, the category loads nothing and ends.
#pragma once
#include "MenuSystem.h"

enum : int {
    BOOKS_DISPLAY = 101,
    BOOKS_CASH_SETTLEMENT = 102,
    BOOKS_TOURNAMENT = 101,
};

// The layout folder of the books screens, under the layout base.
extern const char* const BOOKS_DIR;

// Loads a books layout into a layer; reports on standard error when it
// cannot, and answers whether it was loaded.
bool LoadBooksLayout(MenuSystem& menu, int layer, const char* file);

class BooksMenu : public MenuSystem {
public:
    BooksMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~BooksMenu() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;

private:
    bool mOpened = false;
};

// The first screen: to the books display or the cash settlement.
class BSM_Main : public MenuSystem {
public:
    BSM_Main(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_Main() override;

protected:
    void Open() override;
};

// The books display's own frame: the display itself and the tournament
// books in turn.
class BSM_BooksDisplay : public MenuSystem {
public:
    BSM_BooksDisplay(KorbaGlobals* globals, MenuSystem* parent);
    ~BSM_BooksDisplay() override;
    int Run() override;

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
};
