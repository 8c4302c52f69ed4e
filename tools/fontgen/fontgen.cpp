// fontgen OUTDIR [TTFDIR]
//
// Writes the machine's bitmap fonts into OUTDIR as FLC files: frame n
// (1..363) is the glyph of character code n, drawn from a DejaVu TrueType
// file. Codes 1..255 are the Windows-1252 characters, with the few code
// points the machine reuses for Greek accented capitals, the trademark sign
// and the Hungarian double-acute letters; codes 256..363 are the extra
// letters of the per-language code mapping. Glyph pixels are grey levels
// 1..63 over a transparent 0; palette entries 64..255 repeat the ramp so
// colour blocks start from the plain colours.
#include <allegro.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FlcWriter.h"
#include "MachinePaths.h"

namespace {

constexpr int kCodes = 363;

struct FontShape {
    const char* name;
    const char* ttf;
    int cellW, cellH, pixels;
    int r, g, b; // colour of full coverage, 0..63
};

// Names of the shared set, the keyboard fonts and the calibration font;
// sizes follow the names.
const FontShape kFonts[] = {
    {"b28x28", "DejaVuSans-Bold.ttf", 28, 28, 20, 63, 63, 63},
    {"b24x24", "DejaVuSans-Bold.ttf", 24, 24, 17, 63, 63, 63},
    {"12x16", "DejaVuSansMono-Bold.ttf", 12, 16, 12, 63, 63, 63},
    {"frutgr49", "DejaVuSans-Bold.ttf", 49, 49, 36, 63, 63, 63},
    {"mary49", "DejaVuSerif-Bold.ttf", 49, 49, 36, 63, 60, 40},
    {"frutgr19", "DejaVuSans-Bold.ttf", 19, 19, 14, 63, 63, 63},
    {"18x18w", "DejaVuSansMono-Bold.ttf", 18, 18, 14, 63, 63, 63},
    {"20x20w", "DejaVuSansMono-Bold.ttf", 20, 20, 15, 63, 63, 63},
    {"kbfont", "DejaVuSans-Bold.ttf", 32, 32, 24, 10, 10, 10},
    {"16x16w", "DejaVuSansMono-Bold.ttf", 16, 16, 12, 63, 63, 63},
    {"radio14", "DejaVuSans.ttf", 14, 14, 11, 63, 63, 63},
    {"radio22", "DejaVuSans.ttf", 22, 22, 16, 63, 63, 63},
    {"serpb20", "DejaVuSerif-Bold.ttf", 20, 20, 15, 63, 63, 63},
    {"aoblk22", "DejaVuSans-Bold.ttf", 22, 22, 16, 63, 50, 10},
    {"soop23", "DejaVuSerif.ttf", 23, 23, 17, 63, 63, 63},
    {"funhse49", "DejaVuSerif-Bold.ttf", 49, 49, 36, 63, 40, 20},
    {"jumble", "DejaVuSans-Bold.ttf", 32, 32, 24, 40, 63, 40},
    {"18x18w2", "DejaVuSansMono.ttf", 18, 18, 14, 63, 63, 63},
    {"digital", "DejaVuSansMono-Bold.ttf", 24, 32, 24, 20, 63, 20},
    {"radio30", "DejaVuSans.ttf", 30, 30, 22, 63, 63, 63},
    {"sgnptr23", "DejaVuSans-Bold.ttf", 23, 23, 17, 63, 63, 40},
    {"spn21", "DejaVuSans.ttf", 21, 21, 15, 63, 63, 63},
    {"ms16x16", "DejaVuSansMono.ttf", 16, 16, 12, 63, 63, 63},
    // The calibration screens' texts and the high-score keyboard's letters
    // (drawn on black keys, so light).
    {"optfnt", "DejaVuSans-Bold.ttf", 24, 24, 18, 63, 63, 63},
    {"kbfont2", "DejaVuSans-Bold.ttf", 40, 40, 30, 63, 63, 50},
};

// Windows-1252 0x80..0x9F; 0 where the code page has no character.
const unsigned kCp1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
    0x203A, 0x0153, 0, 0x017E, 0x0178};

