// libwirekit: the machine's socket library — a TCP point-to-point socket,
// the link's broadcast socket, a set of game connections, the link's
// machine-discovery socket and the table of network interfaces — over
// ordinary BSD sockets, IPv4 only.
//
// Conventions every class keeps:
// - Addresses are 32-bit IPv4 addresses in host byte order (127.0.0.5 is
//   0x7F000005); ports are host order too.
// - No call blocks longer than its own time-out; every socket is
//   non-blocking and callers poll.
// - Errors are errno values, kept as the socket's last error
//   (GetLastError). A peer that has closed its end is reported as
//   ENOTCONN (107), "nothing waiting" as EAGAIN (11).
// - Time-outs given to Connect are in microseconds.
//
// Interfaces: nothing here ever changes a real interface of the host. The
// table of interfaces is the machine's own file
// MachinePath("/var/config/netif.cfg"), one interface a line:
//     NAME ADDRESS BROADCAST        e.g.  eth0:0 127.0.0.17 127.255.255.255
// (lines starting with '#' are comments). Setting an address rewrites that
// line. Two machines on one host are two machine roots whose tables hold
// different addresses of 127.0.0.0/8; loopback carries their broadcasts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The link's software revision, announced by the discovery socket; a
// machine announcing another revision is counted as a mismatch.
const uint16_t WIREKIT_LINK_REVISION = 0x0FF0;
// The discovery socket's UDP port when the caller names none.
const int WIREKIT_SYSTEM_PORT = 4702;
// A machine not heard for this long is no longer counted as linked.
const uint32_t WIREKIT_MACHINE_TIMEOUT_MS = 5000;
// Process() announces this machine at most this often.
const uint32_t WIREKIT_ANNOUNCE_MS = 1000;
// Send waits at most this long for room in a full socket buffer.
const int WIREKIT_SEND_WAIT_MS = 2000;

// Base of every socket: owns one descriptor (-1 when none) and remembers the
// last error. The descriptor is closed by Close and by the destructor.
// Not copyable: one object owns one descriptor.
class CSocket {
public:
    CSocket();
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Makes the descriptor (closing an old one). True on success.
    virtual bool Open();
    // Sends the whole buffer (waits up to WIREKIT_SEND_WAIT_MS for room):
    // the length, or -1 with the error kept. Never raises SIGPIPE.
    virtual int Send(char* buffer, int length, int flags);
    // Takes at most length waiting bytes (flags as recv: 2 = peek): the
    // count, or -1 with the error kept: 11 when nothing is waiting, 107 when
    // the peer has closed, EINVAL for a bad buffer or length.
    virtual int Receive(void* buffer, int length, int flags);
    virtual int GetLastError();

    void Close();
    int GetSocket() const { return m_Socket; }

    // Prints "text: <error text> (<error>)" on standard error.
    static void SocketErrorDump(int error, const char* text);

protected:
    int m_Socket;
    int m_LastError;
};

// A TCP connection to one peer.
class CPointToPointSocket : public CSocket {
public:
    CPointToPointSocket();
    bool Open() override;
    // One step of a non-blocking connect to address:port (host order),
    // waiting at most timeout microseconds. Result as errno: 106 (EISCONN)
    // connected; 115 (EINPROGRESS) or 114 (EALREADY) still going on, call
    // again; anything else failed (the descriptor is then closed, so the
    // next call starts over). The result is also the last error.
    int Connect(int address, int port, long timeout);
    // Binds the local end to address (host order) before connecting, so the
    // peer sees this machine's link address. True on success.
    bool BindLocal(uint32_t address);

private:
    bool m_Connecting;
};

// UDP broadcasts on the link. Receives on (broadcast address, port) and
// sends from the machine's own link address (g_IPAddr_me at construction).
//
// A loopback link other than 127.255.255.255 (a 127.X.Y.0/24 of its own, as
// test machines get) has no real broadcast: the kernel takes 127.X.Y.255
// for one more unicast address, and only one of the programs bound to it
// would hear a datagram. There the socket receives on its own link address
// and a broadcast is one datagram to every address of the /24, so every
// machine of that link hears it and nobody outside it does.
class CBroadcastSocket : public CSocket {
public:
    CBroadcastSocket(uint32_t broadcastAddress, int port);
    // The same, sending from localAddress instead of g_IPAddr_me.
    CBroadcastSocket(uint32_t broadcastAddress, int port, uint32_t localAddress);
    ~CBroadcastSocket() override;
    bool Open() override;
    // Sends one datagram to the broadcast address on port: length or -1.
    int Broadcast(void* data, int length, int port);
    // Takes one waiting datagram (at most length bytes, the rest of a longer
    // one is dropped): the count, or -1 (11 when none waits). Afterwards
    // GetSenderAddress() names its sender.
    int Receive(void* buffer, int length, int flags) override;
    uint32_t GetSenderAddress() const { return m_Sender; }
    bool IsOpen() const { return m_Socket >= 0 && m_SendSocket >= 0; }

private:
    bool EmulatedLink() const;
    uint32_t m_Broadcast;
    uint32_t m_Local;
    int m_Port;
    int m_SendSocket;
    uint32_t m_Sender;
};

// The connections of one linked game: at most maxSockets TCP connections,
// plus a listener on the master. Each connection remembers its peer's
// address; its last byte is the peer's machine id on the link.
class CConnections {
public:
    explicit CConnections(int maxSockets = 120);
    ~CConnections();
    CConnections(const CConnections&) = delete;
    CConnections& operator=(const CConnections&) = delete;

