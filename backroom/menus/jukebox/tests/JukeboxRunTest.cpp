// The jukebox category inside the real front end under Xvfb, with the
// simulated jukebox present: the operator setup opened from the cabinet's
// setup input offers the jukebox, its information screen shows the
// revision and hardware texts, its error log one line per entry, and its
// own setup is reached past the warning (the jukebox records the request).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "CategoryRun.h"
#include "WaitFor.h"

namespace {

using namespace category_run;

// Tournaments off, a jukebox: seventh of eight, before the card reader.
const Place kJukebox = MainButton(6), kCardReader = MainButton(7);
// The category's screen: the jukebox's setup, information, error log.
const Place kSetup = CatButton(0), kInformation = CatButton(1), kErrorLog = CatButton(2);
// The information screen: revision and hardware texts, done.
const Box kRevision = {270, 120, 590, 146}, kHardware = {270, 160, 590, 186};
const Place kDone = {270 + 60, 260 + 10}, kDoneEdge = {270 + 6, 260 + 20};
// The error log: one line of text each, 23 apart from (20, 84).
Box LogLine(int i)
{
    return {20, 84 + 23 * i, 620, 106 + 23 * i};
}

class JukeboxRun : public CategoryRun {
protected:
    JukeboxRun() : CategoryRun("korba-jukebox") { }
};

TEST_F(JukeboxRun, TheSetupShowsTheJukeboxsInformationAndLogAndReachesItsOwnSetup)
{
    std::ofstream(root_ + "/var/config/melvex.ctl")
        << "visible 0\nrevision 7\nhardware 2\nlog DISC TRAY JAMMED\nlog VOLUME KNOB LOOSE\nlog DOOR OPEN\n";
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;
    const std::string cabctl = std::string(KORBA_SOURCE_DIR) + "/tools/cabctl -r '" + root_ + "' ";
    ASSERT_EQ(0, std::system((cabctl + "setup 1").c_str()));
    ASSERT_TRUE(WaitShown(kCardReader, button_, true, 30000)) << "no eighth category\n" << Said();
    ASSERT_EQ(0, std::system((cabctl + "setup 0").c_str()));
    ASSERT_TRUE(TouchUntil(kJukebox, kCatEdge, button_)) << Said();

    ASSERT_TRUE(TouchUntil(kInformation, kDoneEdge, frameButton_)) << "no information\n" << Said();
    EXPECT_TRUE(WaitText(kRevision)) << "no revision";
    EXPECT_TRUE(WaitText(kHardware)) << "no hardware type";
    ASSERT_TRUE(TouchUntil(kDone, kCatEdge, button_));

    ASSERT_TRUE(TouchUntil(kErrorLog, kCatEdge, button_, false));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(WaitText(LogLine(i))) << "log line " << i;
    EXPECT_TRUE(WaitText(LogLine(3), false)) << "a line past the log";
    ASSERT_TRUE(TouchUntil(kBack, kCatEdge, button_));

    // The warning first; yes hands the screen to the jukebox and comes back.
    ASSERT_TRUE(TouchUntil(kSetup, kYesEdge, yes_)) << "no warning";
    ASSERT_TRUE(TouchUntil(kYes, kYesEdge, yes_, false));
    const std::string calls = root_ + "/var/config/melvex.log";
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return testsupport::Count(testsupport::ReadText(calls), "backroom") == 1; }, 30000))
        << testsupport::ReadText(calls);
    ASSERT_TRUE(WaitShown(kCatEdge, button_)) << "the category's screen did not come back";

    ExitOperatorMenus(false);
    EXPECT_TRUE(WaitForBackdrop(mainMenu_, 30000)) << "the player menus did not come back\n" << Said();
}

} // namespace
