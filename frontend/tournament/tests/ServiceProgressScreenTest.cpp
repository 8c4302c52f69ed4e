// The call's progress screen on a real display: rallycall makes one call under
// a private Xvfb on a machine laid out by tools/make-machine; the stand-in
// service holds each step long enough for a screenshot to see the strip of
// stages, the status box and, on a failure, the failure mark over the stage
// that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "NVRAMImage.h"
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

// The machine's language as the language dialog leaves it.
bool SetLanguage(const std::string& root, uint32_t bit)
{
    const std::string path = root + "/var/config/nvram.dat";
    NVRAMImage image;
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        if (in.gcount() != static_cast<std::streamsize>(sizeof image)) return false;
    }
    image.CurrentLanguage = bit;
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    const bool ok = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
    NVUpdtChecksum(f);
    return std::fclose(f) == 0 && ok;
}

// Every pixel of a picture in 5-6-5, row by row (read with ImageMagick).
std::vector<uint16_t> Picture565(const std::string& path)
{
    std::vector<uint16_t> pixels;
    FILE* p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (!p) return pixels;
    unsigned char rgb[3];
    while (fread(rgb, 1, 3, p) == 3)
        pixels.push_back(static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3)));
    pclose(p);
    return pixels;
}

// The widest run of columns with ink, in rows top..top+h-1 inside the status
// box: a letter alone is narrower than its row is high, letters run into one
// another make one run of a whole word.
int WidestInkRun(const testsupport::Screenshot& shot, int top, int h)
{
    int widest = 0, run = 0;
    for (int x = 121; x < 519; x++) {
        bool ink = false;
        for (int y = top; y < top + h && !ink; y++) ink = shot.Pixel565(x, y) != 0;
        run = ink ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// A call the service refuses: its screen stands with the failure mark over
// the last stage and the status box saying that the server at 127.0.0.1 does
// not respond. The backdrop's gold title shows whole (no part of the screen
// lies over it), every letter of the box stands apart, and the text check
// finds nothing.
TEST_F(ProgressScreen, TheTitleAndTheStatusBoxReadWholeInEveryLanguage)
{
    const std::vector<uint16_t> back = Picture565(art_ + "ntbigback.pcx");
    ASSERT_EQ(back.size(), 640u * 480u);
    std::vector<int> title;
    for (int i = 0; i < 640 * 480; i++) {
        const uint16_t p = back[i];
        if ((p >> 11) >= 26 && ((p >> 5) & 63) >= 40 && (p & 31) <= 12) title.push_back(i);
    }
    ASSERT_GT(title.size(), 500u) << "the backdrop carries its gold title";
    const uint16_t mark = ArtPixel("badx", 20, 20);
    const struct {
        uint32_t language;
        const char* name;
    } cases[] = {{1, "English"}, {2, "German"}, {8, "French"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A machine laid out fresh gets its settings file at its first
        // start, in English: the English call comes first.
        if (c.language != 1) {
            ASSERT_TRUE(SetLanguage(root_, c.language));
        }
        int port;
        {
            ScriptedService closed;
            port = closed.Port();
        }
        const std::string report = root_ + "/text-report.txt", out = root_ + "/output.txt";
        std::remove(report.c_str());
        testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(port)},
            {"KORBA_ROOT=" + root_, "KORBA_REPORT=" + report, "KORBA_TEXT_OVERLAPS=1", "ASAN_OPTIONS=detect_leaks=0"},
            out);
        ASSERT_TRUE(host.Started());
        testsupport::Screenshot shot;
        ASSERT_TRUE(WaitForPixel(shot, 434 + 20, 268 + 20, mark, 30000)) << ReadText(out);
        int covered = 0;
        for (int i : title) covered += !testsupport::Near565(shot.Pixel565(i % 640, i / 640), back[i]);
        EXPECT_EQ(0, covered) << "pixels of the title covered";
        // The box's two rows: (400 + 20 - 10) and (400 + 40 - 10), 20 high.
        EXPECT_GT(WidestInkRun(shot, 430, 20), 0) << "the box holds its line";
        EXPECT_LE(WidestInkRun(shot, 410, 20), 18) << "letters of the upper row run together";
        EXPECT_LE(WidestInkRun(shot, 430, 20), 18) << "letters of the lower row run together";
        EXPECT_EQ(0, host.Wait(30000)) << ReadText(out);
        const std::string said = ReadText(report);
        EXPECT_EQ(std::string::npos, said.find("text overlap")) << said;
        EXPECT_EQ(std::string::npos, said.find("text untranslated")) << said;
    }
    EXPECT_TRUE(SetLanguage(root_, 1));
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
