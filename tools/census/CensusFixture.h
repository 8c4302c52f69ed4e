// The census's fixtures, shared by its walks: the front end's screens on
// a machine of its own, the tournament screens on seeded tournaments, and
// the looks at a screen that keep its shot and weigh its report lines.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MenuLayout.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TournamentScreenRun.h"
#include "WaitFor.h"

namespace census {

using testsupport::Screenshot;

// Shots until the screen has stood unchanged for a while (longer than the
// program waits before it looks at what stands for overlaps), or the
// deadline.
void TakeStanding(const testsupport::XServer& x, Screenshot& shot);

// A screen looked at: the shot taken of it kept as prefix + name with the
// report's text lines since mark (once the program has looked at it too),
// its faults added under name, and the mark moved past the lines read.
void LookAt(const testsupport::ReportLog& report, const std::string& prefix, const std::string& name,
    const Screenshot& shot, size_t& mark, std::string& faults);

// The modules a player reaches the screens of (a game, the attract show,
// the jukebox, the outside author's sample): a census on a machine without
// them walks less than a player sees.
const char* const kModules[] = {"demo", "idle", "melvex", "showcase", "backroom", "quickop"};

inline std::string MissingModules(const std::string& root)
{
    std::string missing;
    for (const char* m : kModules)
        if (!testsupport::Exists(root + "/usr/local/lib/orvel/" + m + ".so")) missing += std::string(" ") + m + ".so";
    return missing;
}

// The settings image as a player leaves it who chose the language on the
// language dialog: the choice offered (English, German and French), the
// language current.
inline bool SetCurrentLanguage(const std::string& root, uint32_t bit)
{
    const std::string path = root + "/var/config/nvram.dat";
    NVRAMImage image;
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        if (in.gcount() != static_cast<std::streamsize>(sizeof image)) return false;
    }
    image.Options[OptPlrSelLanguage] = 1;
    const uint32_t offered[8] = {1u, 1u << 1, 1u << 3, 0, 0, 0, 0, 0};
    std::memcpy(image.PlrSelLanguages, offered, sizeof offered);
    image.CurrentLanguage = bit;
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    const bool ok = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
    NVUpdtChecksum(f);
    return std::fclose(f) == 0 && ok;
}

// Whether any of a few places of the two screens differ.
inline bool Differs(const Screenshot& a, const Screenshot& b)
{
    for (int y = 30; y < 470; y += 20)
        for (int x = 120; x < 520; x += 20)
            if (a.Pixel565(x, y) != b.Pixel565(x, y)) return true;
    return false;
}

// The pixels of a flashed message's yellow (253, 253, 64) on the screen.
inline int YellowIn(const Screenshot& s)
{
    int n = 0;
    for (int y = 60; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const testsupport::Rgb c = s.At(x, y);
            n += c.r > 220 && c.g > 220 && c.b < 120;
        }
    return n;
}

// Shoots a message flashed for a moment (the coin prompt's 800 ms) while it
// stands: waits for the program to say it weighed the flash, holds the
// program still for the shot, and counts the shot when it has more of the
// message's yellow than `before`. `touch(attempt, from)` makes the touch
// (attempt 0 may be one made already) and gives the report's mark before
// it; a shot that came after the flash is tried again with a new touch.
template <class TouchFn, class ReportT, class ProgramT, class XT>
bool ShootFlash(TouchFn touch, ReportT& report, ProgramT& program, XT& x, Screenshot& shot, const Screenshot& before)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        size_t from = 0;
        if (!touch(attempt, from)) continue;
        if (report.WaitFor("text weighed for a moment ", 15000, from).empty()) continue;
        program.Signal(SIGSTOP);
        const bool took = shot.Take(x);
        program.Signal(SIGCONT);
        if (took && YellowIn(shot) > YellowIn(before) + 200) return true;
    }
    return false;
}

// The game menu's button that opens the chosen game's information, and the
// back key that leaves the menu.
const testsupport::OperatorRun::Place kInfoButton = {350 + 144 + 45, 315 + 1 + 17};
const testsupport::OperatorRun::Place kBack = {MENU_BACK_X + 48, MENU_BACK_Y + 32};

