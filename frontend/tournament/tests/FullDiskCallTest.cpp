// Calls to the stand-in service on a machine whose database folder lies on a
// disk that is full, or fills up during the call (a small tmpfs of the
// test's own, PrivateDisk.h). A table write that fails, a copy that cannot
// be made at the call's start, or a commit that cannot be written must end
// the call failed: error 44 in the call log with the system's error number
// beside it, the file named in the error log, no acknowledgement or goodbye
// answer the service could take for success, and every table as it was
// before the call. The service's script goes on past a request the machine
// leaves unanswered (`maybe`), so that a machine that answered later
// requests or the goodbye all the same would be seen doing it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "CDBLocation.h"
#include "CDBPlayerScores.h"
#include "PrivateDisk.h"
#include "ServiceTestSupport.h"
#include "TournamentStartup.h"

namespace {

using Files = std::map<std::string, std::string>;
using Blocks = std::map<std::string, size_t>;

const char* const kTables[] = {"player.dbf", "player.idx", "location.dbf", "tourney.dbf", "scores.dbf"};

// What the call did, as its child process saw it.
struct Outcome {
    int Error = -1;
    std::vector<unsigned> Answers; // the types of the machine's packets, in order
    std::string ServiceFailures;
    Files Folder; // the database folder afterwards
};

// A ranking line of group 0 or 1 for each of `players` players of
// tournament 501, as many as one packet holds.
std::vector<uint8_t> RankingLines(uint32_t players, size_t count)
{
    std::vector<uint8_t> p(count * 34, 0);
    for (size_t i = 0; i < count; i++) {
        uint8_t* e = p.data() + i * 34;
        PutU16(e, 0, uint16_t(i / players));
        PutU32(e, 2, 501);
        PutU32(e, 6, uint32_t(1000 + i % players));
        PutU32(e, 10, uint32_t(1 + i % players));
        for (int k = 0; k < 5; k++) PutU32(e, 14 + 4 * size_t(k), uint32_t(900 - i % players));
    }
    return p;
}

std::vector<uint8_t> KnownPlayers(uint32_t first, size_t count)
{
    std::vector<uint8_t> p(count * 97, 0);
    for (size_t i = 0; i < count; i++) {
        uint8_t* e = p.data() + i * 97;
        PutU32(e, 0, uint32_t(first + i));
        PutText(e, 8, 13, ("P" + std::to_string(first + i)).c_str());
        PutText(e, 21, 5, "1234");
        PutText(e, 26, 31, "OSLO");
    }
    return p;
}

std::vector<uint8_t> Locations(uint32_t first, size_t count)
{
    std::vector<uint8_t> p(count * 154, 0);
    for (size_t i = 0; i < count; i++) {
        uint8_t* e = p.data() + i * 154;
        PutU32(e, 0, uint32_t(first + i));
        PutText(e, 4, 52, ("ARCADE " + std::to_string(first + i)).c_str());
        PutText(e, 56, 31, "OSLO");
    }
    return p;
}

// Connects and hangs up at once: a service still waiting for a call that
// never came stops waiting.
void Knock(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(fd);
}

class FullDisk : public ServiceCall {
protected:
    void SetUp() override
    {
        ServiceCall::SetUp();
        ASSERT_NO_FATAL_FAILURE(CreateCallTables());
    }

