// Whatever other hosts send to the machine's receivers: datagrams from any
// address of the link (and outside it) to the discovery socket and the
// challenge broadcast socket, and bytes of a stream to a point-to-point
// socket. Discovery counts only machines of the link that announced
// themselves from their own address and reports a conflict only for its own
// address; a receive never answers more than asked or another sender than
// the real one; the flush leaves nothing waiting; the stream hands out the
// bytes sent, in order, then reports the peer gone.
// Input: records, each a kind byte (low 2 bits: 0 discovery, 1 challenge,
// 2 stream, 3 receive), a sender byte (host on the link; bit 7 set: outside
// it, bit 6: the announcement's address is made the sender's), a length byte
// and that many bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skylane.h"
#include "wirekit.h"

namespace {

const uint32_t kNet = 0x7FC90D00; // 127.201.13.0/24
const uint32_t kMe = kNet | 10;
const uint32_t kBroadcast = kNet | 255;
const uint32_t kOutside = 0x7FC90E00; // 127.201.14.0/24

int FreeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kMe);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    close(fd);
    return ntohs(a.sin_port);
}

struct Link {
    int discoveryPort = FreeUdpPort();
    int challengePort = FreeUdpPort();
    CSystemSocket* discovery = nullptr;
    int listener = -1;
    int streamPort = 0;
};

Link& L()
{
    static Link l;
    if (!l.discovery) {
        g_IPAddr_me = kMe;
        l.discovery = new CSystemSocket(kMe, false, l.discoveryPort, kBroadcast);
        g_pCBcast_challenge = new CBroadcastSocket(kBroadcast, l.challengePort, kMe);
        if (!g_pCBcast_challenge->IsOpen()) std::abort();
        l.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kMe);
        socklen_t len = sizeof a;
        if (l.listener < 0 || bind(l.listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || listen(l.listener, 4) != 0 || getsockname(l.listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        l.streamPort = ntohs(a.sin_port);
    }
    return l;
}

// One datagram from `from` to the machine's address at `port`.
void SendFrom(uint32_t from, int port, const uint8_t* data, size_t n)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(from);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(kMe);
    if (sendto(fd, data, n, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) != static_cast<ssize_t>(n)) std::abort();
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Link& l = L();
    FlushChallengePackets();
    l.discovery->Process();

    // The stream: a fresh connection each input.
    CPointToPointSocket stream;
    int peer = -1;
    {
        int r = EINPROGRESS;
        for (int i = 0; i < 2000 && (r == EINPROGRESS || r == EALREADY); ++i) {
            r = stream.Connect(static_cast<int>(kMe), l.streamPort, 1000);
            if (r == EINPROGRESS || r == EALREADY) usleep(100);
        }
        if (r != EISCONN) std::abort();
        peer = accept4(l.listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) std::abort();
    }
    std::vector<uint8_t> sent, taken;

    bool announced[256] = {};
    bool conflict = false;
    size_t at = 0;
    int records = 0;
    while (at + 3 <= size && records++ < 64) {
        const uint8_t kind = data[at] & 3;
        const uint8_t who = data[at + 1];
        size_t n = data[at + 2];
        at += 3;
        if (n > size - at) n = size - at;
        std::vector<uint8_t> body(data + at, data + at + n);
        at += n;
        const uint8_t host = who & 0x3F ? who & 0x3F : 1;
        const uint32_t from = (who & 0x80 ? kOutside : kNet) | host;
        switch (kind) {
        case 0:
            if ((who & 0x40) && body.size() >= 12)
                for (int i = 0; i < 4; ++i) body[8 + i] = static_cast<uint8_t>(from >> (8 * i));
            if (!(who & 0x80) && body.size() == 16 && std::memcmp(body.data(), "KLNK", 4) == 0) {
                const uint32_t claimed = body[8] | body[9] << 8 | body[10] << 16 | uint32_t(body[11]) << 24;
                if (claimed == from) (host == 10 ? conflict : announced[host]) = true;
            }
            SendFrom(from, l.discoveryPort, body.data(), body.size());
            break;
        case 1:
            SendFrom(from, l.challengePort, body.data(), body.size());
            break;
        case 2:
            if (!body.empty() && send(peer, body.data(), body.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(n))
                sent.insert(sent.end(), body.begin(), body.end());
            break;
        default: {
            // Receive as the callers do, asking for as much as the record says.
            const int ask = 1 + static_cast<int>(who);
            std::vector<uint8_t> buf(static_cast<size_t>(ask) + 8, 0xA5);
            const int got = g_pCBcast_challenge->Receive(buf.data(), ask, 0);
            if (got > ask) std::abort();
            if (got >= 0) {
                const uint32_t sender = g_pCBcast_challenge->GetSenderAddress();
                if ((sender & ~0xFFu) != kNet && (sender & ~0xFFu) != kOutside) std::abort();
            } else if (g_pCBcast_challenge->GetLastError() != EAGAIN) {
                std::abort();
            }
            for (int i = 0; i < 8; ++i)
                if (buf[static_cast<size_t>(ask) + i] != 0xA5) std::abort();
            const int peek = stream.Receive(buf.data(), ask, (who & 1) ? MSG_PEEK : 0);
            if (peek > ask) std::abort();
            if (peek > 0 && !(who & 1)) taken.insert(taken.end(), buf.begin(), buf.begin() + peek);
            break;
        }
        }
    }

    // Everything sent has arrived on loopback; discovery reads it all.
    const bool ok = l.discovery->Process();
    if (ok == conflict) std::abort();
    for (int h = 1; h < 255; ++h)
        if (h != 10 && l.discovery->Heard(kNet | h) && !announced[h]) std::abort();
    for (int h = 0; h < 256; ++h)
        if (l.discovery->Heard(kOutside | h)) std::abort();
    if (l.discovery->Get_Linked_Count() + l.discovery->Get_Mismatch_Count() > 253) std::abort();

    FlushChallengePackets();
    uint8_t b[LINK_MAX_PACKET];
    if (g_pCBcast_challenge->Receive(b, sizeof b, 0) >= 0 || g_pCBcast_challenge->GetLastError() != EAGAIN)
        std::abort();

    shutdown(peer, SHUT_WR);
    for (int i = 0; i < 4000; ++i) {
        uint8_t chunk[512];
        const int got = stream.Receive(chunk, sizeof chunk, 0);
        if (got > 0) {
            taken.insert(taken.end(), chunk, chunk + got);
            continue;
        }
        if (stream.GetLastError() == ENOTCONN) break;
        if (stream.GetLastError() != EAGAIN) std::abort();
        usleep(100);
    }
    if (taken != sent || stream.GetLastError() != ENOTCONN) std::abort();
    close(peer);

    // A conflict is this run's alone: the next input starts with a socket
    // that has heard nobody.
    delete l.discovery;
    l.discovery = new CSystemSocket(kMe, false, l.discoveryPort, kBroadcast);
    return 0;
}