class FrontEndCensus : public testsupport::OperatorRun {
protected:
    FrontEndCensus() : OperatorRun("korba-census-fe") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(MissingModules(root_), "") << "the census's machine lacks modules";
        LoadFrontEndArt();
        // Read before the first start packs the pictures away.
        const std::string menus = root_ + "/usr/local/share/orvel/menugraphics/";
        info_.Add(menus + "game/gameinfo.pcx", 10, 262, 10, 76 + 262);
        info_.Add(menus + "game/gameinfo.pcx", 405, 262, 405, 76 + 262);
    }
    // The chosen game's information window, opened by its button under the
    // preview, and closed by a touch on it.
    bool OpenGameInformation()
    {
        return testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                if (info_.Shown(s)) return true;
                testsupport::Press(*x_, kInfoButton.x, kInfoButton.y, 400);
                return false;
            },
            20000);
    }
    bool CloseGameInformation()
    {
        return testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                if (!info_.Shown(s)) return true;
                testsupport::Press(*x_, 600, 460, 400);
                return false;
            },
            20000);
    }
    // The screen now on show, kept with the report's text lines since the mark.
    virtual void Look(const std::string& name, size_t& mark)
    {
        TakeStanding(*x_, shot_);
        const size_t from = mark;
        LookAt(testsupport::ReportLog(Report()), "fe-", name, shot_, mark, faults_);
        // A text line (an overlap above all) says which screen it is on.
        const auto lines = testsupport::ReportLog(Report()).Lines();
        for (size_t i = from; i < mark && i < lines.size(); ++i)
            if (lines[i].rfind("text ", 0) == 0 && lines[i].rfind("text shown ", 0) != 0
                && lines[i].find(" screen unknown") != std::string::npos)
                faults_ += name + ": the line names no screen: " + lines[i] + "\n";
    }
    // Touched until the screen differs from `from` (a copy: the shots taken
    // meanwhile go to shot_): a loaded host may sample the pointer too late,
    // or the screen before may still take the touch.
    bool TouchUntilChanged(Place p, const Screenshot from)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
            if (Touch(p)
                && testsupport::WaitForScreen(
                    *x_, shot_, [&](const Screenshot& s) { return Differs(s, from); }, 8000))
                return true;
        return false;
    }
    // A message flashed for a moment after a touch at `press` (taken after
    // `from`), looked at while it stands (ShootFlash).
    void LookAtFlash(const std::string& name, Place press, size_t from, const Screenshot before, size_t& mark)
    {
        const bool shown = ShootFlash(
            [&](int attempt, size_t& at) {
                if (attempt == 0) {
                    at = from;
                    return true;
                }
                at = report_.Mark();
                return Touch(press);
            },
            report_, *program_, *x_, shot_, before);
        EXPECT_TRUE(shown) << "no flash weighed or shot after the touch in " << name << "\n" << Said();
        if (!shown) return;
        LookAt(testsupport::ReportLog(Report()), "fe-", name, shot_, mark, faults_);
    }
    // A theft lock armed with a PIN whose period ran out long ago, in the
    // settings of a stopped front end.
    void ArmTheftLock()
    {
        const char pin[9] = "2580";
        const int32_t longAgo = 1000;
        const uint32_t weeks = 1;
        ASSERT_TRUE(SetOption(OptTheftDeterrent, 1));
        ASSERT_TRUE(PokeSettings(offsetof(NVRAMImage, TheftDetPIN), pin, sizeof pin));
        ASSERT_TRUE(PokeSettings(offsetof(NVRAMImage, TheftDetTime), &longAgo, sizeof longAgo));
        ASSERT_TRUE(PokeSettings(offsetof(NVRAMImage, TheftDetWeek), &weeks, sizeof weeks));
    }
    // The lock screen (`lock`: its picture's pixel at 157, 200), the keypad
    // its hidden corners reveal in their order (top right, bottom right,
    // bottom left, top left), and the keypad's help.
    void WalkTheftLock(uint16_t lock)
    {
        ASSERT_TRUE(WaitShown({163 + 157, 39 + 200}, lock, true, 60000)) << "no lock\n" << Said();
        size_t mark = 0;
        Look("lock", mark);
        const Screenshot locked = shot_;
        for (const Place corner : {Place{605, 35}, Place{605, 445}, Place{35, 445}, Place{35, 35}})
            ASSERT_TRUE(Touch(corner));
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return Differs(s, locked); }, 8000))
            << "no keypad\n"
            << Said();
        Look("lock-keypad", mark);
        ASSERT_TRUE(TouchUntilChanged({454 + 25, 45 + 40}, shot_)) << "no lock help\n" << Said();
        Look("lock-help", mark);
    }
    // The places of the category buttons the main menu says it laid out
    // last (its grid is built again as games come and go).
    std::vector<Place> LaidOutCategories()
    {
        std::vector<Place> places;
        const auto lines = report_.Lines();
        for (size_t i = lines.size(); i-- > 0;) {
            const size_t at = lines[i].find("categories ");
            if (at == std::string::npos || lines[i].find(" laid out at", at) == std::string::npos) continue;
            std::istringstream in(lines[i].substr(lines[i].find(" laid out at") + 12));
            std::string place;
            while (in >> place) {
                Place p{};
                if (std::sscanf(place.c_str(), "%d,%d", &p.x, &p.y) == 2) places.push_back(p);
            }
            break;
        }
        return places;
    }
    // The game menu of every category the main menu laid out, at rest and
    // with its first game chosen (and, when asked, with that game's
    // information open), then back to the main menu: the back key flashes
    // lit as it takes the touch, and its caption must read on that face too.
    // A category that drops a press fails the walk there; the ones after it
    // are still walked. Returns how many categories were walked, of `laidOut`.
    int WalkEveryCategory(bool information, int& laidOut)
    {
        const std::vector<Place> cells = LaidOutCategories();
        laidOut = static_cast<int>(cells.size());
        int walked = 0;
        for (size_t n = 0; n < cells.size(); ++n) {
            const Place cell = cells[n];
            const std::string name = "category-" + std::to_string(n / 3) + "-" + std::to_string(n % 3);
            size_t mark = report_.Mark();
            std::string why;
            if (!testsupport::PressUntilTaken(*x_, report_, cell.x, cell.y, 400, "MainMenuButton", &why)) {
                ADD_FAILURE() << "the category " << name << " at " << cell.x << "," << cell.y
                              << " took no press: " << (why.empty() ? "never read" : why) << "\n"
                              << Said();
                continue;
            }
            EXPECT_TRUE(WaitScreen("gamemenu", mark)) << "no game menu in " << name << "\n" << Said();
            Look(name, mark);
            if (!TouchUntilChanged({GAME_LIST_X + 70, GAME_LIST_Y + 20}, shot_)) {
                ADD_FAILURE() << "no game chosen in " << name << "\n" << Said();
                return walked;
            }
            Look(name + "-chosen", mark);
            if (information) {
                const bool opened = OpenGameInformation();
                EXPECT_TRUE(opened) << "no game information in " << name << "\n" << Said();
                if (opened) Look(name + "-info", mark);
                EXPECT_TRUE(CloseGameInformation()) << "the game information stayed in " << name << "\n" << Said();
            }
            const size_t leaving = report_.Mark();
            if (!TouchTo(kBack, "mainmenu")) {
                ADD_FAILURE() << "the game menu stayed in " << name << "\n" << Said();
                return walked;
            }
            const auto lines = report_.Lines();
            for (size_t i = leaving; i < lines.size(); ++i)
                if (lines[i].rfind("text on a background of nearly its colour ", 0) == 0)
                    faults_ += name + ", leaving: " + lines[i] + "\n";
            ++walked;
        }
        return walked;
    }
    std::string faults_;
    testsupport::PicturePoints info_;
};

