/*
 * Decides whether a locked part of the setup may open, asking for the PIN through a dialog when
 * needed, and holds the keypad logic of the PIN screens. s_PinEntered remembers a right entry
 * until ResetSecurityRun.
 */
#include "Security.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KGSupport.h"
#include "NVRAMImage.h"
#include "STM_SecurityEnterPIN.h"
#include "kglob.h"

const char* const SYSTEM_DIR = "../backroom/cats/system/";
const char PinKeypad::KBCharCode[13] = "123456789<0";

namespace {

int s_PinEntered = 0;
constexpr int KEY_DELETE = 9;
constexpr int KEY_ENTER = 11;

} // namespace

void ResetSecurityRun()
{
    s_PinEntered = 0;
}

bool PinMatches(const char* entry)
{
    if (!entry || std::strlen(entry) != PIN_DIGITS) return false;
    // One byte longer than the field, so atoi finds a NUL even when the field is full.
    char stored[sizeof NVRAMData.SecurityPIN + 1] = {};
    std::memcpy(stored, NVRAMData.SecurityPIN, sizeof NVRAMData.SecurityPIN);
    return std::atoi(entry) == std::atoi(stored);
}

int SecurityIsLocked(int bit)
{
    if (!(NVRAMData.SecurityLocks & static_cast<uint32_t>(bit))) return 0;
    if (s_PinEntered) return 0;
    STM_SecurityEnterPIN* dialog = OpenMenu<STM_SecurityEnterPIN>(&KGlob);
    // Exit code 0 means the dialog could not be shown and gives -1; a wrong PIN gives 1. Both
    // leave s_PinEntered at 0, so the next locked screen asks again.
    int result = dialog->Run() == 0 ? -1 : (dialog->IsPINValid() ? 0 : 1);
    s_PinEntered = result == 0;
    delete dialog;
    return result;
}

bool PinKeypad::Press(int index)
{
    if (index == KEY_ENTER) return true;
    const int n = Length();
    if (index == KEY_DELETE) {
        if (n > 0) entry[n - 1] = 0;
    } else if (index >= 0 && index < KEY_ENTER && n < maxDigits) {
        entry[n] = KBCharCode[index];
        entry[n + 1] = 0;
    }
    return false;
}

int PinKeypad::Length() const
{
    return static_cast<int>(std::strlen(entry));
}

void PinKeypad::Display(char* out, int size) const
{
    char stars[MAX_DIGITS + 1];
    KG_MakePasswordString(const_cast<char*>(entry), stars);
    std::snprintf(out, static_cast<size_t>(size), cursorOn ? "_%s" : " %s", stars);
}
