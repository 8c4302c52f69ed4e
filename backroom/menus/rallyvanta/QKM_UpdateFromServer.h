// The quick menu's call to the tournament service: the tournament
// category's update screen with a title of the quick menu.
#pragma once
#include "RVM_Info.h"
#include "RallyvantaControls.h"
#include "TitledScreen.h"

class QKM_UpdateFromServer : public TitledScreen<RVM_UpdateFromServer, LAYER_SCREEN, RallyvantaUpdateNow::TITLE> {
public:
    QKM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent);

protected:
    const char* Title() const override { return "QUICKOP MENU:  Update From Server"; }
};