// Pop-ups close on their 50 x 50 hot spot at (590, 10) of the window at (1, 120).
constexpr tournrun::Point kCloseWindow = {1 + 590 + 25, 120 + 10 + 25};

// The tournament screens on a machine with seeded tournaments: the menu with
// its pop-ups, the rankings, the login with both letter layouts and the PIN
// keypad, the new-player question, every step of a registration up to its
// review page and agreement, and the game pop-up of a logged-in player.
class TournamentCensus : public tournrun::TournamentRun {
protected:
    void SetUp() override
    {
        TournamentRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string login = art_ + "ralvo/login/";
        disclaimer_.Add(login + "agreemnt.pcx", 610, 290, 610, 160 + 290);
        dayPicker_.Add(login + "pickbutn.pcx", 2, 20, 80 + 2, 200 + 20);
        keys_.Add(login + "kbbutton.pcx", 3, 40, 16 + 3, 241 + 40);
        review_.Add(login + "done.pcx", 50, 5, 433 + 50, 420 + 5);
        rules_.Add(art_ + "ralvo/rules/ruleswin.pcx", 10, 350, 1 + 10, 120 + 350);
        help_.Add(art_ + "skylane/helpwndw.pcx", 5, 290, 3 + 5, 110 + 290);
        announcements_.Add(art_ + "ralvo/anncment/anncwin.pcx", 600, 300, 1 + 600, 120 + 300);
    }
    // The screen on show, kept with the report's text lines since the last look.
    virtual void Look(const std::string& name)
    {
        TakeStanding(*x_, shot_);
        LookAt(*report_, "tn-", name, shot_, mark_, faults_);
    }
    // A touch that flashes a message (the coin prompt), looked at while the
    // flash stands (ShootFlash).
    void LookAtFlash(const std::string& name, tournrun::Point press, const Screenshot before)
    {
        const bool shown = ShootFlash(
            [&](int, size_t& at) {
                at = report_->Mark();
                return TapFor(press);
            },
            *report_, *korba_, *x_, shot_, before);
        EXPECT_TRUE(shown) << "no flash weighed or shot after the touch in " << name << "\n" << Said();
        if (shown) LookAt(*report_, "tn-", name, shot_, mark_, faults_);
    }
    // From the main menu: the tournament menu, its rankings list and one
    // ranking, and its announcements, each closed again.
    void WalkMenuRankingsAndAnnouncements()
    {
        using namespace tournrun;
        ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_));
        Look("menu");
        ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY}, "tournmenu.rankings", list_));
        Look("rankings-list");
        ASSERT_NO_FATAL_FAILURE(Open({kListEntryX, kListEntryY}, "tournmenu.ranking", ranking_));
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot_, [](const Screenshot& s) { return LineTextIn(s, 199, 219); }, 15000))
            << "no ranking lines\n"
            << Output();
        Look("ranking");
        ASSERT_NO_FATAL_FAILURE(Open(kCloseWindow, "tournmenu.rankings", list_)) << "the ranking stays";
        ASSERT_TRUE(Until(kCloseWindow, menu_)) << "the rankings list stays\n" << Output();
        ASSERT_NO_FATAL_FAILURE(Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", announcements_));
        Look("announcements");
        ASSERT_TRUE(Until(kCloseWindow, menu_)) << "the announcements stay\n" << Output();
    }
    void Tap(tournrun::Point p) { ASSERT_TRUE(TapFor(p)) << p.x << "," << p.y << "\n" << Output(); }
    // Typed on the on-screen keys (QWERTY letters, the digit keypad beside
    // them, the Space key), each awaited by its click.
    void Type(const std::string& text)
    {
        for (char c : text) {
            if (c == ' ')
                Tap({13 + 180 + 80, 189 + 209 + 24});
            else if (c >= '0' && c <= '9')
                Tap(tournrun::PadKey(c, false));
            else
                Tap(tournrun::LetterKey(c));
            if (HasFatalFailure()) return;
        }
    }
    void Done(bool alone = false) { Tap(tournrun::PadKey('\r', alone)); }
    void Digits(const std::string& digits)
    {
        for (char c : digits) Tap(tournrun::PadKey(c, true));
        Done(true);
    }
    // A pop-up closed: the touch taken, the picture behind it drawn.
    bool Until(tournrun::Point p, const tournrun::Expect& e) { return TapFor(p, "", 400) && WaitFor(e, 10000); }
    // A page of the login (or pop-up) the program says stands since the last look.
    void Await(const std::string& screen)
    {
        ASSERT_TRUE(WaitScreen(screen, mark_)) << "no " << screen << "\n" << Said();
    }

    size_t mark_ = 0;
    std::string faults_;
    tournrun::Expect keys_, disclaimer_, dayPicker_, review_, rules_, help_, announcements_;
};

} // namespace census
