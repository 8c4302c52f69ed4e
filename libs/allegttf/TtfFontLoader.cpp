/*
 * Turns a font file into an Allegro font by way of a glyph sheet. Each code from 32 to 255 is
 * rendered by FreeType and copied into a cell of coverage values 0..254; the cells are laid out on
 * an 8-bit bitmap, and Allegro grabs the font from it. The value 255 is kept for the sheet's
 * borders, so no coverage may reach it. Failures print a message and answer null, except a null
 * path, which is silent.
 */
#include "allegttf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int FirstCode = 32, LastCode = 255;
constexpr int MaxPoints = 400; // a glyph sheet of larger sizes runs to hundreds of MB
constexpr int PerRow = 16;
constexpr int Border = 255; // the sheet's cell border, never a coverage value
constexpr int Full = 254;

// FreeType is started once and kept. A failed start is remembered too, so later calls answer null
// without trying or reporting again.
FT_Library Library()
{
    static FT_Library lib = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&lib) != 0) {
            fprintf(stderr, "allegttf: FreeType did not start\n");
            lib = nullptr;
        }
    }
    return lib;
}

struct Cell {
    int Width = 1;
    std::vector<uint8_t> Coverage; // Width x line height
};

// Copies the rendered glyph into its advance box, placed on the baseline.
void FillCell(const FT_GlyphSlot slot, int ascent, int height, Cell* cell)
{
    // Advances are in 1/64 pixel and rounded to the nearest: 480 (7.5 pixels) gives (480 + 32) >>
    // 6 = 8. The minimum of 1 keeps a box for glyphs without an advance.
    cell->Width = std::max(1, int((slot->advance.x + 32) >> 6));
    cell->Coverage.assign(size_t(cell->Width) * size_t(height), 0);
    const FT_Bitmap& bm = slot->bitmap;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    // Scales the brightest grey to 254, not 255: with 256 greys, 255 * 254 / 255 = 254.
    const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (int r = 0; r < int(bm.rows); r++) {
        const unsigned char* row = bm.buffer + (bm.pitch >= 0 ? r * bm.pitch : (int(bm.rows) - 1 - r) * -bm.pitch);
        int y = ascent - slot->bitmap_top + r;
        // Parts of a glyph outside its line or advance box are cut off, since the cell has no room
        // for them.
        if (y < 0 || y >= height) continue;
        for (int c = 0; c < int(bm.width); c++) {
            int x = slot->bitmap_left + c;
            if (x < 0 || x >= cell->Width) continue;
            int v = mono ? ((row[c >> 3] >> (7 - (c & 7))) & 1) * Full : row[c] * Full / levels;
            cell->Coverage[size_t(y) * size_t(cell->Width) + size_t(x)] = uint8_t(v);
        }
    }
}

// Lays the cells out as Allegro's font grabber reads them: boxes of
// background-and-glyph pixels inside border-colour lines, left to right and
// top to bottom, from code point 32 on.
BITMAP* MakeSheet(const std::vector<Cell>& cells, int height)
{
    // The 224 codes make 14 rows of 16. The sheet is as wide as its widest row, and each cell adds
    // one border column.
    int rows = (int(cells.size()) + PerRow - 1) / PerRow, width = 0;
    for (int r = 0; r < rows; r++) {
        int w = 1;
        for (int k = r * PerRow; k < std::min(int(cells.size()), (r + 1) * PerRow); k++)
            w += cells[size_t(k)].Width + 1;
        width = std::max(width, w);
    }
    BITMAP* sheet = create_bitmap_ex(8, width, 1 + rows * (height + 1));
    if (!sheet) return nullptr;
    // Everything starts as border, so the lines between cells and the space after shorter rows
    // need no drawing.
    clear_to_color(sheet, Border);
    for (int r = 0; r < rows; r++) {
        int x = 1, y = 1 + r * (height + 1);
        for (int k = r * PerRow; k < std::min(int(cells.size()), (r + 1) * PerRow); k++) {
            const Cell& c = cells[size_t(k)];
            for (int cy = 0; cy < height; cy++)
                for (int cx = 0; cx < c.Width; cx++)
                    sheet->line[y + cy][x + cx] = c.Coverage[size_t(cy) * size_t(c.Width) + size_t(cx)];
            x += c.Width + 1;
        }
    }
    return sheet;
}

} // namespace

void antialias_init(const RGB*)
{
    // Optional, as the loader starts FreeType itself; the palette is not used.
    Library();
}

FONT* load_ttf_font_ex(const char* path, int pointsX, int pointsY, int smoothing)
{
    if (!path) return nullptr;
    if (pointsX < 1 || pointsY < 1 || pointsX > MaxPoints || pointsY > MaxPoints) {
        fprintf(stderr, "allegttf: %s: size %dx%d is outside 1..%d points\n", path, pointsX, pointsY, MaxPoints);
        return nullptr;
    }
    FT_Library lib = Library();
    FT_Face face;
    if (!lib || FT_New_Face(lib, path, 0, &face) != 0) {
        fprintf(stderr, "allegttf: %s is missing or not a font\n", path);
        return nullptr;
    }
    // At 72 dots per inch a point is one pixel, and sizes are in 1/64: 24 points are passed as
    // 1536.
    if (FT_Set_Char_Size(face, pointsX * 64, pointsY * 64, 72, 72) != 0) {
        fprintf(stderr, "allegttf: %s cannot be scaled to %dx%d points\n", path, pointsX, pointsY);
        FT_Done_Face(face);
        return nullptr;
    }
    // Both parts round up so that the line is tall enough; the descender is negative, so -200
    // becomes (200 + 63) >> 6 = 4 pixels.
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int descent = int((-face->size->metrics.descender + 63) >> 6);
    const int height = std::max(1, ascent + descent);
    FT_Int32 load = smoothing <= 0 ? FT_LOAD_TARGET_MONO
        : smoothing == 1           ? FT_LOAD_TARGET_NORMAL
                                   : FT_LOAD_TARGET_LIGHT;
    FT_Render_Mode mode = smoothing <= 0 ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;

    std::vector<Cell> cells(size_t(LastCode - FirstCode + 1));
    for (int code = FirstCode; code <= LastCode; code++) {
        Cell& cell = cells[size_t(code - FirstCode)];
        // A glyph that will not render keeps an empty box of width 1, so the
        // codes after it stay in their places.
        if (FT_Load_Char(face, FT_ULong(code), load) == 0 && FT_Render_Glyph(face->glyph, mode) == 0)
            FillCell(face->glyph, ascent, height, &cell);
        else
            cell.Coverage.assign(size_t(height), 0);
    }
    // The cells hold copies of the coverage, so the face and its glyph slot are no longer needed.
    FT_Done_Face(face);

    BITMAP* sheet = MakeSheet(cells, height);
    FONT* f = sheet ? grab_font_from_bitmap(sheet) : nullptr;
    if (sheet) destroy_bitmap(sheet);
    if (!f) fprintf(stderr, "allegttf: no memory for the glyphs of %s\n", path);
    return f;
}

FONT* load_ttf_font(const char* path, int points, int smoothing)
{
    return load_ttf_font_ex(path, points, points, smoothing);
}
