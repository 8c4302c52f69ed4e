// The exit confirmation and the continue offer on a real display: a host
// program starts the core library in a window under a private Xvfb on a
// freshly laid out machine, covers the screen with colour bands and opens
// one screen; the test reads the screen back, touches it with xdotool or
// drops coins into the I/O board, and checks what the screen answered.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTest.h"
#include "MachineOnX.h"
#include "flic.h"
#include "TestFiles.h"

namespace {

using testsupport::ReadText;

using testsupport::Screenshot;

// The bands the host draws, 80 pixels wide each.
const uint16_t kBands[8] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF, 0xF81F, 0xFFFF, 0xFC00};

// The dialogs' grey: s = the three field values + 16; red = blue = s / 8,
// green = s / 4.
uint16_t Grey(uint16_t p)
{
    const int s = (p >> 11) + ((p >> 5) & 0x3F) + (p & 0x1F) + 16;
    return static_cast<uint16_t>(((s / 8) << 11) | ((s / 4) << 5) | (s / 8));
}

uint16_t GreyBandAt(int x)
{
    return Grey(kBands[x / 80]);
}

// Equal within one step of each field: the screen's colour conversions may
// round differently from the arithmetic here.
bool Near(uint16_t a, uint16_t b)
{
    auto close = [](int u, int v) { return u - v <= 1 && v - u <= 1; };
    return close(a >> 11, b >> 11) && close((a >> 5) & 0x3F, (b >> 5) & 0x3F) && close(a & 0x1F, b & 0x1F);
}

uint16_t From888(int r, int g, int b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

struct Rect {
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A picture as expected on the screen: its 5-6-5 colour, and whether the
// pixel covers what lies below.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint16_t> colour;
    std::vector<bool> opaque;
};

// A 32-bit uncompressed TGA; only fully opaque pixels count as opaque, as
// blended ones depend on the blender's rounding.
bool LoadTga(const std::string& path, Picture& pic)
{
    const std::string b = ReadText(path);
    if (b.size() < 18 || b[2] != 2 || static_cast<uint8_t>(b[16]) != 32) return false;
    auto u8 = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
    pic.w = u8(12) | (u8(13) << 8);
    pic.h = u8(14) | (u8(15) << 8);
    const size_t start = 18 + u8(0);
    if (b.size() < start + static_cast<size_t>(pic.w) * pic.h * 4) return false;
    const bool topDown = (u8(17) & 0x20) != 0;
    pic.colour.assign(static_cast<size_t>(pic.w) * pic.h, 0);
    pic.opaque.assign(pic.colour.size(), false);
    for (int row = 0; row < pic.h; ++row)
        for (int x = 0; x < pic.w; ++x) {
            const size_t at = start + (static_cast<size_t>(row) * pic.w + x) * 4;
            const int y = topDown ? row : pic.h - 1 - row;
            const size_t i = static_cast<size_t>(y) * pic.w + x;
            pic.colour[i] = From888(u8(at + 2), u8(at + 1), u8(at));
            pic.opaque[i] = u8(at + 3) == 255;
        }
    return true;
}

// Frame n (from 1) of an FLC animation; colour 0 is see-through.
bool LoadFlcFrame(const std::string& path, int n, Picture& pic)
{
    static const bool allegro = install_allegro(SYSTEM_NONE, &errno, nullptr) == 0;
    if (!allegro) return false;
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    if (open_fli(name.data()) != 0) return false;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) ok = next_fli_frame(name.data(), 0) == 0;
    BITMAP* frame = get_fli_bitmap(name.data());
    RGB* pal = get_fli_palette(name.data());
    if (ok && frame && pal) {
        pic.w = frame->w;
        pic.h = frame->h;
        pic.colour.assign(static_cast<size_t>(pic.w) * pic.h, 0);
        pic.opaque.assign(pic.colour.size(), false);
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                const int index = frame->line[y][x];
                const RGB& c = pal[index];
                const size_t i = static_cast<size_t>(y) * pic.w + x;
                pic.colour[i] = From888(c.r * 255 / 63, c.g * 255 / 63, c.b * 255 / 63);
                pic.opaque[i] = index != 0;
            }
    } else {
        ok = false;
    }
    close_fli(name.data());
    return ok;
}

