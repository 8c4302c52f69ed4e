// The price, coin and high-score texts and the code entry's arithmetic,
// without a world: the settings image is filled by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CoreGlobals.h"
#include "NVRAMImage.h"
#include "PriceTexts.h"

namespace {

using namespace PriceTexts;

// A format is used as given when its one number field is %d; a doubled percent sign prints as one,
// so "100%% %d" with 1.5 gives "100% 1.5". The other formats here, with %s, %n or a %%d before the
// field, are dropped for the dollar form, which keeps the amount and its decimals.
TEST(PriceTexts, MoneyTextFallsBackToDollarsForAFormatItCannotTrust)
{
    struct {
        const char* format;
        double amount;
        int decimals;
        const char* text;
    } cases[] = {
        {"&#36;%d", 0.5, 2, "&#36;0.50"}, {"%d&#8364;", 16, 0, "16&#8364;"}, {"100%% %d", 1.5, 1, "100% 1.5"},
        {"%s", 0.5, 2, "&#36;0.50"}, {"%n%d", 0.5, 2, "&#36;0.50"},
        {"%%d%d", 0.5, 2, "&#36;0.50"}, // the float form would replace the wrong "%d"
    };
    for (const auto& c : cases) {
        char out[64];
        MoneyText(out, sizeof out, c.format, 28, c.amount, c.decimals);
        EXPECT_STREQ(out, c.text) << c.format;
    }
}

// Channel() writes one coin channel straight into the global settings image, where CoinPriceLine
// reads it, so a case has to set its channel before asking for the line.
class CoinLines : public ::testing::Test {
protected:
    void Channel(int c, const char* type, uint16_t value, uint8_t coins, uint8_t credits)
    {
        // Clearing the whole field first keeps the tail of a longer type from an earlier case out
        // of a shorter one.
        std::memset(NVRAMData.ChannelCurrencyType[c], 0, sizeof NVRAMData.ChannelCurrencyType[c]);
        // The copy is cut at the field size and adds no terminator, so a type as long as the field
        // leaves no zero byte in it.
        std::memcpy(NVRAMData.ChannelCurrencyType[c], type,
            std::min(std::strlen(type), sizeof NVRAMData.ChannelCurrencyType[c]));
        NVRAMData.ChannelCurrencyValue[c] = value;
        NVRAMData.ChannelCoins[c] = coins;
        NVRAMData.ChannelCredits[c] = credits;
    }
    testsupport::CoreGlobalsGuard globals_;
};

// The channel value is a code and not the amount: 10 shows as 1, 11 as 2 and 25 as 16. The "N X"
// prefix appears for more than one coin, and credits are padded to two places.
TEST_F(CoinLines, EachChannelShowsItsCoinsMoneyAndCredits)
{
    struct {
        const char* type;
        uint16_t value;
        uint8_t coins, credits;
        const char* line;
    } cases[] = {
        {"$%d", 10, 1, 4, "&#36;1 =  4 CR"}, {"$%d", 5, 2, 1, "2 X &#36;0.5 =  1 CR"},
        {"$%d", 25, 1, 12, "&#36;16 = 12 CR"}, {"%dFr", 11, 3, 9, "3 X 2Fr =  9 CR"},
        {"$%d", 10, 0, 4, " "}, // no coins: channel not used
        {"$%d", 0, 1, 4, " "},  // no value
        {"", 10, 1, 4, " "},    // no currency
        {"%s%d", 10, 1, 4, "&#36;1 =  4 CR"},
        {"%d%d%d%d", 10, 1, 4, "&#36;1 =  4 CR"}, // fills the field, no end inside it
    };
    for (const auto& c : cases) {
        Channel(2, c.type, c.value, c.coins, c.credits);
        char out[128];
        CoinPriceLine(out, sizeof out, 2);
        EXPECT_STREQ(out, c.line) << c.type << " " << c.value;
    }
    // The old content proves that the blank is really written and the buffer not just left alone.
    char out[16] = "stale";
    CoinPriceLine(out, sizeof out, 6);
    EXPECT_STREQ(out, " ") << "a channel the board does not have";
}

// For the category numbers 3 and 33 the first entries of the tables compete: 700 in table 6 beats
// 500 in table 1, while the 9000 in table 4 does not count.
TEST_F(CoinLines, BestHighScoreOfTheCategoryGamesSkipsTableFour)
{
    auto entry = [](HScores& e, const char* name, uint32_t score) {
        std::memset(&e, 0, sizeof e);
        std::strncpy(e.Name, name, sizeof e.Name);
        e.Score = score;
    };
    // All seven first entries start at score 0, so the entries planted below decide the result.
    for (int t = 0; t < 7; ++t) entry(NVRAMData.CatHiScores3[t][0], "NOBODY", 0);
    entry(NVRAMData.CatHiScores3[1][0], "ANNA", 500);
    entry(NVRAMData.CatHiScores3[4][0], "SKIPPED", 9000);
    entry(NVRAMData.CatHiScores3[6][0], "BORIS", 700);
    const HScores* best = BestHighScore(3);
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(best->Name, "BORIS");
    EXPECT_EQ(best->Score, 700u);

    for (int t = 0; t < 7; ++t) entry(NVRAMData.CatHiScores33[t][0], "", 0);
    // The score ties with the other tables at 0; the name alone tells which entry came back.
    entry(NVRAMData.CatHiScores33[0][0], "FIRST", 0);
    EXPECT_STREQ(BestHighScore(33)->Name, "FIRST") << "all empty: table 0's entry";

    entry(NVRAMData.HiScores[12][0], "CARLA", 42);
    // Comparing addresses shows that the result points into the settings image and is no copy. The
    // slot count itself is the first number out of range and gives null.
    EXPECT_EQ(BestHighScore(12), &NVRAMData.HiScores[12][0]);
    EXPECT_EQ(BestHighScore(NVRAM_GAME_SLOTS), nullptr);
}

// CodePlace gives the largest power of ten not above the value, so 2651 / 1000 yields the leading
// digit 2. Zero gives 1, which keeps such a division valid.
TEST(PriceTexts, CodePlaceAndWrapSafeLockout)
{
    EXPECT_EQ(CodePlace(5), 1);
    EXPECT_EQ(CodePlace(2651), 1000);
    EXPECT_EQ(CodePlace(999999), 100000);
    EXPECT_EQ(CodePlace(0), 1);

    // The arguments are the current time and the end of the lockout; reaching the end exactly
    // already counts as over.
    EXPECT_FALSE(LockoutOver(1000, 61000));
    EXPECT_TRUE(LockoutOver(61000, 61000));
    // Locked shortly before the clock wraps: still locked just after it.
    EXPECT_FALSE(LockoutOver(5, 0xFFFFFF00u + 60000u));
    // The 32-bit sum wraps to 59744, so time 5 is 59739 before the end and 60000 is 256 past it.
    EXPECT_TRUE(LockoutOver(60000, 0xFFFFFF00u + 60000u));
}

} // namespace
