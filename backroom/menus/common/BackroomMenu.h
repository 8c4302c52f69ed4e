// The root menu of the full operator setup: the frame on layer 1000 (date,
// time, version line, back, exit, help) and the loop over the main menu and
// the category menus. QuickopMenu keeps the frame and replaces the
// sub-menus.
//
// A root whose frame could not be loaded reports it (IsMade() false); the
// plug-in entry then leaves at once without touching the settings.
#pragma once
#include "MenuSystem.h"
#include "RootSubMenus.h"

// The folder of the root frame and the main background, under the layout base.
extern const char* const BACKROOM_DIR;

class BackroomMenu : public MenuSystem {
public:
    explicit BackroomMenu(KorbaGlobals* globals);
    ~BackroomMenu() override;

    int Run() override;
    bool IsMade() const { return mMade != 0; }
    virtual OperatorRoot Kind() const { return OperatorRoot::Backroom; }

protected:
    void Open() override;
    MenuSystem* StartupSubMenu(int id) override;
    // Sets FileLoc to the folder (under the layout base) and the world's
    // background to the picture, then runs the sub-menu loop.
    int RunFrom(const char* folder, const char* background);

private:
    void ShowDate();
    void ShowTime();
    void ShowVersion();
    void ShowHelpButton(int state);
    bool AskExit();

    int mMade = TK_FALSE;
};
