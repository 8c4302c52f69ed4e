#include "CSM_Options.h"

#include "CreditsControls.h"
#include "CreditsMenu.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"

namespace {

using namespace CreditsOptions;
constexpr int PRICE_LABELS = 3208, PRICE_CHOICE = 3209;
constexpr int FREE_PLAY_GROUP = 3219;
constexpr int PRICE_BIT = 1, FREE_PLAY_BIT = 2;

// The price is a pair of buttons, in credits (on) and in money (off).
const OptionRow ROWS[] = {
    {PRICE_BIT, {PRICE_LABELS, PRICE_CHOICE}, {PRICE_IN_CREDITS, PRICE_IN_MONEY}, OptPriceInCredits, -1, PRICE_BIT},
    {FREE_PLAY_BIT, {FREE_PLAY_GROUP, 0}, {FREE_PLAY, 0}, OptFreePlay, -1, FREE_PLAY_BIT},
};

} // namespace

const char* const CSM_Options::OptionHelp[2] = {
    "<b>Price Display</b>|Choose whether prices are displayed in credits or in currency.  Touch \"CRED\" or "
    "\"$/&#162;\" to select the display style.",
    "<b>Freeplay Enabled</b>|With this box checked, games can be played without depositing money.",
};

// The help buttons are hidden, not silenced, while the help cannot be read.
CSM_Options::CSM_Options(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(globals, parent, MakeOptionSheet(LAYER_SCREEN, ROWS, OptionHelp, 2, FIRST_HELP, true))
{
}

void CSM_Options::Open()
{
    OptionPage::Open();
    if (SecurityIsLocked(SECURE_OPTIONS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    if (!LoadPage(CREDITS_DIR, LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}
