// The controller's own steps in the real program: korba in window mode on a
// laid-out machine under a private Xvfb. The idle count runs on the test's
// clock (KORBA_IDLE_TICKS=signal: each SIGUSR1 is ten idle seconds), so the
// attract module's minute and the pop-ups' forty seconds take moments; the
// lock and the jukebox are driven by touches and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreGlobals.h"
#include "FrontEndScreens.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

namespace {

using testsupport::Backdrop;
using testsupport::ReadText;
using testsupport::Screenshot;

constexpr char kPin[] = "2580";

// The grey of the frozen picture: red and blue equal, green twice as fine.
bool Grey(uint16_t p)
{
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return r == b && (g == 2 * r || g == 2 * r + 1) && p != 0;
}

// The contrast ratio between two colours, as their relative luminances
// weigh it (1 alike, 21 black on white).
double Contrast(testsupport::Rgb a, testsupport::Rgb b)
{
    auto luminance = [](testsupport::Rgb c) {
        auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ControllerStepsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TestMachine("korba-steps"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        art_ = root_ + "/usr/local/share/orvel/menugraphics/";
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
        ASSERT_TRUE(testsupport::LoadCalibrationBackdrop(calibration_, root_));
        ASSERT_TRUE(testsupport::LoadMainMenuBackdrop(mainMenu_, root_));
        // The program packs the pictures it loads and removes their sources:
        // every picture is sampled before it starts.
        jukebox_ = PictureAt("game/buttons/melvex", 13, 155, {{52, 45}, {20, 20}});
        lock_ = PictureAt("shutdown/lock", 163, 39, {{157, 135}, {100, 60}});
        keypad_ = PictureAt("shutdown/keypad", 113, 24, {{20, 20}, {400, 420}});
        report_ = testsupport::ReportLog(root_ + "/report.log");
    }

    void TearDown() override
    {
        korba_.reset();
        x_.reset();
        machine_.reset();
    }

    void Start()
    {
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            "ASAN_OPTIONS=detect_leaks=0", report_.Env(), "KORBA_IDLE_TICKS=signal"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, Output()));
        ASSERT_TRUE(korba_->Started());
    }
    std::string Output() const { return root_ + "/output.txt"; }
    std::string Log() const { return ReadText(Output()); }

    bool Touch(int px, int py) { return testsupport::Press(*x_, px, py, 400); }
    // Touches until the program says `by` took the touch (a loaded host may
    // sample the pointer only after a short press is over).
    bool TouchTaken(int px, int py, const std::string& by)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const size_t mark = report_.Mark();
            if (!Touch(px, py)) return false;
            if (!report_.WaitFor(" taken by " + by, 5000, mark).empty()) return true;
        }
        return false;
    }
    // Ten idle seconds on the test's clock; true once the idle step says it
    // acted on `count` ticks. The line it wrote, in `line`.
    bool IdleTick(int count, std::string* line = nullptr)
    {
        const size_t mark = report_.Mark();
        if (!korba_->Signal(SIGUSR1)) return false;
        const std::string said = report_.WaitFor("idle " + std::to_string(count), 10000, mark);
        if (line != nullptr) *line = said;
        return said.rfind("idle " + std::to_string(count), 0) == 0;
    }
    bool Key(const char* key)
    {
        const std::string cmd = "DISPLAY=" + x_->Display() + " xdotool " + (std::strchr(key, ' ') ? "" : "key ") + key;
        return std::system(cmd.c_str()) == 0;
    }
    template <class Pred> bool WaitForShot(Pred pred, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(*x_, shot_, pred, timeoutMs);
    }
    bool WaitFor(const Backdrop& b, int timeoutMs = 30000)
    {
        return WaitForShot([&](const Screenshot& s) { return b.Shown(s); }, timeoutMs);
    }

    // A fresh machine calibrates, then shows the main menu (its backdrop,
    // or `menu` where the side bars cover the backdrop's test points).
    void ReachMainMenu(const Backdrop* menu = nullptr)
    {
        const size_t mark = report_.Mark();
        Start();
        ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << Log();
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << Log();
        ASSERT_TRUE(WaitFor(menu != nullptr ? *menu : mainMenu_, 60000)) << "no main menu\n" << Log();
        // The slide-ins have settled once the program says the menu stands.
        ASSERT_FALSE(report_.WaitFor("screen mainmenu stands", 30000, mark).empty()) << Log();
    }
    void Stop()
    {
        ASSERT_TRUE(Key("Escape"));
        ASSERT_EQ(korba_->Wait(20000), 1) << Log();
    }

    // A point of an installed picture that is not transparent, as it must
    // appear on the screen with the picture placed at (x, y).
    Backdrop PictureAt(const std::string& name, int x, int y, std::vector<std::pair<int, int>> inside)
    {
        Backdrop b;
        std::vector<std::pair<int, int>> screen;
        for (auto& p : inside) screen.push_back({x + p.first, y + p.second});
        b.points = screen;
        for (auto& p : inside)
            b.values.push_back(testsupport::PicturePixel565(art_ + name + ".pcx", p.first, p.second));
        for (uint16_t v : b.values) EXPECT_NE(v, 0) << name << " is transparent at a test point";
        return b;
    }

    std::unique_ptr<testsupport::TestMachine> machine_;
    std::string root_, art_;
    std::unique_ptr<testsupport::XServer> x_;
    std::unique_ptr<testsupport::Program> korba_;
    Screenshot shot_;
    Backdrop calibration_, mainMenu_, jukebox_, lock_, keypad_;
    testsupport::ReportLog report_{""};
};

