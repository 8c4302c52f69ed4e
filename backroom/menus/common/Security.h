// The security lock: which parts of the operator setup ask for the security
// PIN (NVRAMImage::SecurityLocks), and the check every locked screen makes.
//
// A screen behind a lock calls SecurityIsLocked(bit) first in its Open() and,
// when it answers non-zero, ends at once with SetExit(-1, 100) without
// loading its layout. The PIN is asked at most once per run of a plug-in: a
// right entry opens every lock until the plug-in closes.
#pragma once

enum : int {
    SECURE_COIN_IN = 1,
    SECURE_ADD_CREDIT = 2,
    SECURE_GAMES = 4,
    SECURE_HISCORES = 8,
    SECURE_BOOKS = 16,
    SECURE_OPTIONS = 32,
    SECURE_QUICKOP_PIN = 64,
};

constexpr int PIN_DIGITS = 4;
// Layout folder of the system menu's screens.
extern const char* const SYSTEM_DIR;

// 0: allowed; non-zero: refused (the PIN dialog answered wrong, or could not
// be shown).
int SecurityIsLocked(int bit);
// The PIN of this run is forgotten (each plug-in entry starts locked).
void ResetSecurityRun();
// An entry matches the stored PIN when it has exactly four characters and
// the same numeric value (an empty stored PIN takes "0000").
bool PinMatches(const char* entry);

// The digit keypad every PIN screen shares: keys 0..8 type 1..9, key 9
// deletes, key 10 types 0, key 11 is enter. Shown as stars after a cursor
// that blinks. The security PINs take four digits; the theft deterrent's up
// to eight.
struct PinKeypad {
    static constexpr int MAX_DIGITS = 8;
    static const char KBCharCode[13];
    explicit PinKeypad(int maxDigits = PIN_DIGITS) : maxDigits(maxDigits) { }
    int maxDigits;
    char entry[MAX_DIGITS + 1] = {};
    int cursorOn = -1;

    // True for the enter key; other keys change the entry.
    bool Press(int index);
    void Clear() { entry[0] = 0; }
    int Length() const;
    // "_***" or " ***".
    void Display(char* out, int size) const;
};
