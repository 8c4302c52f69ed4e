// The census's walks of the player screens with another language current,
// as a player leaves it on the language dialog: the texts a translation
// makes longer than the English ones must still fit their boxes, and a
// screen that sets its own text sizes must leave the next one its own. Each
// walk is one test per language it is instantiated with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "CensusFixture.h"
#include "MenuLayout.h"
#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "WaitFor.h"

namespace {

using namespace census;

struct Language {
    const char* code;   // the screenshots' prefix
    uint32_t bit;       // the language's bit in the settings image
    const char* folder; // its name in the program's report
};

const Language kEnglish = {"en", 1u, "english-usa"}, kGerman = {"de", 1u << 1, "german"},
               kFrench = {"fr", 1u << 3, "french"};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.code;
}

std::string LanguageName(const ::testing::TestParamInfo<Language>& info)
{
    return info.param.code;
}

// The current language in the settings file: the program saves its
// settings on the way out, so a start that fell back to another language
// shows here once it stopped (and the walk was then no walk in the
// language it names). 0 when the file is not read whole.
uint32_t SavedLanguage(const std::string& root)
{
    NVRAMImage image;
    std::ifstream in(root + "/var/config/nvram.dat", std::ios::binary);
    in.read(reinterpret_cast<char*>(&image), sizeof image);
    return in.gcount() == static_cast<std::streamsize>(sizeof image) ? image.CurrentLanguage : 0;
}

// The settings image of a machine whose players pick the language by the
// flags (English, German and French offered), English current.
bool OfferFlags(const std::string& root)
{
    if (!SetCurrentLanguage(root, kEnglish.bit)) return false;
    const std::string path = root + "/var/config/nvram.dat";
    NVRAMImage image;
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        if (in.gcount() != static_cast<std::streamsize>(sizeof image)) return false;
    }
    image.Options[OptLangFlags] = 1;
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    const bool ok = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
    NVUpdtChecksum(f);
    return std::fclose(f) == 0 && ok;
}

class LanguageFrontEndCensus : public FrontEndCensus, public ::testing::WithParamInterface<Language> {
protected:
    // The front end through its first start (the calibration answered),
    // stopped, and started again with the language current; the report
    // begins anew. `more` sets more of the settings before the new start.
    template <class More> void StartInLanguage(More more)
    {
        StartFrontEnd(KORBA_BIN);
        if (HasFatalFailure()) return;
        program_->Stop();
        ASSERT_TRUE(SetCurrentLanguage(root_, GetParam().bit));
        more();
        if (HasFatalFailure()) return;
        std::remove(Report().c_str());
        Start(KORBA_BIN, {"W"});
    }
    void StartInLanguage()
    {
        StartInLanguage([] {});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitScreen("mainmenu", 0, 60000)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitForBackdrop(mainMenu_)) << "main menu not drawn";
    }
    // The options button closes an open list and shows the pop-up again.
    void BackToOptions()
    {
        bool taken = false;
        for (int attempt = 0; attempt < 4 && !taken; ++attempt) taken = Touch(kOptions, 400, "OptionsButton");
        ASSERT_TRUE(taken) << "the options button took no touch\n" << Said();
        ASSERT_TRUE(testsupport::WaitForScreen(
            *x_, shot_,
            [&](const Screenshot& s) {
                return Shows(s, kOptionsWindow, window_) && Shows(s, kPriceButton, optionButton_);
            },
            8000))
            << "the options pop-up not shown again\n"
            << Said();
    }
    // The front end stopped, its settings saved with the language still current.
    void ExpectLanguageKept()
    {
        const size_t mark = report_.Mark();
        program_->Stop();
        EXPECT_NE(report_.IndexOf("save settings", mark), std::string::npos) << "no settings saved on the way out";
        EXPECT_EQ(SavedLanguage(root_), GetParam().bit) << "the walk did not run in " << GetParam().code;
    }
    std::string Name(const std::string& screen) const { return std::string(GetParam().code) + "-" + screen; }
    void Look(const std::string& screen, size_t& mark) override { FrontEndCensus::Look(Name(screen), mark); }
};

class LanguageEveryScreenCensus : public LanguageFrontEndCensus { };

