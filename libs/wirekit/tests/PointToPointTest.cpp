// The point-to-point socket as the tournament session drives it: a
// non-blocking connect polled to completion, peeks at a packet header, and
// packets that arrive in pieces.
#include "wirekit.h"
#include "LoopbackPorts.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

const int LOOPBACK = 0x7F000001;
// Polling loops in these tests give up after this many passes of ~1 ms.
const int MAX_PASSES = 3000;

using Listener = testsupport::LoopbackListener;

int FreePort()
{
    Listener l;
    return l.port; // closed again on return: nothing listens there
}

int ConnectUntilDone(CPointToPointSocket& s, int port)
{
    int r = 0;
    for (int i = 0; i < MAX_PASSES; i++) {
        r = s.Connect(LOOPBACK, port, 10);
        if (r != EINPROGRESS && r != EALREADY && r != EINTR) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r;
}

// Receives until n bytes are in or the passes run out.
int ReceiveAll(CSocket& s, char* buf, int n)
{
    int got = 0;
    for (int i = 0; i < MAX_PASSES && got < n; i++) {
        int r = s.Receive(buf + got, n - got, 0);
        if (r > 0)
            got += r;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

void PutPacket(char* p, uint16_t type, uint16_t length)
{
    p[0] = (char)(type & 0xFF);
    p[1] = (char)(type >> 8);
    p[2] = (char)(length & 0xFF);
    p[3] = (char)(length >> 8);
    for (int i = 4; i < length; i++) p[i] = (char)(i * 7);
}

} // namespace

// The session's base: the operations it overrides or calls keep their
// places, so a class built on it gets Process() after them.
class SessionLike : public CPointToPointSocket {
public:
    virtual bool Process() { return true; }
};

TEST(WirekitPointToPoint, ConnectsAndReportsConnected)
{
    Listener l;
    SessionLike s;
    EXPECT_EQ(ConnectUntilDone(s, l.port), EISCONN);
    EXPECT_EQ(s.GetLastError(), EISCONN);
    EXPECT_GE(s.GetSocket(), 0);
    int peer = l.Take();
    ASSERT_GE(peer, 0);
    // A further call on a connected socket keeps saying so.
    EXPECT_EQ(s.Connect(LOOPBACK, l.port, 10), EISCONN);
    close(peer);
}

TEST(WirekitPointToPoint, RefusedConnectFailsQuicklyAndCanStartOver)
{
    int port = FreePort();
    CPointToPointSocket s;
    auto start = std::chrono::steady_clock::now();
    int r = ConnectUntilDone(s, port);
    EXPECT_EQ(r, ECONNREFUSED);
    EXPECT_EQ(s.GetLastError(), ECONNREFUSED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(s.GetSocket(), -1);
    Listener l;
    EXPECT_EQ(ConnectUntilDone(s, l.port), EISCONN);
}

TEST(WirekitPointToPoint, BadArgumentsAreErrorsNotCrashes)
{
    CPointToPointSocket s;
    char b[8];
    EXPECT_EQ(s.Receive(b, 8, 0), -1);
    EXPECT_EQ(s.GetLastError(), ENOTCONN);
    EXPECT_EQ(s.Send(b, 8, 0), -1);
    EXPECT_EQ(s.Connect(LOOPBACK, 0, 10), EINVAL);
    EXPECT_EQ(s.Connect(LOOPBACK, 70000, 10), EINVAL);
    Listener l;
    ASSERT_EQ(ConnectUntilDone(s, l.port), EISCONN);
    EXPECT_EQ(s.Receive(nullptr, 8, 0), -1);
    EXPECT_EQ(s.GetLastError(), EINVAL);
    EXPECT_EQ(s.Receive(b, 0, 0), -1);
    EXPECT_EQ(s.Receive(b, -5, 0), -1);
    EXPECT_EQ(s.Send(nullptr, 4, 0), -1);
}

TEST(WirekitPointToPoint, PeekShowsHeaderAndPiecesMakeThePacket)
{
    Listener l;
    CPointToPointSocket s;
    ASSERT_EQ(ConnectUntilDone(s, l.port), EISCONN);
    int peer = l.Take();
    ASSERT_GE(peer, 0);

    char b[64];
    EXPECT_EQ(s.Receive(b, 4, 2), -1);
    EXPECT_EQ(s.GetLastError(), EAGAIN);

    char pkt[40];
    PutPacket(pkt, 65297, 40);
    ASSERT_EQ(send(peer, pkt, 15, 0), 15);
    char head[4] = {};
    int n = 0;
    for (int i = 0; i < MAX_PASSES && n < 4; i++) n = s.Receive(head, 4, 2);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(memcmp(head, pkt, 4), 0);
    // Peeking again sees the same bytes: nothing was taken.
    EXPECT_EQ(s.Receive(head, 4, 2), 4);

    // The whole packet asked for, only part there: the part is returned.
    char got[40] = {};
    int first = s.Receive(got, 40, 0);
    EXPECT_EQ(first, 15);
    ASSERT_EQ(send(peer, pkt + 15, 25, 0), 25);
    EXPECT_EQ(ReceiveAll(s, got + first, 40 - first), 25);
    EXPECT_EQ(memcmp(got, pkt, 40), 0);
    close(peer);
}

TEST(WirekitPointToPoint, SendDeliversWholeBuffer)
{
    Listener l;
    CPointToPointSocket s;
    ASSERT_EQ(ConnectUntilDone(s, l.port), EISCONN);
    int peer = l.Take();
    ASSERT_GE(peer, 0);
    // Larger than one socket buffer needs: Send must wait for room, not cut.
    std::vector<char> big(1 << 20);
    for (size_t i = 0; i < big.size(); i++) big[i] = (char)(i * 13);
    std::vector<char> in(big.size());
    std::thread reader([&] {
        size_t got = 0;
        while (got < in.size()) {
            ssize_t r = recv(peer, in.data() + got, in.size() - got, 0);
            if (r <= 0) break;
            got += (size_t)r;
        }
    });
    EXPECT_EQ(s.Send(big.data(), (int)big.size(), 0), (int)big.size());
    reader.join();
    EXPECT_EQ(in, big);
    close(peer);
}

TEST(WirekitPointToPoint, ClosedPeerIsReportedAsGone)
{
    Listener l;
    CPointToPointSocket s;
    ASSERT_EQ(ConnectUntilDone(s, l.port), EISCONN);
    int peer = l.Take();
    ASSERT_GE(peer, 0);
    close(peer);
    char b[8];
    int r = 0;
    for (int i = 0; i < MAX_PASSES; i++) {
        r = s.Receive(b, 8, 0);
        if (r < 0 && s.GetLastError() != EAGAIN) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.GetLastError(), ENOTCONN);
    // Sending into the closed connection fails, and never kills the process
    // with SIGPIPE.
    int sr = 0;
    for (int i = 0; i < 50 && sr >= 0; i++) sr = s.Send(b, 8, 0);
    EXPECT_EQ(sr, -1);
}

TEST(WirekitPointToPoint, SocketErrorDumpNamesTextAndError)
{
    testing::internal::CaptureStderr();
    CSocket::SocketErrorDump(ECONNRESET, "CRallyvantaSocket::Process() - Socket receive error");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("CRallyvantaSocket::Process() - Socket receive error"), std::string::npos);
    EXPECT_NE(out.find(strerror(ECONNRESET)), std::string::npos);
    EXPECT_NE(out.find("104"), std::string::npos);
}
