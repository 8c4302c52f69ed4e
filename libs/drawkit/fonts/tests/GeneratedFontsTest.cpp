#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FontTestEnv.h"
#include "Fonts.h"
#include "Graphics.h"
#include "Languages.h"
#include "NVRAMImage.h"
#include "RADBitmap.h"

namespace {

const char* const kSharedFonts[] = {"b28x28", "b24x24", "12x16", "frutgr49", "mary49", "frutgr19", "18x18w", "20x20w",
    "16x16w", "radio14", "radio22", "serpb20", "aoblk22", "soop23", "funhse49", "jumble", "18x18w2", "digital",
    "radio30", "sgnptr23", "spn21", "ms16x16"};

class GeneratedFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The machine step itself, with the built generator beside it.
        std::string bin = FONTGEN;
        bin = bin.substr(0, bin.rfind('/'));
        const std::string cmd = "sh " + std::string(FONT_STEP) + " '" + font_test::Root() + "' '" + bin + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(GeneratedFonts, EverySharedFontLoadsAndDrawsText)
{
    NVRAMData.CurrentLanguage = 1;
    for (const char* name : kSharedFonts) {
        BmpFont font(0, 0, nullptr, 214);
        char file[32];
        std::snprintf(file, sizeof file, "%s", name);
        font.LoadSmackedFont(file, nullptr, 0);
        ASSERT_TRUE(font.Loaded()) << name;
        EXPECT_GT(font.Height(), 10) << name;
        // Letters, digits, a Latin-1 letter and the extra Cyrillic letters all have ink.
        const struct {
            const char* text;
            unsigned long language;
        } texts[] = {{"Ag", 1}, {"09", 1}, {"\xC9", 1}, {"\xC6\xDF", 0x80000}, {"\xD0", 0x40000}, {"\xC1", 0x40}};
        for (const auto& t : texts) {
            font.FindSmackTextBmpSize(t.text, 0, 0, 0, t.language, 0);
            EXPECT_GT(font.LastWidth, 4) << name << " " << t.text;
        }
        RADBitmap* bmp = font.CreateSmackTextBmp("Hello", 0, 0, 0, 1, 0);
        ASSERT_NE(bmp, nullptr);
        EXPECT_GT(bmp->Bmp->w, 20) << name;
        freeframe(bmp);
    }
}

TEST_F(GeneratedFonts, TrueTypeFilesAreInstalledBesideThem)
{
    TrueTypeFont f("DejaVuSans-Bold.ttf", 18, true);
    EXPECT_GT(f.Height(), 10);
}

TEST_F(GeneratedFonts, KeyboardFontHoldsOnlyTheKeyboardCharacters)
{
    NVRAMData.CurrentLanguage = 1;
    Load_KBFont();
    BmpFont* kb = KGraphics::Fonts[8];
    ASSERT_NE(kb, nullptr);
    EXPECT_TRUE(kb->Loaded());
    EXPECT_NE(kb->Glyphs['Q' - 1], nullptr);
    EXPECT_NE(kb->Glyphs['7' - 1], nullptr);
    EXPECT_NE(kb->Glyphs['~' - 1], nullptr);
    EXPECT_EQ(kb->Glyphs[0xE9 - 1], nullptr); // not on the English keyboard
    delete kb;
    KGraphics::Fonts[8] = nullptr;
}

} // namespace

