// Available languages, the settings image's language fields, the on-screen
// keyboard alphabets and the country names.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "FactoryConfig.h"
#include "Languages.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

const char* const kHiscoreFolder = machine::kHiScoreGraphicsFolder;

bool FolderExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A language counts as installed when its folder stands under the high score graphics.
bool LanguageFolderExists(unsigned long lang)
{
    return FolderExists(MachinePath(std::string(kHiscoreFolder) + GetLanguageFolder(lang)));
}

// The table entry must equal lang as a whole, so a mask of several bits does not pass just because
// its lowest language is installed.
bool IsAvailable(uint32_t lang)
{
    const unsigned long i = LangToInx(lang);
    return lang != 0 && i < 32 && KGlob.AvailableLanguages[i] == lang;
}

// Entry 0 of the available table is English when English is installed; a
// machine without it still needs a real language, so the fallback serves.
uint32_t FirstAvailableLanguage()
{
    if (KGlob.AvailableLanguages[0]) return KGlob.AvailableLanguages[0];
    return KGlob.FallbackLanguage ? KGlob.FallbackLanguage : LANG_ENGLISH;
}

} // namespace

uint32_t GetAvailLangBitMask()
{
    uint32_t mask = 0;
    if (LanguageFolderExists(LANG_ENGLISH)) mask |= LANG_ENGLISH;
    // Bit k of the configured set stands for language index k + 1.
    mask |= (TheFactoryConfig().LanguageSet << 1) & ((1u << LANGUAGE_COUNT) - 1);
    // Greek is taken out even when the configuration lists it, so DetermineAvailableLanguages does
    // not offer it.
    mask &= ~static_cast<uint32_t>(LANG_GREEK);
    return mask;
}

// Has a side effect: when the language asked about is missing and is also the current one, the
// current language changes to the fallback.
bool CheckLanguageExistence(unsigned long lang, unsigned long mask)
{
    const bool exists = (lang & mask) != 0 && LanguageFolderExists(lang);
    if (!exists && lang == NVRAMData.CurrentLanguage) NVRAMData.CurrentLanguage = KGlob.FallbackLanguage;
    return exists;
}

// The table needs 32 entries; null just counts. Entry i holds 1 << i or 0, the layout IsAvailable
// compares against.
int DetermineAvailableLanguages(uint32_t* table)
{
    const uint32_t mask = GetAvailLangBitMask();
    int count = 0;
    for (int i = 0; i < 32; i++) {
        const uint32_t bit = 1u << i;
        if (table) table[i] = (mask & bit) ? bit : 0;
        if (mask & bit) count++;
    }
    return count;
}

void ConfirmPlrSelLanguages()
{
    uint32_t* slots = NVRAMData.PlrSelLanguages;
    for (int s = 0; s < 8;) {
        if (slots[s] != 0 && !IsAvailable(slots[s])) {
            // Closes the gap: {2, 4, 8} without 4 becomes {2, 8, 0}. At the last slot the length
            // is zero, so nothing past the eighth is read, and the zero stored there lets the loop
            // end.
            memmove(&slots[s], &slots[s + 1], (7 - s) * sizeof slots[0]);
            slots[7] = 0;
            continue; // the slot now holds the next language: look again
        }
        s++;
    }
}

bool CheckLanguageData()
{
    // Must come first: the checks below take whatever is left in the list as available.
    ConfirmPlrSelLanguages();
    NVRAMImage& nv = NVRAMData;
    if (!nv.Options[OptPlrSelLanguage]) {
        // One unavailable language resets both, so default and current agree afterwards.
        if (!IsAvailable(nv.DefaultLanguage) || !IsAvailable(nv.CurrentLanguage))
            nv.DefaultLanguage = nv.CurrentLanguage = FirstAvailableLanguage();
        return true;
    }
    bool defaultListed = false;
    bool currentListed = false;
    uint32_t firstListed = 0;
    for (uint32_t lang : nv.PlrSelLanguages) {
        if (!lang) continue;
        if (!firstListed) firstListed = lang;
        if (lang == nv.DefaultLanguage) defaultListed = true;
        if (lang == nv.CurrentLanguage) currentListed = true;
    }
    // The default is settled before the current language, which may take its value from it. With
    // an empty list both become the first available language, and player selection is switched
    // off.
    if (!defaultListed) nv.DefaultLanguage = firstListed ? firstListed : FirstAvailableLanguage();
    if (!currentListed) nv.CurrentLanguage = nv.DefaultLanguage;
    if (!firstListed) nv.Options[OptPlrSelLanguage] = 0;
    return true;
}

