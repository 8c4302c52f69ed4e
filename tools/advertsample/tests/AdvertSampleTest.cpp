// The sample advert screens a stand-in machine ships are what an operator
// and a player first see of the advert show: each text line reads against
// its background and stays clear of the exit and next buttons the show lays
// over every screen.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "AdvertSample.h"
#include "MachinePaths.h"
#include "TextContrast.h"

namespace {

double Luminance(uint32_t p)
{
    const Rgb c = Canvas::ColourOf(p);
    return RelativeLuminance(c.r, c.g, c.b);
}

// One line of a screen painted alone, the others left off: the pixels it
// changes.
std::vector<std::pair<int, int>> LinePixels(const SampleScreen& s, int line)
{
    SampleScreen alone = s;
    alone.Lines[1 - line] = {"", 1, 0, 0, 0, 0, 0};
    const Canvas with = RenderSampleScreen(alone), without = RenderSampleScreen(s, false);
    std::vector<std::pair<int, int>> at;
    for (int y = 0; y < with.H(); ++y)
        for (int x = 0; x < with.W(); ++x)
            if (with.At(x, y) != without.At(x, y)) at.emplace_back(x, y);
    return at;
}

class AdvertSample : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    }
};

// The letters (pixels of the line's own colour, its shadow and rim left
// out) weighed against the background right round the line, as the text
// check weighs a text: the median of each side, at least 3:1.
TEST_F(AdvertSample, EveryLineReadsOnItsBackground)
{
    for (int n = 0; n < kSampleScreens; ++n)
        for (int k = 0; k < 2; ++k) {
            const SampleScreen& s = kSampleScreen[n];
            const SampleText& t = s.Lines[k];
            SCOPED_TRACE(std::string("screen ") + std::to_string(n + 1) + ", \"" + t.Text + "\"");
            SampleScreen alone = s;
            alone.Lines[1 - k] = {"", 1, 0, 0, 0, 0, 0};
            const Canvas with = RenderSampleScreen(alone), without = RenderSampleScreen(s, false);
            const double ink = RelativeLuminance(255 + t.Red, 255 + t.Green, 255 + t.Blue);
            std::vector<double> letters, ground;
            int x0 = with.W(), x1 = -1, y0 = with.H(), y1 = -1;
            for (const auto& [x, y] : LinePixels(s, k)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                if (std::abs(Luminance(with.At(x, y)) - ink) < 0.02) letters.push_back(ink);
            }
            ASSERT_GT(letters.size(), 200u) << "the line is not drawn in its colour";
            for (int y = std::max(0, y0 - 4); y <= std::min(with.H() - 1, y1 + 4); ++y)
                for (int x = std::max(0, x0 - 4); x <= std::min(with.W() - 1, x1 + 4); ++x)
                    if (with.At(x, y) == without.At(x, y)) ground.push_back(Luminance(without.At(x, y)));
            ASSERT_FALSE(ground.empty());
            const double ratio = ContrastRatio(MedianLuminance(letters), MedianLuminance(ground));
            EXPECT_GE(ratio, 3.0) << "its letters stand out from the background " << ratio << ":1";
        }
}

TEST_F(AdvertSample, NoLineRunsUnderTheShowsButtons)
{
    constexpr int kClear = 4;
    for (int n = 0; n < kSampleScreens; ++n)
        for (int k = 0; k < 2; ++k) {
            const SampleText& t = kSampleScreen[n].Lines[k];
            int under = 0;
            for (const auto& [x, y] : LinePixels(kSampleScreen[n], k))
                under += x >= kShowButtonsX - kClear && x < kShowButtonsX + kShowButtonsW + kClear
                    && y >= kShowButtonsY - kClear && y < kShowButtonsY + kShowButtonsH + kClear;
            EXPECT_EQ(under, 0) << "screen " << n + 1 << ", \"" << t.Text << "\": " << under << " pixels within "
                                << kClear << " of the exit and next buttons";
        }
}

} // namespace
