/*
 * Helpers for the operator screens: they format numbers, dates and addresses, look up names by
 * index or bit, add up the operator fees and read values from system description files. Functions
 * that report success or a match return -1 for yes and 0 for no, while the two game lookups use -1
 * for "none". Text goes into buffers the caller owns, which must be as large as the KG_ size
 * constant used to clear or fill them. Settings and game data are read from NVRAMData and KGlob
 * and are not changed here.
 */
#include "KGSupport.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "DownloadableContent.h"
#include "NVRAMImage.h"
#include "kglob.h"

// Indexed by month number from 1; the blank entry 0 matches the 0 that KG_GetMonth returns for a
// failed conversion.
const char* KG_MONTH_STRING_TBL[13] = {"", "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December"};

namespace {

constexpr int LAST_GAME = 101;
constexpr int SHOWN = 3;
// The topical-content fee is counted from the content games' plays.
constexpr int TOPICAL_FEE = 1;
// Game numbers whose current plays are summed for the topical fee in KG_GetFeeTotal.
constexpr unsigned char CONTENT_GAMES[] = {69, 83, 52, 53};
// How much of a system description file is searched.
constexpr size_t SYSINFO_READ = 65535;

struct Language {
    int bit;
    const char* name;
    const char* shortName;
};

const Language LANGUAGES[] = {
    {0x1, "ENGLISH", "ENG"},
    {0x2, "GERMAN", "GER"},
    {0x4, "ITALIAN", "ITL"},
    {0x8, "FRENCH", "FRE"},
    {0x10, "SPANISH", "SPA"},
    {0x20, "BRZPORTUG", "BRZ"},
    {0x40, "GREEK", "GRK"},
    {0x80, "DUTCH", "DUT"},
    {0x100, "BRITISH", "BRI"},
    {0x200, "FINNISH", "FIN"},
    {0x400, "CROATIA", "CRO"},
    {0x800, "DANISH", "DAN"},
    {0x1000, "NORWEGIAN", "NOR"},
    {0x2000, "SWEDISH", "SWE"},
    {0x4000, "HUNGARIAN", "HUN"},
    {0x8000, "CZECH", "CZE"},
    {0x10000, "JAPANESE", "JPN"},
    {0x20000, "LATINAMER", "LAT"},
    {0x40000, "TURKISH", "TUR"},
    {0x80000, "RUSSIAN", "RUS"},
    {0x100000, "AUSTRALIA", "AUS"},
    {0x200000, "FRCANADA", "CAN"},
    {0x400000, "PORTUGUESE", "POR"},
    {0x800000, "IRISH", "IRE"},
    {0x1000000, "CHINESE", "CHN"},
};

// The position here is also the index into NVRAMData.FeeEnabled and OperatorFeeValue, and
// TOPICAL_FEE names entry 1, so reordering the names would attach them to other fees.
const char* const FEE_NAMES[] = {"Skylane Fee", "Newsflare Fee", "Awards Fee", "Premium Erotic Fee",
    "Software Upgrade Fee", "Hardware Upgrade Fee", "Credit Card Setup Fee", "Credit Card Usage Fee",
    "Credit Card Transaction Fee", "License Fee", "Other Fees"};
constexpr int FEE_COUNT = sizeof FEE_NAMES / sizeof FEE_NAMES[0];

const char* const CATEGORY_NAMES[] = {"Puzzles", "Card", "Quiz &amp; Word", "Strategy", "Head to Head", "New Games",
    "Erotic", "Vela Sports", "Tandemix", "CAT_TOURNAMENT", "CAT_NT", "Newsflare"};

// Matches one exact bit; a mask of several languages, such as 0x3, finds nothing and the callers
// return an empty string.
const Language* FindLanguage(int bit)
{
    for (const Language& l : LANGUAGES)
        if (l.bit == bit) return &l;
    return nullptr;
}

// Converts in the machine's time zone into the caller's own struct, and returns false when the
// time cannot be represented.
bool LocalTime(long t, struct tm* out)
{
    const time_t when = static_cast<time_t>(t);
    return localtime_r(&when, out) != nullptr;
}

} // namespace

