// CSocket and CPointToPointSocket: one descriptor, non-blocking, errors kept
// as errno values for callers that poll.
#include "wirekit.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hostkit.h"

namespace {

bool MakeNonBlocking(int fd)
{
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and
    // O_NONBLOCK is added to them.
    int fl = fcntl(fd, F_GETFL, 0);
    return fl >= 0 && fcntl(fd, F_SETFL, fl | O_NONBLOCK) == 0;
}

} // namespace

CSocket::CSocket() : m_Socket(-1), m_LastError(0)
{
}

CSocket::~CSocket()
{
    Close();
}

bool CSocket::Open()
{
    Close();
    m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Socket < 0) {
        m_LastError = errno;
        return false;
    }
    return true;
}

// Leaves m_LastError alone, so a caller can store an error first and close afterwards. Resetting
// to -1 keeps a second call from closing a descriptor number the process has since reused.
void CSocket::Close()
{
    if (m_Socket >= 0) close(m_Socket);
    m_Socket = -1;
}

int CSocket::Send(char* buffer, int length, int flags)
{
    if (m_Socket < 0) {
        m_LastError = ENOTCONN;
        return -1;
    }
    if (!buffer || length < 0) {
        m_LastError = EINVAL;
        return -1;
    }
    // A packet half sent would leave the peer's framing out of step, so
    // wait (bounded) for room rather than return a short count.
    int sent = 0;
    // One deadline covers the whole call; bytes sent do not restart it. With 500 ms gone when the
    // buffer is full, left is 2000 - 500 = 1500. A length of 0 skips the loop and returns 0.
    uint32_t start = SystemTimer();
    while (sent < length) {
        ssize_t n = send(m_Socket, buffer + sent, length - sent, flags | MSG_NOSIGNAL);
        if (n > 0) {
            sent += (int)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int left = WIREKIT_SEND_WAIT_MS - (int)(SystemTimer() - start);
            if (left > 0) {
                pollfd p = {m_Socket, POLLOUT, 0};
                // The result of poll is not needed: room, a time-out or a socket error all show in
                // the next send.
                poll(&p, 1, left);
                continue;
            }
            m_LastError = ETIMEDOUT;
            return -1;
        }
        m_LastError = n < 0 ? errno : EPIPE;
        return -1;
    }
    return sent;
}

int CSocket::Receive(void* buffer, int length, int flags)
{
    if (m_Socket < 0) {
        m_LastError = ENOTCONN;
        return -1;
    }
    // A length of 0 is refused here, unlike in Send, because recv could return 0 for it, and 0 is
    // taken below to mean that the peer closed.
    if (!buffer || length <= 0) {
        m_LastError = EINVAL;
        return -1;
    }
    ssize_t n;
    do {
        n = recv(m_Socket, buffer, (size_t)length, flags | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) return (int)n;
    // An orderly close reads as 0 bytes forever; callers that treat 0 as
    // "nothing yet" would wait out their whole time-out, so say it is gone.
    m_LastError = n == 0 ? ENOTCONN : (errno == EWOULDBLOCK ? EAGAIN : errno);
    return -1;
}

int CSocket::GetLastError()
{
    return m_LastError;
}

void CSocket::SocketErrorDump(int error, const char* text)
{
    char line[256];
    snprintf(line, sizeof line, ": %s (%d)\n", strerror(error), error);
    ErrorDump(text ? text : "", line);
}

CPointToPointSocket::CPointToPointSocket() : m_Connecting(false)
{
}

bool CPointToPointSocket::Open()
{
    // A fresh descriptor has no connect under way. If this stayed true, Connect would skip
    // connect() and poll an idle socket.
    m_Connecting = false;
    if (!CSocket::Open()) return false;
    return true;
}

bool CPointToPointSocket::BindLocal(uint32_t address)
{
    // Connect keeps a descriptor that is already open, so the binding made here carries over to
    // it. The port stays 0, which lets the kernel pick one.
    if (m_Socket < 0 && !Open()) return false;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    if (bind(m_Socket, (sockaddr*)&a, sizeof a) != 0) {
        m_LastError = errno;
        return false;
    }
    return true;
}

int CPointToPointSocket::Connect(int address, int port, long timeout)
{
    if (port <= 0 || port > 65535) {
        m_LastError = EINVAL;
        return m_LastError;
    }
    if (!m_Connecting) {
        if (m_Socket < 0 && !Open()) return m_LastError;
        if (!MakeNonBlocking(m_Socket)) {
            m_LastError = errno;
            return m_LastError;
        }
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)port);
        a.sin_addr.s_addr = htonl((uint32_t)address);
        if (connect(m_Socket, (sockaddr*)&a, sizeof a) == 0) {
            m_LastError = EISCONN;
            return m_LastError;
        }
        if (errno == EISCONN) {
            m_LastError = EISCONN;
            return m_LastError;
        }
        // A connect interrupted by a signal goes on in the background, so EINTR is treated like
        // EINPROGRESS.
        if (errno != EINPROGRESS && errno != EINTR) {
            // Saved before Close, because close may overwrite errno.
            m_LastError = errno;
            Close();
            return m_LastError;
        }
        m_Connecting = true;
    }
    pollfd p = {m_Socket, POLLOUT, 0};
    // Microseconds are rounded up to milliseconds: 10 gives 1009 / 1000 = 1, and 1500 gives 2.
    // Rounding down would turn short waits into busy polling. Negative values become 0 because
    // poll would wait without limit on them.
    int waitMs = timeout <= 0 ? 0 : (int)((timeout + 999) / 1000);
    int r = poll(&p, 1, waitMs);
    // m_Connecting stays true, so the next call skips connect() and comes straight back to this
    // poll.
    if (r == 0 || (r < 0 && errno == EINTR)) {
        m_LastError = EALREADY;
        return m_LastError;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // Poll reports that the attempt has ended, not how; SO_ERROR holds its outcome, 0 for success.
    if (r < 0 || getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    m_Connecting = false;
    if (err == 0) {
        m_LastError = EISCONN;
        return m_LastError;
    }
    m_LastError = err;
    Close();
    return m_LastError;
}