    // Listens on g_IPAddr_me (any address when 0) at port: 0 or an errno.
    int Listen(int port);
    // Takes one waiting connection: 0 taken, 11 nobody waiting, else an
    // errno (also when the set is full or nothing listens).
    int Accept();
    // Connects to address:port (host order), waiting at most timeout
    // microseconds: 0 connected, else an errno (110 on time-out).
    int Connect(uint32_t address, int port, long timeout);
    // The same without blocking: BeginConnect starts it (0 connected at once,
    // 115 going on, else an errno) and PollConnect waits at most waitMs for
    // it (0 connected and in the set, 115 still going on, else an errno and
    // the attempt is dropped). A new BeginConnect drops an unfinished one.
    int BeginConnect(uint32_t address, int port);
    int PollConnect(int waitMs = 0);
    // Abandons a connection begun and not yet made.
    void DropPending();
    // Closes one descriptor of the set, the listener included.
    void Close(int socket);
    int GetListenSocket() const { return m_Listener; }
    // Open connections, the listener not counted.
    int Get_Socket_Count() const { return (int)m_Conns.size(); }

    // serial: unique to this connection within the process, so a reader
    // keeping state per connection never mistakes a new connection that
    // reuses a descriptor number for an old one.
    struct Conn {
        int socket;
        uint32_t peer;
        uint64_t serial;
    };
    const std::vector<Conn>& Connections() const { return m_Conns; }

private:
    int m_Max;
    int m_Listener;
    int m_Pending;
    uint32_t m_PendingPeer;
    std::vector<Conn> m_Conns;
};

// Machine discovery on the link. Every machine announces itself by UDP
// broadcast (its address, a token of this object and the link revision);
// every machine counts the others it hears.
class CSystemSocket {
public:
    // address: this machine's link address (host order); verbose: report on
    // standard output every machine that appears or goes. Broadcasts go to
    // the broadcast address of the address's network as the interface table
    // gives it for that address, else to 127.255.255.255 for loopback and
    // the /24 broadcast otherwise.
    CSystemSocket(uint32_t address, bool verbose, int port = WIREKIT_SYSTEM_PORT, uint32_t broadcast = 0);
    ~CSystemSocket();
    CSystemSocket(const CSystemSocket&) = delete;
    CSystemSocket& operator=(const CSystemSocket&) = delete;

    // Reads the announcements waiting, forgets machines not heard for
    // WIREKIT_MACHINE_TIMEOUT_MS and announces this machine when due.
    // False when the socket is dead or another machine announces this
    // machine's address: the caller then picks another address.
    bool Process();
    // Announces now, then processes.
    bool Process_Now();
    // Other machines of this revision heard lately.
    int Get_Linked_Count() const;
    // Other machines heard lately that announce another revision.
    int Get_Mismatch_Count() const;
    // Whether a machine announcing `address` was heard lately.
    bool Heard(uint32_t address) const;
    uint32_t GetAddress() const { return m_Address; }

private:
    bool Announce();
    struct Machine {
        uint32_t address;
        uint16_t revision;
        uint32_t lastHeard;
    };
    uint32_t m_Address;
    int m_Port;
    bool m_Verbose;
    uint32_t m_Token;
    uint32_t m_LastAnnounce;
    bool m_Announced;
    bool m_Conflict;
    uint32_t m_HostMask;
    CBroadcastSocket m_Socket;
    std::vector<Machine> m_Machines;
};

// The interface table (see the top of this header). Reads the file on
// every call, so two objects of one machine agree.
class CNetworkInterfaces {
public:
    CNetworkInterfaces();
    // The interface's address, 0 when it is not in the table.
    uint32_t GetAddress(const char* name);
    // The interface's broadcast address, 0 when it is not in the table.
    uint32_t GetBroadcast(const char* name);
    // Sets the interface's address (its broadcast stays; a new interface
    // gets the /24 broadcast, or 127.255.255.255 on loopback). True when the
    // table was written.
    bool SetAddress(const char* name, uint32_t address);
};

// Whom the library tells whether the network is up: the host hands it over
// once (the core library does so as it loads) and keeps it alive.
struct WirekitHost {
    // Called by each InitNetwork with its result. Null: nobody to tell.
    void (*networkUp)(uint8_t up);
};
// Hands the library its host (null: none).
void WirekitSetHost(const WirekitHost* host);

// Starts the link: network up when the table holds "eth0" with an address.
// The link address is that of "eth0:0" (made from eth0's when missing).
// Sets g_IPAddr_me, creates g_pSystemSocket, g_pCBcast_challenge (port
// 4703) and g_pCConnects_game (120), and tells the host the result. Result
// 1 up, 0 down. Called again, it replaces the objects.
int InitNetwork(CNetworkInterfaces* interfaces);
// Deletes the link's objects and forgets the link address (InitNetwork
// starts with this).
void StopNetwork();

// The link's objects; the library creates them in InitNetwork, the front
// end deletes and rebuilds them. Null when absent.
extern CSystemSocket* g_pSystemSocket;
extern CBroadcastSocket* g_pCBcast_challenge;
extern CConnections* g_pCConnects_game;
// This machine's link address (host order), 0 when the link is down.
extern uint32_t g_IPAddr_me;

// The host bits of the subnet whose broadcast address is `broadcast` as seen
// from `address` (0xFF for a /24); a /24 when the two describe no subnet.
uint32_t WirekitHostMask(uint32_t address, uint32_t broadcast);

// "a.b.c.d" -> host-order address; 0 for anything else.
uint32_t WirekitParseAddress(const char* text);
std::string WirekitAddressText(uint32_t address);
