// The decisions of the tournament login and registration that need no
// display: the item table, the registration flags, the checks of an entry,
// the day count of a birth month, the summary's title case, the new player
// record built from the entries, which keys an item takes, and the pacing
// of PIN guesses. RalvoLoginScreen draws what these decide; the tests check
// them alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

struct NT_RECORD;

namespace login {

// Items of the login screen. 0..2 the login page, 3..19 registration
// entries, 20 the review page, 21 the disclaimer, 22 the new-player question.
constexpr int ITEM_COUNT = 23;
constexpr int ITEM_HANDLE = 0, ITEM_PIN = 1, ITEM_CHECK = 2;
constexpr int ITEM_FIRST_NAME = 3, ITEM_GENDER = 5, ITEM_YEAR = 6, ITEM_MONTH = 7, ITEM_DAY = 8, ITEM_STATE = 11;
constexpr int ITEM_COUNTRY = 13, ITEM_EMAIL = 15, ITEM_LOGIN_NAME = 16, ITEM_NEW_PIN = 17, ITEM_PIN_AGAIN = 18;
constexpr int ITEM_PIN_COMPARE = 19, ITEM_REVIEW = 20, ITEM_DISCLAIMER = 21, ITEM_NEW_PLAYER = 22;
constexpr int SLOT_COUNT = 21;
constexpr int SLOT_SIZE = 80;
constexpr int KEYBUF_SIZE = 50;

// Key codes of the keys that are not characters.
constexpr char KC_UP = 6, KC_DOWN = 7, KC_BACK = 8, KC_CHANGE = 9, KC_LAYOUT = 10, KC_COM = 11, KC_DONE = 13;

// Registration flags of the tournament setup record.
constexpr uint8_t FLAG_REQUIRED = 0, FLAG_OPTIONAL = 1, FLAG_NOT_ASKED = 2, NO_FLAG = 255;

struct ItemInfo {
    const char* Prompt;  // the prompt (title and review label); "" for none
    uint8_t Max;         // longest entry
    uint8_t Min;         // shortest entry when it has no flag (or a fixed one)
    bool MinFollowsFlag; // the minimum follows the registration flag
    uint8_t Keyboard;    // keyboard mode
    uint16_t Delay;      // keyboard delay, ms
    int16_t CursorX;     // cursor origin (640: none)
    int16_t CursorY;
    bool Echo; // false: typed characters show as "#"
};

// The item's row; an item outside the table is taken as item 0.
const ItemInfo& Item(int item);
// An item number as the screen keeps it: outside 0..22 it becomes 0.
int NormalItem(int item);
// The registration flag number of an item, NO_FLAG when it has none.
uint8_t SkipFlagOf(int item);
// The summary label and place of items 3..15 (null label for others).
struct SummaryPlace {
    const char* Label;
    int X, Y, ClearWidth;
};
SummaryPlace SummaryOf(int item);

// The minimum length of an item under its registration flag.
int MinimumFor(int item, uint8_t flag);

// Days of `month` in `year` by the Gregorian rule; 0 for a month outside 1..12.
int DaysInMonth(int month, int year);
// Whether s is all decimal digits (and not empty).
bool AllDigits(const char* s);

// The check of a completed registration entry: 0 accepted, 1 foul word,
// 2 invalid. `foul` tells whether the entry holds a foul word; `year` is
// the current calendar year and `slots` the entries so far (slot n = item n).
int CheckEntry(int item, const char slots[][SLOT_SIZE], int year, bool foul);

// The summary's title case, in place: from the second character on every
// letter is lower-cased except the first after each blank.
void TitleCase(char* text);

// The stored player from the entries (slot n = item n); every text cut to
// its field and NUL-ended.
void BuildNewPlayer(const char slots[][SLOT_SIZE], uint8_t language, NT_RECORD* record);

// Whether `key` is taken on `item`: on the review page only its own keys
// (up, down, change, Done); elsewhere Done, backspace, the layout and
// ".com" keys and printable characters; every other control key is ignored.
bool KeyTaken(int item, char key);

// PIN guesses within one visit of the login screen: three failures of a
// handle are free, then the next attempt waits 10 s after the last failure,
// and every later one 30 s.
class LoginPacing {
public:
    // Seconds the next attempt of `handle` still has to wait at `now`.
    long WaitLeft(const char* handle, time_t now) const;
    void Failed(const char* handle, time_t now);
    void Succeeded(const char* handle);
    void Clear() { Tries.clear(); }

private:
    struct Entry {
        int Failures = 0;
        time_t Last = 0;
    };
    std::map<std::string, Entry> Tries;
};

// Writes zeros over n bytes so that the compiler keeps the writes.
void Wipe(void* p, size_t n);

} // namespace login
