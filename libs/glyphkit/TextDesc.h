// The value types with which every part of the system describes text for the
// text engine: `Colour` (three signed 16-bit components, meant for
// -255..255), `Coord` (x then y) and `TextDesc` (font name, point size,
// colours, offset, alignment, wrap and spacing).
//
// Promises: plain values, nothing owned, nothing to release. The two
// `Colour` constructors report components outside -255..255 on standard
// error and keep them; assignment copies without a check. A `TextDesc` is
// built on the stack, adjusted with its setters and handed to
// TextSystem::SetTextDescription, which copies it: the caller may destroy it
// at once. Font names longer than 31 characters are cut.
#pragma once

class Colour {
public:
    Colour(int r, int g, int b);
    Colour(const Colour& other);
    Colour& operator=(const Colour& other);
    ~Colour() = default;

    int Red() const { return mRed; }
    int Green() const { return mGreen; }
    int Blue() const { return mBlue; }

    static const Colour white;
    static const Colour black;

    short mRed;
    short mGreen;
    short mBlue;

private:
    // The statics are constant-initialised through this one, so a TextDesc
    // built during another library's static start-up already sees them.
    struct Unchecked { };
    constexpr Colour(int r, int g, int b, Unchecked) : mRed((short)r), mGreen((short)g), mBlue((short)b) { }
};

class Coord {
public:
    constexpr Coord(int x, int y) : mX(x), mY(y) { }
    Coord(const Coord& other) : mX(other.mX), mY(other.mY) { }
    Coord& operator=(const Coord& other) = default;
    ~Coord() = default;

    int X() const { return mX; }
    int Y() const { return mY; }

    static const Coord zero;

private:
    int mX;
    int mY;
};

class TextDesc {
public:
    enum ALIGNMENT { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };
    enum VERTICAL_ALIGNMENT { VALIGN_TOP = 0, VALIGN_CENTRE = 1 };
    enum WRAP { WRAP_NONE = 0, WRAP_WORD = 2 };

    static const int kFontNameSize = 32;

    TextDesc(const char* fontName, int pointSize);
    // Copies every setting; the font name goes through SetFontName. Copies
    // carry the justify flag too, so a description saved around a dialog
    // restores in full.
    TextDesc(const TextDesc& other);
    TextDesc& operator=(const TextDesc& other) = default;
    ~TextDesc() { }

    void SetFontName(const char* name);
    void SetPointSize(int size) { mPointSize = size; }
    void SetDefaultColour(const Colour& c) { mDefaultColour = c; }
    void SetSecondColour(const Colour& c) { mSecondColour = c; }
    void SetOffset(const Coord& c) { mOffset = c; }
    void SetAlignment(ALIGNMENT a) { mAlignment = a; }
    void SetVerticalAlignment(VERTICAL_ALIGNMENT a) { mVerticalAlignment = a; }
    void SetWordWrap(WRAP w) { mWordWrap = w; }
    void SetSpacing(int s) { mSpacing = s; }
    void SetJustify(bool j) { mJustify = j; }

    const char* FontName() const { return mFontName; }
    int PointSize() const { return mPointSize; }
    const Colour& DefaultColour() const { return mDefaultColour; }
    const Colour& SecondColour() const { return mSecondColour; }
    const Coord& Offset() const { return mOffset; }
    ALIGNMENT Alignment() const { return mAlignment; }
    VERTICAL_ALIGNMENT VerticalAlignment() const { return mVerticalAlignment; }
    WRAP WordWrap() const { return mWordWrap; }
    int Spacing() const { return mSpacing; }
    bool Justify() const { return mJustify; }

private:
    char mFontName[kFontNameSize];
    int mPointSize;
    Colour mDefaultColour;
    Colour mSecondColour;
    Coord mOffset;
    ALIGNMENT mAlignment;
    VERTICAL_ALIGNMENT mVerticalAlignment;
    WRAP mWordWrap;
    int mFurther1;
    bool mJustify;
    int mFurther2;
    int mSpacing;
};
