/*
 * Edits the serial number in mSerial, a working copy that the keys change and cancel reloads from
 * the settings image. Only enter writes it back, to the settings image and to the dial-in record's
 * machine id, and then leaves the screen. mShowingStored marks a text that came from storage,
 * which the first typed character replaces instead of extending.
 */
#include "STM_SetGameSerialNo.h"

#include <cstdio>
#include <cstring>

#include "CommonControls.h"
#include "DialInfo.h"
#include "KGSound.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "kglob.h"

// Indexed by the control's distance from FIRST_KEY: key 0 types '1' and key 10 types 'A'. The
// delete key has a row of its own.
const char STM_SetGameSerialNo::KBCharCode[39] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

STM_SetGameSerialNo::STM_SetGameSerialNo(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_SetGameSerialNo::Open()
{
    AddCommands({
        OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] { UpdateSerialNumber(); }),
        OnClick(LAYER_SCREEN, SerialNumber::FIRST_KEY, SerialNumber::DELETE_KEY - 1,
            [this](int ctrlId) { AddCharacter(KBCharCode[ctrlId - SerialNumber::FIRST_KEY]); }),
        OnClick(LAYER_SCREEN, SerialNumber::DELETE_KEY, [this] { RemoveCharacter(); }),
        OnClick(LAYER_SCREEN, SerialNumber::CANCEL, [this] { CancelSerialNumber(); }),
        OnClick(LAYER_SCREEN, SerialNumber::ENTER, [this] { EnterSerialNumber(); }),
    });
    MenuSystem::Open();
    LoadStored();
    if (!LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, SerialNumber::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

STM_SetGameSerialNo::~STM_SetGameSerialNo()
{
    RemoveLayout(LAYER_SCREEN);
}

void STM_SetGameSerialNo::LoadStored()
{
    std::memcpy(mSerial, NVRAMData.GameSerialNo, SERIAL_MAX);
    // The stored field carries no NUL when all 15 characters are used, so the copy gets its own.
    mSerial[SERIAL_MAX] = 0;
    mShowingStored = -1;
}

void STM_SetGameSerialNo::UpdateSerialNumber()
{
    // Room for two leading blanks, 15 characters and the NUL.
    char text[SERIAL_MAX + 3];
    std::snprintf(text, sizeof text, "  %s", mSerial);
    SetItemText(LAYER_SCREEN, SerialNumber::DISPLAY, text, 4);
}

void STM_SetGameSerialNo::AddCharacter(char c)
{
    if (mShowingStored) {
        mSerial[0] = 0;
        mShowingStored = 0;
        UpdateSerialNumber();
    }
    const size_t n = std::strlen(mSerial);
    // With 14 characters the new one goes to index 14 and the NUL to 15, the last byte of mSerial;
    // a sixteenth character is ignored.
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
    // The stored serial is NUL-padded, without a NUL when it fills the
    // field; what follows the typed serial's NUL is stale.
    std::memset(NVRAMData.GameSerialNo, 0, sizeof NVRAMData.GameSerialNo);
    std::memcpy(NVRAMData.GameSerialNo, mSerial, strnlen(mSerial, sizeof NVRAMData.GameSerialNo));
    // The machine id is cut to its field if the serial is longer, and must be set before
    // WriteDialInSetup saves the record.
    std::snprintf(KGlob.DialIn.MachineId, sizeof KGlob.DialIn.MachineId, "%s", mSerial);
    WriteDialInSetup();
    mShowingStored = -1;
    SetExit(TK_TRUE, MENU_MAIN);
}