// The options pop-up's buttons the walk touches.
const testsupport::OperatorRun::Place kHighScoreButton = {328 + 83, 175 + 28};
const testsupport::OperatorRun::Place kCreditsButton = {148 + 83, 245 + 28};

// The main menu; the card games' menu, with Demo Poker chosen the coin
// prompt its 1 PLAYER flashes without credits, then with credits in the
// game chosen and its information; then the options pop-up and the lists it
// opens, the price list with the coin lines after the screens that set
// text sizes of their own, the high-score list, and the credits screen.
// (The network games menu offers content packs in English only: with
// another language current the main menu has no way to it.)
TEST_P(LanguageFrontEndCensus, ThePlayerScreensReadWhole)
{
    StartInLanguage();
    if (HasFatalFailure()) return;
    size_t mark = 0;
    Look("main-menu", mark);

    ASSERT_TRUE(TouchTo({menu_test::kCardCategoryX, menu_test::kCardCategoryY}, "gamemenu", "")) << Said();
    Look("game-menu", mark);
    ASSERT_TRUE(TouchUntilChanged({menu_test::kDemoPokerX, menu_test::kDemoPokerY}, shot_)) << "Demo Poker not chosen\n"
                                                                                            << Said();
    // 1 PLAYER with no credits: the coin prompt, translated, looked at
    // while it stands; then the coins.
    const size_t press = report_.Mark();
    const Screenshot unpressed = shot_;
    ASSERT_TRUE(Touch({315 + 30, GAME_PLAYERS_Y + 20})) << Said();
    LookAtFlash(Name("game-menu-insert-coins"), {315 + 30, GAME_PLAYERS_Y + 20}, press, unpressed, mark);
    ASSERT_TRUE(machine_->Coin(0));
    ASSERT_TRUE(machine_->Coin(0));
    Look("game-menu-chosen", mark);
    ASSERT_TRUE(OpenGameInformation()) << "no game information\n" << Said();
    Look("game-info", mark);
    ASSERT_TRUE(CloseGameInformation()) << "the game information stayed\n" << Said();
    // The looks weigh the screens they stand on, as the English walks do:
    // not the moment the back button is lit by the touch that leaves.
    ASSERT_TRUE(TouchTo(kBack, "mainmenu")) << Said();
    mark = report_.Mark();

    OpenOptions();
    if (HasFatalFailure()) return;
    Look("options", mark);
    ASSERT_TRUE(Touch(kPriceButton, 400, "PriceButton")) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !Shows(s, kPriceButton, optionButton_); }, 8000))
        << "no price list\n"
        << Said();
    Look("price-list", mark);
    ASSERT_NO_FATAL_FAILURE(BackToOptions());
    ASSERT_TRUE(Touch(kHighScoreButton, 400, "HighScoreButton")) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !Shows(s, kPriceButton, optionButton_); }, 8000))
        << "no high-score list\n"
        << Said();
    Look("high-scores", mark);
    ASSERT_NO_FATAL_FAILURE(BackToOptions());
    ASSERT_TRUE(Touch(kCreditsButton, 400, "CreditsMenuButton")) << Said();
    ASSERT_TRUE(WaitScreen("credits", mark)) << "no credits screen\n" << Said();
    // The credits' lines never stand still while they scroll: a shot of
    // them on their way, the program's word on each line it drew, but no
    // look for overlaps.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    shot_.Take(*x_);
    std::string credits;
    LookAt(testsupport::ReportLog(Report()), "fe-", Name("credits"), shot_, mark, credits);
    const std::string unchecked = "  never checked for overlaps: the screen did not stand still\n";
    if (credits.find(unchecked) != std::string::npos) credits.erase(credits.find(unchecked), unchecked.size());
    if (credits != Name("credits") + ":\n") faults_ += credits;
    ExpectLanguageKept();
    EXPECT_EQ(faults_, "") << "texts cut, covered or faint on the player screens in " << GetParam().code;
}

// The game menu of every category, with its first game's information too.
TEST_P(LanguageEveryScreenCensus, TheGameMenuOfEveryCategoryReadsWhole)
{
    StartInLanguage();
    if (HasFatalFailure()) return;
    int laidOut = 0;
    const int walked = WalkEveryCategory(true, laidOut);
    EXPECT_GE(laidOut, 4) << "too few categories on the main menu\n" << Said();
    EXPECT_EQ(walked, laidOut) << "categories the main menu laid out were not walked\n" << Said();
    ExpectLanguageKept();
    EXPECT_EQ(faults_, "") << "texts cut, covered or faint on the game menus in " << GetParam().code;
}

