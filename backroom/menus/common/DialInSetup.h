// The dialing options of the live dial-in record (KGlob.DialIn): a screen
// of the tournament's dial-up menu that the card reader's setup shows as
// well, with the tournament screens' layouts.
#pragma once
#include "MenuSystem.h"
#include "TypedEntry.h"

// The tournament screens' layouts' folder under the layout base.
extern const char* const RALLYVANTA_DIR;
// Loads a screen's layout into its layer; reports a file that cannot be
// loaded and answers false (the screen then ends itself).
bool LoadRallyvantaLayout(MenuSystem* screen, int layer, const char* file);

// The dialing options: the prefix typed on a keypad and five line options.
class RVM_DN_DialInSetup : public MenuSystem {
public:
    RVM_DN_DialInSetup(KorbaGlobals* globals, MenuSystem* parent);
    ~RVM_DN_DialInSetup() override;
    int ProcessCommand(int layer, int ctrlId, int command) override;

    static const char KBCharCode[16];
    static constexpr int PREFIX_MAX = 10;

protected:
    void Open() override;

private:
    void ShowPrefix();
    void ShowOptions();
    void KeepPrefix();

    TypedEntry mPrefix{PREFIX_MAX};
};
