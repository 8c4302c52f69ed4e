/*
 * Draws smooth-edged shapes and text into an array of 32-bit pixels, red in the lowest byte and
 * alpha in the highest. Plates, frames, bevels and polygons are given as an inside test, which
 * Shade turns into a coverage per pixel; discs and rings work theirs out from distances, and
 * letters bring theirs from FreeType. All of these end in Blend, while Fill and VGradient
 * overwrite pixels through Put. The font face is shared by all canvases and comes from LoadFont;
 * until one is loaded, text falls back to Allegro's built-in font, which needs Allegro to be
 * started first.
 */
#include "Canvas.h"

#include <allegro.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

// The library is started once, by the first LoadFont, and kept; the face is replaced by each later
// LoadFont. A null face is the sign for the text methods to use their fallback.
FT_Library g_Library = nullptr;
FT_Face g_Face = nullptr;

// Shapes are edge-smoothed by sampling each pixel 4 x 4 times; the content
// is small, so the simple way is fast enough.
constexpr int kSub = 4;

using InsideFn = std::function<bool(double, double)>;
using ColourFn = std::function<Rgb(int, int)>;

// Paints the pixels of the box x0..x1, y0..y1 (ends excluded) that inside accepts. The box is cut
// to the canvas first, so shapes may hang over the edges. inside is asked about points within
// pixels, colour about whole pixels.
void Shade(Canvas& cv, int x0, int y0, int x1, int y1, const InsideFn& inside, const ColourFn& colour)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, cv.W());
    y1 = std::min(y1, cv.H());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Pixels whose corners and centre agree are wholly in or out;
            // only edge pixels are sampled finely.
            int quick = inside(x + 0.02, y + 0.02) + inside(x + 0.98, y + 0.02) + inside(x + 0.02, y + 0.98)
                + inside(x + 0.98, y + 0.98) + inside(x + 0.5, y + 0.5);
            int hits = 0;
            if (quick == 5) {
                hits = kSub * kSub;
            } else if (quick != 0) {
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx)
                        if (inside(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub)) ++hits;
            }
            // Hits become a coverage of 0 to 255: all 16 samples give 255, 8 of them give 127.
            if (hits) cv.Blend(x, y, colour(x, y), hits * 255 / (kSub * kSub));
        }
}

// Coverage of a pixel by a disc edge from the distance of its centre.
int EdgeCoverage(double distance, double radius)
{
    // The edge is a ramp one pixel wide, centred on the radius. With radius 10, a distance of 9.5
    // gives 255, 10 gives 127 and 10.5 gives 0.
    double c = radius + 0.5 - distance;
    return c <= 0 ? 0 : c >= 1 ? 255 : int(c * 255);
}

// Moves the point to the nearest spot of the rectangle shrunk by r and measures the distance:
// along the straight sides only one axis counts, at a corner both do. std::clamp needs its lower
// bound not above the upper, so r may be at most half of w and h; callers limit it. An empty or
// negative rectangle has already returned false by then.
bool InRoundRect(double px, double py, double x, double y, double w, double h, double r)
{
    if (px < x || py < y || px >= x + w || py >= y + h) return false;
    double cx = std::clamp(px, x + r, x + w - r);
    double cy = std::clamp(py, y + r, y + h - r);
    double dx = px - cx, dy = py - cy;
    return dx * dx + dy * dy <= r * r;
}

