// The full setup's main menu (layer 2000, main/main.layout): one button per
// category, 2201-2210. Buttons whose category the machine does not offer
// are hidden and the rest close up, centred on (246, 260).
#pragma once
#include "MenuSystem.h"
#include "OperatorLinks.h"

class MainMenu : public MenuSystem {
public:
    MainMenu(KorbaGlobals* globals, MenuSystem* parent);
    ~MainMenu() override;

    // The category a button opens (0 for 2209 and ids outside the menu).
    static int CategoryOf(int button);
    // Whether the machine offers the button's category now.
    static bool IsCategoryShown(int button);

protected:
    void Open() override;

private:
    void DisableCategories();
};
