// Building and checking the challenge link's packets.
#include "ChallengePackets.h"

#include <cstring>

namespace {

// The length is stored low byte first, matching Length: a full challenge data packet of 265 bytes
// is written as 9, then 1.
void PutHeader(uint8_t* out, uint8_t to, uint8_t from, uint8_t type, int length)
{
    out[0] = to;
    out[1] = from;
    out[2] = 0;
    out[3] = type;
    out[4] = static_cast<uint8_t>(length);
    out[5] = static_cast<uint8_t>(length >> 8);
}

int Length(const uint8_t* p)
{
    return p[4] | (p[5] << 8);
}

// The frame's own length must be the bytes that came, and the zero byte 0.
bool FrameOk(const uint8_t* p, int n, uint8_t type)
{
    return p != nullptr && n >= LINK_SHORT_SIZE && p[2] == 0 && p[3] == type && Length(p) == n;
}

} // namespace

// With a host mask of 0xFF, host parts 0 and 255 are refused as network and broadcast addresses.
// The id is compared with the last address byte only, whatever the mask.
bool LinkSenderOk(const LinkView& view, uint32_t sender, uint8_t id)
{
    const uint32_t host = view.hostMask;
    if ((sender & ~host) != (view.myAddress & ~host)) return false;
    if ((sender & host) == 0 || (sender & host) == host) return false;
    if ((sender & 0xFF) != id) return false;
    return sender != view.myAddress;
}

// The exact length is checked first, so the bytes up to p[9] exist before they are read. *game is
// written only on success; a refused packet leaves the caller's value alone.
bool ParseChallenge(const LinkView& view, const uint8_t* p, int n, uint32_t sender, uint8_t* game)
{
    if (n != LINK_CHALLENGE_SIZE || !FrameOk(p, n, LINK_PKT_CHALLENGE)) return false;
    if (p[0] != 0xFF || p[6] != LINK_MARK1 || p[7] != LINK_MARK2) return false;
    if (!LinkSenderOk(view, sender, p[1])) return false;
    // The count test has to come before the table lookup, because p[8] comes from the network and
    // is used as an index.
    if (p[8] >= view.gameCount || view.linkPlayers == nullptr || view.linkPlayers[p[8]] == 0) return false;
    *game = p[8];
    return true;
}

bool ParseChallengeData(const uint8_t* p, int n, ChallengeData* out)
{
    if (n < LINK_DATA_HEADER + 1 || !FrameOk(p, n, LINK_PKT_CHALLENGE_DATA)) return false;
    if (p[6] != LINK_MARK1 || p[7] != LINK_MARK2) return false;
    const int machines = p[8];
    // The count byte must agree with the length: 3 machines need exactly 14 bytes. The upper limit
    // of 254 is the size of out->ids, which keeps the copy below inside it.
    if (machines < 1 || machines > LINK_MAX_IDS + 1 || n != LINK_DATA_HEADER + machines) return false;
    out->machines = static_cast<uint8_t>(machines);
    out->countdown = p[9];
    std::memcpy(out->ids, p + LINK_DATA_HEADER, static_cast<size_t>(machines));
    return true;
}

bool ParseShortPacket(const uint8_t* p, int n, uint8_t type)
{
    return n == LINK_SHORT_SIZE && FrameOk(p, n, type);
}

int BuildChallenge(uint8_t* out, int room, uint8_t from, uint8_t game, uint8_t language)
{
    if (room < LINK_CHALLENGE_SIZE) return 0;
    PutHeader(out, 0xFF, from, LINK_PKT_CHALLENGE, LINK_CHALLENGE_SIZE);
    out[6] = LINK_MARK1;
    out[7] = LINK_MARK2;
    out[8] = game;
    out[9] = language;
    return LINK_CHALLENGE_SIZE;
}

int BuildShortPacket(uint8_t* out, int room, uint8_t to, uint8_t from, uint8_t type)
{
    if (room < LINK_SHORT_SIZE) return 0;
    PutHeader(out, to, from, type, LINK_SHORT_SIZE);
    return LINK_SHORT_SIZE;
}

// Joiners come first and the master last: with two joiners the length is 14, their ids go to bytes
// 11 and 12 and the master's to byte 13. Clamping joined keeps machines within the 254 that
// ParseChallengeData accepts.
int BuildChallengeData(
    uint8_t* out, int room, uint8_t from, uint8_t countdown, const uint8_t* ids, int joined, uint8_t master)
{
    if (joined < 0) joined = 0;
    if (joined > LINK_MAX_IDS) joined = LINK_MAX_IDS;
    const int length = LINK_DATA_HEADER + joined + 1;
    if (room < length) return 0;
    PutHeader(out, 0xFF, from, LINK_PKT_CHALLENGE_DATA, length);
    out[6] = LINK_MARK1;
    out[7] = LINK_MARK2;
    out[8] = static_cast<uint8_t>(joined + 1);
    out[9] = countdown;
    out[10] = 0;
    if (joined > 0) std::memcpy(out + LINK_DATA_HEADER, ids, static_cast<size_t>(joined));
    out[LINK_DATA_HEADER + joined] = master;
    return length;
}
