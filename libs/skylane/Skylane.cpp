// The link library: frames packets on the game connections and keeps the
// machine identities.
#include "skylane.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <vector>

#include "ProgramReport.h"
#include "hostkit.h"
#include "wirekit.h"

uint8_t BadRevFlag = 0;

namespace {

// Set at start-up; read under the link's lock from whichever thread counts.
std::atomic<const SkylaneHost*> Host{nullptr};

// Bytes held per connection: a few packets; the peer paces itself by
// frames, so more than this waiting means it does not read our protocol.
const size_t RX_ROOM = 4 * LINK_MAX_PACKET;
// The limit covers one SendAll call as a whole, not each poll. SendPacket makes up to two such
// calls per connection while it holds the lock, so other callers may wait longer.
const int SEND_WAIT_MS = 1000;
// Challenge broadcasts drained per flush; a flood beyond this waits.
const int MAX_FLUSH_DATAGRAMS = 1024;

// What has been read from one connection and not yet handed out. A gone state is no longer read,
// yet it may stay while its bytes still hold whole packets.
struct RxState {
    int socket;
    uint32_t peer;
    uint64_t serial;
    std::vector<uint8_t> bytes;
    bool gone;
};

struct Link {
    std::mutex lock;
    uint8_t myId = 0;
    bool myIdSet = false;
    uint8_t master = 0;
    uint32_t seed = 0;
    std::vector<RxState> rx;
};

Link& L()
{
    static Link link;
    return link;
}

uint16_t FrameLength(const uint8_t* p)
{
    return (uint16_t)(p[4] | (p[5] << 8));
}

bool FrameHeaderOk(const uint8_t* p)
{
    uint16_t len = FrameLength(p);
    return p[2] == 0 && len >= LINK_HEADER_SIZE && len <= LINK_MAX_PACKET;
}

// For callers that already hold the lock: std::mutex is not recursive, so calling GetMyId from
// them would deadlock.
uint8_t MyIdLocked(Link& l)
{
    return l.myIdSet ? l.myId : (uint8_t)(g_IPAddr_me & 0xFF);
}

// Keeps one receive state per open connection of the current set.
void SyncStates(Link& l)
{
    const CConnections* c = g_pCConnects_game;
    if (!c) {
        l.rx.clear();
        return;
    }
    std::vector<RxState> next;
    for (const CConnections::Conn& conn : c->Connections()) {
        RxState s{conn.socket, conn.peer, conn.serial, {}, false};
        // Matching goes by serial because a new connection can get a closed one's descriptor, and
        // half a packet left from the old one would then run into the new one's bytes.
        for (RxState& old : l.rx)
            if (old.serial == conn.serial) s = std::move(old);
        next.push_back(std::move(s));
    }
    l.rx = std::move(next);
}

// Consumes the library's own frames at the front of a connection's bytes.
void TakeOwnFrames(Link& l, RxState& s)
{
    while (s.bytes.size() >= (size_t)LINK_HEADER_SIZE && FrameHeaderOk(s.bytes.data())) {
        const uint8_t* p = s.bytes.data();
        uint16_t len = FrameLength(p);
        // An incomplete seed frame stays at the front until its rest arrives; HasWholeFrame hides
        // it from callers meanwhile.
        if (p[3] != LINK_PKT_SEED || s.bytes.size() < len) return;
        // Payload bytes 78 56 34 12 (hex) give 0x12345678. A seed frame of another length or
        // sender is dropped unused.
        if (len == LINK_SEED_PACKET_SIZE && p[1] == l.master)
            l.seed = (uint32_t)p[6] | ((uint32_t)p[7] << 8) | ((uint32_t)p[8] << 16) | ((uint32_t)p[9] << 24);
        s.bytes.erase(s.bytes.begin(), s.bytes.begin() + len);
    }
}

void ReadConnection(Link& l, RxState& s)
{
    // Reading stops at RX_ROOM, 4 * 265 = 1060 bytes; the rest waits in the socket until packets
    // are taken.
    while (!s.gone && s.bytes.size() < RX_ROOM) {
        uint8_t buf[RX_ROOM];
        size_t room = RX_ROOM - s.bytes.size();
        ssize_t n = recv(s.socket, buf, room, MSG_DONTWAIT);
        if (n > 0) {
            s.bytes.insert(s.bytes.end(), buf, buf + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Zero means the peer closed its side, and other errors end the connection as well. The
        // bytes already read are kept, so its last whole packets can still be taken.
        s.gone = true;
    }
    TakeOwnFrames(l, s);
    if (s.bytes.size() >= (size_t)LINK_HEADER_SIZE
        && (!FrameHeaderOk(s.bytes.data()) || s.bytes[1] != (uint8_t)(s.peer & 0xFF))) {
        // Not our protocol, or a sender posing as another machine: nothing
        // after this can be trusted.
        s.bytes.clear();
        s.gone = true;
    }
}

bool HasWholeFrame(const RxState& s)
{
    return s.bytes.size() >= (size_t)LINK_HEADER_SIZE && FrameHeaderOk(s.bytes.data())
        && s.bytes.size() >= FrameLength(s.bytes.data());
}

// Finds the first connection with a whole packet; drops gone connections
// that have nothing left to give. Error 11 or 107 when there is none.
RxState* NextFrame(Link& l, int* error)
{
    SyncStates(l);
    bool anyGone = false;
    for (RxState& s : l.rx) ReadConnection(l, s);
    for (RxState& s : l.rx)
        if (HasWholeFrame(s)) {
            *error = 0;
            // The pointer goes into l.rx, so it holds only under the lock and until the next
            // SyncStates. Gone connections are not dropped on this path.
            return &s;
        }
    // Counting down keeps the indexes still to be visited right after an erase. Close is reached
    // only with entries in l.rx, which SyncStates leaves only if g_pCConnects_game is set.
    for (size_t i = l.rx.size(); i-- > 0;) {
        if (l.rx[i].gone) {
            anyGone = true;
            ProgramReport("link lost %u", (unsigned)(l.rx[i].peer & 0xFF));
            g_pCConnects_game->Close(l.rx[i].socket);
            l.rx.erase(l.rx.begin() + (long)i);
        }
    }
    *error = (anyGone || l.rx.empty()) ? ENOTCONN : EAGAIN;
    return nullptr;
}

// 0 sent, else an errno.
int SendAll(int fd, const uint8_t* p, int len)
{
    int sent = 0;
    uint32_t start = SystemTimer();
    while (sent < len) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE, which would
        // by default end the process.
        ssize_t n = send(fd, p + sent, (size_t)(len - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += (int)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The unsigned difference stays right when SystemTimer wraps between the two readings.
            // The result of poll is ignored, because the loop tries send again and measures the
            // time anew.
            int left = SEND_WAIT_MS - (int)(SystemTimer() - start);
            if (left <= 0) return ETIMEDOUT;
            pollfd pf = {fd, POLLOUT, 0};
            poll(&pf, 1, left);
            continue;
        }
        return n < 0 ? errno : EPIPE;
    }
    return 0;
}

bool IsGoneError(int e)
{
    return e == EPIPE || e == ECONNRESET || e == ENOTCONN || e == ECONNABORTED;
}

int TakeFrame(void* buffer, int length, int* error, bool remove)
{
    int dummy = 0;
    if (!error) error = &dummy;
    if (!buffer || length <= 0) {
        *error = EINVAL;
        return -1;
    }
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    RxState* s = NextFrame(l, error);
    if (!s) return -1;
    int len = FrameLength(s->bytes.data());
    // The result is the count copied, but removal takes the full frame: a 14-byte packet read with
    // length 4 copies 4 bytes and drops all 14.
    int n = len < length ? len : length;
    memcpy(buffer, s->bytes.data(), (size_t)n);
    if (remove) {
        ProgramReport("link took %u from %u", s->bytes[3], s->bytes[1]);
        s->bytes.erase(s->bytes.begin(), s->bytes.begin() + len);
        TakeOwnFrames(l, *s);
    }
    return n;
}

} // namespace

int SendPacket(const void* packet)
{
    if (!packet) return 0;
    uint8_t frame[LINK_MAX_PACKET];
    // The size is known only from the header, so six bytes are copied and checked first; that
    // limits the second copy to the 265 bytes of frame.
    memcpy(frame, packet, LINK_HEADER_SIZE);
    if (!FrameHeaderOk(frame)) return 0;
    int len = FrameLength(frame);
    memcpy(frame, packet, (size_t)len);

    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    SyncStates(l);
    uint8_t me = MyIdLocked(l);
    bool everyone = frame[0] == LINK_TO_ALL || frame[0] == me;
    uint8_t seedFrame[LINK_SEED_PACKET_SIZE] = {frame[0], me, 0, LINK_PKT_SEED, LINK_SEED_PACKET_SIZE, 0,
        (uint8_t)l.seed, (uint8_t)(l.seed >> 8), (uint8_t)(l.seed >> 16), (uint8_t)(l.seed >> 24)};
    bool withSeed = frame[3] == 6 && l.master == me;

    bool any = false, lost = false, failed = false;
    for (size_t i = l.rx.size(); i-- > 0;) {
        RxState& s = l.rx[i];
        if (!everyone && (uint8_t)(s.peer & 0xFF) != frame[0]) continue;
        any = true;
        // The packet follows only if the seed frame before it went out whole.
        int e = withSeed ? SendAll(s.socket, seedFrame, LINK_SEED_PACKET_SIZE) : 0;
        if (e == 0) e = SendAll(s.socket, frame, len);
        if (e == 0) continue;
        if (IsGoneError(e)) {
            lost = true;
            g_pCConnects_game->Close(s.socket);
            l.rx.erase(l.rx.begin() + (long)i);
        } else {
            failed = true;
        }
    }
    // A lost connection outranks the other outcomes: with three peers addressed, one gone and two
    // served, the result is ENOTCONN.
    const char* how = lost ? "lost" : !any ? "nobody" : failed ? "failed" : "sent";
    ProgramReport("link sent %u to %u %s", frame[3], frame[0], how);
    if (lost) return ENOTCONN;
    return any && !failed ? 1 : 0;
}

int PeekPackets(void* buffer, int length, int* error)
{
    return TakeFrame(buffer, length, error, false);
}

int GetPackets(void* buffer, int length, int* error)
{
    return TakeFrame(buffer, length, error, true);
}

void FlushChallengePackets()
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    if (g_pCBcast_challenge) {
        uint8_t b[LINK_MAX_PACKET];
        for (int i = 0; i < MAX_FLUSH_DATAGRAMS; i++)
            if (g_pCBcast_challenge->Receive(b, sizeof b, 0) < 0) break;
    }
}

uint8_t GetMyId()
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    return MyIdLocked(l);
}

