// The toolkit on a real screen: the layout harness opens the test layout
// under Xvfb on a machine from tools/make-machine; touches come from
// xdotool, results from the harness's command log and from screenshots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

namespace {

using testsupport::Count;
using testsupport::ReadText;

class LayoutScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.reset(new testsupport::TestMachine("korba-layoutscreen"));
        ASSERT_TRUE(machine->Ok());
        const std::string dest = machine->Root() + "/usr/local/share/orvel/backroom/test";
        ASSERT_EQ(0,
            std::system(
                ("mkdir -p " + dest + " && cp " KORBA_SOURCE_DIR "/backroom/toolkit/tests/layouts/*.layout " + dest)
                    .c_str()));
        server.reset(new testsupport::XServer());
        ASSERT_TRUE(server->Ok());
        log = machine->Root() + "/harness.log";
        report.reset(new testsupport::ReportLog(machine->Root() + "/report.log"));
        sounds = machine->Root() + "/sounds.log";
        // The harness's exit is awaited and its status read: a leak check
        // there (the caller's sanitizer settings, when they ask for one)
        // outlasts any wait on a loaded host and ends it with its own status.
        harness.reset(new testsupport::Program(*server,
            {LAYOUT_HARNESS, "--log", log, "--no-pointer", "../backroom/test/", "controls.layout"},
            {"KORBA_ROOT=" + machine->Root(), "KORBA_AUDIO_LOG=" + sounds, report->Env(),
                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
            machine->Root() + "/harness.out"));
        ASSERT_TRUE(harness->Started());
        ASSERT_TRUE(Logged("ready")) << ReadText(log) << ReadText(machine->Root() + "/harness.out");
        // The layer is drawn once the image reference shows its key.
        ASSERT_TRUE(testsupport::WaitForScreen(
            *server, shot, [](const testsupport::Screenshot& s) { return IsKey(s.At(408, 30)); }, 20000));
    }

    bool Logged(const std::string& line, int times = 1, int ms = 20000)
    {
        return testsupport::WaitFor([&] { return Count(ReadText(log), line + "\n") >= times; }, ms);
    }
    // Held well past a frame, so that a slow frame on a busy host still sees it.
    void Touch(int x, int y) { ASSERT_TRUE(testsupport::Press(*server, x, y, 300)); }
    // A dialog's layer comes a frame or more after its button is let go, and
    // a slow frame on a busy host can pass a short touch by: touches meant
    // for a dialog wait until it stands, and each key until a control took it.
    void OpenDialog(int x, int y)
    {
        const size_t mark = report->Mark();
        Touch(x, y);
        ASSERT_FALSE(report->WaitFor("screen utility.", 20000, mark).empty()) << "no dialog after the touch";
    }
    void Key(int x, int y)
    {
        const size_t mark = report->Mark();
        Touch(x, y);
        ASSERT_FALSE(
            report->WaitFor("touch " + std::to_string(x) + "," + std::to_string(y) + " taken by control", 20000, mark)
                .empty())
            << "no control took the touch at " << x << "," << y;
    }
    // The first touch after the layer shows can come before the harness reads
    // the pointer on a loaded host: touched again until it is logged.
    bool TouchUntilLogged(int x, int y, const std::string& line)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!testsupport::Press(*server, x, y, 300)) return false;
            if (Logged(line, 1, 5000)) return true;
        }
        return false;
    }
    // A touch beneath a dialog, again until the harness says the dialog held
    // it off (proof that the touch was read, not lost to a slow frame).
    bool TouchUntilHeld(int x, int y)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const size_t mark = report->Mark();
            if (!testsupport::Press(*server, x, y, 300)) return false;
            if (!report->WaitFor(" held by dialog", 5000, mark).empty()) return true;
        }
        return false;
    }
    // A key's normal (blue) and pressed (orange) pictures.
    static bool IsKey(testsupport::Rgb c) { return c.b > 100 && c.b > c.r; }
    static bool IsPressedKey(testsupport::Rgb c) { return c.r > 120 && c.r > c.b + 60; }
    // Pixels of some ink inside a rectangle.
    static int Ink(const testsupport::Screenshot& s, int x0, int y0, int x1, int y1, bool (*is)(testsupport::Rgb))
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(s.At(x, y));
        return n;
    }
    static bool Red(testsupport::Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; }
    static bool White(testsupport::Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

    std::unique_ptr<testsupport::TestMachine> machine;
    std::unique_ptr<testsupport::XServer> server;
    std::unique_ptr<testsupport::Program> harness;
    std::unique_ptr<testsupport::ReportLog> report;
    testsupport::Screenshot shot;
    std::string log, sounds;
};

