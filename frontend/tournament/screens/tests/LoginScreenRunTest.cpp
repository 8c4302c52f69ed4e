// The tournament login in the running front end: a known player logs in on
// the on-screen keys or an attached keyboard, a wrong PIN is refused, a new
// player registers through the items the tournament setup asks for, and
// idleness forgets what was typed and who logged in.
#include "TournamentScreenRun.h"

#include <fstream>

#include "NTSysSetup.h"
#include "NVRAMImage.h"

namespace {

using namespace tournrun;

// The game pop-up's CHANGE GAME at (10, 315) of the window at (0, 112).
constexpr Point kChangeGame = {10 + 100, 112 + 315 + 22};

class LoginRun : public TournamentRun {
protected:
    void SetUp() override
    {
        TournamentRun::SetUp();
        // A letter key's plain corner, and the PIN keypad's.
        keys_.Add(art_ + "ralvo/login/kbbutton.pcx", 3, 40, 16 + 3, 241 + 40);
        pinPad_.Add(art_ + "ralvo/login/kbbutton.pcx", 3, 40, 250 + 3, 200 + 40);
        disclaimer_.Add(art_ + "ralvo/login/agreemnt.pcx", 610, 290, 610, 160 + 290);
    }
    void ToLogin()
    {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
        OpenLogin();
    }
    // The game pop-up of the logged-in player stands (after `from`) and is drawn.
    void GamePopUp(size_t from)
    {
        ASSERT_TRUE(WaitScreen("tournmenu.game", from)) << "no game pop-up after the login\n" << Said();
        ASSERT_TRUE(WaitFor(game_, 10000)) << "the game pop-up stands but is not drawn\n" << game_.Differences(shot_);
    }
    // CHANGE GAME closes the pop-up over the tournament menu.
    void ChangeGame()
    {
        ASSERT_TRUE(TapFor(kChangeGame, "CloseDialogButton", 400)) << "CHANGE GAME not taken\n" << Said();
        ASSERT_TRUE(WaitFor(menu_, 10000)) << "the game pop-up stays\n" << menu_.Differences(shot_) << Said();
    }
    // Waits for a page of the login (its name in the report after
    // "tournlogin.") after the mark `from`.
    void Page(const std::string& name, size_t from)
    {
        ASSERT_TRUE(WaitScreen("tournlogin." + name, from)) << "no " << name << " page\n" << Said();
    }
    bool LoggedIn(int times)
    {
        return testsupport::WaitFor(
            [&] { return testsupport::Count(Output(), "Login Success!  Player: DEMO") >= times; }, 30000);
    }

    Expect keys_, pinPad_, disclaimer_;
};

// The new-player question's NO at (350, 186) of its group at (0, 160).
constexpr Point kNo = {350 + 52, 160 + 186 + 24};

TEST_F(LoginRun, AKnownPlayerLogsInOnTheScreenKeysAndAWrongPinIsRefused)
{
    ToLogin();
    if (HasFatalFailure()) return;
    size_t mark = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(TypeOnScreen("DEMO", "9999"));
    ASSERT_NO_FATAL_FAILURE(Page("newplayer", mark));
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return Output().find("Player Not Found: DEMO") != std::string::npos; }, 20000))
        << Output();
    EXPECT_GE(Sounds("menunot"), 1);
    ASSERT_NO_FATAL_FAILURE(Open(kNo, "tournlogin.handle", keys_, "NewPlayerLoginButton NO"));

    mark = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(TypeOnScreen("DEMO", "1234"));
    ASSERT_TRUE(LoggedIn(1)) << Output();
    ASSERT_NO_FATAL_FAILURE(GamePopUp(mark));

    // Back within two minutes the handle is offered; Done on it still asks
    // for the PIN.
    ASSERT_NO_FATAL_FAILURE(ChangeGame());
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, HandleShown, 10000)) << "the handle is not offered";
    mark = report_->Mark();
    ASSERT_TRUE(TapFor(PadKey('\r', false), KeyName('\r'))) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("pin", mark)) << "Done on the offered handle did not ask for the PIN";
    ASSERT_TRUE(WaitFor(pinPad_, 10000)) << "the PIN page stands without its keypad\n" << pinPad_.Differences(shot_);
    for (char c : std::string("1234")) ASSERT_TRUE(TapFor(PadKey(c, true), KeyName(c))) << c << "\n" << Said();
    ASSERT_TRUE(TapFor(PadKey('\r', true), KeyName('\r'))) << Said();
    ASSERT_TRUE(LoggedIn(2)) << Output();

    // The PIN is never written anywhere the program logs to.
    const std::string out = Output();
    EXPECT_EQ(out.find("9999"), std::string::npos);
    EXPECT_EQ(out.find("1234"), std::string::npos);
    EXPECT_TRUE(korba_->Running());
}

