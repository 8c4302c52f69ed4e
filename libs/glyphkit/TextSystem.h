// The text engine: marked-up UTF-8 text in scalable fonts rendered into
// pixel planes or Allegro bitmaps, conversion of the machine's 8-bit texts to
// UTF-8, and translation sets of its own.
//
// Promises:
//  - Every render uses the description set last with SetTextDescription (a
//    copy is kept; the caller may destroy its own at once). Unknown font
//    names use the default font; bold and italic pick the family's bold and
//    italic faces.
//  - Markup (see Markup.h) never makes a render fail: what is not understood
//    is drawn as text.
//  - Returned texts, planes and bitmaps belong to the engine and stay valid
//    until the next call of the same operation (or the engine's end). The
//    caller must not free or destroy them: use or copy them at once.
//  - A box with no area, or one too large to hold (more than 16M pixels),
//    gives null results and draws nothing.
//
// The flag arguments: glyphs are always anti-aliased; `hinted` true fits
// their outlines to the pixel grid (crisper small text), false keeps the
// outlines' own shapes and advances; `markup` false draws the text exactly
// as written.
//
// One engine per owner; call from one thread only. Allegro must be
// initialised before the bitmap calls.
#pragma once

#include "TextDesc.h"

#include <memory>
#include <string>
#include <vector>

struct BITMAP;

namespace glyphkit {
class FontTable;
class Translations;
struct TextLayout;
} // namespace glyphkit

class TextSystem {
public:
    // The answer of Translate when the current language has no translation.
    static const char* const kNotFound;

    // screen: the display size; cells: the caller's grid of its screen (kept,
    // not otherwise used).
    TextSystem(const Coord& screen, const Coord& cells);
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    void SetTextDescription(const TextDesc& desc);
    TextDesc GetCurrentTextDescription() const;

    // Plain text (which may already hold bold, italic, colour-span and break
    // tags) to markup that shows it as written.
    const char* ConvertToMarkup(const char* text) const;

    // Renders into a w x h box: *colour gets w*h pixels of 4 bytes each, in
    // memory order red, green, blue, alpha; *alpha gets w*h bytes, 0
    // transparent to 255 opaque. Rows run top to bottom. False (and nulls)
    // when nothing could be made.
    bool GetSpriteChannels(
        const char* text, unsigned char** colour, unsigned char** alpha, int w, int h, bool hinted, bool markup);

    // An 8-bit bitmap of w x h whose value is the ink's coverage (0..255), for
    // drawing through a grey palette. Markup is understood.
    BITMAP* GetText8(const char* text, int w, int h, bool hinted);

    // A 32-bit w x h bitmap with alpha, for Allegro's alpha blender.
    BITMAP* GetAllegroBitmap(const char* text, int w, int h, bool hinted, bool markup);

    // The size the text takes: the widest line and the height of all lines.
    // maxWidth above 0 wraps as a render in a box of that width would
    // (when the description wraps); -1 measures without wrapping.
    Coord GetTextSize(const char* text, int maxWidth, bool markup);
    // The same width, and the height of the letters' ink when the text
    // lays out as one line (from the top of its tallest letter to the foot
    // of its lowest): a render in a box at least that tall, shorter than
    // the line, places the line by its ink so that all of it shows.
    // Several lines: their whole height, as GetTextSize.
    Coord GetInkSize(const char* text, int maxWidth, bool markup);

    // The height in pixels a font name draws at a point size (fonts differ:
    // some names draw at half their points).
    static int PixelSize(const char* fontName, int pointSize);

    // 8-bit text in the code page of one language bit to UTF-8.
    const char* OrvelStringToUTF8(const char* text, unsigned int language) const;

    void SetCurrentLanguage(int language);
    // Adds a named translation set (see Translations.h); false when none was
    // read. Sets already loaded stay.
    bool LoadTranslations(const char* setName);
    // The text in the current language, or exactly kNotFound.
    const char* Translate(const char* text);

private:
    bool LayOut(const char* text, bool markup, bool hinted, int boxW, int boxH, glyphkit::TextLayout& out);
    bool Render(const char* text, bool markup, bool hinted, int w, int h);

    Coord mScreen;
    Coord mCells;
    TextDesc mDesc;
    unsigned int mLanguage = 1;
    std::unique_ptr<glyphkit::FontTable> mFonts;
    std::unique_ptr<glyphkit::Translations> mTranslations;
    std::vector<unsigned char> mColourPlane;
    std::vector<unsigned char> mAlphaPlane;
    BITMAP* mText8 = nullptr;
    BITMAP* mBitmap = nullptr;
    mutable std::string mMarkup;
    mutable std::string mUtf8;
};
