// The challenge packets: what is built is what the other side takes, and
// what a peer sends is taken only when every byte that matters is right.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ChallengePackets.h"
#include "wirekit.h"

namespace {

const uint32_t kMe = 0x7F4D010A;   // 127.77.1.10
const uint32_t kPeer = 0x7F4D010B; // 127.77.1.11
const uint32_t kBroadcast = 0x7F4D01FF;
// Indexed by game number: game 1 takes no linked machines and 4 is past the end, two of the
// numbers the drop cases below use.
const uint8_t kLinkPlayers[4] = {2, 0, 3, 2};
// The challenge data of a full link: 11 bytes, 253 joiners and the master.
const int kLargest = 265;

// The receiving side as ParseChallenge sees it: machine 0x0A with four games. gameCount must match
// the length of kLinkPlayers.
LinkView View()
{
    LinkView v{};
    v.myAddress = kMe;
    v.hostMask = WirekitHostMask(kMe, kBroadcast);
    v.gameCount = 4;
    v.linkPlayers = kLinkPlayers;
    return v;
}

std::vector<uint8_t> Challenge(uint8_t from, uint8_t game)
{
    std::vector<uint8_t> p(LINK_CHALLENGE_SIZE);
    EXPECT_EQ(BuildChallenge(p.data(), (int)p.size(), from, game, 3), LINK_CHALLENGE_SIZE);
    return p;
}

// The mask expected covers the bits up to the highest one in which address and broadcast differ.
// 0x0A000105 and 0x0A00FFFF first differ at bit 15, giving 0xFFFF.
TEST(ChallengePackets, TheSubnetFollowsTheBroadcastAddress)
{
    EXPECT_EQ(WirekitHostMask(kMe, kBroadcast), 0xFFu);
    EXPECT_EQ(WirekitHostMask(0x0A000105, 0x0A0001FF), 0xFFu);
    EXPECT_EQ(WirekitHostMask(0x0A000105, 0x0A00FFFF), 0xFFFFu);
    EXPECT_EQ(WirekitHostMask(0x7F000001, 0x7FFFFFFF), 0xFFFFFFu);
    // No subnet in it: a /24 is assumed.
    EXPECT_EQ(WirekitHostMask(kMe, 0x01020304), 0xFFu);
}

TEST(ChallengePackets, AChallengeFromAMachineOfTheLinkIsTaken)
{
    std::vector<uint8_t> p = Challenge(0x0B, 2);
    // Byte 0 addresses every machine, byte 1 is the sender, byte 3 the type, byte 4 the length of
    // 10, bytes 6 and 7 the markers and byte 8 the game.
    const uint8_t expected[] = {0xFF, 0x0B, 0, 2, 10, 0, 240, 15, 2, 3};
    ASSERT_EQ(0, std::memcmp(p.data(), expected, sizeof expected));
    uint8_t game = 99;
    EXPECT_TRUE(ParseChallenge(View(), p.data(), (int)p.size(), kPeer, &game));
    EXPECT_EQ(game, 2);
}

TEST(ChallengePackets, ChallengesThatMustNotBeTakenAreDropped)
{
    struct Case {
        const char* what;
        int index; // byte changed, -1 none
        uint8_t value;
        uint32_t sender;
        int length;
    };
    // Each case spoils one property and keeps the others right, so the drop has one cause. Our own
    // broadcast carries id 0x0A to match kMe, and the broadcast address carries 0xFF; a check of
    // id against sender alone would let both through.
    const Case cases[] = {
        {"our own broadcast", 1, 0x0A, kMe, 10},
        {"zero byte set", 2, 1, kPeer, 10},
        {"another type", 3, 3, kPeer, 10},
        {"length field wrong", 4, 11, kPeer, 10},
        {"first marker wrong", 6, 241, kPeer, 10},
        {"second marker wrong", 7, 16, kPeer, 10},
        {"not to every machine", 0, 0x0A, kPeer, 10},
        {"game without linked play", 8, 1, kPeer, 10},
        {"game outside the table", 8, 4, kPeer, 10},
        {"game 255", 8, 255, kPeer, 10},
        {"claims another machine's id", 1, 0x0C, kPeer, 10},
        {"sender outside the subnet", 1, 0x0B, 0x7F4E010B, 10},
        {"sender is the broadcast address", 1, 0xFF, kBroadcast, 10},
        {"cut short", -1, 0, kPeer, 9},
        {"too long", -1, 0, kPeer, 11},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p = Challenge(0x0B, 0);
        p.resize(12, 0);
        if (c.index >= 0) p[c.index] = c.value;
        // The length field follows, so that the packet is dropped for its size and not because
        // field and length disagree.
        if (c.length == 11) p[4] = 11;
        uint8_t game = 99;
        EXPECT_FALSE(ParseChallenge(View(), p.data(), c.length, c.sender, &game)) << c.what;
        // 99 must survive: a dropped challenge leaves the caller's game untouched.
        EXPECT_EQ(game, 99) << c.what;
    }
}

TEST(ChallengePackets, ChallengeDataCarriesTheJoinersThenTheMaster)
{
    const uint8_t joined[] = {0x0B, 0x0C};
    uint8_t p[kLargest];
    const int n = BuildChallengeData(p, sizeof p, 0x0A, 17, joined, 2, 0x0A);
    // 11 fixed bytes, two joiners and the master make 14; byte 8 counts the three ids and byte 9
    // holds the countdown.
    ASSERT_EQ(n, 14);
    const uint8_t expected[] = {0xFF, 0x0A, 0, 6, 14, 0, 240, 15, 3, 17, 0, 0x0B, 0x0C, 0x0A};
    ASSERT_EQ(0, std::memcmp(p, expected, sizeof expected));
    ChallengeData d{};
    ASSERT_TRUE(ParseChallengeData(p, n, &d));
    EXPECT_EQ(d.machines, 3);
    EXPECT_EQ(d.countdown, 17);
    EXPECT_EQ(d.ids[2], 0x0A);
}

TEST(ChallengePackets, ChallengeDataWhoseCountDisagreesIsDropped)
{
    const uint8_t joined[] = {0x0B};
    uint8_t p[64];
    // n is 13 and the true count 2, so a count of 3 would need 14 bytes, and a length field of 14
    // promises one more than was sent.
    const int n = BuildChallengeData(p, sizeof p, 0x0A, 5, joined, 1, 0x0A);
    ChallengeData d{};
    struct Case {
        const char* what;
        int index;
        uint8_t value;
        int length;
    };
    const Case cases[] = {
        {"count larger than the ids sent", 8, 3, n},
        {"count 0", 8, 0, n},
        {"count 255", 8, 255, n},
        {"marker wrong", 6, 0, n},
        {"length field larger", 4, 14, n},
        {"fewer bytes than the length says", -1, 0, n - 1},
        {"header only", -1, 0, 6},
    };
    for (const Case& c : cases) {
        uint8_t q[64];
        std::memcpy(q, p, sizeof q);
        if (c.index >= 0) q[c.index] = c.value;
        EXPECT_FALSE(ParseChallengeData(q, c.length, &d)) << c.what;
    }
}

TEST(ChallengePackets, AFullLinkFitsTheLargestPacketAndNoMore)
{
    uint8_t ids[LINK_MAX_IDS + 10];
    for (int i = 0; i < (int)sizeof ids; ++i) ids[i] = (uint8_t)(i + 1);
    uint8_t p[kLargest];
    // More joiners than ids exist are cut to the array.
    const int n = BuildChallengeData(p, sizeof p, 0x0A, 9, ids, LINK_MAX_IDS + 10, 0x0A);
    // 263 ids are offered and 253 kept; with 11 fixed bytes and the master that is 265, and a
    // buffer of 264 gets 0 back.
    EXPECT_EQ(n, kLargest);
    ChallengeData d{};
    ASSERT_TRUE(ParseChallengeData(p, n, &d));
    EXPECT_EQ(d.machines, LINK_MAX_IDS + 1);
    EXPECT_EQ(BuildChallengeData(p, n - 1, 0x0A, 9, ids, LINK_MAX_IDS, 0x0A), 0) << "no room, nothing written";
}

TEST(ChallengePackets, ShortPacketsAreExactlySixBytesOfTheirType)
{
    // Two bytes more than a packet needs, so the call with length 7 stays inside the array and is
    // dropped for its length alone.
    uint8_t p[8];
    ASSERT_EQ(BuildShortPacket(p, sizeof p, 0x0A, 0x0B, LINK_PKT_ACCEPT), 6);
    EXPECT_TRUE(ParseShortPacket(p, 6, LINK_PKT_ACCEPT));
    EXPECT_FALSE(ParseShortPacket(p, 6, LINK_PKT_DECLINE));
    EXPECT_FALSE(ParseShortPacket(p, 7, LINK_PKT_ACCEPT));
    p[2] = 1;
    EXPECT_FALSE(ParseShortPacket(p, 6, LINK_PKT_ACCEPT));
}

} // namespace
