// Each module run end to end by the host under a private Xvfb on a freshly
// laid out machine, driven with the X pointer and the I/O board's control
// FIFO, as a player at the cabinet would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "MachineOnX.h"
#include "ReportLog.h"
#include "TestFiles.h"

namespace {

using testsupport::ReadText;

using testsupport::Rgb;
using testsupport::Screenshot;
using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A touch that lasts as a finger's does: the window mode reads the pointer
// as it is at each frame, so a press must outlast a frame or two.
bool Touch(const testsupport::XServer& x, int px, int py)
{
    return testsupport::Press(x, px, py, 200);
}

// The demo's target is the only pure red on its screen, below its top strip.
bool FindRed(const Screenshot& shot, int& x, int& y)
{
    return testsupport::FindSolidSquare(shot, 0xF800, 70, x, y);
}

class ModuleRun : public testsupport::MachineOnX {
protected:
    ModuleRun() : MachineOnX("korba-modules") { }

    void TearDown() override { host_.reset(); }

    // Starts the host on a module and waits until it is about to enter it.
    void Start(const char* module, int players = 1)
    {
        remove(Output().c_str());
        report_ = testsupport::ReportLog(root_ + "/report.log");
        remove(report_.Path().c_str());
        host_.reset(new testsupport::Program(*x_, {MODULE_HOST, module, std::to_string(players)},
            {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", report_.Env(),
                "ASAN_OPTIONS=detect_leaks=0"},
            Output()));
        ASSERT_TRUE(host_->Started());
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return !host_->Running() || ReadText(Output()).find("started\n") != std::string::npos; }, 30000))
            << "the host did not start";
        ASSERT_TRUE(host_->Running()) << ReadText(Output());
    }

    // Waits for the host's end; the module's results by name.
    std::map<std::string, std::string> Finish(int timeoutMs)
    {
        status_ = host_->Wait(timeoutMs);
        std::map<std::string, std::string> values;
        std::istringstream lines(ReadText(Output()));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }

    // When the report says `screen` first stood (its monotonic ms); -1 when
    // it never did.
    long long StoodAt(const std::string& screen) const
    {
        std::istringstream lines(ReadText(report_.Path()));
        for (std::string line; std::getline(lines, line);)
            if (line.find(" screen " + screen + " stands") != std::string::npos) return std::stoll(line);
        return -1;
    }
    // Waits until the module says its screen stands.
    bool Stands(const char* screen, int timeoutMs = 30000)
    {
        return !report_.WaitFor("screen " + std::string(screen) + " stands", timeoutMs).empty();
    }
    // Touches until the module says it read the touch (a loaded host may
    // sample the pointer only after a short press is over); false when it
    // never did.
    bool TouchTaken(int px, int py, const std::string& by = "module")
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const size_t mark = report_.Mark();
            if (!Touch(*x_, px, py)) return false;
            if (!report_.WaitFor(" taken by " + by, 5000, mark).empty()) return true;
        }
        return false;
    }

    // Waits for the target, touches it until the module took the touch;
    // false when none showed.
    bool HitTarget()
    {
        Screenshot shot;
        int tx = 0, ty = 0;
        if (!testsupport::WaitForScreen(*x_, shot, [&](const Screenshot& s) { return FindRed(s, tx, ty); }))
            return false;
        EXPECT_TRUE(TouchTaken(tx, ty)) << ReadText(report_.Path());
        return true;
    }

    bool Coin() { return machine_->Coin(0); }

    std::string Output() const { return root_ + "/output.txt"; }
    testsupport::ReportLog report_{""};
    std::unique_ptr<testsupport::Program> host_;
    int status_ = -1;
};