TEST_F(ControllerStepsRun, AMinuteWithoutATouchStartsTheAttractModuleAndATouchBringsTheMenusBack)
{
    ReachMainMenu();
    if (HasFatalFailure()) return;
    // Fifty idle seconds: the step acted on each tick and started nothing.
    for (int tick = 1; tick <= 5; ++tick) ASSERT_TRUE(IdleTick(tick)) << "tick " << tick << "\n" << Log();
    EXPECT_EQ(Log().find("<<idle>> opened"), std::string::npos) << "the attract module came before six idle ticks";
    const size_t sixth = report_.Mark();
    ASSERT_TRUE(korba_->Signal(SIGUSR1));
    ASSERT_FALSE(report_.WaitFor("screen idle stands", 30000, sixth).empty()) << "no attract module\n" << Log();
    EXPECT_NE(Log().find("<<idle>> opened"), std::string::npos) << Log();

    // It waits for a player: the module itself takes the touch, and only
    // then do the menus come back.
    const size_t touched = report_.Mark();
    ASSERT_TRUE(TouchTaken(320, 240, "module")) << "the attract module returned untouched\n" << Log();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Log().find("<<idle>> closed") != std::string::npos; }, 30000))
        << "a touch did not end the attract module\n"
        << Log();
    ASSERT_FALSE(report_.WaitFor("screen mainmenu stands", 30000, touched).empty()) << "the menus did not come back\n"
                                                                                    << Log();
    EXPECT_TRUE(WaitFor(mainMenu_, 30000)) << "the main menu is not drawn\n" << Log();
    EXPECT_NE(ReadText(root_ + "/audio.log").find("flag"), std::string::npos);
    Stop();
}

// Forty seconds after the last touch (the fourth idle tick) the main menu's
// pop-ups close; the attract module is still twenty seconds away.
TEST_F(ControllerStepsRun, FortySecondsWithoutATouchCloseTheMainMenusPopUps)
{
    // The options pop-up's window (at 113, 115), told by its light frame on
    // all four sides: inside, its dark gradient is within a shade of the
    // backdrop it covers, so a point there reads as open after it closed.
    const Backdrop options = PictureAt("main/window", 113, 115, {{220, 1}, {1, 150}, {438, 150}, {220, 298}});
    ReachMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TouchTaken(18 + 44, 65 + 18, "OptionsButton")) << Log();
    ASSERT_TRUE(WaitFor(options, 15000)) << "no options pop-up\n" << Log();
    // Thirty idle seconds leave it open: each step acted on its count and
    // cleared nothing.
    for (int tick = 1; tick <= 3; ++tick) {
        std::string line;
        ASSERT_TRUE(IdleTick(tick, &line)) << "tick " << tick << "\n" << Log();
        EXPECT_EQ(line, "idle " + std::to_string(tick)) << "closed before four idle ticks";
    }
    shot_.Take(*x_);
    EXPECT_TRUE(options.Shown(shot_)) << "closed before four idle ticks";
    std::string fourth;
    ASSERT_TRUE(IdleTick(4, &fourth)) << Log();
    EXPECT_EQ(fourth, "idle 4 dialogs cleared");
    EXPECT_TRUE(WaitForShot([&](const Screenshot& s) { return !options.Shown(s); }, 15000)) << "the pop-up stays open\n"
                                                                                            << Log();
    EXPECT_EQ(report_.Find("screen idle stands"), "") << "closed only with the attract module";
    EXPECT_EQ(Log().find("<<idle>> opened"), std::string::npos);
    Stop();
}

