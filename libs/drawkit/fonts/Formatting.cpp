// Code-page mapping of text bytes to glyph slots, and number formatting.
#include "Formatting.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "NVRAMImage.h"
#include "RADBitmap.h"

namespace {

// Maps text bytes to glyph slots for one language, and turns numbers into strings or rows of digit
// bitmaps. LCCodeConvert carries a byte and a one-based code through the rules or table of the
// language, then returns the code less one; convertText runs it over a string. Language values are
// compared whole, not tested as bits, and the global NVRAMData is read as well as the argument.
// Separately, CommaStr writes text, while ShowNumber measures the digit bitmaps, places a pen and
// draws from either end.
constexpr unsigned long LANG_GREEK = 0x40, LANG_CROATIAN = 0x400, LANG_DANISH = 0x800, LANG_NORWEGIAN = 0x1000,
                        LANG_HUNGARIAN = 0x4000, LANG_CZECH = 0x8000, LANG_TURKISH = 0x40000, LANG_RUSSIAN = 0x80000,
                        LANG_ALL = 0xFFFFFFFFUL;

struct ByteCode {
    unsigned char byte;
    unsigned short code;
};

// Looks byte up in a table; true and code set when found.
template <size_t N> bool Lookup(const ByteCode (&table)[N], unsigned char byte, unsigned int& code)
{
    for (const ByteCode& e : table)
        if (e.byte == byte) {
            code = e.code;
            return true;
        }
    // A miss leaves code untouched, and callers rely on this to keep the default they set
    // beforehand.
    return false;
}

// Takes byte by reference because folding a small letter to its capital must be seen by the
// capitals step at the end. With lowerGreek zero, 0xE1 folds to 0xC1, which then gives code 0x101.
void GreekRules(unsigned char& byte, unsigned int& code, unsigned char lowerGreek)
{
    if (!lowerGreek) {
        static const ByteCode accented[] = {{0xDC, 0xA2}, {0xDD, 0xB8}, {0xDE, 0xB9}, {0xDF, 0xBA}, {0xFA, 0xDA},
            {0xFC, 0xBC}, {0xFD, 0xBE}, {0xFE, 0xBF}};
        unsigned int to = 0;
        if (byte >= 0xE1 && byte <= 0xF9)
            byte = static_cast<unsigned char>(byte - 0x20);
        else if (Lookup(accented, byte, to))
            byte = static_cast<unsigned char>(to);
        code = byte;
    } else {
        static const ByteCode small[] = {{0xDC, 0x8F}, {0xDD, 0x90}, {0xDE, 0x91}, {0xFC, 0x92}, {0xFD, 0x93},
            {0xFE, 0x94}, {0xFA, 0x95}, {0xDF, 0x96}, {0xC0, 0x97}, {0xE0, 0x98}, {0xFB, 0x99}};
        // Small letters get their own codes here, 0xE1 giving 0x07 and 0xF9 giving 0x1F. The byte
        // stays as it was, so the capitals step does not match it again.
        if (byte >= 0xE1 && byte <= 0xF9)
            code = byte - 0xDAu;
        else
            Lookup(small, byte, code);
    }
    static const ByteCode capitals[] = {{0xDB, 0xAF}, {0xA2, 0xB3}, {0xB8, 0xB4}, {0xB9, 0xB5}, {0xBC, 0xB6},
        {0xBE, 0xB7}, {0xBF, 0xB8}, {0xDA, 0xB9}, {0xBA, 0xBB}};
    if (byte >= 0xC1 && byte <= 0xD9)
        code = byte + 0x40u;
    else
        Lookup(capitals, byte, code);
}

// Either folds small letters onto capitals or gives them codes of their own, from 0x149 to 0x169.
void RussianRules(unsigned char& byte, unsigned int& code, unsigned char lowerRussian)
{
    if (!lowerRussian) {
        if (byte >= 0xE0)
            byte = static_cast<unsigned char>(byte - 0x20);
        else if (byte == 0xB8)
            byte = 0xA8;
        code = byte;
    } else {
        if (byte >= 0xE0 && byte <= 0xE5)
            code = byte + 0x69u;
        else if (byte == 0xB8)
            code = 0x14F;
        else if (byte >= 0xE6)
            code = byte + 0x6Au;
    }
    // Codes run on without a gap from 0x11A, but 0xA8 takes 0x120 between 0xC5 and 0xC6. That is
    // why the offset grows from 0x5A to 0x5B; the small letters make the same step around 0xB8.
    if (byte >= 0xC0 && byte <= 0xC5)
        code = byte + 0x5Au;
    else if (byte == 0xA8)
        code = 0x120;
    else if (byte >= 0xC6 && byte <= 0xDF)
        code = byte + 0x5Bu;
}

} // namespace

