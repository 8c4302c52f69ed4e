// The tournament login in the running front end: a known player logs in on
// the on-screen keys or an attached keyboard, a wrong PIN is refused, a new
// player registers through the items the tournament setup asks for, and
// idleness forgets what was typed and who logged in.
#include "TournamentScreenRun.h"

#include "NTSysSetup.h"

namespace {

using namespace tournrun;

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
        ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << "no tournament menu\n"
                                                                     << menu_.Differences(shot_) << Output();
        OpenLogin();
    }
    bool TouchUntilShown(Point p, const Expect& e)
    {
        for (int i = 0; i < 4; ++i) {
            if (!Touch(p.x, p.y)) return false;
            if (WaitFor(e, 8000)) return true;
        }
        return false;
    }
    bool LoggedIn(int times)
    {
        return testsupport::WaitFor(
            [&] { return testsupport::Count(Output(), "Login Success!  Player: DEMO") >= times; }, 30000);
    }

    Expect keys_, pinPad_, disclaimer_;
};

// The new-player question's NO at (350, 186) of its group at (0, 160); the
// game pop-up's CHANGE GAME at (10, 315) of the window at (0, 112).
constexpr Point kNo = {350 + 52, 160 + 186 + 24};
constexpr Point kChangeGame = {10 + 100, 112 + 315 + 22};

TEST_F(LoginRun, AKnownPlayerLogsInOnTheScreenKeysAndAWrongPinIsRefused)
{
    ToLogin();
    if (HasFatalFailure()) return;
    TypeOnScreen("DEMO", "9999");
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return Output().find("Player Not Found: DEMO") != std::string::npos; }, 20000))
        << Output();
    EXPECT_GE(Sounds("menunot"), 1);
    ASSERT_TRUE(TouchUntilShown(kNo, keys_)) << "NO did not bring the login page back\n" << Output();

    TypeOnScreen("DEMO", "1234");
    ASSERT_TRUE(LoggedIn(1)) << Output();
    ASSERT_TRUE(WaitFor(game_)) << "no game pop-up after the login\n" << Output();

    // Back within two minutes the handle is offered; Done on it still asks
    // for the PIN.
    ASSERT_TRUE(TouchUntil(kChangeGame.x, kChangeGame.y, menu_)) << Output();
    OpenLogin();
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, HandleShown, 10000)) << "the handle is not offered";
    ASSERT_TRUE(TapFor(PadKey('\r', false)));
    ASSERT_TRUE(WaitFor(pinPad_, 10000)) << "Done on the offered handle did not ask for the PIN\n" << Output();
    for (char c : std::string("1234")) ASSERT_TRUE(TapFor(PadKey(c, true)));
    ASSERT_TRUE(TapFor(PadKey('\r', true)));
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
    ToLogin();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TapFor({5 + 72, 108 + 24})) << "NEW PLAYER\n" << Output();
    ASSERT_TRUE(Key("type ann") && Key("Return"));
    ASSERT_TRUE(TapFor({140 + 80, 220 + 60})) << "no gender picker\n" << Output();
    ASSERT_TRUE(Key("type 1990") && Key("Return"));
    // February in the month picker (four a row from 180, 250, 71 apart).
    ASSERT_TRUE(TapFor({180 + 71 + 30, 250 + 20})) << "no month picker\n" << Output();
    // Day 15: third row of seven from (80, 200), rows 51 apart.
    ASSERT_TRUE(TapFor({80 + 30, 200 + 2 * 51 + 20})) << "no day picker\n" << Output();
    // The country stands typed in advance.
    ASSERT_TRUE(Key("Return"));

    const int refusals = Sounds("menunot");
    ASSERT_TRUE(Key("type damnit") && Key("Return"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Sounds("menunot") > refusals; }, 15000)) << "a foul handle passed";
    ASSERT_TRUE(Key("type demo") && Key("Return"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Sounds("menunot") > refusals + 1; }, 15000))
        << "a taken handle passed";
    ASSERT_TRUE(Key("BackSpace BackSpace BackSpace BackSpace") && Key("type newbie") && Key("Return"));
    ASSERT_TRUE(Key("type 4321") && Key("Return") && Key("type 4321") && Key("Return"));

    // The review page: down to the year and change it.
    const Point down = {362 + 30, 420 + 24}, change = {251 + 50, 420 + 24}, done = {433 + 51, 420 + 24};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(TapFor(down)) << "no review page\n" << Output();
    ASSERT_TRUE(TapFor(change));
    ASSERT_TRUE(WaitFor(pinPad_, 10000)) << "the year is not asked again\n" << Output();
    ASSERT_TRUE(Key("type 1985") && Key("Return"));
    ASSERT_TRUE(TapFor(done)) << "no review page after the change\n" << Output();

    // The disclaimer's ACCEPT at (320, 266) of its panel at (0, 160), then
    // the reminders until a touch.
    ASSERT_TRUE(WaitFor(disclaimer_, 15000)) << "no disclaimer\n" << disclaimer_.Differences(shot_) << Output();
    ASSERT_TRUE(Touch(320 + 75, 160 + 266 + 25));
    ASSERT_TRUE(TouchThroughReminders()) << "the new player is not logged in\n" << Output();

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
    ASSERT_TRUE(TapFor(kLayoutKey));
    ASSERT_TRUE(TapFor(LetterKey('D')));
    ASSERT_TRUE(TapFor(LetterKey('E')));
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, HandleShown, 10000)) << "the typed name is not shown";
    // Four idle ticks of ten seconds close the login.
    ASSERT_TRUE(WaitFor(menu_, 70000)) << "the login stayed\n" << Output();
    OpenLogin();
    ASSERT_TRUE(WaitFor(keys_, 10000));
    EXPECT_FALSE(HandleShown(shot_)) << "the typed name came back";
    EXPECT_TRUE(korba_->Running());
}

TEST_F(LoginRun, TheAttractModuleForgetsWhoLoggedInOnTheAttachedKeyboard)
{
    ToLogin();
    if (HasFatalFailure()) return;
    // Small letters arrive as capitals.
    ASSERT_TRUE(Key("type demo") && Key("Return") && Key("type 1234") && Key("Return"));
    ASSERT_TRUE(LoggedIn(1)) << Output();
    ASSERT_TRUE(WaitFor(game_)) << Output();
    ASSERT_TRUE(TouchUntil(kChangeGame.x, kChangeGame.y, menu_)) << Output();
    // A minute without a touch starts the attract module.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Output().find("<<idle>> opened") != std::string::npos; }, 120000))
        << "no attract module\n"
        << Output();
    // One touch at a time, given again only when the module has not closed
    // on it: a touch that comes after it closed lands on the main menu and
    // takes it away.
    const auto closed = [&] { return Output().find("<<idle>> closed") != std::string::npos; };
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            Touch(320, 240);
            return testsupport::WaitFor(closed, 8000);
        },
        40000))
        << "a touch did not end the attract module\n"
        << Output();
    ASSERT_TRUE(WaitFor(mainMenu_, 30000)) << Output();
    ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << Output();
    // Typed on the attached keyboard, the login keeps its first layout:
    // the page itself is what shows it is up.
    OpenLogin();
    ASSERT_TRUE(WaitFor(login_, 10000));
    EXPECT_FALSE(HandleShown(shot_)) << "the handle is still offered after the attract module";
}

} // namespace
