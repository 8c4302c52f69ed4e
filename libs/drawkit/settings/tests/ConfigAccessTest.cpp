/*
 * Checks the typed config accessors on text held in memory: a test sets the current Allegro config
 * from a string, then reads or writes numbers through it. The system driver is SYSTEM_NONE, so the
 * tests need no display.
 */
#include "NVRAMImage.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

class ConfigAccess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install_allegro(SYSTEM_NONE, &errno, atexit); }
    void Use(const char* text) { set_config_data(text, int(strlen(text))); }
};

} // namespace

TEST_F(ConfigAccess, IntegerArraysReadDecimalHexAndOctal)
{
    // The prefix picks the base: 0x10 gives 16, and 010 is octal and gives 8.
    Use("[game]\nlist = 1 0x10 010 255\n");
    uint8_t u8[8] = {0};
    EXPECT_EQ(get_config_array_u8("game", "list", u8, 8), 4);
    EXPECT_EQ(u8[0], 1);
    EXPECT_EQ(u8[1], 16);
    EXPECT_EQ(u8[2], 8);
    EXPECT_EQ(u8[3], 255);
    uint32_t u32[2] = {0};
    EXPECT_EQ(get_config_array_u32("game", "list", u32, 2), 2) << "never past the capacity";
    EXPECT_EQ(u32[1], 16u);
    int none[2];
    EXPECT_EQ(get_config_array_int("game", "missing", none, 2), 0);
}

TEST_F(ConfigAccess, ArraysRoundTripAndStayWithin255Characters)
{
    Use("");
    float f[3] = {1.5f, -2.25f, 100.0f};
    set_config_array_float("s", "f", f, 3);
    float back[3] = {0};
    EXPECT_EQ(get_config_array_float("s", "f", back, 3), 3);
    EXPECT_FLOAT_EQ(back[1], -2.25f);

    uint32_t many[100];
    // At ten digits and one separator each, 23 values take 252 characters, so 100 cannot fit in
    // 255.
    for (int i = 0; i < 100; i++) many[i] = 4000000000u;
    set_config_array_u32("s", "many", many, 100);
    EXPECT_LE(strlen(get_config_string("s", "many", "")), 255u);
    uint32_t got[100];
    int n = get_config_array_u32("s", "many", got, 100);
    EXPECT_GT(n, 10);
    EXPECT_LT(n, 100);
    EXPECT_EQ(got[n - 1], 4000000000u) << "only whole values are kept";

    // 3000000000 is above the largest signed 32-bit number, so a signed conversion would change
    // it.
    set_config_u32("s", "one", 3000000000u);
    EXPECT_EQ(get_config_u32("s", "one", 7), 3000000000u);
    EXPECT_EQ(get_config_u32("s", "absent", 7), 7u);
}