// Even-odd rule: counts the edges that a ray from the point to the right crosses, and an odd count
// means inside. j trails i by one, starting at the last point, so the outline closes by itself.
bool InPolygon(const std::vector<double>& xy, double px, double py)
{
    bool in = false;
    size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // The first test admits only edges with one end above py and one not, so yj - yi cannot be
        // zero in the division and level edges are skipped.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Next code point of a UTF-8 text; malformed bytes are taken as they are.
uint32_t NextCode(const std::string& s, size_t& i)
{
    unsigned char c = s[i++];
    if (c < 0x80 || i >= s.size()) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask drops the length bits of the lead byte. For C3 A9, extra is 1 and the mask 1F: C3
    // leaves 3, and 3 shifted by 6 with 29 (hex) added gives E9.
    uint32_t code = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return code;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    // Starts with one line, so an empty text still yields one empty line, and a newline at the end
    // adds an empty one that counts for the height in Text.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

} // namespace

Rgb Lighter(Rgb c, int amount)
{
    return MixRgb(c, Rgb{255, 255, 255}, amount, 255);
}
Rgb Darker(Rgb c, int amount)
{
    return MixRgb(c, Rgb{0, 0, 0}, amount, 255);
}

// Colour of a hue in degrees at a fixed saturation of 0.6; value, 0 to 255, sets the brightest
// channel. Hue 0 at 255 gives c = 0.6, x = 0 and m = 0.4, so about 255, 102, 102.
Rgb HueRgb(int hue, int value)
{
    // The second remainder brings negative hues into range: -30 becomes 330. The switch relies on
    // 0 to 359.
    hue = ((hue % 360) + 360) % 360;
    double v = value / 255.0, s = 0.6;
    double c = v * s, x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (hue / 60) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    return Rgb{uint8_t((r + m) * 255), uint8_t((g + m) * 255), uint8_t((b + m) * 255)};
}

// A new canvas is all zero, so each pixel has alpha 0 and counts as unpainted for Blend.
Canvas::Canvas(int w, int h) : Width(w), Height(h), Px(size_t(w) * h, 0)
{
}

// Replaces colour and alpha outright, without mixing. Points outside the canvas are ignored, so
// callers need not clip.
void Canvas::Put(int x, int y, Rgb c, uint8_t alpha)
{
    if (Inside(x, y))
        Px[size_t(y) * Width + x] = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(alpha) << 24;
}

void Canvas::Blend(int x, int y, Rgb c, int coverage)
{
    if (!Inside(x, y) || coverage <= 0) return;
    coverage = std::min(coverage, 255);
    uint32_t old = At(x, y);
    int a = Alpha(old);
    // An unpainted pixel has no colour worth mixing: it takes the new colour whole and the
    // coverage as its alpha. Mixing here would pull smooth edges towards black.
    if (a == 0) {
        Put(x, y, c, uint8_t(coverage));
        return;
    }
    Rgb o = ColourOf(old);
    Rgb mixed = MixRgb(o, c, coverage, 255);
    // Alpha only grows: 128 covered by another 128 becomes 128 + 127 * 128 / 255 = 191, and an
    // opaque pixel stays at 255.
    Put(x, y, mixed, uint8_t(std::min(255, a + (255 - a) * coverage / 255)));
}

void Canvas::Fill(Rgb c)
{
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) Put(x, y, c);
}

void Canvas::VGradient(int x, int y, int w, int h, Rgb top, Rgb bottom)
{
    for (int j = 0; j < h; ++j) {
        // Dividing by h - 1 lets the last row reach the bottom colour exactly; the maximum with 1
        // avoids dividing by zero for a single row.
        Rgb c = MixRgb(top, bottom, j, std::max(1, h - 1));
        for (int i = 0; i < w; ++i) Put(x + i, y + j, c);
    }
}

void Canvas::RoundPlate(int x, int y, int w, int h, int r, Rgb top, Rgb bottom)
{
    // A radius beyond half the shorter side would break InRoundRect's precondition: 14 on a 20 x
    // 10 plate becomes 5. This must come before the lambdas, which copy r.
    r = std::min(r, std::min(w, h) / 2);
    Shade(
        *this, x, y, x + w, y + h, [=](double px, double py) { return InRoundRect(px, py, x, y, w, h, r); },
        [=](int, int py) { return MixRgb(top, bottom, py - y, std::max(1, h - 1)); });
}

void Canvas::Bevel(int x, int y, int w, int h, int r, int t, Rgb light, Rgb dark)
{
    r = std::min(r, std::min(w, h) / 2);
    // The inner corner's radius shrinks by the ring's thickness, which keeps both curves around
    // the same centre and the ring evenly thick.
    int ri = std::max(0, r - t);
    auto ring = [=](double px, double py) {
        return InRoundRect(px, py, x, y, w, h, r) && !InRoundRect(px, py, x + t, y + t, w - 2 * t, h - 2 * t, ri);
    };
    // The light falls from the top left: the upper-left half of the ring is
    // light, the lower-right half dark.
    Shade(*this, x, y, x + w, y + h, ring, [=](int px, int py) {
        // Adds the shares of the way across and down. In a 100 x 50 box, the pixel at 10, 10 gives
        // 0.3 and is light, while 90, 45 gives 1.8 and is dark.
        double d = double(px - x) / w + double(py - y) / h;
        return d < 1.0 ? light : dark;
    });
}

