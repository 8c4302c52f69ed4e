#include "DialInSetup.h"

#include <cstdio>
#include <cstring>

#include "DialInfo.h"
#include "kglob.h"

const char* const RALLYVANTA_DIR = "../backroom/cats/rallyvanta/";

const char RVM_DN_DialInSetup::KBCharCode[16] = "1234567890<*,# ";

namespace {

constexpr const char* DIALIN_LAYOUT = "rallyvanta.dialupnetwork.dialinsetup.layout";
constexpr int PREFIX_TEXT = 4311;
const TypedKeyboard KEYBOARD{4350, RVM_DN_DialInSetup::KBCharCode, 10, 15};

// A line option: two buttons in a toggle group; the group shows `onButton`
// while the option is set and `offButton` while it is 0.
struct LineOption {
    uint8_t _DIALINFO::*setting;
    int first, second, group;
    int offButton, onButton;
};
const LineOption LINE_OPTIONS[] = {
    {&_DIALINFO::WaitForDialTone, 4212, 4213, 4219, 4213, 4212},
    {&_DIALINFO::DialingMethod, 4222, 4223, 4229, 4222, 4223},
    {&_DIALINFO::IncludeAreaCode, 4232, 4233, 4239, 4233, 4232},
    {&_DIALINFO::Speed, 4241, 4242, 4249, 4242, 4241},
    {&_DIALINFO::Speaker, 4251, 4252, 4259, 4252, 4251},
};

} // namespace

bool LoadRallyvantaLayout(MenuSystem* screen, int layer, const char* file)
{
    if (screen->AppendLayout(layer, const_cast<char*>(RALLYVANTA_DIR), const_cast<char*>(file))) return true;
    std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", RALLYVANTA_DIR, file);
    return false;
}

RVM_DN_DialInSetup::RVM_DN_DialInSetup(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_DN_DialInSetup::Open()
{
    MenuSystem::Open();
    char prefix[sizeof(_DIALINFO::DialPrefix)];
    CopyText(prefix, sizeof prefix, KGlob.DialIn.DialPrefix);
    mPrefix.Load(prefix);
    if (!LoadRallyvantaLayout(this, LAYER_SUBSCREEN, DIALIN_LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

RVM_DN_DialInSetup::~RVM_DN_DialInSetup()
{
    RemoveLayout(LAYER_SUBSCREEN);
    WriteDialInSetup();
}

void RVM_DN_DialInSetup::ShowPrefix()
{
    SetItemText(LAYER_SUBSCREEN, PREFIX_TEXT, mPrefix.Text(), 4);
}

void RVM_DN_DialInSetup::ShowOptions()
{
    for (const LineOption& o : LINE_OPTIONS) {
        _LayoutGroupList* g = GetGroup(LAYER_SUBSCREEN, o.group);
        ToggleGroup* group = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
        if (group) group->SetSelection(KGlob.DialIn.*o.setting ? o.onButton : o.offButton);
    }
}

void RVM_DN_DialInSetup::KeepPrefix()
{
    CopyText(KGlob.DialIn.DialPrefix, sizeof KGlob.DialIn.DialPrefix, mPrefix.Text());
}

int RVM_DN_DialInSetup::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_EXIT_ALL || command == CMD_BACK) {
        KeepPrefix();
        return MenuSystem::ProcessCommand(layer, ctrlId, command);
    }
    if (layer != LAYER_SUBSCREEN) return MenuSystem::ProcessCommand(layer, ctrlId, command);
    if (command == CMD_CREATE && ctrlId == 0) {
        ShowPrefix();
        ShowOptions();
        return TK_TRUE;
    }
    if (command != CMD_CLICK_LEFT) return MenuSystem::ProcessCommand(layer, ctrlId, command);
    if (KEYBOARD.KeyOf(ctrlId) >= 0) {
        if (KEYBOARD.Press(mPrefix, KEYBOARD.KeyOf(ctrlId))) {
            KeepPrefix();
            SetExit(TK_TRUE, MENU_MAIN);
            return TK_TRUE;
        }
        ShowPrefix();
        return TK_TRUE;
    }
    for (const LineOption& o : LINE_OPTIONS)
        if (ctrlId == o.first || ctrlId == o.second) {
            uint8_t& setting = KGlob.DialIn.*o.setting;
            setting = setting ? 0 : 255;
            ShowOptions();
            return TK_TRUE;
        }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}
