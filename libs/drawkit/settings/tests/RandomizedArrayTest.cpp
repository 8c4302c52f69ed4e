/*
 * Checks RandomizedArrayClass, which hands out the numbers below a count, or the values of a
 * source array, in shuffled order, one cycle after another. Its progress lives in a PICRAND record
 * that the caller owns and that moves with each draw, so a later object given the same record can
 * go on where the first stopped. Several tests therefore read or copy the record between draws.
 */
#include "NVRAMImage.h"
#include "RandomizedArray.h"
#include "TestMachine.h"

#include <algorithm>
#include <set>
#include <unistd.h>

namespace {

class Shuffles : public TestMachine {
protected:
    void SetUp() override
    {
        TestMachine::SetUp();
        NVClear();
        record = PICRAND{0, 0, 0};
    }
    PICRAND record;
};

} // namespace

TEST_F(Shuffles, EachCycleHandsOutEveryValueOnceAndNeverRepeatsAcrossTheSeam)
{
    // The third argument asks for a fresh shuffle; with 0 the object continues the record it is
    // given, provided the count matches.
    RandomizedArrayClass order(&record, 5, 1, nullptr);
    // Lies outside 0 to 4, so the very first draw cannot clash with it.
    unsigned short previous = 0xFFFF;
    for (int cycle = 0; cycle < 20; cycle++) {
        std::set<unsigned short> seen;
        for (int i = 0; i < 5; i++) {
            unsigned short v = order.GetNextValue(-1);
            EXPECT_LT(v, 5);
            if (i == 0) {
                EXPECT_NE(v, previous) << "cycle " << cycle << " starts with the value that ended the last";
            }
            seen.insert(v);
            previous = v;
        }
        // Five draws, all below 5 and all different, means each value came exactly once.
        EXPECT_EQ(seen.size(), 5u);
    }
}

TEST_F(Shuffles, EveryPositionTakesPartInTheShuffle)
{
    // With count 3, a shuffle that never touches the last slot would end
    // every cycle with value 2.
    RandomizedArrayClass order(&record, 3, 1, nullptr);
    std::set<unsigned short> lastValues;
    for (int cycle = 0; cycle < 30; cycle++) {
        unsigned short v = 0;
        for (int i = 0; i < 3; i++) v = order.GetNextValue(-1);
        lastValues.insert(v);
        usleep(2000); // the next cycle's seed is the clock
    }
    EXPECT_GT(lastValues.size(), 1u);
}

TEST_F(Shuffles, ARestartContinuesTheSameOrderAcrossManyCycles)
{
    RandomizedArrayClass order(&record, 4, 1, nullptr);
    int compared = 0;
    for (int step = 0; step < 60; step++) {
        // A position equal to the count means the cycle is used up. The next draw reseeds from the
        // clock, so two objects need not agree there and the step is not compared.
        if (record.Position >= 4) {
            order.GetNextValue(-1); // a new cycle with a fresh seed begins
            continue;
        }
        // The restarted object advances its own copy; sharing the record would move the original's
        // position as well.
        PICRAND saved = record;
        RandomizedArrayClass restarted(&saved, 4, 0, nullptr);
        unsigned short b = restarted.GetNextValue(-1);
        unsigned short a = order.GetNextValue(-1);
        ASSERT_EQ(a, b) << "step " << step;
        compared++;
    }
    // Guards against a loop that skips nearly everything: about three steps in four should be
    // compared.
    EXPECT_GT(compared, 30);
}

TEST_F(Shuffles, ChangedCountOrReshuffleStartsANewCycle)
{
    {
        RandomizedArrayClass order(&record, 6, 1, nullptr);
        order.GetNextValue(-1);
        order.GetNextValue(-1);
    }
    EXPECT_EQ(record.Position, 2u);
    EXPECT_EQ(record.Length, 6u);
    // No reshuffle is asked for, but the stored length 6 does not match 7, so the old position 2
    // is worthless and a new cycle starts.
    RandomizedArrayClass other(&record, 7, 0, nullptr);
    EXPECT_EQ(record.Position, 0u);
    EXPECT_EQ(record.Length, 7u);
}

TEST_F(Shuffles, SourceValuesExclusionAndBookmarks)
{
    unsigned short source[4] = {100, 200, 300, 400};
    RandomizedArrayClass order(&record, 4, 1, source);
    for (int i = 0; i < 12; i++) {
        // The exclusion is matched against the source value 300, not its index 2.
        unsigned short v = order.GetNextValue(300);
        EXPECT_NE(v, 300);
        EXPECT_TRUE(v == 100 || v == 200 || v == 400);
    }
    order.SetBookMark(1);
    // Bookmarks hold a position in the cycle; returning to slot 1 must bring back exactly this
    // one.
    uint32_t at = record.Position;
    order.GetNextValue(-1);
    order.GotoBookMark(3); // never set: nothing moves
    EXPECT_NE(record.Position, at);
    order.GotoBookMark(1);
    EXPECT_EQ(record.Position, at);
    order.SetBookMark(9); // ignored
}

TEST_F(Shuffles, EmptyAndSingleSequencesAndStoredGarbage)
{
    RandomizedArrayClass none(&record, 0, 1, nullptr);
    EXPECT_EQ(none.GetNextValue(-1), 0);
    PICRAND one{0, 0, 0};
    RandomizedArrayClass single(&one, 1, 1, nullptr);
    // Excluding the only value leaves nothing to pick, and the call still has to return.
    EXPECT_EQ(single.GetNextValue(0), 0);
    EXPECT_EQ(single.GetNextValue(-1), 0);
    PICRAND bad{12345, 999999, 5}; // position far beyond the count
    RandomizedArrayClass repaired(&bad, 5, 0, nullptr);
    EXPECT_LT(repaired.GetNextValue(-1), 5);
    // 5 is allowed here: it marks a finished cycle.
    EXPECT_LE(bad.Position, 5u);
    // Built from a count alone, with no record from the caller.
    RandomizedArrayClass own(3);
    EXPECT_LT(own.GetNextValue(-1), 3);
}
