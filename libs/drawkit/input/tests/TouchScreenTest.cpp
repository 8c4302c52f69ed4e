#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ScreenTest.h"
#include "TestFiles.h"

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
