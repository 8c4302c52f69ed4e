// The quick menu's call to the tournament service: the tournament
// category's update screen with a title of the quick menu.
#pragma once
#include "RVM_Info.h"

class QKM_UpdateFromServer : public RVM_UpdateFromServer {
public:
    QKM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent);
    int ProcessCommand(int layer, int ctrlId, int command) override;
};
