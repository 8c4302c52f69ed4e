// String: a sprite's caption.
//
// Translated once when it is made, rendered later (at the sprite's next draw,
// Sprite::ProcessAssignedString) into a box of the sprite's size. Two kinds:
// text-engine text (Font 0: FontName and PointSize, bold and italic markup)
// and bitmap-font text (Font set).
//
// Owns: Text (a heap copy). Not the font.
// Callers: a String handed to Sprite::AssignString belongs to that sprite;
// do not delete it or hand it to a second sprite (use Copy).
#pragma once
#include <cstdint>

#include "Lists.h"

class BmpFont;

// Justify flags.
enum : int { STRING_RIGHT = 2, STRING_CENTRE = 4 };
// Style flags (text engine).
enum : uint8_t { STRING_BOLD = 8, STRING_ITALIC = 16 };

class String : public Group {
public:
    static constexpr int FONT_NAME_SIZE = 52;
    static constexpr int MAX_TRANSLATED = 999;

    String(const char* fontName, int pointSize, const char* text, int justify, signed char spacing, int r, int g, int b,
        unsigned char effect, unsigned char translate, unsigned char style);
    String(BmpFont* font, const char* text, int justify, signed char spacing, int r, int g, int b, unsigned char effect,
        unsigned char translate);
    ~String() override;
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    // Same kind, font, text, layout and colours; never translated again.
    String* Copy();

    BmpFont* Font;
    char FontName[FONT_NAME_SIZE];
    int PointSize;
    int Justify;
    int8_t Spacing;
    int ColourR, ColourG, ColourB; // offsets from white, -255..0
    uint8_t Style;
    uint8_t Effect;
    char* Text;

private:
    String() = default;
    void SetText(const char* text, unsigned char translate, bool markup);
};
