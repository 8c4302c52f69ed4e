// Texts drawn into fixed boxes: the exit dialog's texts, which at their
// nominal sizes are wider or taller than their boxes, and a wrapped text
// whose lines overflow its box come out at the largest size that fits; a
// text that fits keeps its size. Below the legible floor a text is cut with
// an ellipsis; what was shrunk, cut or placed off the screen is reported.
#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramReport.h"
#include "ReportLog.h"
#include "TextFit.h"
#include "TextSystem.h"

namespace {

Coord Measure(TextSystem& ts, const char* text, TextDesc desc, int w)
{
    ts.SetTextDescription(desc);
    return ts.GetTextSize(text, desc.WordWrap() == TextDesc::WRAP_NONE ? -1 : w, true);
}

Coord MeasureInk(TextSystem& ts, const char* text, TextDesc desc, int w)
{
    ts.SetTextDescription(desc);
    return ts.GetInkSize(text, desc.WordWrap() == TextDesc::WRAP_NONE ? -1 : w, true);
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

namespace {

// The report's text lines of one run of f, read through a report file of
// its own.
template <class F> std::vector<std::string> ReportedTextLines(F f)
{
    char path[] = "/tmp/textfit-report-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    setenv("KORBA_REPORT", path, 1);
    ProgramReportReopen();
    f();
    unsetenv("KORBA_REPORT");
    ProgramReportReopen();
    std::vector<std::string> lines;
    for (const std::string& line : testsupport::ReportLog(path).Lines())
        if (line.rfind("text ", 0) == 0) lines.push_back(line);
    unlink(path);
    return lines;
}

class TextFitBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!allegroStarted) install_allegro(SYSTEM_NONE, &errno, atexit);
        allegroStarted = true;
    }
    static bool allegroStarted;
    TextSystem ts{Coord(640, 480), Coord(16, 12)};
};
bool TextFitBox::allegroStarted = false;

