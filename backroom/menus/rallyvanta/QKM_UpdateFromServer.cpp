#include "QKM_UpdateFromServer.h"

#include "OperatorLinks.h"
#include "RootSubMenus.h"

namespace {
RootSubMenuRegistrar<QKM_UpdateFromServer> s_Registered(OperatorRoot::Quickop, QKM_UPDATE);
}

QKM_UpdateFromServer::QKM_UpdateFromServer(KorbaGlobals* globals, MenuSystem* parent)
    : RVM_UpdateFromServer(globals, parent)
{
    // The base loaded the layer while this class was not built yet.
    SendCommand(this, CMD_UPDATE);
}

int QKM_UpdateFromServer::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_UPDATE) {
        ShowQuickopTitle(this, "QUICKOP MENU:  Update From Server");
        return TK_TRUE;
    }
    return RVM_UpdateFromServer::ProcessCommand(layer, ctrlId, command);
}
