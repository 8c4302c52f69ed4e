// The one copy of the typed-entry keyboard's key handling, as rows: what a
// key does to the value, that enter hands the value over instead of
// redrawing it, and the cursor's blink; controls around the keyboard stay
// the screen's.
#include <gtest/gtest.h>

#include "CommandTable.h"
#include "TypedEntryKeys.h"

namespace {

constexpr int LAYER = 4000;
constexpr int FIRST = 4400;
constexpr int TIMER = 4900;
// Keys: 'A', 'B', delete, blank, enter.
const char CHARS[] = "AB";
const TypedKeyboard KEYBOARD{FIRST, CHARS, 2, 4, 3};

struct Screen {
    TypedEntry value{3};
    int cursor = 0;
    int shown = 0;
    int entered = 0;
    CommandTable rows;

    Screen()
    {
        rows.Add({
            TypedKeysRow(
                LAYER, KEYBOARD, value, [this] { ++entered; }, [this] { ++shown; }),
            CursorBlinkRow(LAYER, TIMER, cursor, [this] { ++shown; }),
        });
    }
    int Click(int id) { return rows.Dispatch(LAYER, id, CMD_CLICK_LEFT); }
};

TEST(TypedEntryKeys, KeysTypeDeleteAndRedrawWhileEnterHandsTheValueOver)
{
    Screen s;
    s.value.Load("OLD");
    struct Step {
        int key;
        const char* value;
        int shown, entered;
    } steps[] = {
        {0, "A", 1, 0},   // the first key replaces the loaded value
        {1, "AB", 2, 0},  //
        {3, "AB ", 3, 0}, // the blank key
        {0, "AB ", 4, 0}, // full: nothing added, drawn all the same
        {2, "AB", 5, 0},  // delete
        {4, "AB", 5, 1},  // enter: handed over, not redrawn
    };
    for (const Step& step : steps) {
        EXPECT_EQ(TK_TRUE, s.Click(FIRST + step.key)) << step.key;
        EXPECT_STREQ(step.value, s.value.Text()) << step.key;
        EXPECT_EQ(step.shown, s.shown) << step.key;
        EXPECT_EQ(step.entered, s.entered) << step.key;
    }
}

TEST(TypedEntryKeys, ControlsAroundTheKeyboardAndOtherLayersAreNotTaken)
{
    Screen s;
    for (int id : {FIRST - 1, FIRST + 5, TIMER}) EXPECT_EQ(TK_FALSE, s.Click(id)) << id;
    EXPECT_EQ(TK_FALSE, s.rows.Dispatch(LAYER + 1, FIRST, CMD_CLICK_LEFT));
    EXPECT_EQ(TK_FALSE, s.rows.Dispatch(LAYER, TIMER - 1, CMD_TIMER_TICK));
    EXPECT_STREQ("", s.value.Text());
    EXPECT_EQ(0, s.shown + s.entered);
}

TEST(TypedEntryKeys, EachTickOfTheCursorTimerFlipsTheCursorAndRedraws)
{
    Screen s;
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_EQ(TK_TRUE, s.rows.Dispatch(LAYER, TIMER, CMD_TIMER_TICK));
        EXPECT_EQ(tick % 2, s.cursor) << tick;
        EXPECT_EQ(tick, s.shown);
    }
}

} // namespace
