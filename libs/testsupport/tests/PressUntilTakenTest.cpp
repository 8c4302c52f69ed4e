// The press helper on a real screen: a press the program read is pressed
// again only where it was not read; a screen that read the press and let
// it fall is a failure there, not a screen that answers at the second try.
#include <gtest/gtest.h>

#include <string>

#include "FrontEndScreens.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"

using namespace testsupport;

namespace {

struct PressCase {
    const char* name;
    int drops;  // first presses the screen drops
    bool taken; // what the helper answers
    const char* why;
};

class PressUntilTakenRun : public ::testing::TestWithParam<PressCase> { };

TEST_P(PressUntilTakenRun, FailsWhereTheProgramReadThePressAndNothingTookIt)
{
    const PressCase& c = GetParam();
    XServer x;
    ASSERT_TRUE(x.Ok());
    char dir[] = "/tmp/korba-press-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const ReportLog report(std::string(dir) + "/report.log");
    const std::string output = std::string(dir) + "/output.txt";
    Program host(x, {PRESS_SCREEN_HOST, "W", std::to_string(c.drops)}, {report.Env()}, output);
    ASSERT_TRUE(host.Started());
    ASSERT_FALSE(report.WaitFor("screen pressscreen stands", 60000).empty()) << ReadText(output);
    std::string why;
    EXPECT_EQ(PressUntilTaken(x, report, 250, 240, 200, "control 1", &why), c.taken) << ReadText(report.Path());
    EXPECT_EQ(why, c.why) << ReadText(report.Path());
    host.Stop();
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Screens, PressUntilTakenRun,
    ::testing::Values(PressCase{"TakesTheFirstPress", 0, true, ""},
        PressCase{"DropsTheFirstPress", 1, false, "the program read the press at 250,240 and nothing took it"}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

} // namespace
