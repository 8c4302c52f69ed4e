// The name entry on a real display: a host runs the high-score pass in a
// window under a private Xvfb on a machine laid out by tools/make-machine;
// the test types a name on the on-screen keyboard with xdotool, touches
// DONE and reads the table back from the saved settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FrontEndScreens.h"
#include "NVRAMImage.h"
#include "ReportLog.h"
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

// A whole IMG picture: its width and its 5-6-5 pixels row by row.
struct ImgPicture {
    int w = 0, h = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};
ImgPicture ReadImg(const std::string& path)
{
    ImgPicture pic;
    const std::string img = ReadText(path);
    if (img.size() < 8) return pic;
    int32_t w, h;
    memcpy(&w, img.data(), 4);
    memcpy(&h, img.data() + 4, 4);
    if (w <= 0 || h <= 0 || img.size() < 8 + 2 * static_cast<size_t>(w) * h) return pic;
    pic.w = w;
    pic.h = h;
    pic.pixels.resize(static_cast<size_t>(w) * h);
    memcpy(pic.pixels.data(), img.data() + 8, 2 * pic.pixels.size());
    return pic;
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

// The machine's language as the language dialog leaves it.
bool SetLanguage(const std::string& root, uint32_t bit)
{
    FILE* f = std::fopen((root + "/var/config/nvram.dat").c_str(), "r+b");
    if (!f) return false;
    std::fseek(f, static_cast<long>(offsetof(NVRAMImage, CurrentLanguage)), SEEK_SET);
    bool ok = std::fwrite(&bit, 1, sizeof bit, f) == sizeof bit;
    NVUpdtChecksum(f);
    return std::fclose(f) == 0 && ok;
}

// The boxes of the name and of the score are framed by the backdrop with a
// line two pixels wide; nothing the entry draws may cover it.
struct FrameColumn {
    const char* what;
    int x;
};
constexpr FrameColumn kFrames[] = {
    {"the name box's left frame", 28},
    {"the name box's left frame", 29},
    {"the name box's right frame", 410},
    {"the name box's right frame", 411},
    {"the score box's left frame", 414},
    {"the score box's left frame", 415},
    {"the score box's right frame", 612},
    {"the score box's right frame", 613},
};
constexpr int kBoxTop = 155, kBoxH = 49;

// What covers a frame in the shot; empty when every frame shows the backdrop.
std::string FramesCovered(const testsupport::Screenshot& shot, const ImgPicture& back)
{
    std::string covered;
    for (const FrameColumn& f : kFrames) {
        int n = 0;
        for (int y = kBoxTop; y < kBoxTop + kBoxH; ++y) n += shot.Pixel565(f.x, y) != back.At(f.x, y);
        if (n) covered += std::string(f.what) + " at x " + std::to_string(f.x) + ": " + std::to_string(n) + " pixels\n";
    }
    return covered;
}

// The columns from x0 to x1 inside the boxes' rows where the shot differs
// from the backdrop: the first and last of them (-1 when none) and how many
// runs of such columns they make (a glyph standing apart makes one).
struct Ink {
    int first = -1, last = -1, runs = 0;
};
Ink InkColumns(const testsupport::Screenshot& shot, const ImgPicture& back, int x0, int x1)
{
    Ink ink;
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
        bool differs = false;
        for (int y = kBoxTop + 2; y < kBoxTop + kBoxH - 2 && !differs; ++y)
            differs = shot.Pixel565(x, y) != back.At(x, y);
        if (differs) {
            if (ink.first < 0) ink.first = x;
            ink.last = x;
            ink.runs += !inRun;
        }
        inRun = differs;
    }
    return ink;
}

// In every language the entry's blinking prompt, the letters typed and the
// score stand inside their boxes: the two-pixel frames the backdrop draws
// around the name and the score show whole while the prompt shows, after
// letters were typed (eleven, the cursor then standing in the twelfth
// cell) and under the score, right-aligned in its box.
TEST_F(HiScoreScreen, TheNameThePromptAndTheScoreStayInsideTheirFrames)
{
    const ImgPicture back = ReadImg(root_ + "/usr/local/share/orvel/menugraphics/hiscore/hsbkg.img");
    ASSERT_EQ(back.w, 640);
    ASSERT_EQ(back.h, 480);
    const struct {
        uint32_t language;
        const char* name;
        int firstRow; // keys in the keyboard's first row, 'A' the first of them
    } cases[] = {{1, "English", 9}, {2, "German", 10}, {8, "French", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A machine laid out fresh gets its settings file at its first
        // start, in English: the English entry comes first.
        if (c.language != 1) {
            ASSERT_TRUE(SetLanguage(root_, c.language));
        }
        testsupport::ReportLog report(root_ + "/report-" + c.name + ".txt");
        const std::string out = root_ + "/output.txt";
        // Each entry of this test makes one of the first three places: the
        // post-game animation plays first, to its end.
        testsupport::Program host(*x_, {HISCORE_SCREEN_HOST, root_ + "/stored.txt", "0", "987654"},
            {"KORBA_ROOT=" + root_, report.Env(), "ASAN_OPTIONS=detect_leaks=0"}, out);
        ASSERT_TRUE(host.Started());
        ASSERT_FALSE(report.WaitFor("prompt shown by hiscore.keyboard", 60000).empty()) << ReadText(out);

        // The prompt's twelve question marks stand over most of the box, a
        // clear column between each two (they once ran together into one),
        // where the player's text ("Player 1") is two words.
        testsupport::Screenshot shot;
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot,
            [&](const testsupport::Screenshot& s) {
                const Ink ink = InkColumns(s, back, 30, 409);
                return ink.runs == 12 && ink.last - ink.first > 150;
            },
            30000))
            << "the prompt never showed";
        EXPECT_EQ("", FramesCovered(shot, back)) << "while the prompt shows";
        EXPECT_GE(InkColumns(shot, back, 416, 611).first, 0) << "the score is drawn";

        const int a = (640 - 63 * c.firstRow) / 2 + 31;
        for (int typed = 0; typed < 11; ++typed)
            ASSERT_TRUE(testsupport::PressUntilTaken(*x_, report, a, 232 + 32, 250, "hiscore.keyboard"))
                << "letter " << typed + 1 << "\n"
                << ReadText(out);
        // Eleven monospaced letters, then the blinking cursor in the twelfth
        // cell: a shot with the cursor shows the whole width of a name.
        int widest = 0;
        std::string covered;
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot,
            [&](const testsupport::Screenshot& s) {
                const auto ink = InkColumns(s, back, 30, 409);
                if (covered.empty()) covered = FramesCovered(s, back);
                widest = std::max(widest, ink.last);
                return ink.last > 380;
            },
            30000))
            << "eleven letters and the cursor never showed; the name reached x " << widest;
        EXPECT_EQ("", covered) << "after eleven letters";
        EXPECT_EQ("", FramesCovered(shot, back)) << "with the cursor";

        ASSERT_TRUE(testsupport::PressUntilTaken(*x_, report, 421 + 89, 422 + 27, 250, "hiscore.keyboard"));
        ASSERT_EQ(host.Wait(30000), 0) << ReadText(out);
    }
}

} // namespace
