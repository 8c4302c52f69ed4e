// The simulated modem: one non-blocking TCP connection stands for the
// telephone line.
#include "modemkit.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "hostkit.h"

namespace {

// Turns a dial-up profile into a TCP connection and reports that connection as the states of a
// telephone line. PPP_Config stores the far address, PPP_Start opens a non-blocking socket to it,
// and the three state calls run Progress first, so the line moves on only when somebody polls.
// They share one Modem object without a lock. A failure stays on record until PPP_Stop or the next
// PPP_Start clears it.
enum Code {
    OK = 0,
    NO_CARRIER = 4,
    NO_ANSWER = 5,
    PROFILE_NOT_FOUND = 15,
    PROFILE_INVALID = 16,
    DEVICE_ERROR = 19,
    CONNECTED = 20,
    DIALING = 21,
    DIAL_FAILED = 22,
    NOT_CONFIGURED = 40,
    NOT_STARTED = 41,
    ALREADY_STARTED = 42,
};

const size_t MAX_PROFILE = 32;
// A longer line is skipped whole, not cut.
const size_t MAX_LINE = 256;

// A dial goes from Idle to Dialing, then to Up or Failed; Up can still turn into Failed.
enum class Line { Idle, Dialing, Up, Failed };

// The socket is open only while the line is Dialing or Up; HangUp and Fail close it and reset fd
// together, so no descriptor is closed twice.
struct Modem {
    bool configured = false;
    std::string profile;
    sockaddr_in far = {};
    int fd = -1;
    Line line = Line::Idle;
    // Has a meaning only while line is Failed.
    int failCode = 0;
    uint32_t dialStart = 0;
};

Modem& M()
{
    static Modem m;
    return m;
}

bool ProfileNameOk(const char* p)
{
    if (!p) return false;
    size_t n = strlen(p);
    if (n == 0 || n > MAX_PROFILE) return false;
    for (size_t i = 0; i < n; i++)
        if (!isalnum((unsigned char)p[i]) && p[i] != '-' && p[i] != '_') return false;
    return true;
}

// Leaves the profile and far address alone, so the same profile can be dialled again without
// another PPP_Config.
void HangUp(Modem& m)
{
    if (m.fd >= 0) close(m.fd);
    m.fd = -1;
    m.line = Line::Idle;
    m.failCode = 0;
}

void Fail(Modem& m, int code)
{
    if (m.fd >= 0) close(m.fd);
    m.fd = -1;
    m.line = Line::Failed;
    m.failCode = code;
}

int CodeForErrno(int e)
{
    if (e == ECONNREFUSED) return NO_CARRIER;
    if (e == ETIMEDOUT || e == EHOSTUNREACH || e == ENETUNREACH) return NO_ANSWER;
    return DIAL_FAILED;
}

// Moves a dial on: the connection standing makes the line up.
void Progress(Modem& m)
{
    if (m.line == Line::Dialing) {
        pollfd p = {m.fd, POLLOUT, 0};
        // The zero timeout makes this a look, not a wait.
        int r = poll(&p, 1, 0);
        // The time limit is tested only when the socket has nothing to tell, so a connection that
        // stood before a late poll still counts as up.
        if (r > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR
            // tells which.
            if (getsockopt(m.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err == 0)
                m.line = Line::Up;
            else
                Fail(m, CodeForErrno(err));
        } else if (SystemTimer() - m.dialStart > (uint32_t)MODEM_DIAL_TIMEOUT_MS) {
            Fail(m, NO_ANSWER);
        }
    }
    // Not an else: a dial completed just above is checked for a hang-up in the same call.
    if (m.line == Line::Up) {
        // The far end hanging up is an orderly close or a reset. Nobody reads
        // what it says on the line, so a hang-up must show even behind bytes
        // still waiting; they are dropped, a bounded amount a call, so that
        // a talkative far end cannot fill the line.
        pollfd p = {m.fd, POLLIN | POLLRDHUP, 0};
        if (poll(&p, 1, 0) > 0) {
            if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                Fail(m, DIAL_FAILED);
                return;
            }
            char said[512];
            // At most 8 reads of 512 bytes, 4096 bytes a call.
            for (int i = 0; i < 8; i++) {
                ssize_t n = recv(m.fd, said, sizeof said, MSG_DONTWAIT);
                if (n > 0) continue;
                // Zero is the end of the stream. EAGAIN only means that nothing more is waiting,
                // and after EINTR the next poll carries on.
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) Fail(m, DIAL_FAILED);
                break;
            }
        }
    }
}

} // namespace