    // Runs the call in a child whose database folder is a small disk of its
    // own, with `freeBlocks(blocks of each table)` blocks left free before
    // the call, and, when `freeFiles` is given, room for only that many new
    // files. False where the host allows no private disk (the reason in
    // noDisk_).
    bool CallOnSmallDisk(const std::string& script, const std::function<size_t(const Blocks&)>& freeBlocks,
        Outcome& outcome, const std::function<size_t(const Blocks&)>& freeFiles = nullptr)
    {
        const std::string folder = db_.substr(0, db_.size() - 1);
        const std::string report = root_ + "/outcome.txt", after = root_ + "/after";
        const std::string why = root_ + "/no-disk.txt";
        EXPECT_TRUE(MakeFolders(after, 0755));
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const auto noDisk = [&](const char* step) {
                const int e = errno;
                std::ofstream(why) << step << ": " << strerror(e);
                _exit(testsupport::kNoPrivateDisk);
            };
            if (!testsupport::EnterPrivateMounts()) noDisk("a user and mount namespace of its own");
            if (!testsupport::MountSmallDisk(folder, 16384)) noDisk("a tmpfs over the database folder");
            const size_t block = testsupport::DiskBlock(folder);
            Blocks blocks;
            for (const auto& [name, data] : testsupport::ReadFolderFiles(folder))
                blocks[name] = testsupport::BlocksOf(data.size(), block);
            if (!testsupport::LeaveFreeBlocks(folder, "ballast", freeBlocks(blocks))) _exit(3);
            if (freeFiles && !testsupport::LeaveFreeFiles(folder, freeFiles(blocks))) _exit(5);
            ScriptedService service;
            bool served = false;
            std::thread serve([&] { served = service.Run(script, 20000); });
            // The failed call's closing pause in moments.
            RunCallClockFaster(8);
            NT_Connect_To_Server(0, service.Port());
            Knock(service.Port());
            serve.join();
            std::ofstream out(report);
            out << "error " << int(NT_last_attempt_error) << "\nanswers";
            for (const std::vector<uint8_t>& p : service.Received()) out << ' ' << (p[0] | (p[1] << 8));
            out << "\nfailures";
            for (const std::string& f : service.Failures()) out << ' ' << f << ';';
            out << '\n';
            out.close();
            for (const auto& [name, data] : testsupport::ReadFolderFiles(folder))
                if (name != "ballast" && !testsupport::WriteFolderFile(after + "/" + name, data)) _exit(4);
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        if (WIFEXITED(status) && WEXITSTATUS(status) == testsupport::kNoPrivateDisk) {
            noDisk_ = testsupport::ReadText(why);
            return false;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "error") words >> outcome.Error;
            for (unsigned type; key == "answers" && words >> type;) outcome.Answers.push_back(type);
            if (key == "failures") std::getline(words, outcome.ServiceFailures);
        }
        outcome.Folder = testsupport::ReadFolderFiles(after);
        return true;
    }

    // The call's failure as the operator and the service see it, with every
    // table as it was.
    void ExpectFailedAndUndone(const Outcome& o, const Files& before, const std::string& said)
    {
        EXPECT_EQ(int(kCallErrorTableFiles), o.Error);
        for (const char* table : kTables) {
            const auto was = before.find(table), is = o.Folder.find(table);
            EXPECT_EQ(was != before.end(), is != o.Folder.end()) << table;
            if (was != before.end() && is != o.Folder.end()) {
                EXPECT_TRUE(was->second == is->second) << table;
            }
        }
        for (const auto& [name, data] : o.Folder)
            EXPECT_TRUE(before.count(name)) << name << " left in the database folder";
        NT_SysSetup setup;
        EXPECT_EQ(int(kCallErrorTableFiles), setup.GetIndexedAttemptErr(0));
        EXPECT_EQ(ENOSPC, int(setup.GetIndexedAttemptInfo(0)));
        const std::string log = testsupport::ReadText(MachinePath("/var/orvel/log"));
        EXPECT_NE(std::string::npos, log.find(said)) << log;
    }

    // A host without a private disk skips the calls, except where they
    // must run.
    void NoPrivateDisk()
    {
        if (testsupport::PrivateDiskRequired())
            FAIL() << "KORBA_CI is set, yet this host gives the test no private disk (" << noDisk_
                   << "): the full-disk calls did not run";
        GTEST_SKIP() << "no private disk on this host (" << noDisk_ << ")";
    }

    std::string noDisk_;
};

// Room on the disk for every copy of the tables the call makes, and `more`
// blocks beside.
size_t CopiesAnd(const Blocks& blocks, size_t more)
{
    size_t copies = 0;
    for (const char* table : kTables) copies += blocks.count(table) ? blocks.at(table) : 0;
    return copies + more;
}

