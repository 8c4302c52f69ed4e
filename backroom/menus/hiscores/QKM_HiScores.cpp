// The quick menu's high-score screen: the score editor under a title of its
// own.
#include "HiScoresMenu.h"
#include "OperatorLinks.h"
#include "RootSubMenus.h"

namespace {

class QKM_HiScores : public HSM_EditScores {
public:
    QKM_HiScores(KorbaGlobals* globals, MenuSystem* parent) : HSM_EditScores(globals, parent) { }
    int ProcessCommand(int layer, int ctrlId, int command) override
    {
        if (command == CMD_UPDATE) {
            ShowQuickopTitle(this, "QUICKOP MENU:  Hi Scores");
            return TK_TRUE;
        }
        const int handled = HSM_EditScores::ProcessCommand(layer, ctrlId, command);
        // Once the base has filled its layer, the title goes on top.
        if (layer == LAYER_SCREEN && command == CMD_CREATE && ctrlId == 0) SendCommand(this, CMD_UPDATE);
        return handled;
    }
};

RootSubMenuRegistrar<QKM_HiScores> s_Registered(OperatorRoot::Quickop, QKM_HISCORES);

} // namespace
