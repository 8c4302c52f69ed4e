// A tournament machine with a large league (10,000 players, 40,000 score
// records laid out by tools/tourneyseed) starts the real korba W under a
// private Xvfb: a player's 60 ms tap on the options button right after the
// main menu stands must be taken, though the ranking trees (a pass over the
// whole score table) are made just then. With 100,000 players a tap on
// TOURNAMENT then must show at once that it was taken (the door pressed and
// the loading sign) while the tournament menu waits for the trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MenuStart.h"
#include "PicturePixels.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using testsupport::ReadText;

class LeagueStartRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TestMachine("korba-league-start"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
        const std::string seed = "KORBA_ROOT=" + root_ + " " + TOURNEYSEED_BIN + " --players "
            + std::to_string(Players()) + " >" + root_ + "/seed.txt 2>&1";
        ASSERT_EQ(std::system(seed.c_str()), 0) << ReadText(root_ + "/seed.txt");
        // The touch calibration as the window modes store it: no first-start
        // calibration stands between the start and the menu.
        testsupport::WriteText(root_ + "/var/config/touch.dat", "1\n0\n1\n0\n");
    }

    virtual int Players() const { return 10000; }

    void TearDown() override
    {
        korba_.reset();
        x_.reset();
        machine_.reset();
    }

    std::string Report() const { return root_ + "/report.log"; }
    std::string Log() const { return ReadText(root_ + "/output.txt"); }

    void Start()
    {
        std::remove(Report().c_str());
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            "ASAN_OPTIONS=detect_leaks=0", "KORBA_REPORT=" + Report()};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
    }

    std::unique_ptr<testsupport::TestMachine> machine_;
    std::unique_ptr<testsupport::XServer> x_;
    std::unique_ptr<testsupport::Program> korba_;
    std::string root_;
};

// The options button of the main menu (MenuLayout's first left-bar button).
constexpr int kOptionsX = 62, kOptionsY = 83;

TEST_F(LeagueStartRun, ATapRightAfterTheMenuStandsIsTaken)
{
    Start();
    // One tap only: a tap the program missed is not tried again.
    const testsupport::FirstTapTimes t
        = testsupport::TapOnceTheMenuStands(*x_, *korba_, Report(), kOptionsX, kOptionsY, 60, 5000, 1, 5000);
    ASSERT_GE(t.stands, 0) << "the main menu never stood\n" << Log();
    ASSERT_EQ(t.taps, 1);
    EXPECT_GE(t.taken, 0) << "the tap right after the menu stood was lost\n" << Log();
    testsupport::ReportLog report(Report());
    EXPECT_NE(report.Find("taken by OptionsButton"), "") << "the options button took it: " << ReadText(Report());
}

// The largest league the seeder lays out: its ranking trees take seconds.
class BigLeagueStartRun : public LeagueStartRun {
protected:
    int Players() const override { return 100000; }
};

// The main menu's right side bar (out at 532, 138) holds the tournament door
// at (13, 11), 96 x 80.
constexpr int kDoorX = 532 + 13, kDoorY = 138 + 11;
constexpr int kTournamentX = kDoorX + 48, kTournamentY = kDoorY + 40;

// A pressed button without a highlight picture of its own shows its picture
// brightened: each channel times 450/256, at most full.
uint16_t Brightened565(uint16_t v)
{
    const int r = std::min(31, (v >> 11) * 450 / 256);
    const int g = std::min(63, ((v >> 5) & 63) * 450 / 256);
    const int b = std::min(31, (v & 31) * 450 / 256);
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

TEST_F(BigLeagueStartRun, ATapOnTournamentShowsAtOnceThatItWasTakenThenTheTournamentMenu)
{
    // The installed pictures are read before the start, which converts them:
    // the loading sign stands in the middle of the screen, 220 x 64.
    const std::string art = root_ + "/usr/local/share/orvel/menugraphics/main/";
    testsupport::PicturePoints sign;
    sign.Add(art + "miniloading.pcx", 110, 10, 320 - 110 + 110, 240 - 32 + 10);
    sign.Add(art + "miniloading.pcx", 20, 32, 320 - 110 + 20, 240 - 32 + 32);
    // The door's mid tones, which its brightening does not saturate: at rest
    // and pressed.
    testsupport::PicturePoints rest, pressed;
    for (const auto& p : std::vector<std::pair<int, int>>{{48, 40}, {30, 60}, {48, 70}}) {
        const std::string door = art + "buttons/ralvosmal.pcx";
        rest.Add(door, p.first, p.second, kDoorX + p.first, kDoorY + p.second);
        pressed.screen.push_back({kDoorX + p.first, kDoorY + p.second});
        pressed.values.push_back(Brightened565(rest.values.back()));
    }
    for (size_t i = 0; i < rest.values.size(); ++i)
        ASSERT_FALSE(testsupport::Near565(rest.values[i], pressed.values[i])) << "a point the brightening keeps";
    Start();
    const testsupport::FirstTapTimes t
        = testsupport::TapOnceTheMenuStands(*x_, *korba_, Report(), kTournamentX, kTournamentY, 60, 5000, 1, 5000);
    ASSERT_GE(t.stands, 0) << "the main menu never stood\n" << Log();
    ASSERT_GE(t.taken, 0) << "the tap on TOURNAMENT right after the menu stood was lost\n" << Log();
    testsupport::ReportLog report(Report());
    ASSERT_NE(report.WaitFor("wait shown for tournmenu", 10000), "")
        << "no wait shown after the tap: " << ReadText(Report());
    // The trees of 100,000 players still take seconds: what the screen shows
    // now is the wait.
    testsupport::Screenshot shot;
    ASSERT_TRUE(shot.Take(*x_));
    const bool waiting = report.IndexOf("screen tournmenu stands") == std::string::npos;
    ASSERT_NE(report.WaitFor("screen tournmenu stands", 120000), "") << "no tournament menu: " << Log();
    const size_t taken = report.IndexOf("taken by RALVOButton");
    const size_t shown = report.IndexOf("wait shown for tournmenu");
    const size_t stands = report.IndexOf("screen tournmenu stands");
    ASSERT_NE(taken, std::string::npos) << "the tournament door did not take the tap: " << ReadText(Report());
    EXPECT_LT(taken, shown);
    EXPECT_LT(shown, stands);
    ASSERT_TRUE(waiting) << "the tournament menu stood before the wait could be seen";
    // The loading sign is shown beside the door, which stands pressed.
    EXPECT_TRUE(sign.Shown(shot)) << sign.Differences(shot);
    EXPECT_TRUE(pressed.Shown(shot)) << "the door is not seen pressed:\n"
                                     << pressed.Differences(shot) << "its rest face "
                                     << (rest.Shown(shot) ? "is shown" : "is not shown either");
}

} // namespace
