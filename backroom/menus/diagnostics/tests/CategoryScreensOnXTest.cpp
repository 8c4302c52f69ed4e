// The high-score and diagnostics categories in the stand-alone setup under
// Xvfb, on a machine laid out by make-machine: entries removed, a table and
// then every table cleared and the expiry options set, all read back from
// nvram.dat; the video test's nine patterns read from screenshots and the
// screen given back; the I/O test's lamps and switches following the
// simulated board and its outputs in the board's log; the error log shown,
// scrolled and cleared; the checksum test's questions and full bar; the
// system information page, read from the host's kernel files on a machine
// that has none of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HiScoreTables.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "TestFiles.h"
#include "WaitFor.h"

using hiscore_test::FillTable;
using hiscore_test::IsCleared;
using testsupport::Screenshot;

namespace {

using Place = testsupport::OperatorRun::Place;

// The main menu's high-score and diagnostics buttons (packed and centred).
const Place kHiScoresButton = {226, 252}, kHiScoresEdge = {136, 253};
const Place kDiagnosticsButton = {466, 316}, kDiagnosticsEdge = {376, 317};
// First screens: a category button at (60 + 240 col, y) is touched in its
// middle and recognised 10 pixels in from its left edge.
Place ScreenButton(int col, int y)
{
    return {160 + 240 * col, y + 25};
}
const Place kBack = {470, 448};
// The score editor.
const Place kFirstGame = {89, 102}, kFirstGameEdge = {26, 115};
const Place kSecondGame = {245, 102};
const Place kRow0 = {400, 131}, kRow0Edge = {175, 131};
const Place kClearTable = {90, 320}, kClearEntry = {90, 370};
const Place kClearAll = {440, 375};
// The high-score options.
const Place kAutoClear = {210, 120}, kAutoClearEdge = {70, 120};
const Place kThreeWeeks = {330, 180}, kThreeWeeksEdge = {290, 180};
const Place kNoNames = {210, 260};

uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

class CategoryScreens : public testsupport::OperatorRun {
protected:
    CategoryScreens() : OperatorRun("korba-categories") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        // Read before a program's first load turns the pictures into its own
        // cached form.
        button_ = ArtPixel("catbutton.pcx", 10, 25);
        gameButton_ = ArtPixel("cats/hiscores/gamebutton.pcx", 12, 31);
        row_ = ArtPixel("cats/hiscores/row.pcx", 5, 13);
        rowDown_ = ArtPixel("cats/hiscores/row_dn.pcx", 5, 13);
        optionDown_ = ArtPixel("cats/hiscores/option_dn.pcx", 10, 20);
        weekDown_ = ArtPixel("cats/hiscores/week_dn.pcx", 10, 20);
        lampOn_ = ArtPixel("cats/diagnostics/lamp_on.pcx", 13, 13);
        lampOff_ = ArtPixel("cats/diagnostics/lamp_off.pcx", 13, 13);
        switchKnob_ = ArtPixel("cats/diagnostics/dip_closed.pcx", 10, 26);
        thumb_ = ArtPixel("cats/diagnostics/thumb.pcx", 10, 6);
        ASSERT_NE(0, button_);
    }
    void Start()
    {
        const size_t mark = report_.Mark();
        OperatorRun::Start(BACKROOM_STANDALONE, {"W"});
        ASSERT_TRUE(WaitScreen("main", mark, 60000)) << Said();
        ASSERT_TRUE(WaitShown(kHiScoresEdge, button_)) << "the main menu stands but its buttons are not drawn";
    }
    void ExitAndWait() { ExitOperatorMenus(); }

    uint16_t button_ = 0, gameButton_ = 0, row_ = 0, rowDown_ = 0, optionDown_ = 0, weekDown_ = 0;
    uint16_t lampOn_ = 0, lampOff_ = 0, switchKnob_ = 0, thumb_ = 0;
};

