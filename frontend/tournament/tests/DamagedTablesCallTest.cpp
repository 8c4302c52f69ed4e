// A damaged tournament table as the start names it, and the next call to the
// stand-in tournament service: where the call brings the table (tournaments,
// locations, rankings) it makes the table new and succeeds; where it cannot
// (a path the machine will not touch, a player table every call stops on)
// the start's line says what the operator must do and promises no call.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "CDBLocation.h"
#include "CDBPlayerScores.h"
#include "NTPlayerRecord.h"
#include "NTRunning.h"
#include "ServiceTestSupport.h"
#include "TournamentStartup.h"

namespace {

std::string ReadLog()
{
    return testsupport::ReadText(MachinePath("/var/orvel/log"));
}

// The error log's first line about one file (naming the given fault, where
// one is given), or "" when it has none.
std::string LineAbout(const std::string& log, const std::string& table, const std::string& fault = "")
{
    const std::string name = "/var/orvel/rallyvanta/database/" + table + ": " + fault;
    const size_t at = log.find(name);
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

void Garbage(const std::string& path)
{
    std::string bytes(3000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char((i * 7919 + 13) >> 3);
    std::remove(path.c_str());
    ASSERT_TRUE(testsupport::WriteText(path, bytes));
}

void CutInHalf(const std::string& path)
{
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    ASSERT_EQ(0, truncate(path.c_str(), st.st_size / 2));
}

void Folder(const std::string& path)
{
    ASSERT_EQ(0, unlink(path.c_str()));
    ASSERT_EQ(0, mkdir(path.c_str(), 0700));
}

void DanglingLink(const std::string& path)
{
    ASSERT_EQ(0, unlink(path.c_str()));
    ASSERT_EQ(0, symlink((path + ".gone").c_str(), path.c_str()));
}

// The copy a call cut short leaves of a table (before the cut put it back).
void CopyFromACutCall(const std::string& db, const char* table, const char* copy)
{
    ASSERT_TRUE(testsupport::WriteText(db + copy, testsupport::ReadText(db + table)));
}

void OtherTablesFile(const std::string& path, const char* other)
{
    const std::string from = path.substr(0, path.rfind('/') + 1) + other;
    ASSERT_TRUE(testsupport::WriteText(path, testsupport::ReadText(from)));
}

void Fifo(const std::string& path)
{
    ASSERT_EQ(0, unlink(path.c_str()));
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
}

// A link to the whole table, moved beside it: what the link leads to is a
// table the machine could write, if it followed the link.
void LinkToTheTable(const std::string& path)
{
    ASSERT_EQ(0, rename(path.c_str(), (path + ".real").c_str()));
    ASSERT_EQ(0, symlink((path + ".real").c_str(), path.c_str()));
}

// Whoever opens the FIFO to read it meets a writer that goes at once, so
// the reader sees an empty file instead of blocking: a machine that reads
// through a FIFO shows it in what it then does, never by hanging the test.
// The FIFO is held by an O_PATH descriptor, so the writer is released at
// the end even when the FIFO's name was taken away.
class FifoWriter {
public:
    explicit FifoWriter(const std::string& path)
        : held_(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)), thread_([this] {
              const std::string again = Again();
              while (!stop_) {
                  const int fd = open(again.c_str(), O_WRONLY | O_CLOEXEC);
                  if (fd >= 0) close(fd);
              }
          })
    {
    }
    ~FifoWriter()
    {
        stop_ = true;
        const int reader = open(Again().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) close(reader);
        close(held_);
    }

private:
    std::string Again() const { return "/proc/self/fd/" + std::to_string(held_); }
    int held_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// As root the mode bits let everything through: the file is made
// immutable instead, which no process may write or remove.
bool SetImmutable(const std::string& path, bool on)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

struct Line {
    const char* table;
    const char* fault;
    const char* instead; // a part of what follows the fault
};

struct DamagedTable {
    const char* name;
    void (*damage)(const std::string& db);
    std::vector<Line> said;
    bool callMends;   // else the line must tell the operator, and promise no call
    int error;        // what the next call ends with
    const char* kept; // a table left exactly as it was (a path the machine will not touch)
    std::vector<std::pair<const char*, const char*>> filled; // what the call writes where
    bool play = false;                                       // a player registers and books a score before the call
};

const char* const kTourneyMended = "the machine offers no tournament from it until the next call to the tournament "
                                   "service, which makes it new and fills it again";
const char* const kLocationMended
    = "the machine makes it new at the next call to the tournament service, which fills it again";
const char* const kRemoveByHand = "no call to the tournament service can mend it: the operator must remove it by hand";
const char* const kPlayersOff = "switches tournament play off (tourney.dbf set aside as tourney.off); the machine "
                                "neither writes through it nor removes it";
const char* const kScoresMadeNew = "the machine makes it new and empty now: the rankings show empty until a call to "
                                   "the tournament service brings them";
const char* const kPlayerUnread
    = "switches tournament play off (tourney.dbf set aside as tourney.off), and no call to the tournament service can "
      "mend it (each ends with error 38 before its login): the operator must delete player.dbf and player.idx";
// Beside a tournament table the start does not set aside, the player
// table's line says so, and why tournament play is off all the same.
#define PLAYER_UNREAD_BESIDE(stands)                                                                                   \
    "tournament play is off, as no tournament table opens through tourney.dbf (" stands "), which is not set aside "   \
    "as tourney.off, and no call to the tournament service can mend it (each ends with error 38 before its login): "   \
    "the operator must delete player.dbf and player.idx"
const char* const kNotPlain = "not a plain file";
const char* const kALink = "a link, not a table";
const char* const kCopyKept = "the machine neither writes through it nor removes it, and keeps the copy: the operator "
                              "must remove it by hand, and the next start puts the copy back";
const char* const kNotSetAside = "tournament play stays off while it stands, since the machine opens no table through "
                                 "it; the machine neither writes through it nor removes it: the operator must remove "
                                 "it by hand";

const DamagedTable kCases[] = {
    {"TourneyCutInHalf", [](const std::string& db) { CutInHalf(db + "tourney.dbf"); },
        {{"tourney.dbf", "not a table that can be read", kTourneyMended}}, true, 0, nullptr,
        {{"tourney.dbf", "DEMO CUP"}}},
    {"TourneyGarbage", [](const std::string& db) { Garbage(db + "tourney.dbf"); },
        {{"tourney.dbf", "not a table that can be read", kTourneyMended}}, true, 0, nullptr,
        {{"tourney.dbf", "DEMO CUP"}}},
    {"TourneyCutBesideGarbageLocations",
        [](const std::string& db) {
            CutInHalf(db + "tourney.dbf");
            Garbage(db + "location.dbf");
        },
        {{"tourney.dbf", "not a table that can be read", kTourneyMended},
            {"location.dbf", "not a table that can be read", kLocationMended}},
        true, 0, nullptr, {{"tourney.dbf", "DEMO CUP"}, {"location.dbf", "DEMO ARCADE"}}},
    {"TourneyGarbageBesideCutLocations",
        [](const std::string& db) {
            Garbage(db + "tourney.dbf");
            CutInHalf(db + "location.dbf");
        },
        {{"tourney.dbf", "not a table that can be read", kTourneyMended},
            {"location.dbf", "not a table that can be read", kLocationMended}},
        true, 0, nullptr, {{"tourney.dbf", "DEMO CUP"}, {"location.dbf", "DEMO ARCADE"}}},
    {"TourneyHoldsTheLocations", [](const std::string& db) { OtherTablesFile(db + "tourney.dbf", "location.dbf"); },
        {{"tourney.dbf", "holds another table", kTourneyMended}}, true, 0, nullptr, {{"tourney.dbf", "DEMO CUP"}}},
    {"TourneyAFolder", [](const std::string& db) { Folder(db + "tourney.dbf"); },
        {{"tourney.dbf", "a folder, not a table", kRemoveByHand}}, false, 44, nullptr, {}},
    {"LocationAFolder", [](const std::string& db) { Folder(db + "location.dbf"); },
        {{"location.dbf", "a folder, not a table", kRemoveByHand}}, false, 44, nullptr, {}},
    {"LocationADanglingLink", [](const std::string& db) { DanglingLink(db + "location.dbf"); },
        {{"location.dbf", "a link, not a table", kRemoveByHand}}, false, 44, nullptr, {}},
    {"LocationHoldsTheScores", [](const std::string& db) { OtherTablesFile(db + "location.dbf", "scores.dbf"); },
        {{"location.dbf", "holds another table", kLocationMended}}, true, 0, nullptr,
        {{"location.dbf", "DEMO ARCADE"}}},
    {"LocationWholeButReadOnly", nullptr, // made read-only by the test itself
        {{"location.dbf", "a table the machine may only read",
            "no call to the tournament service can change it: the operator must make it writable"}},
        false, 0, "location.dbf", {{"tourney.dbf", "DEMO CUP"}}},
    {"ScoresGarbage", [](const std::string& db) { Garbage(db + "scores.dbf"); },
        {{"scores.dbf", "not a table that can be read", kScoresMadeNew}}, true, 0, nullptr, {{"scores.dbf", "9002"}},
        true},
    {"ScoresHoldsTheLocations", [](const std::string& db) { OtherTablesFile(db + "scores.dbf", "location.dbf"); },
        {{"scores.dbf", "holds another table", kScoresMadeNew}}, true, 0, nullptr, {{"scores.dbf", "9002"}}, true},
    {"ScoresHoldsTheTournaments", [](const std::string& db) { OtherTablesFile(db + "scores.dbf", "tourney.dbf"); },
        {{"scores.dbf", "holds another table", kScoresMadeNew}}, true, 0, nullptr, {{"scores.dbf", "9002"}}, true},
    {"ScoresAFifo", [](const std::string& db) { Fifo(db + "scores.dbf"); }, {{"scores.dbf", kNotPlain, kRemoveByHand}},
        false, 44, nullptr, {}},
    {"ScoresALink", [](const std::string& db) { LinkToTheTable(db + "scores.dbf"); },
        {{"scores.dbf", kALink, kRemoveByHand}}, false, 44, "scores.dbf.real", {}},
    {"TourneyAFifo", [](const std::string& db) { Fifo(db + "tourney.dbf"); },
        {{"tourney.dbf", kNotPlain, kRemoveByHand}}, false, 44, nullptr, {}},
    {"TourneyALink", [](const std::string& db) { LinkToTheTable(db + "tourney.dbf"); },
        {{"tourney.dbf", kALink, kRemoveByHand}}, false, 44, "tourney.dbf.real", {}},
    {"LocationAFifo", [](const std::string& db) { Fifo(db + "location.dbf"); },
        {{"location.dbf", kNotPlain, kRemoveByHand}}, false, 44, nullptr, {}},
    {"LocationALink", [](const std::string& db) { LinkToTheTable(db + "location.dbf"); },
        {{"location.dbf", kALink, kRemoveByHand}}, false, 44, "location.dbf.real", {}},
    {"PlayerAFifo", [](const std::string& db) { Fifo(db + "player.dbf"); }, {{"player.dbf", kNotPlain, kPlayersOff}},
        false, 44, nullptr, {}},
    {"PlayerALink", [](const std::string& db) { LinkToTheTable(db + "player.dbf"); },
        {{"player.dbf", kALink, kPlayersOff}}, false, 44, "player.dbf.real", {}},
    {"PlayerADanglingLink", [](const std::string& db) { DanglingLink(db + "player.dbf"); },
        {{"player.dbf", "a link, not a table",
            "switches tournament play off (tourney.dbf set aside as tourney.off); the machine neither writes through "
            "it nor removes it, so no call to the tournament service can mend it: the operator must remove it by "
            "hand"}},
        false, 44, nullptr, {}},
    {"PlayerIndexAFolder", [](const std::string& db) { Folder(db + "player.idx"); },
        {{"player.idx", "cannot be made again from player.dbf",
            "switches tournament play off (tourney.dbf set aside as tourney.off), and no call to the tournament "
            "service can mend it: the operator must remove what stands at its name"}},
        false, 44, "player.dbf", {}},
    {"ScoresAFolder", [](const std::string& db) { Folder(db + "scores.dbf"); },
        {{"scores.dbf", "a folder, not a table", kRemoveByHand}}, false, 44, nullptr, {}},
    {"PlayerGarbage", [](const std::string& db) { Garbage(db + "player.dbf"); },
        {{"player.dbf", "not a table that can be read", kPlayerUnread}}, false, 38, "player.dbf", {}},
    {"PlayerHoldsTheScores", [](const std::string& db) { OtherTablesFile(db + "player.dbf", "scores.dbf"); },
        {{"player.dbf", "its header does not describe a player table", kPlayerUnread}}, false, 38, "player.dbf", {}},
    // A call cut short left its copy, and what stands at the table's path
    // now is no table: the start puts nothing back over it.
    {"TourneyALinkBesideACutCallsCopy",
        [](const std::string& db) {
            CopyFromACutCall(db, "tourney.dbf", "tourney.bak");
            LinkToTheTable(db + "tourney.dbf");
        },
        {{"tourney.dbf",
            "its copy from a call cut short (tourney.bak) cannot be put back over what stands there (a "
            "link, not a table)",
            kCopyKept}},
        false, 44, "tourney.dbf.real", {}},
    {"ScoresAFifoBesideACutCallsCopy",
        [](const std::string& db) {
            CopyFromACutCall(db, "scores.dbf", "scores.bak");
            Fifo(db + "scores.dbf");
        },
        {{"scores.dbf",
            "its copy from a call cut short (scores.bak) cannot be put back over what stands there (not "
            "a plain file)",
            kCopyKept}},
        false, 44, nullptr, {}},
    {"PlayerALinkBesideACutCallsCopy",
        [](const std::string& db) {
            CopyFromACutCall(db, "player.dbf", "player.bak");
            LinkToTheTable(db + "player.dbf");
        },
        {{"player.dbf",
             "its copy from a call cut short (player.bak) cannot be put back over what stands there (a "
             "link, not a table)",
             kCopyKept},
            {"player.dbf", kALink, kPlayersOff}},
        false, 44, "player.dbf.real", {}},
    // The copy of the player table comes back, but a folder where the call's
    // own index would be removed is not.
    {"PlayerIndexAFolderBesideACutCallsPlayerCopy",
        [](const std::string& db) {
            CopyFromACutCall(db, "player.dbf", "player.bak");
            Folder(db + "player.idx");
        },
        {{"player.idx", "cannot be made again from player.dbf", "the operator must remove what stands at its name"}},
        false, 44, "player.dbf", {}},
    // Tournament play is switched off by setting the tournament table aside,
    // and only a plain file is set aside.
    {"TourneyALinkBesideGarbagePlayers",
        [](const std::string& db) {
            Garbage(db + "player.dbf");
            LinkToTheTable(db + "tourney.dbf");
        },
        {{"player.dbf", "not a table that can be read", PLAYER_UNREAD_BESIDE("a link, not a table")},
            {"tourney.dbf", "not set aside as tourney.off (a link, not a table)", kNotSetAside}},
        false, 44, "tourney.dbf.real", {}},
    {"TourneyAFifoBesideGarbagePlayers",
        [](const std::string& db) {
            Garbage(db + "player.dbf");
            Fifo(db + "tourney.dbf");
        },
        {{"player.dbf", "not a table that can be read", PLAYER_UNREAD_BESIDE("not a plain file")},
            {"tourney.dbf", "not set aside as tourney.off (not a plain file)", kNotSetAside}},
        false, 44, "player.dbf", {}},
    // A start after the one that set the tournament table aside: the line
    // says it was done before, not that this start did it.
    {"PlayerGarbageAfterTourneySetAside",
        [](const std::string& db) {
            Garbage(db + "player.dbf");
            ASSERT_EQ(0, rename((db + "tourney.dbf").c_str(), (db + "tourney.off").c_str()));
        },
        {{"player.dbf", "not a table that can be read",
            "tournament play is off (tourney.dbf was set aside as tourney.off before), and no call to the tournament "
            "service can mend it (each ends with error 38 before its login)"}},
        false, 38, "player.dbf", {}},
};

const char* const kCopies[] = {"tourney.bak", "player.bak", "playidx.bak", "scores.bak", "location.bak"};

// A paid play of the running tournament the first call brought: a new
// player registers, logs in and books a score; the player's record of the
// tournament must be in scores.dbf, a table of its own fields.
void PlayTheRunningTournament(const std::string& db)
{
    NT_UpdateNTSetting();
    int slot = -1;
    for (int i = 0; i < NT_SLOTS; i++)
        if (NT_Info[i].TournID == 501) slot = i;
    ASSERT_GE(slot, 0) << "the running tournament is offered";
    tourn_channel = uint8_t(slot);
    NT_RECORD typed;
    NT_ForgetPlayer(&typed);
    strcpy(typed.handle, "PAIDPLAY");
    strcpy(typed.PIN, "4321");
    strcpy(typed.city, "BERGEN");
    NT_RECORD registered = typed;
    ASSERT_TRUE(NT_AddRecord(uint8_t(slot), &registered)) << "registration refused";
    NT_RECORD login = typed;
    ASSERT_TRUE(NT_FoundRecord(uint8_t(slot), &login)) << "login refused";
    ASSERT_TRUE(NT_VerifyRecord(4242, uint8_t(slot), &login)) << "the play was not booked";
    const std::string dump = DbfDump(db + "scores.dbf");
    EXPECT_NE(std::string::npos, dump.find("TOURNID=\"     501\"")) << dump;
    EXPECT_NE(std::string::npos, dump.find("HANDLE=\"PAIDPLAY\"")) << dump;
    {
        CDBPlayerScores scores;
        scores.RefuseOtherFields = true;
        EXPECT_TRUE(scores.Open()) << "scores.dbf is not a scores table after the play";
    }
}

// What stands at a table's path, and where a link leads.
struct Standing {
    mode_t kind = 0;
    std::string target;
    bool operator==(const Standing& o) const { return kind == o.kind && target == o.target; }
};
Standing StandingAt(const std::string& path)
{
    Standing s;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return s;
    s.kind = st.st_mode & S_IFMT;
    if (S_ISLNK(st.st_mode)) {
        char to[4096];
        const ssize_t n = readlink(path.c_str(), to, sizeof to);
        if (n > 0) s.target.assign(to, size_t(n));
    }
    return s;
}

const char* const kTablePaths[] = {"tourney.dbf", "location.dbf", "scores.dbf", "player.dbf", "player.idx"};

class DamagedTableCall : public ServiceCall, public ::testing::WithParamInterface<DamagedTable> { };

TEST_P(DamagedTableCall, TheStartSaysWhatTheNextCallCanMend)
{
    const DamagedTable& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(CreateCallTables());
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    ASSERT_EQ(0, NT_last_attempt_error);
    NT_UpdateNTSetting();
    const unsigned char running = NT_TotalCurRunningGame();
    ASSERT_GE(running, 1);

    struct Unfreeze {
        std::string path;
        ~Unfreeze()
        {
            if (!path.empty()) SetImmutable(path, false);
        }
    } unfreeze;
    if (c.damage) {
        c.damage(db_);
    } else if (geteuid() != 0) {
        ASSERT_EQ(0, chmod((db_ + "location.dbf").c_str(), 0444));
    } else {
        if (!SetImmutable(db_ + "location.dbf", true)) GTEST_SKIP() << "no file here can be made read-only for root";
        unfreeze.path = db_ + "location.dbf";
    }
    const std::string kept = c.kept ? testsupport::ReadText(db_ + c.kept) : "";
    std::remove(MachinePath("/var/orvel/log").c_str());
    // A path the machine will not touch must stand as it is to the end.
    std::vector<std::unique_ptr<FifoWriter>> writers;
    std::vector<std::pair<std::string, Standing>> untouchable;
    for (const char* table : kTablePaths) {
        const Standing s = StandingAt(db_ + table);
        if (s.kind == S_IFIFO) writers.emplace_back(new FifoWriter(db_ + table));
        if (s.kind == S_IFIFO || s.kind == S_IFLNK || s.kind == S_IFDIR) untouchable.emplace_back(table, s);
    }

    PrepareTournaments();
    const std::string log = ReadLog();
    // A line that says the tournament table was set aside is true to the
    // folder it names.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("tourney.dbf set aside as tourney.off") == std::string::npos) continue;
        EXPECT_TRUE(testsupport::Exists(db_ + "tourney.off")) << "no tourney.off, yet: " << line;
    }
    for (const Line& l : c.said) {
        SCOPED_TRACE(l.table);
        const std::string line = LineAbout(log, l.table, l.fault);
        EXPECT_NE("", line) << log;
        EXPECT_NE(std::string::npos, line.find(l.instead)) << log;
        if (!c.callMends) {
            EXPECT_NE(std::string::npos, line.find("the operator must")) << line;
        }
    }

    // A copy the start did not put back is kept to the end.
    std::vector<std::pair<std::string, std::string>> copies;
    for (const char* copy : kCopies)
        if (testsupport::Exists(db_ + copy)) copies.emplace_back(copy, testsupport::ReadText(db_ + copy));

    if (c.play) {
        SCOPED_TRACE("a play after the start");
        PlayTheRunningTournament(db_);
    }

    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
    ScriptedService next;
    if (c.error == 0) {
        Call(WholeCallScript(), next);
    } else {
        // The call ends before it reaches the service, which waits in vain;
        // a restart an hour ago keeps error 38 from restarting this process.
        NT_SysSetup setup;
        setup.SetLastRebootTime(long(time(nullptr)) - 3600);
        // The script is made before the service's thread starts: making it
        // reads the time zone, as the call does on this thread.
        const auto script = WholeCallScript();
        std::thread t([&] { next.Run(script, 3000); });
        NT_Connect_To_Server(0, next.Port());
        t.join();
        io_remove_heartbeat();
    }
    EXPECT_EQ(c.error, NT_last_attempt_error);
    for (const auto& [table, text] : c.filled)
        EXPECT_NE(std::string::npos, DbfDump(db_ + table).find(text)) << table << " after the call";
    // The tournament the call brought runs: the tournament menu opens again.
    NT_UpdateNTSetting();
    if (c.callMends) {
        EXPECT_EQ(running, NT_TotalCurRunningGame()) << "tournaments offered after the call";
    }
    if (c.kept) {
        EXPECT_EQ(kept, testsupport::ReadText(db_ + c.kept)) << c.kept << " was changed";
    }
    for (const auto& [table, was] : untouchable)
        EXPECT_TRUE(was == StandingAt(db_ + table)) << table << " was replaced or removed";
    for (const auto& [copy, bytes] : copies) {
        EXPECT_TRUE(testsupport::Exists(db_ + copy) && bytes == testsupport::ReadText(db_ + copy))
            << copy << " was not kept";
    }
    EXPECT_FALSE(testsupport::Exists(db_ + "temp.dat"));
}

INSTANTIATE_TEST_SUITE_P(EachDamage, DamagedTableCall, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DamagedTable>& info) { return std::string(info.param.name); });

// What the operator is told to do about an unreadable player table is what
// brings the machine back onto the tournament service.
TEST_F(ServiceCall, DoingWhatTheLineAboutAGarbledPlayerTableSaysBringsTheTournamentsBack)
{
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    Garbage(db_ + "player.dbf");
    PrepareTournaments();
    ASSERT_TRUE(testsupport::Exists(db_ + "tourney.off"));
    ASSERT_FALSE(testsupport::Exists(db_ + "tourney.dbf"));
    ASSERT_EQ(0, unlink((db_ + "player.dbf").c_str()));
    ASSERT_EQ(0, unlink((db_ + "player.idx").c_str()));
    OpenPlayerTable(); // the next start
    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
    ScriptedService next;
    ASSERT_TRUE(Call(WholeCallScript(), next));
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_NE(std::string::npos, DbfDump(db_ + "tourney.dbf").find("DEMO CUP"));
}

// The copy of the player table a call cut short left is kept beside a link
// at the table's path, and comes back once the operator removes the link.
TEST_F(ServiceCall, DoingWhatTheLineAboutACopyBesideALinkSaysPutsThePlayersBack)
{
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    const std::string players = testsupport::ReadText(db_ + "player.dbf");
    CopyFromACutCall(db_, "player.dbf", "player.bak");
    LinkToTheTable(db_ + "player.dbf");
    PrepareTournaments();
    ASSERT_EQ(0, unlink((db_ + "player.dbf").c_str()));
    RestoreInterruptedTables(); // the next start
    EXPECT_EQ(players, testsupport::ReadText(db_ + "player.dbf"));
    EXPECT_FALSE(testsupport::Exists(db_ + "player.bak"));
    OpenPlayerTable();
    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
    ScriptedService next;
    ASSERT_TRUE(Call(WholeCallScript(), next));
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_NE(std::string::npos, DbfDump(db_ + "tourney.dbf").find("DEMO CUP"));
}

// A tournament the service deletes takes its own score table with it, but
// a link standing at that table's name is neither removed nor followed.
TEST_F(ServiceCall, ALinkAtADeletedTournamentsScoreTableStays)
{
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    const std::string table = db_ + "SC000501.dbf";
    ASSERT_TRUE(testsupport::WriteText(table + ".real", "not the machine's"));
    ASSERT_EQ(0, symlink((table + ".real").c_str(), table.c_str()));
    const Standing link = StandingAt(table);
    std::remove(MachinePath("/var/orvel/log").c_str());

    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    s += ScriptedService::Packet(PKT_TOURN, Tourn(501, TOURN_STATUS_CLOSED, "DEMO CUP")) + "expect 34 4\n";
    s += ScriptedService::Packet(PKT_TOURN, Tourn(501, TOURN_STATUS_DELETED, "DEMO CUP")) + "expect 34 4\n";
    s += Goodbye("COMPLETE.") + "expect 65282 4\n";
    ScriptedService next;
    ASSERT_TRUE(Call(s, next));
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_TRUE(link == StandingAt(table)) << "the link was removed";
    EXPECT_EQ("not the machine's", testsupport::ReadText(table + ".real"));
    const std::string line
        = LineAbout(ReadLog(), "SC000501.dbf", "not removed with its deleted tournament (a link, not a table)");
    EXPECT_NE(std::string::npos, line.find("the operator must remove it by hand")) << ReadLog();
}

// A copy from a call cut short that is a link is not renamed into the
// table's place, where it would leave a link the machine then writes
// through: the table stays a plain file, and the next call makes a copy of
// its own.
TEST_F(ServiceCall, ACopyFromACutCallThatIsALinkIsNotPutBack)
{
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    const std::string elsewhere = db_ + "scores.elsewhere";
    ASSERT_TRUE(testsupport::WriteText(elsewhere, testsupport::ReadText(db_ + "scores.dbf")));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), (db_ + "scores.bak").c_str()));
    const std::string was = testsupport::ReadText(elsewhere);
    std::remove(MachinePath("/var/orvel/log").c_str());
    PrepareTournaments();
    EXPECT_TRUE(StandingAt(db_ + "scores.dbf").kind == S_IFREG) << "scores.dbf is no longer a plain file";
    const std::string line = LineAbout(ReadLog(), "scores.bak", "a link, not put back as scores.dbf");
    EXPECT_NE(std::string::npos, line.find("the next call to the tournament service replaces it")) << ReadLog();
    ScriptedService next;
    ASSERT_TRUE(Call(WholeCallScript(), next));
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_EQ(was, testsupport::ReadText(elsewhere)) << "written through the link";
    EXPECT_TRUE(StandingAt(db_ + "scores.dbf").kind == S_IFREG);
}

