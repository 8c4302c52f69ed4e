// What the operator plug-ins' screen runs share: a machine laid out by
// make-machine, a private X server, one program at a time on it, and
// touches that are repeated until the screen answers. A run's fixture
// derives from it and reads the pictures it looks for in its SetUp, before
// a program's first load converts them (LoadFrontEndArt for the player
// screens' pictures that the front-end steps here look for).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "NVRAMImage.h"
#include "PicturePixels.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace testsupport {

class OperatorRun : public ::testing::Test {
public:
    struct Place {
        int x, y;
    };

protected:
    explicit OperatorRun(const char* prefix) : prefix_(prefix) { }

    void SetUp() override
    {
        machine_.reset(new TestMachine(prefix_));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        report_ = ReportLog(root_ + "/report.log");
        x_.reset(new XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
        frameButton_ = ArtPixel("opbutton.pcx", 6, 20);
        yes_ = ArtPixel("util/button.pcx", 60, 40);
        categoryButton_ = ArtPixel("catbutton.pcx", 10, 25);
    }
    void TearDown() override
    {
        program_.reset();
        x_.reset();
        machine_.reset();
    }

    // A pixel of an operator picture (name under the plug-ins' art folder).
    uint16_t ArtPixel(const std::string& name, int x, int y) const
    {
        return PicturePixel565(root_ + "/usr/local/share/orvel/backroom/" + name, x, y);
    }

    void Start(const char* program, std::vector<std::string> argv = {})
    {
        argv.insert(argv.begin(), program);
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", report_.Env(),
            "ASAN_OPTIONS=detect_leaks=0"};
        env.insert(env.end(), env_.begin(), env_.end());
        program_.reset(new Program(*x_, argv, env, Output()));
        ASSERT_TRUE(program_->Started());
    }
    std::string Output() const { return root_ + "/output.txt"; }
    // The program report of every program the run starts.
    std::string Report() const { return report_.Path(); }
    // What the program printed, then its report, for a failure message.
    std::string Said() const { return ReadText(Output()) + "\nreport:\n" + ReadText(report_.Path()); }

