#include "STM_SetGameSerialNo.h"

#include <cstdio>
#include <cstring>

#include "DialInfo.h"
#include "KGSound.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "kglob.h"

const char STM_SetGameSerialNo::KBCharCode[39] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

namespace {

constexpr const char* SERIAL_LAYOUT = "system.setgameserialno.layout";
constexpr int DISPLAY = 3201;
constexpr int FIRST_KEY = 3300;
constexpr int DELETE_KEY = 3336;
constexpr int CANCEL = 3337;
constexpr int ENTER = 3338;

} // namespace

STM_SetGameSerialNo::STM_SetGameSerialNo(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SetGameSerialNo::Open()
{
    MenuSystem::Open();
    LoadStored();
    if (!AppendLayout(LAYER_SCREEN, const_cast<char*>(SYSTEM_DIR), const_cast<char*>(SERIAL_LAYOUT))) {
        std::fprintf(stderr, "operator menu: %s%s cannot be loaded\n", SYSTEM_DIR, SERIAL_LAYOUT);
        SetExit(TK_TRUE, MENU_MAIN);
    }
}

STM_SetGameSerialNo::~STM_SetGameSerialNo()
{
    RemoveLayout(LAYER_SCREEN);
}

void STM_SetGameSerialNo::LoadStored()
{
    std::memcpy(mSerial, NVRAMData.GameSerialNo, SERIAL_MAX);
    mSerial[SERIAL_MAX] = 0;
    mShowingStored = -1;
}

int STM_SetGameSerialNo::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SCREEN && command == CMD_CREATE && ctrlId == 0) {
        UpdateSerialNumber();
        return TK_TRUE;
    }
    if (layer == LAYER_SCREEN && command == CMD_CLICK_LEFT) {
        if (ctrlId >= FIRST_KEY && ctrlId < DELETE_KEY) {
            AddCharacter(KBCharCode[ctrlId - FIRST_KEY]);
            return TK_TRUE;
        }
        switch (ctrlId) {
        case DELETE_KEY:
            RemoveCharacter();
            return TK_TRUE;
        case CANCEL:
            CancelSerialNumber();
            return TK_TRUE;
        case ENTER:
            EnterSerialNumber();
            return TK_TRUE;
        default:
            break;
        }
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

void STM_SetGameSerialNo::UpdateSerialNumber()
{
    char text[SERIAL_MAX + 3];
    std::snprintf(text, sizeof text, "  %s", mSerial);
    SetItemText(LAYER_SCREEN, DISPLAY, text, 4);
}

void STM_SetGameSerialNo::AddCharacter(char c)
{
    if (mShowingStored) {
        mSerial[0] = 0;
        mShowingStored = 0;
        UpdateSerialNumber();
    }
    const size_t n = std::strlen(mSerial);
    if (n < static_cast<size_t>(SERIAL_MAX)) {
        mSerial[n] = c;
        mSerial[n + 1] = 0;
        UpdateSerialNumber();
    }
}

void STM_SetGameSerialNo::RemoveCharacter()
{
    const size_t n = std::strlen(mSerial);
    if (n > 0) mSerial[n - 1] = 0;
    UpdateSerialNumber();
}

void STM_SetGameSerialNo::CancelSerialNumber()
{
    LoadStored();
    UpdateSerialNumber();
}

void STM_SetGameSerialNo::EnterSerialNumber()
{
    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>("bong1"));
    std::strncpy(NVRAMData.GameSerialNo, mSerial, SERIAL_MAX);
    std::snprintf(KGlob.DialIn.MachineId, sizeof KGlob.DialIn.MachineId, "%s", mSerial);
    WriteDialInSetup();
    mShowingStored = -1;
    SetExit(TK_TRUE, MENU_MAIN);
}
