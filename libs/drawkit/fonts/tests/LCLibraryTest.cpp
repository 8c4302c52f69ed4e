// Asset library folders: the index file read line by line, item counts, and
// items loaded as images and animations; bad folders, indexes and names are
// refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FontTestEnv.h"
#include "LCLibrary.h"
#include "RADBitmap.h"

namespace {

using font_test::FontsDir;

// A library folder under the fonts location (kind 4) with this index.
std::string MakeLibrary(const std::string& name, const std::string& index, bool withIndex = true)
{
    const std::string dir = FontsDir() + "/" + name;
    // Removing the folder first keeps an index or an FLC left by an earlier test out of this one.
    // It matters for "noindex", which must have no THEFILES.DAT at all.
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    if (withIndex) {
        // Binary mode writes the bytes as given, so the carriage return and 0xE9 cases reach the
        // reader unchanged.
        FILE* f = std::fopen((dir + "/THEFILES.DAT").c_str(), "wb");
        std::fwrite(index.data(), 1, index.size(), f);
        std::fclose(f);
    }
    return dir;
}

// OpenLibrary takes a char*, so the tests pass the string's own buffer. The pointer holds only
// while the string lives and keeps its size. For an empty string it points at the terminating
// zero, which lets "" be passed too.
char* C(std::string& s)
{
    return &s[0];
}

TEST(LCLibrary, IndexLinesGiveNamesAndCount)
{
    // The expected count is two less than the number of lines, and not below zero: five lines give
    // 3, one line gives 0. The item index is not held to that count, so item 4 of the five lines
    // is still "e". The 50-letter line is taken in pieces of 39 characters, which makes item 1 the
    // remaining 11.
    struct Case {
        const char* what;
        std::string index;
        int count;
        int item;
        const char* name; // null: refused
    } cases[] = {
        {"five lines", "a\nb\nc\nd\ne\n", 3, 4, "e"},
        {"past the end leaves the last line", "a\nb\nc\nd\n", 2, 10, "d"},
        {"carriage return", "one\r\ntwo\r\nx\r\n", 1, 1, "two"},
        {"byte 0xE9 cuts the name", "caf\xE9.flc\n", 0, 0, "caf"},
        {"39 characters a read", std::string(50, 'n') + "\n", 0, 1, "nnnnnnnnnnn"},
        {"empty file", "", 0, 0, ""},
    };
    for (Case& c : cases) {
        MakeLibrary("lib", c.index);
        LCLibraryClass lib;
        std::string name = "lib";
        ASSERT_NE(lib.OpenLibrary(C(name), 4), nullptr) << c.what;
        EXPECT_EQ(std::string(lib.Folder), FontsDir() + "/lib/") << c.what;
        EXPECT_EQ(lib.GetNumItemsInFile(), c.count) << c.what;
        const char* got = lib.GetLibStringByIndex(c.item);
        if (c.name) {
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_STREQ(got, c.name) << c.what;
        } else {
            EXPECT_EQ(got, nullptr) << c.what;
        }
    }
}

TEST(LCLibrary, ItemsLoadAsImageAndAnimation)
{
    // Five lines, the last one empty, so the count below is 3. Item 0 is named without an
    // extension and item 1 with one, and both must find their .flc file.
    const std::string dir = MakeLibrary("art", "blank\nstripes.flc\nmissing\nend\n\n");
    ASSERT_TRUE(font_test::WriteFlc(dir + "/blank.flc", 4, 3, 2, [](int, int, int) { return 1; }));
    ASSERT_TRUE(font_test::WriteFlc(dir + "/stripes.flc", 6, 5, 3, [](int f, int x, int) { return f * 10 + x; }));
    LCLibraryClass lib;
    std::string name = "art";
    ASSERT_NE(lib.OpenLibrary(C(name), 4), nullptr);
    EXPECT_EQ(lib.GetNumItemsInFile(), 3);
    RADBitmap* b = lib.ExplodeLibBitmap(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(BitmapWidth(b), 6u);
    // Frame 1 at x = 4 holds 1 * 10 + 4 = 14. Frame 2 would give 24, so the value also tells which
    // frame was loaded.
    EXPECT_EQ(BitmapGetPixel(b, 4, 2), 14) << "the first frame";
    EXPECT_EQ(b->Pal[14].b, font_test::TestPalette(14).b);
    freeframe(b);
    KSmack* h = lib.ExplodeLibAnim(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(AnimationFrames(h), 2u);
    EXPECT_EQ(AnimationWidth(h), 4u);
    AnimationClose(h);
    // An index naming an absent file loads nothing.
    EXPECT_EQ(lib.ExplodeLibBitmap(2), nullptr);
    EXPECT_EQ(lib.ExplodeLibAnim(2), nullptr);
    EXPECT_EQ(lib.ExplodeLibBitmap(-1), nullptr);
}

TEST(LCLibrary, BadFoldersIndexesAndNamesAreRefused)
{
    LCLibraryClass lib;
    // One object takes all four names, so each refusal must leave Folder empty as well as return
    // null.
    for (std::string bad : {"../fonts", "a/b", "..", ""}) {
        EXPECT_EQ(lib.OpenLibrary(C(bad), 4), nullptr) << bad;
        EXPECT_STREQ(lib.Folder, "") << bad;
    }
    // A folder that is not there is still the library's folder: it simply
    // holds no items.
    std::string absent = "nowhere";
    EXPECT_EQ(lib.OpenLibrary(C(absent), 4), lib.Folder);
    EXPECT_EQ(std::string(lib.Folder), FontsDir() + "/nowhere/");
    EXPECT_EQ(lib.GetNumItemsInFile(), 0);
    EXPECT_EQ(lib.GetLibStringByIndex(0), nullptr);

    MakeLibrary("noindex", "", false);
    std::string noindex = "noindex";
    ASSERT_NE(lib.OpenLibrary(C(noindex), 4), nullptr);
    EXPECT_EQ(lib.GetNumItemsInFile(), 0);
    EXPECT_EQ(lib.GetLibStringByIndex(0), nullptr);
    EXPECT_EQ(lib.ExplodeLibBitmap(0), nullptr);
    EXPECT_EQ(lib.ExplodeLibAnim(0), nullptr);

    // Item names that would leave the folder are not loaded, even when the
    // file they name exists.
    const std::string dir = MakeLibrary("escape", "../escape/real\nsub/real\n\nreal\n");
    ASSERT_TRUE(font_test::WriteFlc(dir + "/real.flc", 4, 3, 1, [](int, int, int) { return 2; }));
    std::string escape = "escape";
    ASSERT_NE(lib.OpenLibrary(C(escape), 4), nullptr);
    // The first name leads back to the real.flc written above, so only the check of the name can
    // refuse it. Item 2 is the empty line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lib.ExplodeLibBitmap(i), nullptr) << i;
        EXPECT_EQ(lib.ExplodeLibAnim(i), nullptr) << i;
    }
    // Four lines count as 2 items, yet index 3 loads: the count does not limit which line can be
    // asked for.
    RADBitmap* ok = lib.ExplodeLibBitmap(3);
    EXPECT_NE(ok, nullptr);
    if (ok) freeframe(ok);
}

} // namespace
