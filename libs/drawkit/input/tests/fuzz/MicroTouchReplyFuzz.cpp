// Whatever a controller answers: the reply reader takes at most 3 bytes and
// never waits for more than is there; a driver block of any length decodes
// without reading past it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TouchInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const size_t n = size > 4096 ? 4096 : size;
    if (n && write(fds[1], data, n) != static_cast<ssize_t>(n)) abort();
    close(fds[1]);
    unsigned char reply[4] = {0, 0, 0, 0xA5};
    const int got = ResponseMTTouchCmdWithin(fds[0], reply, 0);
    if (got < 0 || got > 3 || reply[3] != 0xA5) abort();
    if (got != static_cast<int>(n < 3 ? n : 3)) abort();
    if (got && memcmp(reply, data, static_cast<size_t>(got)) != 0) abort();
    close(fds[0]);
    std::vector<uint8_t> block(data, data + size);
    DecodeMultiPlayerPacket(block.data(), block.size());
    return 0;
}
