#include "FontTable.h"

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace glyphkit {

namespace {

struct Family {
    const char* name;
    const char* files[4]; // regular, bold, italic, bold italic
};

const Family kSans
    = {"default", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}};
const Family kSerif
    = {"betula", {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"}};
const Family kMono = {"Luxi Mono",
    {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"}};

const Family kSlanted = {"Parrotia",
    {"DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}};

// The machine's font names. The display face "betula" is stood in for by the
// serif family, the fixed-width face by the mono family; the rest are sans.
// The advert editor's four families each get a face of their own, so that
// the operator sees the choice.
struct NameEntry {
    const char* name;
    const Family* family;
    int percent; // pixels per 100 units of size
};
const NameEntry kNames[] = {
    {"default", &kSans, 100},
    {"menu", &kSans, 45},
    {"betula", &kSerif, 100},
    {"Luxi Mono", &kMono, 100},
    {"Bureau", &kSans, 50},
    {"Eukalyptus", &kSerif, 50},
    {"Pinus Nigra", &kMono, 50},
    {"Parrotia", &kSlanted, 50},
};

const NameEntry* EntryOf(const char* fontName)
{
    if (fontName)
        for (const NameEntry& e : kNames)
            if (strcasecmp(e.name, fontName) == 0) return &e;
    return nullptr;
}

const Family& FamilyOf(const char* fontName)
{
    const NameEntry* e = EntryOf(fontName);
    return e ? *e->family : kSans;
}

int StyleIndex(bool bold, bool italic)
{
    return (bold ? 1 : 0) + (italic ? 2 : 0);
}

// The host's copy of the stand-in fonts (Debian's fonts-dejavu-core).
const char* const kHostFontFolder = machine::kHostFontsFolder;

} // namespace

FontTable::FontTable()
{
    if (FT_Init_FreeType(&mLibrary) != 0) {
        fprintf(stderr, "glyphkit: FreeType could not start; text will not be drawn\n");
        mLibrary = nullptr;
    }
}

FontTable::~FontTable()
{
    for (auto& [file, face] : mFaces)
        if (face) FT_Done_Face(face);
    if (mLibrary) FT_Done_FreeType(mLibrary);
}

const char* FontTable::FileFor(const char* fontName, bool bold, bool italic)
{
    return FamilyOf(fontName).files[StyleIndex(bold, italic)];
}

FT_Face FontTable::Open(const char* file)
{
    auto it = mFaces.find(file);
    if (it != mFaces.end()) return it->second;
    FT_Face face = nullptr;
    if (mLibrary) {
        const std::string mine = MachinePath(std::string(machine::kFontsFolder) + file);
        std::string host = std::string(kHostFontFolder) + file;
        if (FT_New_Face(mLibrary, mine.c_str(), 0, &face) != 0) {
            face = nullptr;
            const bool there = access(mine.c_str(), F_OK) == 0;
            const bool host_ok = FT_New_Face(mLibrary, host.c_str(), 0, &face) == 0;
            if (!host_ok) face = nullptr;
            // A program run on a development host without a machine of its
            // own draws with the host's fonts by design: nothing to report.
            if (there || !host_ok || !MachineRoot().empty())
                ReportDamagedFile(std::string(machine::kFontsFolder) + file,
                    there ? "not a TrueType font that can be read" : "missing",
                    host_ok ? "the machine draws its text with the host's copy " + host
                            : std::string("the machine draws its text in another of its fonts, or none"));
        }
    }
    // Remembered either way, so a missing file is reported once.
    mFaces[file] = face;
    return face;
}

int FontTable::PixelSize(const char* fontName, int pointSize)
{
    const NameEntry* e = EntryOf(fontName);
    const long percent = e ? e->percent : 100;
    return (int)std::max(1L, (pointSize * percent + 50) / 100);
}

FT_Face FontTable::Face(const char* fontName, bool bold, bool italic)
{
    const Family& family = FamilyOf(fontName);
    const char* tries[] = {
        family.files[StyleIndex(bold, italic)], family.files[0], kSans.files[StyleIndex(bold, italic)], kSans.files[0]};
    for (const char* file : tries)
        if (FT_Face face = Open(file)) return face;
    return nullptr;
}

} // namespace glyphkit
