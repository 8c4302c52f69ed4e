// The main menu on the real screen: korba in window mode on a freshly laid
// out machine under a private Xvfb. Pictures are compared with the installed
// files as ImageMagick reads them, so the test does not trust the system's
// own loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FrontEndScreens.h"
#include "MenuLayout.h"
#include "MenuPlaces.h"
#include "ScreenTest.h"
#include "MachineOnX.h"
#include "NVRAMImage.h"
#include "TestFiles.h"
#include "PicturePixels.h"
#include "ReportLog.h"
#include "WaitFor.h"

namespace {

using testsupport::Near565;
using testsupport::PicturePixel565;
using testsupport::ReadText;

using testsupport::Screenshot;

using Expect = testsupport::PicturePoints;

using menu_test::kCardCategoryX;
using menu_test::kCardCategoryY;
// The game menu's back-to-menu button.
constexpr int kBackX = MENU_BACK_X + 48, kBackY = MENU_BACK_Y + 32;

class MainMenuScreenRun : public testsupport::MachineOnX {
protected:
    MainMenuScreenRun() : MachineOnX("korba-mainmenu-screen") { }

    void SetUp() override
    {
        MachineOnX::SetUp();
        if (HasFatalFailure()) return;
        art_ = root_ + "/usr/local/share/orvel/menugraphics/";
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 320, 470, 320, 470);
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 10, 200, 10, 200);
        gameMenu_.Add(art_ + "game/gamebkg.pcx", 5, 470, 5, 470);
        gameMenu_.Add(art_ + "game/gamebkg.pcx", 635, 470, 635, 470);
        report_ = testsupport::ReportLog(root_ + "/report.log");
    }

    void TearDown() override { korba_.reset(); }

    void Start()
    {
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            "ASAN_OPTIONS=detect_leaks=0", report_.Env()};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
    }

    bool Press(int px, int py, int ms) { return testsupport::Press(*x_, px, py, ms); }
    // Held for several frames: the window mode reads the pointer once a
    // frame, and a loaded host draws few frames a second.
    bool Touch(int px, int py) { return Press(px, py, 400); }

    bool WaitFor(const Expect& e, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return e.Shown(s); }, timeoutMs);
    }

    // A factory-fresh machine calibrates first.
    void Calibrate()
    {
        ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << Output();
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << "the calibration took no touch\n"
                                                                               << Output();
    }

    std::string Output() const { return ReadText(root_ + "/output.txt"); }
    std::string Sounds() const { return ReadText(root_ + "/audio.log"); }
    size_t Heard(const std::string& line) const
    {
        const std::string log = Sounds();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
    // A touch that the program answers with `sound`: touched again until the
    // sound log has one more of it. A loaded host may read the pointer too
    // seldom to see a press, and only the program's word says it did; each
    // press waits several seconds for it, so a slow frame's take is not
    // pressed twice, and the repeats end only at a long safety net.
    bool TouchHeard(int px, int py, const std::string& sound)
    {
        const size_t before = Heard(sound);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kTouchSafetyNetMs);
        do {
            if (!Touch(px, py)) return false;
            if (testsupport::WaitFor([&] { return Heard(sound) > before; }, 8000)) return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    // An option of a machine not yet started: its factory settings are
    // what the first start stores.
    void FactoryOption(int option, int value)
    {
        const std::string path = root_ + "/usr/local/share/orvel/config/factory.cfg";
        std::istringstream in(ReadText(path));
        std::ostringstream out;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("options =", 0) == 0) {
                std::istringstream values(line.substr(9));
                std::vector<int> v;
                for (int x; values >> x;) v.push_back(x);
                ASSERT_GT(v.size(), static_cast<size_t>(option));
                v[option] = value;
                line = "options =";
                for (int x : v) line += " " + std::to_string(x);
            }
            out << line << "\n";
        }
        std::ofstream(path) << out.str();
    }
    bool SavedLanguage(uint32_t& language) const
    {
        const std::string file = ReadText(root_ + "/var/config/nvram.dat");
        if (file.size() < sizeof(NVRAMImage)) return false;
        NVRAMImage image;
        std::memcpy(&image, file.data(), sizeof image);
        language = image.CurrentLanguage;
        return true;
    }

    // The main menu with its grid: the background where the bars would be
    // when they are out, and the first two category pictures in place.
    Expect MainMenuWithTuckedBars()
    {
        Expect e;
        e.Add(art_ + "main/mainbkg.pcx", 20, 300, 20, 300);
        e.Add(art_ + "main/mainbkg.pcx", 620, 300, 620, 300);
        e.Add(art_ + "main/mainbkg.pcx", 40, 420, 40, 420);
        e.Add(art_ + "main/cats/action.pcx", 50, 20, 139 + 50, 118 + 20);
        e.Add(art_ + "main/cats/card.pcx", 50, 20, 139 + 113 + 50, 118 + 20);
        return e;
    }

    // Waits until the program says `screen` stands, after `mark`.
    bool Stands(const std::string& screen, size_t mark, int timeoutMs = 30000)
    {
        return !report_.WaitFor("screen " + screen + " stands", timeoutMs, mark).empty();
    }

    std::string art_;
    std::unique_ptr<testsupport::Program> korba_;
    Screenshot shot_;
    Expect calibration_, gameMenu_;
    testsupport::ReportLog report_{""};
};

