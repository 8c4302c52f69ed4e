/*
 * Runs nested menus: a menu plays world frames until an exit is recorded, then names the menu that
 * follows. RunSubMenus starts a child, records it with SetSubMenu, runs it, takes the next id from
 * it and only then deletes it. Commands try the declared rows first and otherwise travel along
 * mSubMenu and mParent, so mSubMenu is cleared before its menu is deleted.
 */
#include "MenuSystem.h"

#include <cstdio>

#include "World.h"
#include "kglob.h"

MenuSystem::MenuSystem(KorbaGlobals* globals, MenuSystem* parent) : Layout(globals), mParent(parent)
{
    Reset();
}

MenuSystem::~MenuSystem()
{
}

void MenuSystem::Reset()
{
    mSubMenu = nullptr;
    mNextMenu = MENU_BACK;
    mCurrentSub = 0;
    mDefaultSub = 0;
    mExit = 0;
    mExitCode = 0;
}

void MenuSystem::SetSubMenu(MenuSystem* sub, int id, int defaultId)
{
    mSubMenu = sub;
    mCurrentSub = id;
    mDefaultSub = defaultId;
}

void MenuSystem::GetSubMenus(int* current, int* defaultId) const
{
    if (current) *current = mCurrentSub;
    if (defaultId) *defaultId = mDefaultSub;
}

void MenuSystem::SetExit(int code, int next)
{
    mExit = TK_TRUE;
    mExitCode = code;
    mNextMenu = next;
}

CommandRow MenuSystem::OnLeaveCategory(int ctrlId)
{
    return OnClick(LAYER_CATEGORY, ctrlId, [this] {
        // The exit command goes to the child alone: sent to this menu as well, it would replace
        // MENU_MAIN with MENU_EXIT.
        SetExit(TK_TRUE, MENU_MAIN);
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
    });
}

int MenuSystem::SendCommand(MenuSystem* menu, int command)
{
    if (menu) menu->ProcessCommand(0, 0, command);
    return TK_FALSE;
}

int MenuSystem::Run()
{
    if (!mGlobals || !mGlobals->World) return mExitCode;
    while (!mExit) mGlobals->World->PlayMovie(1, 0, nullptr, 0);
    return mExitCode;
}

int MenuSystem::GetNextMenu()
{
    // Back means the parent's default screen: with 105 running and default 100 the answer is 100.
    // If the default itself is running, or there is no parent, it is MENU_EXIT, whose 0 ends the
    // parent's loop.
    if (mNextMenu == MENU_BACK) {
        mNextMenu = MENU_EXIT;
        if (mParent) {
            int current = 0, defaultId = 0;
            mParent->GetSubMenus(&current, &defaultId);
            if (current != defaultId) mNextMenu = defaultId;
        }
    }
    return mNextMenu;
}

int MenuSystem::ProcessCommand(int layer, int ctrlId, int command)
{
    if (mCommands.Dispatch(layer, ctrlId, command)) return TK_TRUE;
    switch (command) {
    case CMD_HELP:
        if (mSubMenu)
            SendCommand(mSubMenu, CMD_HELP);
        else
            SendCommand(this, CMD_SHOW_HELP);
        return TK_TRUE;
    case CMD_SHOW_HELP:
    case CMD_HIDE_HELP:
        if (mParent) SendCommand(mParent, command);
        return TK_FALSE;
    case CMD_EXIT_ALL:
        if (mSubMenu) SendCommand(mSubMenu, CMD_EXIT_ALL);
        SetExit(TK_TRUE, MENU_EXIT);
        return TK_TRUE;
    case CMD_BACK:
        if (mSubMenu)
            SendCommand(mSubMenu, CMD_BACK);
        else
            SetExit(TK_TRUE, MENU_BACK);
        return TK_TRUE;
    default:
        return TK_FALSE;
    }
}

MenuSystem* MenuSystem::StartupSubMenu(int)
{
    SetExit(0, 0);
    return nullptr;
}

void MenuSystem::ShutdownSubMenu(MenuSystem* sub)
{
    delete sub;
}

int MenuSystem::RunSubMenus()
{
    int id = MENU_MAIN;
    while (id != 0 && !mExit) {
        MenuSystem* sub = StartupSubMenu(id);
        SetSubMenu(sub, id, MENU_MAIN);
        // The id is unchanged here, so the loop ends only because StartupSubMenu called SetExit;
        // an override returning null without it would be asked for the same id again.
        if (!sub) continue;
        sub->Run();
        id = sub->GetNextMenu();
        mSubMenu = nullptr;
        ShutdownSubMenu(sub);
    }
    return mExitCode;
}

bool LoadMenuLayout(Layout& screen, int layer, const char* dir, const char* file)
{
    // A layout that cannot be loaded has had its line from the loader.
    return screen.AppendLayout(layer, const_cast<char*>(dir), const_cast<char*>(file)) != 0;
}