TEST_F(ControllerStepsRun, ExpiredTheftDeterrentLocksUntilTheCornersAndTheRightPin)
{
    ReachMainMenu();
    if (HasFatalFailure()) return;
    // Without a jukebox nothing of it shows: the side bar's jukebox button
    // is not on the screen.
    shot_.Take(*x_);
    EXPECT_FALSE(jukebox_.Shown(shot_));
    Stop();
    if (HasFatalFailure()) return;

    // Armed long ago: the period of one week is over.
    setenv("KORBA_ROOT", root_.c_str(), 1);
    GetNVRAM();
    NVRAMData.Options[OptTheftDeterrent] = 1;
    const int32_t armed = static_cast<int32_t>(std::time(nullptr)) - 8 * 24 * 3600;
    NVRAMData.TheftDetTime = armed;
    NVRAMData.TheftDetWeek = 1;
    std::memset(NVRAMData.TheftDetPIN, 0, sizeof NVRAMData.TheftDetPIN);
    std::memcpy(NVRAMData.TheftDetPIN, kPin, 4);
    PutNVRAM();

    // The lock holds the main loop before the main menu stands: what the
    // lock draws, then its corners taking touches, say it is up.
    Start();
    if (HasFatalFailure()) return;
    const Backdrop& lock = lock_;
    const Backdrop& keypad = keypad_;
    ASSERT_TRUE(WaitForShot([&](const Screenshot& s) {
        return lock.Shown(s) && Grey(s.Pixel565(20, 300)) && Grey(s.Pixel565(620, 300));
    })) << "no lock screen on a grey picture\n"
        << Log();
    // Its yellow contact line reads below the title, above the keypad's
    // lower edge (y 464).
    EXPECT_TRUE(WaitForShot(
        [](const Screenshot& s) {
            for (int y = 383; y < 464; ++y)
                for (int x = 110; x < 532; ++x) {
                    const testsupport::Rgb c = s.At(x, y);
                    if (c.r > 200 && c.g > 200 && c.b < 80) return true;
                }
            return false;
        },
        10000))
        << "no contact line on the lock screen";

    // Corner 2 alone does nothing: the corners, which the keypad hides,
    // still take the next touches. The four in order open the keypad.
    ASSERT_TRUE(TouchTaken(605, 445, "TheftDeterrentButton")) << "the lock took no touch\n" << Log();
    bool first = true;
    for (auto c : std::vector<std::pair<int, int>>{{605, 35}, {605, 445}, {35, 445}, {35, 35}}) {
        ASSERT_TRUE(TouchTaken(c.first, c.second, "TheftDeterrentButton")) << c.first << "," << c.second << "\n"
                                                                           << Log();
        if (first) {
            shot_.Take(*x_);
            EXPECT_FALSE(keypad.Shown(shot_)) << "corner 2 alone opened the keypad";
            first = false;
        }
    }
    ASSERT_TRUE(WaitFor(keypad, 10000)) << "the corners did not open the keypad\n" << Log();
    // The keypad (113, 24, 414 x 440) hides the yellow contact line whole:
    // none of it shows below or beside it.
    const auto yellowOutsideKeypad = [](const Screenshot& s) {
        for (int y = 300; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                if (x >= 113 && x < 113 + 414 && y < 24 + 440) continue;
                const testsupport::Rgb c = s.At(x, y);
                if (c.r > 200 && c.g > 200 && c.b < 80) return std::to_string(x) + "," + std::to_string(y);
            }
        return std::string();
    };
    EXPECT_EQ(yellowOutsideKeypad(shot_), "") << "the contact line shows beside the keypad";

    // The help's navy "-OR-" (centred in 130, 138, 380 x 30, between two
    // white lines) reads on what lies behind it: in each row of its middle
    // letters, the colour most of them stand on.
    ASSERT_TRUE(Touch(454 + 25, 45 + 40));
    const auto whiteHelpLines = [](const Screenshot& s) {
        int white = 0;
        for (int y = 74; y < 134; ++y)
            for (int x = 130; x < 510; ++x) {
                const testsupport::Rgb c = s.At(x, y);
                white += c.r > 230 && c.g > 230 && c.b > 230;
            }
        return white > 200;
    };
    ASSERT_TRUE(WaitForShot(whiteHelpLines, 10000)) << "no help lines\n" << Log();
    const testsupport::Rgb navy{0, 0, 127};
    int navyRows = 0;
    double least = 100;
    std::string leastAt;
    for (int y = 138; y < 168; ++y) {
        std::map<int, int> seen;
        bool text = false;
        for (int x = 295; x < 345; ++x) {
            const testsupport::Rgb c = shot_.At(x, y);
            ++seen[c.r << 16 | c.g << 8 | c.b];
            text = text || (c.r < 40 && c.g < 40 && c.b > 95 && c.b < 160);
        }
        if (!text) continue;
        ++navyRows;
        const int behind = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
        const double c = Contrast(navy, {uint8_t(behind >> 16), uint8_t(behind >> 8), uint8_t(behind)});
        if (c < least) {
            least = c;
            leastAt = "row " + std::to_string(y);
        }
    }
    EXPECT_GT(navyRows, 5) << "no navy line on the help";
    EXPECT_GE(least, 4.5) << "the help's navy line hardly stands out from what lies behind it in " << leastAt;
    ASSERT_TRUE(Touch(237 + 83, 390 + 26));
    ASSERT_TRUE(WaitForShot([&](const Screenshot& s) { return keypad.Shown(s); }, 10000))
        << "the help's OK did not bring the keypad back\n"
        << Log();

    // A wrong PIN hides the keypad again.
    const std::pair<int, int> one{155 + 25, 263 + 25}, done{338 + 80, 390 + 26};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Touch(one.first, one.second));
    ASSERT_TRUE(Touch(done.first, done.second));
    ASSERT_TRUE(WaitForShot([&](const Screenshot& s) { return !keypad.Shown(s) && lock.Shown(s); }, 10000))
        << "a wrong PIN left the keypad up\n"
        << Log();

    // The right one, after the corners again, unlocks.
    for (auto c : std::vector<std::pair<int, int>>{{605, 35}, {605, 445}, {35, 445}, {35, 35}})
        ASSERT_TRUE(Touch(c.first, c.second));
    ASSERT_TRUE(WaitFor(keypad, 10000));
    const std::pair<int, int> keys[]
        = {{225 + 25, 263 + 25}, {435 + 25, 263 + 25}, {295 + 25, 328 + 25}, {435 + 25, 328 + 25}};
    for (auto k : keys) ASSERT_TRUE(Touch(k.first, k.second));
    const time_t typed = std::time(nullptr);
    ASSERT_TRUE(Touch(done.first, done.second));
    ASSERT_TRUE(WaitFor(mainMenu_, 30000)) << "the menus did not come back\n" << Log();

    // The unlock was saved at once, before the program stopped.
    testsupport::ResetCoreGlobals();
    GetNVRAM();
    EXPECT_GE(NVRAMData.TheftDetTime, static_cast<int32_t>(typed) - 5);
    Stop();
    EXPECT_NE(Log().find("Theft deterrent: unlocked"), std::string::npos);
}

