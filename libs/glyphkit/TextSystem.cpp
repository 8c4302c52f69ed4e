#include "TextSystem.h"

#include "CodePages.h"
#include "FontTable.h"
#include "Markup.h"
#include "Translations.h"

#include <allegro.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

namespace glyphkit {

struct PlacedGlyph {
    FT_Face face;
    FT_UInt index;
    int x;
    int baseline;
    uint8_t r, g, b;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    int width = 0;
    int height = 0;
    // The rows the letters' ink takes, from its top to its foot (0 for a
    // text with no ink): capitals without descenders need fewer than a line.
    int inkHeight = 0;
};

} // namespace glyphkit

using namespace glyphkit;

namespace {

// Beyond these a single glyph would need more memory than any screen text.
constexpr int kMaxPixelSize = 400;
constexpr long long kMaxBoxPixels = 16LL * 1024 * 1024;

struct Item {
    StyledChar c;
    FT_Face face;
    FT_UInt index;
    int advance;
    int inkAbove; // rows of ink above the baseline
    int inkBelow; // rows of ink below it
};

struct GlyphMetrics {
    int advance = 0, inkAbove = 0, inkBelow = 0;
};

struct Line {
    std::vector<Item> items;
    bool hardEnd = true; // ended by a line break or the end of the text
};

bool IsSpace(const Item& it)
{
    return it.c.code == ' ' || it.c.code == 0xA0;
}

int Width(const std::vector<Item>& items, bool withTrailingSpaces)
{
    size_t n = items.size();
    if (!withTrailingSpaces)
        while (n > 0 && IsSpace(items[n - 1])) n--;
    int w = 0;
    for (size_t i = 0; i < n; i++) w += items[i].advance;
    return w;
}

uint8_t Clamp8(int v)
{
    return (uint8_t)std::min(255, std::max(0, v));
}

// A size request resets the face's hinting state, which FreeType then
// rebuilds by running the font's own size program at the next glyph: asked
// for every character, that program was most of the cost of a text. The
// size is set only when it changes.
void SetSize(FT_Face face, int pixels)
{
    if (pixels > 0 && face->size && face->size->metrics.x_ppem == pixels && face->size->metrics.y_ppem == pixels)
        return;
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels);
}

// Splits a paragraph into lines no wider than the limit, greedily at the
// last space that fits. A word is never broken: one wider than the box
// stands alone on its line and overflows it, so a measure shows the overflow
// and the caller draws the text smaller. One pass, so long texts cost no
// more than their length.
void Wrap(const Line& paragraph, int limit, std::vector<Line>& out)
{
    const std::vector<Item>& items = paragraph.items;
    size_t start = 0;
    int width = 0;        // of items[start, i)
    long lastSpace = -1;  // a space after some ink on this line
    int widthAtSpace = 0; // of items[start, lastSpace)
    bool ink = false;
    auto emit = [&](size_t from, size_t to, bool hardEnd) {
        Line l;
        // Made at its size: assign would copy into the new line's empty,
        // null storage on a path the compiler cannot rule out.
        l.items = std::vector<Item>(items.begin() + from, items.begin() + to);
        l.hardEnd = hardEnd;
        out.push_back(std::move(l));
    };
    for (size_t i = 0; i < items.size(); i++) {
        const Item& it = items[i];
        if (IsSpace(it)) {
            if (ink) {
                lastSpace = (long)i;
                widthAtSpace = width;
            }
            width += it.advance;
            continue;
        }
        while (width + it.advance > limit && lastSpace >= 0) {
            emit(start, (size_t)lastSpace, false);
            width -= widthAtSpace + items[lastSpace].advance;
            start = (size_t)lastSpace + 1;
            lastSpace = -1;
            ink = start < i; // the word being placed moved to the new line
        }
        width += it.advance;
        ink = true;
    }
    emit(start, items.size(), paragraph.hardEnd);
}

} // namespace

const char* const TextSystem::kNotFound = "*% NOT FOUND %*";

