/*
 * Shows a page of option check boxes with a group of four week buttons and keeps the chosen week
 * in the settings image. The check boxes go to OptionPage as a table of rows. The weeks are
 * handled here: a click stores the week number and calls UpdateOptions, which sets the group again
 * from that number. The two conversions between button and week are inverses and must change
 * together.
 */
#include "HiScoresControls.h"
#include "HiScoresMenu.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"

namespace {

using namespace HiScoresOptions;
constexpr int AUTO_CLEAR_GROUP = 3204;
constexpr int WEEK_GROUP = 3209;
constexpr int NO_NAMES_GROUP = 3259;
// Separate bits let one mask name several parts to update. The automatic clearing carries
// WEEKS_BIT too, because its state decides whether the weeks are shown.
constexpr int AUTO_CLEAR_BIT = 1, WEEKS_BIT = 2, NO_NAMES_BIT = 4;

// The weeks are no row of their own: they follow the automatic clearing.
const OptionRow ROWS[] = {
    {AUTO_CLEAR_BIT, {AUTO_CLEAR_GROUP, 0}, {AUTO_CLEAR, 0}, OptAutoClearHiScores, -1, AUTO_CLEAR_BIT | WEEKS_BIT},
    {NO_NAMES_BIT, {NO_NAMES_GROUP, 0}, {NO_NAMES, 0}, OptNoNamesInHiScores, -1, NO_NAMES_BIT},
};

} // namespace

const char* const HSM_Options::OptionHelp[2] = {
    "<b>Auto Clear Hi Scores</b>|Check this box to enable the game to automatically delete the high scores and "
    "select the time period for the score to remain on the game (from the time the player name is entered).",
    "<b>No Names in Hi Scores</b>|Check this box to display only scores in the high score list.",
};

HSM_Options::HSM_Options(KorbaGlobals* globals, MenuSystem* parent)
    : OptionPage(
        globals, parent, MakeOptionSheet(LAYER_SCREEN, ROWS, OptionHelp, LAST_HELP - FIRST_HELP + 1, FIRST_HELP))
{
}

void HSM_Options::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, FIRST_WEEK, LAST_WEEK,
            [this] {
                const _LayoutGroupList* g = GetGroup(LAYER_SCREEN, WEEK_GROUP);
                const ToggleGroup* weeks = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
                if (!weeks) return TK_FALSE;
                // Button 3207 gives offset 2, stored as week 3. Adding 4 before the second modulo
                // lifts a negative remainder, so even a selection below FIRST_WEEK stores a week
                // from 1 to 4.
                const int offset = ((weeks->GetSelection() - FIRST_WEEK) % 4 + 4) % 4;
                NVRAMData.AutoClearHiScoresWeek = static_cast<uint16_t>(offset + 1);
                UpdateOptions(WEEKS_BIT);
                return TK_TRUE;
            }),
    });
    OptionPage::Open();
    // Tested before LoadPage, so a locked page leaves without loading its controls.
    if (SecurityIsLocked(SECURE_OPTIONS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    if (!LoadPage(HISCORES_DIR, LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

void HSM_Options::UpdateOptions(int mask)
{
    OptionPage::UpdateOptions(mask);
    if (mask & WEEKS_BIT) {
        // The week buttons are a toggle group, which the option model's
        // group helper does not take: the same rule, shown while the
        // automatic clearing is on.
        _LayoutGroupList* g = GetGroup(LAYER_SCREEN, WEEK_GROUP);
        if (ToggleGroup* weeks = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr) {
            weeks->ShowState(IsOptionOn(OptAutoClearHiScores) ? 0 : 1);
            // Week 2 selects 3205 - 1 + 2 = 3206.
            weeks->SetSelection(FIRST_WEEK - 1 + NVRAMData.AutoClearHiScoresWeek);
        }
    }
}
