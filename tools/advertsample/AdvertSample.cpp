#include "AdvertSample.h"

// The texts in colours of the editor's palette that stand out from their
// gradient: white and yellow on the dark brown and the dark blue.
const SampleScreen kSampleScreen[kSampleScreens] = {
    {5, "backb", 210, 250, {{"HAPPY HOUR", 3, 120, 140, 0, 0, -255}, {"EVERY FRIDAY 5-7 PM", 2, 100, 280, 0, 0, 0}}},
    {10, "backc", 10, 40, {{"QUIZ NIGHT", 3, 140, 140, 0, 0, 0}, {"PRIZES FOR THE BEST", 2, 100, 280, 0, 0, -255}}},
};

namespace {

int PointSize(int size)
{
    return size == 1 ? 50 : (size == 2 ? 80 : 110);
}

} // namespace

Canvas RenderSampleScreen(const SampleScreen& s, bool withLines)
{
    Canvas cv(640, 480);
    cv.VGradient(0, 0, 640, 480, HueRgb(s.TopHue, 150), HueRgb(s.BottomHue, 60));
    if (!withLines) return cv;
    // Centred on the screen, a line is no wider than leaves it clear of the
    // show's buttons (and its shadow) by 8 pixels.
    constexpr int kClear = 8;
    const int widest = 2 * (kShowButtonsX - kClear - 320);
    for (const SampleText& t : s.Lines) {
        const Rgb colour{uint8_t(255 + t.Red), uint8_t(255 + t.Green), uint8_t(255 + t.Blue)};
        cv.Text(t.Text, 320, t.Y, PointSize(t.Size) / 2 + 10, widest, colour);
    }
    return cv;
}
