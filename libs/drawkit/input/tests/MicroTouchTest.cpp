#include <fcntl.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "InputTestEnv.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "WaitFor.h"
#include "kglob.h"

using namespace input_test;

namespace {

using testsupport::WaitFor;

// The bytes waiting to be read on a descriptor.
int Waiting(int fd)
{
    int n = -1;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// A pseudo-terminal stands in for the controller: the core opens the slave
// through the machine root's /dev/twscreen1, the test plays the controller
// on the master side.
class MicroTouch : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        // The controller's line is raw bytes, not a terminal.
        const int s = open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(s, 0);
        termios t{};
        tcgetattr(s, &t);
        cfmakeraw(&t);
        tcsetattr(s, TCSANOW, &t);
        close(s);
        const std::string dev = Root() + "/dev";
        ASSERT_EQ(system(("mkdir -p '" + dev + "'").c_str()), 0);
        unlink((dev + "/twscreen0").c_str());
        unlink((dev + "/twscreen1").c_str());
        ASSERT_EQ(symlink(slave.c_str(), (dev + "/twscreen0").c_str()), 0);
        ASSERT_EQ(symlink(slave.c_str(), (dev + "/twscreen1").c_str()), 0);
        testing::internal::CaptureStdout();
        Open_MicroTouch();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_GE(mtdev1, 0);
        ASSERT_NE(mtdev0, nullptr);
    }
    void TearDown() override
    {
        Close_MicroTouch();
        if (master >= 0) close(master);
    }

    std::string ReadFrame(size_t n)
    {
        std::string got;
        char buf[64];
        while (got.size() < n) {
            const ssize_t r = read(master, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, static_cast<size_t>(r));
        }
        return got;
    }

    int master = -1;
};

} // namespace

TEST_F(MicroTouch, CommandFrameGoesOutAndTheReplyComesBack)
{
    std::string frame;
    std::thread controller([&] {
        frame = ReadFrame(4);
        const char reply[3] = {1, '0', '\r'};
        ASSERT_EQ(write(master, reply, 3), 3);
    });
    unsigned char reply[3] = {};
    testing::internal::CaptureStdout();
    const int written = SendMTTouchCmd("FT", 4, reply);
    const std::string out = testing::internal::GetCapturedStdout();
    controller.join();
    EXPECT_EQ(written, 4);
    EXPECT_EQ(frame,
        std::string("\x01"
                    "FT\r"));
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(reply[1], '0');
    EXPECT_EQ(reply[2], '\r');
    EXPECT_EQ(out, "");
}

TEST_F(MicroTouch, AReplyInPiecesIsGatheredWithinThreeReads)
{
    // The reply's first byte waits before the command goes out; the rest
    // comes only once the reader has taken that byte, so the reply arrives in
    // two reads whatever the load.
    ASSERT_EQ(write(master, "\x01", 1), 1);
    ASSERT_TRUE(WaitFor([] { return Waiting(mtdev1) == 1; }));
    std::thread controller([&] {
        ReadFrame(4);
        WaitFor([] { return Waiting(mtdev1) == 0; }, 10000);
        ASSERT_EQ(write(master, "0\r", 2), 2);
    });
    unsigned char reply[3] = {};
    testing::internal::CaptureStdout();
    SendMTTouchCmd("Z1", 4, reply);
    const std::string out = testing::internal::GetCapturedStdout();
    controller.join();
    EXPECT_EQ(out, "");
    EXPECT_EQ(reply[1], '0');
}