// Share of the picture's pixels at (x, y) that the shot shows as expected:
// opaque ones in the picture's colour, the rest in the greyed bands. Pixels
// inside any of the skipped rectangles (texts drawn over it) do not count.
double PictureMatch(const Screenshot& shot, const Picture& pic, int x, int y, const std::vector<Rect>& skip = {})
{
    int seen = 0, good = 0;
    for (int py = 0; py < pic.h; ++py)
        for (int px = 0; px < pic.w; ++px) {
            const int sx = x + px, sy = y + py;
            bool skipped = false;
            for (const Rect& r : skip) skipped = skipped || r.Holds(sx, sy);
            if (skipped || sx >= 640 || sy >= 480) continue;
            const size_t i = static_cast<size_t>(py) * pic.w + px;
            const uint16_t want = pic.opaque[i] ? pic.colour[i] : GreyBandAt(sx);
            ++seen;
            good += Near(shot.Pixel565(sx, sy), want);
        }
    return seen ? double(good) / seen : 0.0;
}

// Share of a grid of points outside the given areas that show the greyed
// bands.
double GreyMatch(const Screenshot& shot, const std::vector<Rect>& outside)
{
    int seen = 0, good = 0;
    for (int y = 2; y < 480; y += 8)
        for (int x = 2; x < 640; x += 8) {
            bool skipped = false;
            for (const Rect& r : outside) skipped = skipped || r.Holds(x, y);
            if (skipped) continue;
            ++seen;
            good += shot.Pixel565(x, y) == GreyBandAt(x);
        }
    return seen ? double(good) / seen : 0.0;
}

int CountColour(const Screenshot& shot, const Rect& r, uint16_t colour)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += shot.Pixel565(x, y) == colour;
    return n;
}

int CountNotGrey(const Screenshot& shot, const Rect& r)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += shot.Pixel565(x, y) != GreyBandAt(x);
    return n;
}

class SystemScreenX : public testsupport::MachineOnX {
protected:
    SystemScreenX() : MachineOnX("korba-sysscreen") { }

    // Runs the host with these arguments; whileOpen runs meanwhile. Fills
    // report_ and output_; the host's exit status.
    int Run(const std::vector<std::string>& args, const std::function<void()>& whileOpen)
    {
        const std::string report = root_ + "/report.txt", output = root_ + "/output.txt";
        remove(report.c_str());
        std::vector<std::string> argv = {SYSTEM_SCREEN_HOST, report};
        argv.insert(argv.end(), args.begin(), args.end());
        testsupport::Program host(*x_, argv, {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, output);
        whileOpen();
        const int status = host.Wait(60000);
        output_ = ReadText(output);
        report_.clear();
        std::istringstream lines(ReadText(report));
        for (std::string line; std::getline(lines, line);) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos) report_[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return status;
    }

    // A touch that lasts long enough for the screens' polling to see it.
    void Touch(int px, int py)
    {
        const std::string cmd = "DISPLAY=" + x_->Display() + " xdotool mousemove " + std::to_string(px) + " "
            + std::to_string(py) + " mousedown 1 sleep 0.3 mouseup 1";
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    }

    void Coin() { EXPECT_TRUE(machine_->Coin(0)); }

    // The dialog has greyed the screen: two corners of it show grey bands.
    bool WaitForGrey(Screenshot& shot, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot,
            [](const Screenshot& s) {
                return s.Pixel565(40, 470) == GreyBandAt(40) && s.Pixel565(630, 10) == GreyBandAt(630);
            },
            timeoutMs);
    }

    std::string Misc(const char* name) const { return root_ + "/usr/local/share/orvel/gamegraphics/misc/" + name; }
    int Number(const char* key) { return report_.count(key) ? atoi(report_[key].c_str()) : -1; }

    std::map<std::string, std::string> report_;
    std::string output_;
};

constexpr int kExitX = 160, kExitY = 140;

