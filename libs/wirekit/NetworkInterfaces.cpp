// The interface table and the link's start. The table is the machine's own
// file, never the host's interfaces: a test or a second machine on one host
// must not be able to change the host's network.
#include "wirekit.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"

// InitNetwork makes these and StopNetwork deletes them; they are null, and the address 0, while
// the link is down. Addresses are in host byte order.
CSystemSocket* g_pSystemSocket = nullptr;
CBroadcastSocket* g_pCBcast_challenge = nullptr;
CConnections* g_pCConnects_game = nullptr;
uint32_t g_IPAddr_me = 0;

namespace {

const WirekitHost* Host = nullptr;

const char* const TABLE = machine::kNetworkInterfacesFile;
const int LINK_BROADCAST_PORT = 4703;
const int GAME_CONNECTIONS = 120;
// Interface names and table lines are short; longer ones are not ours.
const size_t MAX_NAME = 31;
const size_t MAX_LINE = 256;

struct Entry {
    std::string name;
    uint32_t address;
    uint32_t broadcast;
};

// Reads the file anew on each call, keeping its order and any duplicate names. A file that cannot
// be opened gives an empty table.
std::vector<Entry> ReadTable()
{
    std::vector<Entry> t;
    std::ifstream f(MachinePath(TABLE));
    std::string line;
    int lineNo = 0;
    while (std::getline(f, line)) {
        lineNo++;
        if (line.empty() || line[0] == '#') continue;
        // An overlong line is not copied into the stream; it falls through to the message below.
        std::istringstream in(line.size() > MAX_LINE ? std::string() : line);
        Entry e;
        std::string a, b;
        if (line.size() <= MAX_LINE && (in >> e.name >> a >> b) && e.name.size() <= MAX_NAME) {
            e.address = WirekitParseAddress(a.c_str());
            e.broadcast = WirekitParseAddress(b.c_str());
            if (e.address && e.broadcast) {
                t.push_back(e);
                continue;
            }
        }
        fprintf(stderr, "wirekit: %s line %d is not \"NAME ADDRESS BROADCAST\"; ignored\n", MachinePath(TABLE).c_str(),
            lineNo);
    }
    return t;
}

// The first entry of that name wins. The pointer leads into t, so it holds only while the caller
// keeps t alive and unchanged.
const Entry* Find(const std::vector<Entry>& t, const char* name)
{
    if (!name) return nullptr;
    for (const Entry& e : t)
        if (e.name == name) return &e;
    return nullptr;
}

// Only parsed entries are written: comments and ignored lines of the old file are lost with the
// first change.
bool WriteTable(const std::vector<Entry>& t)
{
    std::string text;
    for (const Entry& e : t)
        text += e.name + ' ' + WirekitAddressText(e.address) + ' ' + WirekitAddressText(e.broadcast) + '\n';
    // Replace in one step through a fresh temporary file: a power cut leaves
    // the old table or the new one, and a link planted beside it is never
    // written through.
    return ReplaceWholeFile(MachinePath(TABLE), text.data(), text.size(), 0644, true);
}

uint32_t DefaultBroadcast(uint32_t address)
{
    return (address >> 24) == 127 ? 0x7FFFFFFF : (address | 0xFF);
}

} // namespace

uint32_t WirekitParseAddress(const char* text)
{
    if (!text) return 0;
    unsigned v[4];
    char tail;
    if (sscanf(text, "%3u.%3u.%3u.%3u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return 0;
    uint32_t a = 0;
    for (unsigned x : v) {
        if (x > 255) return 0;
        a = (a << 8) | x;
    }
    return a;
}

std::string WirekitAddressText(uint32_t a)
{
    char b[16];
    snprintf(b, sizeof b, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    return b;
}

CNetworkInterfaces::CNetworkInterfaces() = default;

uint32_t CNetworkInterfaces::GetAddress(const char* name)
{
    std::vector<Entry> t = ReadTable();
    const Entry* e = Find(t, name);
    return e ? e->address : 0;
}

uint32_t CNetworkInterfaces::GetBroadcast(const char* name)
{
    std::vector<Entry> t = ReadTable();
    const Entry* e = Find(t, name);
    return e ? e->broadcast : 0;
}

// Changes the first entry of that name and keeps its broadcast address, or appends a new entry
// with a default one. Blanks in a name would split its line into wrong fields, and a leading #
// would turn it into a comment.
bool CNetworkInterfaces::SetAddress(const char* name, uint32_t address)
{
    if (!name || !*name || strlen(name) > MAX_NAME || strpbrk(name, " \t\r\n#") || !address) return false;
    std::vector<Entry> t = ReadTable();
    for (Entry& e : t) {
        if (e.name == name) {
            e.address = address;
            return WriteTable(t);
        }
    }
    t.push_back({name, address, DefaultBroadcast(address)});
    return WriteTable(t);
}

void StopNetwork()
{
    delete g_pSystemSocket;
    delete g_pCBcast_challenge;
    delete g_pCConnects_game;
    g_pSystemSocket = nullptr;
    g_pCBcast_challenge = nullptr;
    g_pCConnects_game = nullptr;
    g_IPAddr_me = 0;
}

// Keeps the pointer, not a copy, so the host must outlive its use here. Set it before InitNetwork,
// or that call's networkUp is missed.
void WirekitSetHost(const WirekitHost* host)
{
    Host = host;
}

// Restarts the link from the table and answers 1 when eth0:0 has both addresses, else 0. The host
// hears of either result.
int InitNetwork(CNetworkInterfaces* interfaces)
{
    StopNetwork();
    int up = 0;
    if (interfaces && interfaces->GetAddress("eth0")) {
        // Without a link entry, eth0's address serves for it. It is read back from the table
        // afterwards, so a failed write leaves the link down.
        if (!interfaces->GetAddress("eth0:0")) interfaces->SetAddress("eth0:0", interfaces->GetAddress("eth0"));
        // Must come before the objects below: the two-argument CBroadcastSocket constructor takes
        // its local address from here.
        g_IPAddr_me = interfaces->GetAddress("eth0:0");
        uint32_t bcast = interfaces->GetBroadcast("eth0:0");
        if (g_IPAddr_me && bcast) {
            g_pCConnects_game = new CConnections(GAME_CONNECTIONS);
            g_pSystemSocket = new CSystemSocket(g_IPAddr_me, false, WIREKIT_SYSTEM_PORT, bcast);
            g_pCBcast_challenge = new CBroadcastSocket(bcast, LINK_BROADCAST_PORT);
            up = 1;
        }
    }
    if (Host && Host->networkUp) Host->networkUp((uint8_t)up);
    return up;
}
