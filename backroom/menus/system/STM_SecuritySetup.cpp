/*
 * Takes PIN digits from an on-screen keypad and lets the Enter key drive a small state machine.
 * The first Enter checks the PIN, and later ones start a new PIN, take its first entry and compare
 * the second. The stage is held in mVerified, mSetMode and mConfirmPending, and the keypad is
 * cleared after each Enter. Lock switches and the accepted PIN go straight into the settings
 * image.
 */
#include "STM_SecuritySetup.h"

#include <cstdio>
#include <cstring>

#include "KGSound.h"
#include "NVRAMImage.h"
#include "SystemControls.h"
#include "cabkit.h"
#include "kglob.h"

namespace {

using namespace SystemSecuritySetup;
constexpr const char* SETUP_LAYOUT = LAYOUT;
constexpr int LOCK_BITS = 7;
// Cabinet state byte 2, bit 1: the operator holds the PIN reset.
constexpr unsigned char PIN_RESET_INPUT = 0x02;

void Sound(const char* name)
{
    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>(name));
}

} // namespace

STM_SecuritySetup::STM_SecuritySetup(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SecuritySetup::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, FIRST_KEY, ENTER_KEY, [this](int ctrlId) { ProcessKeyboardPress(ctrlId - FIRST_KEY); }),
        OnClick(LAYER_SCREEN, FIRST_LOCK, FIRST_LOCK + 2 * (LOCK_BITS - 1),
            [this](int ctrlId) {
                // Each lock has two ids: the even offset is the switch, the odd one the item shown
                // while the lock is set. Offset 4 gives k = 2 and flips mask 4; a touch on an odd
                // offset is not consumed.
                if ((ctrlId - FIRST_LOCK) % 2) return TK_FALSE;
                const int k = (ctrlId - FIRST_LOCK) / 2;
                NVRAMData.SecurityLocks ^= 1u << k;
                UpdateLockedButtons(1 << k);
                return TK_TRUE;
            }),
        OnCommand(LAYER_SCREEN, CMD_TIMER_TICK, BLINK_TIMER,
            [this] {
                mKeys.cursorOn = !mKeys.cursorOn;
                UpdateSecurityPIN();
            }),
    });
    MenuSystem::Open();
    if (IO[2].load() & PIN_RESET_INPUT) {
        std::memset(NVRAMData.SecurityPIN, 0, sizeof NVRAMData.SecurityPIN);
        KGlob.System.FileDebug("Security PIN reset from the cabinet\n");
    }
    if (!LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, SETUP_LAYOUT)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    UpdateSecurityPIN();
}

STM_SecuritySetup::~STM_SecuritySetup()
{
    RemoveLayout(LAYER_SCREEN);
}

void STM_SecuritySetup::ProcessKeyboardPress(int index)
{
    if (mKeys.Press(index))
        EnterSetSecurityPIN();
    else
        UpdateSecurityPIN();
}

void STM_SecuritySetup::EnterSetSecurityPIN()
{
    if (!mVerified) {
        if (PinMatches(mKeys.entry)) {
            mVerified = TK_TRUE;
            // 255 covers all the lock bits; the loop in UpdateLockedButtons stops after LOCK_BITS
            // = 7.
            UpdateLockedButtons(255);
            Prompt("");
            EnterCaption("Set");
        } else {
            Sound("menunot");
            SetExit(TK_TRUE, MENU_MAIN);
        }
    } else if (!mSetMode) {
        // This Enter only opens the setting stage; digits typed before it are dropped by the Clear
        // below.
        Prompt("Enter Security PIN");
        EnterCaption("Enter");
        mSetMode = TK_TRUE;
    } else if (mConfirmPending) {
        if (mKeys.Length() == PIN_DIGITS && std::strcmp(mKeys.entry, mFirstEntry) == 0) {
            Sound("bong1");
            Prompt("PIN Code Accepted");
            std::memcpy(NVRAMData.SecurityPIN, mKeys.entry, sizeof NVRAMData.SecurityPIN);
        } else {
            Sound("menunot");
            Prompt("PIN Mis-Match");
        }
        // Match or not, the stage goes back to "Set" with the operator still verified, so a
        // mismatch keeps the old PIN and can be tried again.
        EnterCaption("Set");
        mSetMode = 0;
        mConfirmPending = 0;
    } else if (mKeys.Length() == PIN_DIGITS) {
        Prompt("Re-Enter To Confirm");
        std::memcpy(mFirstEntry, mKeys.entry, sizeof mFirstEntry);
        mConfirmPending = TK_TRUE;
    }
    // Every branch ends here, so the first entry has to be copied to mFirstEntry beforehand. A
    // first entry of the wrong length matches no branch and is just cleared, with the stage
    // unchanged.
    mKeys.Clear();
    UpdateSecurityPIN();
}

void STM_SecuritySetup::UpdateSecurityPIN()
{
    char text[16];
    mKeys.Display(text, sizeof text);
    SetItemText(LAYER_SCREEN, DISPLAY, text, 4);
}

void STM_SecuritySetup::UpdateLockedButtons(int mask)
{
    ShowItem(LAYER_SCREEN, LOCK_HEADING, 0);
    for (int k = 0; k < LOCK_BITS; ++k) {
        const uint32_t bit = 1u << k;
        if (!(static_cast<uint32_t>(mask) & bit)) continue;
        const bool set = (NVRAMData.SecurityLocks & bit) != 0;
        if (_LayoutItem* item = GetItem(LAYER_SCREEN, FIRST_LOCK + 2 * k)) {
            item->control->ShowState(0);
            if (auto* toggle = dynamic_cast<ToggleButton*>(item->control)) toggle->SetPressed(set ? TK_TRUE : TK_FALSE);
        }
        ShowItem(LAYER_SCREEN, FIRST_LOCK + 2 * k + 1, set ? 0 : 1);
    }
}

void STM_SecuritySetup::Prompt(const char* text)
{
    SetItemText(LAYER_SCREEN, PROMPT, text, 4);
}

void STM_SecuritySetup::EnterCaption(const char* caption)
{
    _LayoutItem* item = GetItem(LAYER_SCREEN, ENTER_KEY);
    if (!item) return;
    if (auto* button = dynamic_cast<Button*>(item->control))
        button->SetText(const_cast<char*>(caption), const_cast<char*>("default"), 25, TEXT_WHITE);
}
