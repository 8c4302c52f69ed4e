// CBroadcastSocket: two descriptors, because a socket bound to the broadcast
// address is the only one that hears just the link's broadcasts, yet it
// cannot send with the machine's own address as the source — and receivers
// tell machines apart by that source.
#include "wirekit.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Takes g_IPAddr_me as it stands at this moment, so the link address must be set before the object
// is made; a later change does not reach it.
CBroadcastSocket::CBroadcastSocket(uint32_t broadcastAddress, int port)
    : CBroadcastSocket(broadcastAddress, port, g_IPAddr_me)
{
}

CBroadcastSocket::CBroadcastSocket(uint32_t broadcastAddress, int port, uint32_t localAddress)
    : m_Broadcast(broadcastAddress), m_Local(localAddress), m_Port(port), m_SendSocket(-1), m_Sender(0)
{
    Open();
}

CBroadcastSocket::~CBroadcastSocket()
{
    if (m_SendSocket >= 0) close(m_SendSocket);
}

// Opens the receiving socket first, then the sending one. It starts by closing what an earlier
// call left, and a failure at the second socket closes the first too, so the object is not left
// half open. The reason stays in m_LastError, since the constructor drops the result.
bool CBroadcastSocket::Open()
{
    Close();
    if (m_SendSocket >= 0) close(m_SendSocket);
    m_SendSocket = -1;
    if (m_Port <= 0 || m_Port > 65535) {
        m_LastError = EINVAL;
        return false;
    }
    int one = 1;
    m_Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Socket < 0) {
        m_LastError = errno;
        return false;
    }
    // Every machine of one host listens on the same port: each needs a copy.
    setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)m_Port);
    // On an emulated link Broadcast sends separate copies to single addresses, which a socket
    // bound to the broadcast address would not receive; there the machine listens on its own
    // address.
    a.sin_addr.s_addr = htonl(EmulatedLink() ? m_Local : m_Broadcast);
    if (bind(m_Socket, (sockaddr*)&a, sizeof a) != 0) {
        m_LastError = errno;
        Close();
        return false;
    }
    m_SendSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_SendSocket < 0) {
        m_LastError = errno;
        Close();
        return false;
    }
    setsockopt(m_SendSocket, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in l = {};
    l.sin_family = AF_INET;
    l.sin_addr.s_addr = htonl(m_Local);
    // The port stays 0, so the system picks one; only the source address matters here. Without a
    // local address the socket stays unbound.
    if (m_Local && bind(m_SendSocket, (sockaddr*)&l, sizeof l) != 0) {
        m_LastError = errno;
        close(m_SendSocket);
        m_SendSocket = -1;
        Close();
        return false;
    }
    return true;
}

int CBroadcastSocket::Broadcast(void* data, int length, int port)
{
    if (!IsOpen()) {
        m_LastError = ENOTCONN;
        return -1;
    }
    if (!data || length < 0 || port <= 0 || port > 65535) {
        m_LastError = EINVAL;
        return -1;
    }
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(m_Broadcast);
    if (EmulatedLink()) {
        // One copy to every address of the subnet, ours included; an address
        // nobody holds simply drops it.
        const uint32_t host = WirekitHostMask(m_Local, m_Broadcast);
        const uint32_t net = m_Broadcast & ~host;
        ssize_t sent = -1;
        for (uint32_t h = 1; h < host; ++h) {
            a.sin_addr.s_addr = htonl(net | h);
            ssize_t n = sendto(m_SendSocket, data, (size_t)length, MSG_NOSIGNAL, (sockaddr*)&a, sizeof a);
            // One copy that goes out makes the call a success; errors are noted only until then.
            if (n >= 0)
                sent = n;
            else if (sent < 0)
                m_LastError = errno;
        }
        return (int)sent;
    }
    ssize_t n = sendto(m_SendSocket, data, (size_t)length, MSG_NOSIGNAL, (sockaddr*)&a, sizeof a);
    if (n < 0) {
        m_LastError = errno;
        return -1;
    }
    return (int)n;
}

bool CBroadcastSocket::EmulatedLink() const
{
    if ((m_Broadcast >> 24) != 127 || m_Broadcast == 0x7FFFFFFF || m_Local == 0) return false;
    if ((m_Local & ~0xFFu) != (m_Broadcast & ~0xFFu)) return false;
    return WirekitHostMask(m_Local, m_Broadcast) == 0xFF;
}

int CBroadcastSocket::Receive(void* buffer, int length, int flags)
{
    if (m_Socket < 0) {
        m_LastError = ENOTCONN;
        return -1;
    }
    if (!buffer || length <= 0) {
        m_LastError = EINVAL;
        return -1;
    }
    sockaddr_in from = {};
    socklen_t fl = sizeof from;
    ssize_t n;
    do {
        n = recvfrom(m_Socket, buffer, (size_t)length, flags | MSG_DONTWAIT, (sockaddr*)&from, &fl);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // Both names for "nothing waiting" become EAGAIN, so callers test one value.
        m_LastError = errno == EWOULDBLOCK ? EAGAIN : errno;
        return -1;
    }
    // The sender is kept in host byte order, 0 when no full address came with the packet. A failed
    // receive leaves the previous sender in place.
    m_Sender = fl >= sizeof from ? ntohl(from.sin_addr.s_addr) : 0;
    return (int)n;
}
