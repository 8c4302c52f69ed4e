// The quick menu's high-score screen: the score editor under a title of its
// own.
#include "HiScoresMenu.h"
#include "OperatorLinks.h"
#include "RootSubMenus.h"
#include "TitledScreen.h"

namespace {

class QKM_HiScores : public TitledScreen<HSM_EditScores, LAYER_SCREEN, QUICKOP_TITLE> {
public:
    using TitledScreen::TitledScreen;

protected:
    const char* Title() const override { return "QUICKOP MENU:  Hi Scores"; }
};

RootSubMenuRegistrar<QKM_HiScores> s_Registered(OperatorRoot::Quickop, QKM_HISCORES);

} // namespace