TEST_F(LayoutScreen, ControlsDrawInTheirBoxesAndReactToTouches)
{
    EXPECT_TRUE(Logged("create 3000 0"));
    // Left-aligned red text sits in the left part of its box; right-aligned
    // white text in the right part of its own.
    EXPECT_GT(Ink(shot, 20, 10, 120, 40, Red), 20);
    EXPECT_EQ(0, Ink(shot, 200, 10, 320, 40, Red));
    EXPECT_GT(Ink(shot, 220, 40, 320, 70, White), 20);
    EXPECT_EQ(0, Ink(shot, 20, 40, 120, 70, White));
    // The radio group starts with its first button pressed.
    EXPECT_TRUE(IsPressedKey(shot.At(26, 176)));
    EXPECT_TRUE(IsKey(shot.At(96, 176)));

    EXPECT_TRUE(TouchUntilLogged(48, 102, "click 3000 20"));
    EXPECT_TRUE(testsupport::WaitFor([&] { return Count(ReadText(sounds), "PlayPreWave click 0x0040") >= 1; }));

    Touch(118, 162);
    EXPECT_TRUE(Logged("toggle 31 -1"));
    ASSERT_TRUE(testsupport::WaitForScreen(*server, shot,
        [](const testsupport::Screenshot& s) { return IsPressedKey(s.At(96, 176)) && IsKey(s.At(26, 176)); }));
    // A touch on the selected radio button keeps it pressed and is sent again.
    Touch(118, 162);
    EXPECT_TRUE(Logged("toggle 31 -1", 2));

    testsupport::Screenshot before = shot;
    Touch(270, 220);
    EXPECT_TRUE(Logged("value 40 3"));
    Touch(320, 220);
    Touch(320, 220);
    EXPECT_TRUE(Logged("value 40 1"));
    // The printed value changed in the display.
    ASSERT_TRUE(testsupport::WaitForScreen(*server, shot, [&](const testsupport::Screenshot& s) {
        for (int x = 30; x < 230; ++x)
            if (!(s.At(x, 220) == before.At(x, 220))) return true;
        return false;
    }));
    EXPECT_TRUE(Logged("tick 3000 60", 2));

    Touch(588, 422);
    EXPECT_EQ(0, harness->Wait(20000));
    EXPECT_TRUE(Logged("destroy 3000 0"));
}

TEST_F(LayoutScreen, DialogsAreModalReturnTheirResultsAndRestoreTheScreen)
{
    testsupport::Screenshot before;
    ASSERT_TRUE(before.Take(*server));

    Touch(48, 422); // message box, yes / no
    ASSERT_TRUE(testsupport::WaitForScreen(*server, shot, [](const testsupport::Screenshot& s) {
        return IsKey(s.At(186, 270)) && !(s.At(320, 200) == testsupport::Rgb{0, 0, 0});
    }));
    const int ticks = Count(ReadText(log), "tick 3000 60\n");
    ASSERT_TRUE(TouchUntilHeld(48, 102)); // beneath the dialog: nothing
    // The dialog stays up for more than two timer intervals, and its frames
    // still run at their end: a touch beneath then is held off too.
    testsupport::SleepMs(1200);
    ASSERT_TRUE(TouchUntilHeld(48, 102));
    Key(240, 286); // yes
    ASSERT_TRUE(Logged("result messagebox 129"));
    // Until its answer the dialog had the touches: the one beneath, read
    // before the yes, reached no control, and the layer's timer stood.
    const std::string untilAnswer = ReadText(log).substr(0, ReadText(log).find("result messagebox 129\n"));
    EXPECT_EQ(0, Count(untilAnswer, "click 3000 20\n"));
    EXPECT_EQ(ticks, Count(untilAnswer, "tick 3000 60\n"));
    ASSERT_TRUE(testsupport::WaitForScreen(*server, shot, [&](const testsupport::Screenshot& s) {
        return s.At(320, 200) == before.At(320, 200) && s.At(186, 270) == before.At(186, 270);
    }));

    OpenDialog(118, 422); // dialog box: no
    Key(400, 364);
    EXPECT_TRUE(Logged("result dialogbox 130"));

    OpenDialog(188, 422); // keypad: "1", ".", "5", "." again, enter
    Key(243, 152);
    Key(243, 317);
    Key(308, 207);
    Touch(243, 317); // the point key is off after one point: nothing takes it
    Key(373, 317);
    EXPECT_TRUE(Logged("result number 1.5"));

    OpenDialog(258, 422); // keyboard: ten letters, the tenth ignored; delete one
    for (int k = 10; k < 20; ++k) Key(20 + 60 * (k % 10) + 28, 160 + 54 * (k / 10) + 22);
    Key(20 + 60 * 8 + 28, 160 + 54 * 3 + 22);
    Key(20 + 60 * 9 + 28, 160 + 54 * 3 + 22);
    EXPECT_TRUE(Logged("result text [ABCDEFGH]")) << ReadText(log);

    OpenDialog(328, 422); // closes by itself after 2 s with no button
    EXPECT_TRUE(Logged("result timed 0", 1, 15000));
}

} // namespace
