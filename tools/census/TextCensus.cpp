// The text census: every operator page (each installed layout opened in the
// layout harness) and the front end's screens, each looked at under Xvfb
// with the program report on. The text engine reports every text it drew
// smaller than its size ("text shrunk"), had to cut ("text cut") or placed
// partly outside the screen ("text offscreen"), and the sprite engine every
// text its neighbours spoil ("text overlap": over another control's face,
// edge to edge with another text, partly under a picture); a cut,
// off-screen or overlapping text fails the census, and so does a screen the
// sprite engine never looked at ("text checked") because it never stood
// still. With CENSUS_SHOTS naming a folder, one screenshot per
// screen is written there (PPM, named in the order walked) and every text
// line of the report goes to CENSUS_SHOTS/texts.txt: scripts/census makes
// the contact sheet from them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ContentTable.h"
#include "GameList.h"
#include "OperatorRun.h"
#include "Painter.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "TournamentScreenRun.h"
#include "MenuLayout.h"
#include "MenuPlaces.h"
#include "WaitFor.h"
#include "Canvas.h"
#include "MachinePaths.h"
#include "TextContrast.h"
#include "CensusFixture.h"
#include "PhraseKeyFaults.h"

using namespace census;

namespace {

// Every program the census starts inherits it: the sprite engine then
// weighs each screen's texts against their neighbours.
[[maybe_unused]] const bool kOverlapsAsked = setenv("KORBA_TEXT_OVERLAPS", "1", 1) == 0;

using testsupport::ReadText;
using testsupport::Screenshot;

std::string ShotsFolder()
{
    const char* folder = std::getenv("CENSUS_SHOTS");
    return folder && *folder ? folder : "";
}

// One screen's screenshot and its text lines, kept for the contact sheet.
void Keep(const std::string& name, const Screenshot& shot, const std::vector<std::string>& texts)
{
    const std::string folder = ShotsFolder();
    if (folder.empty()) return;
    std::ofstream ppm(folder + "/" + name + ".ppm", std::ios::binary);
    ppm << "P6\n" << shot.Width() << " " << shot.Height() << "\n255\n";
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const testsupport::Rgb c = shot.At(x, y);
            const char px[3] = {(char)c.r, (char)c.g, (char)c.b};
            ppm.write(px, 3);
        }
    std::ofstream list(folder + "/texts.txt", std::ios::app);
    for (const std::string& t : texts) list << name << ": " << t << "\n";
}

std::vector<std::string> TextLines(const std::vector<std::string>& lines, size_t from = 0)
{
    std::vector<std::string> texts;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("text ", 0) == 0 || lines[i].rfind("control covered ", 0) == 0) texts.push_back(lines[i]);
    return texts;
}

// Texts drawn below the legible minimum on purpose, each with its reason.
// Keep it short: a text named here is one a player is not meant to read at
// a glance, or one whose place and size leave no legible way. None so far:
// every text the walks meet reads at the minimum or above.
struct SmallOnPurpose {
    const char* text; // a part of the quoted text in the report line
    const char* why;
};
const SmallOnPurpose kSmallOnPurpose[] = {
    {"", ""},
};

// Whether a text below the legible minimum fails the census: it does, but
// for the texts named above. (A size given below the minimum is drawn at
// the minimum by the text engine itself wherever the text's box holds it.)
constexpr bool kFailBelowLegible = true;

bool KnownSmall(const std::string& line)
{
    if (!kFailBelowLegible) return true;
    for (const SmallOnPurpose& k : kSmallOnPurpose)
        if (*k.text && line.find(k.text) != std::string::npos) return true;
    return false;
}

// The lines a census fails on: a text cut, one the screen's edge cuts, one
// below the legible minimum (but for the few small on purpose), one on a
// ground of nearly its colour, and one that runs over a frame or lies under
// part of a picture; and a screen the program never looked at for overlaps
// (it never stood still), whose texts are then unknown rather than clean.
std::string Faults(const std::vector<std::string>& texts)
{
    std::string faults;
    bool checked = false;
    for (const std::string& t : texts) {
        if (t.rfind("text cut ", 0) == 0 || t.rfind("text offscreen ", 0) == 0 || t.rfind("text overlap ", 0) == 0
            || t.rfind("text on a background of nearly its colour ", 0) == 0 || t.rfind("control covered ", 0) == 0
            || (t.rfind("text below the legible minimum ", 0) == 0 && !KnownSmall(t)))
            faults += "  " + t + "\n";
        checked = checked || t.rfind("text checked ", 0) == 0;
    }
    faults += PhraseKeyFaults(texts);
    if (!checked) faults += "  never checked for overlaps: the screen did not stand still\n";
    return faults;
}

// Texts shown through a window (a scrolled page): each "text windowed" line
// says which rows and columns of the text's letters the window shows; what
// no look of a walk showed (the rest of the rules below the window, the end
// of a line past its right side) is cut for the player.
std::string WindowFaults(const std::vector<std::string>& texts)
{
    struct Seen {
        std::vector<std::pair<int, int>> rows;
        int top = 0, bottom = 0;
        bool narrow = false;
        std::string first;
    };
    std::vector<std::pair<std::string, Seen>> windows;
    for (const std::string& t : texts) {
        if (t.rfind("text windowed ", 0) != 0) continue;
        const size_t at = t.rfind(" rows ");
        if (at == std::string::npos) continue;
        int y0, y1, top, bottom, x0, x1, left, right;
        if (std::sscanf(t.c_str() + at, " rows %d-%d of %d-%d, columns %d-%d of %d-%d", &y0, &y1, &top, &bottom, &x0,
                &x1, &left, &right)
            != 8)
            continue;
        const std::string text = t.substr(0, at);
        auto w = std::find_if(windows.begin(), windows.end(), [&](const auto& e) { return e.first == text; });
        if (w == windows.end()) {
            windows.push_back({text, Seen{}});
            w = windows.end() - 1;
            w->second.first = t;
        }
        w->second.top = top;
        w->second.bottom = bottom;
        if (y1 >= y0) w->second.rows.push_back({y0, y1});
        w->second.narrow = w->second.narrow || x0 > left || x1 < right;
    }
    std::string faults;
    for (auto& [text, seen] : windows) {
        std::sort(seen.rows.begin(), seen.rows.end());
        int reached = seen.top - 1;
        for (const auto& r : seen.rows)
            if (r.first <= reached + 1) reached = std::max(reached, r.second);
        if (reached < seen.bottom || seen.narrow)
            faults += "  text cut by its window: " + text.substr(14) + ": "
                + (seen.narrow ? "its lines run past the window's sides; " : "") + "rows " + std::to_string(seen.top)
                + "-" + std::to_string(reached) + " of " + std::to_string(seen.top) + "-" + std::to_string(seen.bottom)
                + " shown (" + seen.first + ")\n";
    }
    return faults;
}

