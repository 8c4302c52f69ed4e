// The link's pieces: the interface table of a machine root, broadcasts
// between machines on loopback, the game connections and discovery.
#include "wirekit.h"
#include "LoopbackPorts.h"
#include "MachineRoot.h"
#include "TempMachineRoot.h"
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
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const uint32_t BCAST = 0x7FFFFFFF; // 127.255.255.255

uint32_t Addr(const char* text)
{
    return WirekitParseAddress(text);
}

using testsupport::WaitFor;

using testsupport::FreeUdpPort;

class WirekitMachine : public testing::Test {
protected:
    testsupport::TempMachineRoot machine{"wirekit-test"};
    // Refers into machine, so machine has to be declared first to be constructed by then.
    const std::string& root = machine.Path();
    void SetUp() override
    {
        ASSERT_TRUE(machine.Ok());
        ASSERT_TRUE(MakeFolders(root + "/var/config"));
        // The address is a process-wide global that other tests also set, so each test here starts
        // from "link down".
        g_IPAddr_me = 0;
    }
    // Deletes the global link objects, so the next test does not inherit their open sockets.
    void TearDown() override { StopNetwork(); }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next lookup reads it.
    void WriteTable(const std::string& text) { std::ofstream(root + "/var/config/netif.cfg") << text; }
    std::string ReadTable()
    {
        std::ifstream f(root + "/var/config/netif.cfg");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

} // namespace

TEST(WirekitAddresses, ParseAndPrint)
{
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"127.0.0.1", 0x7F000001},
        {"10.1.2.250", 0x0A0102FA},
        {"255.255.255.255", 0xFFFFFFFF},
        {"256.0.0.1", 0},
        {"1.2.3", 0},
        {"1.2.3.4x", 0},
        {"", 0},
        {"a.b.c.d", 0},
        {"1.2.3.4.5", 0},
    };
    // 0 stands for a refused text, so those rows check parsing alone; the valid ones are also
    // printed back and must give the same text.
    for (const Case& c : cases) {
        EXPECT_EQ(WirekitParseAddress(c.text), c.value) << c.text;
        if (c.value) {
            EXPECT_EQ(WirekitAddressText(c.value), c.text);
        }
    }
    EXPECT_EQ(WirekitParseAddress(nullptr), 0u);
}

TEST_F(WirekitMachine, InterfaceTableReadsAndSetsOnlyTheMachinesFile)
{
    WriteTable("# the link\n"
               "eth0 127.0.0.40 127.255.255.255\n"
               "broken line\n"
               "eth1 300.0.0.1 127.255.255.255\n"
               "eth0:0 127.0.0.41 127.255.255.255\n");
    CNetworkInterfaces ni;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ni.GetAddress("eth0"), Addr("127.0.0.40"));
    std::string complaints = testing::internal::GetCapturedStderr();
    // Lines are numbered from 1 with the comment line counted, so "broken line" is 3 and the eth1
    // line, with 300 as an octet, is 4.
    EXPECT_NE(complaints.find("line 3"), std::string::npos);
    EXPECT_NE(complaints.find("line 4"), std::string::npos);
    EXPECT_EQ(ni.GetBroadcast("eth0:0"), BCAST);
    EXPECT_EQ(ni.GetAddress("eth1"), 0u);
    EXPECT_EQ(ni.GetAddress("wlan0"), 0u);
    EXPECT_EQ(ni.GetAddress(nullptr), 0u);

    // The two bad lines are still in the table and may be complained about again; capturing keeps
    // that out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ni.SetAddress("eth0:0", Addr("127.0.0.99")));
    EXPECT_EQ(ni.GetAddress("eth0:0"), Addr("127.0.0.99"));
    // Changing an address keeps the broadcast from the file, and the line for eth0 must come
    // through the rewrite untouched.
    EXPECT_EQ(ni.GetBroadcast("eth0:0"), BCAST);
    EXPECT_EQ(ni.GetAddress("eth0"), Addr("127.0.0.40"));
    // A new interface gets its network's broadcast.
    EXPECT_TRUE(ni.SetAddress("eth2", Addr("10.0.0.5")));
    EXPECT_EQ(ni.GetBroadcast("eth2"), Addr("10.0.0.255"));
    testing::internal::GetCapturedStderr();
    // Names that would break the table's lines are refused.
    for (const char* bad : {"", "eth 0", "eth0\n", "#eth0", "a-name-far-longer-than-an-interface-name"})
        EXPECT_FALSE(ni.SetAddress(bad, Addr("127.0.0.9"))) << bad;
    // GetAddress answers 0 for an interface that is not in the table, so 0 cannot be stored as an
    // address.
    EXPECT_FALSE(ni.SetAddress("eth3", 0));
    EXPECT_EQ(ReadTable().find("eth 0"), std::string::npos);
}