TextSystem::TextSystem(const Coord& screen, const Coord& cells)
    : mScreen(screen), mCells(cells), mDesc("default", 18), mFonts(new FontTable), mTranslations(new Translations)
{
}

TextSystem::~TextSystem()
{
    if (mText8) destroy_bitmap(mText8);
    if (mBitmap) destroy_bitmap(mBitmap);
}

void TextSystem::SetTextDescription(const TextDesc& desc)
{
    mDesc = desc;
}

TextDesc TextSystem::GetCurrentTextDescription() const
{
    return mDesc;
}

const char* TextSystem::ConvertToMarkup(const char* text) const
{
    mMarkup = ConvertTextToMarkup(text);
    return mMarkup.c_str();
}

const char* TextSystem::OrvelStringToUTF8(const char* text, unsigned int language) const
{
    mUtf8 = CodePageToUtf8(text, CodePageOfLanguage(language));
    return mUtf8.c_str();
}

void TextSystem::SetCurrentLanguage(int language)
{
    mLanguage = (unsigned int)language;
}

bool TextSystem::LoadTranslations(const char* setName)
{
    return mTranslations->Load(setName);
}

const char* TextSystem::Translate(const char* text)
{
    const char* t = mTranslations->Find(mLanguage, text);
    return t ? t : kNotFound;
}

