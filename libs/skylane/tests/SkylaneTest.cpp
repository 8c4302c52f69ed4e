// The link library between this process and another machine on loopback.
// Most tests play the other machine with raw bytes, so every frame on the
// wire is checked as it stands; one test runs a real second machine in a
// child process through a whole challenge handshake.
#include "skylane.h"
#include "LoopbackPorts.h"
#include "WaitFor.h"

#include "wirekit.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t ME = 0x7F00003D;   // 127.0.0.61, id 61
const uint32_t PEER = 0x7F00003E; // 127.0.0.62, id 62
const uint32_t BCAST = 0x7FFFFFFF;

using testsupport::WaitFor;

using testsupport::FreeUdpPort;

std::vector<uint8_t> Packet(uint8_t to, uint8_t from, uint8_t type, std::vector<uint8_t> payload = {})
{
    // Made at its full size: gcc 12 at -O3 takes an insert after the six
    // header bytes for a copy past them.
    std::vector<uint8_t> p(6 + payload.size());
    p[0] = to;
    p[1] = from;
    p[3] = type;
    std::copy(payload.begin(), payload.end(), p.begin() + 6);
    p[4] = (uint8_t)(p.size() & 0xFF);
    p[5] = (uint8_t)(p.size() >> 8);
    return p;
}

// Waits for a whole packet through PeekPackets; the error when none came.
int PeekWait(uint8_t* buf, int len, int* error, int ms = 2000)
{
    int n = -1;
    WaitFor(
        [&] {
            n = PeekPackets(buf, len, error);
            return n >= 0 || *error != EAGAIN;
        },
        ms);
    return n;
}

// This process is machine 61 holding one game connection to a raw peer,
// machine 62.
class SkylaneLink : public testing::Test {
protected:
    int peer = -1;
    void SetUp() override
    {
        g_IPAddr_me = ME;
        SetMyId(61);
        g_pCConnects_game = new CConnections(120);
        int port = FreeUdpPort();
        ASSERT_EQ(g_pCConnects_game->Listen(port), 0);
        peer = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in l = {};
        l.sin_family = AF_INET;
        l.sin_addr.s_addr = htonl(PEER);
        ASSERT_EQ(bind(peer, (sockaddr*)&l, sizeof l), 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)port);
        a.sin_addr.s_addr = htonl(ME);
        ASSERT_EQ(connect(peer, (sockaddr*)&a, sizeof a), 0);
        int r = EAGAIN;
        ASSERT_TRUE(WaitFor([&] { return (r = g_pCConnects_game->Accept()) != EAGAIN; }));
        ASSERT_EQ(r, 0);
    }
    void TearDown() override
    {
        if (peer >= 0) close(peer);
        StopNetwork();
    }
    void PeerSends(const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    }
    // Waits until this machine's end has taken in everything the peer sent
    // (nothing left unacknowledged in the peer's send queue).
    bool PeerDelivered()
    {
        return WaitFor([&] {
            int queued = -1;
            return ioctl(peer, SIOCOUTQ, &queued) == 0 && queued == 0;
        });
    }
    // Reads exactly n bytes arriving at the peer (or fewer on time-out).
    std::vector<uint8_t> PeerReads(size_t n)
    {
        std::vector<uint8_t> got;
        WaitFor([&] {
            uint8_t b[1024];
            ssize_t r = recv(peer, b, std::min(sizeof b, n - got.size()), MSG_DONTWAIT);
            if (r > 0) got.insert(got.end(), b, b + r);
            return got.size() >= n;
        });
        return got;
    }
    // Nothing reached the peer before a last packet sent after whatever
    // was checked: the next bytes the peer reads are that packet's.
    bool PeerHasNothing()
    {
        const std::vector<uint8_t> last = Packet(62, 61, 12);
        if (SendPacket(last.data()) != 1) return false;
        return PeerReads(last.size()) == last;
    }
};

} // namespace

// Declared first: no test before it has set an id in this process.
TEST(SkylaneIdentity, IdComesFromTheLinkAddressUntilSet)
{
    g_IPAddr_me = 0x7F000042;
    EXPECT_EQ(GetMyId(), 0x42);
    SetMyId(5);
    EXPECT_EQ(GetMyId(), 5);
    SetMaster(9);
    EXPECT_EQ(GetMaster(), 9);
    // Another machine's seed is unknown until it sends one.
    EXPECT_EQ(Link_GetSeedValue(), 0u);
    SetMaster(5);
    EXPECT_EQ(GetMaster(), 5);
    g_IPAddr_me = 0;
}

