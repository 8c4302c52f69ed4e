/*
 * Draws smooth text by rendering a colour font into an 8-bit coverage bitmap, then mixing the text
 * colour into the target pixel by pixel. Fonts that are not colour fonts go straight to
 * textout_ex. The centred and right-aligned calls only shift x by the text's length and hand over
 * to aatextout.
 */
#include "allegttf.h"

#include <algorithm>

namespace {

constexpr int Full = 254;

void Blend(BITMAP* bmp, int x, int y, int level, int colour)
{
    // Colours are split and rebuilt at the bitmap's own depth, which may differ from the screen's.
    const int depth = bitmap_color_depth(bmp);
    if (level >= Full) {
        putpixel(bmp, x, y, colour);
        return;
    }
    // With Full at 254, level 127 is drawn and 126 is not.
    if (depth == 8) {
        // No colour lies between two palette entries; the nearer one wins.
        if (level * 2 >= Full) putpixel(bmp, x, y, colour);
        return;
    }
    const int under = getpixel(bmp, x, y);
    // Level 127 between 0 and 255 gives 255 * 127 / 254 = 127, rounded down.
    auto mix = [&](int from, int to) { return from + (to - from) * level / Full; };
    putpixel(bmp, x, y,
        makecol_depth(depth, mix(getr_depth(depth, under), getr_depth(depth, colour)),
            mix(getg_depth(depth, under), getg_depth(depth, colour)),
            mix(getb_depth(depth, under), getb_depth(depth, colour))));
}

} // namespace

void aatextout(BITMAP* bmp, const FONT* f, const char* text, int x, int y, int colour)
{
    if (!bmp || !f || !text) return;
    // text_mode's background, which textout honours too.
    const int background = _textmode;
    if (!is_color_font(const_cast<FONT*>(f))) {
        textout_ex(bmp, f, text, x, y, colour, background);
        return;
    }
    const int w = text_length(f, text), h = text_height(f);
    if (w <= 0 || h <= 0) return;
    if (background >= 0) rectfill(bmp, x, y, x + w - 1, y + h - 1, background);
    // Drawn in its own colours, the font leaves each pixel's coverage.
    BITMAP* coverage = create_bitmap_ex(8, w, h);
    if (!coverage) return;
    clear_to_color(coverage, 0);
    textout_ex(coverage, f, text, 0, 0, -1, -1);
    // The loop reads coverage->line directly, so these bounds also keep px - x within 0..w-1; cr
    // and cb are exclusive.
    const int x0 = std::max(x, bmp->cl), x1 = std::min(x + w, bmp->cr);
    const int y0 = std::max(y, bmp->ct), y1 = std::min(y + h, bmp->cb);
    for (int py = y0; py < y1; py++)
        for (int px = x0; px < x1; px++) {
            int level = coverage->line[py - y][px - x];
            if (level) Blend(bmp, px, py, level, colour);
        }
    destroy_bitmap(coverage);
}

void aatextout_center(BITMAP* bmp, const FONT* f, const char* text, int x, int y, int colour)
{
    if (f && text) aatextout(bmp, f, text, x - text_length(f, text) / 2, y, colour);
}

void aatextout_right(BITMAP* bmp, const FONT* f, const char* text, int x, int y, int colour)
{
    if (f && text) aatextout(bmp, f, text, x - text_length(f, text), y, colour);
}