// The Unicode character drawn for a character code of the font, 0 = none.
unsigned CodePoint(int code)
{
    struct Override {
        int code;
        unsigned cp;
    };
    static const Override overrides[] = {
        {0x9B, 0x2122},
        {0xAF, 0x03AB},
        {0xB3, 0x0386},
        {0xB4, 0x0388},
        {0xB5, 0x0389},
        {0xB6, 0x038C},
        {0xB7, 0x038E},
        {0xB8, 0x038F},
        {0xB9, 0x03AA},
        {0xBB, 0x038A},
        {0xD7, 0x0150},
        {0xA7, 0x0170},
        {0xF7, 0x0151},
        {0xA4, 0x0171},
    };
    for (const Override& o : overrides)
        if (o.code == code) return o.cp;
    if (code < 0x20) return 0;
    if (code < 0x80) return code == 0x7F ? 0 : static_cast<unsigned>(code);
    if (code < 0xA0) return kCp1252High[code - 0x80];
    if (code < 0x100) return static_cast<unsigned>(code);
    if (code <= 0x119) return code == 0x112 ? 0 : 0x0391u + static_cast<unsigned>(code - 0x101);
    if (code <= 0x11F) return 0x0410u + static_cast<unsigned>(code - 0x11A);
    if (code == 0x120) return 0x0401;
    if (code <= 0x13A) return 0x0416u + static_cast<unsigned>(code - 0x121);
    static const unsigned latin[] = {
        0x010C, 0x0106, 0x010D, 0x011A, 0x0147, 0x0158, 0x016E, 0x010F, 0x011B, 0x0148, 0x016F, 0x011E, 0x0130, 0x011F};
    if (code <= 0x148) return latin[code - 0x13B];
    if (code <= 0x14E) return 0x0430u + static_cast<unsigned>(code - 0x149);
    if (code == 0x14F) return 0x0451;
    if (code <= 0x169) return 0x0436u + static_cast<unsigned>(code - 0x150);
    if (code == 0x16A) return 0x00E6;
    if (code == 0x16B) return 0x00F8;
    return 0;
}

bool RenderFont(FT_Library lib, const FontShape& shape, const std::string& ttfDir, const std::string& outDir)
{
    FT_Face face;
    const std::string ttf = ttfDir + "/" + shape.ttf;
    if (FT_New_Face(lib, ttf.c_str(), 0, &face)) {
        std::fprintf(stderr, "fontgen: cannot open %s\n", ttf.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(shape.pixels));
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    // Baseline so that ascender and descender share the cell.
    const int baseline = std::min(shape.cellH - 1, ascent + std::max(0, (shape.cellH - ascent - descent) / 2));

    PALETTE pal;
    std::memset(pal, 0, sizeof pal);
    for (int i = 1; i < 256; ++i) {
        const int j = (i - 1) % 63 + 1;
        pal[i].r = static_cast<unsigned char>(shape.r * j / 63);
        pal[i].g = static_cast<unsigned char>(shape.g * j / 63);
        pal[i].b = static_cast<unsigned char>(shape.b * j / 63);
        if (!pal[i].r && !pal[i].g && !pal[i].b) pal[i].b = 1; // visible, not transparent
    }

    FlcWriter writer;
    const std::string path = outDir + "/" + shape.name + ".flc";
    if (!writer.Open(path, shape.cellW, shape.cellH, 70)) {
        std::fprintf(stderr, "fontgen: %s\n", writer.Error().c_str());
        FT_Done_Face(face);
        return false;
    }
    std::vector<uint8_t> cell(static_cast<size_t>(shape.cellW * shape.cellH));
    for (int code = 1; code <= kCodes; ++code) {
        std::fill(cell.begin(), cell.end(), 0);
        const unsigned cp = CodePoint(code);
        const FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
        if (index && FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const int advance = static_cast<int>(g->advance.x >> 6);
            // Centre narrow glyphs' advance box in the cell, keep wide ones at the left.
            const int left = std::max(0, (shape.cellW - advance) / 2) + g->bitmap_left;
            const int top = baseline - g->bitmap_top;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    const int cx = left + static_cast<int>(x), cy = top + static_cast<int>(y);
                    if (cx < 0 || cy < 0 || cx >= shape.cellW || cy >= shape.cellH) continue;
                    const int cov = bm.buffer[y * static_cast<unsigned>(bm.pitch) + x];
                    if (cov < 24) continue;
                    cell[static_cast<size_t>(cy * shape.cellW + cx)] = static_cast<uint8_t>((cov * 63 + 127) / 255);
                }
            // The font loader drops glyphs whose ink is a single column wide:
            // thicken those so thin letters and marks survive.
            int first = shape.cellW, last = -1;
            for (int y = 0; y < shape.cellH; ++y)
                for (int x = 0; x < shape.cellW; ++x)
                    if (cell[static_cast<size_t>(y * shape.cellW + x)]) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            if (last >= 0 && first == last) {
                const int to = last + 1 < shape.cellW ? last + 1 : last - 1;
                for (int y = 0; y < shape.cellH; ++y) {
                    const uint8_t v = cell[static_cast<size_t>(y * shape.cellW + last)];
                    if (v && to >= 0) cell[static_cast<size_t>(y * shape.cellW + to)] = v;
                }
            }
        }
        if (!writer.AddFrame(cell.data(), shape.cellW, pal)) break;
    }
    FT_Done_Face(face);
    if (!writer.Close()) {
        std::fprintf(stderr, "fontgen: %s: %s\n", path.c_str(), writer.Error().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fontgen OUTDIR [TTFDIR]\n");
        return 2;
    }
    const std::string outDir = argv[1];
    const std::string ttfDir = argc > 2 ? argv[2] : machine::kHostFontsRoot;
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        std::fprintf(stderr, "fontgen: FreeType did not start\n");
        return 1;
    }
    int failures = 0;
    for (const FontShape& f : kFonts)
        if (!RenderFont(lib, f, ttfDir, outDir)) ++failures;
    FT_Done_FreeType(lib);
    return failures ? 1 : 0;
}
