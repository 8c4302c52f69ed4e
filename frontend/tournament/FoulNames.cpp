#include "FoulNames.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "hostkit.h"
#include "langtran.h"

namespace {

constexpr size_t kFoulNameMax = 80;
constexpr size_t kFoulLineMax = 79;

void UpperCase(char* s)
{
    for (; *s; ++s) *s = static_cast<char>(toupper(static_cast<unsigned char>(*s)));
}

// A line holding nothing but blanks would match nearly every name; it is a
// slip of whoever edited the list, not a word.
bool IsBlankLine(const char* s)
{
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t') return false;
    return true;
}

} // namespace

bool NameInFoulList(const char* name, const char* path, bool* opened)
{
    char upper[kFoulNameMax + 1];
    strncpy(upper, name ? name : "", kFoulNameMax);
    upper[kFoulNameMax] = 0;
    UpperCase(upper);

    FILE* f = fopen(path, "rb");
    if (opened) *opened = f != nullptr;
    if (!f) return false;

    bool foul = false;
    char line[kFoulLineMax + 1];
    size_t len = 0;
    bool endOfFile = false;
    while (!foul && !endOfFile) {
        const int c = fgetc(f);
        endOfFile = c == EOF;
        if (!endOfFile && c != '\n') {
            // A NUL would cut the word short without anyone seeing it; longer
            // lines keep their first 79 bytes.
            if (c != 0 && c != '\r' && len < kFoulLineMax) line[len++] = static_cast<char>(c);
            continue;
        }
        line[len] = 0;
        len = 0;
        if (IsBlankLine(line)) continue;
        UpperCase(line);
        foul = strstr(upper, line) != nullptr;
    }
    fclose(f);
    return foul;
}

bool HiScr_CheckFoulName(char* name, unsigned char list)
{
    char path[256];
    snprintf(path, sizeof path, "%s", MachinePath(machine::kHiScoreGraphicsFolder).c_str());
    AppendLangExt(path, NVRAMData.CurrentLanguage);
    const size_t len = strlen(path);
    snprintf(path + len, sizeof path - len, "%s", list == 1 ? "nt_bad.dat" : "badname.dat");

    bool opened = false;
    const bool foul = NameInFoulList(name, path, &opened);
    if (!opened) ErrorDump("Error opening foul name file", path);
    return foul;
}
