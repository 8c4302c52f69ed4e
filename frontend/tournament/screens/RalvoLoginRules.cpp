/*
 * Holds the tables and decisions behind the login and registration pages; nothing here draws. The
 * table lookups go through NormalItem, so an item number outside the table reads row 0 and not the
 * memory beside it. CheckEntry judges one entry with the help of the others, so a birth day is
 * measured against the year and month already in the slots. The one lasting state is in
 * LoginPacing, which counts failures by handle: the caller reports through Failed and Succeeded
 * and asks WaitLeft before the next attempt.
 */
#include "RalvoLoginRules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "NTPlayerRecord.h"

namespace login {

namespace {

// clang-format off
const ItemInfo kItems[ITEM_COUNT] = {
    {"",                        10, 2, false, 1,  0,   267, 123, true},
    {"",                        4,  4, false, 0,  200, 500, 123, false},
    {"",                        0,  0, false, 99, 0,   640, 133, false},
    {"First Name:",             20, 0, true,  1,  0,   15,  133, true},
    {"Last Name:",              20, 0, true,  1,  0,   15,  133, true},
    {"Gender:",                 1,  1, false, 2,  0,   15,  133, true},
    {"Year Of Your Birthday:",  4,  4, false, 0,  200, 15,  133, true},
    {"Month Of Your Birthday:", 2,  0, true,  3,  200, 15,  133, true},
    {"Day Of Your Birthday:",   2,  0, true,  99, 0,   15,  133, true},
    {"Address:",                28, 0, true,  1,  200, 15,  133, true},
    {"City:",                   16, 0, true,  1,  0,   15,  133, true},
    {"State:",                  16, 0, true,  1,  0,   15,  133, true},
    {"Postal Code:",            16, 0, true,  1,  0,   15,  133, true},
    {"Country:",                16, 0, true,  1,  0,   15,  133, true},
    {"Tel #:",                  20, 0, true,  0,  200, 15,  133, true},
    {"E-Mail:",                 45, 0, true,  1,  200, 15,  133, true},
    {"Login Name:",             10, 2, false, 1,  0,   15,  133, true},
    {"PIN#:",                   4,  4, false, 0,  200, 15,  133, false},
    {"PIN# Again:",             4,  4, false, 0,  0,   15,  133, false},
    {"",                        0,  0, false, 99, 0,   640, 133, false},
    {"",                        0,  0, false, 4,  0,   640, 133, true},
    {"",                        0,  0, false, 99, 0,   640, 133, true},
    {"",                        0,  0, false, 99, 0,   640, 133, true},
};

// Year, month and day (items 6 to 8) share flag 5, so the birthday is asked or left out as a
// whole.
const uint8_t kSkipTable[ITEM_COUNT] = {
    NO_FLAG, NO_FLAG, NO_FLAG, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12,
    NO_FLAG, NO_FLAG, NO_FLAG, NO_FLAG, NO_FLAG, NO_FLAG, NO_FLAG,
};

// The birthday line reads month, day, year. Each place is wide enough for
// its label and a short entry at the summary's size: the gender and the
// birthday's places give room taken from the last name and the address.
const SummaryPlace kSummary[ITEM_COUNT] = {
    {nullptr, 640, 0, 0}, {nullptr, 640, 0, 0}, {nullptr, 640, 0, 0},
    {"First Name:", 10, 10, 265}, {"Last Name:", 275, 10, 215}, {"Gender:", 490, 10, 110},
    {"/", 170, 30, 70}, {"Birthday:", 10, 30, 120}, {"/", 130, 30, 40},
    {"Address:", 240, 30, 200}, {"City:", 440, 30, 160},
    {"State:", 10, 50, 190}, {"Postal Code:", 200, 50, 210}, {"Country:", 410, 50, 190},
    {"Tel. #:", 10, 70, 190}, {"E-mail:", 200, 70, 400},
    {nullptr, 600, 70, 0}, {nullptr, 600, 70, 0}, {nullptr, 600, 70, 0}, {nullptr, 600, 70, 0},
    {nullptr, 600, 70, 0}, {nullptr, 600, 70, 0}, {nullptr, 600, 70, 0},
};
// clang-format on

// At most width characters of the entry and a NUL: the field holds
// width + 1.
void CopyField(char* to, size_t width, const char* from)
{
    // The count stops at width, so at least one zero byte always follows the text: with width 4
    // and "12345", four characters are copied and one zero is written.
    const size_t n = strnlen(from, width);
    std::memcpy(to, from, n);
    std::memset(to + n, 0, width + 1 - n);
}

} // namespace

int NormalItem(int item)
{
    // The one range check for item numbers; the accessors below rely on it before they index their
    // tables.
    return item < 0 || item >= ITEM_COUNT ? 0 : item;
}

const ItemInfo& Item(int item)
{
    return kItems[NormalItem(item)];
}

uint8_t SkipFlagOf(int item)
{
    return kSkipTable[NormalItem(item)];
}

SummaryPlace SummaryOf(int item)
{
    return kSummary[NormalItem(item)];
}

int MinimumFor(int item, uint8_t flag)
{
    const ItemInfo& info = Item(item);
    if (!info.MinFollowsFlag) return info.Min;
    // First Name needs 1 character when its flag is FLAG_REQUIRED and 0 under any other flag. The
    // PIN has a fixed minimum and never gets here.
    return flag == FLAG_REQUIRED ? 1 : 0;
}

int DaysInMonth(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An empty month slot arrives here as 0 too, since atoi gives 0 for it.
    if (month < 1 || month > 12) return 0;
    if (month != 2) return kDays[month - 1];
    // 2000 divides by 400 and has 29 days in February; 1900 divides by 100 but not by 400 and has
    // 28.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
}

bool AllDigits(const char* s)
{
    // Null and empty text are refused here, so callers may use atoi on what passes without meeting
    // an empty number.
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    return true;
}

int CheckEntry(int item, const char slots[][SLOT_SIZE], int year, bool foul)
{
    // Items past the last slot (21 and 22) read slot 0, which keeps the index inside the array.
    const char* entry = slots[NormalItem(item) < SLOT_COUNT ? NormalItem(item) : 0];
    int result = 0;
    if (item == ITEM_YEAR) {
        const int y = std::atoi(entry);
        // The year is judged as a number alone; the foul flag has no say for it. The caller's
        // current year is the upper bound and is itself accepted.
        if (!AllDigits(entry) || y < 1800 || y > year) result = 2;
    } else if (foul) {
        result = 1;
    }
    // A leading blank overrides a foul word's 1, so such an entry is reported as invalid.
    if (entry[0] == ' ') result = 2;
    // An empty month or day is an optional entry left out; anything typed
    // must name a real date.
    if (result == 0 && item == ITEM_MONTH && entry[0]) {
        const int m = std::atoi(entry);
        if (!AllDigits(entry) || m < 1 || m > 12) result = 2;
    }
    if (result == 0 && item == ITEM_DAY && entry[0]) {
        const int d = std::atoi(entry);
        int days = DaysInMonth(std::atoi(slots[ITEM_MONTH]), std::atoi(slots[ITEM_YEAR]));
        // With the month left out there is no month to measure against, so days up to 31 pass.
        // With month 04 and day "31" the limit is 30 and the result is 2.
        if (days == 0) days = 31;
        if (!AllDigits(entry) || d < 1 || d > days) result = 2;
    }
    return result;
}

void TitleCase(char* text)
{
    if (!text || !*text) return;
    // Letters are only ever lowered, so the text must come in capitals to read well: "NEW YORK"
    // becomes "New York", while "new york" stays as it is.
    for (char* p = text + 1; *p; ++p)
        if (p[-1] != ' ') *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

void BuildNewPlayer(const char slots[][SLOT_SIZE], uint8_t language, NT_RECORD* record)
{
    if (!record) return;
    std::memset(record, 0, sizeof *record);
    CopyField(record->handle, 10, slots[ITEM_LOGIN_NAME]);
    CopyField(record->PIN, 4, slots[ITEM_NEW_PIN]);
    CopyField(record->firstName, 20, slots[3]);
    CopyField(record->lastName, 20, slots[4]);
    CopyField(record->sex, 1, slots[ITEM_GENDER]);
    // Room for three full slots, two slashes and the NUL. A complete date such as "05/12/1980" is
    // exactly the 10 characters that the record's field takes.
    char birthday[3 * SLOT_SIZE + 3];
    std::snprintf(birthday, sizeof birthday, "%s/%s/%s", slots[ITEM_DAY], slots[ITEM_MONTH], slots[ITEM_YEAR]);
    CopyField(record->birthday, 10, birthday);
    CopyField(record->address, 28, slots[9]);
    CopyField(record->city, 16, slots[10]);
    CopyField(record->state, 16, slots[ITEM_STATE]);
    CopyField(record->postalCode, 16, slots[12]);
    CopyField(record->country, 16, slots[ITEM_COUNTRY]);
    CopyField(record->phone, 20, slots[14]);
    CopyField(record->email, 45, slots[ITEM_EMAIL]);
    record->language = language;
}

bool KeyTaken(int item, char key)
{
    const unsigned char k = static_cast<unsigned char>(key);
    // The review page is settled first because its key codes mean nothing on the other items, and
    // typing means nothing on it.
    if (item == ITEM_REVIEW) return key == KC_UP || key == KC_DOWN || key == KC_CHANGE || key == KC_DONE;
    // Items that take no typing: the login check and the comparison run at
    // once; the disclaimer and the question have buttons of their own.
    if (item == ITEM_CHECK || item == ITEM_PIN_COMPARE || item == ITEM_DISCLAIMER || item == ITEM_NEW_PLAYER)
        return false;
    if (item < 0 || item >= ITEM_COUNT) return false;
    if (key == KC_DONE || key == KC_BACK || key == KC_LAYOUT || key == KC_COM) return true;
    // The comparison is made unsigned so that character codes from 128 up count as printable; as a
    // signed char they would be negative and be refused.
    return k >= 32 && k != 127;
}

long LoginPacing::WaitLeft(const char* handle, time_t now) const
{
    const auto it = Tries.find(handle ? handle : "");
    // Fewer than three failures cost no wait, and neither does a handle without an entry. A null
    // handle shares the entry of the empty one.
    if (it == Tries.end() || it->second.Failures < 3) return 0;
    const long wait = it->second.Failures == 3 ? 10 : 30;
    const long passed = static_cast<long>(now - it->second.Last);
    // If the third failure was 4 seconds ago, 6 are left. If the clock went back, the elapsed time
    // counts as 0 and the full wait applies.
    return passed >= wait ? 0 : wait - (passed < 0 ? 0 : passed);
}

void LoginPacing::Failed(const char* handle, time_t now)
{
    Entry& e = Tries[handle ? handle : ""];
    ++e.Failures;
    e.Last = now;
}

void LoginPacing::Succeeded(const char* handle)
{
    Tries.erase(handle ? handle : "");
}

void Wipe(void* p, size_t n)
{
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = 0;
}

} // namespace login
