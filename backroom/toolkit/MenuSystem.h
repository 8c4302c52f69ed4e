// MenuSystem: the base of every operator screen, category menu, root menu
// and dialog. A menu is a Layout that knows its parent and its running
// sub-menu, plays world frames until it is told to exit, and then names the
// menu to run next.
//
// Navigation: help and back travel down to the deepest running menu; a help
// request nobody handles climbs back up; CMD_EXIT_ALL closes every level on
// its way down. A screen names the next screen of its level with
// SetExit(-1, id); the parent's sub-menu loop (RunSubMenus) then starts it.
//
// Screens declare the commands they handle as rows (AddCommands, see
// CommandTable.h), which ProcessCommand tries before the navigation; a
// screen that overrides ProcessCommand handles what the rows cannot and
// passes the rest to MenuSystem::ProcessCommand.
//
// A menu is built in two steps: its constructors, which only set fields, and
// Open(), which loads its layouts once the whole object exists, so that the
// CMD_CREATE of every control and layer reaches the most derived screen.
// Every menu is made through OpenedMenu (on the stack) or OpenMenu (on the
// heap), which take both steps: every menu class stays abstract until
// OpenedMenu completes it, so one constructed any other way, which would
// stay empty, does not compile.
#pragma once
#include <utility>

#include "CommandTable.h"
#include "Layout.h"
#include "StopRequest.h"

enum : int {
    MENU_EXIT = 0,
    MENU_BACK = 1,
    MENU_MAIN = 100,
};

// The id of the screen that entry n (from 1) of a category's first screen
// opens: n itself, but for entry 1, whose number is MENU_BACK, MENU_MAIN + 1.
constexpr int EntryScreen(int entry)
{
    return entry == MENU_BACK ? MENU_MAIN + entry : entry;
}

// Whether a menu leaves: when it was told to, and at once whenever the
// machine is asked to stop, so that every menu's loop, the sub-menu loops,
// the dialogs and the screens' own loops unwind to the plug-in's entry,
// which saves the settings before the host stops.
class MenuExit {
public:
    MenuExit& operator=(int told)
    {
        mTold = told;
        return *this;
    }
    operator int() const { return mTold != 0 || StopRequest::Pending() ? TK_TRUE : TK_FALSE; }

private:
    int mTold = 0;
};

class MenuSystem : public Layout {
public:
    MenuSystem(KorbaGlobals* globals, MenuSystem* parent);
    ~MenuSystem() override;

    int ProcessCommand(int layer, int ctrlId, int command) override;
    using Layout::SendCommand;
    virtual int SendCommand(MenuSystem* menu, int command);
    virtual int Run();

    void Reset();
    MenuSystem* GetParent() const { return mParent; }
    void SetSubMenu(MenuSystem* sub, int id, int defaultId);
    void GetSubMenus(int* current, int* defaultId) const;
    void SetExit(int code, int next);
    int GetNextMenu();
    int IsExiting() const { return mExit; }
    int GetExitCode() const { return mExitCode; }

protected:
    // The second step of building, taken once by OpenedMenu: loads the
    // layouts and does whatever needs them. A screen that extends another
    // calls its base's Open() first.
    virtual void Open() { }

    // The screen's command rows: first thing in Open() (CommandTable.h).
    void AddCommands(std::initializer_list<CommandRow> rows) { mCommands.Add(rows); }
    // The rows alone, without the navigation: for a screen whose
    // ProcessCommand does not pass on to MenuSystem::ProcessCommand.
    int DispatchCommand(int layer, int ctrlId, int command) const { return mCommands.Dispatch(layer, ctrlId, command); }
    // The row of a category frame's button that leaves the category: the
    // category ends for the main menu and takes its running screen along.
    CommandRow OnLeaveCategory(int ctrlId);

    // The sub-menu loop of a menu that has sub-menus, from MENU_MAIN until
    // an id 0 comes back or this menu's exit flag is set; the exit code.
    int RunSubMenus();
    // Makes the sub-menu of an id with this menu as parent; null (after
    // SetExit(0, 0)) for an id this menu does not know.
    virtual MenuSystem* StartupSubMenu(int id);
    virtual void ShutdownSubMenu(MenuSystem* sub);

    MenuSystem* mParent;
    MenuSystem* mSubMenu = nullptr;
    int mNextMenu = MENU_BACK;
    int mCurrentSub = 0;
    int mDefaultSub = 0;
    MenuExit mExit;
    int mExitCode = 0;

private:
    // Overridden by OpenedMenu alone.
    virtual void MadeThroughOpenedMenu() = 0;

    CommandTable mCommands;
};

// Loads a layout file of dir into a layer of a screen; a file that cannot
// be loaded is named on standard error, and the screen decides what follows.
bool LoadMenuLayout(Layout& screen, int layer, const char* dir, const char* file);

// A menu of class Menu, opened as soon as its constructors have run.
template <class Menu> class OpenedMenu final : public Menu {
public:
    template <class... Args> explicit OpenedMenu(Args&&... args) : Menu(std::forward<Args>(args)...) { this->Open(); }

private:
    void MadeThroughOpenedMenu() final { }
};

// The heap form of OpenedMenu, for sub-menus and dialogs deleted through
// their base.
template <class Menu, class... Args> Menu* OpenMenu(Args&&... args)
{
    return new OpenedMenu<Menu>(std::forward<Args>(args)...);
}