// A player table that ends in part of a record is repaired once: the line
// says what is wrong with it, and the next start finds it whole.
TEST_F(ServiceCall, APlayerTableEndingInACutRecordIsMendedOnce)
{
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    const std::string path = db_ + "player.dbf";
    const std::string whole = testsupport::ReadText(path);
    ASSERT_EQ(0u, (whole.size() - 736) % 415);
    const size_t records = (whole.size() - 736) / 415;
    ASSERT_GE(records, 2u);
    ASSERT_TRUE(testsupport::WriteText(path, whole + std::string(100, 'x')));
    std::remove(MachinePath("/var/orvel/log").c_str());
    PrepareTournaments();
    const std::string line = LineAbout(ReadLog(), "player.dbf");
    EXPECT_NE(std::string::npos,
        line.find("ends in a record cut short (100 bytes after its " + std::to_string(records) + " whole records)"))
        << line;
    EXPECT_EQ(std::string::npos, line.find("record count is wrong")) << line;
    EXPECT_EQ(whole.size(), testsupport::ReadText(path).size()) << "the cut record's bytes are still there";
    {
        CDBPlayer again;
        ASSERT_TRUE(again.Open());
        EXPECT_EQ(records, again.RecordCount());
    }
    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
    ScriptedService next;
    ASSERT_TRUE(Call(WholeCallScript(), next));
    EXPECT_EQ(0, NT_last_attempt_error);
}

} // namespace