// A text scrolled through its window is whole only when the looks of a walk
// together showed every row of its letters, and never less than its width.
TEST(TextCensus, ATextItsWindowNeverShowsWholeIsCut)
{
    auto line = [](const char* rows, const char* columns) {
        return std::string("text windowed \"RULES\" rows ") + rows + ", columns " + columns + " screen ralvomenu";
    };
    const struct {
        const char* name;
        std::vector<std::string> looks;
        const char* fault; // what the fault says, or null
    } cases[] = {
        {"scrolled to its end", {line("0-99 of 0-199", "0-299 of 0-299"), line("100-199 of 0-199", "0-299 of 0-299")},
            nullptr},
        {"shown whole at once", {line("0-199 of 0-199", "0-299 of 0-299")}, nullptr},
        {"its last rows never shown",
            {line("0-99 of 0-199", "0-299 of 0-299"), line("60-159 of 0-199", "0-299 of 0-299")},
            "rows 0-159 of 0-199"},
        {"rows skipped between two looks",
            {line("0-79 of 0-199", "0-299 of 0-299"), line("120-199 of 0-199", "0-299 of 0-299")},
            "rows 0-79 of 0-199"},
        {"lines past its right side", {line("0-199 of 0-199", "0-279 of 0-299")}, "past the window's sides"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string faults = WindowFaults(c.looks);
        if (!c.fault) {
            EXPECT_EQ(faults, "");
            continue;
        }
        EXPECT_NE(faults.find("text cut by its window: \"RULES\""), std::string::npos) << faults;
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

} // namespace

namespace census {

// Shots until the screen has stood unchanged for a while (longer than the
// program waits before it looks at what stands for overlaps), or the
// deadline.
void TakeStanding(const testsupport::XServer& x, Screenshot& shot)
{
    Screenshot first;
    bool have = false;
    auto since = std::chrono::steady_clock::now();
    testsupport::WaitFor(
        [&] {
            if (!shot.Take(x)) return false;
            bool same = have && shot.Width() == first.Width();
            for (int y = 0; same && y < shot.Height(); y += 3)
                for (int px = 0; same && px < shot.Width(); px += 3) same = shot.At(px, y) == first.At(px, y);
            const auto now = std::chrono::steady_clock::now();
            if (!same) {
                first = shot;
                have = true;
                since = now;
                return false;
            }
            return now - since >= std::chrono::milliseconds(400);
        },
        6000);
}

// The program looks at the screen's texts for overlaps once what it shows
// stands still, and says so ("text checked"): its word since mark.
void WaitChecked(const testsupport::ReportLog& report, size_t mark)
{
    report.WaitFor("text checked", 3000, mark);
}

// A screen looked at: the shot taken of it kept as prefix + name with the
// report's text lines since mark (once the program has looked at it too),
// its faults added under name, and the mark moved past the lines read (one
// read, so no line falls between).
void LookAt(const testsupport::ReportLog& report, const std::string& prefix, const std::string& name,
    const Screenshot& shot, size_t& mark, std::string& faults)
{
    WaitChecked(report, mark);
    const auto lines = report.Lines();
    const auto texts = TextLines(lines, mark);
    Keep(prefix + name, shot, texts);
    const std::string f = Faults(texts);
    if (!f.empty()) faults += name + ":\n" + f;
    mark = lines.size();
}

} // namespace census

namespace {

void FindLayouts(const std::string& root, const std::string& sub, std::vector<std::string>& out)
{
    DIR* d = opendir((root + sub).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (stat((root + sub + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            FindLayouts(root, sub + name + "/", out);
        else if (name.size() > 7 && name.compare(name.size() - 7, 7, ".layout") == 0)
            out.push_back(sub + name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
}

// One layout opened in the harness (with a message box over it when
// message is given), looked at once it stands; the report's text lines.
// False when the harness could not open the layout.
bool LookAtLayout(const testsupport::TestMachine& machine, const testsupport::XServer& x, const std::string& layout,
    const char* message, Screenshot& shot, std::vector<std::string>& texts)
{
    const size_t slash = layout.rfind('/');
    const std::string dir = "../backroom/" + (slash == std::string::npos ? "" : layout.substr(0, slash + 1));
    const std::string file = slash == std::string::npos ? layout : layout.substr(slash + 1);
    const std::string log = machine.Root() + "/harness.log";
    std::remove(log.c_str());
    testsupport::ReportLog report(machine.Root() + "/report.log");
    std::remove(report.Path().c_str());
    std::vector<std::string> argv = {LAYOUT_HARNESS, "--log", log, "--no-pointer"};
    if (message) argv.insert(argv.end(), {"--message", message});
    argv.insert(argv.end(), {dir, file});
    testsupport::Program harness(x, argv, {"KORBA_ROOT=" + machine.Root(), report.Env(), "ASAN_OPTIONS=detect_leaks=0"},
        machine.Root() + "/harness.out");
    if (!harness.Started()) return false;
    testsupport::WaitFor(
        [&] {
            const std::string said = ReadText(log);
            return said.find("ready\n") != std::string::npos || said.find("failed\n") != std::string::npos;
        },
        30000);
    if (ReadText(log).find("ready\n") == std::string::npos) return false;
    TakeStanding(x, shot);
    WaitChecked(report, 0);
    texts = TextLines(report.Lines());
    return true;
}

// The operator pages are walked in four shares, each on its own machine and
// display: one walk of all of them outlasts a test's time on a two-core host,
// and the shares spread over a parallel run's slots. Each page is read in
// English and then in German or French (by turns down a share's pages), the
// language current in the machine's settings as an operator of such a
// machine has it: a text the page shows in English where the interface table
// has the language's words is a fault of the page. CENSUS_EVERY_LANGUAGE=1
// reads every page in all three (scripts/census sets it; three times the
// time of an English walk).
constexpr int kOperatorPageShares = 4;

struct OperatorPageLanguage {
    const char* code; // the screenshots' prefix after "op-"
    uint32_t bit;     // the language's bit in the settings image
};
const OperatorPageLanguage kOperatorEnglish = {"", 1u}, kOperatorGerman = {"de-", 1u << 1},
                           kOperatorFrench = {"fr-", 1u << 3};

class EveryOperatorPage : public ::testing::TestWithParam<int> { };

TEST_P(EveryOperatorPage, ReadsWhole)
{
    testsupport::TestMachine machine("korba-census-op");
    ASSERT_TRUE(machine.Ok());
    testsupport::XServer x;
    ASSERT_TRUE(x.Ok());
    const std::string art = machine.Root() + "/usr/local/share/orvel/backroom/";
    std::vector<std::string> layouts;
    FindLayouts(art, "", layouts);
    ASSERT_GT(layouts.size(), 50u);
    const char* every = std::getenv("CENSUS_EVERY_LANGUAGE");
    const bool everyLanguage = every && std::strcmp(every, "1") == 0;
    std::string faults;
    for (size_t i = size_t(GetParam()); i < layouts.size(); i += kOperatorPageShares) {
        const std::string& layout = layouts[i];
        std::vector<OperatorPageLanguage> languages = {kOperatorEnglish};
        if (everyLanguage || (i / kOperatorPageShares) % 2 == 0) languages.push_back(kOperatorGerman);
        if (everyLanguage || (i / kOperatorPageShares) % 2 == 1) languages.push_back(kOperatorFrench);
        for (const OperatorPageLanguage& language : languages) {
            // The machine has no settings image until its first program
            // start makes the factory's, which speaks English.
            const bool set = SetCurrentLanguage(machine.Root(), language.bit);
            ASSERT_TRUE(set || language.bit == kOperatorEnglish.bit) << "no settings image to make " << language.code;
            Screenshot shot;
            std::vector<std::string> texts;
            // Pieces of pages (a dialog's layout alone) do not open: not screens.
            if (!LookAtLayout(machine, x, layout, nullptr, shot, texts)) break;
            const std::string name = layout.substr(layout.rfind('/') + 1);
            Keep(std::string("op-") + language.code + name.substr(0, name.size() - 7), shot, texts);
            const std::string f = Faults(texts);
            if (!f.empty()) faults += std::string(language.code) + layout + ":\n" + f;
        }
    }
    EXPECT_EQ(faults, "") << "texts cut or off the screen or untranslated on the operator pages";
}

INSTANTIATE_TEST_SUITE_P(Share, EveryOperatorPage, ::testing::Range(0, kOperatorPageShares));

TEST(TextCensus, TheOperatorsLongQuestionsReadWhole)
{
    testsupport::TestMachine machine("korba-census-msg");
    ASSERT_TRUE(machine.Ok());
    testsupport::XServer x;
    ASSERT_TRUE(x.Ok());
    const struct {
        const char* name;
        const char* text;
    } questions[] = {
        {"jukebox-stop",
            "<b>STOP!</b>\n\nThis option does not work with DUNRO Classic games. If you continue, the monitor will "
            "not display the setup correctly and you will have to reboot to fix it.\n\nDo you wish to continue?"},
        {"file-missing",
            "File does NOT exist!!\n/usr/local/share/orvel/games/quizmora/data/questions/english/"
            "category-history.dat\n\nDo you want to continue?"},
        {"checksum-error",
            "Detected an error in \n/usr/local/share/orvel/games/quizmora/data/questions/english/"
            "category-history.dat.\n\nDo you want to continue?"},
        {"set-clock", "Do you want to set the System Clock to the new time?\n\nDecember 15, 2026  10:45"},
        {"dialup-warning",
            "Modifying the following information may prevent you from connecting with the Rallyvanta "
            "Server.\n\nAre you sure you want to continue?"},
    };
    std::string faults;
    for (const auto& q : questions) {
        Screenshot shot;
        std::vector<std::string> texts;
        ASSERT_TRUE(LookAtLayout(machine, x, "opmenu.layout", q.text, shot, texts)) << q.name;
        Keep(std::string("msg-") + q.name, shot, texts);
        const std::string f = Faults(texts);
        if (!f.empty()) faults += std::string(q.name) + ":\n" + f;
    }
    EXPECT_EQ(faults, "") << "message box questions cut or off the screen";
}

// The language codes painted into the flags are no texts the program
// draws, so the report cannot weigh them: the census finds their pixels by
// painting each flag shown with its code and without it, and weighs them on
// the screen as the engine weighs a text. A code may be painted with a
// shadow: its pixels fall into a lighter and a darker part (as painted),
// the larger the letters. The letters pass when their median luminance
// stands out by 2:1 from that of the flag's pixels within 2 of the code
// (the shadow is neither letters nor ground, nor a help).
double Luminance(const testsupport::Rgb& c)
{
    return RelativeLuminance(c.r, c.g, c.b);
}

// The luminance that parts a code's painted pixels into its lighter and
// darker shades (two-means).
double Parting(const std::vector<double>& painted)
{
    double t = 0;
    for (double l : painted) t += l / painted.size();
    for (int round = 0; round < 16; ++round) {
        double lo = 0, hi = 0;
        int nlo = 0, nhi = 0;
        for (double l : painted) (l < t ? (lo += l, ++nlo) : (hi += l, ++nhi));
        if (!nlo || !nhi) break;
        t = (lo / nlo + hi / nhi) / 2;
    }
    return t;
}

// flags: the flag pictures in the order the dialog shows them, standing in
// a row from (x0, y), step pixels apart; the one at lit lies under the
// highlight, the others show as painted (which tells that the census reads
// the flags where they stand).
std::string PaintedCodeFaults(
    const Screenshot& shot, const std::vector<std::string>& flags, size_t lit, int x0, int y, int step)
{
    if (!Canvas::LoadFont(machine::kHostBoldFont)) return "  no font to paint the flags with\n";
    std::vector<GameEntry> games;
    std::string messages;
    if (!ReadGameList(games, &messages)) return "  no game list: " + messages + "\n";
    const std::vector<ContentFile> files = Expand(games);
    std::string faults;
    for (size_t i = 0; i < flags.size(); ++i) {
        const auto f = std::find_if(files.begin(), files.end(),
            [&](const ContentFile& c) { return c.Name == "main/buttons/language/" + flags[i]; });
        if (f == files.end() || f->Label.empty()) {
            faults += "  no painted flag " + flags[i] + "\n";
            continue;
        }
        ContentFile bare = *f;
        bare.Label.clear();
        bare.Row.Label = "";
        const Canvas with = PaintPicture(*f), without = PaintPicture(bare);
        const int w = with.W(), h = with.H(), x = x0 + static_cast<int>(i) * step;
        auto code = [&](int px, int py) {
            return px >= 0 && py >= 0 && px < w && py < h && with.At(px, py) != without.At(px, py);
        };
        auto paintedAt = [&](int px, int py) {
            const uint32_t p = with.At(px, py);
            return Luminance(testsupport::Rgb{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
        };
        std::vector<double> painted, shown, ground;
        long off = 0, opaque = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                if (Canvas::Alpha(with.At(px, py)) == 0) continue;
                const uint32_t p = with.At(px, py);
                const testsupport::Rgb s = shot.At(x + px, y + py);
                off += std::abs(int(p & 0xFF) - s.r) + std::abs(int(p >> 8 & 0xFF) - s.g)
                    + std::abs(int(p >> 16 & 0xFF) - s.b);
                ++opaque;
                if (code(px, py)) {
                    painted.push_back(paintedAt(px, py));
                    shown.push_back(Luminance(shot.At(x + px, y + py)));
                    continue;
                }
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx) near = code(px + dx, py + dy);
                if (near) ground.push_back(Luminance(shot.At(x + px, y + py)));
            }
        if (painted.size() < 8 || ground.size() < 8) {
            faults += "  the code of " + flags[i] + " is not painted\n";
            continue;
        }
        // A flag shown as painted differs from its picture by the screen's
        // 5-6-5 rounding only.
        if (i != lit && off > opaque * 3 * 8) {
            faults += "  the flag " + flags[i] + " does not stand at " + std::to_string(x) + "," + std::to_string(y)
                + "\n";
            continue;
        }
        const double t = Parting(painted);
        std::vector<double> light, dark;
        for (size_t k = 0; k < painted.size(); ++k) (painted[k] < t ? dark : light).push_back(shown[k]);
        std::vector<double>& letters = light.size() >= dark.size() ? light : dark;
        const double ratio = ContrastRatio(MedianLuminance(letters), MedianLuminance(ground));
        std::printf("painted code \"%s\" of %s: contrast %.2f:1\n", f->Label.c_str(), flags[i].c_str(), ratio);
        if (ratio < kLeastTextContrast) {
            char line[160];
            std::snprintf(line, sizeof line,
                "  painted code \"%s\" of %s at %d,%d on a ground of nearly its colour: contrast %.2f:1\n",
                f->Label.c_str(), flags[i].c_str(), x, y, ratio);
            faults += line;
        }
    }
    return faults;
}

TEST_F(FrontEndCensus, TheFrontEndsScreensReadWhole)
{
    StartFrontEnd(KORBA_BIN);
    size_t mark = 0;
    Look("main-menu", mark);
    bool options = false;
    for (int attempt = 0; attempt < 4 && !options; ++attempt) {
        ASSERT_TRUE(Touch(kOptions));
        options = testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                return Shows(s, kOptionsWindow, window_) && Shows(s, kPriceButton, optionButton_);
            },
            8000);
    }
    ASSERT_TRUE(options) << "no options pop-up\n" << Said();
    Look("options", mark);
    // The price list: its rows' logos, prices and the coin prices.
    ASSERT_TRUE(Touch(kPriceButton));
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !Shows(s, kPriceButton, optionButton_); }, 8000))
        << "no price list\n"
        << Said();
    Look("price-list", mark);
    EXPECT_EQ(faults_, "") << "texts cut or off the screen on the front end's screens";
}

// The high-score list: eight rows of a game's logo, best name and score
// beside its page arrows, under the master picture.
TEST_F(FrontEndCensus, TheHighScoreListReadsWhole)
{
    StartFrontEnd(KORBA_BIN);
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    const size_t before = testsupport::ReportLog(Report()).Mark();
    ASSERT_TRUE(Touch({328 + 83, 175 + 28}, 400, "HighScoreButton")) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !Shows(s, kPriceButton, optionButton_); }, 8000))
        << "no high-score list\n"
        << Said();
    size_t mark = before;
    Look("high-scores", mark);
    EXPECT_EQ(faults_, "") << "texts cut, off the screen or covered on the high-score list";
}