// The volume keys are service keys, which the core takes only with its
// keyboard switched on; the volume bar is checked on the menu's own world.
TEST_F(ControllerStepsRun, SimulatedJukeboxShowsItsSideBarAndItsButtonRunsTheJukeboxModule)
{
    FILE* f = std::fopen((root_ + "/var/config/melvex.ctl").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("visible 1\nvolume 50\nmessage Jukebox test message\n", f);
    std::fclose(f);
    // The jukebox button on the side bar tells that the main menu stands.
    ReachMainMenu(&jukebox_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Touch(13 + 52, 155 + 45));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Log().find("<<melvex>> opened") != std::string::npos; }, 30000))
        << "the jukebox button ran no jukebox module\n"
        << Log();
    ASSERT_FALSE(report_.WaitFor("screen jukebox stands", 30000).empty()) << Log();
    ASSERT_TRUE(TouchTaken(20 + 80, 400 + 30, "module")) << "the jukebox module took no touch\n" << Log();
    ASSERT_TRUE(WaitFor(jukebox_, 30000)) << "the menus did not come back\n" << Log();
    Stop();
}

// The jukebox turned its volume itself and asks for the machine's volume
// bar: the bar stands at the bottom with its ticks up to volume / 2 for the
// asked time, then the ticker comes back.
TEST_F(ControllerStepsRun, JukeboxRequestShowsTheVolumeBarForItsTime)
{
    FILE* f = std::fopen((root_ + "/var/config/melvex.ctl").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("visible 1\nvolume 50\npoll volume 80\npoll volume_bar 20000\n", f);
    std::fclose(f);
    // The bar (640 x 40) at the bottom; tick i (8 x 24) at (37 + 12 i, 448).
    const Backdrop bar = PictureAt("melvex/buttons/volbar", 0, 440, {{20, 10}, {600, 30}});
    Backdrop ticks = PictureAt("melvex/buttons/voltick", 37, 448, {{3, 3}});
    ticks.points.push_back({37 + 12 * 40 + 3, 448 + 3});
    ticks.values.push_back(ticks.values[0]);
    Start();
    ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << Log();
    ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << Log();
    ASSERT_TRUE(WaitForShot([&](const Screenshot& s) { return bar.Shown(s) && ticks.Shown(s); }, 60000))
        << "no volume bar with 41 ticks\n"
        << Log();
    // Tick 41 stays off: the bar's own picture shows there.
    EXPECT_FALSE(testsupport::Near565(shot_.Pixel565(37 + 12 * 41 + 3, 448 + 3), ticks.values[0]));
    EXPECT_TRUE(WaitForShot([&](const Screenshot& s) { return !bar.Shown(s); }, 40000))
        << "the volume bar stays after its time\n"
        << Log();
    Stop();
}

} // namespace
