// Texts drawn into fixed boxes: the exit dialog's texts, which at their
// nominal sizes are wider or taller than their boxes, come out at the
// largest size that fits; a text that fits keeps its size.
#include <allegro.h>
#include <gtest/gtest.h>

#include "TextFit.h"
#include "TextSystem.h"

namespace {

Coord Measure(TextSystem& ts, const char* text, TextDesc desc)
{
    ts.SetTextDescription(desc);
    return ts.GetTextSize(text, -1, true);
}

TEST(TextFit, EachTextTakesTheLargestSizeThatFitsItsBox)
{
    static bool started = false;
    if (!started) install_allegro(SYSTEM_NONE, &errno, atexit);
    started = true;
    TextSystem ts(Coord(640, 480), Coord(16, 12));
    const struct {
        const char* text;
        int points, w, h;
        bool shrinks;
    } cases[] = {
        {"YOU ARE ABOUT TO EXIT!", 32, 265, 48, true},
        {"ARE YOU SURE?", 32, 265, 24, true},
        {"YES", 36, 60, 24, true},
        {"NO", 36, 60, 24, true},
        {"OK", 12, 100, 40, false},
    };
    for (const auto& c : cases) {
        TextDesc desc("betula", c.points);
        FitTextDesc(ts, c.text, true, desc, c.w, c.h, 8);
        const Coord fitted = Measure(ts, c.text, desc);
        EXPECT_LE(fitted.X(), c.w) << c.text << " at " << desc.PointSize();
        EXPECT_LE(fitted.Y(), c.h) << c.text << " at " << desc.PointSize();
        EXPECT_EQ(desc.PointSize() < c.points, c.shrinks) << c.text << " at " << desc.PointSize();
        if (desc.PointSize() < c.points) {
            TextDesc larger = desc;
            larger.SetPointSize(desc.PointSize() + 1);
            const Coord next = Measure(ts, c.text, larger);
            EXPECT_TRUE(next.X() > c.w || next.Y() > c.h) << c.text << ": one point more still fits";
        }
    }
}

} // namespace
