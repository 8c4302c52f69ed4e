#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "InputTestEnv.h"
#include "SimTouch.h"
#include "TouchInput.h"
#include "hostkit.h"
#include "kglob.h"

using namespace input_test;

namespace {

struct Sample {
    int x, y, b;
};

Sample Next()
{
    Sample s{};
    GetTouchCoord(&s.x, &s.y, &s.b);
    return s;
}

} // namespace

// The simulator's counters live for the whole process, so its story is told
// in one test, from the first sample on.
TEST(SimTouch, SwipesOfTenSamplesInsideTheBand)
{
    Reset();
    ASSERT_EQ(SimSampleCount(), 0);
    KGlob.SimulatedInput = 1;
    Randomize(12345);
    setenv("SIM_RARE_FULL", "YES", 1);
    setenv("SIM_TOP_Y", "200", 1);
    setenv("SIM_BOTTOM_Y", "479", 1);
    setenv("SIM_LEFT_X", "100", 1);
    setenv("SIM_RIGHT_X", "639", 1);

    // The zero-filled swipe first: eight presses at (0, 0), then a release.
    for (int i = 1; i <= 9; ++i) {
        const Sample s = Next();
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
        EXPECT_EQ(s.b, i <= 8 ? 1 : 0) << i;
    }
    // With SIM_RARE_FULL the first swipe may start anywhere (scount 0).
    Sample start = Next();
    EXPECT_EQ(start.b, 0);
    EXPECT_EQ(SimSwipeCount(), 1);
    unsetenv("SIM_RARE_FULL");

    for (int swipe = 1; swipe <= 12; ++swipe) {
        // Swipe `swipe` started at `start`; walk its presses and release.
        Sample prev = start;
        int dx0 = 0, dy0 = 0;
        for (int i = 1; i <= 9; ++i) {
            const Sample s = Next();
            EXPECT_EQ(s.b, i <= 8 ? 1 : 0);
            const int dx = s.x - prev.x, dy = s.y - prev.y;
            if (swipe % 5 == 0) {
                if (i == 1) {
                    dx0 = dx;
                    dy0 = dy;
                    EXPECT_GE(dx, -5);
                    EXPECT_LE(dx, 4);
                }
                // Straight, unless a point was cut at the screen's edge.
                if (s.x < 639 && s.y < 479) {
                    EXPECT_EQ(dx, dx0) << "swipe " << swipe;
                    EXPECT_EQ(dy, dy0) << "swipe " << swipe;
                }
            } else {
                EXPECT_GE(dx, -1);
                EXPECT_LE(dx, 0);
                EXPECT_GE(dy, -1);
                EXPECT_LE(dy, 0);
            }
            prev = s;
        }
        start = Next();
        ASSERT_EQ(SimSwipeCount(), swipe + 1);
        EXPECT_EQ(start.b, 0);
        EXPECT_GE(start.x, 100);
        EXPECT_LE(start.x, 638);
        EXPECT_GE(start.y, 200);
        EXPECT_LE(start.y, 478);
        EXPECT_EQ(our_mouse_x, start.x);
    }
    KGlob.SimulatedInput = 0;
}

TEST(SimTouch, PlottedSamplesAreRedWhilePressedAndGreenOtherwise)
{
    Reset();
    BITMAP* canvas = create_bitmap_ex(16, 640, 480);
    clear_to_color(canvas, 0);
    BITMAP* saved = screen;
    screen = canvas;
    setenv("SIM_PLOT", "YES", 1);
    KGlob.SimulatedInput = 1;
    int pressed = 0, released = 0;
    for (int i = 0; i < 20; ++i) {
        int x, y, b;
        GetTouchCoord(&x, &y, &b);
        if (x < 0 || y < 0) continue;
        const int c = getpixel(canvas, x, y);
        if (b) {
            EXPECT_EQ(c, makecol16(255, 0, 0));
            ++pressed;
        } else {
            EXPECT_EQ(c, makecol16(0, 255, 0));
            ++released;
        }
    }
    KGlob.SimulatedInput = 0;
    unsetenv("SIM_PLOT");
    screen = saved;
    destroy_bitmap(canvas);
    EXPECT_GT(pressed, 0);
    EXPECT_GT(released, 0);
}
