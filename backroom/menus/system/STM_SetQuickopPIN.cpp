#include "STM_SetQuickopPIN.h"

#include <cstdio>

#include "KGSound.h"
#include "NVRAMImage.h"
#include "Security.h"

namespace {

constexpr const char* QUICKOP_PIN_LAYOUT = "system.setquickoppin.layout";
constexpr int FIRST_DIGIT = 3200;
constexpr int LAST_DIGIT = 3205;
constexpr int DISPLAY = 3301;
constexpr int STORE = 3400;
constexpr int MAX_DIGITS = 6;

} // namespace

STM_SetQuickopPIN::STM_SetQuickopPIN(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SetQuickopPIN::Open()
{
    MenuSystem::Open();
    if (SecurityIsLocked(SECURE_QUICKOP_PIN)) {
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mCode = NVRAMData.QuickopPIN;
    if (!AppendLayout(LAYER_SCREEN, const_cast<char*>(SYSTEM_DIR), const_cast<char*>(QUICKOP_PIN_LAYOUT))) {
        std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", SYSTEM_DIR, QUICKOP_PIN_LAYOUT);
        SetExit(TK_TRUE, MENU_MAIN);
        return;
    }
    mLoaded = true;
}

STM_SetQuickopPIN::~STM_SetQuickopPIN()
{
    if (mLoaded) RemoveLayout(LAYER_SCREEN);
}

int STM_SetQuickopPIN::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SCREEN && command == CMD_CREATE && ctrlId == 0) {
        UpdateQuickopPIN();
        return TK_TRUE;
    }
    if (layer == LAYER_SCREEN && command == CMD_CLICK_LEFT) {
        if (ctrlId >= FIRST_DIGIT && ctrlId <= LAST_DIGIT) {
            AddDigitToQuickopPIN(ctrlId - FIRST_DIGIT + 1);
            return TK_TRUE;
        }
        if (ctrlId == STORE) {
            SetNewQuickopPIN();
            return TK_TRUE;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

void STM_SetQuickopPIN::UpdateQuickopPIN()
{
    char text[32];
    std::snprintf(text, sizeof text, "%u   ", static_cast<unsigned>(mCode));
    SetItemText(LAYER_SCREEN, DISPLAY, text, 8);
}

void STM_SetQuickopPIN::AddDigitToQuickopPIN(int digit)
{
    if (mFresh) {
        mCode = static_cast<uint32_t>(digit);
        mDigits = 1;
        mFresh = 0;
    } else if (digit >= 0 && digit <= 9) {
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
