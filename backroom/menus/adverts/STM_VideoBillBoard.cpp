/*
 * Puts a fresh world into the globals for one run of the advert editor, then restores the saved
 * world and marks its sprites for redrawing. The two menu classes share this run and differ only
 * in the mode they hand to the editor. With no current world the editor is not opened, but the
 * exit to the main menu is still set.
 */
#include "STM_VideoBillBoard.h"

#include <cstdio>

#include "KGSound.h"
#include "MachineRoot.h"
#include "OperatorLinks.h"
#include "RootSubMenus.h"
#include "Sprite.h"
#include "VBBEditor.h"
#include "World.h"
#include "kglob.h"

namespace {
RootSubMenuRegistrar<QKM_VideoBillBoard> s_Registered(OperatorRoot::Quickop, QKM_ADVERTS);
}

MenuSystem* MakeAdvertEditor(KorbaGlobals* globals, MenuSystem* parent)
{
    return OpenMenu<STM_VideoBillBoard>(globals, parent);
}

STM_VideoBillBoard::STM_VideoBillBoard(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

QKM_VideoBillBoard::QKM_VideoBillBoard(KorbaGlobals* globals, MenuSystem* parent) : STM_VideoBillBoard(globals, parent)
{
    mMode = -1;
}

int STM_VideoBillBoard::Run()
{
    Reset();
    if (mGlobals->World) {
        mSavedWorld = mGlobals->World;
        DOSLinuxWorld* world = new DOSLinuxWorld();
        mGlobals->World = world;
        world->Init(0);
        world->DefaultFlags = 0;
        mEditor = new VBBMenuClass(mGlobals, mMode);
        mEditor->ProcessVBB();
        // The editor renders the screens and writes the table as it goes.
        delete mEditor;
        mEditor = nullptr;
        // The world goes only after the editor is deleted, since the editor's sprites live on it.
        world->Kill();
        delete world;
        mGlobals->World = mSavedWorld;
        // The editor has drawn over the display, so every sprite in the saved world's list is
        // flagged to be drawn again.
        if (mSavedWorld->ScreenList) {
            ListT<Sprite> walk(static_cast<ListObj*>(mSavedWorld->ScreenList));
            while (walk.Current) {
                walk.Current->Flags |= SF_DIRTY;
                walk.Advance(1);
            }
        }
        std::snprintf(FileLoc, FILE_LOC_SIZE, "%s../backroom/", MachinePath(KG_GAMEGRAPHICS).c_str());
        mSavedWorld->SetBack(const_cast<char*>("mainbkg"), 0);
        mSavedWorld->ShowAll();
        mSavedWorld = nullptr;
    }
    SetExit(-1, MENU_MAIN);
    return GetExitCode();
}