// A missing table and a null pointer must both end as "down", with no link object left behind and
// no address set.
TEST_F(WirekitMachine, InitNetworkDownWithoutTable)
{
    CNetworkInterfaces ni;
    EXPECT_EQ(InitNetwork(&ni), 0);
    EXPECT_EQ(InitNetwork(nullptr), 0);
    EXPECT_EQ(g_pSystemSocket, nullptr);
    EXPECT_EQ(g_pCBcast_challenge, nullptr);
    EXPECT_EQ(g_pCConnects_game, nullptr);
    EXPECT_EQ(g_IPAddr_me, 0u);
}

TEST_F(WirekitMachine, InitNetworkUpMakesTheLinkAlias)
{
    WriteTable("eth0 127.0.0.50 127.255.255.255\n");
    CNetworkInterfaces ni;
    EXPECT_EQ(InitNetwork(&ni), 1);
    EXPECT_EQ(g_IPAddr_me, Addr("127.0.0.50"));
    // The table had no eth0:0 line, so InitNetwork must have written one with the address of eth0.
    EXPECT_EQ(ni.GetAddress("eth0:0"), Addr("127.0.0.50"));
    ASSERT_NE(g_pSystemSocket, nullptr);
    ASSERT_NE(g_pCBcast_challenge, nullptr);
    ASSERT_NE(g_pCConnects_game, nullptr);
    EXPECT_TRUE(g_pCBcast_challenge->IsOpen());
    EXPECT_EQ(g_pCConnects_game->Get_Socket_Count(), 0);
    // The alias keeps its own address once set.
    ASSERT_TRUE(ni.SetAddress("eth0:0", Addr("127.0.0.51")));
    EXPECT_EQ(InitNetwork(&ni), 1);
    EXPECT_EQ(g_IPAddr_me, Addr("127.0.0.51"));
}

