// The tournament screens in the running front end: korba in window mode on
// a machine with seeded tournaments (tools/tourneyseed) under a private
// Xvfb, entered from the main menu's side bar. Shared by the menu's and the
// login's tests and the text census. The run waits on the program report:
// a touch is repeated until the program says which control took it, a
// screen or pop-up is there once the program says it stands
// ("tournmenu.rankings", "tournlogin.pin"); the pictures' points only check
// what it drew.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "PicturePixels.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

namespace tournrun {

using testsupport::Near565;
using testsupport::PicturePixel565;
using testsupport::ReadText;
using testsupport::Screenshot;

using Expect = testsupport::PicturePoints;

// Ranking lines are drawn in (208, 208, 64), or red (255, 64, 64) for the
// players of this location; the window and its frames are neither.
inline bool LineTextIn(const Screenshot& s, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 20; x < 585; ++x) {
            const testsupport::Rgb c = s.At(x, y);
            if (c.r >= 180 && c.b <= 100 && (c.g >= 180 || c.g <= 100)) return true;
        }
    return false;
}

// A line of light text as the screen shows it: the rows from top to bottom
// and the columns from left to right that its letters cover.
struct InkLine {
    int top, bottom, left, right;
    int Width() const { return right - left + 1; }
};
// The lines of text whose pixels `ink` tells (light text when not given:
// each channel above 160) in the area x0..x1, y0..y1 (ends excluded), top
// to bottom: runs of rows with such pixels, parted by rows without. Lines
// of capitals have no descenders, so each stands apart.
inline bool Light(const testsupport::Rgb& c)
{
    return c.r > 160 && c.g > 160 && c.b > 160;
}
template <class Ink = bool (*)(const testsupport::Rgb&)>
std::vector<InkLine> InkLines(const Screenshot& s, int x0, int y0, int x1, int y1, Ink ink = Light)
{
    std::vector<InkLine> lines;
    bool in = false;
    for (int y = y0; y < y1; ++y) {
        int left = -1, right = -1;
        for (int x = x0; x < x1; ++x) {
            if (!ink(s.At(x, y))) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left < 0) {
            in = false;
            continue;
        }
        if (!in) lines.push_back({y, y, left, right});
        in = true;
        InkLine& l = lines.back();
        l.bottom = y;
        l.left = std::min(l.left, left);
        l.right = std::max(l.right, right);
    }
    return lines;
}
// A text file of `count` lines, line k (from 0) the letter M (k + 1) times
// when `growing`, else (count - k) times: the width of a line on the screen
// tells which line it is.
inline std::string MLines(int count, bool growing)
{
    std::string text;
    for (int k = 0; k < count; ++k) text += std::string(growing ? k + 1 : count - k, 'M') + "\n";
    return text;
}
// Which line of MLines a shown line is, from the widths of the lines of one
// M and of `many` Ms: the line's count of Ms.
inline int Ms(const InkLine& line, int one, int many, int count)
{
    const double step = double(many - one) / (count - 1);
    return static_cast<int>(std::lround((line.Width() - one) / step)) + 1;
}
// The counts of Ms of the lines shown from the one of `first` Ms to the one
// of `last`, one more or one less each.
inline std::vector<int> Counts(int first, int last)
{
    std::vector<int> ms;
    const int step = first <= last ? 1 : -1;
    for (int n = first; n != last + step; n += step) ms.push_back(n);
    return ms;
}

// The main menu's right side bar (out at 532, 138) holds the tournament
// button at (13, 11), 96 x 80.
constexpr int kTournButtonX = 532 + 13 + 48, kTournButtonY = 138 + 11 + 40;
// The side buttons stand in a column from (452, 140), 165 x 48, 58 apart.
constexpr int kRankingsX = 452 + 82, kRankingsY = 140 + 24;
// The first event's game button at (10, 130), 120 x 80; the first entry of
// the rankings list at (7, 198), 640 x 40; the PLAY button of the game
// pop-up at (281, 290) of the information group at (0, 128).
constexpr int kGameX = 10 + 60, kGameY = 130 + 40;
constexpr int kListEntryX = 300, kListEntryY = 198 + 20;
constexpr int kPlayX = 281 + 60, kPlayY = 128 + 290 + 30;
// The ANNOUNCEMENTS side button, second in the column; the thumbnails from
// (1 + 22, 126 + 65), 112 x 84, 120 apart.
constexpr int kAnnouncementsX = kRankingsX, kAnnouncementsY = kRankingsY + 58;
constexpr int kThumbX = 1 + 22, kThumbY = 126 + 65, kThumbPitch = 120;
// With a content pack active the right side bar holds the network games
// button at (8, 16), 100 x 90; the network menu's tournament and rankings
// doors stand at (0, 0) and (504, 0) of its column at (14, 128), 120 x 90.
constexpr int kNetworkX = 532 + 8 + 50, kNetworkY = 138 + 16 + 45;
constexpr int kTournDoorX = 14 + 60, kRankDoorX = 14 + 504 + 60, kDoorY = 128 + 45;