TEST_F(MainMenuScreenRun, SecondVisitShowsTheBackgroundAndGridAgainWithTheBarsTucked)
{
    // Read before the run: loading a picture converts and removes its file.
    const Expect mainMenu = MainMenuWithTuckedBars();
    Start();
    Calibrate();
    ASSERT_TRUE(WaitFor(mainMenu)) << "no main menu\n" << mainMenu.Differences(shot_) << Output();
    ASSERT_TRUE(Stands("mainmenu", 0)) << Output();

    size_t mark = report_.Mark();
    ASSERT_TRUE(Touch(kCardCategoryX, kCardCategoryY));
    ASSERT_TRUE(Stands("gamemenu", mark)) << "no game menu\n" << Output();
    ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << "the game menu is not drawn\n" << Output();
    mark = report_.Mark();
    ASSERT_TRUE(Touch(kBackX, kBackY));
    ASSERT_TRUE(Stands("mainmenu", mark, 15000)) << "the main menu did not come back\n" << Output();
    EXPECT_TRUE(WaitFor(mainMenu, 15000)) << "the main menu did not come back whole\n"
                                          << mainMenu.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

TEST_F(MainMenuScreenRun, AJukeboxThatWantsTheBarsBringsThemOutWithItsButtons)
{
    {
        std::ofstream ctl(root_ + "/var/config/melvex.ctl");
        ctl << "visible 1\nsidebars 1\n";
    }
    // Left bar at x 0 and right bar at x 532, each with the jukebox logo at
    // x 13 and 542, y 155 (the right one's first pixels lie under the main
    // panel's edge, which shares its depth). Read before the run, which
    // converts the files.
    Expect bars;
    bars.Add(art_ + "main/sides.pcx", 5, 300, 0 + 5, 138 + 300);
    bars.Add(art_ + "main/sides.pcx", 105, 300, 532 + 105, 138 + 300);
    bars.Add(art_ + "game/buttons/melvex.pcx", 40, 20, 13 + 40, 155 + 20);
    bars.Add(art_ + "game/buttons/melvex.pcx", 40, 20, 542 + 40, 155 + 20);
    Start();
    Calibrate();
    EXPECT_TRUE(WaitFor(bars)) << "the side bars did not come out\n" << bars.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

// A picture file's pixels in 5-6-5, read whole with ImageMagick; empty when
// it cannot be read.
std::vector<uint16_t> PicturePixels565(const std::string& path, int w, int h)
{
    FILE* p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (!p) return {};
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    const size_t n = fread(rgb.data(), 1, rgb.size(), p);
    pclose(p);
    if (n != rgb.size()) return {};
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.size(); ++i)
        out[i]
            = static_cast<uint16_t>(((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
    return out;
}

// Relative luminance of a 5-6-5 pixel, as a contrast ratio weighs it.
double Luminance565(uint16_t p)
{
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(((p >> 11) & 31) / 31.0) + 0.7152 * linear(((p >> 5) & 63) / 63.0)
        + 0.0722 * linear((p & 31) / 31.0);
}

double Contrast565(uint16_t a, uint16_t b)
{
    const double la = Luminance565(a), lb = Luminance565(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The top ticker runs behind its strip (at 0, 87, 22 high): it is seen
// through the strip's window from x 140 to 499, where each pass enters and
// leaves, and never over the strip's ends, where the top bar's options and
// language buttons stand. The jukebox's ticker runs across the bottom bar
// from y 460. What lies behind either ticker's grey text stands out from
// it enough to read (a contrast ratio of 4.5 at least).
TEST_F(MainMenuScreenRun, TheTopTickerIsSeenThroughItsStripsWindowOnly)
{
    // A short ticker line crosses the strip in the shortest pass (5 s); a
    // jukebox with a message runs the bottom ticker.
    std::remove((root_ + "/etc/version").c_str());
    ASSERT_TRUE(testsupport::WriteText(root_ + "/var/orvel/ads/streamer.txt", "TICKER LINE\n"));
    ASSERT_TRUE(testsupport::WriteText(root_ + "/var/config/melvex.ctl", "message JUKEBOX LINE\n"));
    const std::vector<uint16_t> strip = PicturePixels565(art_ + "main/alphabar.pcx", 640, 22);
    ASSERT_FALSE(strip.empty());
    Start();
    Calibrate();
    ASSERT_TRUE(Stands("mainmenu", 0)) << Output();

    // The strip's ends beside the buttons (18 to 105 and 535 to 622).
    const std::vector<std::pair<int, int>> ends = {{0, 18}, {106, 140}, {500, 535}, {623, 640}};
    // The tickers' text is grey (95, 95, 95).
    constexpr uint16_t kTickerGrey = (95 >> 3) << 11 | (95 >> 2) << 5 | (95 >> 3);
    // Where each ticker's text is seen, and the lowest contrast found there
    // between the text and what lies behind it.
    struct Ticker {
        const char* name;
        int left, right, top, bottom;
        int seen = 0;
        double leastContrast = 100;
        std::string leastAt = {};
    };
    Ticker tickers[] = {{"top", 140, 500, 88, 108}, {"bottom", 0, 640, 460, 480}};
    Ticker& top = tickers[0];
    auto ticked = [&](const Screenshot& s, const Ticker& t, int x0, int x1) {
        int n = 0;
        for (int y = t.top; y < t.bottom; ++y)
            for (int x = x0; x < x1; ++x)
                if (Near565(s.Pixel565(x, y), kTickerGrey)) ++n;
        return n;
    };
    // In each of the text's rows, what lies behind it is the colour most of
    // the ticker's columns show there.
    auto weigh = [&](const Screenshot& s, Ticker& t) {
        for (int y = t.top; y < t.bottom; ++y) {
            std::map<uint16_t, int> seen;
            bool text = false;
            for (int x = t.left; x < t.right; ++x) {
                ++seen[s.Pixel565(x, y)];
                text = text || Near565(s.Pixel565(x, y), kTickerGrey);
            }
            if (!text) continue;
            const auto behind = std::max_element(
                seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            const double c = Contrast565(kTickerGrey, behind->first);
            if (c < t.leastContrast) {
                t.leastContrast = c;
                t.leastAt = "row " + std::to_string(y);
            }
        }
    };
    // Watched until the top ticker's text has crossed into the window's
    // left edge in a number of shots (a pass is then leaving past the
    // options button), each shot showing the strip's ends untouched.
    int leaving = 0, shots = 0;
    std::string wrong;
    testsupport::WaitFor(
        [&] {
            if (!shot_.Take(*x_)) return false;
            ++shots;
            for (const auto& e : ends)
                for (int y = 88; y < 108 && wrong.empty(); ++y)
                    for (int x = e.first; x < e.second && wrong.empty(); ++x)
                        if (!Near565(shot_.Pixel565(x, y), strip[static_cast<size_t>(y - 87) * 640 + x]))
                            wrong = "at " + std::to_string(x) + "," + std::to_string(y);
            for (Ticker& t : tickers)
                if (ticked(shot_, t, t.left, t.right) > 20 && ++t.seen <= 3) weigh(shot_, t);
            if (ticked(shot_, top, 140, 150) > 5) ++leaving;
            return !wrong.empty() || (leaving >= 8 && tickers[1].seen > 0);
        },
        30000);
    EXPECT_EQ(wrong, "") << "the ticker is drawn over the strip's end (shot " << shots << ")";
    EXPECT_GE(leaving, 8) << "the ticker never reached the window's left edge in " << shots << " shots\n" << Output();
    for (const Ticker& t : tickers) {
        EXPECT_GT(t.seen, 0) << "the " << t.name << " ticker is never seen";
        EXPECT_GE(t.leastContrast, 4.5) << "the " << t.name
                                        << " ticker's grey hardly stands out from what lies behind it in " << t.leastAt;
    }
    EXPECT_TRUE(korba_->Running());
}

// --- Pop-ups ------------------------------------------------------------------

// Places on the main menu's pop-ups (screen coordinates).
constexpr int kOptionsX = 18 + 44, kOptionsY = 65 + 18;       // options button of the top bar
constexpr int kLanguageX = 535 + 44, kLanguageY = 65 + 18;    // language button of the top bar
constexpr int kMakerX = 30, kMakerY = 27;                     // the maker's hot spot
constexpr int kPriceX = 148 + 20, kPriceY = 175 + 10;         // options: PRICE
constexpr int kHighScoreX = 328 + 20, kHighScoreY = 175 + 10; // options: HI-SCORES
constexpr int kQuickopX = 328 + 20, kQuickopY = 245 + 10;     // options: QUICKOP
constexpr int kCreditsX = 148 + 20, kCreditsY = 245 + 10;     // options: CREDITS ACKNOWLEDGEMENTS
constexpr int kAdvertX = 148 + 20, kAdvertY = 315 + 10;       // options: ADVERTISEMENT beside QUICKOP
constexpr int kPriceRowX = 25 + 50, kPriceRowY = 155 + 30;    // first row of the price list
// Each star is touched left of its digit.
constexpr int kStars[7][2] = {{0, 0}, {70, 320}, {124, 220}, {224, 170}, {324, 170}, {424, 220}, {484, 320}};

// The current language's marker: a plate 60 x 44 centred on the 46 x 40
// flag, drawn faded by 150 of 255, so that per colour 18 parts in 32 are the
// flag's under it.
constexpr int kMarkDX = (60 - 46) / 2, kMarkDY = (44 - 40) / 2;
uint16_t Marked(uint16_t plate, uint16_t under)
{
    auto mix = [&](int shift, int mask) {
        return static_cast<uint16_t>((((plate >> shift) & mask) * 14 + ((under >> shift) & mask) * 18) / 32 << shift);
    };
    return static_cast<uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
}

class PopUpScreenRun : public MainMenuScreenRun {
protected:
    void StartAtMainMenu()
    {
        mainMenu_ = MainMenuWithTuckedBars();
        Start();
        Calibrate();
        ASSERT_TRUE(WaitFor(mainMenu_)) << "no main menu\n" << mainMenu_.Differences(shot_) << Output();
    }
    // The code entry's window with its third star. Made before the run,
    // which converts the picture files.
    Expect CodeEntry()
    {
        Expect e;
        e.Add(art_ + "main/options/star.pcx", 45, 20, 224 + 45, 170 + 20);
        e.Add(art_ + "main/window2.pcx", 20, 20, 20, 112 + 20);
        return e;
    }
    void TypeCode(const char* digits)
    {
        for (const char* d = digits; *d; ++d) {
            const int n = *d - '0';
            ASSERT_TRUE(TouchHeard(kStars[n][0] + 15, kStars[n][1] + 43, "PlayPreWave butpush")) << "star " << n;
        }
    }
    Expect mainMenu_;
};

TEST_F(PopUpScreenRun, PriceAndHighScoreListsShowTheirRowsAndARowOpensItsGame)
{
    // Read before the run: loading a picture converts and removes its file.
    Expect options, prices, highScores;
    options.Add(art_ + "main/window.pcx", 420, 280, 113 + 420, 115 + 280);
    options.Add(art_ + "main/buttons/opbutt1.pcx", 163, 50, 148 + 163, 175 + 50);
    prices.Add(art_ + "main/options/pricewin.pcx", 95, 5, 25 + 95, 155 + 5);
    prices.Add(art_ + "main/options/pricewin.pcx", 95, 5, 25 + 95, 155 + 96 + 6 + 5); // the second line
    prices.Add(art_ + "main/options/dnarrow.pcx", 25, 40, 575 + 25, 292 + 40);
    // The high-score rows start under the master picture (at y 100, 90
    // tall), two clear rows below it.
    highScores.Add(art_ + "main/options/hiscrwin.pcx", 115, 100, 24 + 115, 192 + 100);
    highScores.Add(art_ + "main/options/hiscrwin.pcx", 115, 100, 24 + 115, 192 + 115 + 20 + 100);
    StartAtMainMenu();

    ASSERT_TRUE(TouchHeard(kOptionsX, kOptionsY, "PlayPreWave flag"));
    ASSERT_TRUE(WaitFor(options, 15000)) << "no options pop-up\n" << options.Differences(shot_) << Output();
    ASSERT_TRUE(TouchHeard(kPriceX, kPriceY, "PlayPreWave butpush"));
    ASSERT_TRUE(WaitFor(prices, 15000)) << "no price list\n" << prices.Differences(shot_) << Output();

    size_t mark = report_.Mark();
    ASSERT_TRUE(Touch(kPriceRowX, kPriceRowY));
    ASSERT_TRUE(Stands("gamemenu", mark)) << "the row did not open its game's menu\n" << Output();
    ASSERT_TRUE(WaitFor(gameMenu_, 30000)) << "the game menu is not drawn\n" << Output();
    mark = report_.Mark();
    ASSERT_TRUE(Touch(kBackX, kBackY));
    ASSERT_TRUE(Stands("mainmenu", mark, 15000)) << "no main menu again\n" << Output();
    ASSERT_TRUE(WaitFor(mainMenu_, 15000)) << "the main menu is not drawn\n" << Output();

    ASSERT_TRUE(TouchHeard(kOptionsX, kOptionsY, "PlayPreWave flag"));
    ASSERT_TRUE(WaitFor(options, 15000)) << "no options pop-up\n" << options.Differences(shot_) << Output();
    ASSERT_TRUE(TouchHeard(kHighScoreX, kHighScoreY, "PlayPreWave butpush"));
    EXPECT_TRUE(WaitFor(highScores, 15000)) << "no high-score list\n" << highScores.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

TEST_F(PopUpScreenRun, LanguageChosenOnAFlagIsSavedAndRelabelsTheMenuAndTheMakerPopUpOpens)
{
    FactoryOption(22, 1); // the player may choose the language
    Expect maker, flags;
    maker.Add(art_ + "main/window.pcx", 10, 10, 113 + 10, 115 + 10);
    maker.Add(art_ + "main/window.pcx", 430, 290, 113 + 430, 115 + 290);
    // Flags four to a line from x 179, the current language (english, the
    // first) seen through its marker, german second and plain.
    const std::string flagArt = art_ + "main/buttons/language/";
    flags.Add(flagArt + "german.pcx", 23, 5, 245 + 23, 185 + 5);
    for (const auto& p : std::vector<std::pair<int, int>>{{6, 20}, {40, 20}}) {
        const uint16_t english = PicturePixel565(flagArt + "english.pcx", p.first, p.second);
        const uint16_t german = PicturePixel565(flagArt + "german.pcx", p.first, p.second);
        const uint16_t plate = PicturePixel565(flagArt + "flaghl.pcx", p.first + kMarkDX, p.second + kMarkDY);
        // A point where the tint would not tell english from german, or the
        // marker from no marker, proves nothing.
        ASSERT_FALSE(Near565(Marked(plate, english), Marked(plate, german))) << p.first << "," << p.second;
        ASSERT_FALSE(Near565(Marked(plate, english), english)) << p.first << "," << p.second;
        flags.screen.push_back({179 + p.first, 185 + p.second});
        flags.values.push_back(Marked(plate, english));
    }
    StartAtMainMenu();

    ASSERT_TRUE(TouchHeard(kMakerX, kMakerY, "PlayPreWave flag"));
    ASSERT_TRUE(WaitFor(maker, 15000)) << "no maker pop-up\n" << maker.Differences(shot_) << Output();
    ASSERT_TRUE(TouchHeard(kMakerX, kMakerY, "PlayPreWave flag"));
    ASSERT_TRUE(WaitFor(mainMenu_, 15000)) << "the maker pop-up stayed\n" << Output();

    Screenshot before;
    ASSERT_TRUE(before.Take(*x_));
    ASSERT_TRUE(TouchHeard(kLanguageX, kLanguageY, "PlayPreWave flag"));
    ASSERT_TRUE(WaitFor(flags, 15000)) << "no language flags\n" << flags.Differences(shot_) << Output();
    ASSERT_TRUE(Touch(245 + 23, 185 + 20));
    uint32_t language = 0;
    EXPECT_TRUE(testsupport::WaitFor([&] { return SavedLanguage(language) && language == 2; }, 15000))
        << "the chosen language was not saved: " << language << "\n"
        << Output();

    // The language button's caption, the language's own name, is drawn
    // again in the new language.
    auto captionChanged = [&](const Screenshot& s) {
        for (int y = 70; y < 98; ++y)
            for (int x = 540; x < 618; ++x)
                if (s.Pixel565(x, y) != before.Pixel565(x, y)) return mainMenu_.Shown(s);
        return false;
    };
    EXPECT_TRUE(testsupport::WaitForScreen(*x_, shot_, captionChanged, 15000)) << "the menu kept its words\n"
                                                                               << Output();
    EXPECT_TRUE(korba_->Running());
}

// The acknowledgements roll up over black to the credits music; a touch
// ends them, the music stops and the main menu is built again.
TEST_F(PopUpScreenRun, CreditsAcknowledgementsRollUntilATouch)
{
    StartAtMainMenu();
    ASSERT_TRUE(TouchHeard(kOptionsX, kOptionsY, "PlayPreWave flag"));
    ASSERT_TRUE(TouchHeard(kCreditsX, kCreditsY, "PlayPreWave sjam1 0x0c40")) << "no credits music\n" << Sounds();
    // White text on black climbs from the bottom: some line passes the
    // middle band while nothing of the menu is left.
    const auto rolling = [&](const Screenshot& s) {
        if (!Near565(s.Pixel565(20, 300), 0) || !Near565(s.Pixel565(620, 300), 0)) return false;
        for (int y = 200; y < 280; ++y)
            for (int x = 0; x < 640; ++x)
                if (s.Pixel565(x, y) == 0xffff) return true;
        return false;
    };
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, rolling, 30000)) << "no acknowledgements rolling\n" << Output();
    ASSERT_TRUE(TouchHeard(320, 240, "PlayPreWave sjam1 0x1000")) << "a touch did not end them\n" << Sounds();
    EXPECT_TRUE(WaitFor(mainMenu_, 20000)) << "no main menu after the acknowledgements\n"
                                           << mainMenu_.Differences(shot_) << Output();
    EXPECT_NE(Sounds().find("PlayPreWave return 0x0440"), std::string::npos) << Sounds();
    EXPECT_TRUE(korba_->Running());
}

// The advert button runs the show: the machine's first rendered advert
// screen fills the screen, and a touch in the exit corner ends the show.
TEST_F(PopUpScreenRun, AdvertButtonShowsTheRenderedScreensUntilTheExitCorner)
{
    const std::string image = ReadText(root_ + "/var/orvel/ads/vbb/vbbscrn00.img");
    ASSERT_EQ(image.size(), 8u + 640 * 480 * 2);
    const auto pixel = [&](int x, int y) {
        const size_t at = 8 + (size_t(y) * 640 + x) * 2;
        return uint16_t(uint8_t(image[at]) | uint8_t(image[at + 1]) << 8);
    };
    const auto advert = [&](const Screenshot& s) {
        for (const auto& p : std::vector<std::pair<int, int>>{{20, 300}, {320, 240}, {100, 470}, {400, 100}})
            if (!Near565(s.Pixel565(p.first, p.second), pixel(p.first, p.second))) return false;
        return true;
    };
    // Back on the main menu, whose options pop-up the show left open (read
    // before the run, which converts the pictures).
    Expect back;
    back.Add(art_ + "main/mainbkg.pcx", 20, 300, 20, 300);
    back.Add(art_ + "main/mainbkg.pcx", 620, 300, 620, 300);
    back.Add(art_ + "main/window.pcx", 420, 280, 113 + 420, 115 + 280);
    StartAtMainMenu();
    ASSERT_TRUE(TouchHeard(kOptionsX, kOptionsY, "PlayPreWave flag"));
    ASSERT_TRUE(TouchHeard(kAdvertX, kAdvertY, "PlayPreWave butpush"));
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, advert, 30000)) << "the first advert screen is not shown\n"
                                                                       << Output();
    ASSERT_TRUE(TouchHeard(600, 40, "PlayPreWave butpush"));
    EXPECT_TRUE(WaitFor(back, 20000)) << "the show did not end\n" << back.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

TEST_F(PopUpScreenRun, AccessCodeOnTheStarsRunsTheQuickMenu)
{
    const Expect stars = CodeEntry();
    StartAtMainMenu();
    ASSERT_TRUE(TouchHeard(kOptionsX, kOptionsY, "PlayPreWave flag"));
    ASSERT_TRUE(TouchHeard(kQuickopX, kQuickopY, "PlayPreWave butpush"));
    ASSERT_TRUE(WaitFor(stars, 15000)) << "no code entry\n" << stars.Differences(shot_) << Output();
    TypeCode("2651");
    EXPECT_TRUE(testsupport::WaitFor([&] { return Output().find("<<quickop>>") != std::string::npos; }, 30000))
        << "the quick menu was not asked for\n"
        << Output();
}

TEST_F(PopUpScreenRun, ThreeWrongCodesLockTheEntryWithTheAlarm)
{
    const Expect stars = CodeEntry();
    StartAtMainMenu();
    ASSERT_TRUE(TouchHeard(kOptionsX, kOptionsY, "PlayPreWave flag"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TouchHeard(kQuickopX, kQuickopY, "PlayPreWave butpush")) << "try " << i;
        ASSERT_TRUE(WaitFor(stars, 15000)) << "no code entry\n" << stars.Differences(shot_) << Output();
        TypeCode("1111");
    }
    ASSERT_TRUE(TouchHeard(kQuickopX, kQuickopY, "PlayPreWave coinjam 0x0840")) << Sounds();
    EXPECT_FALSE(WaitFor(stars, 2000)) << "the locked entry opened";
    EXPECT_EQ(Output().find("<<quickop>>"), std::string::npos);
    EXPECT_TRUE(korba_->Running());
}

} // namespace
