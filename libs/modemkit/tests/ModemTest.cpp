// The simulated dial-up line against a listener on loopback, driven the way
// the tournament client drives a modem: configure, start, poll the states.
#include "modemkit.h"
#include "TempMachineRoot.h"
#include "LoopbackPorts.h"
#include "WaitFor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::WaitFor;

using Listener = testsupport::LoopbackListener;

// Drives the library through its public calls, with profiles written under a temporary machine
// root and listeners on loopback as the far end. A test usually writes a profile, configures,
// starts, and then polls with WaitFor, since the line changes only inside the state calls. The
// modem is one object for the whole process, so the line is hung up both before and after each
// test; that closes the call but keeps the last accepted profile.
class ModemkitLine : public testing::Test {
protected:
    testsupport::TempMachineRoot machine{"modemkit-test"};
    // Must stay below machine: members are built in order of declaration, and this one refers into
    // it.
    const std::string& root = machine.Path();
    void SetUp() override
    {
        ASSERT_TRUE(machine.Ok());
        ASSERT_EQ(system(("mkdir -p '" + root + "/etc/ppp/peers'").c_str()), 0);
        PPP_Stop();
    }
    void TearDown() override { PPP_Stop(); }
    void Profile(const std::string& text, const std::string& name = "Ralvo")
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before PPP_Config reads it. Writing again replaces the old text.
        std::ofstream(root + "/etc/ppp/peers/" + name) << text;
    }
    void ProfileFor(int port) { Profile("# the line\nline 127.0.0.1:" + std::to_string(port) + "\n"); }
};

} // namespace

TEST_F(ModemkitLine, ProfileIsCheckedBeforeAnyDial)
{
    // No profile file has been written yet, hence 15 and not 16.
    EXPECT_EQ(PPP_Config("Ralvo"), 15);
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"", 16},
        {"speed 9600\n", 16},
        {"line 127.0.0.1\n", 16},
        {"line 127.0.0.1:0\n", 16},
        {"line 127.0.0.1:70000\n", 16},
        {"line 127.0.0.1:80x\n", 16},
        {"line server.example:80\n", 16},
        {"line 127.0.0.1:5300\n", 0},
        {"# comment\n\nline 127.0.0.1:5300 extra\n", 0},
    };
    // Each refusal prints a line to stderr; capturing keeps the expected ones out of the test
    // output.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        Profile(c.text);
        EXPECT_EQ(PPP_Config("Ralvo"), c.code) << c.text;
    }
    // Names that could leave the profile folder are refused outright.
    Profile("line 127.0.0.1:5300\n", "ok_name-1");
    EXPECT_EQ(PPP_Config("ok_name-1"), 0);
    // The last name has 33 characters, one more than the limit of 32.
    for (const char* bad : {"", "../Ralvo", "peers/Ralvo", "Ral vo", "abcdefghijabcdefghijabcdefghijabc"})
        EXPECT_EQ(PPP_Config(bad), 16) << bad;
    EXPECT_EQ(PPP_Config(nullptr), 16);
    testing::internal::GetCapturedStderr();
    // A failed configuration leaves nothing to start.
    EXPECT_EQ(PPP_Start("Ralvo"), 40);
}

TEST_F(ModemkitLine, NothingStartedReportsIdle)
{
    EXPECT_EQ(PPP_Is_Dialing(), 0);
    EXPECT_EQ(PPP_Is_Online(), 41);
    errno = 0;
    EXPECT_EQ(PPP_Is_Up(), -1);
    EXPECT_EQ(errno, ENOTCONN);
    EXPECT_EQ(PPP_Start("Ralvo"), 40);
}

