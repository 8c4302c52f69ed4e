// CSystemSocket: who else is on the link. Each machine broadcasts a small
// announcement; a machine that hears its own address with somebody else's
// token knows two machines share one address.
#include "wirekit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "hostkit.h"

namespace {

// Announcement, little-endian:
//   0  char[4] "KLNK"
//   4  u16     link revision
//   6  u16     0
//   8  u32     sender's link address (host order value)
//  12  u32     token of the sending object
const int ANNOUNCE_SIZE = 16;
const char ANNOUNCE_MAGIC[4] = {'K', 'L', 'N', 'K'};
// Enough announcements are read per pass for a full link; a flood beyond
// that waits for the next pass instead of holding the caller.
const int MAX_READS_PER_PASS = 256;

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint32_t BroadcastFor(uint32_t address, uint32_t given)
{
    if (given) return given;
    if ((address >> 24) == 127) return 0x7FFFFFFF;
    return address | 0xFF;
}

uint32_t NewToken()
{
    std::random_device rd;
    uint32_t t = rd();
    return t ? t : 1;
}

} // namespace

CSystemSocket::CSystemSocket(uint32_t address, bool verbose, int port, uint32_t broadcast)
    : m_Address(address), m_Port(port), m_Verbose(verbose), m_Token(NewToken()), m_LastAnnounce(0), m_Announced(false),
      m_Conflict(false), m_HostMask(WirekitHostMask(address, BroadcastFor(address, broadcast))),
      m_Socket(BroadcastFor(address, broadcast), port, address)
{
}

CSystemSocket::~CSystemSocket() = default;

bool CSystemSocket::Announce()
{
    uint8_t b[ANNOUNCE_SIZE] = {};
    memcpy(b, ANNOUNCE_MAGIC, 4);
    Put16(b + 4, WIREKIT_LINK_REVISION);
    Put32(b + 8, m_Address);
    Put32(b + 12, m_Token);
    m_LastAnnounce = SystemTimer();
    m_Announced = true;
    return m_Socket.Broadcast(b, ANNOUNCE_SIZE, m_Port) == ANNOUNCE_SIZE;
}

bool CSystemSocket::Process()
{
    if (!m_Socket.IsOpen()) return false;
    uint32_t now = SystemTimer();
    for (int i = 0; i < MAX_READS_PER_PASS; i++) {
        uint8_t b[64];
        int n = m_Socket.Receive(b, sizeof b, 0);
        if (n < 0) {
            if (m_Socket.GetLastError() != EAGAIN) return false;
            break;
        }
        // Anything that is not a whole announcement is somebody else's
        // traffic on our port: ignore it.
        if (n != ANNOUNCE_SIZE || memcmp(b, ANNOUNCE_MAGIC, 4) != 0) continue;
        uint32_t addr = Get32(b + 8);
        uint32_t token = Get32(b + 12);
        if (token == m_Token) continue;
        // The announced address must be where the datagram came from, or a
        // stray packet could knock this machine off its address.
        if (addr != m_Socket.GetSenderAddress()) continue;
        // Only machines of our own subnet are on the link; anything else
        // (loopback reaches every 127 address) must not count as a machine,
        // nor as another revision.
        if ((addr & ~m_HostMask) != (m_Address & ~m_HostMask)) continue;
        if (addr == m_Address) {
            m_Conflict = true;
            continue;
        }
        uint16_t rev = Get16(b + 4);
        bool known = false;
        for (Machine& m : m_Machines) {
            if (m.address == addr) {
                m.revision = rev;
                m.lastHeard = now;
                known = true;
            }
        }
        if (!known) {
            m_Machines.push_back({addr, rev, now});
            if (m_Verbose) printf("Link: machine %s joined\n", WirekitAddressText(addr).c_str());
        }
    }
    for (size_t i = m_Machines.size(); i-- > 0;) {
        if (now - m_Machines[i].lastHeard > WIREKIT_MACHINE_TIMEOUT_MS) {
            if (m_Verbose) printf("Link: machine %s gone\n", WirekitAddressText(m_Machines[i].address).c_str());
            m_Machines.erase(m_Machines.begin() + (long)i);
        }
    }
    if (m_Conflict) return false;
    if (!m_Announced || now - m_LastAnnounce >= WIREKIT_ANNOUNCE_MS) {
        // A full send queue only delays the announcement; the next pass
        // sends it. Anything else means the socket cannot reach the link.
        if (!Announce() && m_Socket.GetLastError() != EAGAIN && m_Socket.GetLastError() != ENOBUFS) return false;
    }
    return true;
}

bool CSystemSocket::Process_Now()
{
    if (!m_Socket.IsOpen() || !Announce()) return false;
    return Process();
}

uint32_t WirekitHostMask(uint32_t address, uint32_t broadcast)
{
    for (int bits = 1; bits < 31; ++bits) {
        const uint32_t host = (1u << bits) - 1;
        if ((address | host) == broadcast && (address & ~host) == (broadcast & ~host)) return host;
    }
    return 0xFF;
}

int CSystemSocket::Get_Linked_Count() const
{
    int n = 0;
    for (const Machine& m : m_Machines) n += m.revision == WIREKIT_LINK_REVISION;
    return n;
}

int CSystemSocket::Get_Mismatch_Count() const
{
    return (int)m_Machines.size() - Get_Linked_Count();
}

bool CSystemSocket::Heard(uint32_t address) const
{
    for (const Machine& m : m_Machines)
        if (m.address == address) return true;
    return false;
}