// The pixels of the code entry's title (white) and its coin line (yellow)
// in the band under the stars.
int QuickopTitleInk(const Screenshot& s)
{
    int n = 0;
    for (int y = 345; y < 475; ++y)
        for (int x = 150; x < 490; ++x) {
            const testsupport::Rgb c = s.At(x, y);
            n += (c.r > 200 && c.g > 200 && c.b > 200) || (c.r > 170 && c.g > 170 && c.b < 120);
        }
    return n;
}

// The quick menu's code entry with no credits: its title over the coin
// line, opened, left to close on the idle tick, and opened again, when it
// must show what it showed the first time.
TEST_F(FrontEndCensus, TheQuickMenuCodeEntryReadsWholeEachTimeItOpens)
{
    StartFrontEnd(KORBA_BIN);
    int firstInk = 0;
    for (int opening = 0; opening < 2; ++opening) {
        const std::string name = opening ? "quickop-entry-again" : "quickop-entry";
        size_t mark = report_.Mark();
        // The idle tick closes the code entry alone: the options stay open.
        if (opening == 0) {
            ASSERT_NO_FATAL_FAILURE(OpenOptions());
        }
        const size_t asked = report_.Mark();
        bool entry = false;
        for (int attempt = 0; attempt < 4 && !entry; ++attempt) entry = Touch(kQuickop, 400, "QuickopMenuButton");
        ASSERT_TRUE(entry) << "the quick-menu button took no touch in " << name << "\n" << Said();
        ASSERT_TRUE(WaitScreen("mainmenu.quickop", asked)) << "no code entry in " << name << "\n" << Said();
        ASSERT_TRUE(WaitShown(kThirdStar, star_)) << "no stars in " << name << "\n" << Said();
        Look(name, mark);
        const int ink = QuickopTitleInk(shot_);
        if (opening == 0) {
            firstInk = ink;
        } else {
            EXPECT_GT(ink, firstInk * 9 / 10)
                << "the title and coin line shown the first time are missing again: " << ink << " of " << firstInk
                << " pixels";
        }
        EXPECT_GT(ink, 400) << "no title in " << name;
        // Left alone, the entry closes on the next idle tick.
        ASSERT_FALSE(report_.WaitFor("idle 1", 60000, asked).empty()) << "no idle tick\n" << Said();
        ASSERT_TRUE(WaitShown(kThirdStar, star_, false)) << "the code entry stays after the idle tick in " << name;
    }
    EXPECT_EQ(faults_, "") << "texts cut, off the screen or overlapping on the quick menu's code entry";
}

} // namespace

