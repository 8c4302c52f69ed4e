// The challenge protocol of both screens in this process, on a world without
// a display and a virtual clock, against peers that are plain sockets of the
// test on a loopback subnet of its own: what each side sends, when it starts
// the game and when it gives up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "ChallengeLink.h"
#include "CreditsDisplay.h"
#include "MachineRoot.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "ScreenRegistry.h"
#include "TandemixScreens.h"
#include "WaitFor.h"
#include "kglob.h"
#include "skylane.h"
#include "wirekit.h"

namespace {

// Created once before the first test and released in Env::TearDown after the last, so it does not
// wait for the destruction of static objects.
std::unique_ptr<testsupport::OfflineRoot> root;
uint32_t fakeClock = 0;

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        root.reset(new testsupport::OfflineRoot("korba-tandemix"));
        MachinePathInto("/usr/local/share/orvel/menugraphics/", FileLoc, FILE_LOC_SIZE);
    }
    void TearDown() override { root.reset(); }
};
// Initialising this constant registers the environment before main runs the tests. Googletest
// takes ownership of the object, so nothing here may delete it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// A subnet of this process's own, so that parallel tests never meet.
uint32_t Subnet()
{
    const unsigned pid = static_cast<unsigned>(getpid());
    // The second octet runs from 100 to 199 and the third from 1 to 250. Process 12345 gives 45
    // and 123, hence 127.145.124.0. The last octet stays zero for callers to OR in a machine id.
    return 0x7F000000u | ((100 + pid % 100) << 16) | (((pid / 100) % 250 + 1) << 8);
}

// A peer machine: a TCP connection from subnet.id, reading whole frames.
class Peer {
public:
    explicit Peer(uint8_t id) : id_(id) { }
    ~Peer()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool Connect(uint8_t to)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in me = {};
        me.sin_family = AF_INET;
        me.sin_addr.s_addr = htonl(Subnet() | id_);
        // Binding before connecting fixes the source address to subnet.id, which makes one process
        // look like several machines. The port is left at zero, so the system picks a free one.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0) return false;
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(LINK_GAME_PORT);
        a.sin_addr.s_addr = htonl(Subnet() | to);
        return connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
    // signal that would end the whole test program. The assertion returns from this helper only;
    // the calling test runs on.
    void Send(std::vector<uint8_t> p) { ASSERT_EQ(send(fd_, p.data(), p.size(), MSG_NOSIGNAL), (ssize_t)p.size()); }
    // A bare six-byte header: receiver, sender, zero, type, then the total length with its low
    // byte first.
    void Short(uint8_t to, uint8_t type) { Send({to, id_, 0, type, 6, 0}); }
    // Every whole frame that has arrived, the link library's own left out.
    std::vector<std::vector<uint8_t>> Frames()
    {
        uint8_t b[4096];
        // The non-blocking read ends the loop both when nothing is waiting and when the other side
        // has closed. A frame that has arrived only in part stays in bytes_ and is completed by a
        // later call.
        ssize_t n;
        while ((n = recv(fd_, b, sizeof b, MSG_DONTWAIT)) > 0) bytes_.insert(bytes_.end(), b, b + n);
        std::vector<std::vector<uint8_t>> out;
        while (bytes_.size() >= 6 && bytes_.size() >= static_cast<size_t>(bytes_[4] | (bytes_[5] << 8))) {
            const size_t len = bytes_[4] | (bytes_[5] << 8);
            // A length below the header's own six bytes cannot be stepped over; with zero, the
            // erase would remove nothing and the loop would never end. The bytes stay buffered.
            if (len < 6) break;
            if (bytes_[3] != LINK_PKT_SEED) out.emplace_back(bytes_.begin(), bytes_.begin() + len);
            bytes_.erase(bytes_.begin(), bytes_.begin() + len);
        }
        return out;
    }
    int Fd() const { return fd_; }

private:
    uint8_t id_;
    int fd_ = -1;
    std::vector<uint8_t> bytes_;
};

