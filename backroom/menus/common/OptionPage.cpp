/*
 * Runs a page of option rows described by an OptionSheet, keeping its buttons in step with the
 * option model. Creating the layer sets up the help buttons and refreshes every row the full mask
 * reaches. A touch goes through TouchRow to ToggleRow, which stores the new value and then
 * refreshes the rows named by that row's mask. The image holds the truth, and the buttons are set
 * again from it.
 */
#include "OptionPage.h"

#include <cstdio>

#include "Dialogs.h"
#include "NVRAMImage.h"
#include "OptionModel.h"

namespace {

// The help texts are written in English alone.
constexpr uint32_t ENGLISH = 1;
// Covers the row bits 1 to 128; a row with only a higher bit would be left out of the first
// refresh.
constexpr int ALL_ROWS = 255;
constexpr int HELP_FORMAT = 4;

} // namespace

OptionPage::OptionPage(KorbaGlobals* globals, MenuSystem* parent, const OptionSheet& sheet)
    : MenuSystem(globals, parent), mSheet(sheet)
{
}

OptionPage::~OptionPage()
{
    if (mLoaded) RemoveLayout(mSheet.layer);
}

void OptionPage::Open()
{
    const int layer = mSheet.layer;
    AddCommands({
        OnCommand(layer, CMD_CREATE, 0,
            [this] {
                EnableOptionHelp(NVRAMData.CurrentLanguage == ENGLISH);
                UpdateOptions(ALL_ROWS);
            }),
        OnClick(layer, mSheet.firstHelp, mSheet.firstHelp + mSheet.helpCount - 1,
            [this](int ctrlId) { ShowOptionHelp(ctrlId - mSheet.firstHelp); }),
        OnAnyClick(layer, [this](int ctrlId) { return TouchRow(ctrlId); }),
    });
    MenuSystem::Open();
}

bool OptionPage::LoadPage(const char* dir, const char* file)
{
    // The destructor removes the layer only if this succeeded.
    mLoaded = LoadMenuLayout(*this, mSheet.layer, dir, file);
    return mLoaded;
}

ToggleButton* OptionPage::Toggle(int ctrlId) const
{
    _LayoutItem* item = GetItem(mSheet.layer, ctrlId);
    return item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
}

Spinner* OptionPage::SpinnerAt(int ctrlId) const
{
    _LayoutItem* item = GetItem(mSheet.layer, ctrlId);
    return item ? dynamic_cast<Spinner*>(item->control) : nullptr;
}

bool OptionPage::IsPressed(int ctrlId) const
{
    ToggleButton* t = Toggle(ctrlId);
    return t && t->IsPressed();
}

void OptionPage::SetPressed(int ctrlId, bool pressed)
{
    if (ToggleButton* t = Toggle(ctrlId)) t->SetPressed(pressed ? TK_TRUE : TK_FALSE);
}

int OptionPage::TouchRow(int ctrlId)
{
    for (int r = 0; r < mSheet.rowCount; ++r) {
        const OptionRow& row = mSheet.rows[r];
        // A second toggle of 0 means the row has a single button, so 0 must not be matched as a
        // control id.
        if (ctrlId == row.toggles[0] || (row.toggles[1] && ctrlId == row.toggles[1])) {
            ToggleRow(row);
            return TK_TRUE;
        }
    }
    return TK_FALSE;
}

void OptionPage::EnableOptionHelp(int on)
{
    mHelpEnabled = on ? TK_TRUE : TK_FALSE;
    for (int i = 0; i < mSheet.helpCount; ++i) {
        const int id = mSheet.firstHelp + i;
        // With hideHelp the buttons vanish while help is off. Otherwise they stay in view and lose
        // only their sound, and ShowOptionHelp refuses the touch by testing mHelpEnabled.
        if (mSheet.hideHelp) {
            ShowItem(mSheet.layer, id, on ? 0 : 1);
            continue;
        }
        _LayoutItem* item = GetItem(mSheet.layer, id);
        if (ActiveArea* area = item ? dynamic_cast<ActiveArea*>(item->control) : nullptr) area->SoundOn(mHelpEnabled);
    }
}

void OptionPage::ShowOptionHelp(int i)
{
    if (!mHelpEnabled || i < 0 || i >= mSheet.helpCount) return;
    DialogBox(const_cast<char*>(mSheet.help[i]), HELP_FORMAT, DIALOG_KIND_OK);
}

void OptionPage::UpdateOptions(int mask)
{
    // Bits select rows: a mask of 5 refreshes those whose bit is 1 or 4.
    for (int r = 0; r < mSheet.rowCount; ++r)
        if (mask & mSheet.rows[r].bit) UpdateRow(mSheet.rows[r]);
}

void OptionPage::UpdateRow(const OptionRow& row)
{
    bool inUse = true;
    ToggleGroup* pair = nullptr;
    for (int g : row.groups) {
        // A 0 marks an unused group slot. A row with no groups at all keeps inUse true and still
        // has its button set.
        if (!g) continue;
        _LayoutGroupList* entry = GetGroup(mSheet.layer, g);
        GControl* group = entry ? entry->group : nullptr;
        const bool used = SetupOption(row.option, row.dependency, dynamic_cast<LayoutCtrlGroup*>(group)) != 0;
        inUse = inUse && used;
        // A pair's buttons route through their toggle group, so they cannot
        // sit in the row's control group: the toggle group is shown and
        // hidden beside it by the same rule.
        if (ToggleGroup* toggles = dynamic_cast<ToggleGroup*>(group)) {
            pair = toggles;
            // SetupOption answers only whether the option is in use, so the controlling option has
            // to be asked about again here.
            const bool controllingOn = row.dependency < 0 || IsOptionOn(row.dependency);
            toggles->ShowState(used && controllingOn ? 0 : 1);
        }
    }
    // The buttons of an option not in use keep their last state.
    if (!inUse) return;
    const bool on = IsOptionOn(row.option) != 0;
    // A single button is pressed for on. A pair selects its first button for on and its second for
    // off, through the toggle group found above.
    if (!row.toggles[1])
        SetPressed(row.toggles[0], on);
    else if (pair)
        pair->SetSelection(on ? row.toggles[0] : row.toggles[1]);
}

void OptionPage::ToggleRow(const OptionRow& row)
{
    // The first toggle's pressed state is the new value, so the button must have changed before
    // this runs. Storing comes before the refresh because UpdateRow reads the image.
    SetOptionValue(row.option, IsPressed(row.toggles[0]) ? TK_TRUE : TK_FALSE);
    UpdateOptions(row.mask);
}