bool TextSystem::LayOut(const char* text, bool markup, bool hinted, int boxW, int boxH, TextLayout& out)
{
    out = TextLayout();
    const char* fontName = mDesc.FontName();
    int pixels = std::min(kMaxPixelSize, FontTable::PixelSize(mDesc.FontName(), mDesc.PointSize()));
    FT_Face base = mFonts->Face(fontName, false, false);
    if (!base) return false;
    SetSize(base, pixels);
    int ascender = (int)((base->size->metrics.ascender + 63) >> 6);
    int lineHeight = std::max(1, (int)((base->size->metrics.height + 63) >> 6));
    int gap = std::max(-lineHeight / 2, std::min(1000, mDesc.Spacing()));

    std::vector<StyledChar> chars = ParseMarkup(text, markup);
    std::map<std::pair<FT_Face, FT_UInt>, GlyphMetrics> advances;
    std::vector<Line> paragraphs(1);
    for (const StyledChar& c : chars) {
        if (c.code == '\n') {
            paragraphs.emplace_back();
            continue;
        }
        FT_Face face = mFonts->Face(fontName, c.bold, c.italic);
        SetSize(face, pixels);
        FT_UInt index = FT_Get_Char_Index(face, c.code);
        auto key = std::make_pair(face, index);
        auto found = advances.find(key);
        GlyphMetrics m;
        if (found != advances.end()) {
            m = found->second;
        } else {
            if (FT_Load_Glyph(face, index, hinted ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING) == 0) {
                const FT_Glyph_Metrics& gm = face->glyph->metrics;
                m.advance = (int)((face->glyph->advance.x + 32) >> 6);
                if (gm.height > 0) {
                    m.inkAbove = (int)((gm.horiBearingY + 63) >> 6);
                    m.inkBelow = (int)((gm.height - gm.horiBearingY + 63) >> 6);
                }
            }
            advances[key] = m;
        }
        paragraphs.back().items.push_back(Item{c, face, index, m.advance, m.inkAbove, m.inkBelow});
    }

    bool wraps = mDesc.WordWrap() != TextDesc::WRAP_NONE && boxW > 0;
    std::vector<Line> lines;
    for (Line& p : paragraphs) {
        if (wraps)
            Wrap(p, boxW, lines);
        else
            lines.push_back(p);
    }

    int count = (int)lines.size();
    out.height = count * lineHeight + (count - 1) * gap;
    for (const Line& l : lines) out.width = std::max(out.width, Width(l.items, false));

    // The ink of a single line: a box as tall as the letters (a strip of
    // capitals) holds them even where a whole line, with room for
    // descenders and the gap between lines, would not fit.
    int inkAbove = INT_MIN, inkBelow = INT_MIN;
    if (count == 1)
        for (const Item& it : lines[0].items)
            if (!IsSpace(it) && it.inkAbove + it.inkBelow > 0) {
                inkAbove = std::max(inkAbove, it.inkAbove);
                inkBelow = std::max(inkBelow, it.inkBelow);
            }
    out.inkHeight = inkAbove == INT_MIN ? (count == 1 ? 0 : out.height) : inkAbove + inkBelow;

    int top = mDesc.Offset().Y();
    if (mDesc.VerticalAlignment() == TextDesc::VALIGN_CENTRE && boxH > 0) top += (boxH - out.height) / 2;
    if (boxH > 0 && out.height > boxH && inkAbove != INT_MIN && out.inkHeight <= boxH) {
        // The line does not fit but its letters do: they are placed by
        // their ink, centred or kept clear of the box's foot.
        const int inkTop = top + ascender - inkAbove;
        if (mDesc.VerticalAlignment() == TextDesc::VALIGN_CENTRE)
            top += (boxH - out.inkHeight) / 2 - inkTop;
        else if (inkTop + out.inkHeight > boxH)
            top -= std::min(inkTop, inkTop + out.inkHeight - boxH);
    }
    const Colour& ink = mDesc.DefaultColour();
    for (int j = 0; j < count; j++) {
        const Line& line = lines[j];
        int lineWidth = Width(line.items, false);
        int x = mDesc.Offset().X();
        if (boxW > 0) {
            if (mDesc.Alignment() == TextDesc::ALIGN_CENTRE)
                x += (boxW - lineWidth) / 2;
            else if (mDesc.Alignment() == TextDesc::ALIGN_RIGHT)
                x += boxW - lineWidth;
        }
        // Justified lines spread the free width over their spaces; the last line
        // of a paragraph stays as it is.
        size_t used = line.items.size();
        while (used > 0 && IsSpace(line.items[used - 1])) used--;
        int spaces = 0;
        for (size_t i = 0; i < used; i++) spaces += IsSpace(line.items[i]) ? 1 : 0;
        int extra = (mDesc.Justify() && !line.hardEnd && boxW > lineWidth && spaces > 0) ? boxW - lineWidth : 0;
        int baseline = top + j * (lineHeight + gap) + ascender;
        int spaceSeen = 0;
        for (size_t i = 0; i < used; i++) {
            const Item& it = line.items[i];
            if (IsSpace(it)) {
                spaceSeen++;
                if (extra) x += extra * spaceSeen / spaces - extra * (spaceSeen - 1) / spaces;
            } else {
                PlacedGlyph g{it.face, it.index, x, baseline, 0, 0, 0};
                g.r = it.c.coloured ? it.c.r : Clamp8(ink.Red());
                g.g = it.c.coloured ? it.c.g : Clamp8(ink.Green());
                g.b = it.c.coloured ? it.c.b : Clamp8(ink.Blue());
                out.glyphs.push_back(g);
            }
            x += it.advance;
        }
    }
    return true;
}