TEST_F(LoginRun, ANewPlayerRegistersThroughTheAskedItemsAndIsStored)
{
    {
        // First name and gender required, the birthday and the country
        // optional, the rest not asked.
        setenv("KORBA_ROOT", root_.c_str(), 1);
        NT_SysSetup setup;
        const uint8_t flags[11] = {0, 2, 0, 1, 2, 2, 2, 2, 1, 2, 2};
        for (unsigned char i = 0; i < 11; ++i) setup.SetSkipable(static_cast<unsigned char>(i + 2), flags[i]);
        setup.Write();
    }
    // An agreement of 12 lines of Ms: a line's width tells which it is.
    ASSERT_TRUE(testsupport::WriteText(art_ + "ralvo/disclaimer.txt", MLines(12, true)));
    ToLogin();
    if (HasFatalFailure()) return;
    size_t mark = report_->Mark();
    ASSERT_TRUE(TapFor({5 + 72, 108 + 24}, "RalvoNewPlayerButton")) << "NEW PLAYER\n" << Said();
    ASSERT_NO_FATAL_FAILURE(Page("firstname", mark));
    mark = report_->Mark();
    ASSERT_TRUE(Key("type ann") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("gender", mark));
    mark = report_->Mark();
    ASSERT_TRUE(TapFor({140 + 80, 220 + 60}, "GenderButton")) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("year", mark));
    mark = report_->Mark();
    ASSERT_TRUE(Key("type 1990") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("month", mark));
    // February in the month picker (four a row from 180, 250, 71 apart).
    mark = report_->Mark();
    ASSERT_TRUE(TapFor({180 + 71 + 30, 250 + 20}, "MonthButton")) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("day", mark));
    // Day 15: third row of seven from (80, 200), rows 51 apart.
    mark = report_->Mark();
    ASSERT_TRUE(TapFor({80 + 30, 200 + 2 * 51 + 20}, "DayButton")) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("country", mark));
    // The country stands typed in advance.
    mark = report_->Mark();
    ASSERT_TRUE(Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("loginname", mark));

    const int refusals = Sounds("menunot");
    ASSERT_TRUE(Key("type damnit") && Key("Return"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Sounds("menunot") > refusals; }, 15000)) << "a foul handle passed";
    ASSERT_TRUE(Key("type demo") && Key("Return"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Sounds("menunot") > refusals + 1; }, 15000))
        << "a taken handle passed";
    mark = report_->Mark();
    ASSERT_TRUE(Key("BackSpace BackSpace BackSpace BackSpace") && Key("type newbie") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("newpin", mark));
    ASSERT_TRUE(Key("type 4321") && Key("Return") && Key("type 4321") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("review", mark));

    // The review page: down to the year and change it.
    const Point down = {362 + 30, 420 + 24}, change = {251 + 50, 420 + 24}, done = {433 + 51, 420 + 24};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TapFor(down, "KeyButton Down")) << Said();
    mark = report_->Mark();
    ASSERT_TRUE(TapFor(change, "KeyButton Change")) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("year", mark)) << "the year is not asked again";
    ASSERT_TRUE(WaitFor(pinPad_, 10000)) << "the year's page stands without its keypad\n" << pinPad_.Differences(shot_);
    mark = report_->Mark();
    ASSERT_TRUE(Key("type 1985") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("review", mark)) << "no review page after the change";
    mark = report_->Mark();
    ASSERT_TRUE(TapFor(done, "KeyButton Done")) << Said();

    // The disclaimer's ACCEPT at (320, 266) of its panel at (0, 160), then
    // the reminders until a touch.
    ASSERT_NO_FATAL_FAILURE(Page("agreement", mark));
    ASSERT_TRUE(WaitFor(disclaimer_, 10000)) << "the agreement stands but is not drawn\n"
                                             << disclaimer_.Differences(shot_) << Said();
    // Nine of its lines stand from (20, 181); the hot spots at (590, 17)
    // and (590, 223) of the panel scroll them to the last and back.
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return InkLines(s, 20, 181, 570, 413).size() == 9; }, 10000))
        << "the agreement does not show nine lines\n"
        << Said();
    const std::vector<InkLine> first = InkLines(shot_, 20, 181, 570, 413);
    const int one = first.front().Width(), nine = first.back().Width();
    ASSERT_GT(nine, one + 8) << "the agreement's lines do not grow";
    auto agreement = [&](const std::vector<int>& want) {
        return [&, want](const Screenshot& s) {
            std::vector<int> ms;
            for (const InkLine& l : InkLines(s, 20, 181, 570, 413)) ms.push_back(Ms(l, one, nine, 9));
            return ms == want;
        };
    };
    EXPECT_TRUE(agreement(Counts(1, 9))(shot_));
    EXPECT_TRUE(TouchUntil({590 + 25, 160 + 223 + 25}, "ScrollDownButton", agreement(Counts(4, 12))))
        << "the agreement does not scroll to its last line\n"
        << Said();
    EXPECT_TRUE(TouchUntil({590 + 25, 160 + 17 + 25}, "ScrollUpButton", agreement(Counts(1, 9))))
        << "the agreement does not scroll back\n"
        << Said();
    mark = report_->Mark();
    ASSERT_TRUE(TapFor({320 + 75, 160 + 266 + 25}, "DisclaimerAcceptButton", 400)) << Said();
    ASSERT_TRUE(TouchThroughReminders(mark)) << "the new player is not logged in\n" << Said();

    const std::string players = Dump("player.dbf");
    EXPECT_NE(players.find("NEWBIE"), std::string::npos) << players;
    EXPECT_NE(players.find("ANN"), std::string::npos) << players;
    EXPECT_NE(players.find("19850215"), std::string::npos) << players;
    EXPECT_EQ(players.find("DAMNIT"), std::string::npos) << players;
    EXPECT_TRUE(korba_->Running());
}