// The login screen's keys, 42 x 48 (a touch lands at their middle): the
// letter keyboard at (13, 189), in the QWERTY layout its letter rows at
// x 3, 6 and 7 with pitches 46, 49 and 50, 52 pixels apart; the layout key
// below them at (0, 209); the digit keypad at (475, 241) beside the letters
// or alone at (250, 200), keys 53 and rows 52 apart, Done after the 0.
struct Point {
    int x, y;
};
inline Point LetterKey(char c)
{
    static const char* const kRows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int kStart[3] = {3, 6, 7}, kPitch[3] = {46, 49, 50};
    for (int r = 0; r < 3; ++r)
        if (const char* p = std::strchr(kRows[r], c))
            return {13 + kStart[r] + kPitch[r] * static_cast<int>(p - kRows[r]) + 21, 189 + 52 * (r + 1) + 24};
    return {-1, -1};
}
constexpr Point kLayoutKey = {13 + 50, 189 + 209 + 24};
// '\r' is Done; `alone` the keypad of the PIN entries.
inline Point PadKey(char c, bool alone)
{
    const int x0 = alone ? 250 : 475, y0 = alone ? 200 : 241;
    if (c == '\r') return {x0 + 53 + 51, y0 + 3 * 52 + 24};
    const int n = c == '0' ? 9 : c - '1';
    return {x0 + 53 * (n % 3) + 21, y0 + 52 * (n / 3) + 24};
}
// The title strip's text of the login name, from (267, 123).
inline bool HandleShown(const Screenshot& s)
{
    for (int y = 124; y < 143; ++y)
        for (int x = 267; x < 400; ++x) {
            const testsupport::Rgb c = s.At(x, y);
            if (c.r > 225 && c.g > 225 && c.b > 225) return true;
        }
    return false;
}

class TournamentRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TestMachine("korba-tourn-menu"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        art_ = root_ + "/usr/local/share/orvel/menugraphics/";
        report_.reset(new testsupport::ReportLog(root_ + "/report.log"));
        const std::string seed = "KORBA_ROOT=" + root_ + " " + KORBA_BINARY_DIR + "/bin/tourneyseed >/dev/null";
        ASSERT_EQ(system(seed.c_str()), 0) << seed;
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
        // Read before the run: loading a picture converts its file.
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 320, 470, 320, 470);
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 10, 200, 10, 200);
        mainMenu_.Add(art_ + "main/mainbkg.pcx", 40, 420, 40, 420);
        mainMenu_.Add(art_ + "main/buttons/ralvosmal.pcx", 48, 40, kTournButtonX, kTournButtonY);
        menu_.Add(art_ + "ralvo/ralvobkg.pcx", 400, 460, 400, 460);
        menu_.Add(art_ + "ralvo/ralvobkg.pcx", 630, 460, 630, 460);
        menu_.Add(art_ + "ralvo/ralvobkg.pcx", 5, 300, 5, 300);
        list_.Add(art_ + "ralvo/rank1/rank1win.pcx", 300, 340, 1 + 300, 120 + 340);
        ranking_.Add(art_ + "ralvo/rank2/rank2win.pcx", 620, 340, 1 + 620, 120 + 340);
        game_.Add(art_ + "ralvo/game/gamewin.pcx", 630, 300, 630, 112 + 300);
        login_.Add(art_ + "ralvo/login/loginbkg.pcx", 5, 300, 5, 300);
        login_.Add(art_ + "ralvo/login/loginbkg.pcx", 630, 180, 630, 180);
        login_.Add(art_ + "ralvo/login/loginbkg.pcx", 400, 470, 400, 470);
    }
    void TearDown() override
    {
        korba_.reset();
        x_.reset();
        machine_.reset();
    }

    // Up to the main menu, which the program says stands; with a content
    // pack its right side bar holds the network games button in place of
    // the tournament button.
    void Start(bool tournamentButton = true)
    {
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            report_->Env(), "ASAN_OPTIONS=detect_leaks=0"};
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        const size_t mark = report_->Mark();
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitScreen("calibration.target1", mark, 60000)) << "no calibration screen\n" << Said();
        ASSERT_TRUE(WaitFor(calibration_, 10000)) << "the calibration stands but is not drawn\n"
                                                  << calibration_.Differences(shot_);
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, *report_, mark)) << Said();
        const size_t done = report_->IndexOf(" taken by calibration.exit", mark);
        ASSERT_TRUE(WaitScreen("mainmenu", done + 1)) << "no main menu\n" << Said();
        if (!tournamentButton) return;
        ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "the main menu stands without the tournament button\n"
                                               << mainMenu_.Differences(shot_) << Said();
    }
    // Whether the program said that screen `name` stands, in a line at or
    // after `from`, within the deadline.
    bool WaitScreen(const std::string& name, size_t from, int timeoutMs = 30000) const
    {
        return !report_->WaitFor("screen " + name + " stands", timeoutMs, from).empty();
    }
    // The control that took the first touch the report names at or after
    // `from`: empty when none was taken.
    std::string TakenBy(size_t from) const
    {
        const std::string line = report_->Find(" taken by ", from);
        const size_t at = line.find(" taken by ");
        return at == std::string::npos ? std::string() : line.substr(at + 10);
    }
    // A finger at p, touched again until the program says a control took it
    // (a loaded host may sample the pointer too late, or draw the control
    // late): true when `by` (any control when empty) took it, false when
    // nothing did or another control did. A press the program says it read
    // that nothing took is a screen that drops it: a failure there, not
    // pressed again.
    bool TapFor(Point p, const std::string& by = "", int holdMs = 250)
    {
        const std::string read = "touch " + std::to_string(p.x) + "," + std::to_string(p.y) + " read";
        for (int i = 0; i < 4; ++i) {
            const size_t mark = report_->Mark();
            if (!testsupport::Press(*x_, p.x, p.y, holdMs)) return false;
            if (!testsupport::WaitFor([&] { return !TakenBy(mark).empty(); }, 8000)) {
                if (!report_->Find(read, mark).empty() && report_->Find(" held by ", mark).empty()) {
                    ADD_FAILURE() << "the program read the press at " << p.x << "," << p.y << " and nothing took it";
                    return false;
                }
                continue;
            }
            const std::string who = TakenBy(mark);
            return by.empty() || who == by;
        }
        return false;
    }
    // Touched at p (briefly: each frame of a hold is a step of a scroll)
    // until the screen shows what `shows` looks for; false when it does not
    // after 30 touches, or a touch was not taken by `by`.
    template <class Shows> bool TouchUntil(Point p, const std::string& by, Shows shows)
    {
        for (int i = 0; i < 30; ++i) {
            if (testsupport::WaitForScreen(*x_, shot_, shows, 1500)) return true;
            if (!TapFor(p, by, 200)) return false;
        }
        return false;
    }
    // Touched until taken (by `by`), then the screen the touch opens stands
    // and its pictures show it drawn.
    void Open(Point p, const std::string& screen, const Expect& drawn, const std::string& by = "")
    {
        const size_t mark = report_->Mark();
        ASSERT_TRUE(TapFor(p, by, 400)) << "the touch at " << p.x << "," << p.y << " was not taken by "
                                        << (by.empty() ? "any control" : by) << "\n"
                                        << Said();
        ASSERT_TRUE(WaitScreen(screen, mark)) << "no " << screen << " after the touch\n" << Said();
        ASSERT_TRUE(WaitFor(drawn, 10000)) << screen << " stands but is not drawn\n"
                                           << drawn.Differences(shot_) << Said();
    }
    // Whether the pictures show within the deadline: a check of what a
    // screen the program said stands has drawn.
    bool WaitFor(const Expect& e, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return e.Shown(s); }, timeoutMs);
    }
    // The reminders after a registration go at a touch (or by themselves
    // after ten seconds); the new player is logged in once the game pop-up
    // stands. `from`: the report's mark before the agreement was accepted.
    bool TouchThroughReminders(size_t from)
    {
        if (!WaitScreen("tournlogin.reminders", from)) return false;
        const size_t shown = report_->IndexOf("screen tournlogin.reminders stands", from);
        const bool game = testsupport::WaitFor(
            [&] {
                if (!report_->Find("screen tournmenu.game stands", shown).empty()) return true;
                if (report_->Find(" taken by tournlogin.reminders", shown).empty())
                    testsupport::Press(*x_, 320, 100, 400);
                return false;
            },
            40000);
        return game && WaitFor(game_, 10000);
    }
    std::string Output() const { return ReadText(root_ + "/output.txt"); }
    // What the program printed, then its report, for a failure message.
    std::string Said() const { return Output() + "\nreport:\n" + ReadText(report_->Path()); }
    int Sounds(const std::string& name) const { return testsupport::Count(ReadText(root_ + "/audio.log"), name); }
    // Keys of an attached keyboard (xdotool names, or "type TEXT").
    bool Key(const std::string& keys)
    {
        const std::string cmd = "DISPLAY=" + x_->Display() + " xdotool " + (keys.rfind("type ", 0) == 0 ? "" : "key ")
            + keys + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    // The name the report gives an on-screen key.
    static std::string KeyName(char c) { return c == '\r' ? "KeyButton Done" : std::string("KeyButton ") + c; }
    // From the tournament menu: the first event's game button opens the
    // login; the on-screen keys type the handle in the QWERTY layout and
    // the PIN on the keypad.
    void OpenLogin() { Open({kGameX, kGameY}, "tournlogin.handle", login_, "RalvoGameButton"); }
    void TypeOnScreen(const std::string& handle, const std::string& pin)
    {
        if (!qwerty_) {
            const size_t mark = report_->Mark();
            ASSERT_TRUE(TapFor(kLayoutKey, "KeyButton Layout")) << Said();
            ASSERT_TRUE(WaitScreen("tournlogin.handle", mark)) << "no QWERTY keys\n" << Said();
            qwerty_ = true;
        }
        for (char c : handle) ASSERT_TRUE(TapFor(LetterKey(c), KeyName(c))) << c << "\n" << Said();
        const size_t mark = report_->Mark();
        ASSERT_TRUE(TapFor(PadKey('\r', false), KeyName('\r'))) << Said();
        // The PIN's keypad slides in: its keys take touches once it stands.
        ASSERT_TRUE(WaitScreen("tournlogin.pin", mark)) << "no PIN keypad\n" << Said();
        for (char c : pin) ASSERT_TRUE(TapFor(PadKey(c, true), KeyName(c))) << c << "\n" << Said();
        ASSERT_TRUE(TapFor(PadKey('\r', true), KeyName('\r'))) << Said();
    }
    std::string Rallyvanta() const { return root_ + "/var/orvel/rallyvanta/"; }
    std::string Dump(const std::string& table)
    {
        const std::string cmd
            = std::string(DBFDUMP_PATH) + " " + root_ + "/var/orvel/rallyvanta/database/" + table + " 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return out;
    }

    // The plays booked to the first running tournament (the seeded Quiz
    // Night, shown first in the event list), as its TOTPLAYS field holds them.
    std::string QuizNightPlays()
    {
        const std::string dump = Dump("tourney.dbf");
        const size_t name = dump.find("NAME=\"Quiz Night\"");
        if (name == std::string::npos) return "no Quiz Night";
        const std::string field = "TOTPLAYS=\"";
        const size_t at = dump.find(field, name);
        const size_t end = at == std::string::npos ? at : dump.find('"', at + field.size());
        if (end == std::string::npos) return "no TOTPLAYS";
        std::string plays = dump.substr(at + field.size(), end - at - field.size());
        plays.erase(0, plays.find_first_not_of(' '));
        return plays;
    }

    std::unique_ptr<testsupport::TestMachine> machine_;
    std::unique_ptr<testsupport::ReportLog> report_;
    std::unique_ptr<testsupport::XServer> x_;
    std::unique_ptr<testsupport::Program> korba_;
    std::string root_, art_;
    Screenshot shot_;
    Expect calibration_, mainMenu_, menu_, list_, ranking_, game_, login_;
    bool qwerty_ = false;
    // More of the program's environment.
    std::vector<std::string> extraEnv_;
};

} // namespace tournrun
