#include "QKM_VolumeControl.h"

#include "QuickopMenu.h"

namespace {
RootSubMenuRegistrar<QKM_VolumeControl> s_Registered(OperatorRoot::Quickop, QKM_VOLUME);
}

QKM_VolumeControl::QKM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent) : STM_VolumeControl(globals, parent)
{
}

int QKM_VolumeControl::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_UPDATE) {
        ShowQuickopTitle(this, "QUICKOP MENU:  Volume Control");
        return TK_TRUE;
    }
    const int handled = STM_VolumeControl::ProcessCommand(layer, ctrlId, command);
    // Once the base has filled its layer, the title goes on top.
    if (layer == LAYER_SCREEN && command == CMD_CREATE && ctrlId == 0) SendCommand(this, CMD_UPDATE);
    return handled;
}
