#include "CSM_Options.h"

#include "CreditsMenu.h"
#include "CreditsControls.h"
#include "Dialogs.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"

namespace {

using namespace CreditsOptions;
constexpr int PRICE_LABELS = 3208, PRICE_CHOICE = 3209;
constexpr int FREE_PLAY_GROUP = 3219;
constexpr int HELP_BUTTONS = 2;
constexpr int PRICE_BIT = 1, FREE_PLAY_BIT = 2;
constexpr int HELP_FORMAT = 4;

} // namespace

const char* const CSM_Options::OptionHelp[2] = {
    "<b>Price Display</b>|Choose whether prices are displayed in credits or in currency.  Touch \"CRED\" or "
    "\"$/&#162;\" to select the display style.",
    "<b>Freeplay Enabled</b>|With this box checked, games can be played without depositing money.",
};

CSM_Options::CSM_Options(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void CSM_Options::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0,
            [this] {
                EnableOptionHelp(NVRAMData.CurrentLanguage == 1);
                UpdateOptions(255);
            }),
        OnClick(LAYER_SCREEN, PRICE_IN_CREDITS, PRICE_IN_MONEY,
            [this] {
                SetOptionValue(OptPriceInCredits, IsPressed(PRICE_IN_CREDITS) ? TK_TRUE : TK_FALSE);
                UpdateOptions(PRICE_BIT);
            }),
        OnClick(LAYER_SCREEN, FREE_PLAY,
            [this] {
                SetOptionValue(OptFreePlay, IsPressed(FREE_PLAY) ? TK_TRUE : TK_FALSE);
                UpdateOptions(FREE_PLAY_BIT);
            }),
        OnClick(LAYER_SCREEN, FIRST_HELP, FIRST_HELP + HELP_BUTTONS - 1,
            [this](int ctrlId) {
                if (mHelpEnabled) DialogBox(const_cast<char*>(OptionHelp[ctrlId - FIRST_HELP]), HELP_FORMAT, 0);
            }),
    });
    MenuSystem::Open();
    if (SecurityIsLocked(SECURE_OPTIONS)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mOpened = true;
    if (!LoadCreditsLayout(*this, LAYER_SCREEN, LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

CSM_Options::~CSM_Options()
{
    if (mOpened) RemoveLayout(LAYER_SCREEN);
}

void CSM_Options::EnableOptionHelp(bool on)
{
    mHelpEnabled = on ? TK_TRUE : TK_FALSE;
    for (int i = 0; i < HELP_BUTTONS; ++i) ShowItem(LAYER_SCREEN, FIRST_HELP + i, on ? 0 : 1);
}

bool CSM_Options::ShowOptionGroup(int option, int groupId)
{
    _LayoutGroupList* record = GetGroup(LAYER_SCREEN, groupId);
    auto* plain = record ? dynamic_cast<LayoutCtrlGroup*>(record->group) : nullptr;
    const bool inUse = SetupOption(option, -1, plain) != 0;
    if (record && !plain) record->group->ShowState(inUse ? 0 : 1);
    return inUse;
}

void CSM_Options::UpdateOptions(int mask)
{
    if (mask & PRICE_BIT) {
        ShowOptionGroup(OptPriceInCredits, PRICE_LABELS);
        if (ShowOptionGroup(OptPriceInCredits, PRICE_CHOICE)) {
            const bool credits = IsOptionOn(OptPriceInCredits) != 0;
            if (_LayoutGroupList* record = GetGroup(LAYER_SCREEN, PRICE_CHOICE))
                if (auto* group = dynamic_cast<ToggleGroup*>(record->group))
                    group->SetSelection(credits ? PRICE_IN_CREDITS : PRICE_IN_MONEY);
        }
    }
    if (mask & FREE_PLAY_BIT) {
        if (ShowOptionGroup(OptFreePlay, FREE_PLAY_GROUP)) SetPressed(FREE_PLAY, IsOptionOn(OptFreePlay) != 0);
    }
}

bool CSM_Options::IsPressed(int ctrlId) const
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, ctrlId);
    auto* toggle = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
    return toggle && toggle->IsPressed();
}

void CSM_Options::SetPressed(int ctrlId, bool pressed)
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, ctrlId);
    if (auto* toggle = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr)
        toggle->SetPressed(pressed ? TK_TRUE : TK_FALSE);
}