namespace {

// The theft lock: the lock screen, the keypad the four corners reveal and
// its help. The machine is armed with a PIN whose period ran out long ago.
TEST_F(FrontEndCensus, TheTheftLockReadsWhole)
{
    // The lock picture, read before the first start packs it away.
    const uint16_t lock
        = testsupport::PicturePixel565(root_ + "/usr/local/share/orvel/menugraphics/shutdown/lock.pcx", 157, 200);
    StartFrontEnd(KORBA_BIN);
    program_->Stop();
    ASSERT_NO_FATAL_FAILURE(ArmTheftLock());
    std::remove(Report().c_str());
    Start(KORBA_BIN, {"W"});
    ASSERT_NO_FATAL_FAILURE(WalkTheftLock(lock));
    EXPECT_EQ(faults_, "") << "texts cut or off the screen on the theft lock";
}

// The main menu's top-bar pop-ups: the language dialog with flags (the
// current language's among them) and the maker information.
TEST_F(FrontEndCensus, TheLanguageDialogAndMakerInformationReadWhole)
{
    StartFrontEnd(KORBA_BIN);
    program_->Stop();
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    image.Options[OptPlrSelLanguage] = 1;
    image.Options[OptLangFlags] = 1;
    // German current: its flag lies under the half see-through highlight.
    const uint32_t languages[8] = {1u, 1u << 1, 1u << 2, 1u << 3, 0, 0, 0, 0};
    std::memcpy(image.PlrSelLanguages, languages, sizeof languages);
    image.CurrentLanguage = 1u << 1;
    ASSERT_TRUE(WriteSettings(image));
    std::remove(Report().c_str());
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitForBackdrop(mainMenu_, 60000)) << "no main menu\n" << Said();
    TakeStanding(*x_, shot_);
    const Screenshot menu = shot_;
    size_t mark = 0;
    {
        testsupport::ReportLog report(Report());
        mark = report.Lines().size();
    }
    ASSERT_TRUE(Touch({535 + 40, 65 + 15}));
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return Differs(s, menu); }, 8000))
        << "no language dialog\n"
        << Said();
    Look("language-flags", mark);
    // The dialog shows three flags, English, German (lit) and French, in a
    // row centred on the row of four: from (212, 185), 66 pixels apart.
    setenv("KORBA_ROOT", root_.c_str(), 1);
    const std::string painted = PaintedCodeFaults(shot_, {"english", "german", "french"}, 1, 212, 185, 66);
    if (!painted.empty()) faults_ += "language-flags:\n" + painted;
    // The maker's hot spot closes the language dialog and opens its pop-up.
    const Screenshot languageShot = shot_;
    ASSERT_TRUE(Touch({31, 27}));
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return Differs(s, languageShot); }, 8000))
        << "no maker information\n"
        << Said();
    Look("maker-info", mark);
    EXPECT_EQ(faults_, "") << "texts cut or off the screen on the top bar's pop-ups";
}

// The main menu with a jukebox linked: its side bars out, both jukebox
// buttons with their lists, its message in the bottom ticker.
TEST_F(FrontEndCensus, TheJukeboxSideBarsReadWhole)
{
    std::ofstream control(root_ + "/var/config/melvex.ctl");
    control << "visible 1\nsidebars 1\nnew_albums 1\ntop_songs 1\nmessage Now playing on the jukebox\n";
    control.close();
    // The side bars cover the places the main menu's backdrop is known by:
    // the menu stands once the left jukebox button shows.
    testsupport::PicturePoints jukebox;
    const std::string melvex = root_ + "/usr/local/share/orvel/menugraphics/game/buttons/melvex.pcx";
    jukebox.Add(melvex, 52, 45, 13 + 52, 155 + 45);
    jukebox.Add(melvex, 20, 20, 13 + 20, 155 + 20);
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitForBackdrop(calibration_, 60000)) << "no calibration\n" << Said();
    ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log"));
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return jukebox.Shown(s); }, 60000))
        << "no jukebox button\n"
        << Said();
    size_t mark = 0;
    Look("jukebox", mark);
    EXPECT_EQ(faults_, "") << "texts cut or off the screen beside the jukebox";
}

} // namespace