class TandemixProtocol : public MenuWorld {
protected:
    void SetUp() override
    {
        fakeClock = 100000;
        WorldSetTimer([]() -> uint32_t { return fakeClock; });
        // A delay moves the clock instead of sleeping, so waits inside the screens cost virtual
        // time only. Both hooks go in before MenuWorld::SetUp, so whatever that times already uses
        // this clock.
        WorldSetDelay([](uint32_t ms) { fakeClock += ms; });
        RealTimeOffset = 0;
        MenuWorld::SetUp();
        KGlob.GameCount = 4;
        for (int g = 0; g < 4; ++g) std::snprintf(KGlob.Games[g].ArtName, sizeof KGlob.Games[g].ArtName, "game%d", g);
        NVRAMData.Options[OptFreePlay] = 1;
        KGlob.NetworkUp = 1;
        // This machine is id 10 throughout. The tests use 11 and 12 for joining peers and 20 for a
        // foreign challenger.
        g_IPAddr_me = Subnet() | 10;
        SetMyId(10);
        g_pCBcast_challenge = new CBroadcastSocket(Subnet() | 0xFF, LINK_BROADCAST_PORT, g_IPAddr_me);
        menu = MenuClass::GetInstance();
        menu->Flags = 0;
        menu->SetGameID(NO_GAME);
        if (getenv("TANDEMIX_TEST_VERBOSE") == nullptr) testing::internal::CaptureStderr();
    }

    void TearDown() override
    {
        // Must test the same variable as SetUp, because a capture may only be ended if one was
        // begun.
        if (getenv("TANDEMIX_TEST_VERBOSE") == nullptr) testing::internal::GetCapturedStderr();
        TandemixMasterScreen::DeleteInstance();
        TandemixSlaveScreen::DeleteInstance();
        delete g_pCConnects_game;
        // The pointers are globals that outlive the fixture, so they are nulled lest the next test
        // find a deleted object. Deleting null is harmless for a test that never opened a
        // connection.
        g_pCConnects_game = nullptr;
        delete g_pCBcast_challenge;
        g_pCBcast_challenge = nullptr;
        g_IPAddr_me = 0;
        KGlob.NetworkUp = 0;
        menu->Flags = 0;
        // The world deletes the credits display with its other sprites.
        CreditsSprite = nullptr;
        MenuWorld::TearDown();
    }

    // Sets up game 0 for linkPlayers machines, this one included: with 2 a single joiner fills it,
    // with 3 one joiner leaves a place open and the master keeps waiting. State 4 is that waiting
    // state.
    TandemixMasterScreen* Master(uint8_t linkPlayers, uint8_t linkedUnits)
    {
        KGlob.Games[0].LinkPlayers = linkPlayers;
        KGlob.LinkedUnits = linkedUnits;
        TandemixMasterScreen* m = TandemixMasterScreen::GetInstance();
        m->LoadGraphics();
        m->SetChallengeGame(0);
        m->BuildScreen();
        m->Idle(); // issues the challenge: listening from here on
        EXPECT_EQ(m->State, 4);
        return m;
    }

    // Passes of the main loop, 20 ms of virtual time each.
    template <class S> void Passes(S* s, int n)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before Idle, so each pass sees a time 20 ms later than the one
            // before; 50 passes make a second.
            fakeClock += 20;
            s->Idle();
        }
    }

    // A negative countdown matches a frame of the type whatever it holds. Frames returns nothing
    // shorter than six bytes, so the type at index 3 exists, but the countdown at index 9 needs
    // the size check.
    static bool Has(const std::vector<std::vector<uint8_t>>& frames, uint8_t type, int countdown = -1)
    {
        for (const auto& f : frames)
            if (f[3] == type && (countdown < 0 || (f.size() > 9 && f[9] == countdown))) return true;
        return false;
    }

    MenuClass* menu = nullptr;
};

// A challenge heard for a game this machine has switched off (or prices at
// 0) is not taken: its players are not asked to join a game they could not
// start here. Each is heard right after a challenge for a game that is on,
// which a later challenge taken in the same poll would replace.
TEST_F(TandemixProtocol, AChallengeForAGameSwitchedOffHereIsNotTaken)
{
    const struct {
        const char* name;
        uint8_t status, price;
        bool taken;
    } cases[] = {{"on", 3, 1, true}, {"off", 0, 1, false}, {"price 0", 3, 0, false}};
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in from = {};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(Subnet() | 20);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(LINK_BROADCAST_PORT);
    to.sin_addr.s_addr = htonl(g_IPAddr_me);
    auto challenge = [&](uint8_t game) {
        // The sender id 20 in the second byte agrees with the address the socket is bound to. The
        // game number is the ninth byte.
        const uint8_t p[LINK_CHALLENGE_SIZE]
            = {0xFF, 20, 0, LINK_PKT_CHALLENGE, LINK_CHALLENGE_SIZE, 0, 240, 15, game, 0};
        return sendto(fd, p, sizeof p, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
            == static_cast<ssize_t>(sizeof p);
    };
    KGlob.Games[1].LinkPlayers = 2;
    KGlob.Games[1].Price = 1;
    NVRAMData.Games[1].Status = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KGlob.Games[2].LinkPlayers = 2;
        KGlob.Games[2].Price = c.price;
        NVRAMData.Games[2].Status = c.status;
        ASSERT_TRUE(challenge(1) && challenge(2));
        // 255 is neither of the expected games, so a call that leaves the number unset cannot
        // pass.
        unsigned char game = 255;
        ASSERT_TRUE(testsupport::WaitFor([&] { return CheckForChallenge(&game); }, 5000));
        EXPECT_EQ(c.taken ? 2 : 1, game);
    }
    close(fd);
}

