// The tournament login in the running front end: a known player logs in on
// the on-screen keys or an attached keyboard, a wrong PIN is refused, a new
// player registers through the items the tournament setup asks for, and
// idleness forgets what was typed and who logged in.
#include "TournamentScreenRun.h"

#include "NTSysSetup.h"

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

} // namespace