TEST_F(ModemkitLine, DialReportsItsStatesInOrderThenHangsUp)
{
    // Nobody has to accept for the line to come up: the kernel completes the connection while it
    // waits in the listener's queue.
    Listener l;
    ProfileFor(l.port);
    ASSERT_EQ(PPP_Config("Ralvo"), 0);
    EXPECT_EQ(PPP_Start("Other"), 40);
    ASSERT_EQ(PPP_Start("Ralvo"), 0);
    EXPECT_EQ(PPP_Start("Ralvo"), 42);

    // The client's loop: dialling until connected, online, then up.
    std::vector<int> seen;
    int online = 0;
    ASSERT_TRUE(WaitFor([&] {
        // On loopback the first poll may already find the line connected, so the check below
        // allows 21 but does not demand it.
        int d = PPP_Is_Dialing();
        if (seen.empty() || seen.back() != d) seen.push_back(d);
        online = PPP_Is_Online();
        return online != 0;
    }));
    EXPECT_EQ(online, 20);
    ASSERT_FALSE(seen.empty());
    for (size_t i = 0; i < seen.size(); i++) EXPECT_TRUE(seen[i] == 21 || seen[i] == 20) << seen[i];
    EXPECT_EQ(PPP_Is_Dialing(), 20);
    EXPECT_EQ(PPP_Is_Up(), 0);

    // The far end answers and hangs up: the line is lost, not "not yet".
    int far = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(far, 0);
    EXPECT_EQ(PPP_Is_Up(), 0);
    close(far);
    int up = 0;
    // The close takes a moment to reach the machine's socket, so the state is polled, not read
    // once.
    ASSERT_TRUE(WaitFor([&] { return (up = PPP_Is_Up()) != 0; }));
    EXPECT_EQ(up, -1);
    EXPECT_EQ(errno, ENOLINK);
    int code = PPP_Is_Online();
    // Any failure code inside the table will do here; the test does not tie a lost line to one
    // number.
    EXPECT_NE(code, 0);
    EXPECT_NE(code, 20);
    EXPECT_LT(code, NET_ERROR_COUNT);

    EXPECT_EQ(PPP_Stop(), 0);
    EXPECT_EQ(PPP_Is_Dialing(), 0);
    // After a hang-up the same profile dials again.
    ASSERT_EQ(PPP_Start("Ralvo"), 0);
    ASSERT_TRUE(WaitFor([&] { return PPP_Is_Online() != 0; }));
    EXPECT_EQ(PPP_Is_Online(), 20);
}

// Nobody reads what the far end says on the line: a hang-up behind such
// bytes, in order or with a reset, is still a lost line.
TEST_F(ModemkitLine, HangUpBehindUnreadBytesIsALostLine)
{
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        Listener l;
        // Each round has its own listener, so the profile is written and configured again for its
        // port.
        ProfileFor(l.port);
        ASSERT_EQ(PPP_Config("Ralvo"), 0);
        ASSERT_EQ(PPP_Start("Ralvo"), 0);
        ASSERT_TRUE(WaitFor([] { return PPP_Is_Online() != 0; }));
        ASSERT_EQ(PPP_Is_Up(), 0);
        int far = accept(l.fd, nullptr, nullptr);
        ASSERT_GE(far, 0);
        // No state call runs between this send and the close, so the 14 bytes are still unread
        // when the hang-up arrives.
        ASSERT_EQ(send(far, "CONNECT 9600\r\n", 14, MSG_NOSIGNAL), 14);
        if (reset) {
            // Lingering switched on with zero seconds makes close send a reset instead of an
            // orderly end.
            linger off = {1, 0};
            setsockopt(far, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        }
        close(far);
        ASSERT_TRUE(WaitFor([] { return PPP_Is_Up() != 0; })) << "the line still reads as up";
        EXPECT_EQ(errno, ENOLINK);
        EXPECT_NE(PPP_Is_Online(), 20);
        // Without this, a line still up after a failed check would make the next round's PPP_Start
        // answer 42.
        PPP_Stop();
    }
}

TEST_F(ModemkitLine, DialToNobodyFailsWithoutHanging)
{
    int port;
    {
        // Lends a port number that was free a moment ago; the inner scope ends the listener before
        // the dial, so the call is refused.
        Listener gone;
        port = gone.port;
    }
    ProfileFor(port);
    ASSERT_EQ(PPP_Config("Ralvo"), 0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PPP_Start("Ralvo"), 0);
    int d = 21;
    ASSERT_TRUE(WaitFor([&] { return (d = PPP_Is_Dialing()) != 21; }));
    EXPECT_EQ(d, 4) << net_error[d];
    EXPECT_EQ(PPP_Is_Online(), 4);
    EXPECT_EQ(PPP_Is_Up(), -1);
    EXPECT_EQ(errno, ENOLINK);
    // Two seconds is far below the 30000 ms dial limit, so a pass shows that the refusal ended the
    // call and not the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A failed call may be started again without a hang-up first.
    EXPECT_EQ(PPP_Start("Ralvo"), 0);
}

TEST(ModemkitMessages, EveryCodeHasAText)
{
    for (int i = 0; i < NET_ERROR_COUNT; i++) {
        // An array with too few texts compiles and is filled up with null pointers, which this
        // catches.
        ASSERT_NE(net_error[i], nullptr) << i;
        EXPECT_GT(strlen(net_error[i]), 0u) << i;
    }
    // Fixed points against shifted rows: with one row lost above them, "DIALING" would stand at
    // 20.
    EXPECT_STREQ(net_error[20], "CONNECTED");
    EXPECT_STREQ(net_error[21], "DIALING");
    EXPECT_STREQ(net_error[4], "NO CARRIER");
}