TEST_F(SystemScreenX, ExitConfirmationShowsItsPictureAndTextsAndAnswersTouchesAndTimeOut)
{
    Picture pic;
    ASSERT_TRUE(LoadTga(Misc("rusure.tga"), pic)) << "the machine holds no exit picture";
    const int x = kExitX, y = kExitY;
    // The text boxes (with their shadows) cover parts of the picture.
    const std::vector<Rect> texts
        = {{x + 27, y + 41, 266, 49}, {x + 27, y + 96, 266, 25}, {x + 75, y + 145, 61, 25}, {x + 182, y + 145, 61, 25}};
    struct Case {
        const char* name;
        int touchX, touchY; // 0: no touch
        int answer, gameQuit;
        const char* scores;
        int minMs, maxMs;
    };
    const Case cases[] = {
        {"YES", x + 60 + 41, y + 137 + 18, 1, 1, "0,0,0,0", 0, 9500},
        {"NO", x + 174 + 41, y + 137 + 18, 0, 0, "100,101,102,103", 0, 9500},
        {"time-out", 0, 0, 0, 0, "100,101,102,103", 9900, 13000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screenshot shot;
        bool grey = false;
        const int status = Run({"exit", std::to_string(x), std::to_string(y)}, [&] {
            grey = WaitForGrey(shot);
            if (grey && c.touchX) Touch(c.touchX, c.touchY);
        });
        ASSERT_EQ(status, 0) << output_;
        ASSERT_TRUE(grey) << "the screen never turned grey";
        EXPECT_GT(GreyMatch(shot, {{x, y, pic.w, pic.h}}), 0.99);
        EXPECT_GT(PictureMatch(shot, pic, x, y, texts), 0.98) << "the exit picture is not at its place";
        for (const Rect& r : texts)
            EXPECT_GT(CountColour(shot, r, 0xFFFF), 10) << "no white text in the box at " << r.x << "," << r.y;

        EXPECT_EQ(Number("answer"), c.answer);
        EXPECT_EQ(Number("game_quit"), c.gameQuit);
        EXPECT_EQ(report_["scores"], c.scores);
        EXPECT_GE(Number("elapsed_ms"), c.minMs);
        EXPECT_LE(Number("elapsed_ms"), c.maxMs);
        EXPECT_EQ(Number("restored"), 1) << "the screen was not put back: " << report_["first_difference"];
        EXPECT_EQ(Number("vb_kept"), 1);
        EXPECT_EQ(Number("ended"), 1);
    }
}

constexpr int kContX = 180, kContY = 300;
// The two price lines, QUIT and INSERT COINS are drawn over the panel or
// above it.
const std::vector<Rect> kPanelTexts = {{kContX, kContY + 12, 150, 44}, {kContX + 208, kContY + 12, 72, 40}};
const Rect kPanel{kContX, kContY, 280, 67};
const Rect kInsertCoins{kContX + 40, kContY - 22, 200, 22};
const Rect kDigits{kContX + 151, kContY + 1, 56, 64};

class ContinueScreen : public SystemScreenX {
protected:
    void SetUp() override
    {
        SystemScreenX::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadFlcFrame(Misc("continue.flc"), 1, panel_)) << "the machine holds no continue panel";
        digits_.resize(11);
        for (int n = 1; n <= 10; ++n) ASSERT_TRUE(LoadFlcFrame(Misc("contnums.flc"), n, digits_[n])) << n;
    }

    // The countdown digit the shot shows, 0 when none matches.
    int DigitShown(const Screenshot& shot) const
    {
        int best = 0;
        double bestMatch = 0.97;
        for (int n = 1; n <= 10; ++n) {
            const double m = PictureMatch(shot, digits_[n], kDigits.x, kDigits.y);
            if (m > bestMatch) {
                best = n;
                bestMatch = m;
            }
        }
        return best;
    }

    bool WaitForDigit(Screenshot& shot, const std::function<bool(int)>& wanted, int timeoutMs)
    {
        return testsupport::WaitForScreen(
            *x_, shot, [&](const Screenshot& s) { return wanted(DigitShown(s)); }, timeoutMs);
    }

    std::vector<std::string> Args(int players, const std::vector<std::string>& options) const
    {
        std::vector<std::string> a
            = {"continue", std::to_string(kContX), std::to_string(kContY), std::to_string(players)};
        a.insert(a.end(), options.begin(), options.end());
        return a;
    }

    Picture panel_;
    std::vector<Picture> digits_;
};