TEST_F(CategoryScreens, HighScoresEditedOnScreenAreInTheSettingsFile)
{
    // A first start lays the settings file down with the factory values.
    Start();
    ExitAndWait();
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    std::vector<int> active;
    for (int g = 0; g <= 101; ++g)
        if (image.Games[g].Status == 3) active.push_back(g);
    ASSERT_GE(active.size(), 2u) << "the machine has fewer than two games shown";
    for (int g = 0; g < NVRAM_GAME_SLOTS; ++g) FillTable(image.HiScores[g], g);
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) {
        FillTable(image.CatHiScores3[c], 300 + c);
        FillTable(image.CatHiScores33[c], 3300 + c);
    }
    image.Options[OptAutoClearHiScores] = 0;
    image.Options[OptNoNamesInHiScores] = 0;
    image.AutoClearHiScoresWeek = 1;
    const uint16_t eroticBits = image.EroticTimes & ~(7 << 10);
    ASSERT_TRUE(WriteSettings(image));
    const int first = active[0], second = active[1];

    Start();
    ASSERT_TRUE(TouchTo(kHiScoresButton, "hiscores.main")) << Said();
    ASSERT_TRUE(TouchTo(ScreenButton(0, 110), "hiscores.editscores.main")) << Said();
    ASSERT_TRUE(WaitShown(kFirstGameEdge, gameButton_)) << "the games' buttons are not drawn";
    // The first game's table: entry 0 selected, then removed.
    ASSERT_TRUE(TouchTo(kFirstGame, "hiscores.editscores.game")) << Said();
    ASSERT_TRUE(WaitShown(kRow0Edge, row_)) << "the first row is not drawn unselected";
    ASSERT_TRUE(TouchUntil(kRow0, kRow0Edge, rowDown_)) << "the touched row is not drawn selected";
    ASSERT_TRUE(TouchUntil(kClearEntry, kRow0Edge, row_)) << "the selection is still drawn after the removal";
    // Back to the list, the second game's whole table cleared.
    ASSERT_TRUE(TouchTo(kBack, "hiscores.editscores.main")) << Said();
    ASSERT_TRUE(TouchTo(kSecondGame, "hiscores.editscores.game")) << Said();
    ASSERT_TRUE(Touch(kClearTable)) << "clear table not taken\n" << Said();
    // Back twice: the high-score menu's first screen, then its options.
    ASSERT_TRUE(TouchTo(kBack, "hiscores.editscores.main")) << Said();
    ASSERT_TRUE(TouchTo(kBack, "hiscores.main")) << Said();
    ASSERT_TRUE(TouchTo(ScreenButton(1, 110), "hiscores.options")) << Said();
    ASSERT_TRUE(TouchUntil(kAutoClear, kAutoClearEdge, optionDown_)) << "auto-clear not drawn chosen";
    ASSERT_TRUE(TouchUntil(kThreeWeeks, kThreeWeeksEdge, weekDown_)) << "three weeks not drawn chosen";
    Touch(kNoNames);
    ExitAndWait();

    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    EXPECT_EQ(0, std::memcmp(&image.HiScores[first][1], &after.HiScores[first][0], sizeof(HScores) * 9))
        << "entries 2..10 moved up";
    EXPECT_STREQ("QUORVATIX", after.HiScores[first][9].Name);
    EXPECT_EQ(0u, after.HiScores[first][9].Score);
    EXPECT_TRUE(IsCleared(after.HiScores[second]));
    for (int g = 0; g < NVRAM_GAME_SLOTS; ++g) {
        if (g == first || g == second) continue;
        EXPECT_EQ(0, std::memcmp(image.HiScores[g], after.HiScores[g], 280)) << g;
    }
    EXPECT_EQ(255, after.Options[OptAutoClearHiScores]);
    EXPECT_EQ(255, after.Options[OptNoNamesInHiScores]);
    EXPECT_EQ(3, after.AutoClearHiScoresWeek);
    EXPECT_EQ(eroticBits, after.EroticTimes & ~(7 << 10));

    // A second visit: every table cleared at once.
    Start();
    ASSERT_TRUE(TouchTo(kHiScoresButton, "hiscores.main")) << Said();
    ASSERT_TRUE(TouchTo(ScreenButton(0, 110), "hiscores.editscores.main")) << Said();
    ASSERT_TRUE(Touch(kClearAll)) << "clear all not taken\n" << Said();
    ExitAndWait();
    ASSERT_TRUE(ReadSettings(after));
    for (int g = 0; g <= 101; ++g) EXPECT_TRUE(IsCleared(after.HiScores[g])) << g;
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) {
        EXPECT_TRUE(IsCleared(after.CatHiScores3[c])) << c;
        EXPECT_TRUE(IsCleared(after.CatHiScores33[c])) << c;
    }
    EXPECT_EQ(0, std::memcmp(image.HiScores[102], after.HiScores[102], 280)) << "not a screen table";
}

// One pattern of the video test: places and the colours they must show.
struct PatternCheck {
    const char* name;
    std::vector<std::pair<Place, uint16_t>> points;
};