TEST_F(LoginRun, IdlenessLeavesTheLoginAndForgetsWhatWasTyped)
{
    ToLogin();
    if (HasFatalFailure()) return;
    size_t mark = report_->Mark();
    ASSERT_TRUE(TapFor(kLayoutKey, "KeyButton Layout")) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("handle", mark));
    ASSERT_TRUE(TapFor(LetterKey('D'), KeyName('D'))) << Said();
    ASSERT_TRUE(TapFor(LetterKey('E'), KeyName('E'))) << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, HandleShown, 10000)) << "the typed name is not shown";
    // Four idle ticks of ten seconds close the login.
    mark = report_->Mark();
    ASSERT_TRUE(WaitScreen("tournmenu", mark, 70000)) << "the login stayed\n" << Said();
    ASSERT_TRUE(WaitFor(menu_, 10000)) << "the tournament menu stands but is not drawn\n" << menu_.Differences(shot_);
    // The login page standing again is drawn with whatever it offers.
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    ASSERT_TRUE(WaitFor(keys_, 10000));
    EXPECT_FALSE(HandleShown(shot_)) << "the typed name came back";
    EXPECT_TRUE(korba_->Running());
}

TEST_F(LoginRun, TheAttractModuleForgetsWhoLoggedInOnTheAttachedKeyboard)
{
    ToLogin();
    if (HasFatalFailure()) return;
    // Small letters arrive as capitals.
    size_t mark = report_->Mark();
    ASSERT_TRUE(Key("type demo") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("pin", mark));
    ASSERT_TRUE(Key("type 1234") && Key("Return"));
    ASSERT_TRUE(LoggedIn(1)) << Output();
    ASSERT_NO_FATAL_FAILURE(GamePopUp(mark));
    ASSERT_NO_FATAL_FAILURE(ChangeGame());
    // A minute without a touch starts the attract module.
    mark = report_->Mark();
    ASSERT_TRUE(WaitScreen("idle", mark, 120000)) << "no attract module\n" << Said();
    // One touch at a time, given again only when the module has not closed
    // on it: a touch that comes after it closed lands on the main menu and
    // takes it away.
    const auto closed = [&] { return Output().find("<<idle>> closed") != std::string::npos; };
    mark = report_->Mark();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            testsupport::Press(*x_, 320, 240, 400);
            return testsupport::WaitFor(closed, 8000);
        },
        40000))
        << "a touch did not end the attract module\n"
        << Said();
    ASSERT_TRUE(WaitScreen("mainmenu", mark)) << Said();
    ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "the main menu stands but is not drawn\n" << mainMenu_.Differences(shot_);
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    // The login page standing is drawn with whatever it offers.
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    EXPECT_FALSE(HandleShown(shot_)) << "the handle is still offered after the attract module";
}