// The theft lock: the lock screen, the keypad the four corners reveal and
// its help, the machine armed with a PIN whose period ran out long ago.
TEST_P(LanguageEveryScreenCensus, TheTheftLockReadsWhole)
{
    const uint16_t lock
        = testsupport::PicturePixel565(root_ + "/usr/local/share/orvel/menugraphics/shutdown/lock.pcx", 157, 200);
    StartInLanguage([&] { ArmTheftLock(); });
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(WalkTheftLock(lock));
    ExpectLanguageKept();
    EXPECT_EQ(faults_, "") << "texts cut, covered or faint on the theft lock in " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Language, LanguageFrontEndCensus, ::testing::Values(kGerman, kFrench), LanguageName);
// Every category's menu and the theft lock translate only the credit count
// and the quiz categories' names, none longer in French than in German:
// walked in German only, so the walks keep to a test run's time.
INSTANTIATE_TEST_SUITE_P(Language, LanguageEveryScreenCensus, ::testing::Values(kGerman), LanguageName);

// The quiz games' top scores on the Quiz & Word menu (the third of the main
// menu's grid, its first game a quiz): the heading over them names the
// question category of the table shown and turns to the next every few
// seconds, through every category the menu shows and back to the first;
// each heading is looked at as it stands, in English too, so a category
// shown by its phrase key ("CAT1") rather than its name fails.
class QuizHeadingCensus : public LanguageFrontEndCensus { };

// The tables the program says it headed the quiz scores with, from line
// `from` on: each line's place and the table's phrase key.
std::vector<std::pair<size_t, std::string>> Headings(const testsupport::ReportLog& report, size_t from)
{
    const std::string said = "scores heading ";
    std::vector<std::pair<size_t, std::string>> headings;
    const auto lines = report.Lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(said, 0) == 0) headings.emplace_back(i, lines[i].substr(said.size()));
    return headings;
}

// The next heading after line `at` that names another table than `key`:
// at and key moved to it.
bool NextHeading(const testsupport::ReportLog& report, size_t& at, std::string& key)
{
    return testsupport::WaitFor(
        [&] {
            for (const auto& h : Headings(report, at + 1))
                if (h.second != key) {
                    std::tie(at, key) = h;
                    return true;
                }
            return false;
        },
        60000);
}

TEST_P(QuizHeadingCensus, EveryQuizCategoryHeadingReadsWhole)
{
    StartInLanguage();
    if (HasFatalFailure()) return;
    size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTo({MAIN_GRID_X + 2 * 113 + 50, MAIN_GRID_ROW_Y[0] + 38}, "gamemenu", "MainMenuButton")) << Said();
    ASSERT_TRUE(TouchUntilChanged({GAME_LIST_X + 70, GAME_LIST_Y + 20}, shot_)) << "no quiz chosen\n" << Said();
    // The heading on show: the last the program drew by now.
    std::vector<std::pair<size_t, std::string>> drawn;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            drawn = Headings(report_, mark);
            return !drawn.empty();
        },
        15000))
        << "no quiz heading drawn\n"
        << Said();
    size_t at;
    std::string key;
    std::tie(at, key) = drawn.back();
    std::vector<std::string> turns;
    // 0, 1, 2, 3, 5 and 6: the menu's turn leaves the fifth category out.
    const std::vector<std::string> shown = {"CAT1", "CAT2", "CAT3", "CAT4", "CAT6", "CAT7"};
    for (size_t n = 1; n <= shown.size() + 1; ++n) {
        if (n > 1) {
            // A touch on the menu's bare ground keeps the machine attended:
            // the turns run on the menu's frame clock, which a loaded host
            // slows, while the attract show comes after a minute of real
            // time without a touch.
            ASSERT_TRUE(testsupport::Press(*x_, 600, 460, 1000));
            ASSERT_TRUE(NextHeading(report_, at, key)) << "the heading did not turn to its " << n << ". category\n"
                                                       << Said();
        }
        turns.push_back(key);
        // Looked at once the program has weighed the texts of the new table.
        report_.WaitFor("text checked", 15000, at);
        Look(n <= shown.size() ? "quiz-heading-" + std::to_string(n) : "quiz-heading-again", mark);
    }
    std::vector<std::string> once(turns.begin(), turns.end() - 1);
    std::sort(once.begin(), once.end());
    EXPECT_EQ(once, shown) << "the headings turned through: " << ::testing::PrintToString(turns);
    EXPECT_EQ(turns.front(), turns.back()) << "the headings turned through: " << ::testing::PrintToString(turns);
    ExpectLanguageKept();
    EXPECT_EQ(faults_, "") << "quiz headings cut, covered, faint or untranslated in " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Language, QuizHeadingCensus, ::testing::Values(kEnglish, kGerman, kFrench), LanguageName);