TEST_F(ContinueScreen, PanelAndCountdownStandOnTheGreyScreenAndTouchesDecide)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int players;
        Rect touch;
        bool coinAfterRefusal; // touch again refused, then a coin tops the credits up
        int answer, credits;
    };
    const Rect kContinueZone{kContX, kContY, 149, 67}, kQuitZone{kContX + 208, kContY, 72, 67};
    const Case cases[] = {
        {"credits cover 2 x 3", {"credits=6", "cost=2"}, 3, kContinueZone, false, 1, 0},
        {"one short, then a coin", {"credits=5", "cost=2"}, 3, kContinueZone, true, 1, 0},
        {"free play", {"credits=3", "cost=2", "free=1"}, 3, kContinueZone, false, 1, 3},
        {"quit", {"credits=6", "cost=2"}, 3, kQuitZone, false, 0, 6},
        {"cost above 8 is cut to 8", {"credits=9", "cost=12"}, 1, kContinueZone, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screenshot shown, refused;
        bool panelUp = false, insertShown = false;
        int digit = 0;
        const int status = Run(Args(c.players, c.options), [&] {
            panelUp = WaitForGrey(shown)
                && WaitForDigit(
                    shown, [](int n) { return n >= 8; }, 20000);
            digit = DigitShown(shown);
            if (!panelUp) return;
            Touch(c.touch.x + 20, c.touch.y + 30);
            if (c.coinAfterRefusal) {
                insertShown = testsupport::WaitForScreen(
                    *x_, refused, [](const Screenshot& s) { return CountNotGrey(s, kInsertCoins) > 40; }, 5000);
                Coin();
            }
        });
        ASSERT_EQ(status, 0) << output_;
        ASSERT_TRUE(panelUp) << "the panel with its countdown never stood; digit " << digit;
        EXPECT_GT(GreyMatch(shown, {kPanel}), 0.99);
        // The panel's first frame where no text covers it.
        EXPECT_GT(PictureMatch(shown, panel_, kPanel.x, kPanel.y, {kPanelTexts[0], kPanelTexts[1], kDigits}), 0.97);
        EXPECT_LT(CountNotGrey(shown, kInsertCoins), 5) << "INSERT COINS before any refusal";
        if (c.coinAfterRefusal) {
            EXPECT_TRUE(insertShown) << "no INSERT COINS above the panel";
        }

        EXPECT_EQ(Number("answer"), c.answer);
        EXPECT_EQ(Number("credits"), c.credits);
        EXPECT_LE(Number("continue_cost"), 8);
        EXPECT_EQ(Number("game_end_time_set"), 1);
        EXPECT_EQ(Number("restored"), 1) << "the screen was not put back: " << report_["first_difference"];
        EXPECT_EQ(Number("vb_kept"), 1);
        EXPECT_EQ(Number("ended"), 1);
    }
}

TEST_F(ContinueScreen, CoinThatDoesNotCoverTheCostRestartsTheCountdownWhichThenAnswersNo)
{
    Screenshot shot;
    bool counted = false, restarted = false;
    std::chrono::steady_clock::time_point coinAt;
    const int status = Run(Args(3, {"credits=0", "cost=2"}), [&] {
        counted = WaitForGrey(shot)
            && WaitForDigit(
                shot, [](int n) { return n >= 1 && n <= 7; }, 20000);
        if (!counted) return;
        coinAt = std::chrono::steady_clock::now();
        Coin();
        restarted = WaitForDigit(
            shot, [](int n) { return n >= 9; }, 3000);
    });
    const auto afterCoin
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - coinAt).count();
    ASSERT_EQ(status, 0) << output_;
    ASSERT_TRUE(counted) << "the countdown never reached 7";
    EXPECT_TRUE(restarted) << "the coin did not bring the countdown back to 10";
    // Ten seconds from the coin, not what was left before it.
    EXPECT_GE(afterCoin, 9000);
    EXPECT_GE(Number("elapsed_ms"), 12500);
    EXPECT_EQ(Number("answer"), 0);
    EXPECT_EQ(Number("credits"), 1) << "a continue was charged that the credits do not cover";
    EXPECT_EQ(Number("restored"), 1) << report_["first_difference"];
}

TEST_F(ContinueScreen, NoContinueCostOffersNothing)
{
    const int status = Run(Args(2, {"credits=5", "cost=0"}), [] {});
    ASSERT_EQ(status, 0) << output_;
    EXPECT_EQ(Number("answer"), 0);
    EXPECT_LT(Number("elapsed_ms"), 1000);
    EXPECT_EQ(Number("credits"), 5);
    EXPECT_EQ(Number("restored"), 1) << "the screen changed though nothing was offered: "
                                     << report_["first_difference"];
}

} // namespace