TEST_F(ModuleRun, DemoScoresEachTouchedTargetAndEndsByItself)
{
    Start("demo");
    const auto begin = Clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(HitTarget()) << "no target on the screen";
    // A touch beside the target scores nothing (the module read it).
    ASSERT_TRUE(TouchTaken(5, 475));
    auto r = Finish(40000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_GE(MsSince(begin), 15000) << "the game ended before its time";
    EXPECT_EQ(r["result"], "0");
    EXPECT_EQ(r["game_quit"], "0");
    EXPECT_EQ(r["score0"], "30");
    EXPECT_EQ(r["score1"], "0");
}

TEST_F(ModuleRun, DemoPlayersTakeTurns)
{
    Start("demo", 2);
    ASSERT_TRUE(Stands("demo")) << ReadText(Output());
    ASSERT_TRUE(HitTarget());
    // The second turn starts 10 s into the game; the first player's hit was
    // taken before it.
    ASSERT_TRUE(Stands("demo.player2", 20000)) << ReadText(Output());
    ASSERT_LT(report_.IndexOf(" taken by module"), report_.IndexOf("screen demo.player2 stands"))
        << ReadText(report_.Path());
    const long long turn = StoodAt("demo.player2") - StoodAt("demo");
    EXPECT_GE(turn, 8000) << "the second turn came early";
    EXPECT_LT(turn, 15000) << "the second turn came late";
    ASSERT_TRUE(HitTarget());
    ASSERT_TRUE(HitTarget());
    auto r = Finish(30000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_EQ(r["score0"], "10");
    EXPECT_EQ(r["score1"], "20");
    EXPECT_EQ(r["game_quit"], "0");
}

TEST_F(ModuleRun, DemoExitCornerAndYesEndsTheGameEarly)
{
    Start("demo");
    ASSERT_TRUE(HitTarget());
    const size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTaken(600, 30));
    ASSERT_FALSE(report_.WaitFor("screen exitquestion stands", 10000, mark).empty()) << ReadText(report_.Path());
    // The confirmation greys the game: its blue background is gone.
    Screenshot shot;
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot, [](const Screenshot& s) { return s.Pixel565(5, 470) != 0x000C; }, 5000));
    ASSERT_TRUE(TouchTaken(160 + 101, 120 + 155, "yes")) << ReadText(report_.Path());
    auto r = Finish(10000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_EQ(r["game_quit"], "1");
    EXPECT_EQ(r["result"], "0");
    // Leaving through the confirmation forfeits the score.
    EXPECT_EQ(r["score0"], "0");
}

TEST_F(ModuleRun, IdleReturnsOnATouch)
{
    Start("idle");
    ASSERT_TRUE(Stands("idle")) << ReadText(Output());
    // Without winners pictures the moving title's band is on the screen.
    const auto band = [](const Screenshot& s) {
        for (int x = 0; x < s.Width(); x += 8)
            if (s.Pixel565(x, 222) == 0x0010) return true;
        return false;
    };
    // Its background hides the whole screen before it (here the loading
    // picture in the middle) away from the band. The X driver hands the
    // window to the server in its own time, so a shot may hold the band over
    // half a background: the check waits, to a deadline, for a whole frame.
    const auto firstUncovered = [](const Screenshot& s, int& ux, int& uy) {
        for (int y = 8; y < s.Height(); y += 40) {
            if (y >= 210 && y < 270) continue;
            for (int x = 8; x < s.Width(); x += 40)
                if (s.Pixel565(x, y) != s.Pixel565(4, 4)) {
                    ux = x;
                    uy = y;
                    return true;
                }
        }
        return false;
    };
    Screenshot shot;
    int ux = -1, uy = -1;
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot, band));
    testsupport::WaitForScreen(*x_, shot, [&](const Screenshot& s) { return band(s) && !firstUncovered(s, ux, uy); });
    ASSERT_TRUE(host_->Running()) << "the attract module returned untouched";
    ASSERT_FALSE(firstUncovered(shot, ux, uy)) << "the screen before shows at " << ux << "," << uy;
    ASSERT_TRUE(TouchTaken(320, 240)) << "the attract module read no touch";
    auto r = Finish(10000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_EQ(r["result"], "0");
}

