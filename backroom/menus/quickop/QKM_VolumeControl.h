// The quick menu's volume screen: the system menu's slider with a title.
#pragma once
#include "STM_VolumeControl.h"

class QKM_VolumeControl : public STM_VolumeControl {
public:
    QKM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent);
    int ProcessCommand(int layer, int ctrlId, int command) override;
};
