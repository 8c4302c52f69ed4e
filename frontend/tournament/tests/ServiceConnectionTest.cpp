// The connection around a session: the missed-call decision of start-up,
// the entries of the attract module, the dial-up path, the limits of a call
// and the automatic reboot.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdarg>
#include <ctime>
#include <functional>

#include "CoreGlobals.h"
#include "ServicePackets.h"
#include "TestFiles.h"
#include "ServiceTestSupport.h"
#include "WaitFor.h"
#include "modemkit.h"

namespace {

// A local time of the fixed test day (2026-03-10), in the machine's zone.
time_t At(int dayOffset, int hour, int minute)
{
    tm t = {};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 10 + dayOffset;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return mktime(&t);
}

class MissedCall : public ServiceCall {
protected:
    void SetUp() override
    {
        ServiceCall::SetUp();
        NVRAMData.Options[OptTournament] = 1;
        strcpy(NVRAMData.GameSerialNo, "K000002");
    }
};

TEST_F(MissedCall, FollowsTheCallHoursSinceTheLastSuccess)
{
    struct Case {
        const char* name;
        time_t last; // 0: no success known
        int hour;    // the one call hour, -1 none
        const char* serial;
        time_t now;
        int want;
    } cases[] = {
        {"yesterday 23:10, hour 1, now 02:00", At(-1, 23, 10), 1, "K000002", At(0, 2, 0), 1},
        {"today 00:30, hour 1, minute 0, now 01:05", At(0, 0, 30), 1, "K000002", At(0, 1, 5), 4},
        {"today 00:30, hour 1, minute 0, now 01:11", At(0, 0, 30), 1, "K000002", At(0, 1, 11), 1},
        // The character code counts, not the digit: '7' is 55, minute 30.
        {"serial ending in 7, now 01:35", At(0, 0, 30), 1, "K000007", At(0, 1, 35), 4},
        {"serial ending in 7, now 01:41", At(0, 0, 30), 1, "K000007", At(0, 1, 41), 1},
        {"empty serial, now 01:11", At(0, 0, 30), 1, "", At(0, 1, 11), 1},
        {"hour passed earlier today", At(0, 3, 0), 5, "K000002", At(0, 9, 0), 1},
        {"hour still to come today", At(0, 3, 0), 12, "K000002", At(0, 9, 0), 4},
        {"success within the call hour", At(0, 1, 2), 1, "K000002", At(0, 1, 50), 4},
        {"two days ago, hour later today", At(-2, 10, 0), 20, "K000002", At(0, 9, 0), 1},
        {"never a success", 0, 20, "K000002", At(0, 9, 0), 1},
        {"no call hours", At(-3, 10, 0), -1, "K000002", At(0, 9, 0), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memset(KGlob.DialIn.UpdateHours, 0, sizeof KGlob.DialIn.UpdateHours);
        if (c.hour >= 0) KGlob.DialIn.UpdateHours[c.hour] = 1;
        memset(NVRAMData.GameSerialNo, 0, sizeof NVRAMData.GameSerialNo);
        strcpy(NVRAMData.GameSerialNo, c.serial);
        EXPECT_EQ(c.want, MissedConnectionAt(long(c.last), c.now));
    }
}

TEST_F(MissedCall, StartUpTakesTheNewestSuccessOfTheCallLog)
{
    memset(KGlob.DialIn.UpdateHours, 1, sizeof KGlob.DialIn.UpdateHours);
    {
        NT_SysSetup setup;
        setup.SetLastAttemptTime(long(time(nullptr)) - 3 * 86400, 0, 4);
        setup.SetLastSuccessTime(long(time(nullptr)) - 3 * 86400);
    }
    EXPECT_EQ(1, NT_Check_For_Missed_Connection(0));
    {
        NT_SysSetup setup;
        setup.SetLastAttemptTime(long(time(nullptr)), 0, 4);
        setup.SetLastSuccessTime(long(time(nullptr)));
    }
    EXPECT_EQ(4, NT_Check_For_Missed_Connection(0));
    NVRAMData.Options[OptTournament] = 0;
    EXPECT_EQ(4, MissedConnectionAt(0, time(nullptr)));
}

TEST_F(ServiceCall, IdleEntryCallsOnTheIdlePortAndCompletes)
{
    std::string address = OwnLoopbackAddress();
    ScriptedService service(17751, address.c_str());
    ASSERT_TRUE(service.Listening()) << address;
    strcpy(KGlob.DialIn.ServerAddress, address.c_str());
    KGlob.LastConnectResult = 2;
    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    s += Goodbye("COMPLETE.") + "expect 65282 4\n";
    bool ok = false;
    std::thread t([&] { ok = service.Run(s, 20000); });
    NT_Idle_Connect_To_Server();
    t.join();
    EXPECT_TRUE(ok);
    for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
    EXPECT_EQ(0, NT_last_attempt_error);
    // The completed call marked the tournament data changed, and the idle
    // entry's rebuild of the running table took that mark.
    EXPECT_EQ(0, KGlob.TournSettingsChanged);
    EXPECT_EQ(4, KGlob.LastConnectResult);
    // The attempt keeps the attempt byte it was made with.
    NT_SysSetup setup;
    EXPECT_EQ(2, setup.GetIndexedRetryCount(0));
    EXPECT_NE(0, setup.GetIndexedSuccessTime(0));
}

TEST_F(ServiceCall, DeadModemRebootRecordsTheBrokenModemAndEnds)
{
    EXPECT_EXIT(NT_Idle_Dead_Modem_Reboot(), ::testing::ExitedWithCode(1), "");
    NT_SysSetup setup;
    EXPECT_EQ(10, setup.GetIndexedAttemptErr(0));
    EXPECT_EQ(1, setup.GetIndexedRetryCount(0));
    EXPECT_NEAR(double(time(nullptr)), double(setup.GetIndexedAttemptTime(0)), 60.0);
}

// A launcher keeps standard output and standard error in one file, where a
// technician reads why the machine restarted: every restart the machine
// makes says its line there once.
TEST_F(ServiceCall, EachRestartSaysItsLineOnceWhereBothStreamsGoToOneFile)
{
    const std::string said = root_ + "/said.txt";
    // Both streams of the restarting process into one file, as the launcher
    // has them.
    auto intoOneFile = [&] {
        const int fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (fd < 0) _exit(99);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
    };
    // The service asks for the restart with its last request of the call.
    auto askedByTheService = [&] {
        const std::string address = OwnLoopbackAddress();
        ScriptedService service(17751, address.c_str());
        if (!service.Listening()) _exit(98);
        strcpy(KGlob.DialIn.ServerAddress, address.c_str());
        std::vector<uint8_t> request(FileRequestPacket::Path.End() - kPacketHeader, 0);
        request[FileRequestPacket::Reboot.Offset - kPacketHeader] = 1;
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += ScriptedService::Packet(PKT_FTP_DELETE_REQUEST, request) + "expect 290 4\n";
        s += Goodbye("COMPLETE.") + "expect 65282 4\n";
        std::thread([&service, s] { service.Run(s, 20000); }).detach();
        NT_Idle_Connect_To_Server();
    };
    const struct {
        const char* what;
        std::function<void()> restart;
        const char* line;
    } cases[] = {
        {"the dead-modem restart", [] { NT_Idle_Dead_Modem_Reboot(); }, "ERROR: MODEM BROKEN  - Automatic Reboot\n"},
        {"the automatic restart after error 38",
            [] {
                RunCallClockFaster(50);
                NT_last_attempt_error = 38;
                NT_Output_Info("%s", "LINE DOWN");
            },
            "  - Automatic Reboot\n"},
        {"the service's restart request", askedByTheService, "Rallyvanta Server: Reboot Requested"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            NT_SysSetup setup;
            setup.SetLastRebootTime(0);
        }
        EXPECT_EXIT(
            {
                intoOneFile();
                c.restart();
                exit(0);
            },
            ::testing::ExitedWithCode(1), "");
        EXPECT_EQ(testsupport::Count(testsupport::ReadText(said), c.line), 1) << testsupport::ReadText(said);
    }
}

TEST_F(ServiceCall, BrokenModemCountStopsTheCallBeforeAnySession)
{
    {
        // Restarted a minute ago: the broken modem is recorded without
        // another restart.
        NT_SysSetup setup;
        setup.SetLastRebootTime(long(time(nullptr)) - 60);
    }
    g_broken_count = 20;
    ScriptedService service;
    NT_Connect_To_Server(0, service.Port());
    EXPECT_EQ(10, NT_last_attempt_error);
    NT_SysSetup setup;
    EXPECT_EQ(10, setup.GetIndexedAttemptErr(0));
}

TEST_F(ServiceCall, MissingServerAddressIsErrorThirtyFive)
{
    memset(KGlob.DialIn.ServerAddress, 0, sizeof KGlob.DialIn.ServerAddress);
    NT_Connect_To_Server(0, 15000);
    EXPECT_EQ(35, NT_last_attempt_error);
    NT_SysSetup setup;
    EXPECT_EQ(35, setup.GetIndexedAttemptErr(0));
}

// Errors 10, 19 and 38 restart the machine, at most once in four hours (and
// again when the clock stands before the last restart).
TEST_F(ServiceCall, AutomaticRebootAtMostOnceInFourHours)
{
    struct Case {
        const char* name;
        long lastReboot; // seconds from now; 0: never
        int error;
        int exitCode;
    } cases[] = {
        {"never rebooted, error 38", 0, 38, 1},
        {"five hours ago, error 19", -5 * 3600, 19, 1},
        {"one hour ago, error 38", -3600, 38, 0},
        {"just under four hours ago, error 10", -4 * 3600 + 120, 10, 0},
        {"in the future, error 38", 3600, 38, 1},
        {"error 12 never reboots", -5 * 3600, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long now = long(time(nullptr));
        {
            NT_SysSetup setup;
            setup.SetLastRebootTime(c.lastReboot ? now + c.lastReboot : 0);
        }
        EXPECT_EXIT(
            {
                RunCallClockFaster(50);
                NT_last_attempt_error = uint8_t(c.error);
                NT_Output_Info("%s", "LINE DOWN");
                exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), "");
        NT_SysSetup setup;
        if (c.exitCode == 1) {
            EXPECT_NEAR(double(now), double(setup.GetLastRebootTime()), 60.0);
        } else {
            EXPECT_EQ(c.lastReboot ? now + c.lastReboot : 0, setup.GetLastRebootTime());
        }
    }
    // Twice within four hours: the second error leaves the machine running.
    {
        NT_SysSetup setup;
        setup.SetLastRebootTime(0);
    }
    auto error38 = [] {
        NT_last_attempt_error = 38;
        NT_Output_Info("%s", "LINE DOWN");
        exit(0);
    };
    EXPECT_EXIT(error38(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(error38(), ::testing::ExitedWithCode(0), "");
}

TEST(DialledNumber, ShortNumberKeepsTheTailWithTheLastSevenDigits)
{
    struct Case {
        const char* prefix;
        const char* number;
        uint8_t includeAreaCode;
        const char* want;
    } cases[] = {
        {"9,", "1-800-555-0100", 0, "9,555-0100"},
        {"9,", "1-800-555-0100", 1, "9,1-800-555-0100"},
        {"", "5550100", 0, "5550100"},
        {"", "0100", 0, "0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        testsupport::ResetCoreGlobals();
        strcpy(KGlob.DialIn.DialPrefix, c.prefix);
        strcpy(KGlob.DialIn.AccessNumber, c.number);
        KGlob.DialIn.IncludeAreaCode = c.includeAreaCode;
        char out[80];
        DialledNumberText(out, sizeof out);
        EXPECT_STREQ(c.want, out);
    }
}

// A listener standing for the far end of the telephone line: the kernel
// answers the dial, nothing more is needed of it.
class LineEnd {
public:
    LineEnd()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0
            && getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~LineEnd() { close(fd_); }
    int Port() const { return port_; }
    // Whether a dial reached this end.
    bool Dialled()
    {
        int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return false;
        close(c);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

void WriteProfile(const std::string& line)
{
    ASSERT_TRUE(MakeFolders(MachinePath("/etc/ppp/peers")));
    ASSERT_TRUE(testsupport::WriteText(MachinePath("/etc/ppp/peers/Ralvo"), line + "\n"));
}

std::vector<std::string> g_lines;
void RecordLine(const char* format, ...)
{
    char line[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    g_lines.push_back(line);
}

// A server given by name is not on the local network: the call dials first.
TEST_F(ServiceCall, NamedServerIsReachedThroughTheDialUpLine)
{
    LineEnd line;
    ASSERT_NE(0, line.Port());
    WriteProfile("line 127.0.0.1:" + std::to_string(line.Port()));
    strcpy(KGlob.DialIn.ServerAddress, "localhost");
    strcpy(KGlob.DialIn.AccessNumber, "1-800-555-0100");
    std::string before = testsupport::ReadText(db_ + "tourney.dbf");

    ScriptedService service;
    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    s += ScriptedService::Packet(PKT_TOURN, Tourn(701, 2, "DIAL CUP")) + "expect 34 4\n";
    s += Goodbye("COMPLETE.") + "expect 65282 4\n";
    ASSERT_TRUE(Call(s, service));
    EXPECT_TRUE(line.Dialled());
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_EQ(1, KGlob.DialIn.LastSessionOk);
    EXPECT_NE(std::string::npos, DbfDump(db_ + "tourney.dbf").find("DIAL CUP"));
}

TEST_F(ServiceCall, DialStagesShowTheNumberMaskedAndBringTheLineUp)
{
    LineEnd line;
    WriteProfile("line 127.0.0.1:" + std::to_string(line.Port()));
    strcpy(KGlob.DialIn.ServerAddress, "localhost");
    strcpy(KGlob.DialIn.DialPrefix, "9,");
    strcpy(KGlob.DialIn.AccessNumber, "1-800-555-0100");
    KGlob.DialIn.IncludeAreaCode = 1;
    g_lines.clear();
    g_output_fn = RecordLine;
    {
        CRallyvantaSocket session(15000);
        ASSERT_EQ(0, session.DirectLan);
        session.LastActivity = g_call_clock_ms();
        // The line comes up over several steps of the connection state.
        bool stepped = true;
        testsupport::WaitFor(
            [&] {
                stepped = session.Connect_PPP();
                return !stepped || session.ConnectState == 3;
            },
            4000);
        ASSERT_TRUE(stepped) << "error " << int(NT_last_attempt_error);
        EXPECT_EQ(3, session.ConnectState);
        EXPECT_EQ(0, NT_last_attempt_error);
    }
    g_output_fn = nullptr;
    ASSERT_FALSE(g_lines.empty());
    std::string all;
    for (const std::string& l : g_lines) all += l + "\n";
    EXPECT_EQ(std::string::npos, all.find("555-0100")) << all;
    EXPECT_NE(std::string::npos, all.find("*,*-***-***-0100")) << all;
}

TEST_F(ServiceCall, DialUpFailuresKeepTheLibrarysCode)
{
    struct Case {
        const char* name;
        bool profile;
        bool answered;
        int error;
    } cases[] = {
        {"no profile", false, false, 15},
        {"nobody answers the line", true, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove(MachinePath("/etc/ppp/peers/Ralvo").c_str());
        int port;
        {
            LineEnd closed;
            port = closed.Port();
        }
        if (c.profile) WriteProfile("line 127.0.0.1:" + std::to_string(port));
        strcpy(KGlob.DialIn.ServerAddress, "localhost");
        std::string before = testsupport::ReadText(db_ + "player.dbf");
        // The failed session's closing pause need not take its real time.
        RunCallClockFaster(20);
        NT_Connect_To_Server(0, 15000);
        g_call_clock_ms = SystemTimer;
        EXPECT_EQ(c.error, NT_last_attempt_error) << net_error[NT_last_attempt_error % NET_ERROR_COUNT];
        EXPECT_EQ(before, testsupport::ReadText(db_ + "player.dbf"));
        NT_SysSetup setup;
        EXPECT_EQ(c.error, setup.GetIndexedAttemptErr(0));
    }
}

// Runs a call whose service is expected to be left hanging (its later sends
// may fail); the call's own outcome is what the test checks.
void CallIgnoringTheService(ScriptedService& service, const std::string& script)
{
    std::thread t([&] { service.Run(script, 20000); });
    NT_Connect_To_Server(0, service.Port());
    t.join();
}

// One call on a clock 50 times as fast: how long it took on the real clock
// and what it wrote to standard error. `seenThrough` makes a call whose
// service sees it to the end (its checks then count); without it the
// service is left hanging.
struct FastCall {
    uint32_t tookMs;
    std::string log;
};
FastCall CallFiftyTimesFaster(
    ScriptedService& service, const std::string& script, const std::function<bool()>& seenThrough)
{
    RunCallClockFaster(50);
    testing::internal::CaptureStderr();
    const uint32_t started = SystemTimer();
    if (seenThrough) {
        EXPECT_TRUE(seenThrough());
    } else {
        CallIgnoringTheService(service, script);
    }
    const uint32_t took = SystemTimer() - started;
    g_call_clock_ms = SystemTimer;
    return {took, testing::internal::GetCapturedStderr()};
}

TEST_F(ServiceCall, SilentServiceTimesOutAndRestoresTheTables)
{
    std::string before = testsupport::ReadText(db_ + "tourney.dbf");
    ScriptedService service;
    std::string s = ScriptedService::Packet(PKT_TOURN, Tourn(801, 2, "QUIET CUP")) + "expect 34 4\n";
    s += "sleep 4000\n";
    RunCallClockFaster(100);
    CallIgnoringTheService(service, s);
    EXPECT_EQ(9, NT_last_attempt_error);
    EXPECT_EQ(before, testsupport::ReadText(db_ + "tourney.dbf"));
    EXPECT_EQ(0, KGlob.DialIn.LastSessionOk);
    EXPECT_EQ(0, KGlob.TournSettingsChanged);
    NT_SysSetup setup;
    EXPECT_EQ(9, setup.GetIndexedAttemptErr(0));
}

// A service that keeps the line busy without logging the machine in is cut
// off after twenty minutes; one that logged in, after its overall limit.
TEST_F(ServiceCall, CallsEndAtTheirOverallLimits)
{
    struct Case {
        const char* name;
        bool login;
        uint32_t factor;
        int error;
    } cases[] = {
        {"never logged in", false, 1000, 0},
        {"logged in", true, 1000, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = testsupport::ReadText(db_ + "tourney.dbf");
        ScriptedService service;
        std::string s;
        if (c.login) s += ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += ScriptedService::Packet(PKT_TOURN, Tourn(901, 2, "ENDLESS CUP")) + "expect 34 4\n";
        // Eight real seconds of packets, hours on the call's clock: the
        // machine hangs up long before the service reaches the end.
        for (int i = 0; i < 400; i++) s += ScriptedService::Packet(PKT_IGNORED, {}) + "sleep 20\n";
        s += "mark\n";
        RunCallClockFaster(c.factor);
        CallIgnoringTheService(service, s);
        g_call_clock_ms = SystemTimer;
        EXPECT_TRUE(service.Marks().empty()) << "the service played its whole script: the call was not cut off";
        EXPECT_EQ(c.error, NT_last_attempt_error);
        EXPECT_EQ(before, testsupport::ReadText(db_ + "tourney.dbf"));
        EXPECT_EQ(0, KGlob.DialIn.LastSessionOk);
        EXPECT_EQ(0, KGlob.TournSettingsChanged);
        EXPECT_EQ(0, g_pCTournSocket);
    }
}

// The machine takes no players while it calls: a logged-in service that
// sends only packets the machine ignores is let go after a minute without a
// request, with error 9 in the call log; one that asks for something at
// least once a minute keeps its call as long as it needs.
TEST_F(ServiceCall, ALoggedInCallWithoutRequestsForAMinuteEnds)
{
    struct Case {
        const char* name;
        int rounds; // each: 20 ignored packets 20 ms apart (20 s of the call's clock)
        bool asks;  // a tournament record after each round
        int error;
    } cases[] = {
        {"only ignored packets", 15, false, 9},
        {"a request every 20 s", 8, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NT_last_attempt_error = 0;
        std::string before = testsupport::ReadText(db_ + "tourney.dbf");
        ScriptedService service;
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += ScriptedService::Packet(PKT_TOURN, Tourn(701, 2, "IDLE CUP")) + "expect 34 4\n";
        for (int round = 0; round < c.rounds; round++) {
            for (int i = 0; i < 20; i++) s += ScriptedService::Packet(PKT_IGNORED, {}) + "sleep 20\n";
            if (c.asks) s += ScriptedService::Packet(PKT_TOURN, Tourn(702 + round, 2, "BUSY CUP")) + "expect 34 4\n";
        }
        if (c.asks) s += Goodbye("COMPLETE.") + "expect 65282 4\n";
        s += "mark\n";
        // 50 times as fast: a minute of the call is 1.2 s, the hour 72 s.
        const auto [took, log] = CallFiftyTimesFaster(
            service, s, c.asks ? std::function<bool()>([&] { return Call(s, service); }) : nullptr);
        EXPECT_EQ(c.error, NT_last_attempt_error);
        NT_SysSetup setup;
        EXPECT_EQ(c.error, setup.GetIndexedAttemptErr(0));
        if (c.error) {
            // Ended after the minute, long before the service's script ran out.
            EXPECT_GE(took, 1000u);
            EXPECT_TRUE(service.Marks().empty()) << "the service played its whole script: the call was not let go";
            EXPECT_NE(std::string::npos, log.find("no request acted on")) << log;
            EXPECT_EQ(before, testsupport::ReadText(db_ + "tourney.dbf"));
        } else {
            EXPECT_EQ(1, KGlob.DialIn.LastSessionOk);
        }
    }
}

// The call's clock in the test's hands across a silence of the service: it
// stands still while the machine and the service talk; once the service has
// fallen silent (its script's mark) it leaps over the whole silence. The
// service goes on (its script's hold) only after the machine has read the
// leapt clock forty times: a step of the call reads it about four times, so
// the machine has judged the silence on that clock for several steps. Once
// the call is over (the machine's error, or the script's last mark) the
// clock runs on, fifty times as fast, through the pauses of its ending.
struct SilenceLeap {
    ScriptedService* service = nullptr;
    uint32_t start = 0, silentMs = 0;
    int readsAfter = -1; // -1 before the leap
    bool released = false;
    bool over = false;
    uint32_t overAt = 0;
};
SilenceLeap g_leap;
constexpr int kReadsOfSeveralSteps = 40;
uint32_t LeapingClock()
{
    SilenceLeap& l = g_leap;
    if (!l.over && (NT_last_attempt_error != 0 || l.service->Marks().size() > 1)) {
        l.over = true;
        l.overAt = SystemTimer();
    }
    if (l.over) return l.start + l.silentMs + (SystemTimer() - l.overAt) * 50;
    if (l.readsAfter < 0) {
        if (l.service->Marks().empty()) return l.start;
        l.readsAfter = 0;
    }
    if (++l.readsAfter >= kReadsOfSeveralSteps && !l.released) {
        l.released = true;
        l.service->Release();
    }
    return l.start + l.silentMs;
}

// Plain silence is not the flood above: a logged-in service that says
// nothing at all keeps its call for the silence limit of two minutes, and
// only past it the call ends with error 9 (tables restored).
TEST_F(ServiceCall, ALoggedInCallEndsAfterTwoMinutesOfSilence)
{
    struct Case {
        const char* name;
        uint32_t silentMs; // of the call's clock
        int error;
    } cases[] = {
        {"silent for 90 s, then the goodbye", 90000, 0},
        {"silent for 130 s", 130000, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NT_last_attempt_error = 0;
        KGlob.DialIn.LastSessionOk = 0;
        std::string before = testsupport::ReadText(db_ + "tourney.dbf");
        ScriptedService service;
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += ScriptedService::Packet(PKT_TOURN, Tourn(711, 2, "HUSHED CUP")) + "expect 34 4\n";
        s += "mark\nhold\n";
        if (!c.error) s += Goodbye("COMPLETE.") + "expect 65282 4\nmark\n";
        g_leap = {&service, SystemTimer(), c.silentMs, -1, false, false, 0};
        g_call_clock_ms = LeapingClock;
        testing::internal::CaptureStderr();
        bool ok = false;
        std::thread t([&] { ok = service.Run(s, 20000); });
        NT_Connect_To_Server(0, service.Port());
        // A machine that hung up on the silence leaves the service held.
        service.Release();
        t.join();
        io_remove_heartbeat();
        g_call_clock_ms = SystemTimer;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ok);
        for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
        EXPECT_EQ(c.error, NT_last_attempt_error);
        EXPECT_EQ(std::string::npos, log.find("no request acted on")) << log;
        NT_SysSetup setup;
        EXPECT_EQ(c.error, setup.GetIndexedAttemptErr(0));
        if (c.error) {
            // Ended at its first steps past the limit, before the clock let
            // the service go on.
            EXPECT_FALSE(g_leap.released);
            EXPECT_EQ(before, testsupport::ReadText(db_ + "tourney.dbf"));
            EXPECT_EQ(0, KGlob.DialIn.LastSessionOk);
        } else {
            // The goodbye came only after several steps on the leapt clock.
            EXPECT_TRUE(g_leap.released);
            EXPECT_EQ(1, KGlob.DialIn.LastSessionOk);
            EXPECT_NE(std::string::npos, DbfDump(db_ + "tourney.dbf").find("HUSHED CUP"));
        }
    }
}

} // namespace
