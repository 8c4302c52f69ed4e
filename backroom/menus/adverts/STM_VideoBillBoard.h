// The advert editor's launcher (system menu entry 6, and the quick menu's
// advert screens): it runs the editor in a world of its own and gives the
// operator screens' world back, redrawn, when the editor ends.
#pragma once
#include "MenuSystem.h"

class VBBMenuClass;
class WorldClass;

class STM_VideoBillBoard : public MenuSystem {
public:
    STM_VideoBillBoard(KorbaGlobals* globals, MenuSystem* parent);
    int Run() override;

protected:
    // 0 from the system menu (screens 1 to 4), -1 from the quick menu
    // (screens 5 and 6).
    int mMode = 0;
    WorldClass* mSavedWorld = nullptr;
    VBBMenuClass* mEditor = nullptr;
};

class QKM_VideoBillBoard : public STM_VideoBillBoard {
public:
    QKM_VideoBillBoard(KorbaGlobals* globals, MenuSystem* parent);
};
