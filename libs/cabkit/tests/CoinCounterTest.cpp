#include "CoinCounter.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Channels {
    uint8_t coins[6], credits[6], pulses[6];
};

CoinCounter Make(const Channels& ch)
{
    CoinCounter c;
    c.SetChannels(ch.coins, ch.credits, ch.pulses);
    return c;
}

struct Case {
    const char* name;
    Channels ch;
    std::vector<int> coins;                 // channel of each coin in turn
    std::vector<unsigned> creditsAfterEach; // running total of credits
    std::vector<unsigned> pulsesAfterEach;  // running total of pulses
};

} // namespace

TEST(CabCoinCounter, CoinsBecomeCreditsAndPulsesByChannelWeights)
{
    const Case cases[] = {
        {"one coin one credit", {{1}, {1}, {1}}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"four quarters a credit", {{4}, {1}, {4}}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 1}, {1, 2, 3, 4, 5}},
        // A quarter channel and a half-dollar channel fill one pool.
        {"quarters and a half", {{4, 2}, {1, 1}, {1, 1}}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}},
        // Three games for a dollar: the 4-coin channel pays 3 credits.
        {"bonus channel", {{2, 3, 4}, {1, 2, 3}, {2, 3, 4}}, {2, 2, 2, 2}, {0, 1, 2, 3}, {1, 2, 3, 4}},
        // Pulses spread: 2 pulses over 3 coins arrive as 0, 1, 1.
        {"pulses spread", {{3}, {1}, {2}}, {0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 1, 2}, {0, 1, 2, 2, 3, 4}},
        {"two credits a coin", {{0, 1}, {0, 2}, {0, 1}}, {1, 1}, {2, 4}, {1, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CoinCounter c = Make(k.ch);
        unsigned credits = 0, pulses = 0;
        for (size_t i = 0; i < k.coins.size(); i++) {
            CoinCounter::CoinResult r = c.AddCoin(k.coins[i]);
            EXPECT_TRUE(r.accepted);
            credits += r.credits;
            pulses += r.pulses;
            EXPECT_EQ(credits, k.creditsAfterEach[i]) << "after coin " << i;
            EXPECT_EQ(pulses, k.pulsesAfterEach[i]) << "after coin " << i;
        }
    }
}

TEST(CabCoinCounter, ChannelInUseOnlyWithCoinsCreditsAndPulses)
{
    // Channel 0 full, 1 no coins, 2 no credits, 3 no pulses, 4-5 empty.
    CoinCounter c = Make({{1, 0, 1, 1, 0, 0}, {1, 1, 0, 1, 0, 0}, {1, 1, 1, 0, 0, 0}});
    EXPECT_TRUE(c.AddCoin(0).accepted);
    for (int ch : {1, 2, 3, 4, 5, -1, 6}) EXPECT_FALSE(c.AddCoin(ch).accepted) << "channel " << ch;
}

TEST(CabCoinCounter, ClearPartialDropsOnlyTheFraction)
{
    CoinCounter c = Make({{2}, {1}, {1}});
    c.AddCoin(0);
    EXPECT_TRUE(c.HasPartial());
    c.Hold(3);
    c.ClearPartial();
    EXPECT_FALSE(c.HasPartial());
    EXPECT_EQ(c.Held(), 3u);
    EXPECT_EQ(c.AddCoin(0).credits, 0u); // the half credit is gone
    EXPECT_EQ(c.AddCoin(0).credits, 1u);
}

TEST(CabCoinCounter, HeldCreditsComeBackAsRoomAllows)
{
    CoinCounter c;
    c.Hold(5);
    EXPECT_EQ(c.TakeHeld(2), 2u);
    EXPECT_EQ(c.TakeHeld(10), 3u);
    EXPECT_EQ(c.TakeHeld(10), 0u);
}

TEST(CabCoinCounter, NewWeightsKeepThePartialCredit)
{
    CoinCounter c = Make({{2}, {1}, {1}});
    c.AddCoin(0); // half a credit
    // A quarter channel joins: the unit changes from 2 to 4.
    uint8_t coins[6] = {2, 4}, credits[6] = {1, 1}, pulses[6] = {1, 1};
    c.SetChannels(coins, credits, pulses);
    EXPECT_EQ(c.Unit(), 4u);
    EXPECT_EQ(c.Partial(), 2u);
    EXPECT_EQ(c.AddCoin(1).credits, 0u);
    EXPECT_EQ(c.AddCoin(1).credits, 1u);
}

TEST(CabCoinCounter, LargestUnitDoesNotOverflow)
{
    // Six pairwise coprime coin counts near 255 give the largest unit.
    CoinCounter c
        = Make({{251, 241, 239, 233, 229, 227}, {255, 255, 255, 255, 255, 255}, {255, 255, 255, 255, 255, 255}});
    unsigned credits = 0, pulses = 0;
    for (int i = 0; i < 251; i++) {
        CoinCounter::CoinResult r = c.AddCoin(0);
        credits += r.credits;
        pulses += r.pulses;
    }
    EXPECT_EQ(credits, 255u);
    EXPECT_EQ(pulses, 255u);
    EXPECT_FALSE(c.HasPartial());
}