class LanguageTournamentCensus : public TournamentCensus, public ::testing::WithParamInterface<Language> {
protected:
    // Through the first start (the calibration answered) to the main menu,
    // stopped, and started again with the language current.
    void StartInLanguage()
    {
        Start();
        if (HasFatalFailure()) return;
        korba_->Stop();
        ASSERT_TRUE(SetCurrentLanguage(root_, GetParam().bit));
        mark_ = report_->Mark();
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            report_->Env(), "ASAN_OPTIONS=detect_leaks=0"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitScreen("mainmenu", mark_, 60000)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "the main menu stands without the tournament button\n"
                                               << mainMenu_.Differences(shot_) << Said();
    }
    // Through the first start, stopped, started again in English with the
    // flags offered, and the case's language picked by its flag on the main
    // menu (the flags English, German, French in a row from (212, 185), 66
    // apart).
    void StartAndPickByFlag()
    {
        Start();
        if (HasFatalFailure()) return;
        korba_->Stop();
        ASSERT_TRUE(OfferFlags(root_));
        mark_ = report_->Mark();
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            report_->Env(), "ASAN_OPTIONS=detect_leaks=0"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitScreen("mainmenu", mark_, 60000)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "the main menu stands without the tournament button\n"
                                               << mainMenu_.Differences(shot_) << Said();
        const int flag = GetParam().bit == kGerman.bit ? 1 : 2;
        // Once the dialog stands its flag takes the first press: a press
        // the program read and dropped fails TapFor.
        const size_t dialog = report_->Mark();
        ASSERT_TRUE(TapFor({535 + 40, 65 + 15}, "SelLanguageButton")) << Said();
        ASSERT_TRUE(WaitScreen("mainmenu.language", dialog)) << "no language dialog\n" << Said();
        const size_t tap = report_->Mark();
        ASSERT_TRUE(TapFor({212 + 66 * flag + 23, 185 + 15}, "LanguageButton", 150)) << "the flag was not taken\n"
                                                                                     << Said();
        // A flag that takes the press and sets no language fails here, not
        // in the walk after it.
        ASSERT_NE(report_->WaitFor("language " + std::string(GetParam().folder) + " set", 30000, tap), "")
            << "the flag took the press but set no language\n"
            << Said();
        ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "no main menu after the flag\n" << Said();
        mark_ = report_->Mark();
    }
    void Look(const std::string& screen) override
    {
        TournamentCensus::Look(std::string(GetParam().code) + "-" + screen);
    }
    void ExpectLanguageKept()
    {
        const size_t mark = report_->Mark();
        korba_->Stop();
        EXPECT_NE(report_->IndexOf("save settings", mark), std::string::npos) << "no settings saved on the way out";
        EXPECT_EQ(SavedLanguage(root_), GetParam().bit) << "the walk did not run in " << GetParam().code;
    }
};

