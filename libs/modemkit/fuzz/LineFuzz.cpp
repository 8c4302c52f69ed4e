// The far end of the dial-up line answering in any way: taking the call or
// not, sending any bytes, hanging up in order or with a reset, at any moment
// while the machine polls the line. Every state call answers a code of the
// library's message table, and the line never reports up after the far end
// has gone and been seen gone.
// Input: one step a byte (low 3 bits the step, the rest a count).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "TempMachineRoot.h"
#include "modemkit.h"

namespace {

int Listener()
{
    static testsupport::TempMachineRoot root("korba-line-fuzz");
    static int fd = -1;
    if (fd >= 0) return fd;
    if (!root.Ok() || !MakeFolders(MachinePath(machine::kDialProfilesFolder))) std::abort();
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    FILE* f = std::fopen(MachinePath(std::string(machine::kDialProfilesFolder) + "Ralvo").c_str(), "w");
    if (!f) std::abort();
    std::fprintf(f, "line 127.0.0.1:%d\n", ntohs(a.sin_port));
    std::fclose(f);
    return fd;
}

void CheckCode(int code)
{
    if (code < 0 || code >= NET_ERROR_COUNT || !net_error[code]) std::abort();
}

void Poll()
{
    CheckCode(PPP_Is_Dialing());
    CheckCode(PPP_Is_Online());
    errno = 0;
    const int up = PPP_Is_Up();
    if (up != 0 && (up != -1 || (errno != ENONET && errno != ENOLINK && errno != ENOTCONN))) std::abort();
}

void HangUp(int& peer, bool reset)
{
    if (peer < 0) return;
    if (reset) {
        linger l = {1, 0};
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    close(peer);
    peer = -1;
}

// Calls nobody took are refused, so that the next one taken is the current.
void DropWaitingCalls(int listener)
{
    for (;;) {
        const int waiting = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (waiting < 0) break;
        close(waiting);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int listener = Listener();
    if (PPP_Config("Ralvo") != 0) std::abort();
    if (PPP_Start("Ralvo") != 0) std::abort();
    int peer = -1;
    bool gone = false;
    for (size_t i = 0; i < size && i < 256; ++i) {
        const int step = data[i] & 7;
        const int count = data[i] >> 3;
        switch (step) {
        case 0: // take the call
            if (peer < 0 && !gone) {
                pollfd p = {listener, POLLIN, 0};
                if (poll(&p, 1, 100) == 1) peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            }
            break;
        case 1: // talk on the line
            if (peer >= 0) {
                const size_t n = count < static_cast<int>(size - i - 1) ? count : size - i - 1;
                if (n) (void)send(peer, data + i + 1, n, MSG_NOSIGNAL);
                i += n;
            }
            break;
        case 2:
            gone = gone || peer >= 0;
            HangUp(peer, false);
            break;
        case 3:
            gone = gone || peer >= 0;
            HangUp(peer, true);
            break;
        case 4: // a new call: the far end of the old one goes
            PPP_Stop();
            HangUp(peer, false);
            DropWaitingCalls(listener);
            gone = false;
            CheckCode(PPP_Start("Ralvo"));
            break;
        case 5: // the machine waits a moment for the line
            usleep(static_cast<useconds_t>(count) * 50);
            break;
        default:
            Poll();
            break;
        }
    }
    Poll();
    if (gone) {
        // The far end of this call hung up: the machine sees the line down
        // within moments, and it stays down without a new call.
        for (int i = 0; i < 2000 && PPP_Is_Up() == 0; ++i) usleep(500);
        if (PPP_Is_Up() == 0 || PPP_Is_Dialing() == 20 || PPP_Is_Online() == 20) std::abort();
    }
    PPP_Stop();
    HangUp(peer, true);
    DropWaitingCalls(listener);
    return 0;
}