    bool Shows(const Screenshot& s, Place p, uint16_t colour) const { return Near565(s.Pixel565(p.x, p.y), colour); }
    bool WaitShown(Place p, uint16_t colour, bool shown = true, int timeoutMs = 30000)
    {
        return WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return Shows(s, p, colour) == shown; }, timeoutMs);
    }
    // Waits until the program says the screen (a layout's name, a front-end
    // screen's role) stands, in a line at or after `from`.
    bool WaitScreen(const std::string& name, size_t from = 0, int timeoutMs = 30000) const
    {
        return !report_.WaitFor("screen " + name + " stands", timeoutMs, from).empty();
    }
    // Held for several frames: the window mode reads the pointer once a
    // frame. True once the program says a control or button took the touch
    // (`by`: which one). A loaded host may read the pointer too seldom to
    // see a press at all, so the touch is pressed again while the program
    // has said no take; one nothing takes gives false after a safety net
    // far longer than any host needs.
    // A press the program read that nothing took fails the test there.
    bool Touch(Place p, int ms = 400, const std::string& by = "")
    {
        std::string why;
        const bool taken = PressUntilTaken(*x_, report_, p.x, p.y, ms, by, &why);
        if (!why.empty()) ADD_FAILURE() << why;
        return taken;
    }
    // A loaded host may sample the pointer too late for a touch, or a
    // control of the screen before may still take it: touched again until
    // a touch was taken and the colour at `at` shown (or gone) shows what it
    // drew.
    bool TouchUntil(Place p, Place at, uint16_t colour, bool shown = true)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
            if (Touch(p) && WaitShown(at, colour, shown, 8000)) return true;
        return false;
    }
    // Touched until taken, then waits for the screen the touch opens.
    bool TouchTo(Place p, const std::string& screen, const std::string& by = "")
    {
        const size_t mark = report_.Mark();
        for (int attempt = 0; attempt < 4; ++attempt)
            if (Touch(p, 400, by)) return WaitScreen(screen, mark);
        return false;
    }

    // Touched until taken, then waits for the screen the touch opens to say
    // it stands and for the colour at `at` to show (or go) as it draws.
    bool OpenScreen(Place p, const std::string& screen, Place at, uint16_t colour, bool shown = true)
    {
        return TouchTo(p, screen) && WaitShown(at, colour, shown, 8000);
    }
    // A program started and its first screen standing (drawn: the colour at
    // `at`).
    bool StartedOn(const char* program, const std::string& screen, Place at, uint16_t colour)
    {
        const size_t mark = report_.Mark();
        Start(program, {"W"});
        return !::testing::Test::HasFatalFailure() && WaitScreen(screen, mark, 60000) && WaitShown(at, colour);
    }

    // Exit, answered yes; a stand-alone start ends with it.
    void ExitOperatorMenus(bool standalone = true)
    {
        ASSERT_TRUE(TouchTo(kExitButton, "utility.messagebox.yesno")) << "no exit question\n" << Said();
        ASSERT_TRUE(WaitShown(kYesEdge, yes_)) << "the exit question stands but its yes is not drawn";
        // A loaded host may sample the pointer too late for the touch: it is
        // touched again only while nothing took it.
        bool yes = false;
        for (int attempt = 0; attempt < 4 && !yes; ++attempt) yes = Touch(kYesButton);
        ASSERT_TRUE(yes) << "yes not taken\n" << Said();
        if (standalone) {
            ASSERT_EQ(0, program_->Wait(30000)) << Said();
        }
    }

    std::string SettingsFile() const { return root_ + "/var/config/nvram.dat"; }
    bool ReadSettings(NVRAMImage& image)
    {
        std::ifstream in(SettingsFile(), std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        return in.gcount() == static_cast<std::streamsize>(sizeof image);
    }
    // Writes bytes of the settings image in place and seals it again.
    bool PokeSettings(size_t offset, const void* bytes, size_t n)
    {
        FILE* f = std::fopen(SettingsFile().c_str(), "r+b");
        if (!f) return false;
        std::fseek(f, static_cast<long>(offset), SEEK_SET);
        const bool ok = std::fwrite(bytes, 1, n, f) == n;
        NVUpdtChecksum(f);
        std::fclose(f);
        return ok;
    }
    bool WriteSettings(const NVRAMImage& image) { return PokeSettings(0, &image, sizeof image); }
    bool SetOption(int option, uint8_t value)
    {
        return PokeSettings(offsetof(NVRAMImage, Options) + option, &value, 1);
    }

    // One control line to the simulated I/O board.
    bool Cab(const std::string& line) const
    {
        const std::string cabctl = std::string(KORBA_SOURCE_DIR) + "/tools/cabctl -r '" + root_ + "' ";
        return std::system((cabctl + line + " >/dev/null").c_str()) == 0;
    }

    // Reads the player screens' pictures the steps below look for; called in
    // a fixture's SetUp.
    void LoadFrontEndArt()
    {
        const std::string menus = root_ + "/usr/local/share/orvel/menugraphics/";
        star_ = PicturePixel565(menus + "main/options/star.pcx", 45, 20);
        window_ = PicturePixel565(menus + "main/window.pcx", 420, 280);
        optionButton_ = PicturePixel565(menus + "main/buttons/opbutt1.pcx", 163, 50);
        ASSERT_TRUE(LoadCalibrationBackdrop(calibration_, root_));
        ASSERT_TRUE(LoadMainMenuBackdrop(mainMenu_, root_));
    }
    bool WaitForBackdrop(const Backdrop& b, int timeoutMs = 30000)
    {
        return WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return b.Shown(s); }, timeoutMs);
    }
    // The front end started, its first calibration answered, on its main
    // menu (which the program says stands; its backdrop checks the drawing).
    void StartFrontEnd(const char* korba)
    {
        const size_t mark = report_.Mark();
        Start(korba, {"W"});
        ASSERT_TRUE(WaitScreen("calibration.target1", mark, 60000)) << "no calibration\n" << Said();
        ASSERT_TRUE(WaitForBackdrop(calibration_)) << "calibration not drawn";
        ASSERT_TRUE(AnswerCalibration(*x_, report_, mark)) << Said();
        const size_t done = report_.IndexOf(" taken by calibration.exit", mark);
        ASSERT_TRUE(WaitScreen("mainmenu", done + 1)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitForBackdrop(mainMenu_)) << "main menu not drawn";
    }
    // The main menu's options pop-up opened by its button: the program says
    // the pop-up stands (its window drawn and its buttons taking touches)
    // before a button of it is touched, or that touch lands on the menu
    // beneath; its window and first button check the drawing.
    void OpenOptions()
    {
        const size_t mark = report_.Mark();
        // A touch while the menu still settles can be lost: touched again
        // only while nothing took it.
        bool options = false;
        for (int attempt = 0; attempt < 4 && !options; ++attempt) options = Touch(kOptions, 400, "OptionsButton");
        ASSERT_TRUE(options) << "the options button took no touch\n" << Said();
        ASSERT_TRUE(WaitScreen("mainmenu.options", mark)) << "no options pop-up\n" << Said();
        ASSERT_TRUE(WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                return Shows(s, kOptionsWindow, window_) && Shows(s, kPriceButton, optionButton_);
            },
            30000))
            << "the options pop-up stands but is not drawn\n"
            << Said();
    }
    // From the front end's main menu through the options pop-up and the code
    // entry into the quick menu (its frame's exit button shown).
    void OpenQuickMenu(const std::string& code)
    {
        OpenOptions();
        if (::testing::Test::HasFatalFailure()) return;
        size_t mark = report_.Mark();
        bool entry = false;
        for (int attempt = 0; attempt < 4 && !entry; ++attempt) entry = Touch(kQuickop, 400, "QuickopMenuButton");
        ASSERT_TRUE(entry) << "the quick-menu button took no touch\n" << Said();
        ASSERT_TRUE(WaitScreen("mainmenu.quickop", mark)) << "no code entry\n" << Said();
        ASSERT_TRUE(WaitShown(kThirdStar, star_)) << "the code entry stands but its stars are not drawn\n" << Said();
        mark = report_.Mark();
        for (char c : code) {
            const Place star = kStars[c - '0'];
            ASSERT_TRUE(Touch({star.x + 15, star.y + 43}, 400, "QuickopButton")) << "digit " << c << " not taken\n"
                                                                                 << Said();
        }
        ASSERT_TRUE(WaitScreen("quickop.main", mark, 60000)) << "no quick menu\n" << Said();
        ASSERT_TRUE(WaitShown(kExitEdge, frameButton_)) << "quick menu frame not drawn";
    }

    // The operator frame's exit and the exit question's yes.
    static constexpr Place kExitButton = {580, 447}, kExitEdge = {536, 448};
    static constexpr Place kYesButton = {240, 285}, kYesEdge = {240, 302};
    // The main menu's options button, its pop-up's window at (113, 115)
    // (its own colour is near the menu's behind it, so its first button is
    // looked for too), the quick-menu button and the code entry's stars
    // (touched left of the digit).
    static constexpr Place kOptions = {62, 83}, kQuickop = {348, 255};
    static constexpr Place kOptionsWindow = {113 + 420, 115 + 280}, kPriceButton = {148 + 163, 175 + 50};
    static constexpr Place kStars[10]
        = {{0, 0}, {70, 320}, {124, 220}, {224, 170}, {324, 170}, {424, 220}, {484, 320}, {0, 0}, {0, 0}, {0, 0}};
    static constexpr Place kThirdStar = {224 + 45, 170 + 20};

    std::unique_ptr<TestMachine> machine_;
    std::string root_;
    std::unique_ptr<XServer> x_;
    std::unique_ptr<Program> program_;
    // More environment for every program the run starts.
    std::vector<std::string> env_;
    // The programs' report (KORBA_REPORT), which every start here writes.
    ReportLog report_{""};
    Screenshot shot_;
    // The frame's button, the exit question's yes and a menu's category
    // button (read in SetUp); the player screens' pictures (LoadFrontEndArt).
    uint16_t frameButton_ = 0, yes_ = 0, categoryButton_ = 0;
    uint16_t star_ = 0, window_ = 0, optionButton_ = 0;
    Backdrop calibration_, mainMenu_;

private:
    const char* prefix_;
};

} // namespace testsupport
