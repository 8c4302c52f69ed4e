// The language table (bits, column titles, folders) and the language-folder
// path routines of the asset loaders and the help texts.
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "Categories.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "kglob.h"
#include "langtran.h"

namespace {

enum { PATH_MAX_CHARS = 255 };

struct LanguageInfo {
    const char* title;
    const char* folder;
};

// An entry's position is its language's bit number: "greek/" is entry 6, so it belongs to 1 << 6 =
// 0x40. The folders end in a slash so that a file name can follow directly.
const LanguageInfo kLanguages[LANGUAGE_COUNT] = {
    {"ENGLISH", "english/"},
    {"GERMAN", "german/"},
    {"ITALIAN", "italian/"},
    {"FRENCH", "french/"},
    {"SPANISH", "spanish/"},
    {"BRZPORTUG", "brzport/"},
    {"GREEK", "greek/"},
    {"DUTCH", "dutch/"},
    {"BRITISH", "british/"},
    {"FINNISH", "finnish/"},
    {"CROATIA", "croatia/"},
    {"DANISH", "danish/"},
    {"NORWEGIAN", "norway/"},
    {"SWEDISH", "swedish/"},
    {"HUNGARIAN", "hungary/"},
    {"CZECH", "czech/"},
    {"JAPANESE", "japanese/"},
    {"LATINAMER", "latinam/"},
    {"TURKISH", "turkish/"},
    {"RUSSIAN", "russian/"},
    {"AUSTRALIA", "austral/"},
    {"FRCANADA", "canada/"},
    {"PORTUGUESE", "portugal/"},
    {"IRISH", "irish/"},
    {"CHINESE", "chinese/"},
};

// Only an exact language bit has a title of its own.
const LanguageInfo& InfoOf(unsigned long lang)
{
    for (int i = 0; i < LANGUAGE_COUNT; i++)
        if (lang == (1ul << i)) return kLanguages[i];
    return kLanguages[0];
}

// The buffer behind path must hold 256 bytes. Text that would pass 255 characters is cut without
// notice.
void Append(char* path, const char* text)
{
    const size_t len = strnlen(path, PATH_MAX_CHARS);
    path[len] = 0;
    strncat(path, text, PATH_MAX_CHARS - len);
}

void SetPath(char* path, const std::string& text)
{
    strncpy(path, text.c_str(), PATH_MAX_CHARS);
    path[PATH_MAX_CHARS] = 0;
}

// LangToInx gives 32 when no bit is set, so the index is tested before the table is read. An empty
// entry means English.
uint32_t SubstituteOf(unsigned long lang)
{
    const unsigned long i = LangToInx(lang);
    const uint32_t s = i < 32 ? KGlob.SubstituteLanguage[i] : 0;
    return s ? s : LANG_ENGLISH;
}

// Works in place, since w never gets ahead of r. After a repeated slash w stays put and the next
// character overwrites it, so "a\/b" becomes "a/b".
void CollapseSlashes(char* path)
{
    char* w = path;
    for (const char* r = path; *r; r++) {
        if (*r == '\\')
            *w = '/';
        else
            *w = *r;
        if (*w == '/' && w > path && w[-1] == '/') continue;
        w++;
    }
    *w = 0;
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

const char* GetDBFFieldTitle(unsigned long lang)
{
    return InfoOf(lang).title;
}
const char* GetLanguageFolder(unsigned long lang)
{
    return InfoOf(lang).folder;
}

unsigned long InxToLang(unsigned long index)
{
    return 1ul << (index % 32);
}

// The lowest set bit decides: 0x6 gives 1. Zero gives 32, which is past the end of the 32-entry
// tables, so callers must test for it.
unsigned long LangToInx(unsigned long lang)
{
    for (unsigned long i = 0; i < 32; i++)
        if (lang & (1ul << i)) return i;
    return 32;
}

void Menu_AppendLangExt(unsigned char index, char* path)
{
    Append(path, GetLanguageFolder(InxToLang(index)));
}

bool LangDirExist(const char* path)
{
    char copy[PATH_MAX_CHARS + 1];
    strncpy(copy, path, PATH_MAX_CHARS);
    copy[PATH_MAX_CHARS] = 0;
    size_t len = strlen(copy);
    if (len > 1 && copy[len - 1] == '/') copy[len - 1] = 0;
    struct stat st;
    return stat(copy, &st) == 0 && S_ISDIR(st.st_mode);
}

// True means the folder of lang itself exists. On false, path holds the substitute's folder, which
// has not been looked for on disk.
bool AppendLangExt(char* path, unsigned long lang)
{
    if (NVRAMData.CurrentLanguage == 0) NVRAMData.CurrentLanguage = LANG_ENGLISH;
    // Where unsigned long has 64 bits, a 32-bit all-ones value and -1 differ, so both are taken as
    // "the current language".
    if (lang == 0xFFFFFFFFul || lang == static_cast<unsigned long>(-1)) lang = NVRAMData.CurrentLanguage;
    char base[PATH_MAX_CHARS + 1];
    strncpy(base, path, PATH_MAX_CHARS);
    base[PATH_MAX_CHARS] = 0;
    Append(path, GetLanguageFolder(lang));
    if (LangDirExist(path)) return true;
    // The first attempt has already changed path, so the substitute must be added to the saved
    // base.
    strcpy(path, base);
    Append(path, GetLanguageFolder(SubstituteOf(lang)));
    return false;
}

// Bits 2, 4 and 8 pick the folder, the first match winning, and FileLoc serves when none is set.
// Bit 1 adds the language folder: kind 3 is the graphics folder plus language. Kind 15 gives an
// empty path.
void GetLocation(unsigned char kind, char* path, unsigned long lang)
{
    path[0] = 0;
    if (kind == 15) return;
    if (kind & 2)
        SetPath(path, MachinePath(machine::kMiscGraphicsFolder));
    else if (kind & 4)
        SetPath(path, MachinePath(machine::kFontsFolder));
    else if (kind & 8)
        SetPath(path, MachinePath(machine::kKorbaSetupFolder));
    else
        SetPath(path, FileLoc);
    if (kind & 1) AppendLangExt(path, lang);
    CollapseSlashes(path);
}

void GetHelpFileName(char* path, unsigned char game, unsigned long)
{
    const std::string help = MachinePath(machine::kHelpFolder);
    char art[32];
    ActNameStringForGame(game, art);
    const unsigned long current = NVRAMData.CurrentLanguage ? NVRAMData.CurrentLanguage : LANG_ENGLISH;
    const unsigned long tries[2] = {current, SubstituteOf(current)};
    for (unsigned long lang : tries) {
        SetPath(path, help);
        AppendLangExt(path, lang);
        Append(path, art);
        Append(path, ".txt");
        if (FileExists(path)) return;
    }
    // This last choice is not checked, so the returned path may name a file that does not exist.
    SetPath(path, help);
    Append(path, GetLanguageFolder(KGlob.FallbackLanguage ? KGlob.FallbackLanguage : LANG_ENGLISH));
    Append(path, art);
    Append(path, ".txt");
}
