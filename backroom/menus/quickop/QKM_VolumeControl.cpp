#include "QKM_VolumeControl.h"

#include "QuickopMenu.h"

namespace {
RootSubMenuRegistrar<QKM_VolumeControl> s_Registered(OperatorRoot::Quickop, QKM_VOLUME);
}

QKM_VolumeControl::QKM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent) : STM_VolumeControl(globals, parent)
{
    // The base loaded the layer while this class was not built yet.
    SendCommand(this, CMD_UPDATE);
}

int QKM_VolumeControl::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_UPDATE) {
        ShowQuickopTitle(this, "QUICKOP MENU:  Volume Control");
        return TK_TRUE;
    }
    return STM_VolumeControl::ProcessCommand(layer, ctrlId, command);
}
