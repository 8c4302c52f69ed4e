// The quick menu's volume screen: the system menu's slider with a title.
#pragma once
#include "CommonControls.h"
#include "STM_VolumeControl.h"
#include "TitledScreen.h"

class QKM_VolumeControl : public TitledScreen<STM_VolumeControl, LAYER_SCREEN, VolumeControl::TITLE> {
public:
    QKM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent);

protected:
    const char* Title() const override { return "QUICKOP MENU:  Volume Control"; }
};
