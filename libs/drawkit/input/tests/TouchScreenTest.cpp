#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "TestFiles.h"
#include "WaitFor.h"

using namespace testsupport;

namespace {

// A touch that lasts as a finger's does: the window modes read the pointer
// as it is at each sample, so a press must outlast a sample or two.
bool Touch(const XServer& x, int px, int py)
{
    return Press(x, px, py, 200);
}

} // namespace

// The X pointer in the window mode: xdotool clicks reach the zone manager as
// press edges, the pointer callback queues the press and its release, and a
// coin put into the simulated board is sounded by the next touch read.
TEST(TouchScreen, PointerClicksInTheWindowMode)
{
    XServer x;
    ASSERT_TRUE(x.Ok());
    char tmpl[] = "/tmp/korba-touch-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    ASSERT_EQ(
        system(("mkdir -p " + dir + "/var/config && echo 'touch: elo' > " + dir + "/var/config/hardware.cfg").c_str()),
        0);
    const std::string out = dir + "/out.txt", audio = dir + "/audio.log";
    Program host(x, {INPUT_HOST, "W"}, {"KORBA_ROOT=" + dir, "KORBA_AUDIO_LOG=" + audio}, out);
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForText(out, "ready", 30000)) << ReadText(out);
    EXPECT_NE(ReadText(out).find("touch 0 queue 8"), std::string::npos) << ReadText(out);

    // Find the window: its top-left green pixel.
    Screenshot shot;
    int ox = -1, oy = -1;
    ASSERT_TRUE(WaitForScreen(x, shot, [&](const Screenshot& s) { return FindFirstPixel(s, 0x07E0, ox, oy); }));

    ASSERT_TRUE(Touch(x, ox + 120, oy + 130));
    ASSERT_TRUE(WaitForText(out, "zone TARGET 120 130", 10000)) << ReadText(out);
    ASSERT_TRUE(Touch(x, ox + 400, oy + 300));
    ASSERT_TRUE(WaitForText(out, "zone PRESS 400 300", 10000)) << ReadText(out);
    // The callback queued each press and ended it with a release.
    const std::string text = ReadText(out);
    const size_t press = text.find(" 1\n", text.find("queued"));
    ASSERT_NE(press, std::string::npos) << text;
    EXPECT_NE(text.find(" 0\n", press), std::string::npos) << text;

    ASSERT_EQ(system(("'" CABCTL "' -r '" + dir + "' coin 0").c_str()), 0);
    EXPECT_TRUE(WaitForText(audio, "PlayPreWave coin3 0x0440", 10000)) << ReadText(audio);
    host.Stop();
    ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

namespace {

struct Sample {
    int x, y, b;
    bool operator==(const Sample& o) const { return x == o.x && y == o.y && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Sample& s)
{
    return out << "(" << s.x << ", " << s.y << ", " << s.b << ")";
}

// The host as a world whose frames each take two seconds, on a screen read as
// the X pointer.
class LongFrame : public ::testing::Test {
protected:
    static constexpr int kFrameMs = 2000;

    void SetUp() override
    {
        ASSERT_TRUE(x.Ok());
        char tmpl[] = "/tmp/korba-longframe-XXXXXX";
        dir = mkdtemp(tmpl);
        ASSERT_EQ(
            system(
                ("mkdir -p " + dir + "/var/config && echo 'touch: elo' > " + dir + "/var/config/hardware.cfg").c_str()),
            0);
        out = dir + "/out.txt";
        host = std::make_unique<Program>(x, std::vector<std::string>{INPUT_HOST, "W", std::to_string(kFrameMs)},
            std::vector<std::string>{"KORBA_ROOT=" + dir}, out);
        ASSERT_TRUE(host->Started());
        ASSERT_TRUE(WaitForText(out, "ready", 30000)) << ReadText(out);
        Screenshot shot;
        ASSERT_TRUE(WaitForScreen(x, shot, [&](const Screenshot& s) { return FindFirstPixel(s, 0x07E0, ox, oy); }));
    }