TEST_F(FullDisk, ATableWriteThatFailsEndsTheCallUnansweredAndUndone)
{
    // Each request writes far more than the two blocks left once the
    // copies are made: the first one's write fails, so no acknowledgement
    // may come at all. The service goes on as if it had one, through two
    // more requests to its goodbye, all of them answered only by a machine
    // that goes on after a failed write.
    struct Case {
        const char* name;
        std::string requests;
        unsigned ack;
        const char* file; // the table the log names, as far as it is sure
    };
    std::string rankings, players, locations;
    for (uint32_t first = 0; first < 3; first++) {
        rankings += ScriptedService::Packet(PKT_GROUP_RANK, RankingLines(300, 481)) + "maybe 116 4\n";
        players += ScriptedService::Packet(PKT_PLAYERS, KnownPlayers(2000 + first * 168, 168)) + "maybe 130 4\n";
        locations += ScriptedService::Packet(PKT_LOCATION, Locations(1 + first * 106, 106)) + "maybe 210 4\n";
    }
    const Case cases[] = {
        {"the rankings", rankings, PKT_GROUP_RANK_ACK, "scores.dbf"},
        {"the players known to the service", players, PKT_PLAYERS_ACK, "player."},
        {"the locations", locations, PKT_LOCATION_ACK, "location.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Files before = testsupport::ReadFolderFiles(db_.substr(0, db_.size() - 1));
        std::remove(MachinePath("/var/orvel/log").c_str());
        std::string script = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        script += c.requests + Goodbye("COMPLETE.") + "maybe 65282 4\n";
        Outcome o;
        if (!CallOnSmallDisk(
                script, [](const Blocks& blocks) { return CopiesAnd(blocks, 2); }, o))
            return NoPrivateDisk();
        ExpectFailedAndUndone(o, before, std::string("/var/orvel/rallyvanta/database/") + c.file);
        EXPECT_NE(std::string::npos,
            testsupport::ReadText(MachinePath("/var/orvel/log"))
                .find("could not be written during the call to the tournament service (No space left on device); "
                      "the call ends failed and the tournament tables are put back as they were before it"));
        EXPECT_EQ(0, std::count(o.Answers.begin(), o.Answers.end(), c.ack))
            << "a request whose write failed was acknowledged: " << o.ServiceFailures;
        EXPECT_EQ(0, std::count(o.Answers.begin(), o.Answers.end(), unsigned(PKT_GOODBYE_REPLY)))
            << "the goodbye was answered: " << o.ServiceFailures;
    }
}

TEST_F(FullDisk, ACopyThatCannotBeMadeEndsTheCallBeforeItChangesATable)
{
    {
        CDBPlayerScores scores;
        ASSERT_TRUE(scores.Open());
        for (int i = 0; i < 200; i++) {
            scores.New_Record();
            scores.TournID = 501;
            scores.PlayerID = 1000 + i;
            scores.Dirty = 0;
            ASSERT_TRUE(scores.Write_Record());
        }
    }
    const Files before = testsupport::ReadFolderFiles(db_.substr(0, db_.size() - 1));
    // Were the call to go on without the score table's copy, the service's
    // rankings and reset would leave one table of the failed call among
    // four put back.
    std::string script = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    script += ScriptedService::Packet(PKT_GROUP_RANK, RankingLines(1, 1)) + "expect 116 4\nreset\n";
    Outcome o;
    const bool ran = CallOnSmallDisk(
        script,
        [](const Blocks& blocks) {
            // Room for every copy but half of the score table's, the last.
            size_t copies = 0;
            for (const char* table : kTables) copies += blocks.count(table) ? blocks.at(table) : 0;
            return copies - blocks.at("scores.dbf") / 2;
        },
        o);
    if (!ran) return NoPrivateDisk();
    ExpectFailedAndUndone(o, before,
        "/var/orvel/rallyvanta/database/scores.dbf: could not be copied before the call to the tournament service "
        "(No space left on device); the call ends at once and changes no table");
    EXPECT_TRUE(o.Answers.empty()) << "the machine called the service";
}

TEST_F(FullDisk, ACommitThatCannotBeWrittenEndsTheCallFailedAndUndone)
{
    // Blocks to spare, but room for no file beyond the copies: the rankings
    // are written and acknowledged, and the disk is full only when the
    // goodbye's commit writes its mark. The goodbye must go unanswered and
    // the rankings must go with the copies put back.
    std::string script = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    script += ScriptedService::Packet(PKT_GROUP_RANK, RankingLines(2, 4)) + "expect 116 4\n";
    script += Goodbye("COMPLETE.") + "maybe 65282 4\n";
    const Files before = testsupport::ReadFolderFiles(db_.substr(0, db_.size() - 1));
    Outcome o;
    const bool ran = CallOnSmallDisk(
        script, [](const Blocks& blocks) { return CopiesAnd(blocks, 256); }, o,
        [](const Blocks& blocks) {
            size_t copies = 0;
            for (const char* table : kTables) copies += blocks.count(table);
            return copies;
        });
    if (!ran) return NoPrivateDisk();
    ExpectFailedAndUndone(o, before,
        std::string("/var/orvel/rallyvanta/database/") + kCallCommittedMark
            + ": could not be written during the call to the tournament service (No space left on device); "
              "the call ends failed and the tournament tables are put back as they were before it");
    EXPECT_EQ(1, std::count(o.Answers.begin(), o.Answers.end(), unsigned(PKT_GROUP_RANK_ACK)))
        << "the rankings were not written before the commit: " << o.ServiceFailures;
    EXPECT_EQ(0, std::count(o.Answers.begin(), o.Answers.end(), unsigned(PKT_GOODBYE_REPLY)))
        << "the goodbye was answered: " << o.ServiceFailures;
    NT_SysSetup setup;
    EXPECT_EQ(0, setup.GetLastSuccessTime()) << "the failed call was noted a success";
}

} // namespace
