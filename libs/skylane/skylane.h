// libskylane: packet exchange between the linked machines of one game, over
// the game connections of the socket library (g_pCConnects_game, libwirekit)
// and the machine identities of the link.
//
// A packet is a frame that states its own size:
//   0 to (machine id, 0xFF = every machine)   1 from   2 zero (always 0)
//   3 type   4-5 total length, little-endian, header included
// and travels on the connections exactly as it is, so the frame is the wire
// format. The library reads the connections itself and hands callers whole
// packets only; a connection whose bytes are not frames (zero byte not 0, a
// length below 6 or above LINK_MAX_PACKET) is closed as gone, since a byte
// stream cannot be brought back into step. So is a connection whose frame
// claims a sender other than the machine at its far end (the last byte of
// the peer's address), since every id a caller reads from "from" must be
// the machine that really sent it.
//
// Delivery: a packet goes to the connections whose peer address ends in the
// "to" byte; to 0xFF, or to the sender's own id, it goes to every
// connection. Before each type-6 packet (challenge data) that the master
// sends, the library sends the game's shared seed in a frame of its own
// (type LINK_PKT_SEED) that the receiving library consumes; callers never
// see it.
//
// Errors are system error numbers: 11 (nothing waiting), 107 (connection
// gone, or no connection at all).
//
// Threads: every call takes the library's lock, so the main loop's timer may
// flush while a screen reads packets. FlushChallengePackets touches only the
// broadcast socket, never the connections.
#pragma once
#include <cstdint>

struct LinkPacketHeader {
    uint8_t to;
    uint8_t from;
    uint8_t zero;
    uint8_t type;
    uint8_t length[2];
};
static_assert(sizeof(LinkPacketHeader) == 6, "link header is 6 bytes");

const int LINK_HEADER_SIZE = 6;
// The largest packet the link carries: the challenge data for every id
// (11 bytes before the ids, 253 joiners and the master).
const int LINK_MAX_PACKET = 265;
const uint8_t LINK_TO_ALL = 0xFF;
// The library's own frame: 6-byte header + u32 seed, little-endian.
const uint8_t LINK_PKT_SEED = 240;
const int LINK_SEED_PACKET_SIZE = 10;

// Sends one packet (its length from bytes 4-5). 1 = sent to every
// connection it was addressed to; 107 = one of them was gone (it is closed
// and left out of the set); 0 = not sent (bad header, nobody to send to, or
// another send error).
int SendPacket(const void* packet);
// Copies up to length bytes of the first whole packet waiting, leaving it
// waiting: the bytes copied, or -1 with *error 11 or 107. *error is 0 on
// success.
int PeekPackets(void* buffer, int length, int* error);
// Takes the first whole packet waiting (the one PeekPackets shows), copying
// up to length bytes of it; the rest of a longer packet is dropped. Result
// and *error as PeekPackets.
int GetPackets(void* buffer, int length, int* error);
// Drops every waiting challenge broadcast. The packets of the game
// connections stay: the main loop's timer flushes every second beside the
// challenge screens, and a packet it took from them (the challenger's count
// that lets a joiner in) would never come again.
void FlushChallengePackets();

// This machine's id: set by SetMyId, else the last byte of g_IPAddr_me.
uint8_t GetMyId();
void SetMyId(uint8_t id);
// The master of the current challenge. Making this machine the master
// draws a new shared seed.
uint8_t GetMaster();
void SetMaster(uint8_t id);
// The seed every machine of the game shares: the master's own, or the one
// the master last sent; 0 before any.
uint32_t Link_GetSeedValue();

// Whom the library tells how many machines are linked: the host hands it
// over once (the core library does so as it loads) and keeps it alive.
struct SkylaneHost {
    // Called by each UpdateNumUnitsLinked with its count (at most 255).
    // Null: nobody to tell.
    void (*linkedUnits)(uint8_t units);
};
// Hands the library its host (null: none).
void SkylaneSetHost(const SkylaneHost* host);

// Counts the machines on the link from the discovery socket
// (g_pSystemSocket): this machine plus every other of the same revision, 0
// without a discovery socket. Tells the host the count, and adds one to
// BadRevFlag (up to 255) on each call while a machine of another revision is
// heard.
int UpdateNumUnitsLinked();

// Revision mismatches counted so far (a program may define its own; this
// library then counts in that one).
extern uint8_t BadRevFlag;
