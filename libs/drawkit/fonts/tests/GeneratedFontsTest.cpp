#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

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