// The tournament menu, its rankings and side windows (announcements,
// rules, help), the login with its PIN keypad and the new player's
// question; then, with credits in, the
// main menu's price list after the tournament's screens set their own
// fonts, spacing and wrapping.
TEST_P(LanguageTournamentCensus, TheTournamentScreensReadWhole)
{
    using namespace tournrun;
    testsupport::PicturePoints options;
    options.Add(art_ + "main/buttons/opbutt1.pcx", 163, 50, 148 + 163, 175 + 50);
    StartInLanguage();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(WalkMenuRankingsAndAnnouncements());
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY + 2 * 58}, "tournmenu.rules", rules_));
    Look("rules");
    ASSERT_TRUE(Until({1 + 590 + 20, 120 + 5 + 20}, menu_)) << "the rules stay\n" << Output();
    ASSERT_NO_FATAL_FAILURE(Open({540 + 40, 67 + 15}, "tournmenu.help", help_));
    Look("help");
    ASSERT_TRUE(Until({320, 300}, menu_)) << "the help stays\n" << Output();
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    Look("login");
    Type("DEMO");
    Done();
    if (HasFatalFailure()) return;
    Await("tournlogin.pin");
    Look("login-pin");
    // A handle the machine does not know: the new player's question.
    Digits("9999");
    if (HasFatalFailure()) return;
    Await("tournlogin.newplayer");
    Look("new-player-question");

    // Back through the login's corner and the menu's top bar.
    ASSERT_NO_FATAL_FAILURE(Open({600 + 20, 20}, "tournmenu", menu_, "BackToRalvoMenuButton"));
    ASSERT_NO_FATAL_FAILURE(Open({18 + 40, 67 + 15}, "mainmenu", mainMenu_, "BackToMenuButton"));
    ASSERT_TRUE(machine_->Coin());
    ASSERT_TRUE(machine_->Coin());
    ASSERT_NO_FATAL_FAILURE(Open({62, 83}, "mainmenu.options", options, "OptionsButton"));
    ASSERT_TRUE(TapFor({148 + 83, 175 + 28}, "PriceButton")) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !options.Shown(s); }, 8000))
        << "no price list\n"
        << Said();
    Look("price-list");
    ExpectLanguageKept();
    EXPECT_EQ(faults_, "") << "texts cut, covered or faint on the tournament screens in " << GetParam().code;
}

// A machine started in English whose player picks German or French by the
// flag: the tournament menu, a ranking window and the game pop-up (with its
// help opened and closed over it, and both level buttons touched after)
// read the language picked.
TEST_P(LanguageTournamentCensus, TheTournamentScreensReadWholeAfterAFlagChange)
{
    using namespace tournrun;
    StartAndPickByFlag();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_));
    Look("flag-menu");
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY}, "tournmenu.rankings", list_));
    Look("flag-rankings-list");
    ASSERT_NO_FATAL_FAILURE(Open({kListEntryX, kListEntryY}, "tournmenu.ranking", ranking_));
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return LineTextIn(s, 199, 219); }, 15000))
        << "no ranking lines\n"
        << Output();
    Look("flag-ranking");
    ASSERT_NO_FATAL_FAILURE(Open(kCloseWindow, "tournmenu.rankings", list_)) << "the ranking stays";
    ASSERT_TRUE(Until(kCloseWindow, menu_)) << "the rankings list stays\n" << Output();

    // The demo player's game pop-up: the handle on an attached keyboard
    // (the on-screen letters stand in the order of the language's
    // alphabet), the PIN on the keypad.
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    ASSERT_TRUE(Key("type DEMO")) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, HandleShown, 10000)) << "no handle typed\n" << Said();
    ASSERT_TRUE(Key("Return")) << Said();
    Await("tournlogin.pin");
    Digits("1234");
    if (HasFatalFailure()) return;
    Await("tournmenu.game");
    ASSERT_TRUE(WaitFor(game_, 10000)) << "no game pop-up drawn after the login\n" << Output();
    Look("flag-game");
    ASSERT_NO_FATAL_FAILURE(Open({540 + 40, 67 + 15}, "tournmenu.help", help_));
    Look("flag-game-help");
    ASSERT_TRUE(Until({120, 300}, game_)) << "the help stays\n" << Output();
    for (int level : {1, 0}) {
        ASSERT_TRUE(TapFor({460 + 80, 192 + 54 * level + 20}, "RalvoRankingLevelButton"))
            << "level button " << level << " takes no touch after the help\n"
            << Said();
        Look("flag-game-level-" + std::to_string(level) + "-after-help");
    }
    ExpectLanguageKept();
    EXPECT_EQ(faults_, "") << "texts cut, covered, faint or English on the tournament screens after the flag picked "
                           << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Language, LanguageTournamentCensus, ::testing::Values(kGerman, kFrench), LanguageName);

} // namespace
