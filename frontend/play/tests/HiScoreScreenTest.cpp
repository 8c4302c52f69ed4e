// The name entry on a real display: a host runs the high-score pass in a
// window under a private Xvfb on a machine laid out by tools/make-machine;
// the test types a name on the on-screen keyboard with xdotool, touches
// DONE and reads the table back from the saved settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NVRAMImage.h"
#include "ScreenTest.h"
#include "MachineOnX.h"
#include "TestFiles.h"

namespace {

using testsupport::ReadText;

// One pixel of an IMG picture (8-byte size header, then 5-6-5 pixels).
int ImgPixel(const std::string& path, int x, int y)
{
    const std::string img = ReadText(path);
    if (img.size() < 8) return -1;
    int32_t w, h;
    memcpy(&w, img.data(), 4);
    memcpy(&h, img.data() + 4, 4);
    const size_t at = 8 + 2 * (static_cast<size_t>(y) * w + x);
    if (x >= w || y >= h || at + 2 > img.size()) return -1;
    return static_cast<uint8_t>(img[at]) | (static_cast<uint8_t>(img[at + 1]) << 8);
}

class HiScoreScreen : public testsupport::MachineOnX {
protected:
    HiScoreScreen() : MachineOnX("korba-hiscore-x") { }

    // A touch long enough for the entry's polling to see it.
    void Touch(int px, int py)
    {
        const std::string cmd = "DISPLAY=" + x_->Display() + " xdotool mousemove " + std::to_string(px) + " "
            + std::to_string(py) + " mousedown 1 sleep 0.25 mouseup 1 sleep 0.3";
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    }
    // The centre of a key of the English keyboard (rows 9, 8, 9 of 63 pixels).
    void TouchLetter(char letter)
    {
        const char* rows[3] = {"ABCDEFGHI", "JKLMNOPQ", "RSTUVWXYZ"};
        const int starts[3] = {36, 68, 36};
        for (int r = 0; r < 3; ++r)
            if (const char* p = strchr(rows[r], letter)) {
                Touch(starts[r] + 63 * static_cast<int>(p - rows[r]) + 31, 232 + 64 * r + 32);
                return;
            }
        ADD_FAILURE() << "no key " << letter;
    }
};

TEST_F(HiScoreScreen, TypedNameIsSavedToTheSettingsFile)
{
    const std::string menu = root_ + "/usr/local/share/orvel/menugraphics/hiscore/";
    // A pixel of the DONE key above its word.
    const int doneColour = ImgPixel(menu + "hdone.img", 20, 8);
    ASSERT_GT(doneColour, 0) << "the DONE picture is part of the machine";

    const std::string report = root_ + "/report.txt";
    // A huge score: first place, so the post-game animation runs first and a
    // touch ends it.
    testsupport::Program host(*x_, {HISCORE_SCREEN_HOST, report, "0", "4000000000"},
        {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());

    testsupport::Screenshot shot;
    bool keyboard = testsupport::WaitForScreen(
        *x_, shot,
        [&](const testsupport::Screenshot& s) {
            return s.Pixel565(421 + 20, 422 + 8) == doneColour && s.Pixel565(2, 240) == 0;
        },
        8000);
    if (!keyboard) {
        // Still in the animation: a touch outside every key stops it.
        Touch(320, 60);
        keyboard = testsupport::WaitForScreen(
            *x_, shot,
            [&](const testsupport::Screenshot& s) {
                return s.Pixel565(421 + 20, 422 + 8) == doneColour && s.Pixel565(2, 240) == 0;
            },
            30000);
    }
    ASSERT_TRUE(keyboard) << ReadText(root_ + "/output.txt");

    for (char c : std::string("ZOE")) TouchLetter(c);
    Touch(421 + 89, 422 + 27); // DONE
    ASSERT_EQ(host.Wait(30000), 0) << ReadText(root_ + "/output.txt");

    const std::string out = ReadText(report);
    EXPECT_NE(out.find("position=0"), std::string::npos) << out;
    const std::string file = ReadText(root_ + "/var/config/nvram.dat");
    ASSERT_GE(file.size(), sizeof(NVRAMImage));
    NVRAMImage saved;
    memcpy(&saved, file.data(), sizeof saved);
    EXPECT_STREQ(saved.HiScores[0][0].Name, "ZOE");
    EXPECT_EQ(+saved.HiScores[0][0].Score, 4000000000u);
    EXPECT_NE(+saved.HiScores[0][0].Date, 0);
}

} // namespace