TEST_F(SkylaneLink, PacketInPiecesIsShownOnceWholeAndTakenOnce)
{
    uint8_t buf[64];
    int err = -1;
    EXPECT_EQ(PeekPackets(buf, 6, &err), -1);
    EXPECT_EQ(err, EAGAIN);

    std::vector<uint8_t> accept = Packet(61, 62, 3);
    PeerSends({accept.begin(), accept.begin() + 3});
    ASSERT_TRUE(PeerDelivered());
    EXPECT_EQ(PeekPackets(buf, 6, &err), -1);
    EXPECT_EQ(err, EAGAIN);
    PeerSends({accept.begin() + 3, accept.end()});
    ASSERT_EQ(PeekWait(buf, 6, &err), 6);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), accept);
    EXPECT_EQ(PeekPackets(buf, 6, &err), 6);
    EXPECT_EQ(GetPackets(buf, 6, &err), 6);
    EXPECT_EQ(PeekPackets(buf, 6, &err), -1);
    EXPECT_EQ(err, EAGAIN);
}

TEST_F(SkylaneLink, BackToBackPacketsComeOutOneByOne)
{
    std::vector<uint8_t> a = Packet(61, 62, 4);
    std::vector<uint8_t> b = Packet(0xFF, 62, 6, {240, 15, 2, 19, 0, 62, 61});
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    PeerSends(both);
    uint8_t buf[64];
    int err = -1;
    ASSERT_EQ(PeekWait(buf, 6, &err), 6);
    EXPECT_EQ(GetPackets(buf, sizeof buf, &err), 6);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), a);
    // Peek for the header, then take the length the header states.
    ASSERT_EQ(PeekPackets(buf, 6, &err), 6);
    int len = buf[4] | (buf[5] << 8);
    EXPECT_EQ(GetPackets(buf, len, &err), (int)b.size());
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + b.size()), b);
}

TEST_F(SkylaneLink, ShortBufferIsNeverOverrun)
{
    PeerSends(Packet(0xFF, 62, 6, {240, 15, 3, 12, 0, 62, 63, 61}));
    uint8_t buf[8];
    memset(buf, 0xEE, sizeof buf);
    int err = -1;
    ASSERT_EQ(PeekWait(buf, 4, &err), 4);
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(GetPackets(buf, 4, &err), 4);
    EXPECT_EQ(buf[4], 0xEE);
    // The rest of that packet went with it.
    EXPECT_EQ(PeekPackets(buf, 4, &err), -1);
    EXPECT_EQ(err, EAGAIN);
    EXPECT_EQ(PeekPackets(nullptr, 4, &err), -1);
    EXPECT_EQ(err, EINVAL);
    EXPECT_EQ(GetPackets(buf, 0, &err), -1);
    EXPECT_EQ(PeekPackets(buf, 4, nullptr), -1);
}

TEST_F(SkylaneLink, SendReachesTheAddressedMachineOnly)
{
    SetMaster(61);
    std::vector<uint8_t> confirm = Packet(62, 61, 3);
    EXPECT_EQ(SendPacket(confirm.data()), 1);
    EXPECT_EQ(PeerReads(6), confirm);
    // Nobody is machine 99.
    EXPECT_EQ(SendPacket(Packet(99, 61, 4).data()), 0);
    EXPECT_TRUE(PeerHasNothing());
    // To everyone, and to the sender itself (the horn), reaches the peer.
    for (uint8_t to : {(uint8_t)0xFF, (uint8_t)61}) {
        std::vector<uint8_t> horn = Packet(to, 61, 11);
        EXPECT_EQ(SendPacket(horn.data()), 1);
        EXPECT_EQ(PeerReads(6), horn);
    }
}

TEST_F(SkylaneLink, BadHeadersAreNotSent)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {{62, 61, 1, 3, 6, 0}, "zero byte not 0"},
        {{62, 61, 0, 3, 5, 0}, "shorter than a header"},
        {{62, 61, 0, 3, 0x01, 0x02}, "longer than the link carries"},
    };
    for (const Case& c : cases) EXPECT_EQ(SendPacket(c.bytes.data()), 0) << c.why;
    EXPECT_EQ(SendPacket(nullptr), 0);
    EXPECT_TRUE(PeerHasNothing());
}

