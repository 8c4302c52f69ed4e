/*
 * Tests how a play is priced, charged and booked, and how money formats and the partial credit
 * deadline behave. The charging tests set credits and options in the global NVRAMData, call the
 * routine, then read back the image and, where saving matters, the settings file. The fixture
 * clears the image and prices two games before each test; the format and deadline tests at the end
 * need no machine.
 */
#include "CoreGlobals.h"
#include "Credits.h"
#include "NVRAMImage.h"
#include "TestMachine.h"
#include "cabkit.h"
#include "kglob.h"

#include <allegro.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

class Charging : public TestMachine {
protected:
    void SetUp() override
    {
        TestMachine::SetUp();
        NVClear();
        // Game 7 costs two credits a player and game 8 nothing; the cost cases below rely on these
        // prices.
        KGlob.Games[7].Price = 2;
        KGlob.Games[8].Price = 0;
    }
    std::vector<uint8_t> SavedFile() const { return ReadFile(Path("/var/config/nvram.dat")); }
};

} // namespace

TEST_F(Charging, PriceTimesPlayersMustFitTheCredits)
{
    struct {
        uint16_t credits;
        int players;
        int game;
        uint8_t freePlay;
        bool ok;
    } cases[] = {
        {3, 2, 7, 0, false}, {4, 2, 7, 0, true}, {0, 1, 7, 1, true}, {0, 4, 8, 0, true}, // a free game
        {65535, 4, 7, 0, true}, {10, -1, 7, 0, false}, {10, 1, 300, 0, false},           // no such game
    };
    // Two players of game 7 need 2 * 2 = 4 credits, so 3 are refused and 4 pass. Free play passes
    // with none, and a negative player count is refused whatever is held.
    for (auto& c : cases) {
        NVRAMData.Credits = c.credits;
        NVRAMData.Options[OptFreePlay] = c.freePlay;
        EXPECT_EQ(GameCostValidate(c.players, c.game), c.ok)
            << c.credits << " credits, " << c.players << " players, game " << c.game;
    }
}

TEST_F(Charging, ChargeAndBookingFollowThePlayKind)
{
    // A paid charge larger than the credits stops at zero but is booked in full: 1 held, cost 3,
    // leaves 0 and books 3. Free play takes nothing and books the cost to the game and the free
    // play books. Tournament and free replay take the cost and book nothing; a free replay under
    // free play does neither.
    struct Case {
        const char* what;
        uint8_t freePlay, tournament, bonus;
        uint16_t credits;
        uint8_t cost;
        uint16_t wantCredits;
        uint32_t wantGameLife, wantFreeCurrent;
    } cases[] = {
        {"paid", 0, 0, 0, 4, 4, 0, 4, 0},
        {"more than held", 0, 0, 0, 1, 3, 0, 3, 0},
        {"free play", 1, 0, 0, 1, 2, 1, 2, 2},
        {"tournament", 0, 1, 0, 5, 2, 3, 0, 0},
        {"free replay", 0, 0, 1, 5, 2, 3, 0, 0},
        {"free replay under free play", 1, 0, 1, 5, 2, 5, 0, 0},
    };
    for (const Case& c : cases) {
        // The wanted books are for one charge alone, so they must start at zero; otherwise the 4
        // of the first case would be added to the 3 of the second.
        testsupport::ResetCoreGlobals();
        NVRAMData.Options[OptFreePlay] = c.freePlay;
        KGlob.TournamentGame = c.tournament;
        BonusPlay = c.bonus;
        NVRAMData.Credits = c.credits;
        UseCredits(c.cost, 7);
        EXPECT_EQ(NVRAMData.Credits, c.wantCredits) << c.what;
        EXPECT_EQ(NVRAMData.Games[7].LifeCredits, c.wantGameLife) << c.what;
        EXPECT_EQ(NVRAMData.Games[7].CurrCredits, c.wantGameLife) << c.what;
        EXPECT_EQ(NVRAMData.FreePlayCreditsCurrent, c.wantFreeCurrent) << c.what;
        EXPECT_EQ(NVRAMData.FreePlayCreditsLifetime, c.wantFreeCurrent) << c.what;
        // Byte 32 of the file is the low byte of the credit counter.
        EXPECT_EQ(SavedFile()[32], uint8_t(NVRAMData.Credits)) << c.what << ": saved at once";
    }
}

TEST_F(Charging, GameCounterWrapsInTwelveBitsKeepingTheTopNibble)
{
    // The low twelve bits count: 4095 + 3 = 4098, which wraps to 2, while the top nibble 0xA
    // stays. The 32-bit lifetime book wraps as a whole, from 0xFFFFFFFF to 2.
    NVRAMData.Games[7].CurrCredits = 0xA000 | 4095;
    NVRAMData.Games[7].LifeCredits = 0xFFFFFFFF;
    NVRAMData.Credits = 10;
    UseCredits(3, 7);
    EXPECT_EQ(NVRAMData.Games[7].CurrCredits, 0xA002);
    EXPECT_EQ(NVRAMData.Games[7].LifeCredits, 2u);
}

TEST_F(Charging, ZeroCostIsNotSaved)
{
    // The 9 is set in memory only, so a file byte still at 0 shows that the call wrote nothing.
    NVRAMData.Credits = 9;
    UseCredits(0, 7);
    EXPECT_EQ(SavedFile()[32], 0);
}

