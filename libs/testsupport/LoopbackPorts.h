// Ports on 127.0.0.1 for tests that talk over loopback: the kernel picks a
// free one, so tests running side by side do not meet on a fixed number.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// A TCP listener on 127.0.0.1 at a port of the kernel's choosing.
struct LoopbackListener {
    int fd = -1;
    int port = 0;
    LoopbackListener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return;
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t l = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 4) == 0
            && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l) == 0)
            port = ntohs(a.sin_port);
    }
    ~LoopbackListener()
    {
        if (fd >= 0) close(fd);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    // The next connection, waiting for it.
    int Take() { return accept(fd, nullptr, nullptr); }
};

// A UDP port on 127.0.0.1 that was free a moment ago; 0 when none was had.
inline int FreeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

} // namespace testsupport