namespace {

// The operator pages whose texts the program fills itself, each shown by
// the plug-ins' stand-alone starts with the longest values they take: the
// books' sort button in its longest wording, an error log of long lines
// (capitals, a path without blanks), a serial of 15 of the widest
// character, and the advert editor (not built from a layout) with each of
// its bottom panels.
class OperatorPagesCensus : public testsupport::OperatorRun {
protected:
    OperatorPagesCensus() : OperatorRun("korba-census-run") { }
    void Look(const std::string& name)
    {
        TakeStanding(*x_, shot_);
        LookAt(testsupport::ReportLog(Report()), "op-run-", name, shot_, mark_, faults_);
    }
    // Through a button to the screen of that name, then looked at.
    void Open(Place p, const std::string& screen)
    {
        ASSERT_TRUE(TouchTo(p, screen)) << "no " << screen << "\n" << Said();
    }
    size_t mark_ = 0;
    std::string faults_;
};

// The main menu's and the category pages' buttons (the main menu's are
// packed and centred); the pages' back button.
const testsupport::OperatorRun::Place kBooks = {466, 252}, kSystem = {226, 316}, kDiagnostics = {466, 316};
const testsupport::OperatorRun::Place kBooksDisplay = {160, 145}, kErrorLog = {160, 243}, kSerial = {160, 179};
const testsupport::OperatorRun::Place kSortButton = {505, 300}, kPageBack = {470, 448};

TEST_F(OperatorPagesCensus, TheFilledOperatorPagesReadWhole)
{
    {
        std::ofstream log(root_ + "/var/orvel/log", std::ios::app);
        log << "2026-12-15 10:00:00 /USR/LOCAL/SHARE/ORVEL/GAMES/QUIZMORA/DATA/QUESTIONS/ENGLISH/CATEGORY-HISTORY.DAT: "
               "DAMAGED; THE MACHINE LEAVES THE QUIZ OUT OF THE GAME MENU UNTIL IT IS INSTALLED AGAIN\n"
               "2026-12-15 10:00:01 "
               "/usr/local/share/orvel/games/quizmora/data/questions/english/category-history-and-geography-of-the-"
               "world.dat is missing\n";
    }
    Start(BACKROOM_STANDALONE);
    ASSERT_TRUE(WaitScreen("main", 0, 60000)) << Said();
    Open(kBooks, "books.main");
    Open(kBooksDisplay, "books.booksdisplay.main");
    // Unsorted, then sorted by current, then by lifetime credits.
    for (const char* order : {"books-sorted-by-current", "books-sorted-by-lifetime"}) {
        ASSERT_TRUE(Touch(kSortButton, 400, "control 4601")) << Said();
        Look(order);
    }
    Open(kPageBack, "books.main");
    Open(kPageBack, "main");
    Open(kDiagnostics, "diagnostics.main");
    Open(kErrorLog, "diagnostics.viewerrorlog");
    Look("error-log");
    Open(kPageBack, "diagnostics.main");
    Open(kPageBack, "main");
    Open(kSystem, "system.main");
    Open(kSerial, "system.setgameserialno");
    // W, the widest key, 15 times: the longest serial there is.
    const Place w = {144 + 25, 306 + 20};
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(Touch(w, 200, "control 3332")) << Said();
    Look("serial");
    program_.reset();

    std::remove(Report().c_str());
    mark_ = 0;
    Start(QUICKOP_STANDALONE);
    ASSERT_TRUE(WaitScreen("quickop.main", 0, 60000)) << Said();
    Open({300, 297}, "adverteditor.keyboard");
    Look("advert-editor");
    Open({540, 50}, "adverteditor.fonts");
    Look("advert-editor-fonts");
    Open({540, 170}, "adverteditor.clipart");
    Look("advert-editor-clipart");
    EXPECT_EQ(faults_, "") << "texts cut, off the screen or overlapping on the operator pages the program fills";
}

// The score editor's game list with every game of the machine on it, page
// after page: the longest names stand inside their buttons' faces, off the
// bevels, and the page names itself in what the text check says of it.
TEST_F(OperatorPagesCensus, TheScoreEditorsGameListReadsWholeWithEveryGame)
{
    Start(BACKROOM_STANDALONE);
    ASSERT_TRUE(WaitScreen("main", 0, 60000)) << Said();
    program_.reset();
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    // Every game shown, so that the list's pages carry every name there is.
    for (int g = 0; g < NVRAM_GAME_SLOTS; ++g) image.Games[g].Status = 3;
    ASSERT_TRUE(WriteSettings(image));
    std::remove(Report().c_str());
    mark_ = 0;
    Start(BACKROOM_STANDALONE);
    ASSERT_TRUE(WaitScreen("main", 0, 60000)) << Said();
    Open({226, 252}, "hiscores.main");
    Open({160, 135}, "hiscores.editscores.main");
    const Place nextPage = {160, 375};
    for (int page = 1; page <= 5; ++page) {
        Look("score-editor-games-" + std::to_string(page));
        ASSERT_TRUE(Touch(nextPage, 400, "control 4299")) << Said();
    }
    EXPECT_EQ(faults_, "") << "texts cut, off the screen or overlapping on the score editor's game list";
    const std::string said = Said();
    EXPECT_EQ(said.find("screen unknown"), std::string::npos) << "the text check names no screen\n" << said;
}

// The operator's exit question over a category page: its panel's rounded
// corners show the page behind, it hides no caption in part, and its lines
// name its own screen.
TEST_F(OperatorPagesCensus, TheExitQuestionReadsWholeOverAPage)
{
    Start(BACKROOM_STANDALONE);
    ASSERT_TRUE(WaitScreen("main", 0, 60000)) << Said();
    for (const char* page : {"main", "diagnostics.main"}) {
        SCOPED_TRACE(page);
        if (std::string(page) != "main") Open(kDiagnostics, page);
        const size_t from = report_.Mark();
        ASSERT_TRUE(TouchTo(kExitButton, "utility.messagebox.yesno")) << "no exit question\n" << Said();
        ASSERT_TRUE(WaitShown(kYesEdge, yes_)) << "the exit question stands but its yes is not drawn";
        Look(std::string("exit-question-over-") + page);
        const auto lines = report_.Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if ((lines[i].rfind("text ", 0) == 0 || lines[i].rfind("control covered ", 0) == 0)
                && lines[i].rfind("text shown ", 0) != 0 && lines[i].find(" screen unknown") != std::string::npos)
                faults_ += std::string(page) + ": the line names no screen: " + lines[i] + "\n";
        // The panel's corner, its own corner pixel clear: the page shows there.
        const testsupport::Rgb corner = shot_.At(60 + 1, 60 + 1);
        if (corner.r < 8 && corner.g < 8 && corner.b < 8)
            faults_ += std::string(page) + ": the question's panel has black corners\n";
        bool no = false;
        for (int attempt = 0; attempt < 4 && !no; ++attempt) no = Touch({kYesButton.x + 160, kYesButton.y});
        ASSERT_TRUE(no) << "no not taken\n" << Said();
        ASSERT_TRUE(WaitShown(kYesEdge, yes_, false)) << "the exit question stays";
    }
    EXPECT_EQ(faults_, "") << "the exit question reads wrong";
}

} // namespace