TEST_F(CategoryScreens, DiagnosticsShowTheirTestsOnScreen)
{
    const int grey15 = static_cast<int>(15 * 7.96875);
    const uint16_t white = Rgb565(255, 255, 255), black = 0;
    const std::vector<PatternCheck> patterns = {
        {"white gradient", {{{310, 240}, Rgb565(grey15, grey15, grey15)}, {{10, 240}, black}}},
        {"white", {{{310, 240}, white}, {{630, 470}, white}}},
        {"pin cushion", {{{20, 245}, white}, {{25, 245}, black}, {{639, 245}, white}, {{300, 479}, white}}},
        {"inverted pin cushion", {{{20, 245}, black}, {{25, 245}, white}, {{300, 240}, black}}},
        {"blue", {{{310, 240}, Rgb565(0, 0, 255)}}},
        {"green", {{{310, 240}, Rgb565(0, 255, 0)}}},
        {"red", {{{310, 240}, Rgb565(255, 0, 0)}}},
        {"colour bars",
            {{{40, 240}, white}, {{130, 240}, Rgb565(255, 255, 0)}, {{220, 240}, Rgb565(0, 255, 255)},
                {{310, 240}, Rgb565(0, 255, 0)}, {{400, 240}, Rgb565(255, 0, 255)}, {{500, 240}, Rgb565(255, 0, 0)},
                {{600, 240}, black}}},
        {"red green blue grey",
            {{{310, 60}, Rgb565(grey15, 0, 0)}, {{310, 180}, Rgb565(0, grey15, 0)}, {{310, 300}, Rgb565(0, 0, grey15)},
                {{310, 420}, Rgb565(grey15, grey15, grey15)}}},
    };
    // The error log, the checksum list with a good, a changed and a missing
    // file, and the kernel's files for the information page.
    ASSERT_TRUE(MakeFolders(root_ + "/root/files"));
    std::ofstream(root_ + "/root/files/good", std::ios::binary) << "abc";
    std::ofstream(root_ + "/root/files/changed", std::ios::binary) << "abd";
    std::ofstream(root_ + "/root/checksum", std::ios::binary)
        << "900150983cd24fb0d6963f7d28e17f72  /root/files/good\n"
           "900150983cd24fb0d6963f7d28e17f72  /root/files/changed\n"
           "900150983cd24fb0d6963f7d28e17f72 */root/files/missing\n";
    // The machine has no kernel files of its own: the host's are read.
    ASSERT_FALSE(testsupport::Exists(root_ + "/proc/cpuinfo"));

    Start();
    // Written once the start is over: a start may report into the log.
    std::string log;
    for (int i = 1; i <= 30; ++i) log += "line " + std::to_string(100 + i) + "\n";
    std::ofstream(root_ + "/var/orvel/log", std::ios::binary) << log;
    ASSERT_TRUE(TouchTo(kDiagnosticsButton, "diagnostics.main")) << Said();

    // Video test: each pattern, then the screen back after the ninth touch.
    size_t mark = report_.Mark();
    ASSERT_TRUE(Touch(ScreenButton(0, 90)));
    int pattern = 0;
    for (const PatternCheck& p : patterns) {
        ASSERT_TRUE(WaitScreen("videotest.pattern" + std::to_string(++pattern), mark)) << p.name << "\n" << Said();
        const bool shown = testsupport::WaitForScreen(*x_, shot_, [&](const Screenshot& s) {
            for (const auto& point : p.points)
                if (!Shows(s, point.first, point.second)) return false;
            return true;
        });
        ASSERT_TRUE(shown) << p.name << " stands but is not drawn as it should be\n" << Said();
        mark = report_.Mark();
        ASSERT_TRUE(Touch(ScreenButton(0, 90), 400, "videotest")) << p.name << "\n" << Said();
    }
    ASSERT_TRUE(WaitScreen("diagnostics.main", mark)) << "the screen did not come back\n" << Said();

    // I/O test: input 3 and DIP switch 1 of bank 1 from the board, then the
    // lockouts and the meter to it.
    const Place lamp3 = {357, 127}, switch1 = {130, 288}, lockoutLamp = {265, 390};
    ASSERT_TRUE(TouchTo(ScreenButton(1, 90), "diagnostics.iotest")) << Said();
    ASSERT_TRUE(WaitShown(lamp3, lampOff_)) << "input 3 not drawn clear";
    ASSERT_TRUE(Cab("input 3 1"));
    ASSERT_TRUE(WaitShown(lamp3, lampOn_)) << "input 3 not shown set";
    ASSERT_TRUE(Cab("input 3 0"));
    ASSERT_TRUE(WaitShown(lamp3, lampOff_));
    ASSERT_TRUE(Cab("dip 1 128"));
    ASSERT_TRUE(WaitShown(switch1, switchKnob_)) << "switch 1 not shown closed";
    const std::string cabLog = root_ + "/var/config/cabkit.log";
    ASSERT_TRUE(TouchUntil({140, 389}, lockoutLamp, lampOn_));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return testsupport::ReadText(cabLog).find("lockout mask 3") != std::string::npos; }, 10000));
    ASSERT_TRUE(Touch({400, 389}));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return testsupport::ReadText(cabLog).find("meter 1 +1") != std::string::npos; }, 10000))
        << testsupport::ReadText(cabLog);
    ASSERT_TRUE(TouchTo(kBack, "diagnostics.main")) << Said();

    // Error log: opened near its end, one line up, held down to the end,
    // then emptied (the thumb back at the top).
    // The thumb is 12 pixels high at y = 150 + position / size * 155; it is
    // recognised 6 pixels below its top. The log opens on line 25 of 30
    // (y 274), one line up is line 24 (y 268), the end is y 304.
    const Place thumbAtOpen = {608, 280}, thumbOneUp = {608, 274}, thumbAtEnd = {608, 310}, thumbTop = {608, 156};
    ASSERT_TRUE(TouchTo(ScreenButton(0, 218), "diagnostics.viewerrorlog")) << Said();
    ASSERT_TRUE(WaitShown(thumbAtOpen, thumb_)) << "the log's thumb not drawn near its end";
    ASSERT_TRUE(Touch({610, 109}, 60));
    ASSERT_TRUE(WaitShown(thumbAtOpen, thumb_, false)) << "not scrolled up";
    ASSERT_TRUE(WaitShown(thumbOneUp, thumb_));
    ASSERT_TRUE(Touch({610, 341}, 1500));
    ASSERT_TRUE(WaitShown(thumbAtEnd, thumb_)) << "not scrolled to the end";
    ASSERT_TRUE(TouchUntil({490, 388}, thumbTop, thumb_)) << "not emptied";
    EXPECT_EQ("", testsupport::ReadText(root_ + "/var/orvel/log"));
    ASSERT_TRUE(TouchTo(kBack, "diagnostics.main")) << Said();

    // Checksum test: a question for each of the changed and the missing
    // file (answered yes), none for the good one; the bar full at the end.
    // Each question is a message box of its own that the program says
    // stands; the bar is what the screen draws.
    const std::string question = "screen utility.messagebox.yesno stands";
    mark = report_.Mark();
    ASSERT_TRUE(TouchTo(ScreenButton(1, 218), "utility.messagebox.yesno")) << "no question for the changed file\n"
                                                                           << Said();
    int answers = 0;
    // The bar's last tenth is filled (green) only in its last frames.
    auto barFull = [](const Screenshot& s) {
        const testsupport::Rgb c = s.At(500, 120);
        return c.g > c.r + 40 && c.g > c.b + 40;
    };
    for (size_t asked = report_.IndexOf(question, mark); asked != std::string::npos && answers < 8;
         asked = report_.IndexOf(question, asked + 1)) {
        ASSERT_TRUE(WaitShown(kYesEdge, yes_)) << "a question stands but its yes is not drawn";
        ASSERT_TRUE(Touch(kYesButton, 400, "control 9501")) << "yes not taken\n" << Said();
        ++answers;
        // The next question, or the end: the bar full.
        testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                return barFull(s) || report_.IndexOf(question, asked + 1) != std::string::npos;
            },
            30000);
    }
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, barFull)) << "the bar did not fill";
    EXPECT_GE(answers, 2) << "one question for each fault";
    ASSERT_TRUE(TouchTo({320, 355}, "diagnostics.main")) << Said();

    // System information: the processor line written, any touch leaves.
    ASSERT_TRUE(TouchTo(ScreenButton(0, 282), "diagnostics.systeminfo")) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, [&](const Screenshot& s) {
        int bright = 0;
        for (int x = 185; x < 600; ++x)
            for (int y = 96; y < 120; ++y) bright += s.At(x, y).r > 200 && s.At(x, y).g > 200 && s.At(x, y).b > 200;
        return bright > 20;
    })) << "no processor line";
    ASSERT_TRUE(TouchTo({320, 250}, "diagnostics.main")) << Said();
    ExitAndWait();
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    EXPECT_GT(after.ErrorLogLastCleared, 0);
}

} // namespace
