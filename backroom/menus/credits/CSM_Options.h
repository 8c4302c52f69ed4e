// The credits options: prices shown in credits or in money, and free play.
#pragma once
#include "MenuSystem.h"

class CSM_Options : public MenuSystem {
public:
    CSM_Options(KorbaGlobals* globals, MenuSystem* parent);
    ~CSM_Options() override;

    static const char* const OptionHelp[2];

protected:
    void Open() override;

private:
    void EnableOptionHelp(bool on);
    void UpdateOptions(int mask);
    bool ShowOptionGroup(int option, int groupId);
    bool IsPressed(int ctrlId) const;
    void SetPressed(int ctrlId, bool pressed);

    int mHelpEnabled = 0;
    bool mOpened = false;
};
