/*
 * Lets the operator key in a numeric code and keep it in the settings image. Opening copies the
 * stored code into mCode for display; the digit buttons then change only that copy, and the store
 * button writes it back and leaves. A locked screen or a failed layout load exits to the main
 * screen before any input.
 */
#include "STM_SetQuickopPIN.h"

#include <cstdio>

#include "KGSound.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "SystemControls.h"

namespace {

using namespace SystemSetQuickopPin;
constexpr const char* QUICKOP_PIN_LAYOUT = LAYOUT;
constexpr int MAX_DIGITS = 6;

} // namespace

STM_SetQuickopPIN::STM_SetQuickopPIN(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SetQuickopPIN::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { UpdateQuickopPIN(); }),
        OnClick(LAYER_SCREEN, FIRST_DIGIT, LAST_DIGIT,
            [this](int ctrlId) { AddDigitToQuickopPIN(ctrlId - FIRST_DIGIT + 1); }),
        OnClick(LAYER_SCREEN, STORE, [this] { SetNewQuickopPIN(); }),
    });
    MenuSystem::Open();
    if (SecurityIsLocked(SECURE_QUICKOP_PIN)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mCode = NVRAMData.QuickopPIN;
    if (!LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, QUICKOP_PIN_LAYOUT)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mLoaded = true;
}

STM_SetQuickopPIN::~STM_SetQuickopPIN()
{
    if (mLoaded) RemoveLayout(LAYER_SCREEN);
}

void STM_SetQuickopPIN::UpdateQuickopPIN()
{
    char text[32];
    std::snprintf(text, sizeof text, "%u   ", static_cast<unsigned>(mCode));
    SetItemText(LAYER_SCREEN, DISPLAY, text, 8);
}

void STM_SetQuickopPIN::AddDigitToQuickopPIN(int digit)
{
    // The first digit replaces the stored code instead of extending it: with 1234 shown, pressing
    // 5 gives 5, then 2 gives 52.
    if (mFresh) {
        mCode = static_cast<uint32_t>(digit);
        mDigits = 1;
        mFresh = 0;
    } else if (digit >= 0 && digit <= 9) {
        // A seventh digit leaves the value unchanged; six digits from these buttons reach at most
        // 666666, well within uint32_t.
        if (mDigits < MAX_DIGITS) mCode = mCode * 10 + static_cast<uint32_t>(digit);
        ++mDigits;
    }
    UpdateQuickopPIN();
}

void STM_SetQuickopPIN::SetNewQuickopPIN()
{
    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>("bong1"));
    NVRAMData.QuickopPIN = mCode;
    SetExit(TK_TRUE, MENU_MAIN);
}