TEST_F(TandemixProtocol, WithRoomForTwoTheMasterStartsAsSoonAsOneJoined)
{
    TandemixMasterScreen* m = Master(2, 3);
    Peer b(11);
    ASSERT_TRUE(b.Connect(10));
    Passes(m, 3);
    // The connection alone counts as accepted; the peer enters LinkedWithCnt only once its ACCEPT
    // frame has been handled.
    EXPECT_EQ(m->Accepted, 1);
    b.Short(10, LINK_PKT_ACCEPT);
    Passes(m, 3);
    EXPECT_EQ(LinkedWithCnt, 1);
    EXPECT_EQ(WhoWeArePlaying[0], 11);
    EXPECT_TRUE(menu->TestFlag(MF_START_GAME));
    EXPECT_EQ(menu->GetGameID(), 0);
    EXPECT_EQ(KGlob.LinkGameActive, 1);
    const auto frames = b.Frames();
    EXPECT_TRUE(Has(frames, LINK_PKT_ACCEPT)) << "the confirmation";
    // This one is an assertion because the back() below needs at least one frame.
    ASSERT_TRUE(Has(frames, LINK_PKT_CHALLENGE_DATA, 0)) << "countdown 0 to start";
    const auto& last = frames.back();
    // Eleven bytes of header and one id for each of the two machines. Byte 8 holds the machine
    // count and the ids start at byte 11.
    ASSERT_EQ(last.size(), 13u);
    EXPECT_EQ(last[8], 2);
    EXPECT_EQ(last[11], 11);
    EXPECT_EQ(last[12], 10) << "the master's own id last";
}

// Another make of machine reads the challenger's language from the
// broadcast: it is the language's index (its bit's position), not its bit.
TEST_F(TandemixProtocol, TheChallengeBroadcastNamesTheMastersLanguageByItsIndex)
{
    const struct {
        uint32_t bit;
        // The index fits the single byte it is sent in, where the higher bits would not: 1 << 24
        // is sent as 24.
        uint8_t index;
    } cases[] = {{1u, 0}, {2u, 1}, {1u << 7, 7}, {1u << 8, 8}, {1u << 24, 24}};
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in me = {};
    me.sin_family = AF_INET;
    me.sin_port = htons(LINK_BROADCAST_PORT);
    me.sin_addr.s_addr = htonl(Subnet() | 11);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me), 0) << strerror(errno);
    for (const auto& c : cases) {
        NVRAMData.CurrentLanguage = c.bit;
        ASSERT_GT(Request_Link(2), 0);
        pollfd p = {fd, POLLIN, 0};
        // The packet travels over a real socket, so this waits in real time. The limit makes a
        // missing broadcast fail here instead of blocking in recv.
        ASSERT_EQ(poll(&p, 1, 5000), 1) << "no broadcast for language bit " << c.bit;
        uint8_t b[64];
        ASSERT_EQ(recv(fd, b, sizeof b, 0), LINK_CHALLENGE_SIZE);
        EXPECT_EQ(b[3], LINK_PKT_CHALLENGE);
        EXPECT_EQ(b[8], 2);
        EXPECT_EQ(b[9], c.index) << "language bit " << c.bit;
    }
    close(fd);
    // NVRAMData is global and outlives the fixture, so the first language is put back.
    NVRAMData.CurrentLanguage = 1;
}

TEST_F(TandemixProtocol, AJoinFromAMachineAlreadyCountedIsIgnored)
{
    TandemixMasterScreen* m = Master(3, 4);
    Peer b(11);
    ASSERT_TRUE(b.Connect(10));
    Passes(m, 2);
    b.Short(10, LINK_PKT_ACCEPT);
    Passes(m, 2);
    // Counted twice, this peer would bring the total to three machines with the master, fill the
    // game and start it.
    b.Short(10, LINK_PKT_ACCEPT);
    Passes(m, 2);
    EXPECT_EQ(LinkedWithCnt, 1);
    EXPECT_EQ(m->State, 4);
    EXPECT_FALSE(menu->TestFlag(MF_START_GAME));
}