    void TearDown() override
    {
        if (host) host->Stop();
        if (!dir.empty()) system(("rm -rf '" + dir + "'").c_str());
    }

    static int Frames(const std::string& text)
    {
        int n = 0;
        for (size_t at = text.find("frame "); at != std::string::npos; at = text.find("frame ", at + 1)) ++n;
        return n;
    }

    // Taps each point (press, 60 ms, release) while one frame sleeps, and
    // gives the touch samples of that frame and the frames after it, one per
    // frame, until there are two per tap. Retries when a frame ended before
    // the taps were done (a slow host), so the taps always fall inside one.
    std::vector<Sample> TapInsideOneFrame(const std::vector<std::pair<int, int>>& points)
    {
        std::string cmd = "DISPLAY=" + x.Display() + " xdotool";
        for (const auto& p : points)
            cmd += " mousemove " + std::to_string(ox + p.first) + " " + std::to_string(oy + p.second)
                + " sleep 0.05 mousedown 1 sleep 0.06 mouseup 1 sleep 0.05";
        for (int attempt = 0; attempt < 4; ++attempt) {
            const int seen = Frames(ReadText(out));
            const std::string sleeps = "frame " + std::to_string(seen + 1) + " sleeps\n";
            const std::string next = "frame " + std::to_string(seen + 2) + " sleeps\n";
            if (!WaitForText(out, sleeps, 3 * kFrameMs)) break;
            if (system(cmd.c_str()) != 0) break;
            if (ReadText(out).find(next) != std::string::npos) continue;

            std::vector<Sample> samples;
            const size_t want = 2 * points.size();
            WaitFor(
                [&] {
                    samples.clear();
                    std::istringstream in(ReadText(out).substr(ReadText(out).find(sleeps)));
                    for (std::string line; std::getline(in, line);) {
                        Sample s{};
                        if (sscanf(line.c_str(), "sample %d %d %d", &s.x, &s.y, &s.b) == 3) samples.push_back(s);
                    }
                    return samples.size() >= want;
                },
                static_cast<int>(want + 2) * kFrameMs);
            if (samples.size() > want) samples.resize(want);
            return samples;
        }
        ADD_FAILURE() << "no frame held the taps: " << ReadText(out);
        return {};
    }

    XServer x;
    std::string dir, out;
    std::unique_ptr<Program> host;
    int ox = -1, oy = -1;
};

} // namespace

// A tap far shorter than a frame is taken by the next frame's touch sample at
// the place it happened, and its release by the frame after; the zone it
// touched is named.
TEST_F(LongFrame, ATapInsideOneFrameIsTakenWithItsPosition)
{
    const std::vector<Sample> samples = TapInsideOneFrame({{120, 130}});
    ASSERT_EQ(samples.size(), 2u) << ReadText(out);
    EXPECT_EQ(samples[0], (Sample{120, 130, 1}));
    EXPECT_EQ(samples[1], (Sample{120, 130, 0}));
    EXPECT_TRUE(WaitForText(out, "zone TARGET 120 130", 1000)) << ReadText(out);
}

// Two taps inside one frame come out press, release, press, release, each at
// its own place, one per frame.
TEST_F(LongFrame, TwoTapsInsideOneFrameKeepTheirOrder)
{
    const std::vector<Sample> samples = TapInsideOneFrame({{120, 130}, {400, 300}});
    ASSERT_EQ(samples.size(), 4u) << ReadText(out);
    EXPECT_EQ(samples[0], (Sample{120, 130, 1}));
    EXPECT_EQ(samples[1], (Sample{120, 130, 0}));
    EXPECT_EQ(samples[2], (Sample{400, 300, 1}));
    EXPECT_EQ(samples[3], (Sample{400, 300, 0}));
    EXPECT_TRUE(WaitForText(out, "zone TARGET 120 130", 1000)) << ReadText(out);
    EXPECT_TRUE(WaitForText(out, "zone PRESS 400 300", 1000)) << ReadText(out);
}
