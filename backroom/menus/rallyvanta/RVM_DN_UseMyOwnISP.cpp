/*
 * Lets the operator type the six values of an own internet provider, one after the other, on a
 * keyboard on the screen. LoadItem brings a value from KGlob.DialIn into mValue, the keys change
 * it there, and SaveItem checks it, stores it back and redraws the list. Entering the last value
 * leads on to the initial connection screen, while the done button leads to the main menu. The
 * record is changed in memory item by item and written out when the screen is destroyed.
 */
#include <cstdio>
#include <cstring>

#include "DialInfo.h"
#include "DialUpNetwork.h"
#include "Dialogs.h"
#include "KGSupport.h"
#include "NVRAMImage.h"
#include "RallyvantaControls.h"
#include "RallyvantaMenu.h"
#include "TypedEntryKeys.h"
#include "kglob.h"

const char RVM_DN_UseMyOwnISP::KBCharCode[51] = "!&',-./:;@_~1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ< ";
// The order fixes the item numbers: ItemField, ItemAddress and the two item constants below must
// follow it.
const char* const RVM_DN_UseMyOwnISP::EnterMessages[ITEMS] = {"Enter Access Phone #", "Enter Login Name",
    "Enter Password", "Enter Server IP", "Enter Primary DNS Address", "Enter Secondary DNS Address"};

namespace {

namespace Own = RallyvantaOwnProvider;
// The last of the six items has id 4301 + 2 * 5 = 4311; adding an item without moving LAST_ITEM
// stops the build here.
static_assert(Own::FIRST_ITEM + 2 * (RVM_DN_UseMyOwnISP::ITEMS - 1) == Own::LAST_ITEM, "one stored item per second id");
// In KBCharCode 12 symbols, 10 digits and 26 letters come first, which puts '<' at index 48; 50 is
// the first index past its characters. Both numbers must move with the string.
const TypedKeyboard KEYBOARD{Own::FIRST_KEY, RVM_DN_UseMyOwnISP::KBCharCode, 48, 50};
constexpr int PASSWORD_ITEM = 2;
constexpr int LOGIN_ITEM = 1;

// Gives the text field of items 0 to 3 and null for the others. Callers use the null to tell text
// from the two addresses, which ItemAddress holds for items 4 and 5.
char* ItemField(int item)
{
    _DIALINFO& d = KGlob.DialIn;
    switch (item) {
    case 0:
        return d.AccessNumber;
    case 1:
        return d.UserName;
    case 2:
        return d.Password;
    case 3:
        return d.ServerAddress;
    default:
        return nullptr;
    }
}

uint32_t* ItemAddress(int item)
{
    if (item == 4) return &KGlob.DialIn.Dns1;
    if (item == 5) return &KGlob.DialIn.Dns2;
    return nullptr;
}

// A field of the record as a text of at most its width less one.
void CopyField(char* field, const char* text)
{
    // The width of UserName is used for whichever field is passed, so none of them may be
    // narrower.
    CopyText(field, sizeof(_DIALINFO::UserName), text);
}

} // namespace

