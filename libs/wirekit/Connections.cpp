// CConnections: the sockets of one linked game. Connections are bound to the
// machine's link address so the other side learns who it talks to from the
// address alone.
#include "wirekit.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int LISTEN_BACKLOG = 16;
// Shared by all CConnections objects and counted up before use, so the first connection gets 1.
// The system reuses descriptor numbers; a serial still tells a new connection from an old one.
std::atomic<uint64_t> s_serial{0};

void NoDelay(int fd)
{
    // Link packets are a few bytes each and paced by frames: send at once.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

CConnections::CConnections(int maxSockets)
    : m_Max(maxSockets > 0 ? maxSockets : 1), m_Listener(-1), m_Pending(-1), m_PendingPeer(0)
{
}

CConnections::~CConnections()
{
    if (m_Listener >= 0) close(m_Listener);
    DropPending();
    for (const Conn& c : m_Conns) close(c.socket);
}

// Answers 0 or an errno value. A bad port leaves the present listener alone; past that check the
// old one is closed first, so a later failure leaves none.
int CConnections::Listen(int port)
{
    if (port <= 0 || port > 65535) return EINVAL;
    if (m_Listener >= 0) close(m_Listener);
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Listener < 0) return errno;
    int one = 1;
    setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(g_IPAddr_me);
    if (bind(m_Listener, (sockaddr*)&a, sizeof a) != 0 || listen(m_Listener, LISTEN_BACKLOG) != 0) {
        // close may change errno, so the cause is saved first.
        int e = errno;
        close(m_Listener);
        m_Listener = -1;
        return e;
    }
    return 0;
}

// Takes at most one waiting connection per call; EAGAIN means none is waiting. At the limit the
// connection is still accepted and then closed, so the peer sees it end instead of lingering in
// the backlog.
int CConnections::Accept()
{
    if (m_Listener < 0) return EBADF;
    sockaddr_in from = {};
    socklen_t fl = sizeof from;
    int fd = accept4(m_Listener, (sockaddr*)&from, &fl, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return errno == EWOULDBLOCK ? EAGAIN : errno;
    if ((int)m_Conns.size() >= m_Max) {
        close(fd);
        return EMFILE;
    }
    NoDelay(fd);
    m_Conns.push_back({fd, ntohl(from.sin_addr.s_addr), ++s_serial});
    return 0;
}

// Starts a connection without blocking and gives up any unfinished one. 0 means connected and
// EINPROGRESS means PollConnect must finish it; other values are errors that leave nothing
// pending.
int CConnections::BeginConnect(uint32_t address, int port)
{
    DropPending();
    if (port <= 0 || port > 65535) return EINVAL;
    if ((int)m_Conns.size() >= m_Max) return EMFILE;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    if (g_IPAddr_me) {
        sockaddr_in l = {};
        l.sin_family = AF_INET;
        l.sin_addr.s_addr = htonl(g_IPAddr_me);
        if (bind(fd, (sockaddr*)&l, sizeof l) != 0) {
            int e = errno;
            close(fd);
            return e;
        }
    }
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(address);
    m_Pending = fd;
    m_PendingPeer = address;
    // A connection made at once takes the same path as a slow one, so it too gets NoDelay and a
    // serial.
    if (connect(fd, (sockaddr*)&a, sizeof a) == 0) return PollConnect(0);
    int err = errno;
    if (err == EINPROGRESS || err == EINTR) return EINPROGRESS;
    DropPending();
    return err;
}

// A socket turns writable when its connection attempt ends, well or badly, so SO_ERROR has to tell
// which. EINPROGRESS keeps the attempt for another call; a failure drops it.
int CConnections::PollConnect(int waitMs)
{
    if (m_Pending < 0) return ENOTCONN;
    pollfd p = {m_Pending, POLLOUT, 0};
    int r;
    do {
        r = poll(&p, 1, waitMs < 0 ? 0 : waitMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return EINPROGRESS;
    int err = 0;
    socklen_t len = sizeof err;
    if (r < 0 || getsockopt(m_Pending, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
        DropPending();
        return err;
    }
    NoDelay(m_Pending);
    m_Conns.push_back({m_Pending, m_PendingPeer, ++s_serial});
    // The descriptor now belongs to m_Conns; closing it here would cut the new connection.
    m_Pending = -1;
    return 0;
}

void CConnections::DropPending()
{
    if (m_Pending >= 0) close(m_Pending);
    m_Pending = -1;
}

int CConnections::Connect(uint32_t address, int port, long timeout)
{
    int err = BeginConnect(address, port);
    if (err != EINPROGRESS) return err;
    // The timeout is in microseconds, rounded up to whole milliseconds: 1500 waits 2 ms, and 1
    // waits 1 ms rather than none.
    err = PollConnect(timeout <= 0 ? 0 : (int)((timeout + 999) / 1000));
    if (err == EINPROGRESS) {
        DropPending();
        return ETIMEDOUT;
    }
    return err;
}

// Closes only the listener or a connection listed here; another number is ignored, so a descriptor
// already closed and reused elsewhere is not hit.
void CConnections::Close(int socket)
{
    if (socket < 0) return;
    if (socket == m_Listener) {
        close(m_Listener);
        m_Listener = -1;
        return;
    }
    for (size_t i = 0; i < m_Conns.size(); i++) {
        if (m_Conns[i].socket == socket) {
            close(socket);
            m_Conns.erase(m_Conns.begin() + (long)i);
            return;
        }
    }
}
