// Texts drawn into fixed boxes: the exit dialog's texts, which at their
// nominal sizes are wider or taller than their boxes, and a wrapped text
// whose lines overflow its box come out at the largest size that fits; a
// text that fits keeps its size.
#include <allegro.h>
#include <gtest/gtest.h>

#include "TextFit.h"
#include "TextSystem.h"

namespace {

Coord Measure(TextSystem& ts, const char* text, TextDesc desc, int w)
{
    ts.SetTextDescription(desc);
    return ts.GetTextSize(text, desc.WordWrap() == TextDesc::WRAP_NONE ? -1 : w, true);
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
        bool wrap, shrinks;
    } cases[] = {
        {"YOU ARE ABOUT TO EXIT!", 32, 265, 48, false, true},
        {"ARE YOU SURE?", 32, 265, 24, false, true},
        {"YES", 36, 60, 24, false, true},
        {"NO", 36, 60, 24, false, true},
        {"OK", 12, 100, 40, false, false},
        // Wrapped in lines of the box's width, its lines must fit the height.
        {"TOUCH A GAME TO SEE ITS HIGH SCORES AND ITS PRICE", 28, 200, 60, true, true},
        {"TOUCH A GAME", 12, 200, 60, true, false},
    };
    for (const auto& c : cases) {
        TextDesc desc("betula", c.points);
        desc.SetWordWrap(c.wrap ? TextDesc::WRAP_WORD : TextDesc::WRAP_NONE);
        FitTextDesc(ts, c.text, true, desc, c.w, c.h, 8);
        const Coord fitted = Measure(ts, c.text, desc, c.w);
        EXPECT_LE(fitted.X(), c.w) << c.text << " at " << desc.PointSize();
        EXPECT_LE(fitted.Y(), c.h) << c.text << " at " << desc.PointSize();
        EXPECT_EQ(desc.PointSize() < c.points, c.shrinks) << c.text << " at " << desc.PointSize();
        if (desc.PointSize() < c.points) {
            TextDesc larger = desc;
            larger.SetPointSize(desc.PointSize() + 1);
            const Coord next = Measure(ts, c.text, larger, c.w);
            EXPECT_TRUE(next.X() > c.w || next.Y() > c.h) << c.text << ": one point more still fits";
        }
    }
}

} // namespace