int PPP_Config(const char* profile)
{
    Modem& m = M();
    // Cleared first, so a refused profile also cancels the one accepted before it.
    m.configured = false;
    if (!ProfileNameOk(profile)) {
        fprintf(stderr, "modemkit: bad dial-up profile name\n");
        return PROFILE_INVALID;
    }
    std::string path = MachinePath(std::string(machine::kDialProfilesFolder) + profile);
    std::ifstream f(path);
    if (!f) {
        fprintf(stderr, "modemkit: no dial-up profile %s\n", path.c_str());
        return PROFILE_NOT_FOUND;
    }
    std::string text;
    while (std::getline(f, text)) {
        if (text.size() > MAX_LINE || text.empty() || text[0] == '#') continue;
        std::istringstream in(text);
        std::string key, value;
        if (!(in >> key >> value) || key != "line") continue;
        size_t colon = value.rfind(':');
        // The first "line" entry decides: a bad one ends the search, and later entries are not
        // tried.
        if (colon == std::string::npos) break;
        std::string host = value.substr(0, colon);
        std::string port = value.substr(colon + 1);
        char* end = nullptr;
        long pn = strtol(port.c_str(), &end, 10);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        // With "80x" end stops at the x, and 70000 is above 65535, so both are refused. inet_pton
        // takes numeric addresses only, which keeps name lookups out.
        if (port.empty() || *end || pn <= 0 || pn > 65535 || inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) break;
        a.sin_port = htons((uint16_t)pn);
        m.far = a;
        m.profile = profile;
        m.configured = true;
        return OK;
    }
    fprintf(stderr, "modemkit: %s holds no \"line HOST:PORT\"\n", path.c_str());
    return PROFILE_INVALID;
}

int PPP_Start(const char* profile)
{
    Modem& m = M();
    // The name must be the one last configured, as far holds that profile's address.
    if (!m.configured || !profile || m.profile != profile) return NOT_CONFIGURED;
    if (m.line == Line::Dialing || m.line == Line::Up) return ALREADY_STARTED;
    HangUp(m);
    m.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The line is still Idle here, so after this code the state calls report nothing started.
    if (m.fd < 0) return DEVICE_ERROR;
    m.dialStart = SystemTimer();
    m.line = Line::Dialing;
    if (connect(m.fd, (sockaddr*)&m.far, sizeof m.far) == 0)
        m.line = Line::Up;
    else if (errno != EINPROGRESS && errno != EINTR)
        // Reported by the state calls, as a modem reports a failed call.
        Fail(m, CodeForErrno(errno));
    return OK;
}

int PPP_Is_Dialing()
{
    Modem& m = M();
    Progress(m);
    switch (m.line) {
    case Line::Idle:
        return 0;
    case Line::Dialing:
        return DIALING;
    case Line::Up:
        return CONNECTED;
    case Line::Failed:
        return m.failCode;
    }
    return 0;
}

int PPP_Is_Online()
{
    Modem& m = M();
    Progress(m);
    switch (m.line) {
    case Line::Idle:
        return NOT_STARTED;
    case Line::Dialing:
        return 0;
    case Line::Up:
        return CONNECTED;
    case Line::Failed:
        return m.failCode;
    }
    return 0;
}

// errno is set after Progress, whose own system calls may change it; it has a meaning only beside
// -1.
int PPP_Is_Up()
{
    Modem& m = M();
    Progress(m);
    switch (m.line) {
    case Line::Up:
        return 0;
    case Line::Dialing:
        errno = ENONET;
        return -1;
    case Line::Failed:
        errno = ENOLINK;
        return -1;
    case Line::Idle:
        break;
    }
    errno = ENOTCONN;
    return -1;
}

int PPP_Stop()
{
    HangUp(M());
    return 0;
}