// The frame lies wholly within the rectangle, t pixels inward from its edge. If t takes up half
// the shorter side or more, the inner rectangle is empty and the whole plate is filled.
void Canvas::RoundFrame(int x, int y, int w, int h, int r, int t, Rgb c)
{
    r = std::min(r, std::min(w, h) / 2);
    int ri = std::max(0, r - t);
    Shade(
        *this, x, y, x + w, y + h,
        [=](double px, double py) {
            return InRoundRect(px, py, x, y, w, h, r) && !InRoundRect(px, py, x + t, y + t, w - 2 * t, h - 2 * t, ri);
        },
        [=](int, int) { return c; });
}

void Canvas::Disc(double cx, double cy, double radius, Rgb c)
{
    for (int y = std::max(0, int(cy - radius) - 1); y < std::min(Height, int(cy + radius) + 2); ++y)
        for (int x = std::max(0, int(cx - radius) - 1); x < std::min(Width, int(cx + radius) + 2); ++x) {
            // Distances run from the pixel's centre, hence the halves.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            Blend(x, y, c, EdgeCoverage(d, radius));
        }
}

void Canvas::Ring(double cx, double cy, double radius, double t, Rgb c)
{
    double inner = std::max(0.0, radius - t);
    for (int y = std::max(0, int(cy - radius) - 1); y < std::min(Height, int(cy + radius) + 2); ++y)
        for (int x = std::max(0, int(cx - radius) - 1); x < std::min(Width, int(cx + radius) + 2); ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Covered by the outer disc and not by the inner one; taking the smaller value smooths
            // both edges. The thickness t is measured inward from radius.
            int cov = std::min(EdgeCoverage(d, radius), 255 - EdgeCoverage(d, inner));
            Blend(x, y, c, cov);
        }
}

// xy holds x and y in turn; fewer than three points draw nothing. The outline need not repeat its
// first point.
void Canvas::Polygon(const std::vector<double>& xy, Rgb c)
{
    if (xy.size() < 6) return;
    double minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        minx = std::min(minx, xy[i]), maxx = std::max(maxx, xy[i]);
        miny = std::min(miny, xy[i + 1]), maxy = std::max(maxy, xy[i + 1]);
    }
    // The box is widened because int() cuts off fractions and the right and lower ends are
    // excluded.
    Shade(
        *this, int(minx) - 1, int(miny) - 1, int(maxx) + 2, int(maxy) + 2,
        [&](double px, double py) { return InPolygon(xy, px, py); }, [=](int, int) { return c; });
}

void Canvas::ThickLine(double x0, double y0, double x1, double y1, double width, Rgb c)
{
    double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to divide by, so it becomes a dot of the same width.
    if (len <= 0) return Disc(x0, y0, width / 2, c);
    // Half the width at right angles to the line. From 0, 0 to 10, 0 with width 4 this is 0, 2, so
    // the bar spans y from -2 to 2; its ends are cut square at the two points.
    double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    Polygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, c);
}