TEST_F(TandemixProtocol, WithNobodyConnectedTheMasterGivesUpAtCountdownEleven)
{
    TandemixMasterScreen* m = Master(2, 3);
    int passes = 0;
    // The limit of 5000 passes, 100 virtual seconds, keeps a master that never gives up from
    // hanging the test.
    while (m->State == 4 && passes < 5000) {
        Passes(m, 1);
        ++passes;
    }
    EXPECT_EQ(m->Countdown, 11);
    // Nine countdown steps of eleven ticks of more than 150 ms.
    EXPECT_NEAR(passes * 20, 9 * 11 * 160, 9 * 11 * 20);
    Passes(m, 1);
    EXPECT_EQ(menu->PendingScreen, ScreenOf(SCREENTYPE_MAIN_MENU));
    EXPECT_FALSE(menu->TestFlag(MF_START_GAME));
}

TEST_F(TandemixProtocol, TheHornWaitsForTheCountdownAndRestartsIt)
{
    TandemixMasterScreen* m = Master(3, 4);
    Peer b(11);
    ASSERT_TRUE(b.Connect(10));
    Passes(m, 2);
    EXPECT_FALSE(m->SendHorn()) << "refused above 17";
    EXPECT_EQ(m->Countdown, 20);
    while (m->Countdown > 17) Passes(m, 1);
    EXPECT_TRUE(m->SendHorn());
    EXPECT_EQ(m->Countdown, 20);
    // The peer has connected but never sent ACCEPT, so the horn reaches connected peers that have
    // not joined yet.
    EXPECT_TRUE(Has(b.Frames(), LINK_PKT_HORN));
}

TEST_F(TandemixProtocol, TwoButtonsInOnePassCancelEachOther)
{
    TandemixMasterScreen* m = Master(3, 4);
    // Both bits must be cleared by the pass; one left behind would be carried out alone on the
    // next.
    m->Command = 1 | 4;
    Passes(m, 1);
    EXPECT_EQ(m->State, 4) << "not withdrawn";
    EXPECT_EQ(m->Command, 0u);
    EXPECT_EQ(menu->PendingScreen, nullptr);
}

TEST_F(TandemixProtocol, StartNowWaitsForAPeerThatKeepsTalkingNoLongerThanItsCap)
{
    TandemixMasterScreen* m = Master(3, 4);
    Peer b(11), c(12);
    ASSERT_TRUE(b.Connect(10));
    ASSERT_TRUE(c.Connect(10));
    Passes(m, 3);
    // Only the first peer joins. The second stays connected but undecided, which is what the start
    // has to wait for.
    b.Short(10, LINK_PKT_ACCEPT);
    Passes(m, 3);
    ASSERT_EQ(LinkedWithCnt, 1);
    // The second peer floods the master with declines it keeps sending.
    for (int i = 0; i < 5000; ++i) c.Short(10, LINK_PKT_DECLINE);
    const uint32_t touched = fakeClock;
    m->Command = 2;
    // Idle is called directly because Passes would add its own 20 ms; the difference measured
    // below is only what this one call spent in delays.
    m->Idle();
    EXPECT_LE(fakeClock - touched, 2100u) << "the cap holds";
    Passes(m, 1);
    EXPECT_TRUE(menu->TestFlag(MF_START_GAME));
    EXPECT_TRUE(Has(b.Frames(), LINK_PKT_CHALLENGE_DATA, 0));
}

class TandemixJoiner : public TandemixProtocol {
protected:
    // The test is the master at subnet.20.
    TandemixSlaveScreen* Slave()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // Lets the address be bound again while an earlier connection on it is still winding down,
        // as happens when one test calls Slave several times.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(LINK_GAME_PORT);
        a.sin_addr.s_addr = htonl(Subnet() | 20);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The socket must listen before the screen runs. The system completes the connection into
        // the backlog, so this single thread can run the joiner's passes first and accept
        // afterwards.
        EXPECT_EQ(listen(listener_, 4), 0);
        ChallengeMasterAddress = Subnet() | 20;
        SetMaster(20);
        KGlob.Games[0].LinkPlayers = 3;
        TandemixSlaveScreen* s = TandemixSlaveScreen::GetInstance();
        s->LoadGraphics();
        s->SetChallengeGame(0);
        s->BuildScreen();
        for (int i = 0; i < 20 && s->State != 4; ++i) Passes(s, 1);
        EXPECT_EQ(s->State, 4);
        joiner_ = accept(listener_, nullptr, nullptr);
        EXPECT_GE(joiner_, 0);
        return s;
    }
    void TearDown() override
    {
        if (joiner_ >= 0) close(joiner_);
        if (listener_ >= 0) close(listener_);
        TandemixProtocol::TearDown();
    }
    // Builds the master's data frame. For ids {10, 20} the length is 11 + 2 = 13 and the machine
    // count 2; callers put the master's own id last.
    void SendData(uint8_t countdown, std::vector<uint8_t> ids)
    {
        std::vector<uint8_t> p = {0xFF, 20, 0, LINK_PKT_CHALLENGE_DATA, static_cast<uint8_t>(11 + ids.size()), 0, 240,
            15, static_cast<uint8_t>(ids.size()), countdown, 0};
        p.insert(p.end(), ids.begin(), ids.end());
        ASSERT_EQ(send(joiner_, p.data(), p.size(), MSG_NOSIGNAL), (ssize_t)p.size());
    }
    int listener_ = -1;
    int joiner_ = -1;
};

