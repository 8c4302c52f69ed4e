// Fonts: the font interface FontBase and its two kinds, BmpFont (glyphs are
// the frames of an FLC file, composed into 8-bit text bitmaps) and
// TrueTypeFont (a TrueType file drawn into a Bitmap's 16-bit surface).
//
// Promises: a font that never loaded still draws (a blank 20-pixel-wide
// bitmap for BmpFont, nothing for TrueTypeFont) and never crashes; a missing
// or damaged font file only leaves the font unloaded.
// Owns: BmpFont its glyphs and palette holder; TrueTypeFont its FONT and file
// name. Text bitmaps, RADBitmaps and Bitmaps returned to a caller belong to
// the caller.
// Callers must not delete through a FontBase pointer (it has no virtual
// destructor): delete the BmpFont or TrueTypeFont itself. StringLength of a
// BmpFont answers only for the very text pointer that was sized or created
// last.
#pragma once
#include <cstdint>
#include <string>

class VideoClass;
class Bitmap;
struct RADBitmap;
struct FONT;

class FontBase {
public:
    // Justification of TrueTypeFont: x is the left edge, centre or right edge.
    enum TextJustify : int { JUSTIFY_LEFT = 0, JUSTIFY_CENTRE = 1, JUSTIFY_RIGHT = 2 };

    virtual int Height() const = 0;
    virtual int StringLength(const char* text) const = 0;
    virtual void SetColorEffect(short r, short g, short b, unsigned char mode) = 0;
    virtual void GetColorEffect(short& r, short& g, short& b, unsigned char& mode) const = 0;
    virtual void SetColorEffectOff() = 0;
    virtual bool HasColorEffect() const = 0;
    virtual void LoadSmackedFont(char* name, char* chars, unsigned char) = 0;
    virtual void ScaleSmackedFont(unsigned short w, unsigned short h) = 0;
    virtual void SetCommaAdj(signed char adj) = 0;
    virtual void SetJustify(unsigned char justify, unsigned short) = 0;
    virtual void DisplaySmackScore(int value, int x, int y, unsigned short w, signed char spacing, unsigned char opaque)
        = 0;
    virtual Bitmap* DisplayWithSmackedFont(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char opaque, unsigned char show)
        = 0;
    virtual RADBitmap* CreateSmackTextBmp(const char* text, unsigned short w, unsigned short h, signed char spacing,
        unsigned long language, unsigned char colour)
        = 0;
    virtual int FindSmackedFontStringSize(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char)
        = 0;
    virtual bool FindSmackTextBmpSize(const char* text, unsigned short w, unsigned short h, signed char spacing,
        unsigned long language, unsigned char noClip)
        = 0;
    virtual bool UsingKerning() const = 0;
    virtual bool LowerRussianSupport() const = 0;
    virtual void SetLowerRussianSupport(bool on) = 0;
    virtual void SetVideoClass(VideoClass* video) = 0;
    virtual void SmackKernOn() = 0;
    virtual void SmackKernOff() = 0;
    virtual void MonoSpaceOn(unsigned char width) = 0;
    virtual void MonoSpaceOff() = 0;
    virtual unsigned char CharSpacing() const = 0;
    virtual void SetCharSpacing(unsigned char spacing) = 0;

protected:
    FontBase() = default;
    ~FontBase() = default;
};

// Glyph slots of a bitmap font: slot s holds frame s + 1 (character code s + 1).
constexpr int BMPFONT_SLOTS = 363;

class BmpFont : public FontBase {
public:
    BmpFont(short w, short h, VideoClass* video, unsigned short);
    virtual ~BmpFont();
    BmpFont(const BmpFont&) = delete;
    BmpFont& operator=(const BmpFont&) = delete;

