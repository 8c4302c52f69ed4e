// The call's progress screen on a real display: rallycall makes one call under
// a private Xvfb on a machine laid out by tools/make-machine; the stand-in
// service holds each step long enough for a screenshot to see the strip of
// stages, the status box and, on a failure, the failure mark over the stage
// that failed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "PicturePixels.h"
#include "RallyvantaSocket.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using testsupport::ReadText;

// The strip stands at (110, 180); its fifth lamp is at (344, 108) of it, and
// the failure mark of a failed connection at (434, 268) covers that lamp.
const int kLampX = 110 + 344, kLampY = 180 + 108;

class ProgressScreen : public ::testing::Test {
protected:
    // One machine for the suite: laying it out takes longer than a call.
    static void SetUpTestSuite() { machine_ = new testsupport::TestMachine("korba-progress-x"); }
    static void TearDownTestSuite()
    {
        delete machine_;
        machine_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(machine_ && machine_->Ok());
        root_ = machine_->Root();
        art_ = root_ + "/usr/local/share/orvel/menugraphics/ralvo/update/";
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
    }
    void TearDown() override { x_.reset(); }
    uint16_t ArtPixel(const char* name, int x, int y)
    {
        return testsupport::PicturePixel565(art_ + name + ".pcx", x, y);
    }
    bool WaitForPixel(testsupport::Screenshot& shot, int x, int y, uint16_t colour, int ms)
    {
        return testsupport::WaitForScreen(
            *x_, shot, [&](const testsupport::Screenshot& s) { return testsupport::Near565(s.Pixel565(x, y), colour); },
            ms);
    }

    static testsupport::TestMachine* machine_;
    std::unique_ptr<testsupport::XServer> x_;
    std::string root_, art_;
};

testsupport::TestMachine* ProgressScreen::machine_ = nullptr;

TEST_F(ProgressScreen, StepsLightTheStripAndTheBoxSaysWhatHappens)
{
    const uint16_t lit1 = ArtPixel("12345on1", 344, 108);
    const uint16_t lit2 = ArtPixel("12345on2", 344, 108);
    const uint16_t off = ArtPixel("12345off", 344, 108);
    ASSERT_NE(0, lit1) << "the strip pictures are part of the machine";
    ASSERT_FALSE(testsupport::Near565(lit1, lit2));
    ASSERT_FALSE(testsupport::Near565(lit1, off));

    ScriptedService service;
    ASSERT_TRUE(service.Listening());
    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\nsleep 3000\n";
    s += ScriptedService::Packet(PKT_LIST_REQUEST, {}) + "expect 66 142\nsleep 3000\n";
    const char bye[] = "COMPLETE.";
    s += ScriptedService::Packet(PKT_GOODBYE, std::vector<uint8_t>(bye, bye + sizeof bye)) + "expect 65282 4\n";
    bool served = false;
    std::thread t([&] { served = service.Run(s, 60000); });

    const std::string report = root_ + "/report.txt";
    testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service.Port()), "-o", report},
        {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());

    // Connected and logged in: every stage lit; the box with its border.
    testsupport::Screenshot shot;
    EXPECT_TRUE(WaitForPixel(shot, kLampX, kLampY, lit1, 30000)) << ReadText(root_ + "/output.txt");
    EXPECT_EQ(0x07FF, shot.Pixel565(120, 400));
    EXPECT_EQ(0x07FF, shot.Pixel565(519, 459));
    int written = 0;
    for (int y = 401; y < 459; y++)
        for (int x = 121; x < 519; x++) written += shot.Pixel565(x, y) != 0;
    EXPECT_GT(written, 50) << "the status box holds text";
    // The tournament information: the last stage's second picture.
    EXPECT_TRUE(WaitForPixel(shot, kLampX, kLampY, lit2, 15000));

    EXPECT_EQ(0, host.Wait(30000)) << ReadText(root_ + "/output.txt");
    t.join();
    EXPECT_TRUE(served);
    for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
    EXPECT_NE(std::string::npos, ReadText(report).find("error=0")) << ReadText(report);
}

TEST_F(ProgressScreen, RefusedConnectionMarksTheConnectStage)
{
    const uint16_t mark = ArtPixel("badx", 20, 20);
    ASSERT_NE(0, mark);
    int port;
    {
        ScriptedService closed;
        port = closed.Port();
    }
    const std::string report = root_ + "/refused.txt";
    testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(port), "-o", report},
        {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());
    testsupport::Screenshot shot;
    EXPECT_TRUE(WaitForPixel(shot, 434 + 20, 268 + 20, mark, 30000)) << ReadText(root_ + "/output.txt");
    EXPECT_EQ(0, host.Wait(30000)) << ReadText(root_ + "/output.txt");
    EXPECT_NE(std::string::npos, ReadText(report).find("error=12")) << ReadText(report);
}

} // namespace
