// Number and text formatting shared by the fonts and the modules: the
// code-page mapping of text bytes to bitmap-font glyph slots, thousands
// separators, drawing a number with digit bitmaps, and the warning of
// operations a font type does not provide.
//
// convertText returns a static buffer that the next call overwrites; it is
// not for use from two threads. CommaStr's dst needs room for 14 bytes.
#pragma once
#include <cstdint>

struct RADBitmap;

// Glyph slot (character code - 1) of byte c in a text of the language.
unsigned short LCCodeConvert(
    unsigned char c, unsigned long language, unsigned char lowerRussian, unsigned char lowerGreek);
char* convertText(const char* text, unsigned long language);
char* CommaStr(char* dst, unsigned long n);
int ShowNumber(unsigned long n, RADBitmap* dst, RADBitmap** digits, unsigned char commas, unsigned char transparent,
    unsigned char flags);
void Unimplemented(const char* type, const char* operation);