unsigned short LCCodeConvert(
    unsigned char c, unsigned long language, unsigned char lowerRussian, unsigned char lowerGreek)
{
    unsigned char byte = c;
    unsigned int code = c;
    // Both variables change because the Greek and Russian rules can restart code from byte. Greek
    // is left out, so its 0x92 and 0xB4 pass through.
    if (language != LANG_GREEK && (byte == 0x92 || byte == 0xB4)) byte = code = 0x27;
    if (language == LANG_ALL) {
        static const ByteCode all[] = {{0xC4, 0x104}, {0xD1, 0x111}, {0xD7, 0x117}};
        Lookup(all, byte, code);
    }
    if (byte == 0x99) code = 0x9B;

    if (language == LANG_GREEK) {
        GreekRules(byte, code, lowerGreek);
    } else if (language == LANG_RUSSIAN) {
        RussianRules(byte, code, lowerRussian);
    } else if (language == LANG_CROATIAN) {
        static const ByteCode t[] = {{0xC8, 0x13B}, {0xC6, 0x13C}, {0xE8, 0x13D}};
        Lookup(t, byte, code);
    } else if (language == LANG_CZECH) {
        static const ByteCode t[] = {{0xC8, 0x13B}, {0xCC, 0x13E}, {0xD2, 0x13F}, {0xD8, 0x140}, {0xD9, 0x141},
            {0xE8, 0x13D}, {0xEF, 0x142}, {0xEC, 0x143}, {0xF2, 0x144}, {0xF9, 0x145}};
        Lookup(t, byte, code);
    } else if (language == LANG_TURKISH) {
        static const ByteCode t[] = {{0xD0, 0x146}, {0xDD, 0x147}, {0xF0, 0x148}, {0xFD, 0x69}};
        Lookup(t, byte, code);
    } else if (language == LANG_NORWEGIAN || NVRAMData.CurrentLanguage == LANG_DANISH) {
        static const ByteCode t[] = {{0xE6, 0x16A}, {0xF8, 0x16B}};
        Lookup(t, byte, code);
    } else if (language == LANG_HUNGARIAN) {
        static const ByteCode t[] = {{0xD5, 0xD7}, {0xDB, 0xA7}, {0xF5, 0xF7}, {0xFB, 0xA4}};
        Lookup(t, byte, code);
    }
    // Codes count from one and slots from zero, so 'A' (0x41) returns 0x40. Byte 0 wraps round to
    // 0xFFFF.
    return static_cast<unsigned short>(code - 1);
}

// The result lives in one static buffer that the next call overwrites, so copy it to keep it. Null
// text gives an empty string, and input past 1023 bytes is dropped. Both small-letter flags are
// zero, so Greek and Russian small letters come out as capitals.
char* convertText(const char* text, unsigned long language)
{
    static char buffer[1024];
    size_t n = 0;
    if (text)
        for (; n < sizeof buffer - 1 && text[n]; ++n)
            buffer[n] = static_cast<char>(LCCodeConvert(static_cast<unsigned char>(text[n]), language, 0, 0) & 0xFF);
    buffer[n] = 0;
    return buffer;
}