// The registration's month picker in each language the machine offers: the
// twelve months as its phrase table gives them, in capitals as the picker
// shows them, and the screenshot's name under CENSUS_SHOTS.
struct MonthPickerCase {
    const char* name;
    uint32_t language;
    const char* shot;
    const char* months[12];
};
const MonthPickerCase kMonthPickers[] = {
    {"English", 1u, "tournlogin-month-en",
        {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"}},
    {"German", 1u << 1, "tournlogin-month-de",
        {"JAN", "FEB", "MRZ", "APR", "MAI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"}},
    {"French", 1u << 3, "tournlogin-month-fr",
        {"JAN", "FEV", "MAR", "AVR", "MAI", "JUIN", "JUIL", "AOU", "SEP", "OCT", "NOV", "DEC"}},
};

void PrintTo(const MonthPickerCase& c, std::ostream* os)
{
    *os << c.name;
}

class MonthPickerRun : public LoginRun, public ::testing::WithParamInterface<MonthPickerCase> {
protected:
    // The settings image with `language` current, as the language dialog
    // leaves it.
    bool SetLanguage(uint32_t language)
    {
        const std::string path = root_ + "/var/config/nvram.dat";
        NVRAMImage image;
        {
            std::ifstream in(path, std::ios::binary);
            in.read(reinterpret_cast<char*>(&image), sizeof image);
            if (in.gcount() != static_cast<std::streamsize>(sizeof image)) return false;
        }
        image.CurrentLanguage = language;
        FILE* f = std::fopen(path.c_str(), "r+b");
        if (!f) return false;
        const bool ok = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
        NVUpdtChecksum(f);
        return std::fclose(f) == 0 && ok;
    }
    // With CENSUS_SHOTS naming a folder, the screen goes there as
    // <name>.ppm, beside the census's own shots.
    void KeepShot(const std::string& name)
    {
        const char* folder = std::getenv("CENSUS_SHOTS");
        if (!folder || !*folder || !shot_.Take(*x_)) return;
        std::ofstream ppm(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
        ppm << "P6\n" << shot_.Width() << " " << shot_.Height() << "\n255\n";
        for (int y = 0; y < shot_.Height(); ++y)
            for (int x = 0; x < shot_.Width(); ++x) {
                const testsupport::Rgb c = shot_.At(x, y);
                const char px[3] = {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
                ppm.write(px, 3);
            }
    }
};

// Each month's caption keeps the margin the program's text check asks of a
// caption inside its button (German's MRZ, AUG, NOV, DEZ and OKT stood on
// their buttons' edges), in every language, and stays legible: the check,
// which weighs the picker once its twelve buttons stand, says nothing of
// any month.
TEST_P(MonthPickerRun, EveryMonthKeepsAMarginInsideItsButton)
{
    const MonthPickerCase c = GetParam();
    {
        // The first name, the gender and the birthday asked: a new player
        // reaches the month picker in three pages.
        setenv("KORBA_ROOT", root_.c_str(), 1);
        NT_SysSetup setup;
        const uint8_t flags[11] = {0, 2, 0, 1, 2, 2, 2, 2, 1, 2, 2};
        for (unsigned char i = 0; i < 11; ++i) setup.SetSkipable(static_cast<unsigned char>(i + 2), flags[i]);
        setup.Write();
    }
    extraEnv_.push_back("KORBA_TEXT_OVERLAPS=1");
    Start();
    if (HasFatalFailure()) return;
    if (c.language != 1u) {
        // The settings are written at the first start; the next start reads
        // the language from them.
        korba_.reset();
        ASSERT_TRUE(SetLanguage(c.language));
        const size_t mark = report_->Mark();
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            report_->Env(), "ASAN_OPTIONS=detect_leaks=0", "KORBA_TEXT_OVERLAPS=1"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitScreen("mainmenu", mark, 60000)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "no tournament button\n" << mainMenu_.Differences(shot_) << Said();
    }
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    size_t mark = report_->Mark();
    ASSERT_TRUE(TapFor({5 + 72, 108 + 24}, "RalvoNewPlayerButton")) << "NEW PLAYER\n" << Said();
    ASSERT_NO_FATAL_FAILURE(Page("firstname", mark));
    mark = report_->Mark();
    ASSERT_TRUE(Key("type ann") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("gender", mark));
    mark = report_->Mark();
    ASSERT_TRUE(TapFor({140 + 80, 220 + 60}, "GenderButton")) << Said();
    ASSERT_NO_FATAL_FAILURE(Page("year", mark));
    const size_t months = report_->Mark();
    ASSERT_TRUE(Key("type 1990") && Key("Return"));
    ASSERT_NO_FATAL_FAILURE(Page("month", months));
    // The twelve buttons come to rest together: the check's pass that read
    // JAN (the same in every language) has weighed them all once it ends.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const size_t jan = std::min(
                report_->IndexOf("text shown \"<b>JAN</b>\"", months), report_->IndexOf("text shown \"JAN\"", months));
            return jan < report_->Mark() && !report_->Find("text checked ", jan).empty();
        },
        20000))
        << "the month picker's texts were never weighed\n"
        << Said();
    KeepShot(c.shot);
    std::string said;
    const std::vector<std::string> lines = report_->Lines();
    for (size_t i = months; i < lines.size(); ++i) {
        if (lines[i].find("text overlap") == std::string::npos
            && lines[i].find("text below the legible minimum") == std::string::npos)
            continue;
        for (const char* month : c.months)
            if (lines[i].find("\"" + std::string(month) + "\"") != std::string::npos
                || lines[i].find("\"<b>" + std::string(month) + "</b>\"") != std::string::npos)
                said += lines[i] + "\n";
    }
    EXPECT_EQ(said, "") << c.name << ": the text check finds months on their buttons' edges or too small to read";
    EXPECT_TRUE(korba_->Running());
}

INSTANTIATE_TEST_SUITE_P(Languages, MonthPickerRun, ::testing::ValuesIn(kMonthPickers),
    [](const ::testing::TestParamInfo<MonthPickerCase>& info) { return std::string(info.param.name); });

} // namespace