    int Height() const override { return CellHeight; }
    int StringLength(const char* text) const override;
    void SetColorEffect(short r, short g, short b, unsigned char mode) override;
    void GetColorEffect(short& r, short& g, short& b, unsigned char& mode) const override;
    void SetColorEffectOff() override;
    bool HasColorEffect() const override { return EffectOn != 0; }
    void LoadSmackedFont(char* name, char* chars, unsigned char) override;
    void ScaleSmackedFont(unsigned short w, unsigned short h) override;
    void SetCommaAdj(signed char adj) override { CommaAdj = adj; }
    void SetJustify(unsigned char justify, unsigned short) override { Justify = justify; }
    void DisplaySmackScore(
        int value, int x, int y, unsigned short w, signed char spacing, unsigned char opaque) override;
    Bitmap* DisplayWithSmackedFont(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char opaque, unsigned char show) override;
    RADBitmap* CreateSmackTextBmp(const char* text, unsigned short w, unsigned short h, signed char spacing,
        unsigned long language, unsigned char colour) override;
    int FindSmackedFontStringSize(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char) override;
    bool FindSmackTextBmpSize(const char* text, unsigned short w, unsigned short h, signed char spacing,
        unsigned long language, unsigned char noClip) override;
    bool UsingKerning() const override { return Kerning != 0; }
    bool LowerRussianSupport() const override { return LowerRussian != 0; }
    void SetLowerRussianSupport(bool on) override { LowerRussian = on ? 1 : 0; }
    void SetVideoClass(VideoClass* video) override { Video = video; }
    void SmackKernOn() override { Kerning = 1; }
    void SmackKernOff() override { Kerning = 0; }
    void MonoSpaceOn(unsigned char width) override;
    void MonoSpaceOff() override;
    unsigned char CharSpacing() const override { return SpaceWidth; }
    void SetCharSpacing(unsigned char spacing) override { SpaceWidth = spacing; }

    // A coloured copy of the glyph in slot (the caller frees it), or null.
    virtual RADBitmap* ColoredChar(RADBitmap* target, unsigned short slot, int dr, int dg, int db, unsigned char reset);

    // Back to the options every screen starts from; monospacing and kerning
    // stay as they are.
    void ResetOptions();
    bool Loaded() const { return PaletteHolder != nullptr; }
    // Draws glyph at x + spacing after kerning it against what target already
    // holds left of x, a clear pixel from its letters at least; returns the
    // new pen x.
    int KernInLetter(RADBitmap* target, RADBitmap* glyph, int x, signed char spacing);

    uint8_t LowerRussian = 0;
    uint8_t LowerGreek = 0;
    int8_t CommaAdj = 2;
    uint8_t SpaceWidth = 10;
    uint8_t SavedSpaceWidth = 10;
    uint8_t MonoWidth = 0;
    uint8_t Kerning = 0;
    uint8_t SavedKerning = 0;
    int16_t HalfCellWidth = 0;
    int LastX = 0;
    int LastWidth = 0;
    // The width of the letter drawn last, which bounds how far the next is
    // kerned under it.
    int PreviousLetterWidth = 0;
    // Set by CreateSmackTextBmp when two letters of the text it made meet
    // after all (a text squeezed into a box too narrow for it): the pair.
    std::string LettersMet;
    uint8_t Trimmed[BMPFONT_SLOTS] = {};
    RADBitmap* Glyphs[BMPFONT_SLOTS] = {};
    RADBitmap* PaletteHolder = nullptr;
    VideoClass* Video = nullptr;
    int16_t CellWidth = 0, CellHeight = 0;
    uint8_t Justify = 0;
    int16_t EffectR = 0, EffectG = 0, EffectB = 0;
    uint8_t EffectOn = 0;
    uint8_t EffectMode = 0;
    uint8_t ColourIndex = 0;
    uint8_t ColourCount = 0;
    const char* LastText = nullptr;

private:
    void RememberText(const char* text);
    void TrimGlyph(int slot);
    std::string LastTextCopy;
};

