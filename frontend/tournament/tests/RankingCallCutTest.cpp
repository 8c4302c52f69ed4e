// The nightly call's ranking exchange writes its tables without syncing each
// record: the call keeps copies of the tables and the next start puts them
// back when a call was cut off. Here the machine's own call (rallycall) is
// killed (SIGKILL, as a power cut stops it) at random instants of a ranking
// exchange and of the commit after it; after the recovery the next start
// runs, the five tables must be as before the call or as after it, byte for
// byte, never a mix.
//   KORBA_RANKING_CUTS=N   the number of cuts (default 6)
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CDBPlayerScores.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "SeededRankings.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "TournamentStartup.h"

namespace {

using Clock = std::chrono::steady_clock;
using Tables = std::map<std::string, std::string>;

const char* const kTables[] = {"player.dbf", "player.idx", "location.dbf", "tourney.dbf", "scores.dbf"};
const char* const kCopies[] = {"player.bak", "playidx.bak", "location.bak", "tourney.bak", "scores.bak"};

Tables ReadTables(const std::string& db)
{
    Tables t;
    for (const char* name : kTables)
        t[name] = testsupport::Exists(db + "/" + name) ? testsupport::ReadText(db + "/" + name) : "(none)";
    return t;
}

int CopiesLeft(const std::string& db)
{
    int n = 0;
    for (const char* name : kCopies) n += testsupport::Exists(db + "/" + name) ? 1 : 0;
    return n;
}

class RankingCallCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine_.Ok());
        ASSERT_TRUE(x_.Ok());
        root_ = machine_.Root();
        db_ = root_ + "/var/orvel/rallyvanta/database";
        setenv("KORBA_ROOT", root_.c_str(), 1);
    }
    void TearDown() override { unsetenv("KORBA_ROOT"); }

    bool Shell(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }
    void PutBackSeeded() { ASSERT_TRUE(Shell("rm -rf '" + db_ + "' && cp -a '" + db_ + ".seeded' '" + db_ + "'")); }

    // Starts the call; `cutAfter` (when set) kills it that long after the
    // service's first ranking packet. True when the call ran to its end.
    // An uncut call gives the time its ranking exchange took.
    bool Call(const std::string& script, const Clock::duration* cutAfter, Clock::duration* rankings = nullptr)
    {
        ScriptedService service(0);
        EXPECT_TRUE(service.Listening());
        bool served = false;
        std::thread serve([&] { served = service.Run(script, 60000); });
        testsupport::Program call(x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service.Port())},
            {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log"}, root_ + "/call.txt");
        bool whole = true;
        if (cutAfter) {
            const auto give = Clock::now() + std::chrono::seconds(60);
            while (service.Marks().empty() && call.Running() && Clock::now() < give) usleep(200);
            EXPECT_FALSE(service.Marks().empty()) << "the rankings never began";
            std::this_thread::sleep_until(service.Marks().front() + *cutAfter);
            whole = !call.Signal(SIGKILL);
        }
        const int status = call.Wait(120000);
        serve.join();
        if (!cutAfter) {
            EXPECT_TRUE(served);
            for (const std::string& f : service.Failures()) ADD_FAILURE() << "service: " << f;
            EXPECT_EQ(0, status);
            EXPECT_NE(std::string::npos, testsupport::ReadText(root_ + "/call.txt").find("error=0"))
                << testsupport::ReadText(root_ + "/call.txt");
            // Marks: before the first ranking packet, after each one's
            // acknowledgement, after the goodbye's answer.
            const std::vector<Clock::time_point> marks = service.Marks();
            if (rankings && marks.size() >= 3) *rankings = marks[marks.size() - 2] - marks.front();
        }
        return whole;
    }

    testsupport::TestMachine machine_{"korba-rankcut"};
    testsupport::XServer x_;
    std::string root_, db_;
};

TEST_F(RankingCallCut, ACutCallLeavesTheTablesAsBeforeOrAsAfter)
{
    ASSERT_TRUE(Shell("KORBA_ROOT='" + root_ + "' " + TOURNEYSEED + " --now 1765000000 --players 1500 >'" + root_
        + "/seed.txt' 2>&1"));
    const std::vector<RankingLine> lines = RunningTournamentRankings();
    ASSERT_EQ(5u * 1500u, lines.size()) << "three groups of one running tournament and two of the other";
    const std::string script = RankingsCallScript(lines);
    ASSERT_TRUE(Shell("cp -a '" + db_ + "' '" + db_ + ".seeded'"));
    const Tables before = ReadTables(db_);

    // The call uncut: the tables after it hold every line as it was sent.
    Clock::duration span{};
    ASSERT_TRUE(Call(script, nullptr, &span));
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(0, CopiesLeft(db_));
    const Tables after = ReadTables(db_);
    ASSERT_NE(before.at("scores.dbf"), after.at("scores.dbf"));
    {
        RecordCipherReloadKey();
        CDBPlayerScores scores;
        ASSERT_TRUE(scores.Open());
        std::map<std::tuple<uint32_t, uint32_t, int>, const RankingLine*> sent;
        for (const RankingLine& l : lines) sent[{l.Tourn, l.Player, l.Group}] = &l;
        size_t met = 0;
        for (bool more = scores.Read_First_Record(); more; more = scores.Read_Next_Record())
            for (int g = 0; g < CDBPlayerScores::kGroups; g++) {
                auto it = sent.find({uint32_t(scores.TournID), uint32_t(scores.PlayerID), g});
                if (it == sent.end()) continue;
                met++;
                EXPECT_EQ(int32_t(it->second->Rank), scores.Rank[g]);
                for (int k = 0; k < CDBPlayerScores::kScores; k++) EXPECT_EQ(it->second->Scores[k], scores.Score[g][k]);
            }
        EXPECT_EQ(lines.size(), met);
    }

    const char* asked = std::getenv("KORBA_RANKING_CUTS");
    const int cuts = asked ? std::max(1, std::atoi(asked)) : 6;
    const unsigned seed = unsigned(std::chrono::system_clock::now().time_since_epoch().count());
    std::mt19937 rng(seed);
    // Anywhere in the ranking exchange, and in the goodbye and the commit
    // that follow it (a quarter more of the exchange's time).
    std::uniform_int_distribution<long long> instant(
        0, std::chrono::duration_cast<std::chrono::microseconds>(span).count() * 5 / 4);
    int asBefore = 0, asAfter = 0;
    for (int i = 0; i < cuts; i++) {
        const auto at = std::chrono::microseconds(instant(rng));
        SCOPED_TRACE("cut " + std::to_string(i) + " at " + std::to_string(at.count()) + " us of the rankings (seed "
            + std::to_string(seed) + ")");
        PutBackSeeded();
        const Clock::duration cut = at;
        const bool whole = Call(script, &cut);
        // The next start: whatever copies a cut call left are put back.
        RestoreInterruptedTables();
        EXPECT_EQ(0, CopiesLeft(db_));
        const Tables now = ReadTables(db_);
        if (now == before) {
            asBefore++;
            EXPECT_FALSE(whole) << "a call that ran to its end was put back";
        } else if (now == after) {
            asAfter++;
        } else {
            for (const char* name : kTables)
                ADD_FAILURE() << name
                              << (now.at(name) == before.at(name)         ? " as before"
                                         : now.at(name) == after.at(name) ? " as after"
                                                                          : " neither as before nor as after");
        }
    }
    printf("%d cuts (seed %u): %d left the tables as before the call, %d as after it\n", cuts, seed, asBefore, asAfter);
}

} // namespace