RVM_DN_UseMyOwnISP::RVM_DN_UseMyOwnISP(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void RVM_DN_UseMyOwnISP::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0,
            [this] {
                ShowList();
                LoadItem(0);
            }),
        CursorBlinkRow(LAYER_SUBSCREEN, Own::CURSOR_TIMER, mCursor, [this] { ShowValue(); }),
        TypedKeysRow(
            LAYER_SUBSCREEN, KEYBOARD, mValue,
            [this] {
                // A value that is still fresh goes on without being saved or checked. A refused
                // one stays in the entry, since LoadItem is not reached.
                if (mValue.Fresh() || SaveItem()) LoadItem(mItem + 1);
            },
            [this] { ShowValue(); }),
        OnClick(LAYER_SUBSCREEN, Own::DONE, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
    });
    MenuSystem::Open();
    if (!LoadRallyvantaLayout(this, LAYER_SUBSCREEN, Own::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

RVM_DN_UseMyOwnISP::~RVM_DN_UseMyOwnISP()
{
    RemoveLayout(LAYER_SUBSCREEN);
    // Written on every way out of the screen. Text typed but not entered is not part of it, as the
    // done button does not call SaveItem.
    WriteDialInSetup();
}

void RVM_DN_UseMyOwnISP::ShowList()
{
    const _DIALINFO& d = KGlob.DialIn;
    char text[3 * sizeof d.UserName];
    EscapeMarkup(d.AccessNumber, text, sizeof text);
    SetItemText(LAYER_SUBSCREEN, Own::FIRST_ITEM, text, 2);
    EscapeMarkup(d.UserName, text, sizeof text);
    SetItemText(LAYER_SUBSCREEN, Own::FIRST_ITEM + 2, text, 2);
    // The password is copied only for the call that makes its display text, and the copy is wiped
    // straight after.
    char stored[sizeof d.Password];
    CopyText(stored, sizeof stored, d.Password);
    KG_MakePasswordString(stored, text);
    WipeBytes(stored, sizeof stored);
    SetItemText(LAYER_SUBSCREEN, Own::FIRST_ITEM + 4, text, 2);
    EscapeMarkup(d.ServerAddress, text, sizeof text);
    SetItemText(LAYER_SUBSCREEN, Own::FIRST_ITEM + 6, text, 2);
    KG_DNSToString(static_cast<int>(d.Dns1), text);
    SetItemText(LAYER_SUBSCREEN, Own::FIRST_ITEM + 8, text, 4);
    KG_DNSToString(static_cast<int>(d.Dns2), text);
    SetItemText(LAYER_SUBSCREEN, Own::FIRST_ITEM + 10, text, 4);
}

void RVM_DN_UseMyOwnISP::ShowValue()
{
    char text[8 * VALUE_MAX];
    mValue.Render(text, sizeof text, mItem == PASSWORD_ITEM, mCursor != 0);
    SetItemText(LAYER_SUBSCREEN, Own::VALUE, text, 4);
}

void RVM_DN_UseMyOwnISP::LoadItem(int item)
{
    // Reached from the last item: entering item 5 asks for item 6, which equals ITEMS. Other
    // numbers out of range go to the main menu, so mItem is set only to a valid index of
    // EnterMessages.
    if (item == ITEMS) {
        SetExit(TK_TRUE, DIALUP_INITIAL_CONNECTION);
        return;
    }
    if (item < 0 || item > ITEMS) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mItem = item;
    SetItemText(LAYER_SUBSCREEN, Own::PROMPT, EnterMessages[item], 4);
    if (const char* field = ItemField(item)) {
        // The buffer may hold the password, so it is wiped as soon as mValue has the text.
        char stored[sizeof(_DIALINFO::UserName)];
        CopyText(stored, sizeof stored, field);
        mValue.Load(stored);
        WipeBytes(stored, sizeof stored);
    } else {
        char dotted[KG_ADDRESS_TEXT];
        KG_DNSToString(static_cast<int>(*ItemAddress(item)), dotted);
        mValue.Load(dotted);
    }
    ShowValue();
}

bool RVM_DN_UseMyOwnISP::SaveItem()
{
    if (uint32_t* address = ItemAddress(mItem)) {
        // Parsed into a local first, so a text that is no address leaves the stored one unchanged.
        int parsed = 0;
        if (!KG_StringToDNS(const_cast<char*>(mValue.Text()), &parsed)) {
            MessageBox(const_cast<char*>("The entered value is not a valid DNS address!\n Example:   0.0.0.0\n"),
                DIALOG_KIND_OK, 0);
            return false;
        }
        *address = static_cast<uint32_t>(parsed);
    } else {
        // Only the login name is compared with the other account's login in NVRAMData; when the
        // comparison refuses it, nothing is stored and the item stays open.
        if (mItem == LOGIN_ITEM
            && !LoginDiffersFromOtherAccount(mValue, NVRAMData.CCISPLogin, sizeof NVRAMData.CCISPLogin))
            return false;
        CopyField(ItemField(mItem), mValue.Text());
    }
    ShowList();
    return true;
}
