#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FontTestEnv.h"
#include "Formatting.h"
#include "NVRAMImage.h"
#include "RADBitmap.h"

namespace {

TEST(CommaStr, WritesThousandsSeparators)
{
    const struct {
        unsigned long n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {12345678, "12,345,678"},
        {4294967295UL, "4294,967,295"},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_STREQ(CommaStr(buf, c.n), c.text) << c.n;
    }
}

struct CodeCase {
    unsigned char byte;
    unsigned long language;
    unsigned char lowerRussian, lowerGreek;
    unsigned short code; // expected code; the slot is code - 1
};

TEST(LCCodeConvert, MapsBytesOfEachLanguage)
{
    NVRAMData.CurrentLanguage = 1;
    const CodeCase cases[] = {
        {'A', 1, 0, 0, 0x41}, {' ', 1, 0, 0, 0x20}, {0x92, 1, 0, 0, 0x27}, // right quote draws the apostrophe
        {0xB4, 2, 0, 0, 0x27}, {0x92, 0x40, 0, 0, 0x92},                   // ... except in Greek
        {0x99, 1, 0, 0, 0x9B},                                             // trade mark
        {0xC4, 0xFFFFFFFFUL, 0, 0, 0x104}, {0xD7, 0xFFFFFFFFUL, 0, 0, 0x117}, {0xC1, 0x40, 0, 0, 0x101}, // Greek Alpha
        {0xE1, 0x40, 0, 0, 0x101}, // small alpha drawn as the capital without lower case
        {0xE1, 0x40, 0, 1, 7},     // ... and as its own glyph with it
        {0xDC, 0x40, 0, 0, 0xB3},  // accented small alpha -> accented capital
        {0xDB, 0x40, 0, 0, 0xAF}, {0xFB, 0x40, 0, 1, 0x99}, {0xC0, 0x80000, 0, 0, 0x11A}, // Cyrillic A
        {0xE0, 0x80000, 0, 0, 0x11A},                                                     // small a without lower case
        {0xE0, 0x80000, 1, 0, 0x149}, {0xB8, 0x80000, 0, 0, 0x120},                       // yo
        {0xB8, 0x80000, 1, 0, 0x14F}, {0xDF, 0x80000, 0, 0, 0x13A}, {0xFF, 0x80000, 1, 0, 0x169},
        {0xC8, 0x400, 0, 0, 0x13B}, {0xF9, 0x8000, 0, 0, 0x145}, {0xFD, 0x40000, 0, 0, 0x69},
        {0xE6, 0x1000, 0, 0, 0x16A}, {0xFB, 0x4000, 0, 0, 0xA4}, {0xE6, 1, 0, 0, 0xE6}, // plain Latin-1 elsewhere
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(LCCodeConvert(c.byte, c.language, c.lowerRussian, c.lowerGreek), c.code - 1)
            << std::hex << int(c.byte) << " lang " << c.language;
}

TEST(LCCodeConvert, DanishMachineTakesPrecedenceOverHungarian)
{
    NVRAMData.CurrentLanguage = 0x800;
    EXPECT_EQ(LCCodeConvert(0xF8, 0x4000, 0, 0), 0x16B - 1);
    EXPECT_EQ(LCCodeConvert(0xFB, 0x4000, 0, 0), 0xFB - 1); // no Hungarian mapping
    NVRAMData.CurrentLanguage = 1;
    EXPECT_EQ(LCCodeConvert(0xFB, 0x4000, 0, 0), 0xA4 - 1);
}

TEST(ConvertText, KeepsTheFirst1023BytesConverted)
{
    std::string text(2000, 'B');
    const char* out = convertText(text.c_str(), 1);
    EXPECT_EQ(std::strlen(out), 1023u);
    EXPECT_EQ(out[0], 'A');                                                         // slot of 'B'
    EXPECT_STREQ(convertText("\xC0", 0x80000), std::string(1, char(0x19)).c_str()); // low byte of 0x119
}

TEST(Unimplemented, NamesTheTypeOrCFunction)
{
    testing::internal::CaptureStdout();
    Unimplemented(nullptr, "Thing");
    Unimplemented("TrueTypeFont", "Other");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "WARNING: use of unimplemented function: C function:Thing\n"
        "WARNING: use of unimplemented function: TrueTypeFont:Other\n");
}

// Digits 4 pixels wide, filled with value 10 + digit; the separator 2 wide
// with value 30.
struct Digits {
    RADBitmap* d[11];
    Digits()
    {
        for (int i = 0; i < 11; ++i) {
            d[i] = allocframe(i == 10 ? 2 : 4, 3, 8);
            BitmapClear(d[i], static_cast<unsigned char>(i == 10 ? 30 : 10 + i));
        }
    }
    ~Digits()
    {
        for (RADBitmap* b : d) freeframe(b);
    }
};

std::string Row(RADBitmap* b)
{
    std::string s;
    for (int x = 0; x < b->Bmp->w; ++x) {
        const int v = b->Bmp->line[0][x];
        s += v == 0 ? '.' : v == 30 ? ',' : char('0' + v - 10);
    }
    return s;
}

TEST(ShowNumber, DrawsFromTheRightWithSeparators)
{
    Digits digits;
    RADBitmap* dst = allocframe(40, 3, 8);
    BitmapClear(dst, 0);
    const int pen = ShowNumber(1234567, dst, digits.d, 1, 0, 0);
    EXPECT_EQ(Row(dst), "........1111,,222233334444,,555566667777");
    // 7 digits and 2 separators end against the right edge.
    EXPECT_EQ(pen, 40 - 7 * 4 - 2 * 2);
    freeframe(dst);
}

TEST(ShowNumber, DrawsFromTheLeftAndCentres)
{
    Digits digits;
    RADBitmap* dst = allocframe(20, 3, 8);
    BitmapClear(dst, 0);
    // From the left alone still starts at W - total: the number ends at the edge.
    EXPECT_EQ(ShowNumber(1234, dst, digits.d, 1, 0, 0x80), 20);
    EXPECT_EQ(Row(dst), "..1111,,222233334444");
    BitmapClear(dst, 0);
    ShowNumber(12, dst, digits.d, 0, 0, 0x80 | 0x40);
    EXPECT_EQ(Row(dst), "......11112222......");
    freeframe(dst);
}

TEST(ShowNumber, OverlapMovesDigitsTogether)
{
    Digits digits;
    RADBitmap* dst = allocframe(12, 3, 8);
    BitmapClear(dst, 0);
    ShowNumber(12, dst, digits.d, 0, 0, 1);
    EXPECT_EQ(Row(dst), ".....1111222");
    freeframe(dst);
}

} // namespace
