// The touch calibration on a real screen: the calibration host runs on a
// freshly laid out machine in window mode under a private Xvfb and is
// touched through the X pointer, which in window mode reports screen pixels.
// The host's program report says which screen stands, which touch each took
// and where the cross-hair followed the pointer: a check that a touch did
// nothing waits for the line that shows the screen saw it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestMachine.h"
#include "WaitFor.h"
#include "TestFiles.h"

namespace {

using testsupport::Exists;
using testsupport::ReadText;

using testsupport::Press;

class CalibrationScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.reset(new testsupport::TestMachine("korba-calibscreen"));
        ASSERT_TRUE(machine->Ok());
        server.reset(new testsupport::XServer());
        ASSERT_TRUE(server->Ok());
        output = machine->Root() + "/host.out";
        touchFile = machine->Root() + "/var/config/touch.dat";
        remove(touchFile.c_str());
        report = testsupport::ReportLog(machine->Root() + "/report.log");
    }

    // Starts the host on `what` and waits until the screen `stands` says it
    // stands (none: until the host has started).
    void Start(const std::string& what, const char* stands)
    {
        host.reset(new testsupport::Program(
            *server, {CALIBRATION_HOST, what, "W"}, {"KORBA_ROOT=" + machine->Root(), report.Env()}, output));
        ASSERT_TRUE(host->Started());
        ASSERT_TRUE(testsupport::WaitFor([&] { return ReadText(output).find("started") != std::string::npos; }, 60000))
            << ReadText(output);
        if (stands != nullptr) {
            ASSERT_TRUE(Says(std::string("screen ") + stands + " stands", 20000, 0));
        }
    }

    // Waits until a report line at or after `from` holds `text`.
    bool Says(const std::string& text, int ms, size_t from)
    {
        if (!report.WaitFor(text, ms, from).empty()) return true;
        ADD_FAILURE() << "no \"" << text << "\" in the report:\n"
                      << ReadText(report.Path()) << "--- output\n"
                      << ReadText(output);
        return false;
    }

    // A touch the screen takes without ending: it says so, and is still
    // running after it.
    void TouchTakenAndRunning(int x, int y, int ms, const std::string& taken)
    {
        const size_t mark = report.Mark();
        ASSERT_TRUE(Press(*server, x, y, ms));
        ASSERT_TRUE(Says(taken, 10000, mark));
        EXPECT_TRUE(host->Running());
        EXPECT_EQ("", report.Find("calibration.exit", mark)) << "the touch at " << x << "," << y << " ended it";
    }

    // The pointer moved, untouched: the cross-hair follows it there, and the
    // screen goes on.
    void FollowedAndRunning(int x, int y, const std::string& followed)
    {
        const size_t mark = report.Mark();
        ASSERT_TRUE(testsupport::MovePointer(*server, x, y));
        ASSERT_TRUE(Says(followed, 10000, mark));
        EXPECT_TRUE(host->Running());
        EXPECT_EQ("", report.Find("calibration.exit", mark)) << "the pointer at " << x << "," << y << " ended it";
    }

    bool MakeDevFolder() { return mkdir((machine->Root() + "/dev").c_str(), 0755) == 0 || errno == EEXIST; }

    std::unique_ptr<testsupport::TestMachine> machine;
    std::unique_ptr<testsupport::XServer> server;
    std::unique_ptr<testsupport::Program> host;
    std::string output, touchFile;
    testsupport::ReportLog report{""};
};

TEST_F(CalibrationScreen, TwoLongTouchesCalibrateAndTheExitCornerEndsTheTest)
{
    Start("calibrate", "calibration.target1");
    if (HasFatalFailure()) return;
    EXPECT_NE(std::string::npos, ReadText(output).find("ELO_Calibrate!!"));

    // A short touch anywhere is a slip: it must not be taken for target A,
    // so the touch that target A takes is the long one after it. Target A is
    // at (80, 420), B at (560, 60); both are touched a little off, right and
    // down by (4, 3) and (6, 1).
    ASSERT_TRUE(Press(*server, 300, 300, 100));
    ASSERT_TRUE(Press(*server, 84, 423, 1500));
    ASSERT_TRUE(Says("taken by calibration.target1", 10000, 0));
    EXPECT_EQ("touch 84,423 taken by calibration.target1", report.Find("taken by calibration.target1"));
    // Nothing is stored before the second target.
    ASSERT_TRUE(Says("screen calibration.target2 stands", 10000, 0));
    EXPECT_FALSE(Exists(touchFile));
    ASSERT_TRUE(Press(*server, 566, 61, 1500));
    ASSERT_TRUE(testsupport::WaitFor([&] { return Exists(touchFile); }, 10000));
    EXPECT_EQ("touch 566,61 taken by calibration.target2", report.Find("taken by calibration.target2"));
    // Slopes 1 (the pointer already reports pixels), offsets the mean
    // displacement: (4 + 6) / 2 and (3 + 1) / 2.
    EXPECT_EQ("1\n5\n1\n2\n", ReadText(touchFile));

    // The test screen runs until the exit corner is touched: the pointer
    // passing over it untouched is no answer. The cross-hair stands where
    // the new calibration puts the pointer: 5 left and 2 up.
    ASSERT_TRUE(Says("screen calibration.cursor stands", 10000, 0));
    FollowedAndRunning(300, 300, "pointer 295,298 followed by calibration.cursor");
    TouchTakenAndRunning(560, 30, 200, "touch 555,28 taken by calibration.cursor");
    FollowedAndRunning(638, 4, "pointer 633,2 followed by calibration.cursor");
    // Right of x 570 and above the button's height + 15, though outside the
    // button picture (570..629, 15..54) itself.
    ASSERT_TRUE(Press(*server, 638, 4, 200));
    EXPECT_EQ(0, host->Wait(15000));
    const std::string out = ReadText(output);
    EXPECT_NE(std::string::npos, out.find("done result=0")) << out;
    // The driver took the new values at once.
    EXPECT_NE(std::string::npos, out.find("calibration=1 5 1 2")) << out;
}

