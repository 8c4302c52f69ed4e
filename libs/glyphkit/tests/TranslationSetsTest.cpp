// The translation sets the machine installs ("setup" for the operator
// screens, "vbb" for the advert editor) read without a bad line and answer
// in their languages; a text they lack is not found.
#include <gtest/gtest.h>

#include "Translations.h"

namespace {

TEST(GlyphTranslationSets, InstalledSetsReadCleanlyAndTranslate)
{
    struct Case {
        const char* set;
        unsigned int language;
        const char* english;
        const char* expected; // null: not found
    } cases[] = {
        {"setup", 2, "YES", "JA"},
        {"setup", 8, "Do you want to exit?", "Voulez-vous quitter le menu ?"},
        {"setup", 1, "YES", nullptr},
        {"setup", 2, "MAYBE", nullptr},
        {"vbb", 2, "FONT", "SCHRIFT"},
        {"vbb", 8, "CLEAR", "EFFACER"},
    };
    for (const Case& c : cases) {
        glyphkit::Translations set;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(set.LoadFile(std::string(KORBA_SOURCE_DIR) + "/libs/glyphkit/translations/" + c.set + ".txt"));
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.set;
        const char* found = set.Find(c.language, c.english);
        if (c.expected)
            EXPECT_STREQ(c.expected, found) << c.set << " " << c.english;
        else
            EXPECT_EQ(nullptr, found) << c.set << " " << c.english;
    }
}

} // namespace