TEST_F(MicroTouch, ShortOrMissingRepliesReportAComErrorAndDoNotHang)
{
    struct Case {
        const char* reply;
        size_t n;
    };
    for (const Case c : {Case{"\x01", 1}, Case{"", 0}}) {
        std::thread controller([&] {
            ReadFrame(4);
            if (c.n) {
                ASSERT_EQ(write(master, c.reply, c.n), static_cast<ssize_t>(c.n));
            }
        });
        unsigned char reply[3] = {};
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        SendMTTouchCmd("RE", 4, reply);
        const std::string out = testing::internal::GetCapturedStdout();
        controller.join();
        EXPECT_EQ(out, "MT Com Error\n") << c.n;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// The calibration waits for the controller's reply to a touch of the cross
// for as long as the operator takes; the cabinet's shutdown does not wait.
// A wait still going long after the request never took it.
TEST_F(MicroTouch, TheWaitForAReplyEndsOnAStopRequest)
{
    // Kept past the test should the wait never end.
    static std::atomic<bool> returned;
    static std::atomic<int> got;
    returned = false;
    got = -1;
    std::thread calibration([&] {
        unsigned char reply[3] = {};
        got = ResponseMTTouchCmd(mtdev1, reply);
        returned = true;
    });
    StopRequest::Make(SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return returned.load(); }, 30000)) << "the wait held the request";
    if (returned) {
        calibration.join();
        EXPECT_EQ(got, 0);
    } else {
        calibration.detach();
    }
    StopRequest::Forget();
    // Without a request it waits for the reply as before.
    std::thread controller([&] {
        ASSERT_EQ(write(master,
                      "\x01"
                      "0\r",
                      3),
            3);
    });
    unsigned char reply[3] = {};
    EXPECT_EQ(ResponseMTTouchCmd(mtdev1, reply), 3);
    controller.join();
}

TEST_F(MicroTouch, GarbageBeyondThreeBytesStaysForTheNextReply)
{
    std::thread controller([&] {
        ReadFrame(4);
        ASSERT_EQ(write(master, "ABCDEF", 6), 6);
    });
    unsigned char reply[4] = {0, 0, 0, 0x55};
    testing::internal::CaptureStdout();
    SendMTTouchCmd("FT", 4, reply);
    testing::internal::GetCapturedStdout();
    controller.join();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "ABC");
    EXPECT_EQ(reply[3], 0x55); // nothing written past the 3 bytes
    EXPECT_EQ(ResponseMTTouchCmdWithin(mtdev1, reply, 1000), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "DEF");
}

TEST_F(MicroTouch, FrameLengthNeverExceedsTheFrame)
{
    std::string frame;
    std::thread controller([&] {
        frame = ReadFrame(4);
        ASSERT_EQ(write(master,
                      "\x01"
                      "0\r",
                      3),
            3);
    });
    unsigned char reply[3];
    testing::internal::CaptureStdout();
    EXPECT_EQ(SendMTTouchCmd("FT", 400, reply), 4);
    testing::internal::GetCapturedStdout();
    controller.join();
    EXPECT_EQ(frame.size(), 4u);
}

TEST_F(MicroTouch, ADriverThatRefusesThePacketRequestKeepsTheLastValues)
{
    KGlob.H2HX = 1234;
    KGlob.H2HY = 4321;
    Get_Multi_Player_Packet(); // a terminal does not know the request
    EXPECT_EQ(KGlob.H2HX, 1234);
    EXPECT_EQ(KGlob.H2HY, 4321);
}

TEST(MicroTouchClosed, MissingDevicesAreReportedAndCommandsDoNothing)
{
    Reset();
    Close_MicroTouch();
    const std::string dev = Root() + "/dev";
    unlink((dev + "/twscreen0").c_str());
    unlink((dev + "/twscreen1").c_str());
    testing::internal::CaptureStdout();
    Open_MicroTouch();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "/dev/twscreen0 device open FAILURE\n/dev/twscreen1 device open FAILURE\n");
    unsigned char reply[3];
    EXPECT_EQ(SendMTTouchCmd("FT", 4, reply), 0);
    Close_MicroTouch();
}

TEST(MicroTouchPacket, DataAreaFillsTheHeadToHeadFields)
{
    uint8_t data[256] = {};
    for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(0x10 + i);
    DecodeMultiPlayerPacket(data, sizeof data);
    EXPECT_EQ(KGlob.H2HPacket[0], 0x1211);
    EXPECT_EQ(KGlob.H2HPacket[4], 0x1A19);
    EXPECT_EQ(KGlob.H2HX, 0x1D1C);
    EXPECT_EQ(KGlob.H2HY, 0x1F1E);
    KGlob.H2HX = 7;
    DecodeMultiPlayerPacket(data, 10); // too short: nothing changes
    EXPECT_EQ(KGlob.H2HX, 7);
}