namespace {

TEST_F(TournamentCensus, TheTournamentScreensReadWhole)
{
    using namespace tournrun;
    // The pop-up's game (Quiz Max, game 3) runs the sample module: PLAY
    // without credits then asks for coins rather than refusing a game that
    // cannot start.
    {
        std::string art, module;
        std::ifstream list(root_ + "/usr/local/share/orvel/config/gamedata.dat");
        for (std::string line; std::getline(list, line);)
            if (line == "* game 3") {
                std::getline(list, art);
                std::getline(list, module);
                break;
            }
        ASSERT_FALSE(module.empty()) << "no game 3 in the game list";
        std::ifstream in(root_ + "/usr/local/lib/orvel/demo.so", std::ios::binary);
        ASSERT_TRUE(in) << "no sample module on the machine";
        std::ofstream out(root_ + "/usr/local/lib/orvel/" + module + ".so", std::ios::binary);
        out << in.rdbuf();
    }
    Start();
    ASSERT_NO_FATAL_FAILURE(WalkMenuRankingsAndAnnouncements());
    const size_t rulesFrom = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY + 2 * 58}, "tournmenu.rules", rules_));
    Look("rules");
    // Each of the three texts, scrolled to its end: the window shows the
    // part of a text the program says it shows, and the rest must come
    // into it as the player scrolls.
    {
        for (int title = 0; title < 3; ++title) {
            const size_t shown = report_->Mark();
            Tap({1 + 6 + 100, 120 + 100 + 48 * title + 19});
            if (title > 0) report_->WaitFor("text windowed ", 5000, shown);
            // Scrolled while each tap brings in more of the text.
            for (int step = 0; step < 40; ++step) {
                const size_t before = report_->Mark();
                if (!TapFor({1 + 590 + 20, 120 + 310 + 20}, "ScrollDownButton", 200)) break;
                if (report_->WaitFor("text windowed ", 3000, before).empty()) break;
            }
            Look("rules-" + std::to_string(title + 1) + "-end");
        }
        const auto lines = report_->Lines();
        const std::string cut = WindowFaults(TextLines(lines, rulesFrom));
        if (!cut.empty()) faults_ += "rules:\n" + cut;
    }
    ASSERT_TRUE(Until({1 + 590 + 20, 120 + 5 + 20}, menu_)) << "the rules stay\n" << Output();
    ASSERT_NO_FATAL_FAILURE(Open({540 + 40, 67 + 15}, "tournmenu.help", help_));
    Look("help");
    ASSERT_TRUE(Until({320, 300}, menu_)) << "the help stays\n" << Output();
    // The help over the announcements hides their window's title whole.
    ASSERT_NO_FATAL_FAILURE(Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", announcements_));
    ASSERT_NO_FATAL_FAILURE(Open({540 + 40, 67 + 15}, "tournmenu.help", help_));
    Look("help-over-announcements");
    ASSERT_TRUE(Until({320, 300}, announcements_)) << "the help stays\n" << Output();
    ASSERT_TRUE(Until(kCloseWindow, menu_)) << "the announcements stay\n" << Output();

    // The login page in both layouts, then the PIN keypad.
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    Look("login");
    Tap(kLayoutKey);
    qwerty_ = true;
    Await("tournlogin.handle");
    Look("login-qwerty");
    Type("DEMO");
    Done();
    if (HasFatalFailure()) return;
    Await("tournlogin.pin");
    Look("login-pin");
    Digits("9999");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return Output().find("Player Not Found: DEMO") != std::string::npos; }, 20000))
        << Output();
    Await("tournlogin.newplayer");
    Look("new-player-question");

    // YES: a registration, every item asked.
    ASSERT_NO_FATAL_FAILURE(
        Open({190 + 52, 160 + 186 + 24}, "tournlogin.firstname", keys_, "NewPlayerLoginButton YES"));
    Look("register-first-name");
    Type("ANN MARIE");
    Done();
    Type("LEE");
    Done();
    Await("tournlogin.gender");
    Look("register-gender");
    Tap({140 + 80, 220 + 60});
    Await("tournlogin.year");
    Look("register-year");
    Digits("1970");
    Await("tournlogin.month");
    Look("register-month");
    Tap({180 + 2 * 70 + 30, 250 + 50 + 20}); // JUL
    Await("tournlogin.day");
    ASSERT_TRUE(WaitFor(dayPicker_, 10000)) << "no day picker drawn\n" << Output();
    Look("register-day");
    const size_t day = report_->Mark();
    Tap({80 + 30, 200 + 2 * 51 + 20});
    // The address's and the e-mail's keys come in a moment after the page
    // before went. A player types as soon as they show: the first key is
    // pressed on the first screen that shows the keys, and must be taken.
    ASSERT_TRUE(WaitFor(keys_, 10000)) << "no keys on the address page\n" << Output();
    ASSERT_TRUE(TapFor(tournrun::PadKey('1', false), KeyName('1')))
        << "a key pressed as the address's keys showed was not taken\n"
        << Said();
    ASSERT_TRUE(WaitScreen("tournlogin.address", day)) << "no tournlogin.address\n" << Said();
    Type("2 ELM STREET");
    Done();
    Type("DAYTON");
    Done();
    Type("OHIO");
    Done();
    Type("45402");
    Done();
    Done(); // the country stands typed in advance
    Await("tournlogin.phone");
    Look("register-phone");
    Digits("5551234");
    Await("tournlogin.email");
    Type("ANN");
    Tap({13 + 2 * 51 + 21, 189 + 24}); // @
    Type("MAIL");
    Tap({13 + 350 + 48, 189 + 209 + 24}); // .com
    Done();
    Type("CENSUS");
    Done();
    Await("tournlogin.newpin");
    Look("register-pin");
    Digits("4321");
    Digits("4321");
    if (HasFatalFailure()) return;
    Await("tournlogin.review");
    ASSERT_TRUE(WaitFor(review_, 10000)) << "no review page drawn\n" << Output();
    Look("register-review");
    Tap({433 + 51, 420 + 24});
    Await("tournlogin.agreement");
    ASSERT_TRUE(WaitFor(disclaimer_, 10000)) << "no agreement drawn\n" << Output();
    Look("register-agreement");
    // Held down, the agreement scrolls to its end.
    ASSERT_TRUE(testsupport::Press(*x_, 590 + 20, 160 + 223 + 20, 3000));
    Look("register-agreement-end");
    const size_t accept = report_->Mark();
    ASSERT_TRUE(TapFor({320 + 75, 160 + 266 + 25}, "DisclaimerAcceptButton", 400)) << "ACCEPT not taken\n" << Said();
    ASSERT_TRUE(WaitScreen("tournlogin.reminders", accept)) << Said();
    Look("register-reminders");
    ASSERT_TRUE(TouchThroughReminders(accept)) << "the new player is not logged in\n" << Said();

    // The known player's game pop-up and its ranking with the own line.
    ASSERT_TRUE(Until({10 + 100, 112 + 315 + 22}, menu_)) << Output();
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    const size_t login = report_->Mark();
    Type("DEMO");
    Done();
    ASSERT_TRUE(WaitScreen("tournlogin.pin", login)) << "no PIN keypad\n" << Said();
    Digits("1234");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitScreen("tournmenu.game", login)) << "no game pop-up after the login\n" << Said();
    ASSERT_TRUE(WaitFor(game_, 10000)) << "no game pop-up drawn after the login\n" << Output();
    Look("game");
    // PLAY with no credits (and no free play): the coin prompt flashes over
    // the pop-up's scores and is looked at while it stands.
    const Screenshot game = shot_;
    LookAtFlash("game-insert-coins", {281 + 55, 128 + 290 + 25}, game);
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return YellowIn(s) <= YellowIn(game) + 200; }, 10000))
        << "the coin prompt stays\n"
        << Said();
    // The help over the game pop-up, closed again: both level buttons keep
    // their names and take a touch.
    ASSERT_NO_FATAL_FAILURE(Open({540 + 40, 67 + 15}, "tournmenu.help", help_));
    Look("game-help");
    ASSERT_TRUE(Until({120, 300}, game_)) << "the help stays\n" << Output();
    for (int level : {1, 0}) {
        ASSERT_TRUE(TapFor({460 + 80, 192 + 54 * level + 20}, "RalvoRankingLevelButton"))
            << "level button " << level << " takes no touch after the help\n"
            << Said();
        Look("game-level-" + std::to_string(level) + "-after-help");
    }
    ASSERT_NO_FATAL_FAILURE(Open({460 + 80, 112 + 310 + 20}, "tournmenu.ranking", ranking_));
    Look("ranking-own");
    EXPECT_EQ(faults_, "") << "texts cut or off the screen on the tournament screens";
}

} // namespace

