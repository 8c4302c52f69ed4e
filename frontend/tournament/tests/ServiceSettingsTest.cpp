// What the service sets on the machine: the clock at login, the setup
// options, the game prices and the additional books, each through a call to
// the stand-in service.
#include <cstdlib>
#include <ctime>

#include "CoreGlobals.h"
#include "ServiceConfig.h"
#include "ServiceTestSupport.h"

namespace {

class ServiceSettings : public ServiceCall {
protected:
    // One call of the given requests and their expected replies between a
    // login and the goodbye; the replies of the requests, in order.
    std::vector<std::vector<uint8_t>> Exchange(const std::string& requests)
    {
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n" + requests;
        s += Goodbye("COMPLETE.") + "expect 65282 4\n";
        ScriptedService service;
        EXPECT_TRUE(Call(s, service));
        std::vector<std::vector<uint8_t>> replies = service.Received();
        if (!replies.empty()) replies.erase(replies.begin());
        if (!replies.empty()) replies.pop_back();
        return replies;
    }
};

std::string Request(uint16_t type, const std::vector<uint8_t>& payload, uint16_t reply, int length)
{
    return ScriptedService::Packet(type, payload) + "expect " + std::to_string(reply) + " " + std::to_string(length)
        + "\n";
}

time_t Local(int hour, int minute, int second)
{
    tm t = {};
    t.tm_year = 126;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST(ServiceClock, MinuteFollowsTheServiceAndTheHourTurnsOnlyAcrossIt)
{
    struct Case {
        int hour, minute, server;
        time_t want;
    } cases[] = {
        {10, 55, 5, Local(11, 5, 17)},
        {10, 5, 50, Local(9, 50, 17)},
        {10, 20, 40, Local(10, 40, 17)},
        {10, 40, 20, Local(10, 20, 17)},
        {10, 30, 0, Local(11, 0, 17)},
        {10, 29, 0, Local(10, 0, 17)},
        {10, 0, 30, Local(9, 30, 17)},
        {10, 1, 30, Local(10, 30, 17)},
        {10, 31, 59, Local(10, 59, 17)},
        {23, 50, 10, Local(24, 10, 17)},
        {0, 10, 50, Local(-1, 50, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " server " + std::to_string(c.server));
        EXPECT_EQ(c.want, NT_ServiceClockTarget(Local(c.hour, c.minute, 17), c.server));
    }
}

TEST_F(ServiceSettings, LoginSetsTheClockOnlyWhenTheServiceGivesAnotherMinute)
{
    NVRAMData.Options[OptTheftDeterrent] = 1;
    std::string clockLog = MachinePath("/var/config/clock.log");
    // A request without the minute leaves the clock alone.
    Exchange("");
    EXPECT_FALSE(std::ifstream(clockLog).good());

    // One minute behind: the clock goes back, which re-arms the theft
    // deterrent.
    time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    int behind = (t.tm_min + 59) % 60;
    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {uint8_t(behind), 0}) + "expect 18 166\n";
    s += Goodbye("COMPLETE.") + "expect 65282 4\n";
    ScriptedService service;
    ASSERT_TRUE(Call(s, service));
    long long set = 0;
    std::ifstream(clockLog) >> set;
    ASSERT_NE(0, set);
    time_t when = time_t(set);
    tm w;
    localtime_r(&when, &w);
    EXPECT_EQ(behind, w.tm_min);
    EXPECT_LT(when, time(nullptr));
    EXPECT_EQ(1, NVRAMData.TheftDetTime);
}

TEST_F(ServiceSettings, SetupOptionsApplyWhatIsInRangeAndAnswerTheSettings)
{
    NVRAMData.SystemVolume = 40;
    NVRAMData.Options[OptAllowNudity] = 1;
    NVRAMData.QuickopPIN = 424242;
    auto req = [](std::initializer_list<std::pair<int, int>> bytes, size_t size = 371) {
        std::vector<uint8_t> p(size, 0);
        p[6] = 0x80; // volume left alone unless set
        p[19] = 255; // an empty clearing list
        for (const auto& b : bytes) p[size_t(b.first - 4)] = uint8_t(b.second);
        return p;
    };
    std::string s;
    // Adult games off: the adult bytes of the request are not applied.
    s += Request(PKT_SETUP_OPTIONS, req({{4, 0}, {5, 0}, {7, 9}, {8, 17}}), PKT_SETUP_OPTIONS_REPLY, 375);
    s += Request(PKT_SETUP_OPTIONS, req({{10, 127}}), PKT_SETUP_OPTIONS_REPLY, 375);
    s += Request(PKT_SETUP_OPTIONS, req({{10, 0}}), PKT_SETUP_OPTIONS_REPLY, 375);
    // Quick menus on with an out-of-range code: the code stays and is not told.
    s += Request(
        PKT_SETUP_OPTIONS, req({{11, 1}, {12, 1}, {17, 0x40}, {18, 0x42}, {19, 0x0f}}), PKT_SETUP_OPTIONS_REPLY, 375);
    // A code the service sets goes back as set; weeks 1..4 only with byte 21.
    s += Request(PKT_SETUP_OPTIONS, req({{11, 1}, {17, 0x40}, {18, 0xe2}, {19, 0x01}, {21, 1}, {22, 3}}),
        PKT_SETUP_OPTIONS_REPLY, 375);
    s += Request(PKT_SETUP_OPTIONS, req({{21, 1}, {22, 5}}), PKT_SETUP_OPTIONS_REPLY, 375);
    // A bare request changes nothing and still answers.
    s += Request(PKT_SETUP_OPTIONS, {}, PKT_SETUP_OPTIONS_REPLY, 375);

    std::vector<std::vector<uint8_t>> r = Exchange(s);
    ASSERT_EQ(7u, r.size());
    EXPECT_EQ(1, r[0][5]); // nudity kept
    EXPECT_EQ(0, r[0][7]);
    EXPECT_EQ(31, r[0][10]); // volume 40 told as 31
    EXPECT_EQ(127, r[1][10]);
    EXPECT_EQ(0, r[2][10]);
    EXPECT_EQ(1, r[3][11]);
    EXPECT_EQ(1, r[3][12]);
    EXPECT_EQ(0u, PacketU32(r[3].data(), 17, 375));
    EXPECT_EQ(123456u, PacketU32(r[4].data(), 17, 375));
    EXPECT_EQ(3, r[4][22]);
    EXPECT_EQ(3, r[5][22]);
    EXPECT_EQ(0u, PacketU32(r[6].data(), 17, 375));
    EXPECT_EQ(0, memcmp(r[6].data() + 279, NVRAMData.Options, 88));

    EXPECT_EQ(0, NVRAMData.Options[OptEroticGames]);
    EXPECT_EQ(1, NVRAMData.Options[OptAllowNudity]);
    EXPECT_EQ(0, NVRAMData.EroticStartHour);
    EXPECT_EQ(20, NVRAMData.SystemVolume);
    EXPECT_EQ(123456u, NVRAMData.QuickopPIN);
    EXPECT_EQ(3, NVRAMData.AutoClearHiScoresWeek);
    // Saved: the settings file holds what the service set.
    testsupport::ResetCoreGlobals();
    GetNVRAM();
    EXPECT_EQ(123456u, NVRAMData.QuickopPIN);
    EXPECT_EQ(20, NVRAMData.SystemVolume);
}

// The code entry on the player screens has the digits 1 to 6 only: a code
// the service sets with any other digit would lock the operator out of the
// quick menu, so it is refused (and logged) and the stored code kept.
TEST_F(ServiceSettings, AQuickMenuCodeWithADigitNoKeypadOffersIsRefused)
{
    NVRAMData.QuickopPIN = 2651;
    const struct {
        uint32_t code;
        bool taken;
    } codes[] = {{123789, false}, {654321, true}, {0, false}, {1000000, false}, {7, false}, {16, true}, {1205, false},
        {999999, false}};
    std::string s;
    for (const auto& c : codes) {
        std::vector<uint8_t> p(371, 0);
        p[6] = 0x80; // volume left alone
        p[19] = 255; // an empty clearing list
        p[7] = 1;    // quick menu on
        PutU32(p.data(), 13, c.code);
        s += Request(PKT_SETUP_OPTIONS, p, PKT_SETUP_OPTIONS_REPLY, 375);
    }
    testing::internal::CaptureStderr();
    std::vector<std::vector<uint8_t>> r = Exchange(s);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(std::size(codes), r.size());
    uint32_t stored = 2651;
    size_t refused = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(codes[i].code);
        if (codes[i].taken) stored = codes[i].code;
        refused += codes[i].taken ? 0 : 1;
        // A code goes back only as the service set it, and only when taken.
        EXPECT_EQ(codes[i].taken ? codes[i].code : 0u, PacketU32(r[i].data(), 17, 375));
        EXPECT_EQ(1, r[i][11]);
    }
    EXPECT_EQ(16u, stored);
    EXPECT_EQ(stored, NVRAMData.QuickopPIN);
    testsupport::ResetCoreGlobals();
    GetNVRAM();
    EXPECT_EQ(stored, NVRAMData.QuickopPIN);
    size_t logged = 0;
    for (size_t at = log.find("quick-menu code"); at != std::string::npos; at = log.find("quick-menu code", at + 1))
        ++logged;
    EXPECT_EQ(refused, logged) << log;
    EXPECT_NE(std::string::npos, log.find("123789")) << log;
}

TEST_F(ServiceSettings, SetupOptionsSetAdultHoursOnlyWithAdultGamesOn)
{
    std::vector<uint8_t> p(371, 0);
    p[0] = 1;  // adult games on
    p[1] = 1;  // nudity
    p[3] = 22; // start hour
    p[4] = 24; // end hour out of range
    p[6] = 0x80;
    p[19] = 255;
    std::vector<std::vector<uint8_t>> r = Exchange(Request(PKT_SETUP_OPTIONS, p, PKT_SETUP_OPTIONS_REPLY, 375));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(1, NVRAMData.Options[OptEroticGames]);
    EXPECT_EQ(1, NVRAMData.Options[OptAllowNudity]);
    EXPECT_EQ(22, NVRAMData.EroticStartHour);
    EXPECT_EQ(0, NVRAMData.EroticEndHour);
    EXPECT_EQ(22, r[0][7]);
}

TEST_F(ServiceSettings, GamePricesSetTheLowBitsOfListedGames)
{
    for (int g = 0; g <= 100; g++) {
        NVRAMData.Games[g].Price = 0x52;
        NVRAMData.Games[g].Status = 2;
    }
    // All 101 games in one request.
    std::vector<uint8_t> all;
    for (int g = 0; g <= 100; g++) {
        all.push_back(uint8_t(g));
        all.push_back(uint8_t(0xF0 | (g % 9)));
    }
    // A game number beyond the list is skipped, the rest applied.
    std::vector<uint8_t> some = {150, 3, 7, 4};
    std::vector<std::vector<uint8_t>> r = Exchange(Request(PKT_GAME_PRICING, all, PKT_GAME_PRICING_ACK, 206)
        + Request(PKT_GAME_PRICING, some, PKT_GAME_PRICING_ACK, 206));
    ASSERT_EQ(2u, r.size());
    for (int g = 0; g <= 100; g++) {
        SCOPED_TRACE(g);
        uint8_t want = g == 7 ? 0x54 : uint8_t(0x50 | (g % 9));
        EXPECT_EQ(want, NVRAMData.Games[g].Price);
        EXPECT_EQ(g, r[1][4 + 2 * g]);
        EXPECT_EQ(want & 0x0F, r[1][5 + 2 * g] & 0x0F);
    }
    testsupport::ResetCoreGlobals();
    GetNVRAM();
    EXPECT_EQ(0x54, NVRAMData.Games[7].Price);
    EXPECT_EQ(0x51, NVRAMData.Games[100].Price);
}

TEST_F(ServiceSettings, AdditionalBooksListOnlyCountedEntriesAndClearTheCollectedOnes)
{
    // Nothing counted: the bare header, nothing to clear.
    std::vector<std::vector<uint8_t>> r
        = Exchange(Request(PKT_ADDITIONAL_BOOKS_REQUEST, {}, PKT_ADDITIONAL_BOOKS_ACK, 4));
    ASSERT_EQ(1u, r.size());

    NVRAMData.CatCreditsCurrentA[1] = 2;
    NVRAMData.CatCreditsLifetimeA[1] = 7;
    NVRAMData.CatCreditsCurrentB[6] = 9; // no lifetime count: not listed
    NVRAMData.DDCCurrPlays83[2] = 1;
    NVRAMData.DDCLifePlays83[2] = 5;
    NVRAMData.DDCServerPlays83[2] = 3;
    NVRAMData.DDCServerPlays53 = 4;
    r = Exchange(Request(PKT_ADDITIONAL_BOOKS_REQUEST, {}, PKT_ADDITIONAL_BOOKS_ACK, 4 + 14 * 3)
        + Request(PKT_COMM_LOG_REQUEST, {}, PKT_COMM_LOG_REPLY, 200));
    ASSERT_EQ(2u, r.size());
    struct Entry {
        uint8_t code, index;
        uint32_t current, lifetime, collected;
    } want[] = {{3, 1, 2, 7, 0}, {11, 2, 1, 5, 3}, {53, 0, 0, 0, 4}};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const uint8_t* e = r[0].data() + 4 + 14 * i;
        EXPECT_EQ(want[i].code, e[0]);
        EXPECT_EQ(want[i].index, e[1]);
        EXPECT_EQ(want[i].current, PacketU32(e, 2, 14));
        EXPECT_EQ(want[i].lifetime, PacketU32(e, 6, 14));
        EXPECT_EQ(want[i].collected, PacketU32(e, 10, 14));
    }
    // The next request of the session cleared what the service collected.
    EXPECT_EQ(0, NVRAMData.DDCServerPlays83[2]);
    EXPECT_EQ(0, NVRAMData.DDCServerPlays53);
    EXPECT_EQ(5, NVRAMData.DDCLifePlays83[2]);
    testsupport::ResetCoreGlobals();
    GetNVRAM();
    EXPECT_EQ(0, NVRAMData.DDCServerPlays83[2]);
    EXPECT_EQ(5, NVRAMData.DDCLifePlays83[2]);
}

} // namespace