// The result is the reverse of memcmp's sense: -1 for equal, 0 for different. A length of zero or
// less counts as equal.
int KG_MemCmp(void* a, void* b, int n)
{
    if (n <= 0) return -1;
    return std::memcmp(a, b, static_cast<size_t>(n)) == 0 ? -1 : 0;
}

// The search includes the given game itself, so a walk over the shown games passes the last result
// plus one; 102 is out of range and ends it with -1.
int KG_GetNextActiveGame(int game)
{
    if (game < 0 || game > LAST_GAME) return -1;
    for (int g = game; g <= LAST_GAME; ++g)
        if (NVRAMData.Games[g].Status == SHOWN) return g;
    return -1;
}

int KG_GetNumberPlayers(int game)
{
    if (game < 0 || game > LAST_GAME) return -1;
    return KGlob.Games[game].MaxPlayers;
}

// Anything below 1, negatives included, becomes "0". The largest int, 2,147,483,647, needs 14
// bytes with its terminator.
void KG_FormatNumber(int n, char* out)
{
    if (!out) return;
    if (n < 1) {
        std::strcpy(out, "0");
        return;
    }
    char digits[KG_NUMBER_TEXT];
    const int len = std::snprintf(digits, sizeof digits, "%d", n);
    int o = 0;
    for (int i = 0; i < len; ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one with six
        // left and one with three left, giving 1,234,567.
        if (i > 0 && (len - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = 0;
}

int KG_GetMonth(long t)
{
    struct tm tmv;
    return LocalTime(t, &tmv) ? tmv.tm_mon + 1 : 0;
}

int KG_GetYear(long t)
{
    struct tm tmv;
    return LocalTime(t, &tmv) ? tmv.tm_year + 1900 : 0;
}

// The buffer is cleared first, so a failed conversion or an unknown style leaves an empty string.
// For 5 March 2007, style 0 gives 03/05/07, style 1 gives 03/05/2007 and style 2 gives March 05,
// 2007.
void KG_FormatDate(long t, char* out, int style)
{
    if (!out) return;
    std::memset(out, 0, KG_TEXT_CLEAR);
    struct tm tmv;
    if (!LocalTime(t, &tmv)) return;
    const int month = tmv.tm_mon + 1, day = tmv.tm_mday, year = tmv.tm_year + 1900;
    switch (style) {
    case 0:
        std::snprintf(out, KG_TEXT_CLEAR, "%2.2d/%2.2d/%2.2d", month, day, year % 100);
        break;
    case 1:
        std::snprintf(out, KG_TEXT_CLEAR, "%2.2d/%2.2d/%4.4d", month, day, year);
        break;
    case 2:
        std::snprintf(out, KG_TEXT_CLEAR, "%s %2.2d, %4.4d", KG_MONTH_STRING_TBL[month], day, year);
        break;
    default:
        break;
    }
}

// Uses the 24-hour clock: style 0 has seconds, style 1 does not, and other styles leave the text
// empty.
void KG_FormatTime(long t, char* out, int style)
{
    if (!out) return;
    std::memset(out, 0, KG_TEXT_CLEAR);
    struct tm tmv;
    if (!LocalTime(t, &tmv)) return;
    if (style == 0)
        std::snprintf(out, KG_TEXT_CLEAR, "%2.2d:%2.2d:%2.2d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    else if (style == 1)
        std::snprintf(out, KG_TEXT_CLEAR, "%2.2d:%2.2d", tmv.tm_hour, tmv.tm_min);
}

const char* KG_GetLangDescription(int bit)
{
    const Language* l = FindLanguage(bit);
    return l ? l->name : "";
}

const char* KG_GetLangAbreviation(int bit)
{
    const Language* l = FindLanguage(bit);
    return l ? l->shortName : "";
}

const char* KG_GetOperatorFeeName(int index)
{
    return index >= 0 && index < FEE_COUNT ? FEE_NAMES[index] : "";
}

const char* KG_GetCategoryName(int index)
{
    const int count = sizeof CATEGORY_NAMES / sizeof CATEGORY_NAMES[0];
    return index >= 0 && index < count ? CATEGORY_NAMES[index] : "";
}

float KG_GetFeeTotal()
{
    float total = 0.0f;
    for (int i = 0; i < FEE_COUNT; ++i) {
        if (!NVRAMData.FeeEnabled[i]) continue;
        if (i == TOPICAL_FEE) {
            // Without the content object there are no plays to count, so the fee is left out even
            // when enabled.
            if (!KGlob.DDC) continue;
            unsigned plays = 0;
            for (unsigned char g : CONTENT_GAMES) plays += KGlob.DDC->GetCurrPlays(g);
            // Only the low byte is the price, in hundredths: 40 plays at 25 add 40 * 0.25 = 10.
            const float cost = static_cast<float>(KGlob.DDC->GetCostPerPlay() & 0xFF);
            total += static_cast<float>(plays) * (cost / 100.0f);
        } else {
            total += NVRAMData.OperatorFeeValue[i];
        }
    }
    return total;
}

int KG_DNSToString(int address, char* out)
{
    if (!out) return 0;
    struct in_addr a;
    // The int holds the address in network byte order, with no swapping, exactly as KG_StringToDNS
    // stores it, so the two functions undo each other.
    a.s_addr = static_cast<in_addr_t>(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::snprintf(out, KG_ADDRESS_TEXT, "%s", text);
    return -1;
}

int KG_StringToDNS(char* text, int* address)
{
    if (!text || !address) return 0;
    struct in_addr a;
    // Only a full dotted address of four decimal parts passes; otherwise *address keeps its old
    // value.
    if (inet_pton(AF_INET, text, &a) != 1) return 0;
    *address = static_cast<int>(a.s_addr);
    return -1;
}

int KG_MakePasswordString(char* text, char* out)
{
    if (!text || !out) return 0;
    // The length is taken before the stars are written, so text and out may be the same buffer.
    // out needs room for the length plus one.
    const size_t n = std::strlen(text);
    std::memset(out, '*', n);
    out[n] = 0;
    return -1;
}

// Finds the first occurrence of the key, then the next colon, and copies what follows up to the
// line's end. With key "model name", the line "model name : X" yields "X".
int KG_GetSystemInfo(char* path, char* key, char* out)
{
    if (!out) return 0;
    std::memset(out, 0, KG_SYSINFO_CLEAR);
    if (!path || !key) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::string text(SYSINFO_READ, '\0');
    // Shrinks the text to the bytes actually read, so the searches do not run into the zero
    // filling.
    text.resize(std::fread(&text[0], 1, SYSINFO_READ, f));
    std::fclose(f);
    const size_t at = text.find(key);
    if (at == std::string::npos) return 0;
    size_t colon = text.find(':', at);
    if (colon == std::string::npos) return 0;
    size_t start = colon + 1;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    // The value has to end in a newline; a last line without one returns 0 and leaves out empty.
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return 0;
    std::snprintf(out, KG_SYSINFO_CLEAR, "%.*s", static_cast<int>(end - start), text.c_str() + start);
    return -1;
}

const char* KG_DetectMotherBoard()
{
    switch (KGlob.MotherboardType) {
    case 1:
        return "Mitsubishi";
    case 2:
        return "Telco";
    case 3:
        return "Unicorn";
    case 4:
        return "ECS";
    default:
        return "Unknown Motherboard";
    }
}

// Prints nothing, though callers still evaluate the arguments they pass.
void myprintf(char*, ...)
{
}