void SetMyId(uint8_t id)
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    l.myId = id;
    l.myIdSet = true;
}

uint8_t GetMaster()
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    return l.master;
}

void SetMaster(uint8_t id)
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    l.master = id;
    // The comparison uses the id in force now: a later SetMyId draws no seed. Naming this machine
    // again draws a new one.
    if (id == MyIdLocked(l)) {
        std::random_device rd;
        l.seed = rd();
    } else {
        // A new master's seed is unknown until it sends one.
        l.seed = 0;
    }
}

uint32_t Link_GetSeedValue()
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    return l.seed;
}

void SkylaneSetHost(const SkylaneHost* host)
{
    Host = host;
}

int UpdateNumUnitsLinked()
{
    Link& l = L();
    std::lock_guard<std::mutex> g(l.lock);
    int units = 0;
    if (g_pSystemSocket) {
        units = 1 + g_pSystemSocket->Get_Linked_Count();
        // Stops at 255, since one more step would wrap the byte to 0 and look like no mismatch.
        if (g_pSystemSocket->Get_Mismatch_Count() > 0 && BadRevFlag < 255) BadRevFlag++;
    }
    if (units > 255) units = 255;
    // The callback runs with the lock held, so it must not call functions of this library that
    // take it, or it would deadlock.
    if (const SkylaneHost* host = Host.load())
        if (host->linkedUnits) host->linkedUnits((uint8_t)units);
    return units;
}
