/*
 * Edits the dial-in record: a dial prefix typed on a row of keys, and five line options of two
 * buttons each. A touched option changes KGlob.DialIn at once, while the prefix stays in mPrefix
 * until KeepPrefix copies it over, on enter or on a leaving command. The destructor then saves the
 * record with WriteDialInSetup, so the prefix must be kept before the screen is destroyed.
 * LINE_OPTIONS drives both the click rows and the drawing.
 */
#include "DialInSetup.h"

#include "CommonControls.h"
#include "DialInfo.h"
#include "TypedEntryKeys.h"
#include "kglob.h"

const char* const RALLYVANTA_DIR = "../backroom/cats/rallyvanta/";

const char RVM_DN_DialInSetup::KBCharCode[16] = "1234567890<*,# ";

namespace {

// Index 10, the '<', is the delete key, and index 15, just past the last character, is enter. The
// blank at index 14 is typed like any other character, so no blank key is named.
const TypedKeyboard KEYBOARD{DialInSetup::FIRST_KEY, RVM_DN_DialInSetup::KBCharCode, 10, 15};

// A line option: two buttons in a toggle group, which shows `setButton`
// while the option is non-zero and `clearButton` while it is 0.
struct LineOption {
    uint8_t _DIALINFO::*setting;
    int group;
    int setButton, clearButton;
};
const LineOption LINE_OPTIONS[] = {
    {&_DIALINFO::WaitForDialTone, 4219, DialInSetup::DIAL_TONE_SET, DialInSetup::DIAL_TONE_CLEAR},
    {&_DIALINFO::DialingMethod, 4229, DialInSetup::DIALING_METHOD_SET, DialInSetup::DIALING_METHOD_CLEAR},
    {&_DIALINFO::IncludeAreaCode, 4239, DialInSetup::AREA_CODE_SET, DialInSetup::AREA_CODE_CLEAR},
    {&_DIALINFO::Speed, 4249, DialInSetup::SPEED_SET, DialInSetup::SPEED_CLEAR},
    {&_DIALINFO::Speaker, 4259, DialInSetup::SPEAKER_SET, DialInSetup::SPEAKER_CLEAR},
};

} // namespace

bool LoadRallyvantaLayout(MenuSystem* screen, int layer, const char* file)
{
    return LoadMenuLayout(*screen, layer, RALLYVANTA_DIR, file);
}

RVM_DN_DialInSetup::RVM_DN_DialInSetup(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_DN_DialInSetup::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0,
            [this] {
                ShowPrefix();
                ShowOptions();
            }),
        TypedKeysRow(
            LAYER_SUBSCREEN, KEYBOARD, mPrefix,
            [this] {
                KeepPrefix();
                SetExit(TK_TRUE, MENU_MAIN);
            },
            [this] { ShowPrefix(); }),
    });
    for (const LineOption& o : LINE_OPTIONS) {
        // Both buttons of a pair flip the same byte, whichever is touched: 0 becomes 255, anything
        // else becomes 0. The captured row belongs to the static table, so the reference outlives
        // this loop.
        const auto flip = [this, &o] {
            uint8_t& setting = KGlob.DialIn.*o.setting;
            setting = setting ? 0 : 255;
            ShowOptions();
        };
        AddCommands({OnClick(LAYER_SUBSCREEN, o.setButton, flip), OnClick(LAYER_SUBSCREEN, o.clearButton, flip)});
    }
    MenuSystem::Open();
    char prefix[sizeof(_DIALINFO::DialPrefix)];
    // The local copy is terminated even when the stored field is full to its last byte.
    CopyText(prefix, sizeof prefix, KGlob.DialIn.DialPrefix);
    mPrefix.Load(prefix);
    if (!LoadRallyvantaLayout(this, LAYER_SUBSCREEN, DialInSetup::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

RVM_DN_DialInSetup::~RVM_DN_DialInSetup()
{
    RemoveLayout(LAYER_SUBSCREEN);
    WriteDialInSetup();
}

int RVM_DN_DialInSetup::ProcessCommand(int layer, int ctrlId, int command)
{
    // Whichever way the screen is left, and from whatever layer the leaving
    // comes, the prefix typed so far is kept; rows answer one layer only.
    if (command == CMD_EXIT_ALL || command == CMD_BACK) KeepPrefix();
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

void RVM_DN_DialInSetup::ShowPrefix()
{
    SetItemText(LAYER_SUBSCREEN, DialInSetup::PREFIX_TEXT, mPrefix.Text(), 4);
}

void RVM_DN_DialInSetup::ShowOptions()
{
    for (const LineOption& o : LINE_OPTIONS) {
        _LayoutGroupList* g = GetGroup(LAYER_SUBSCREEN, o.group);
        ToggleGroup* group = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
        if (group) group->SetSelection(KGlob.DialIn.*o.setting ? o.setButton : o.clearButton);
    }
}

void RVM_DN_DialInSetup::KeepPrefix()
{
    CopyText(KGlob.DialIn.DialPrefix, sizeof KGlob.DialIn.DialPrefix, mPrefix.Text());
}
