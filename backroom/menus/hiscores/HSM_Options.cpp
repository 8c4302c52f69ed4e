#include <cstdio>

#include "Dialogs.h"
#include "HiScoresControls.h"
#include "HiScoresMenu.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"

namespace {

using namespace HiScoresOptions;
constexpr const char* OPTIONS_LAYOUT = LAYOUT;
constexpr int AUTO_CLEAR_GROUP = 3204;
constexpr int WEEK_GROUP = 3209;
constexpr int NO_NAMES_GROUP = 3259;
constexpr int ENGLISH = 1;

} // namespace

const char* const HSM_Options::OptionHelp[2] = {
    "<b>Auto Clear Hi Scores</b>|Check this box to enable the game to automatically delete the high scores and "
    "select the time period for the score to remain on the game (from the time the player name is entered).",
    "<b>No Names in Hi Scores</b>|Check this box to display only scores in the high score list.",
};

HSM_Options::HSM_Options(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void HSM_Options::Open()
{
    auto toggleOption = [this](int ctrlId) {
        const _LayoutItem* item = GetItem(LAYER_SCREEN, ctrlId);
        const ToggleButton* toggle = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
        if (!toggle) return TK_FALSE;
        const int option = ctrlId == AUTO_CLEAR ? OptAutoClearHiScores : OptNoNamesInHiScores;
        SetOptionValue(option, toggle->IsPressed());
        UpdateOptions(ctrlId == AUTO_CLEAR ? 3 : 4);
        return TK_TRUE;
    };
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                EnableOptionHelp(NVRAMData.CurrentLanguage == ENGLISH ? TK_TRUE : TK_FALSE);
                UpdateOptions(255);
            }),
        OnClick(LAYER_SCREEN, AUTO_CLEAR, toggleOption),
        OnClick(LAYER_SCREEN, NO_NAMES, toggleOption),
        OnClick(LAYER_SCREEN, FIRST_WEEK, LAST_WEEK,
            [this] {
                const _LayoutGroupList* g = GetGroup(LAYER_SCREEN, WEEK_GROUP);
                const ToggleGroup* weeks = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
                if (!weeks) return TK_FALSE;
                const int offset = ((weeks->GetSelection() - FIRST_WEEK) % 4 + 4) % 4;
                NVRAMData.AutoClearHiScoresWeek = static_cast<uint16_t>(offset + 1);
                UpdateOptions(2);
                return TK_TRUE;
            }),
        OnClick(LAYER_SCREEN, FIRST_HELP, LAST_HELP, [this](int ctrlId) { ShowOptionHelp(ctrlId - FIRST_HELP); }),
    });
    MenuSystem::Open();
    if (SecurityIsLocked(SECURE_OPTIONS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    if (!AppendLayout(LAYER_SCREEN, const_cast<char*>(HISCORES_DIR), const_cast<char*>(OPTIONS_LAYOUT))) {
        std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", HISCORES_DIR, OPTIONS_LAYOUT);
        SetExit(TK_TRUE, MENU_MAIN);
    }
}

HSM_Options::~HSM_Options()
{
    RemoveLayout(LAYER_SCREEN);
}

void HSM_Options::UpdateOptions(int mask)
{
    if (mask & 1) {
        _LayoutGroupList* g = GetGroup(LAYER_SCREEN, AUTO_CLEAR_GROUP);
        LayoutCtrlGroup* group = g ? dynamic_cast<LayoutCtrlGroup*>(g->group) : nullptr;
        if (SetupOption(OptAutoClearHiScores, -1, group))
            if (_LayoutItem* item = GetItem(LAYER_SCREEN, AUTO_CLEAR))
                if (ToggleButton* t = dynamic_cast<ToggleButton*>(item->control))
                    t->SetPressed(IsOptionOn(OptAutoClearHiScores));
    }
    if (mask & 2) {
        // The week buttons are a toggle group, which the option model's
        // group helper does not take: the same rule, shown while the
        // automatic clearing is on.
        _LayoutGroupList* g = GetGroup(LAYER_SCREEN, WEEK_GROUP);
        if (ToggleGroup* weeks = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr) {
            weeks->ShowState(IsOptionOn(OptAutoClearHiScores) ? 0 : 1);
            weeks->SetSelection(FIRST_WEEK - 1 + NVRAMData.AutoClearHiScoresWeek);
        }
    }
    if (mask & 4) {
        _LayoutGroupList* g = GetGroup(LAYER_SCREEN, NO_NAMES_GROUP);
        LayoutCtrlGroup* group = g ? dynamic_cast<LayoutCtrlGroup*>(g->group) : nullptr;
        if (SetupOption(OptNoNamesInHiScores, -1, group))
            if (_LayoutItem* item = GetItem(LAYER_SCREEN, NO_NAMES))
                if (ToggleButton* t = dynamic_cast<ToggleButton*>(item->control))
                    t->SetPressed(IsOptionOn(OptNoNamesInHiScores));
    }
}

void HSM_Options::EnableOptionHelp(int on)
{
    mHelpEnabled = on ? TK_TRUE : TK_FALSE;
    for (int id = FIRST_HELP; id <= LAST_HELP; ++id)
        if (_LayoutItem* item = GetItem(LAYER_SCREEN, id))
            if (ActiveArea* area = dynamic_cast<ActiveArea*>(item->control)) area->SoundOn(mHelpEnabled);
}

void HSM_Options::ShowOptionHelp(int i)
{
    if (!mHelpEnabled || i < 0 || i > 1) return;
    DialogBox(const_cast<char*>(OptionHelp[i]), 4, DIALOG_KIND_OK);
}
