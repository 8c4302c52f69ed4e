// A tournament machine with a large league (10,000 players, 40,000 score
// records laid out by tools/tourneyseed) starts the real korba W under a
// private Xvfb: a player's 60 ms tap on the options button right after the
// main menu stands must be taken, though the ranking trees (a pass over the
// whole score table) are made just then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MenuStart.h"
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
        const std::string seed
            = "KORBA_ROOT=" + root_ + " " + TOURNEYSEED_BIN + " --players 10000 >" + root_ + "/seed.txt 2>&1";
        ASSERT_EQ(std::system(seed.c_str()), 0) << ReadText(root_ + "/seed.txt");
        // The touch calibration as the window modes store it: no first-start
        // calibration stands between the start and the menu.
        testsupport::WriteText(root_ + "/var/config/touch.dat", "1\n0\n1\n0\n");
    }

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

} // namespace