TEST_F(TextFitBox, ATextIsKeptShrunkPartedOrCutAndReportedSo)
{
    const std::string longText(400, 'x');
    std::string manyWords;
    for (int i = 0; i < 60; i++) manyWords += "WORDS &amp; <b>MORE</b> ";
    const struct {
        const char* font;
        int points, w, h;
        std::string text;
        TextFitVerdict verdict;
        const char* reported; // the report line's start, or null
        const char* shownAs;  // the text drawn when parted, or null
        bool belowLegible;    // drawn below the legible minimum
    } cases[] = {
        {"default", 14, 200, 30, "HI-SCORES", TextFitVerdict::Fits, nullptr, nullptr, false},
        // A word too long for its box is drawn smaller while that stays
        // legible, and not parted.
        {"default", 24, 130, 100, "ACKNOWLEDGE", TextFitVerdict::Shrunk,
            "text shrunk \"ACKNOWLEDGE\" box 130x100 from 24pt", nullptr, false},
        {"menu", 40, 60, 40, "QUICKOP", TextFitVerdict::Shrunk, "text shrunk \"QUICKOP\" box 60x40 from 40pt", nullptr,
            false},
        // Only below the legible minimum is a word parted, at a syllable.
        {"default", 30, 146, 57, "<b>CREDITS ACKNOWLEDGEMENTS</b>", TextFitVerdict::Shrunk,
            "text shrunk \"<b>CREDITS ACKNOWLEDGEMENTS</b>\" box 146x57 from 30pt",
            "<b>CREDITS ACKNOW-\nLEDGEMENTS</b>", false},
        {"menu", 30, 42, 40, "MEDIUM", TextFitVerdict::Shrunk, "text shrunk \"MEDIUM\" box 42x40 from 30pt",
            "ME-\nDIUM", false},
        // A word with no accepted break stays whole, smaller, and is told.
        {"menu", 30, 44, 12, "MEDIUM", TextFitVerdict::Shrunk, "text shrunk \"MEDIUM\" box 44x12 from 30pt", nullptr,
            true},
        // Below the legible floor the text is cut, at a character, with an ellipsis.
        {"default", 24, 100, 20, longText, TextFitVerdict::Cut, "text cut \"xxxx", nullptr, true},
        {"menu", 40, 200, 40, manyWords, TextFitVerdict::Cut, "text cut \"WORDS &amp; <b>MORE</b>", nullptr, true},
        // A size given below the legible minimum is drawn at the minimum
        // where the box holds it; where it does not, the text is told.
        {"default", 9, 100, 20, "N/A", TextFitVerdict::Fits, nullptr, nullptr, false},
        {"default", 9, 18, 20, "N/A", TextFitVerdict::Fits, nullptr, nullptr, true},
        {"default", 11, 170, 13, "Dec 16, 10:00am", TextFitVerdict::Fits, nullptr, nullptr, false},
        // Capitals in a box as tall as they are, not as a whole line: they
        // keep their size.
        {"menu", 26, 100, 12, "<b>CREDITS 0</b>", TextFitVerdict::Fits, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        TextDesc desc(c.font, c.points);
        TextFitVerdict verdict = TextFitVerdict::Fits;
        std::string shown;
        const auto all
            = ReportedTextLines([&] { shown = FitTextToBox(ts, c.text.c_str(), true, desc, c.w, c.h, &verdict); });
        EXPECT_EQ(verdict, c.verdict) << c.text;
        // Whatever the verdict, what is drawn fits (one line by its ink), at
        // no less than the floor.
        const Coord size = MeasureInk(ts, shown.c_str(), desc, c.w);
        EXPECT_LE(size.X(), c.w) << c.text;
        EXPECT_LE(size.Y(), c.h) << c.text;
        EXPECT_GE(TextSystem::PixelSize(c.font, desc.PointSize()), std::min(kLegibleTextPixels, c.points)) << c.text;
        EXPECT_EQ(TextSystem::PixelSize(c.font, desc.PointSize()) < kLegibleMinimumPixels, c.belowLegible) << c.text;
        std::vector<std::string> lines;
        bool toldSmall = false, toldParted = false;
        for (const std::string& l : all) {
            if (l.rfind("text below the legible minimum ", 0) == 0)
                toldSmall = true;
            else if (l.rfind("text parted ", 0) == 0)
                toldParted = true;
            else
                lines.push_back(l);
        }
        EXPECT_EQ(toldSmall, c.belowLegible) << c.text;
        EXPECT_EQ(toldParted, c.shownAs != nullptr) << c.text;
        if (c.verdict == TextFitVerdict::Cut) {
            ASSERT_GE(shown.size(), 8u);
            EXPECT_EQ(shown.substr(shown.size() - 7), "&#8230;");
            // The cut never leaves a tag or a reference open.
            const std::string head = shown.substr(0, shown.size() - 7);
            EXPECT_EQ(head.find('<', head.rfind('>') == std::string::npos ? 0 : head.rfind('>')), std::string::npos)
                << head;
            const size_t amp = head.rfind('&');
            if (amp != std::string::npos) {
                EXPECT_NE(head.find(';', amp), std::string::npos) << head;
            }
            EXPECT_EQ(c.text.compare(0, head.size(), head), 0);
        } else {
            EXPECT_EQ(shown, c.shownAs ? c.shownAs : c.text);
        }
        if (c.reported) {
            ASSERT_EQ(lines.size(), 1u) << c.text;
            EXPECT_EQ(lines[0].rfind(c.reported, 0), 0u) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
    }
}

TEST_F(TextFitBox, ATextPlacedOutsideTheScreenIsReported)
{
    const auto lines = ReportedTextLines([] {
        SetTextReportScreen("jukebox");
        ReportTextPlacement("JUKEBOX", 600, 100, 80, 20);
        ReportTextPlacement("INSIDE", 560, 100, 80, 20);
        ReportTextPlacement("ABOVE", 10, -3, 80, 20);
        ReportTextPlacement("PARKED", 60000, 115, 80, 20); // a closed pop-up's
        ReportTextPlacement("SLID AWAY", -640, 151, 124, 15);
        ReportTextPlacement("JUKEBOX", 600, 100, 80, 20); // drawn again
        SetTextReportScreen(nullptr);
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "text offscreen \"JUKEBOX\" box 80x20 at 600,100 screen jukebox");
    EXPECT_EQ(lines[1], "text offscreen \"ABOVE\" box 80x20 at 10,-3 screen jukebox");
}

} // namespace