namespace {

// The details of a game: the game menu with Demo Poker chosen and its
// information pop-up, then the network games menu with a content pack made
// active and its help pop-up.
TEST_F(FrontEndCensus, TheGameInformationAndNetworkHelpReadWhole)
{
    // Every content pack made present (games 52, 53, 69 and 83), the sample
    // game as their module: the network menu fills its left column with two
    // and shows the others in its right one, by the screen's edge.
    for (const auto& [game, index] : {std::pair<const char*, const char*>{"52", "wkddc.dat"}, {"53", "llddc.dat"},
             {"69", "bbddc.dat"}, {"83", "cwddc.dat"}}) {
        std::string art, module;
        std::ifstream list(root_ + "/usr/local/share/orvel/config/gamedata.dat");
        for (std::string line; std::getline(list, line);)
            if (line == std::string("* game ") + game) {
                std::getline(list, art);
                std::getline(list, module);
                break;
            }
        ASSERT_FALSE(module.empty()) << "no game " << game << " in the game list";
        std::ofstream(root_ + "/var/orvel/ddc/" + index) << "pack001\n";
        std::ifstream in(root_ + "/usr/local/lib/orvel/demo.so", std::ios::binary);
        std::ofstream out(root_ + "/usr/local/lib/orvel/" + module + ".so", std::ios::binary);
        out << in.rdbuf();
    }
    // Pictures read before the first start packs them away: the game
    // information window and the side bar's network games button.
    const std::string menus = root_ + "/usr/local/share/orvel/menugraphics/";
    testsupport::PicturePoints network;
    const Place networkButton = {532 + 8 + 50, 138 + 16 + 45};
    network.Add(menus + "main/buttons/skylbutt.pcx", 50, 45, networkButton.x, networkButton.y);
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitForBackdrop(calibration_, 60000)) << "no calibration\n" << Said();
    ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log"));
    ASSERT_TRUE(WaitScreen("mainmenu")) << "no main menu\n" << Said();

    // With credits to play, the chosen game's player buttons blink lit:
    // their captions are weighed on each face.
    ASSERT_TRUE(machine_->Coin(0));
    ASSERT_TRUE(machine_->Coin(0));
    size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTo({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "gamemenu", "")) << Said();
    ASSERT_TRUE(Touch({menu_test::kDemoPokerX, menu_test::kDemoPokerY})) << Said();
    // The page slides in from the left: its texts pass the screen's edge on
    // the way, which is no fault of the pop-up looked at here.
    TakeStanding(*x_, shot_);
    mark = report_.Mark();
    Look("game-menu", mark);
    ASSERT_TRUE(OpenGameInformation()) << "no game information\n" << Said();
    // The window open, the players buttons go on blinking: the caption
    // painted into "1 PLAYER" is weighed on its lit face and on the normal
    // one it goes back to.
    const size_t open = report_.Mark();
    const std::string litFace = "text weighed painted into game/buttons/p1butt recoloured screen";
    EXPECT_FALSE(report_.WaitFor(litFace, 20000, open).empty()) << "the lit face of 1 PLAYER never weighed\n" << Said();
    const size_t litAt = report_.IndexOf(litFace, open);
    if (litAt != std::string::npos) {
        EXPECT_FALSE(report_.WaitFor("text weighed painted into game/buttons/p1butt screen", 20000, litAt).empty())
            << "the normal face of 1 PLAYER never weighed after its lit one\n"
            << Said();
    }
    Look("game-info", mark);
    ASSERT_TRUE(CloseGameInformation()) << "the game information stayed\n" << Said();
    ASSERT_TRUE(TouchTo(kBack, "mainmenu")) << Said();

    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return network.Shown(s); }, 20000))
        << "no network games button\n"
        << Said();
    mark = report_.Mark();
    ASSERT_TRUE(TouchTo(networkButton, "netmenu")) << Said();
    Look("network-menu", mark);
    const Screenshot menu = shot_;
    // The help button of the top bar, under its question mark.
    ASSERT_TRUE(Touch({540 + 44, 67 + 18})) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return Differs(s, menu); }, 8000))
        << "no network help\n"
        << Said();
    Look("network-help", mark);
    EXPECT_EQ(faults_, "") << "texts cut or off the screen on the game information and the network help";
}

} // namespace

namespace {

// The game menu in each state it shows after a touch: at rest on the card
// games' first page, with Demo Poker chosen (its scores, players and
// preview), and on its second page (the card games given more games than a
// page holds).
TEST_F(FrontEndCensus, TheGameMenuReadsWholeInEveryState)
{
    StartFrontEnd(KORBA_BIN);
    program_->Stop();
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    int cards = -1;
    for (int c = 0; c < 12 && cards < 0; ++c)
        for (uint8_t g : image.Categories[c])
            if (g == 0) cards = c;
    ASSERT_GE(cards, 0) << "Demo Poker in no category";
    // The games of the other categories (offered and priced) join it.
    auto in = [&](uint8_t g) {
        for (uint8_t h : image.Categories[cards])
            if (h == g) return true;
        return false;
    };
    for (int c = 0; c < 12; ++c)
        for (uint8_t g : image.Categories[c]) {
            if (g == 0xFF || in(g)) continue;
            for (uint8_t& slot : image.Categories[cards])
                if (slot == 0xFF) {
                    slot = g;
                    break;
                }
        }
    int listed = 0;
    for (uint8_t g : image.Categories[cards]) listed += g != 0xFF;
    ASSERT_GT(listed, 10) << "too few games for a second page";
    ASSERT_TRUE(WriteSettings(image));
    std::remove(Report().c_str());
    Start(KORBA_BIN, {"W"});
    ASSERT_TRUE(WaitScreen("mainmenu", 0, 60000)) << "no main menu\n" << Said();

    size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTo({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "gamemenu", "")) << Said();
    Look("game-menu-rest", mark);
    const Screenshot rest = shot_;
    ASSERT_TRUE(Touch({menu_test::kDemoPokerX, menu_test::kDemoPokerY})) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return Differs(s, rest); }, 8000))
        << "Demo Poker not chosen\n"
        << Said();
    Look("game-menu-chosen", mark);
    // "1 PLAYER" pressed with no credits: its pressed face shows a moment
    // beside the refusal, and its caption is weighed on it.
    // The coin prompt it flashes is looked at while it stands.
    const size_t press = report_.Mark();
    const Screenshot unpressed = shot_;
    ASSERT_TRUE(Touch({315 + 30, GAME_PLAYERS_Y + 20})) << Said();
    EXPECT_FALSE(report_.WaitFor("text weighed painted into game/buttons/p1butta screen", 15000, press).empty())
        << "the pressed face of 1 PLAYER never weighed\n"
        << Said();
    LookAtFlash("game-menu-insert-coins", {315 + 30, GAME_PLAYERS_Y + 20}, press, unpressed, mark);
    Look("game-menu-pressed", mark);
    const Screenshot chosen = shot_;
    // The page turn, in the place of the page's eleventh button.
    ASSERT_TRUE(Touch({GAME_LIST_X + 130 + 50, GAME_LIST_Y + 305 + 20})) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return Differs(s, chosen); }, 8000))
        << "no second page\n"
        << Said();
    Look("game-menu-page2", mark);
    EXPECT_EQ(faults_, "") << "texts cut, off the screen or overlapping on the game menu";
}

} // namespace

namespace {

// The game menu of every category on the main menu's grid, at rest and with
// its first game chosen (the game's own buttons and panels: the quiz
// categories beside the top scores). The walk presses each button the main
// menu says it laid out, so a category that drops presses hides none after it.
TEST_F(FrontEndCensus, TheGameMenuOfEveryCategoryReadsWhole)
{
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    int laidOut = 0;
    const int walked = WalkEveryCategory(false, laidOut);
    EXPECT_GE(laidOut, 4) << "too few categories on the main menu\n" << Said();
    EXPECT_EQ(walked, laidOut) << "categories the main menu laid out were not walked\n" << Said();
    EXPECT_EQ(faults_, "") << "texts cut, covered or faint on the game menus";
}

} // namespace