void Canvas::Star(double cx, double cy, double outer, double inner, Rgb c)
{
    std::vector<double> xy;
    for (int k = 0; k < 10; ++k) {
        // Ten points 36 degrees apart, outer and inner in turn. The start at -90 degrees is the
        // top, as y grows downward.
        double a = -M_PI / 2 + k * M_PI / 5, r = (k % 2) ? inner : outer;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    Polygon(xy, c);
}

bool Canvas::LoadFont(const std::string& path)
{
    if (!g_Library && FT_Init_FreeType(&g_Library) != 0) {
        g_Library = nullptr;
        return false;
    }
    // The old face is given up before the new one is opened, so a failed load leaves no font and
    // text uses the fallback.
    if (g_Face) {
        FT_Done_Face(g_Face);
        g_Face = nullptr;
    }
    if (FT_New_Face(g_Library, path.c_str(), 0, &g_Face) != 0) {
        g_Face = nullptr;
        return false;
    }
    return true;
}

bool Canvas::HaveFont()
{
    return g_Face != nullptr;
}

int Canvas::TextWidth(const std::string& line, int px) const
{
    if (!g_Face) return int(line.size()) * px * 8 / 10;
    FT_Set_Pixel_Sizes(g_Face, 0, px);
    int w = 0;
    for (size_t i = 0; i < line.size();) {
        // NextCode moves i on even if the letter cannot be loaded, so the loop ends. Advances come
        // in 64ths of a pixel, hence the shift by 6.
        if (FT_Load_Char(g_Face, NextCode(line, i), FT_LOAD_DEFAULT) == 0) w += int(g_Face->glyph->advance.x >> 6);
    }
    return w;
}

// A face size px tall whose letters are widthPct percent of their width.
static void SetSize(int px, int widthPct)
{
    // FreeType takes a width of 0 as "same as the height", so a narrowed width must stay at least
    // 1. Adding 50 rounds to the nearest: 25 at 90 percent gives 23.
    FT_Set_Pixel_Sizes(g_Face, widthPct == 100 ? 0 : std::max(1, (px * widthPct + 50) / 100), px);
}

int Canvas::LineAdvance(const std::string& line, int px, int widthPct)
{
    if (!g_Face) return int(line.size()) * std::max(1, px * 8 / 10);
    SetSize(px, widthPct);
    int advance = 0;
    for (size_t i = 0; i < line.size();)
        if (FT_Load_Char(g_Face, NextCode(line, i), FT_LOAD_DEFAULT) == 0)
            advance += int(g_Face->glyph->advance.x >> 6);
    return advance;
}

void Canvas::Line(const std::string& line, int left, int baseline, int px, int widthPct, Rgb c)
{
    TextLine(line, left, baseline, px, c, widthPct);
}

// Measures the pixels a line would really mark, as a box and as a top and bottom row per column.
// Columns count from the pen's start and rows from the baseline, negative above it. A line without
// visible pixels returns the default Ink.
Canvas::Ink Canvas::LineInk(const std::string& line, int px, int widthPct)
{
    // Per letter: where its drawn pixels lie, column by column.
    struct Glyph {
        int left = 0, top = 0, advance = 0;
        std::vector<int> colTop, colBottom; // rows from the letter's top; empty: top > bottom
    };
    std::vector<std::pair<int, const Glyph*>> placed;
    Glyph fallback;
    if (!g_Face) {
        const int cell = std::max(1, px * 8 / 10);
        // Without a face each byte counts as a solid square on rows -cell to -1, the same rows
        // TextLine's fallback draws into.
        fallback = Glyph{0, cell, cell, std::vector<int>(size_t(cell), 0), std::vector<int>(size_t(cell), cell - 1)};
        for (size_t i = 0; i < line.size(); ++i) placed.emplace_back(int(i) * cell, &fallback);
    } else {
        // Titles are fitted by trying many sizes: each letter is rendered
        // once per size.
        static std::map<std::tuple<FT_Face, uint32_t, int, int>, Glyph> glyphs;
        int pen = 0;
        for (size_t i = 0; i < line.size();) {
            const uint32_t code = NextCode(line, i);
            const auto key = std::make_tuple(g_Face, code, px, widthPct);
            auto known = glyphs.find(key);
            if (known == glyphs.end()) {
                SetSize(px, widthPct);
                if (FT_Load_Char(g_Face, code, FT_LOAD_RENDER) != 0) continue;
                const FT_GlyphSlot g = g_Face->glyph;
                const FT_Bitmap& b = g->bitmap;
                Glyph glyph{g->bitmap_left, g->bitmap_top, int(g->advance.x >> 6), {}, {}};
                for (unsigned col = 0; col < b.width; ++col) {
                    // A column without ink keeps first above last, the mark for empty that both
                    // passes below skip.
                    int first = int(b.rows), last = -1;
                    for (unsigned row = 0; row < b.rows; ++row)
                        if (b.buffer[row * b.pitch + col]) {
                            first = std::min(first, int(row));
                            last = int(row);
                        }
                    glyph.colTop.push_back(first);
                    glyph.colBottom.push_back(last);
                }
                known = glyphs.emplace(key, glyph).first;
            }
            // Pointers to map entries stay valid when later letters are added, so placed can hold
            // them.
            placed.emplace_back(pen, &known->second);
            pen += known->second.advance;
        }
    }
    Ink ink;
    bool any = false;
    for (const auto& [pen, g] : placed)
        for (size_t c = 0; c < g->colTop.size(); ++c) {
            if (g->colTop[c] > g->colBottom[c]) continue;
            const int x = pen + g->left + int(c);
            const int top = g->colTop[c] - g->top, bottom = g->colBottom[c] - g->top;
            // The first inked pixel starts the box; otherwise the default box would be stretched
            // in along with the letters.
            if (!any) ink.box = InkBox{x, x, top, bottom};
            any = true;
            InkBox& b = ink.box;
            b = InkBox{std::min(b.left, x), std::max(b.right, x), std::min(b.top, top), std::max(b.bottom, bottom)};
        }
    if (!any) return ink;
    const size_t columns = size_t(ink.box.right - ink.box.left + 1);
    // These start values cross over, so a column that gets no ink, such as a gap between words,
    // ends with top greater than bottom.
    ink.top.assign(columns, ink.box.bottom + 1);
    ink.bottom.assign(columns, ink.box.top - 1);
    // A second pass, because the number of columns is known only once the box is complete. Where
    // letters overlap, a column keeps the highest top and lowest bottom.
    for (const auto& [pen, g] : placed)
        for (size_t c = 0; c < g->colTop.size(); ++c) {
            if (g->colTop[c] > g->colBottom[c]) continue;
            const size_t at = size_t(pen + g->left + int(c) - ink.box.left);
            ink.top[at] = std::min(ink.top[at], g->colTop[c] - g->top);
            ink.bottom[at] = std::max(ink.bottom[at], g->colBottom[c] - g->top);
        }
    return ink;
}

void Canvas::TextLine(const std::string& line, int left, int baseline, int px, Rgb c, int widthPct)
{
    if (!g_Face) {
        // Allegro's own 8 x 8 font, scaled to the size asked for.
        int cell = std::max(1, px * 8 / 10);
        // The extra column keeps the width above zero for an empty line.
        BITMAP* tmp = create_bitmap_ex(8, int(line.size()) * 8 + 1, 9);
        if (!tmp) return;
        clear_to_color(tmp, 0);
        textout_ex(tmp, font, line.c_str(), 0, 0, 1, -1);
        // Each target pixel looks up its source in the 8 x 8 letters: with a cell of 16, x = 17
        // reads column 8, the first of the second letter.
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < int(line.size()) * cell; ++x)
                if (getpixel(tmp, x * 8 / cell, y * 8 / cell)) Blend(left + x, baseline - cell + y, c, 255);
        destroy_bitmap(tmp);
        return;
    }
    SetSize(px, widthPct);
    int pen = left;
    for (size_t i = 0; i < line.size();) {
        if (FT_Load_Char(g_Face, NextCode(line, i), FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = g_Face->glyph;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col)
                Blend(pen + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), c,
                    b.buffer[row * b.pitch + col]);
        pen += int(g->advance.x >> 6);
    }
}