// dst must have room for the longest result: 23 bytes with the terminator where unsigned long has
// 64 bits. Groups after the first are padded, so 1000005 gives 1,000,005.
char* CommaStr(char* dst, unsigned long n)
{
    if (!dst) return dst;
    const unsigned long m = n / 1000000, t = (n % 1000000) / 1000, u = n % 1000;
    if (m > 0)
        std::sprintf(dst, "%lu,%03lu,%03lu", m, t, u);
    else if (t > 0)
        std::sprintf(dst, "%lu,%03lu", t, u);
    else
        std::sprintf(dst, "%lu", u);
    return dst;
}

void Unimplemented(const char* type, const char* operation)
{
    std::printf(
        "WARNING: use of unimplemented function: %s:%s\n", type ? type : "C function", operation ? operation : "");
}

namespace {

// A missing bitmap counts as width 0, so measuring and drawing agree on leaving no space for it.
int WidthOf(RADBitmap* b)
{
    return (b && b->Bmp) ? b->Bmp->w : 0;
}

void Draw(RADBitmap* dst, RADBitmap* what, int x, unsigned char transparent)
{
    // A negative x must be stopped before the cast, which would turn it into a huge offset.
    if (what && what->Bmp && x >= 0) BitmapToBitmapTrans(dst, what, static_cast<unsigned long>(x), 0, transparent);
}

} // namespace

// digits holds 0 to 9 in order, with the separator at index 10 read only when commas is 1. In
// flags, the low six bits are the overlap in pixels between neighbours, 0x40 centres and 0x80
// draws from the left. The result is the final pen, so its meaning depends on the direction.
int ShowNumber(unsigned long n, RADBitmap* dst, RADBitmap** digits, unsigned char commas, unsigned char transparent,
    unsigned char flags)
{
    if (!dst || !dst->Bmp || !digits) return 0;
    char text[24];
    std::snprintf(text, sizeof text, "%lu", n);
    const int count = static_cast<int>(std::strlen(text));
    const int overlap = flags & 0x3F;
    const int W = dst->Bmp->w;
    RADBitmap* sep = commas == 1 ? digits[10] : nullptr;
    const int sepW = WidthOf(sep);
    const bool fromLeft = flags & 0x80, centre = flags & 0x40;

    int pen = W;
    if (fromLeft || centre) {
        int total = 0;
        for (int i = 0; i < count; ++i) total += WidthOf(digits[text[i] - '0']) - (i + 1 < count ? overlap : 0);
        // Seven digits take (7 - 1) / 3 = 2 separators, and three digits take none.
        if (commas == 1) total += ((count - 1) / 3) * (sepW - overlap);
        // The pen is a left edge when drawing from the left and a right edge otherwise. With W 100
        // and total 40, centring starts at 30 or 70, and 0x80 alone starts at 60.
        if (centre)
            pen = fromLeft ? (W - total) / 2 : W - (W - total) / 2;
        else
            pen = W - total;
        if (pen < 0) pen = 0;
    }

    if (!fromLeft) {
        int drawn = 0;
        for (int i = count - 1; i >= 0; --i) {
            RADBitmap* d = digits[text[i] - '0'];
            pen -= WidthOf(d);
            if (i != count - 1) pen += overlap;
            Draw(dst, d, pen, transparent);
            ++drawn;
            // The i > 0 test keeps a separator from appearing before the leading digit, as in
            // 123456.
            if (commas == 1 && drawn % 3 == 0 && i > 0) {
                pen -= sepW - overlap;
                Draw(dst, sep, pen, transparent);
            }
        }
        return pen;
    }
    for (int i = 0; i < count; ++i) {
        RADBitmap* d = digits[text[i] - '0'];
        const int w = WidthOf(d);
        // A digit that would cross the right edge is skipped without moving the pen, so a narrower
        // one after it may still be drawn.
        if (pen + w > W) continue;
        Draw(dst, d, pen, transparent);
        const int after = count - 1 - i;
        if (commas == 1 && (after == 3 || after == 6)) {
            const int sx = pen + w - overlap;
            Draw(dst, sep, sx, transparent);
            pen = sx + sepW - overlap;
        } else {
            pen += w - overlap;
        }
    }
    return pen;
}
