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

// The operator's touches during a call: the corners of the screen under the
// progress picture (EXIT top right; the hidden autoplay sequence top left,
// bottom left, bottom right). The service logs the machine in and then holds
// the call long enough for them.
class CallTouches : public ProgressScreen {
protected:
    void StartCall(int holdMs)
    {
        ASSERT_TRUE(service_.Listening());
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += "sleep " + std::to_string(holdMs) + "\n";
        const char bye[] = "COMPLETE.";
        s += ScriptedService::Packet(PKT_GOODBYE, std::vector<uint8_t>(bye, bye + sizeof bye)) + "expect 65282 4\n";
        thread_ = std::thread([this, s] { service_.Run(s, 90000); });
        host_.reset(new testsupport::Program(*x_,
            {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service_.Port()), "-o", root_ + "/report.txt"},
            {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + Audio(), "ASAN_OPTIONS=detect_leaks=0"},
            root_ + "/output.txt"));
        ASSERT_TRUE(host_->Started());
        testsupport::Screenshot shot;
        ASSERT_TRUE(WaitForPixel(shot, kLampX, kLampY, ArtPixel("12345on1", 344, 108), 30000))
            << "not logged in\n"
            << ReadText(root_ + "/output.txt");
    }
    void TearDown() override
    {
        host_.reset();
        if (thread_.joinable()) thread_.join();
        std::remove(Audio().c_str());
        std::remove((root_ + "/report.txt").c_str());
        ProgressScreen::TearDown();
    }
    std::string Audio() const { return root_ + "/audio.log"; }
    int Cow3() const { return testsupport::Count(ReadText(Audio()), "PlayPreWave cow3 0x0440"); }
    bool Touch(int x, int y) { return testsupport::Press(*x_, x, y, 400); }

    ScriptedService service_;
    std::thread thread_;
    std::unique_ptr<testsupport::Program> host_;
};

// EXIT leaves the call at once: the operator's error 39, the sound, and the
// short closing pause instead of the service's time.
TEST_F(CallTouches, ExitLeavesTheCallWithTheOperatorsError)
{
    StartCall(30000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Touch(610, 30));
    EXPECT_EQ(0, host_->Wait(20000)) << "the call went on\n" << ReadText(root_ + "/output.txt");
    const std::string report = ReadText(root_ + "/report.txt");
    EXPECT_NE(std::string::npos, report.find("error=39")) << report;
    EXPECT_NE(std::string::npos, report.find("autoplay=0")) << report;
    EXPECT_EQ(1, Cow3()) << ReadText(Audio());
}

// The three corners in order switch the autoplay test mode on (one sound;
// a pass without a new touch completes the sequence); out of order they do
// nothing. The call itself completes either way.
class AutoplayCorners : public CallTouches {
protected:
    void Sequence(const std::vector<std::pair<int, int>>& touches, bool on)
    {
        StartCall(12000);
        if (HasFatalFailure()) return;
        for (const auto& t : touches) ASSERT_TRUE(Touch(t.first, t.second));
        if (on) {
            EXPECT_TRUE(testsupport::WaitFor([&] { return Cow3() == 1; }, 10000)) << ReadText(Audio());
        }
        EXPECT_EQ(0, host_->Wait(60000)) << ReadText(root_ + "/output.txt");
        const std::string report = ReadText(root_ + "/report.txt");
        EXPECT_NE(std::string::npos, report.find("error=0")) << report;
        EXPECT_NE(std::string::npos, report.find(on ? "autoplay=1" : "autoplay=0")) << report;
        EXPECT_EQ(on ? 1 : 0, Cow3()) << ReadText(Audio());
    }
};

TEST_F(AutoplayCorners, InOrderSwitchAutoplayOn)
{
    Sequence({{30, 30}, {30, 450}, {610, 450}}, true);
}

TEST_F(AutoplayCorners, OutOfOrderLeaveItOff)
{
    Sequence({{30, 450}, {30, 30}, {610, 450}}, false);
}

} // namespace
