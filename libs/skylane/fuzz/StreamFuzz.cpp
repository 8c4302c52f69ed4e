// Whatever a peer sends on a game connection, the link library hands out
// whole packets within their bounds or reports the connection gone.
#include "skylane.h"

#include "wirekit.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int ListenPort()
{
    static int port = 0;
    if (!port) {
        g_IPAddr_me = 0x7F000001;
        g_pCConnects_game = new CConnections(4);
        for (int p = 41000; p < 41100 && !port; p++)
            if (g_pCConnects_game->Listen(p) == 0) port = p;
        if (!port) abort();
    }
    return port;
}

// libFuzzer's timers interrupt blocking calls; an interrupted connect goes on
// by itself, and an interrupted send may have sent part of the data.
bool ConnectRetrying(int fd, const sockaddr_in& a)
{
    if (connect(fd, (const sockaddr*)&a, sizeof a) == 0) return true;
    if (errno != EINTR && errno != EINPROGRESS) return false;
    pollfd p = {fd, POLLOUT, 0};
    int r;
    do r = poll(&p, 1, 5000);
    while (r < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    return r == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

bool SendAll(int fd, const uint8_t* data, size_t n)
{
    while (n > 0) {
        ssize_t sent = send(fd, data, n, 0);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        n -= (size_t)sent;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int port = ListenPort();
    int peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(0x7F000001);
    if (peer < 0 || !ConnectRetrying(peer, a)) abort();
    int r = EAGAIN;
    for (int i = 0; i < 1000 && r == EAGAIN; i++) {
        r = g_pCConnects_game->Accept();
        if (r == EAGAIN) usleep(1000);
    }
    if (r != 0) abort();
    // At most what fits the socket buffer without a reader.
    size_t n = size < 60000 ? size : 60000;
    if (!SendAll(peer, data, n)) abort();
    shutdown(peer, SHUT_WR);

    uint8_t buf[LINK_MAX_PACKET + 8];
    int err = 0;
    // Every pass takes a packet or ends; a stream of n bytes holds at most
    // n / 6 packets.
    for (size_t pass = 0; pass < n / 6 + 1000; pass++) {
        memset(buf + LINK_MAX_PACKET, 0xA5, 8);
        int got = GetPackets(buf, LINK_MAX_PACKET, &err);
        for (int i = 0; i < 8; i++)
            if (buf[LINK_MAX_PACKET + i] != 0xA5) abort();
        if (got >= 0) {
            int len = buf[4] | (buf[5] << 8);
            if (got < 6 || got != len || buf[2] != 0) abort();
            continue;
        }
        if (err == ENOTCONN) break;
        usleep(500);
    }
    if (err != ENOTCONN) abort();
    if (g_pCConnects_game->Get_Socket_Count() != 0) abort();
    close(peer);
    return 0;
}