TEST_F(SkylaneLink, MasterSendsItsSeedBeforeChallengeData)
{
    SetMaster(GetMyId());
    uint32_t seed = Link_GetSeedValue();
    std::vector<uint8_t> data = Packet(0xFF, 61, 6, {240, 15, 2, 20, 0, 62, 61});
    EXPECT_EQ(SendPacket(data.data()), 1);
    std::vector<uint8_t> got = PeerReads(10 + data.size());
    ASSERT_EQ(got.size(), 10 + data.size());
    std::vector<uint8_t> seedFrame = Packet(
        0xFF, 61, LINK_PKT_SEED, {(uint8_t)seed, (uint8_t)(seed >> 8), (uint8_t)(seed >> 16), (uint8_t)(seed >> 24)});
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 10), seedFrame);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 10, got.end()), data);
    // Other packets go without it.
    EXPECT_EQ(SendPacket(Packet(62, 61, 3).data()), 1);
    EXPECT_EQ(PeerReads(6).size(), 6u);
    EXPECT_TRUE(PeerHasNothing());
}

TEST_F(SkylaneLink, JoinerTakesTheMastersSeedAndNeverSeesIt)
{
    SetMaster(62);
    EXPECT_EQ(Link_GetSeedValue(), 0u);
    std::vector<uint8_t> stranger = Packet(0xFF, 77, LINK_PKT_SEED, {1, 1, 1, 1});
    std::vector<uint8_t> seed = Packet(0xFF, 62, LINK_PKT_SEED, {0x78, 0x56, 0x34, 0x12});
    std::vector<uint8_t> data = Packet(0xFF, 62, 6, {240, 15, 2, 0, 0, 61, 62});
    std::vector<uint8_t> all = stranger;
    all.insert(all.end(), seed.begin(), seed.end());
    all.insert(all.end(), data.begin(), data.end());
    PeerSends(all);
    uint8_t buf[64];
    int err = -1;
    ASSERT_EQ(PeekWait(buf, 6, &err), 6);
    EXPECT_EQ(buf[3], 6);
    EXPECT_EQ(Link_GetSeedValue(), 0x12345678u);
    // The flush that runs beside the challenge screens every second takes
    // challenge broadcasts only: a packet already read (here the one that
    // counts the joiner in) is still the screen's, and so is the seed.
    FlushChallengePackets();
    ASSERT_EQ(PeekPackets(buf, 6, &err), 6);
    EXPECT_EQ(buf[3], 6);
    EXPECT_EQ(Link_GetSeedValue(), 0x12345678u);
}

TEST_F(SkylaneLink, PeerThatLeavesIsReportedGoneAfterItsLastPacket)
{
    std::vector<uint8_t> decline = Packet(61, 62, 4);
    PeerSends(decline);
    shutdown(peer, SHUT_WR);
    uint8_t buf[16];
    int err = -1;
    ASSERT_EQ(PeekWait(buf, 6, &err), 6);
    EXPECT_EQ(GetPackets(buf, 6, &err), 6);
    EXPECT_EQ(PeekWait(buf, 6, &err), -1);
    EXPECT_EQ(err, ENOTCONN);
    EXPECT_EQ(g_pCConnects_game->Get_Socket_Count(), 0);
    // With no connection left the link stays gone.
    EXPECT_EQ(PeekPackets(buf, 6, &err), -1);
    EXPECT_EQ(err, ENOTCONN);
}

TEST_F(SkylaneLink, GarbageAndTruncatedFramesCloseTheConnection)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {{61, 62, 9, 3, 6, 0}, "zero byte not 0"},
        {{61, 62, 0, 3, 2, 0}, "length below the header"},
        {{61, 62, 0, 3, 0xFF, 0xFF}, "length beyond the largest packet"},
        {{61, 62, 0, 3}, "header cut short, then closed"},
        {{61, 62, 0, 6, 40, 0, 1, 2}, "packet cut short, then closed"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        PeerSends(c.bytes);
        shutdown(peer, SHUT_WR);
        uint8_t buf[16];
        int err = -1;
        EXPECT_EQ(PeekWait(buf, 6, &err), -1) << c.why;
        EXPECT_EQ(err, ENOTCONN) << c.why;
        EXPECT_EQ(g_pCConnects_game->Get_Socket_Count(), 0) << c.why;
    }
}