// Fills the slots with the default, then the lowest other bits: default 0x2 gives 0x2, 0x1, 0x4,
// 0x8 and on up to 0x80. Availability is not looked at here; ConfirmPlrSelLanguages removes what
// is missing.
void DeterminePlrSelLanguages(unsigned long defaultLang)
{
    uint32_t* slots = NVRAMData.PlrSelLanguages;
    memset(slots, 0, 8 * sizeof slots[0]);
    slots[0] = static_cast<uint32_t>(defaultLang);
    int s = 1;
    for (int i = 0; i < 32 && s < 8; i++) {
        const uint32_t bit = 1u << i;
        if (bit != defaultLang) slots[s++] = bit;
    }
}

const char* GetKBString()
{
    // Capitals in keyboard order, in the 8-bit code page of the fonts:
    // Windows-1252, ISO 8859-7 (Greek), Windows-1250/1251/1254.
    switch (NVRAMData.CurrentLanguage) {
    // The cases are language bits as in the language table: 0x20 is entry 5, BRZPORTUG, and
    // 0x400000 is entry 22, PORTUGUESE.
    case 0x20:
    case 0x400000:
        // The literal is split after the escape because a following D, E or F would be read as
        // more hex digits.
        return "ABC\xC7"
               "DEFGHIJKLMNOPQRSTUVWXYZ";
    case 0x40:
        // 0xD2 is skipped because ISO 8859-7 assigns it no letter.
        return "\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD3\xD4\xD5\xD6"
               "\xD7\xD8\xD9";
    case 0x800:
    case 0x1000:
        return "A\xC5\xC6"
               "BCDEFGHIJKLMNO\xD8"
               "PQRSTUVWXYZ";
    case 0x2:
    case 0x200:
        return "A\xC4"
               "BCDEFGHIJKLMNO\xD6"
               "PQRSTU\xDC"
               "VWXYZ";
    case 0x2000:
        return "A\xC5\xC4"
               "BCDEFGHIJKLMNO\xD6"
               "PQRSTUVWXYZ";
    case 0x4000:
        return "A\xC1"
               "BCDE\xC9"
               "FGHI\xCD"
               "JKLMNO\xD5\xD3\xD6"
               "PQRSTU\xDB\xDA\xDC"
               "VWXYZ";
    case 0x80000:
        // 0xA8 stands out of numeric order because Windows-1251 keeps the letter Yo apart from the
        // main alphabet.
        return "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3"
               "\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF";
    case 0x400:
        return "ABC\xC8\xC6"
               "D\xD0"
               "EFGHIJKLMNOPRSTUVZ";
    case 0x8000:
        return "A\xC1"
               "BC\xC8"
               "D\xCF"
               "E\xC9\xCC"
               "FGHI\xCD"
               "JKLMN\xD2"
               "O\xD3"
               "PQR\xD8"
               "STU\xDA\xD9"
               "VWXY\xDD"
               "Z";
    case 0x40000:
        return "ABC\xC7"
               "DEFG\xD0"
               "HI\xDD"
               "JKLMNO\xD6"
               "PRS\xDE"
               "TU\xDC"
               "VYZ";
    default:
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
}

// The result lives in one static buffer, so the next call overwrites it.
const char* GetKBFontCharacters()
{
    static char list[80];
    // The Czech alphabet just fits: 38 letters, 10 digits, 31 signs and the terminating zero make
    // 80 bytes. A longer set would lose signs from the end. The signs are passed as an argument
    // because they contain a percent sign.
    snprintf(list, sizeof list, "%s0123456789%s", GetKBString(), "~!@#$%^&_+-*/=|\\`()[]{}<>,.:;\"'");
    return list;
}

// The buffer must hold at least 12 bytes, for SWITZERLAND and its zero. Codes without a case, such
// as 0 and 2, give USA.
void GetCountry(unsigned char region, char* out)
{
    const char* name;
    switch (region) {
    case 1:
        name = "CANADA";
        break;
    case 3:
        name = "ENGLAND";
        break;
    case 4:
        name = "IRELAND";
        break;
    case 5:
        name = "PORTUGAL";
        break;
    case 6:
        name = "SPAIN";
        break;
    case 7:
        name = "FRANCE";
        break;
    case 11:
        name = "GERMANY";
        break;
    case 12:
        name = "SWITZERLAND";
        break;
    case 13:
        name = "ITALY";
        break;
    default:
        name = "USA";
        break;
    }
    strcpy(out, name);
}