TEST_F(ModuleRun, IdleCyclesThroughTheWinnersPicturesPresent)
{
    // Two of the four pictures, with a gap between them; any full-screen
    // picture of the machine will do.
    const std::string art = root_ + "/usr/local/share/orvel/menugraphics/hiscore/";
    const std::string winners = root_ + "/var/orvel/rallyvanta/";
    const std::string cmd = "cp '" + art + "replay.img' '" + winners + "tourn0.img' && cp '" + art + "hsbkg.img' '"
        + winners + "tourn2.img'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    Start("idle");
    Screenshot shot;
    // The loading screen is black in its corner; a picture is not.
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot, [](const Screenshot& s) { return s.Pixel565(4, 470) != 0; }));
    const uint16_t first = shot.Pixel565(4, 470);
    for (int x = 0; x < shot.Width(); x += 8) ASSERT_NE(shot.Pixel565(x, 222), 0x0010) << "title shown over pictures";
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot, [&](const Screenshot& s) { return s.Pixel565(4, 470) != first && s.Pixel565(4, 470) != 0; }, 10000))
        << "the show stayed on its first picture";
    ASSERT_TRUE(TouchTaken(320, 240)) << "the attract module read no touch";
    auto r = Finish(10000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_EQ(r["result"], "0");
}

TEST_F(ModuleRun, IdleReturnsWhenACoinArrives)
{
    Start("idle");
    // Standing and running: it did not return before anything happened.
    ASSERT_TRUE(Stands("idle")) << ReadText(Output());
    ASSERT_TRUE(host_->Running()) << "the attract module returned untouched";
    ASSERT_TRUE(Coin());
    auto r = Finish(10000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_EQ(r["result"], "0");
}

TEST_F(ModuleRun, JukeboxScreenReturnsOnlyOnItsBackButton)
{
    std::ofstream(root_ + "/var/config/melvex.ctl") << "volume 77\nmessage HELLO\n";
    Start("melvex");
    ASSERT_TRUE(Stands("jukebox")) << ReadText(Output());
    ASSERT_TRUE(TouchTaken(320, 200));
    // The screen still reads touches after the one beside BACK: BACK is the
    // second touch it takes, and only that one ends it.
    ASSERT_TRUE(TouchTaken(100, 430)) << "a touch beside BACK left the jukebox screen";
    auto r = Finish(10000);
    ASSERT_EQ(status_, 0) << ReadText(Output());
    EXPECT_EQ(r["result"], "0");
}

// The status lines below the first are there only for a linked jukebox.
TEST_F(ModuleRun, JukeboxScreenShowsTheLinkStateOnlyWithAJukebox)
{
    struct Case {
        bool linked;
        bool stateLineShown;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.linked ? "linked" : "no jukebox");
        const std::string ctl = root_ + "/var/config/melvex.ctl";
        if (c.linked)
            std::ofstream(ctl) << "volume 77\n";
        else
            remove(ctl.c_str());
        Start("melvex");
        ASSERT_TRUE(Stands("jukebox")) << ReadText(report_.Path());
        Screenshot shot;
        // The BACK button's green marks a finished screen.
        ASSERT_TRUE(
            testsupport::WaitForScreen(*x_, shot, [](const Screenshot& s) { return s.Pixel565(25, 405) == 0x0400; }));
        bool text = false;
        for (int y = 132; y < 164 && !text; ++y)
            for (int x = 20; x < 620 && !text; ++x) text = shot.Pixel565(x, y) == 0xFFFF;
        EXPECT_EQ(text, c.stateLineShown);
        ASSERT_TRUE(TouchTaken(100, 430)) << ReadText(report_.Path());
        auto r = Finish(10000);
        ASSERT_EQ(status_, 0) << ReadText(Output());
        host_.reset();
    }
}

} // namespace

// The showcase module, built as a project of its own against the public
// headers only, checks each part of the module interface on the real screen
// and reports it; the sound of its frame-counted object reaches the sound
// library.
TEST_F(ModuleRun, ShowcaseRunsEveryPartOfTheModuleInterface)
{
    Start("showcase");
    auto r = Finish(60000);
    const std::string out = ReadText(Output());
    ASSERT_EQ(status_, 0) << out;
    EXPECT_EQ(r["result"], "0") << out;
    for (const char* part : {"palette", "crossfade", "zoom", "library", "sobj", "explode", "fade"})
        EXPECT_NE(out.find(std::string("showcase: ") + part + " ok"), std::string::npos) << part << "\n" << out;
    EXPECT_NE(out.find("items=2 first=12x16"), std::string::npos) << out;
    EXPECT_NE(ReadText(root_ + "/audio.log").find("PlayPreWave showcase.wav 0x0040"), std::string::npos)
        << ReadText(root_ + "/audio.log");
}
