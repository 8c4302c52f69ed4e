// The MicroTouch controller: its two device files, command frames with their
// 3-byte replies, and the head-to-head packet of the second player.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "MachineRoot.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "kglob.h"

FILE* mtdev0 = nullptr;
int mtdev1 = -1;

namespace {

constexpr unsigned long kMultiPlayerRequest = 0xC1106B00UL;
constexpr int kBlockBytes = 272;
constexpr int kDataOffset = 16;
constexpr int kReplyBytes = 3;
// A command's reply comes within a few milliseconds; a controller that says
// nothing for this long is not going to.
constexpr int kCommandReplyMs = 1000;

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// One read call for the missing bytes; timeoutMs < 0 waits for as long as
// the controller takes (the operator touching a cross), but not past a stop
// request: the wait looks for one every few milliseconds.
ssize_t ReadSome(int fd, unsigned char* into, size_t want, int timeoutMs)
{
    constexpr int kStopLookMs = 20;
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        if (timeoutMs < 0 && StopRequest::Pending()) return -1;
        r = poll(&p, 1, timeoutMs < 0 ? kStopLookMs : timeoutMs);
    } while ((r < 0 && errno == EINTR) || (r == 0 && timeoutMs < 0));
    if (r <= 0) return -1;
    ssize_t got;
    do {
        got = read(fd, into, want);
    } while (got < 0 && errno == EINTR);
    return got;
}

int ReadReply(int fd, unsigned char* reply, int timeoutMs)
{
    if (fd < 0 || !reply) return 0;
    int have = 0;
    for (int call = 0; call < 3 && have < kReplyBytes; ++call) {
        const ssize_t got = ReadSome(fd, reply + have, static_cast<size_t>(kReplyBytes - have), timeoutMs);
        if (got <= 0) break;
        have += static_cast<int>(got);
    }
    return have;
}

} // namespace

void Open_MicroTouch()
{
    const std::string dev0 = MachinePath("/dev/twscreen0");
    const std::string dev1 = MachinePath("/dev/twscreen1");
    if (!mtdev0) mtdev0 = fopen(dev0.c_str(), "re");
    if (!mtdev0) printf("/dev/twscreen0 device open FAILURE\n");
    if (mtdev1 < 0) mtdev1 = open(dev1.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (mtdev1 < 0) printf("/dev/twscreen1 device open FAILURE\n");
    fflush(stdout);
}

void Close_MicroTouch()
{
    if (mtdev0) {
        fclose(mtdev0);
        mtdev0 = nullptr;
    }
    // The second device may be open on its own when the first failed; it
    // must not stay open past shut-down either.
    if (mtdev1 >= 0) {
        close(mtdev1);
        mtdev1 = -1;
    }
}

int ResponseMTTouchCmd(int fd, unsigned char* reply)
{
    return ReadReply(fd, reply, -1);
}

int ResponseMTTouchCmdWithin(int fd, unsigned char* reply, int timeoutMs)
{
    return ReadReply(fd, reply, timeoutMs < 0 ? 0 : timeoutMs);
}

int SendMTTouchCmd(const char* command, int frameBytes, unsigned char* reply)
{
    if (mtdev1 < 0) return 0;
    std::string frame(1, '\x01');
    if (command) frame += command;
    frame += '\r';
    // Never more than the frame holds, whatever length the caller passed.
    size_t n = frameBytes < 0 ? 0 : static_cast<size_t>(frameBytes);
    if (n > frame.size()) n = frame.size();
    ssize_t written;
    do {
        written = write(mtdev1, frame.data(), n);
    } while (written < 0 && errno == EINTR);
    unsigned char scratch[kReplyBytes];
    const int got = ResponseMTTouchCmdWithin(mtdev1, reply ? reply : scratch, kCommandReplyMs);
    if (got != kReplyBytes) {
        printf("MT Com Error\n");
        fflush(stdout);
    }
    usleep(30 * 1000);
    return written < 0 ? 0 : static_cast<int>(written);
}

void DecodeMultiPlayerPacket(const uint8_t* data, size_t length)
{
    if (!data || length < 16) return;
    for (int i = 0; i < 5; ++i) KGlob.H2HPacket[i] = Le16(data + 1 + 2 * i);
    KGlob.H2HX = Le16(data + 12);
    KGlob.H2HY = Le16(data + 14);
}

void Get_Multi_Player_Packet()
{
    if (mtdev1 < 0) return;
    uint8_t block[kBlockBytes];
    std::memset(block, 0, sizeof block);
    PutLe32(block + 4, 12);
    PutLe32(block + 12, 16);
    // A driver that refuses the request leaves the last packet standing
    // rather than a block of zeros.
    if (ioctl(mtdev1, kMultiPlayerRequest, block) < 0) return;
    DecodeMultiPlayerPacket(block + kDataOffset, kBlockBytes - kDataOffset);
}
