// The credits options: prices shown in credits or in money, and free play.
#pragma once
#include "MenuSystem.h"
#include "OptionPage.h"

class CSM_Options : public OptionPage {
public:
    CSM_Options(KorbaGlobals* globals, MenuSystem* parent);

    static const char* const OptionHelp[2];

protected:
    void Open() override;
};