class TrueTypeFont : public FontBase {
public:
    TrueTypeFont();
    TrueTypeFont(const char* name, int size, bool antialiased);
    virtual ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    void DoInit() const;
    bool Antialiased() const { return AntialiasedOn; }
    void SetJustification(FontBase::TextJustify j) { Justification = j; }
    void SetColor(short r, short g, short b);
    void UseDefaultColor();
    void SetDropShadow(short offset, short dr, short dg, short db);
    void SetFilename(const char* name);
    int SelectAliasing(bool antialiased) const;
    bool Load(const char* name, int size, bool antialiased);
    bool Load(const char* name, int w, int h, bool antialiased);
    void ResizeFont(int size);
    void ResizeFont(int w, int h);
    bool ResizeFontInPixels(int, int);
    void WriteToBitmap(Bitmap* bmp, const char* text, int x, int y, bool opaque, int colour) const;
    bool DisplayOnBitmap(Bitmap* bmp, const char* text, int x, int y, int w, int h, unsigned long language, bool opaque,
        unsigned char show) const;
    bool DisplayScore(Bitmap* bmp, int value, int x, int y, unsigned short w, bool opaque) const;

    int Height() const override;
    int StringLength(const char* text) const override;
    void SetColorEffect(short r, short g, short b, unsigned char mode) override;
    void GetColorEffect(short& r, short& g, short& b, unsigned char& mode) const override;
    void SetColorEffectOff() override { UseDefaultColor(); }
    bool HasColorEffect() const override { return Colour != -1; }
    void LoadSmackedFont(char* name, char* chars, unsigned char) override;
    void ScaleSmackedFont(unsigned short w, unsigned short h) override;
    void SetCommaAdj(signed char) override;
    void SetJustify(unsigned char justify, unsigned short) override;
    void DisplaySmackScore(
        int value, int x, int y, unsigned short w, signed char spacing, unsigned char opaque) override;
    Bitmap* DisplayWithSmackedFont(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char opaque, unsigned char show) override;
    RADBitmap* CreateSmackTextBmp(const char* text, unsigned short w, unsigned short h, signed char spacing,
        unsigned long language, unsigned char colour) override;
    int FindSmackedFontStringSize(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char) override;
    bool FindSmackTextBmpSize(const char* text, unsigned short w, unsigned short h, signed char spacing,
        unsigned long language, unsigned char noClip) override;
    bool UsingKerning() const override { return false; }
    bool LowerRussianSupport() const override { return false; }
    void SetLowerRussianSupport(bool) override { }
    void SetVideoClass(VideoClass*) override { }
    void SmackKernOn() override;
    void SmackKernOff() override;
    void MonoSpaceOn(unsigned char) override;
    void MonoSpaceOff() override;
    unsigned char CharSpacing() const override { return 0; }
    void SetCharSpacing(unsigned char) override { }

    virtual int CutCharacter(RADBitmap*);
    virtual int KernInLetter(RADBitmap*, RADBitmap*, int, signed char);

    FONT* Font = nullptr;
    char* FileName = nullptr;
    int16_t ColourR = 255, ColourG = 255, ColourB = 255;
    int16_t ShadowR = 0, ShadowG = 0, ShadowB = 0;
    int16_t ShadowOffset = 0;
    int PointSize = 12;
    int PointSizeY = 12;
    int Colour = -1;
    bool AntialiasedOn = false;
    FontBase::TextJustify Justification = JUSTIFY_LEFT;

private:
    void WriteJustified(
        Bitmap* bmp, const char* text, int x, int y, bool opaque, int colour, FontBase::TextJustify justify) const;
    bool DisplayJustified(Bitmap* bmp, const char* text, int x, int y, int w, int h, bool opaque, unsigned char show,
        FontBase::TextJustify justify) const;
};

// Exported beside TrueTypeFont for the modules; does nothing.
void SetCharSpacing(unsigned char);
