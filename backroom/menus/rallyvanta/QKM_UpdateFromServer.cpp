#include "QKM_UpdateFromServer.h"

#include "OperatorLinks.h"
#include "RootSubMenus.h"

namespace {
RootSubMenuRegistrar<QKM_UpdateFromServer> s_Registered(OperatorRoot::Quickop, QKM_UPDATE);
}

QKM_UpdateFromServer::QKM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent)
    : RVM_UpdateFromServer(globals, parent)
{
}

int QKM_UpdateFromServer::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_UPDATE) {
        ShowQuickopTitle(this, "QUICKOP MENU:  Update From Server");
        return TK_TRUE;
    }
    const int handled = RVM_UpdateFromServer::ProcessCommand(layer, ctrlId, command);
    // Once the base has filled its layer, the title goes on top.
    if (layer == LAYER_SCREEN && command == CMD_CREATE && ctrlId == 0) SendCommand(this, CMD_UPDATE);
    return handled;
}