bool TextSystem::Render(const char* text, bool markup, bool hinted, int w, int h)
{
    if (w <= 0 || h <= 0 || (long long)w * h > kMaxBoxPixels) {
        if (w > 0 && h > 0) fprintf(stderr, "glyphkit: text box %d x %d is too large\n", w, h);
        return false;
    }
    size_t n = (size_t)w * (size_t)h;
    const Colour& ink = mDesc.DefaultColour();
    mAlphaPlane.assign(n, 0);
    mColourPlane.resize(n * 4);
    for (size_t i = 0; i < n; i++) {
        mColourPlane[4 * i + 0] = Clamp8(ink.Red());
        mColourPlane[4 * i + 1] = Clamp8(ink.Green());
        mColourPlane[4 * i + 2] = Clamp8(ink.Blue());
        mColourPlane[4 * i + 3] = 0;
    }
    TextLayout layout;
    if (!LayOut(text, markup, hinted, w, h, layout)) return true; // no font: an empty, transparent box
    int pixels = std::min(kMaxPixelSize, FontTable::PixelSize(mDesc.FontName(), mDesc.PointSize()));
    FT_Int32 load = FT_LOAD_RENDER | (hinted ? FT_LOAD_TARGET_NORMAL : FT_LOAD_NO_HINTING);
    for (const PlacedGlyph& g : layout.glyphs) {
        SetSize(g.face, pixels);
        if (FT_Load_Glyph(g.face, g.index, load) != 0) continue;
        const FT_GlyphSlot slot = g.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
        if ((!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) || bm.pitch < 0 || !bm.buffer) continue;
        int left = g.x + slot->bitmap_left;
        int top = g.baseline - slot->bitmap_top;
        for (int row = 0; row < (int)bm.rows; row++) {
            int y = top + row;
            if (y < 0 || y >= h) continue;
            const unsigned char* src = bm.buffer + (size_t)row * bm.pitch;
            for (int col = 0; col < (int)bm.width; col++) {
                int x = left + col;
                if (x < 0 || x >= w) continue;
                int a = mono ? (((src[col >> 3] >> (7 - (col & 7))) & 1) ? 255 : 0) : src[col];
                if (a == 0) continue;
                size_t i = (size_t)y * w + x;
                int old = mAlphaPlane[i];
                int combined = a + old * (255 - a) / 255;
                mAlphaPlane[i] = (unsigned char)combined;
                mColourPlane[4 * i + 0] = g.r;
                mColourPlane[4 * i + 1] = g.g;
                mColourPlane[4 * i + 2] = g.b;
                mColourPlane[4 * i + 3] = (unsigned char)combined;
            }
        }
    }
    return true;
}

bool TextSystem::GetSpriteChannels(
    const char* text, unsigned char** colour, unsigned char** alpha, int w, int h, bool hinted, bool markup)
{
    bool ok = Render(text, markup, hinted, w, h);
    if (colour) *colour = ok ? mColourPlane.data() : nullptr;
    if (alpha) *alpha = ok ? mAlphaPlane.data() : nullptr;
    return ok;
}

BITMAP* TextSystem::GetText8(const char* text, int w, int h, bool hinted)
{
    if (mText8) {
        destroy_bitmap(mText8);
        mText8 = nullptr;
    }
    if (!Render(text, true, hinted, w, h)) return nullptr;
    mText8 = create_bitmap_ex(8, w, h);
    if (!mText8) return nullptr;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) mText8->line[y][x] = mAlphaPlane[(size_t)y * w + x];
    return mText8;
}

BITMAP* TextSystem::GetAllegroBitmap(const char* text, int w, int h, bool hinted, bool markup)
{
    if (mBitmap) {
        destroy_bitmap(mBitmap);
        mBitmap = nullptr;
    }
    if (!Render(text, markup, hinted, w, h)) return nullptr;
    mBitmap = create_bitmap_ex(32, w, h);
    if (!mBitmap) return nullptr;
    for (int y = 0; y < h; y++) {
        uint32_t* row = (uint32_t*)mBitmap->line[y];
        for (int x = 0; x < w; x++) {
            size_t i = (size_t)y * w + x;
            const unsigned char* c = &mColourPlane[4 * i];
            row[x] = (uint32_t)makeacol32(c[0], c[1], c[2], mAlphaPlane[i]);
        }
    }
    return mBitmap;
}

int TextSystem::PixelSize(const char* fontName, int pointSize)
{
    return std::min(kMaxPixelSize, FontTable::PixelSize(fontName, pointSize));
}

Coord TextSystem::GetTextSize(const char* text, int maxWidth, bool markup)
{
    TextLayout layout;
    if (!LayOut(text, markup, true, maxWidth > 0 ? maxWidth : 0, 0, layout)) return Coord(0, 0);
    return Coord(layout.width, layout.height);
}

Coord TextSystem::GetInkSize(const char* text, int maxWidth, bool markup)
{
    TextLayout layout;
    if (!LayOut(text, markup, true, maxWidth > 0 ? maxWidth : 0, 0, layout)) return Coord(0, 0);
    return Coord(layout.width, layout.inkHeight);
}