// The core shows the network's state from what each InitNetwork tells it.
TEST_F(WirekitMachine, InitNetworkTellsItsHostWhetherTheNetworkIsUp)
{
    // Static because a lambda used as a plain function pointer cannot capture. It starts at -1 so
    // that a reported 0 differs from no report at all.
    static int told = -1;
    static const WirekitHost host{[](uint8_t up) { told = up; }};
    WirekitSetHost(&host);
    CNetworkInterfaces down;
    EXPECT_EQ(InitNetwork(&down), 0);
    EXPECT_EQ(told, 0);
    WriteTable("eth0 127.0.0.50 127.255.255.255\n");
    CNetworkInterfaces up;
    EXPECT_EQ(InitNetwork(&up), 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(InitNetwork(nullptr), 0);
    EXPECT_EQ(told, 0);
    // Unhooks the host so that later InitNetwork calls in this process do not reach this test's
    // callback.
    WirekitSetHost(nullptr);
}

TEST(WirekitBroadcast, EveryMachineHearsItAndKnowsTheSender)
{
    int port = FreeUdpPort();
    CBroadcastSocket a(BCAST, port, Addr("127.0.0.11"));
    CBroadcastSocket b(BCAST, port, Addr("127.0.0.12"));
    ASSERT_TRUE(a.IsOpen());
    ASSERT_TRUE(b.IsOpen());
    char buf[16];
    EXPECT_EQ(b.Receive(buf, sizeof buf, 0), -1);
    EXPECT_EQ(b.GetLastError(), EAGAIN);

    unsigned char pkt[10] = {0xFF, 11, 0, 2, 10, 0, 240, 15, 7, 0};
    ASSERT_EQ(a.Broadcast(pkt, 10, port), 10);
    int n = -1;
    // Delivery is not immediate, so Receive is repeated until it stops returning -1; n keeps the
    // count from the call that succeeded.
    ASSERT_TRUE(WaitFor([&] { return (n = b.Receive(buf, sizeof buf, 0)) >= 0; }));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(memcmp(buf, pkt, 10), 0);
    EXPECT_EQ(b.GetSenderAddress(), Addr("127.0.0.11"));
    // The sender hears its own broadcast too, and can tell it is its own.
    ASSERT_TRUE(WaitFor([&] { return (n = a.Receive(buf, sizeof buf, 0)) >= 0; }));
    EXPECT_EQ(a.GetSenderAddress(), Addr("127.0.0.11"));

    // A longer datagram than the buffer is cut to the buffer, never overrun.
    unsigned char big[300];
    memset(big, 0x5A, sizeof big);
    ASSERT_EQ(a.Broadcast(big, sizeof big, port), 300);
    char small[10 + 1];
    // Guard byte just past the 10 bytes offered. It differs from the 0x5A filling the datagram, so
    // an overrun would change it.
    small[10] = 0x11;
    ASSERT_TRUE(WaitFor([&] { return (n = b.Receive(small, 10, 0)) >= 0; }));
    EXPECT_EQ(n, 10);
    EXPECT_EQ(small[10], 0x11);
    EXPECT_EQ(a.Broadcast(nullptr, 4, port), -1);
    EXPECT_EQ(a.Broadcast(pkt, 10, 0), -1);
}

TEST(WirekitConnections, MasterAcceptsJoinerAndKnowsItsAddress)
{
    g_IPAddr_me = Addr("127.0.0.21");
    CConnections master(120);
    EXPECT_EQ(master.Accept(), EBADF);
    ASSERT_EQ(master.Listen(0), EINVAL);
    // Find a free port by listening on one the kernel picks for a probe.
    int port = FreeUdpPort();
    ASSERT_EQ(master.Listen(port), 0);
    EXPECT_EQ(master.Accept(), EAGAIN);

    g_IPAddr_me = Addr("127.0.0.22");
    CConnections joiner(120);
    // Succeeds before the master calls Accept, because the kernel completes the handshake for a
    // listening socket. The wait is at most 500000 microseconds, half a second.
    EXPECT_EQ(joiner.Connect(Addr("127.0.0.21"), port, 500000), 0);
    EXPECT_EQ(joiner.Get_Socket_Count(), 1);
    EXPECT_EQ(joiner.Connections()[0].peer, Addr("127.0.0.21"));

    int r = EAGAIN;
    // Ends on any result but EAGAIN, so a real error stops the wait at once and shows in the check
    // that follows.
    ASSERT_TRUE(WaitFor([&] { return (r = master.Accept()) != EAGAIN; }));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(master.Get_Socket_Count(), 1);
    EXPECT_EQ(master.Connections()[0].peer, Addr("127.0.0.22"));

    // Closing the listener keeps the game's connection.
    master.Close(master.GetListenSocket());
    EXPECT_EQ(master.GetListenSocket(), -1);
    EXPECT_EQ(master.Get_Socket_Count(), 1);
    // With the listener closed nobody takes new connections on the port, though the accepted one
    // is still in the set.
    EXPECT_NE(joiner.Connect(Addr("127.0.0.21"), port, 500000), 0);
    master.Close(master.Connections()[0].socket);
    EXPECT_EQ(master.Get_Socket_Count(), 0);
    master.Close(-1);
    // Neither -1 nor a number outside the set may disturb anything; the call is expected to do
    // nothing.
    master.Close(12345);
    g_IPAddr_me = 0;
}

TEST(WirekitConnections, FullSetTurnsAwayFurtherJoiners)
{
    g_IPAddr_me = Addr("127.0.0.23");
    CConnections master(1);
    int port = FreeUdpPort();
    ASSERT_EQ(master.Listen(port), 0);
    g_IPAddr_me = Addr("127.0.0.24");
    CConnections j1(1), j2(1);
    ASSERT_EQ(j1.Connect(Addr("127.0.0.23"), port, 500000), 0);
    // The second joiner also connects, since the kernel queues it before the master's limit of 1
    // is looked at. The refusal comes later, from Accept.
    ASSERT_EQ(j2.Connect(Addr("127.0.0.23"), port, 500000), 0);
    // Here the joiner's own set of one is full, so the error is local and says nothing about the
    // master.
    EXPECT_EQ(j1.Connect(Addr("127.0.0.23"), port, 500000), EMFILE);
    int r = EAGAIN;
    ASSERT_TRUE(WaitFor([&] { return (r = master.Accept()) != EAGAIN; }));
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(WaitFor([&] { return (r = master.Accept()) != EAGAIN; }));
    // EMFILE rather than EAGAIN tells the caller that somebody was waiting and was turned away;
    // the count stays 1.
    EXPECT_EQ(r, EMFILE);
    EXPECT_EQ(master.Get_Socket_Count(), 1);
    g_IPAddr_me = 0;
}

TEST(WirekitDiscovery, MachinesCountEachOther)
{
    int port = FreeUdpPort();
    CSystemSocket a(Addr("127.0.0.31"), false, port);
    CSystemSocket b(Addr("127.0.0.32"), true, port);
    EXPECT_EQ(a.Get_Linked_Count(), 0);
    testing::internal::CaptureStdout();
    // Process_Now announces on each pass instead of once per 1000 ms. On the first pass a reads
    // before b has announced, so it takes at least a second pass for both counts to reach 1.
    ASSERT_TRUE(WaitFor([&] {
        bool ok = a.Process_Now() && b.Process_Now();
        return ok && a.Get_Linked_Count() == 1 && b.Get_Linked_Count() == 1;
    }));
    std::string out = testing::internal::GetCapturedStdout();
    // Only b is verbose, so the captured line is its report of a joining.
    EXPECT_NE(out.find("127.0.0.31"), std::string::npos);
    EXPECT_EQ(a.Get_Mismatch_Count(), 0);

    // Garbage and forged announcements on the port change nothing.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    // Without SO_BROADCAST the kernel refuses to send to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in me = {};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(Addr("127.0.0.33"));
    // Binding fixes the source address the receivers see, which they compare with the address
    // inside each announcement.
    ASSERT_EQ(bind(fd, (sockaddr*)&me, sizeof me), 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    to.sin_addr.s_addr = htonl(BCAST);
    unsigned char forged[16] = {'K', 'L', 'N', 'K', 0xF0, 0x0F, 0, 0, 31, 0, 0, 127, 1, 2, 3, 4};
    // None of these is 16 bytes long, so they fail on length, even those that begin with the right
    // four letters.
    const char* junk[] = {"", "KLNK", "KLNKxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
    for (const char* j : junk) sendto(fd, j, strlen(j), 0, (sockaddr*)&to, sizeof to);
    // Claims a's address, but comes from 127.0.0.33: not a conflict.
    sendto(fd, forged, sizeof forged, 0, (sockaddr*)&to, sizeof to);
    // A machine of another revision is counted apart. It comes last, so
    // once a has counted it, a has read everything sent before it.
    unsigned char other[16] = {'K', 'L', 'N', 'K', 0x01, 0x0F, 0, 0, 33, 0, 0, 127, 9, 9, 9, 9};
    sendto(fd, other, sizeof other, 0, (sockaddr*)&to, sizeof to);
    ASSERT_TRUE(WaitFor([&] { return a.Process() && a.Get_Mismatch_Count() == 1; }));
    // A conflict, once noted, makes all later Process calls fail, so true here shows that the
    // forged packet was not taken for one.
    EXPECT_TRUE(a.Process());
    // b no longer announces but still counts, having been heard within the last 5000 ms.
    EXPECT_EQ(a.Get_Linked_Count(), 1);
    close(fd);
}

TEST(WirekitDiscovery, TwoMachinesOnOneAddressAreTold)
{
    int port = FreeUdpPort();
    CSystemSocket a(Addr("127.0.0.34"), false, port);
    CSystemSocket b(Addr("127.0.0.34"), false, port);
    // Both announce; each hears the other's token on its own address.
    bool ar = true, br = true;
    ASSERT_TRUE(WaitFor([&] {
        // Once a has failed, the && stops calling it. b can still learn of the conflict, because
        // Process_Now sends a's announcement before it reads, so a datagram from a is already on
        // its way to b.
        ar = ar && a.Process_Now();
        br = br && b.Process_Now();
        return !ar && !br;
    }));
}
