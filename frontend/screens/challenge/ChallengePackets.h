// The challenge link's packets: their layouts, how they are built and how a
// packet from the network is checked before anything in it is used.
//
// Every packet starts with the link frame (skylane.h): to, from, zero, type,
// u16 total length. What follows, by type:
//   2  challenge        length 10: 240, 15, game, language; to = every machine
//   3  accept           length 6; the master echoes it as its confirmation
//   4  decline          length 6; the master also answers a full game with it
//   6  challenge data   length 11 + ids: 240, 15, machines in the game,
//                       countdown, 0, then the joiners' ids in joining order
//                       followed by the master's own id; to = every machine
//   11 horn             length 6; to = from = the master
//
// The checks never trust a peer: exact lengths and marker bytes, a sender
// inside the link's subnet whose address ends in the id it claims and that is
// not this machine, a game inside the game table, counts no larger than the
// arrays they fill.
#pragma once
#include <cstdint>

const int LINK_BROADCAST_PORT = 4703;
const int LINK_GAME_PORT = 4701;

const uint8_t LINK_PKT_CHALLENGE = 2;
const uint8_t LINK_PKT_ACCEPT = 3;
const uint8_t LINK_PKT_DECLINE = 4;
const uint8_t LINK_PKT_CHALLENGE_DATA = 6;
const uint8_t LINK_PKT_HORN = 11;

const int LINK_CHALLENGE_SIZE = 10;
const int LINK_SHORT_SIZE = 6;
const int LINK_DATA_HEADER = 11;
// Machine ids of one game: every id but 0, 255 (every machine) and the
// network's own address.
const int LINK_MAX_IDS = 253;
const uint8_t LINK_MARK1 = 240;
const uint8_t LINK_MARK2 = 15;

// The countdown a challenge starts from (and the number of lights).
const int LINK_COUNTDOWN = 20;

// Where this machine stands on the link, for the checks.
struct LinkView {
    uint32_t myAddress;         // host order
    uint32_t hostMask;          // the subnet's host bits (0xFF for a /24)
    uint8_t gameCount;          // games in the game table
    const uint8_t* linkPlayers; // per game: machines it takes, 0 = no linked play
};

// Whether `sender` may speak on this link as machine `id`: inside the
// subnet, not the network or broadcast address, ending in `id`, and not us.
bool LinkSenderOk(const LinkView& view, uint32_t sender, uint8_t id);

// A challenge broadcast from `sender`: true and *game when it may be taken.
bool ParseChallenge(const LinkView& view, const uint8_t* p, int n, uint32_t sender, uint8_t* game);

struct ChallengeData {
    uint8_t machines; // ids that follow (joiners + master), capped
    uint8_t countdown;
    uint8_t ids[LINK_MAX_IDS + 1];
};

// A challenge-data packet: true when its length, markers and count agree.
bool ParseChallengeData(const uint8_t* p, int n, ChallengeData* out);

// A six-byte packet (accept, decline, horn) of the given type from `from`.
bool ParseShortPacket(const uint8_t* p, int n, uint8_t type);

// Builders: the bytes written, 0 when the buffer is too small.
int BuildChallenge(uint8_t* out, int room, uint8_t from, uint8_t game, uint8_t language);
int BuildShortPacket(uint8_t* out, int room, uint8_t to, uint8_t from, uint8_t type);
int BuildChallengeData(
    uint8_t* out, int room, uint8_t from, uint8_t countdown, const uint8_t* ids, int joined, uint8_t master);
