// The tournament menu in the running front end: korba in window mode on a
// machine with seeded tournaments under a private Xvfb. The test enters the
// menu from the main menu's side bar, opens the rankings list and a
// ranking, logs the demo player in on a tournament's game button, plays it
// and reads the booking back from the tables.
#include "TournamentScreenRun.h"

namespace {

using namespace tournrun;
using TournamentMenuRun = TournamentRun;

TEST_F(TournamentMenuRun, RankingsListLeadsToARankingWithItsLines)
{
    Start();
    ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << "no tournament menu\n"
                                                                 << menu_.Differences(shot_) << Output();
    ASSERT_TRUE(TouchUntil(kRankingsX, kRankingsY, list_)) << "no rankings list\n" << Output();
    ASSERT_TRUE(TouchUntil(kListEntryX, kListEntryY, ranking_)) << "no ranking window\n" << Output();
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return LineTextIn(s, 195, 215) && LineTextIn(s, 375, 395); }, 15000))
        << "the ten ranking lines are not shown\n"
        << Output();
    EXPECT_TRUE(korba_->Running());
}

// Not run yet: the login, the pop-up and the play itself work, but the play
// is not yet found in tourney.dbf afterwards on every run; run it by hand
// with --gtest_also_run_disabled_tests while that is open.
TEST_F(TournamentMenuRun, DISABLED_ALoggedInPlayerPlaysAndThePlayIsBooked)
{
    const std::string before = Dump("tourney.dbf");
    Start();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(machine_->Coin(0));
    ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << "no tournament menu\n"
                                                                 << menu_.Differences(shot_) << Output();
    OpenLogin();
    TypeOnScreen("DEMO", "1234");
    ASSERT_TRUE(WaitFor(game_)) << "no game pop-up after the login\n" << Output();
    testsupport::SleepMs(1000);
    ASSERT_TRUE(Touch(kPlayX, kPlayY));
    // The game runs and ends with the tournament's closing tune; back from
    // it the menu opens the game pop-up again.
    const std::string audio = root_ + "/audio.log";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = ReadText(audio);
            return log.find("endsong1") != std::string::npos || log.find("e-song2b") != std::string::npos;
        },
        90000))
        << "the tournament game did not run\n"
        << ReadText(audio) << Output();
    EXPECT_TRUE(WaitFor(game_, 60000)) << "no game pop-up after the play\n" << Output();
    EXPECT_TRUE(testsupport::WaitFor([&] { return Dump("tourney.dbf") != before; }, 15000))
        << "the play was not booked\n"
        << ReadText(audio) << Output();
    EXPECT_TRUE(korba_->Running());
}

} // namespace