TEST_F(SkylaneLink, NewConnectionSetStartsClean)
{
    // Half a packet read from the old game's connection...
    std::vector<uint8_t> old = Packet(61, 62, 6, {240, 15, 2, 5, 0, 62, 61});
    PeerSends({old.begin(), old.begin() + 5});
    uint8_t buf[32];
    int err = -1;
    EXPECT_EQ(PeekWait(buf, 6, &err, 100), -1);
    int oldSocket = g_pCConnects_game->Connections()[0].socket;
    // ...must not run into the next game's, even on the same descriptor.
    TearDown();
    SetUp();
    SCOPED_TRACE(oldSocket == g_pCConnects_game->Connections()[0].socket ? "descriptor reused" : "new descriptor");
    std::vector<uint8_t> accept = Packet(61, 62, 3);
    PeerSends(accept);
    ASSERT_EQ(PeekWait(buf, 6, &err), 6);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), accept);
}

TEST_F(SkylaneLink, SendToAMachineThatLeftReportsItGone)
{
    close(peer);
    peer = -1;
    int r = 1;
    // The first sends may still be taken by the kernel before the reset.
    for (int i = 0; i < 50 && r == 1; i++) {
        r = SendPacket(Packet(62, 61, 3).data());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(r, ENOTCONN);
    EXPECT_EQ(g_pCConnects_game->Get_Socket_Count(), 0);
    EXPECT_EQ(SendPacket(Packet(62, 61, 3).data()), 0);
}

TEST_F(SkylaneLink, FlushDrainsWaitingChallenges)
{
    int port = FreeUdpPort();
    g_pCBcast_challenge = new CBroadcastSocket(BCAST, port);
    std::vector<uint8_t> challenge = Packet(0xFF, 61, 2, {240, 15, 5, 0});
    // The memory the receive queue holds tells how many of the equal
    // datagrams are waiting: the flush must meet all three.
    auto queued = [&] {
        uint32_t info[SK_MEMINFO_VARS] = {};
        socklen_t size = sizeof info;
        getsockopt(g_pCBcast_challenge->GetSocket(), SOL_SOCKET, SO_MEMINFO, info, &size);
        return info[SK_MEMINFO_RMEM_ALLOC];
    };
    ASSERT_EQ(g_pCBcast_challenge->Broadcast(challenge.data(), 10, port), 10);
    uint8_t buf[16];
    ASSERT_TRUE(WaitFor([&] { return g_pCBcast_challenge->Receive(buf, 16, MSG_PEEK) == 10; }));
    const uint32_t one = queued();
    ASSERT_GT(one, 0u);
    for (int i = 0; i < 2; i++) ASSERT_EQ(g_pCBcast_challenge->Broadcast(challenge.data(), 10, port), 10);
    ASSERT_TRUE(WaitFor([&] { return queued() >= 3 * one; })) << queued() << " bytes queued, one datagram " << one;
    FlushChallengePackets();
    EXPECT_EQ(g_pCBcast_challenge->Receive(buf, 16, 0), -1);
    EXPECT_EQ(g_pCBcast_challenge->GetLastError(), EAGAIN);
}

TEST(SkylaneIdentity, LinkedUnitsAndRevisionMismatches)
{
    // The core shows the count each update tells it.
    static int told = -1;
    static const SkylaneHost host{[](uint8_t units) { told = units; }};
    SkylaneSetHost(&host);
    delete g_pSystemSocket;
    g_pSystemSocket = nullptr;
    EXPECT_EQ(UpdateNumUnitsLinked(), 0);
    EXPECT_EQ(told, 0);
    int port = FreeUdpPort();
    g_pSystemSocket = new CSystemSocket(0x7F000047, false, port);
    CSystemSocket other(0x7F000048, false, port);
    ASSERT_TRUE(WaitFor([&] {
        other.Process_Now();
        g_pSystemSocket->Process_Now();
        return UpdateNumUnitsLinked() == 2;
    }));
    uint8_t before = BadRevFlag;
    UpdateNumUnitsLinked();
    EXPECT_EQ(BadRevFlag, before);

    // A machine of another revision: counted once per update, not linked.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in me = {};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(0x7F000049);
    ASSERT_EQ(bind(fd, (sockaddr*)&me, sizeof me), 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons((uint16_t)port);
    to.sin_addr.s_addr = htonl(BCAST);
    unsigned char old[16] = {'K', 'L', 'N', 'K', 0x02, 0x0F, 0, 0, 0x49, 0, 0, 127, 5, 5, 5, 5};
    sendto(fd, old, sizeof old, 0, (sockaddr*)&to, sizeof to);
    ASSERT_TRUE(WaitFor([&] {
        g_pSystemSocket->Process();
        return g_pSystemSocket->Get_Mismatch_Count() == 1;
    }));
    before = BadRevFlag;
    EXPECT_EQ(UpdateNumUnitsLinked(), 2);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(BadRevFlag, (uint8_t)(before + 1));
    close(fd);
    delete g_pSystemSocket;
    g_pSystemSocket = nullptr;
    SkylaneSetHost(nullptr);
}

// Two machines in two processes: the master broadcasts a challenge, the
// joiner hears it, connects, accepts; the master confirms and sends the
// challenge data; both end with the same seed.
TEST(SkylaneTwoMachines, ChallengeHandshake)
{
    int bport = FreeUdpPort();
    int gport = FreeUdpPort();
    const uint32_t M = 0x7F000051, J = 0x7F000052;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The joiner. Exit code 0 = every step went as it should.
        g_IPAddr_me = J;
        SetMyId(0x52);
        CBroadcastSocket bc(BCAST, bport);
        uint8_t b[64];
        int n = -1;
        if (!WaitFor([&] { return (n = bc.Receive(b, sizeof b, 0)) == 10; }, 5000) || b[3] != 2) _exit(10);
        SetMaster((uint8_t)(bc.GetSenderAddress() & 0xFF));
        g_pCConnects_game = new CConnections(120);
        if (g_pCConnects_game->Connect(bc.GetSenderAddress(), gport, 500000) != 0) _exit(11);
        std::vector<uint8_t> acc = Packet(GetMaster(), GetMyId(), 3);
        if (SendPacket(acc.data()) != 1) _exit(12);
        bool confirmed = false, started = false;
        uint32_t seed = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!started && std::chrono::steady_clock::now() < end) {
            int err = 0;
            if (PeekPackets(b, 6, &err) < 0) {
                if (err != EAGAIN) _exit(13);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            GetPackets(b, b[4] | (b[5] << 8), &err);
            if (b[3] == 3) confirmed = true;
            if (b[3] == 6 && b[9] == 0) started = true;
        }
        FlushChallengePackets();
        seed = Link_GetSeedValue();
        if (!confirmed || !started || seed == 0) _exit(14);
        // Tell the master which seed we ended with.
        std::vector<uint8_t> echo = Packet(GetMaster(), GetMyId(), 99,
            {(uint8_t)seed, (uint8_t)(seed >> 8), (uint8_t)(seed >> 16), (uint8_t)(seed >> 24)});
        if (SendPacket(echo.data()) != 1) _exit(15);
        // The master says it has the seed: a close before would reset the
        // connection under the echo.
        if (!WaitFor(
                [&] {
                    int err = 0;
                    return PeekPackets(b, 6, &err) >= 0 && GetPackets(b, b[4] | (b[5] << 8), &err) > 0 && b[3] == 98;
                },
                5000))
            _exit(16);
        _exit(0);
    }
    // The master.
    g_IPAddr_me = M;
    SetMyId(0x51);
    SetMaster(GetMyId());
    g_pCBcast_challenge = new CBroadcastSocket(BCAST, bport);
    g_pCConnects_game = new CConnections(120);
    ASSERT_EQ(g_pCConnects_game->Listen(gport), 0);
    std::vector<uint8_t> challenge = Packet(0xFF, 0x51, 2, {240, 15, 7, 0});
    bool joined = false;
    uint32_t childSeed = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    int pass = 0;
    while (!childSeed && std::chrono::steady_clock::now() < end) {
        if (!joined && pass++ % 50 == 0) g_pCBcast_challenge->Broadcast(challenge.data(), 10, bport);
        g_pCConnects_game->Accept();
        uint8_t b[64];
        int err = 0;
        if (PeekPackets(b, 6, &err) >= 0) {
            GetPackets(b, b[4] | (b[5] << 8), &err);
            if (b[3] == 3 && b[1] == 0x52) {
                joined = true;
                std::vector<uint8_t> back = Packet(0x52, 0x51, 3);
                EXPECT_EQ(SendPacket(back.data()), 1);
                std::vector<uint8_t> data = Packet(0xFF, 0x51, 6, {240, 15, 2, 0, 0, 0x52, 0x51});
                EXPECT_EQ(SendPacket(data.data()), 1);
            }
            if (b[3] == 99) {
                childSeed = b[6] | (b[7] << 8) | (b[8] << 16) | ((uint32_t)b[9] << 24);
                EXPECT_EQ(SendPacket(Packet(0x52, 0x51, 98).data()), 1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(joined);
    EXPECT_EQ(childSeed, Link_GetSeedValue());
    delete g_pCBcast_challenge;
    g_pCBcast_challenge = nullptr;
    delete g_pCConnects_game;
    g_pCConnects_game = nullptr;
    g_IPAddr_me = 0;
}