namespace {

// Two front ends on one loopback link: the challenger's screen, the
// challenged one's question, and both again once the challenge was accepted
// (the challenger's start-now button, the waiting notice).
TEST(TextCensus, TheChallengeScreensReadWhole)
{
    struct Machine {
        std::unique_ptr<testsupport::TestMachine> folder;
        std::unique_ptr<testsupport::XServer> x;
        std::unique_ptr<testsupport::Program> korba;
        std::unique_ptr<testsupport::ReportLog> report;
        std::string root;
        Screenshot shot;
    };
    Machine m[2];
    for (Machine& one : m) {
        one.folder.reset(new testsupport::TestMachine("korba-census-link"));
        ASSERT_TRUE(one.folder->Ok());
        one.root = one.folder->Root();
        one.report.reset(new testsupport::ReportLog(one.root + "/report.log"));
    }
    ASSERT_FALSE(testsupport::PutOnOneLink({m[0].root, m[1].root}).empty());
    // The challenge button, alone or beside the tournament button, and the
    // accept button, read before the first start packs the pictures away.
    const std::string menus = m[0].root + "/usr/local/share/orvel/menugraphics/";
    testsupport::PicturePoints alone, beside, accept, challengeBkg;
    challengeBkg.Add(menus + "tandemix/tandembkg.pcx", 320, 20, 320, 20);
    challengeBkg.Add(menus + "tandemix/tandembkg.pcx", 10, 240, 10, 240);
    challengeBkg.Add(menus + "tandemix/tandembkg.pcx", 630, 470, 630, 470);
    alone.Add(menus + "game/buttons/tdbuttg.pcx", 82, 23, 408 + 82, 422 + 23);
    beside.Add(menus + "game/buttons/tdbuttg.pcx", 24, 23, 466 + 24, 422 + 23);
    accept.Add(menus + "tandemix/accept.pcx", 100, 28, 350 + 100, 355 + 28);

    for (Machine& one : m) {
        one.x.reset(new testsupport::XServer());
        ASSERT_TRUE(one.x->Ok());
        one.korba.reset(new testsupport::Program(*one.x, {KORBA_BIN, "W"},
            {"KORBA_ROOT=" + one.root, "KORBA_AUDIO_LOG=" + one.root + "/audio.log", one.report->Env(),
                "ASAN_OPTIONS=detect_leaks=0"},
            one.root + "/output.txt"));
        ASSERT_TRUE(one.korba->Started());
    }
    for (Machine& one : m) {
        ASSERT_FALSE(one.report->WaitFor("screen calibration.target1 stands", 60000).empty()) << "no calibration";
        ASSERT_TRUE(testsupport::AnswerCalibration(*one.x, *one.report, 0));
        ASSERT_FALSE(one.report->WaitFor("screen mainmenu stands", 30000).empty()) << "no main menu";
    }
    std::string faults;
    // The countdown lights change every second and the challenge ends with
    // them: one shot of the screen, not a wait for it to stand still.
    auto look = [&](Machine& one, const std::string& name, size_t& mark) {
        one.shot.Take(*one.x);
        LookAt(*one.report, "fe-", name, one.shot, mark, faults);
    };
    // Touched until the program says something took the touch.
    auto touch
        = [](Machine& one, int x, int y) { return testsupport::PressUntilTaken(*one.x, *one.report, x, y, 400, ""); };
    Machine &challenger = m[0], &challenged = m[1];
    size_t markA = challenger.report->Mark(), markB = challenged.report->Mark();
    ASSERT_TRUE(touch(challenger, menu_test::kCardCategoryX, menu_test::kCardCategoryY));
    ASSERT_FALSE(challenger.report->WaitFor("screen gamemenu stands", 30000, markA).empty()) << "no game menu";
    ASSERT_TRUE(touch(challenger, menu_test::kDemoPokerX, menu_test::kDemoPokerY));
    // The button follows the machines the link counts, every 2 s.
    ASSERT_TRUE(testsupport::WaitForScreen(
        *challenger.x, challenger.shot, [&](const Screenshot& s) { return alone.Shown(s) || beside.Shown(s); }, 20000))
        << "no challenge button";
    // A challenge is made, and accepted, with the credits for one play.
    for (Machine* one : {&challenger, &challenged}) {
        ASSERT_TRUE(one->folder->Coin());
        ASSERT_TRUE(one->folder->Coin());
    }
    markA = challenger.report->Mark();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *challenger.x, challenger.shot,
        [&](const Screenshot& s) {
            if (challengeBkg.Shown(s)) return true;
            testsupport::Press(*challenger.x, 490, 422 + 23, 400);
            return false;
        },
        30000))
        << "no challenger's screen\n"
        << ReadText(challenger.root + "/output.txt");
    for (Machine* one : {&challenger, &challenged})
        ASSERT_TRUE(testsupport::WaitForScreen(
            *one->x, one->shot, [&](const Screenshot& s) { return challengeBkg.Shown(s); }, 20000))
            << "no challenge screen\n"
            << ReadText(one->root + "/output.txt");
    look(challenger, "challenge-master", markA);
    ASSERT_TRUE(testsupport::WaitForScreen(
        *challenged.x, challenged.shot, [&](const Screenshot& s) { return accept.Shown(s); }, 20000))
        << "no accept button";
    look(challenged, "challenge-slave", markB);
    // Accepting takes the button away and shows the waiting notice.
    ASSERT_TRUE(testsupport::WaitForScreen(
        *challenged.x, challenged.shot,
        [&](const Screenshot& s) {
            if (!accept.Shown(s)) return true;
            testsupport::Press(*challenged.x, 350 + 65, 355 + 28, 400);
            return false;
        },
        20000))
        << "the accept button was not taken";
    look(challenged, "challenge-waiting", markB);
    // With both machines in, the game may start soon after the button is
    // offered: the program's word that it stood is waited for, and its texts
    // are in the report even where the shot comes late.
    ASSERT_FALSE(challenger.report->WaitFor("screen challengemaster.startnow stands", 20000, markA).empty())
        << "no start-now button";
    look(challenger, "challenge-startnow", markA);
    EXPECT_EQ(faults, "") << "texts cut or off the screen on the challenge screens";
}

} // namespace

namespace {

// The labels painted into the pictures (the side-bar buttons, the game
// logos) are texts the program never draws, so the report does not see
// them: the census asks the painter how it broke each one for a laid-out
// machine's game list. A word goes on to the next line only where a reader
// accepts a hyphen; one with no such place is drawn whole, smaller.
TEST(TextCensus, PaintedLabelsBreakWordsOnlyWhereAReaderAccepts)
{
    testsupport::TestMachine machine("korba-census-art");
    ASSERT_TRUE(machine.Ok());
    setenv("KORBA_ROOT", machine.Root().c_str(), 1);
    ASSERT_TRUE(Canvas::LoadFont(machine::kHostBoldFont));
    std::vector<GameEntry> games;
    std::string messages;
    ASSERT_TRUE(ReadGameList(games, &messages)) << messages;
    std::string faults;
    int broken = 0;
    for (const ContentFile& f : Expand(games)) {
        if (f.Label.empty()) continue;
        const std::vector<std::string> lines = PaintedLines(f);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.empty() || l.back() != '-') continue;
            ++broken;
            // The word's head ends this line, its rest opens the next.
            const size_t head = l.find_last_of(' ') == std::string::npos ? 0 : l.find_last_of(' ') + 1;
            const std::string front = l.substr(head, l.size() - 1 - head);
            const std::string& next = lines[i + 1];
            const std::string rest = next.substr(0, next.find_first_of(" -"));
            if (!AcceptedBreak(front + rest, front.size()))
                faults += "  " + f.Name + ": \"" + f.Label + "\" broken as \"" + front + "-/" + rest + "\"\n";
        }
    }
    std::printf("%d painted words broken at a hyphen\n", broken);
    EXPECT_EQ(faults, "") << "painted labels with a word broken where no reader breaks it";
}

} // namespace
