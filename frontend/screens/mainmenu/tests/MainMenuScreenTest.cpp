// The main menu on the real screen: korba in window mode on a freshly laid
// out machine under a private Xvfb. Pictures are compared with the installed
// files as ImageMagick reads them, so the test does not trust the system's
// own loaders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FrontEndScreens.h"
#include "MenuLayout.h"
#include "ScreenTest.h"
#include "MachineOnX.h"
#include "TestFiles.h"
#include "PicturePixels.h"

namespace {

using testsupport::Near565;
using testsupport::PicturePixel565;
using testsupport::ReadText;

using testsupport::Screenshot;

// Screen points that must show given points of an installed picture.
struct Expect {
    std::vector<std::pair<int, int>> screen;
    std::vector<uint16_t> values;

    // The picture's pixel (px, py) is expected at screen (sx, sy).
    void Add(const std::string& picture, int px, int py, int sx, int sy)
    {
        screen.push_back({sx, sy});
        values.push_back(PicturePixel565(picture, px, py));
    }
    bool Shown(const Screenshot& s) const
    {
        for (size_t i = 0; i < screen.size(); ++i)
            if (!Near565(s.Pixel565(screen[i].first, screen[i].second), values[i])) return false;
        return !screen.empty();
    }
    // Which points differ, for the failure message.
    std::string Differences(const Screenshot& s) const
    {
        std::string out;
        char line[96];
        for (size_t i = 0; i < screen.size(); ++i) {
            const uint16_t got = s.Pixel565(screen[i].first, screen[i].second);
            if (Near565(got, values[i])) continue;
            snprintf(line, sizeof line, "at %d,%d: 0x%04x, picture 0x%04x\n", screen[i].first, screen[i].second, got,
                values[i]);
            out += line;
        }
        return out;
    }
};

// The second category button of the first row (card games) and the game
// menu's back-to-menu button.
constexpr int kCardsX = MAIN_GRID_X + 113 + 50, kCardsY = MAIN_GRID_ROW_Y[0] + 38;
constexpr int kBackX = MENU_BACK_X + 48, kBackY = MENU_BACK_Y + 32;

class MainMenuScreenRun : public testsupport::MachineOnX {
protected:
    MainMenuScreenRun() : MachineOnX("korba-mainmenu-screen") { }

    void SetUp() override
    {
        MachineOnX::SetUp();
        if (HasFatalFailure()) return;
        art_ = root_ + "/usr/local/share/orvel/menugraphics/";
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 320, 470, 320, 470);
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 10, 200, 10, 200);
        gameMenu_.Add(art_ + "game/gamebkg.pcx", 5, 470, 5, 470);
        gameMenu_.Add(art_ + "game/gamebkg.pcx", 635, 470, 635, 470);
    }

    void TearDown() override { korba_.reset(); }

    void Start()
    {
        std::vector<std::string> env
            = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
    }

    bool Press(int px, int py, int ms) { return testsupport::Press(*x_, px, py, ms); }
    // Held for several frames: the window mode reads the pointer once a
    // frame, and a loaded host draws few frames a second.
    bool Touch(int px, int py) { return Press(px, py, 400); }

    bool WaitFor(const Expect& e, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return e.Shown(s); }, timeoutMs);
    }

    // A factory-fresh machine calibrates first.
    void Calibrate()
    {
        ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << Output();
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << "the calibration took no touch\n"
                                                                               << Output();
    }

    std::string Output() const { return ReadText(root_ + "/output.txt"); }

    // The main menu with its grid: the background where the bars would be
    // when they are out, and the first two category pictures in place.
    Expect MainMenuWithTuckedBars()
    {
        Expect e;
        e.Add(art_ + "main/mainbkg.pcx", 20, 300, 20, 300);
        e.Add(art_ + "main/mainbkg.pcx", 620, 300, 620, 300);
        e.Add(art_ + "main/mainbkg.pcx", 40, 420, 40, 420);
        e.Add(art_ + "main/cats/action.pcx", 50, 20, 139 + 50, 118 + 20);
        e.Add(art_ + "main/cats/card.pcx", 50, 20, 139 + 113 + 50, 118 + 20);
        return e;
    }

    std::string art_;
    std::unique_ptr<testsupport::Program> korba_;
    Screenshot shot_;
    Expect calibration_, gameMenu_;
};

TEST_F(MainMenuScreenRun, SecondVisitShowsTheBackgroundAndGridAgainWithTheBarsTucked)
{
    // Read before the run: loading a picture converts and removes its file.
    const Expect mainMenu = MainMenuWithTuckedBars();
    Start();
    Calibrate();
    ASSERT_TRUE(WaitFor(mainMenu)) << "no main menu\n" << mainMenu.Differences(shot_) << Output();
    testsupport::SleepMs(1500);

    ASSERT_TRUE(Touch(kCardsX, kCardsY));
    ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << "no game menu\n" << Output();
    testsupport::SleepMs(1500);
    ASSERT_TRUE(Touch(kBackX, kBackY));
    EXPECT_TRUE(WaitFor(mainMenu, 15000)) << "the main menu did not come back whole\n"
                                          << mainMenu.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

TEST_F(MainMenuScreenRun, AJukeboxThatWantsTheBarsBringsThemOutWithItsButtons)
{
    {
        std::ofstream ctl(root_ + "/var/config/melvex.ctl");
        ctl << "visible 1\nsidebars 1\n";
    }
    // Left bar at x 0 and right bar at x 532, each with the jukebox logo at
    // x 13 and 542, y 155 (the right one's first pixels lie under the main
    // panel's edge, which shares its depth). Read before the run, which
    // converts the files.
    Expect bars;
    bars.Add(art_ + "main/sides.pcx", 5, 300, 0 + 5, 138 + 300);
    bars.Add(art_ + "main/sides.pcx", 105, 300, 532 + 105, 138 + 300);
    bars.Add(art_ + "game/buttons/melvex.pcx", 40, 20, 13 + 40, 155 + 20);
    bars.Add(art_ + "game/buttons/melvex.pcx", 40, 20, 542 + 40, 155 + 20);
    Start();
    Calibrate();
    EXPECT_TRUE(WaitFor(bars)) << "the side bars did not come out\n" << bars.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

} // namespace