TEST_F(TandemixJoiner, AJoinerCountedInByTheMasterStartsAtCountdownZero)
{
    TandemixSlaveScreen* s = Slave();
    SendData(15, {10, 20});
    Passes(s, 3);
    // Being listed at countdown 15 already marks the link game active, but the start flag comes
    // only with countdown 0.
    EXPECT_EQ(KGlob.LinkGameActive, 1);
    SendData(0, {10, 20});
    Passes(s, 4);
    EXPECT_TRUE(menu->TestFlag(MF_START_GAME));
    EXPECT_EQ(menu->GetGameID(), 0);
}

TEST_F(TandemixJoiner, AJoinerMissingFromTheLastDataDoesNotStart)
{
    TandemixSlaveScreen* s = Slave();
    SendData(15, {10, 20});
    Passes(s, 3);
    // Id 12 now stands where this machine's 10 was, so having been listed earlier is not enough:
    // the list sent with countdown 0 decides.
    SendData(0, {12, 20});
    Passes(s, 4);
    EXPECT_FALSE(menu->TestFlag(MF_START_GAME));
    EXPECT_EQ(menu->GetGameID(), NO_GAME);
    EXPECT_EQ(menu->PendingScreen, ScreenOf(SCREENTYPE_MAIN_MENU));
}

TEST_F(TandemixJoiner, ASilentMasterIsLeftAfterFiveSeconds)
{
    TandemixSlaveScreen* s = Slave();
    SendData(15, {10, 20});
    Passes(s, 3);
    // The data was handled somewhere in the three passes above, so the silence is now 4900 to 4960
    // ms, just under the limit. The 15 passes further down take it to at least 5200.
    Passes(s, 4900 / 20);
    EXPECT_EQ(menu->PendingScreen, nullptr);
    Passes(s, 300 / 20);
    EXPECT_EQ(menu->PendingScreen, ScreenOf(SCREENTYPE_MAIN_MENU));
    EXPECT_FALSE(menu->TestFlag(MF_START_GAME));
}

TEST_F(TandemixJoiner, HostileFramesEndTheJoinersPartWithoutAGame)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first frame would start the game if its sender were 20 rather than 21: it has countdown
    // 0 and lists id 10. The second claims 0x010A = 266 bytes, the third 5, one less than a
    // header.
    const Case cases[] = {
        {"a sender posing as another machine", {0xFF, 21, 0, LINK_PKT_CHALLENGE_DATA, 13, 0, 240, 15, 2, 0, 0, 10, 20}},
        {"a length beyond the largest packet", {0xFF, 20, 0, LINK_PKT_CHALLENGE_DATA, 0x0A, 0x01}},
        {"a length below the header", {0xFF, 20, 0, LINK_PKT_CHALLENGE_DATA, 5, 0}},
    };
    for (const Case& c : cases) {
        TandemixSlaveScreen* s = Slave();
        ASSERT_EQ(send(joiner_, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), (ssize_t)c.bytes.size());
        Passes(s, 4);
        EXPECT_EQ(menu->PendingScreen, ScreenOf(SCREENTYPE_MAIN_MENU)) << c.what;
        EXPECT_FALSE(menu->TestFlag(MF_START_GAME)) << c.what;
        close(joiner_);
        // Marks the socket as closed so TearDown does not close it again. Both sockets go before
        // the next case, because Slave binds the same address and overwrites the members.
        joiner_ = -1;
        close(listener_);
        listener_ = -1;
        // Cleared so that the next case cannot pass on the screen change left by this one.
        menu->PendingScreen = nullptr;
    }
}

} // namespace
