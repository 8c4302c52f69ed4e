// Whatever a peer sends, the challenge packet checks take only packets whose
// every field is within its bounds, and never read or write outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ChallengePackets.h"
#include "wirekit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t linkPlayers[3] = {2, 0, 4};
    LinkView view{};
    view.myAddress = 0x7F4D010A;
    view.hostMask = WirekitHostMask(view.myAddress, 0x7F4D01FF);
    view.gameCount = 3;
    view.linkPlayers = linkPlayers;
    // The first four bytes choose the sender; the rest is the packet, in a
    // buffer of exactly its size so that any over-read shows.
    if (size < 4) return 0;
    const uint32_t sender = 0x7F4D0100u | data[0];
    std::vector<uint8_t> packet(data + 4, data + size);
    const uint8_t* p = packet.empty() ? nullptr : packet.data();
    const int n = static_cast<int>(packet.size());

    uint8_t game = 0xEE;
    if (ParseChallenge(view, p, n, sender, &game)) {
        if (game >= view.gameCount || linkPlayers[game] == 0 || n != LINK_CHALLENGE_SIZE) abort();
        if ((sender & 0xFF) != p[1] || sender == view.myAddress) abort();
    }
    ChallengeData d;
    if (ParseChallengeData(p, n, &d)) {
        if (d.machines < 1 || d.machines > LINK_MAX_IDS + 1 || n != LINK_DATA_HEADER + d.machines) abort();
    }
    for (uint8_t type : {LINK_PKT_ACCEPT, LINK_PKT_DECLINE, LINK_PKT_HORN})
        if (ParseShortPacket(p, n, type) && n != LINK_SHORT_SIZE) abort();
    return 0;
}