TEST_F(CalibrationScreen, TheTouchTestEndsOnlyOnTheExitButton)
{
    Start("test", "touchtest");
    if (HasFatalFailure()) return;
    // In window mode a touch is read from the pointer's state as it stands,
    // so every touch is held a little longer than one sample.
    TouchTakenAndRunning(300, 300, 200, "touch 300,300 taken by touchtest");
    ASSERT_TRUE(Press(*server, 600, 30, 200));
    EXPECT_EQ(0, host->Wait(15000));
    EXPECT_NE(std::string::npos, ReadText(output).find("done result=0"));
    EXPECT_FALSE(Exists(touchFile));
}

// A stop request ends the calibration and the touch test wherever they wait
// (for a target, or on the test's cross-hair), and an unfinished calibration
// is not stored.
TEST_F(CalibrationScreen, AStopRequestEndsTheCalibrationAndTheTouchTest)
{
    for (const char* what : {"calibrate", "test"}) {
        SCOPED_TRACE(what);
        // The last run's "started" must not answer for this one.
        std::remove(output.c_str());
        std::remove(report.Path().c_str());
        Start(what, std::string(what) == "test" ? "touchtest" : "calibration.target1");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(host->Signal(SIGTERM));
        EXPECT_EQ(0, host->Wait(15000)) << ReadText(output);
        EXPECT_NE(std::string::npos, ReadText(output).find("done result=0")) << ReadText(output);
        EXPECT_FALSE(Exists(touchFile));
        host.reset();
    }
}

// A MicroTouch controller played by the test through a pseudo-terminal: the
// machine's /dev/twscreen1 names the terminal's slave side, in raw mode.
class FakeController {
public:
    explicit FakeController(const std::string& devicePath)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (!name) return;
        slave_ = open(name, O_RDWR | O_NOCTTY);
        if (slave_ < 0) return;
        termios t;
        if (tcgetattr(slave_, &t) != 0) return;
        cfmakeraw(&t);
        if (tcsetattr(slave_, TCSANOW, &t) != 0) return;
        ok_ = symlink(name, devicePath.c_str()) == 0;
    }
    ~FakeController()
    {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    bool Ok() const { return ok_; }

    // What the front end sent within ms milliseconds.
    std::string Received(size_t want, int ms)
    {
        std::string got;
        while (got.size() < want) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) break;
            char buf[64];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    bool Reply(const std::string& bytes) { return write(master_, bytes.data(), bytes.size()) == ssize_t(bytes.size()); }
    // The bytes replied that the front end has not read yet.
    int Unread() const
    {
        int n = -1;
        return ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    bool ok_ = false;
};

TEST_F(CalibrationScreen, AMicroTouchControllerCalibratesItselfOnTwoTouches)
{
    std::ofstream(machine->Root() + "/var/config/hardware.cfg") << "board: pc\ntouch: microtouch\n";
    ASSERT_TRUE(MakeDevFolder());
    std::ofstream(machine->Root() + "/dev/twscreen0").flush();
    FakeController controller(machine->Root() + "/dev/twscreen1");
    ASSERT_TRUE(controller.Ok());

    Start("calibrate", nullptr);
    if (HasFatalFailure()) return;
    EXPECT_EQ(std::string::npos, ReadText(output).find("ELO_Calibrate!!"));
    // The calibrate command, then the controller's acknowledgement.
    EXPECT_EQ(std::string("\x01"
                          "CX\r"),
        controller.Received(4, 10000));
    ASSERT_TRUE(controller.Reply("\x01"
                                 "0\r"));
    ASSERT_TRUE(Says("screen calibration.target1 stands", 10000, 0));
    // Until the controller reports both targets touched, the test screen
    // does not come: its exit button does nothing yet, then or later.
    ASSERT_TRUE(Press(*server, 600, 30, 200));
    ASSERT_TRUE(controller.Reply("\x01"
                                 "1\r")); // target A touched
    ASSERT_TRUE(Says("screen calibration.target2 stands", 10000, 0));
    EXPECT_TRUE(host->Running());
    EXPECT_EQ("", report.Find("screen calibration.cursor stands")) << "the test screen came before target B";
    ASSERT_TRUE(controller.Reply("\x01"
                                 "2\r")); // target B touched
    ASSERT_TRUE(Says("screen calibration.cursor stands", 10000, 0));
    EXPECT_EQ(0, controller.Unread()) << "the test screen came without reading target B's report";
    TouchTakenAndRunning(300, 300, 200, "touch 300,300 taken by calibration.cursor");
    ASSERT_TRUE(Press(*server, 600, 30, 200));
    EXPECT_EQ(0, host->Wait(15000));
    const std::string out = ReadText(output);
    EXPECT_NE(std::string::npos, out.find("done result=0")) << out;
    EXPECT_EQ(std::string::npos, out.find("MT Com Error")) << out;
    // The controller keeps its calibration itself: no file is written.
    EXPECT_FALSE(Exists(touchFile));
}

} // namespace