void Canvas::Text(const std::string& text, int cx, int cy, int px, int maxW, Rgb c, bool shadow)
{
    std::vector<std::string> lines = SplitLines(text);
    // px only shrinks and carries over from line to line, so all lines share the size the widest
    // one needs. It stops at 6, even if a line is still wider than maxW.
    for (const std::string& l : lines)
        while (px > 6 && TextWidth(l, px) > maxW) --px;
    int lineH = px * 12 / 10;
    int top = cy - lineH * int(lines.size()) / 2;
    // The visible height of capitals is about 0.72 of the pixel size; the
    // baseline sits so that a capital line is centred on its slot.
    for (size_t k = 0; k < lines.size(); ++k) {
        int w = TextWidth(lines[k], px);
        // For two lines at px 20 around cy 100, lineH is 24 and top 76; the baselines fall at 76 +
        // 12 + 7 = 95 and at 119.
        int baseline = top + int(k) * lineH + lineH / 2 + px * 36 / 100;
        int left = cx - w / 2;
        // The shadow goes first so that the letters cover it; its offset grows with the size, from
        // 1 pixel below 16 to 3 at 32.
        if (shadow) TextLine(lines[k], left + 1 + px / 16, baseline + 1 + px / 16, px, Rgb{20, 20, 28});
        TextLine(lines[k], left, baseline, px, c);
    }
}