TEST_F(Charging, CoinsArrivingDuringChargesAreNeverLost)
{
    // The charges take 300 at most, so the counter never reaches the floor at zero, which could
    // hide a lost update. The sum must be 1000 + 3000 - 300 = 3700.
    NVRAMData.Credits = 1000;
    const int charges = 150;
    const unsigned coins = 3000;
    std::atomic<bool> go{false};
    std::thread board([&] {
        // Spinning until the flag is set makes the coins overlap the charges instead of finishing
        // before them.
        while (!go.load()) { }
        for (unsigned i = 0; i < coins; i++) CabAddCredits(1);
    });
    go = true;
    for (int i = 0; i < charges; i++) UseCredits(2, 7);
    board.join();
    EXPECT_EQ(NVRAMData.Credits, 1000 + coins - 2 * charges);
}

TEST_F(Charging, MoneyFormatsBecomeEntityForms)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"$%d", "&#36;%d"},
        {"%d\xA2", "%d&#162;"},
        {"DM%d", "DM%d"},
        {"\xA3%d", "&#163;%d"},
        {"%d\x06", "%d&#8364;"},
        {"\x06%d", "&#8364;%d"},
        {"kr %d", "kr %d"},
        {"$%d ", "$%d "},
    };
    // A currency sign is replaced at the very start or end only: "$%d " with its trailing blank
    // comes back unchanged. Byte 0x06 stands for the euro sign here.
    for (auto& c : cases) {
        char out[64];
        EXPECT_TRUE(Lib_GetUnicodeCT(c.in, out));
        EXPECT_STREQ(out, c.out);
    }
    char out[8] = "same";
    EXPECT_FALSE(Lib_GetUnicodeCT(nullptr, out));
    EXPECT_STREQ(out, "same");
    EXPECT_FALSE(Lib_GetUnicodeCT("$%d", nullptr));
}

TEST_F(Charging, IntegerPlaceholderBecomesAFloatOne)
{
    char out[2048];
    // The last argument becomes the number of decimals, and only the first %d is replaced.
    EXPECT_TRUE(Lib_DescIntToFloat("\xA3%d", out, 2));
    EXPECT_STREQ(out, "\xA3%.2f");
    EXPECT_TRUE(Lib_DescIntToFloat("%d%d", out, 0));
    EXPECT_STREQ(out, "%.0f%d");
    EXPECT_FALSE(Lib_DescIntToFloat("no number", out, 2));
    EXPECT_STREQ(out, "no number");
    std::string huge(5000, 'a');
    // The number lies behind 5000 letters, so the cut at 1023 characters drops it and the call
    // reports false.
    huge += "%d";
    EXPECT_FALSE(Lib_DescIntToFloat(huge.c_str(), out, 2)); // beyond 1,023 characters
    EXPECT_EQ(strlen(out), 1023u);
}

TEST(MoneyFormats, OnlyBoundedFormatsWithOneIntegerConversionAreUsed)
{
    struct {
        const char* format;
        bool usable;
    } cases[] = {
        {"&#36;%d", true},
        {"%dFr", true},
        {"100%% %d", true},
        {"%d%d", false},  // two conversions, one number
        {"%s", false},    // a string read from the stack
        {"%n%d", false},  // a write through the stack
        {"%5d", false},   // flags change what the float form replaces
        {"%%d", false},   // no conversion at all
        {"%%d%d", false}, // the float form would replace the literal "%d"
        {"%d%", false},   // a lone '%' at the end
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Lib_MoneyFormatUsable(c.format, 28), c.usable) << c.format;
    EXPECT_FALSE(Lib_MoneyFormatUsable(nullptr, 28));

    char unterminated[8];
    // All eight bytes are filled without a terminator, so the check must stop at the field size it
    // is given.
    std::memcpy(unterminated, "$%dxxxxx", 8);
    EXPECT_FALSE(Lib_MoneyFormatUsable(unterminated, sizeof unterminated)) << "no end inside its field";
}

TEST(PartialCredits, DeadlineSurvivesTheClockWrap)
{
    struct {
        uint32_t now, changed;
        bool due;
    } cases[] = {
        {20000, 1000, true},
        {16000, 1000, false},
        {16001, 1000, true},
        {5000, 0xFFFFF000u, false}, // changed just before the wrap
        {20000, 0xFFFFF000u, true},
        {0x10000000u, PARTIAL_CREDIT_NONE, false},
        {0xF0003A98u, PARTIAL_CREDIT_NONE, false},
    };
    // The deadline passes when more than 15000 has gone by: 16000 - 1000 is not yet due, 16001 -
    // 1000 is. Unsigned subtraction carries this over the wrap: 5000 - 0xFFFFF000 gives 9096, not
    // due, and 20000 gives 24096, due.
    for (auto& c : cases) EXPECT_EQ(PartialCreditsDue(c.now, c.changed), c.due) << c.now << " vs " << c.changed;
}

TEST(PartialCredits, TimerStartsAndStopsHarmlessly)
{
    // Without the timer system (no velastart) the timer is refused, not
    // installed into nothing.
    ASSERT_EQ(timer_driver, nullptr);
    StartPartialCreditsTimer();
    // A repeated start and a repeated removal must both be harmless.
    StartPartialCreditsTimer();
    RemovePartialCreditsTimer();
    RemovePartialCreditsTimer();
}