namespace {

// The letters of a text as the font lays them side by side: letter i is the
// pixels the text up to it shows that the text before it does not (the
// pen runs left to right, and trimming cuts only the right end), each kept
// where it is at least half covered, as the text check counts letters.
struct LaidLetter {
    int left = 1 << 20, right = -1;
    std::vector<std::pair<int, int>> ink;
};
std::vector<LaidLetter> LayLetters(BmpFont& font, const std::string& text, unsigned long language)
{
    std::vector<LaidLetter> letters;
    std::vector<std::vector<uint8_t>> before;
    for (size_t n = 1; n <= text.size(); ++n) {
        if (text[n - 1] == ' ') continue;
        RADBitmap* b = font.CreateSmackTextBmp(text.substr(0, n).c_str(), 0, 0, 0, language, 0);
        if (!b) return letters;
        std::vector<std::vector<uint8_t>> now(size_t(b->Bmp->h), std::vector<uint8_t>(size_t(b->Bmp->w)));
        LaidLetter letter;
        for (int y = 0; y < b->Bmp->h; ++y)
            for (int x = 0; x < b->Bmp->w; ++x) {
                const uint8_t v = b->Bmp->line[y][x];
                now[size_t(y)][size_t(x)] = v;
                const bool was = size_t(y) < before.size() && size_t(x) < before[size_t(y)].size()
                    && before[size_t(y)][size_t(x)] == v;
                if (was || (v & 63) < 32) continue;
                letter.ink.push_back({x, y});
                letter.left = std::min(letter.left, x);
                letter.right = std::max(letter.right, x);
            }
        freeframe(b);
        before = now;
        letters.push_back(letter);
    }
    return letters;
}

// What spoils the letters of a text: two whose ink meets (or stands side by
// side with no clear pixel between, across a corner too), or one tucked
// under the letter before it by more than a third of the narrower's width
// (the colon of "7:00" inside the 7). Empty when none does.
std::string LettersRunTogether(const std::string& text, const std::vector<LaidLetter>& letters)
{
    std::string nonBlank;
    for (char c : text)
        if (c != ' ') nonBlank += c;
    for (size_t i = 1; i < letters.size() && i < nonBlank.size(); ++i) {
        const LaidLetter &a = letters[i - 1], &b = letters[i];
        const std::string pair = "\"" + nonBlank.substr(i - 1, 2) + "\"";
        for (const auto& p : b.ink)
            for (size_t j = 0; j < i; ++j)
                for (const auto& q : letters[j].ink)
                    if (std::abs(p.first - q.first) <= 1 && std::abs(p.second - q.second) <= 1)
                        return pair + " touch at " + std::to_string(p.first) + "," + std::to_string(p.second);
        if (a.right < 0 || b.right < 0) continue;
        const int narrower = std::min(a.right - a.left, b.right - b.left) + 1;
        const int tucked = a.right - b.left + 1;
        if (3 * tucked > narrower && tucked > 1)
            return pair + ": the second stands " + std::to_string(tucked) + " columns inside the first";
    }
    return "";
}

} // namespace

// The winners pictures (kerning on, letters drawn with no spacing of their
// own) and the name entry (letters in cells of 31 pixels): no two letters
// of a text meet, and none tucks under the one before it, in English,
// German and French.
TEST_F(GeneratedFonts, NoTwoLettersOfATextRunTogether)
{
    const struct {
        const char* font;
        bool kern;
        int mono;
        const char* text;
        unsigned long language;
    } cases[] = {
        {"18x18w", true, 0, "STARTED:", 1},
        {"18x18w", true, 0, "ENDS:", 1},
        {"18x18w", true, 0, "Dec 17, 7:00am", 1},
        {"18x18w", true, 0, "LAST UPDATE:", 1},
        {"18x18w", true, 0, "GESTARTET:", 2},
        {"18x18w", true, 0, "ENDET:", 2},
        {"18x18w", true, 0, "17 Dez, 19:00", 2},
        {"18x18w", true, 0, "MIS A JOUR:", 4},
        {"18x18w", true, 0, "COMMENCE:", 4},
        {"18x18w", true, 0, "AVATAR 12,345.60", 1},
        {"frutgr49", false, 31, "WWWW", 1},
        {"frutgr49", false, 31, "WMWMW", 1},
        {"frutgr49", false, 31, "MWMW", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " \"" + c.text + "\"");
        NVRAMData.CurrentLanguage = c.language;
        BmpFont font(0, 0, nullptr, 214);
        char file[32];
        std::snprintf(file, sizeof file, "%s", c.font);
        font.LoadSmackedFont(file, nullptr, 0);
        ASSERT_TRUE(font.Loaded());
        if (c.kern) font.SmackKernOn();
        font.SetCharSpacing(4);
        if (c.mono) font.MonoSpaceOn(static_cast<unsigned char>(c.mono));
        const std::vector<LaidLetter> letters = LayLetters(font, c.text, c.language);
        EXPECT_EQ(LettersRunTogether(c.text, letters), "");
    }
    NVRAMData.CurrentLanguage = 1;
}
