// tools/tourneyseed lays out the tables the demo machine and the benchmarks
// play on; its rankings must be ones the machine itself could have made, or
// the rankings window and the winners pictures hide players.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CDBPlayerScores.h"
#include "RecordCipher.h"
#include "TempMachineRoot.h"

namespace {

struct Line {
    long rank, total, player;
};

TEST(SeedTool, RanksEveryPlayerOnceHigherTotalsFirstAndTiesInPlayerOrder)
{
    testsupport::TempMachineRoot root("korba-seed");
    ASSERT_TRUE(root.Ok());
    // Enough players that equal totals are certain in every group.
    const int players = 1500;
    const std::string cmd = "KORBA_ROOT=" + root.Path() + " " + TOURNEYSEED_PATH + " --now 1700000000 --players "
        + std::to_string(players) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    RecordCipherReloadKey();

    std::map<std::pair<long, int>, std::vector<Line>> groups;
    CDBPlayerScores scores;
    ASSERT_TRUE(scores.Open());
    for (bool more = scores.Read_First_Record(); more; more = scores.Read_Next_Record())
        for (int g = 0; g < 3; ++g)
            if (scores.Rank[g] > 0)
                groups[{scores.TournID, g}].push_back({scores.Rank[g], scores.Total[g], scores.PlayerID});
    ASSERT_FALSE(groups.empty());
    int ties = 0;
    for (auto& [key, lines] : groups) {
        SCOPED_TRACE("tournament " + std::to_string(key.first) + " group " + std::to_string(key.second + 1));
        ASSERT_EQ(lines.size(), size_t(players));
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.rank < b.rank; });
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].rank, long(i + 1)) << "every rank once";
            if (i == 0) continue;
            ASSERT_GE(lines[i - 1].total, lines[i].total) << "rank " << lines[i].rank;
            if (lines[i - 1].total == lines[i].total) {
                ++ties;
                ASSERT_LT(lines[i - 1].player, lines[i].player) << "rank " << lines[i].rank;
            }
        }
    }
    EXPECT_GT(ties, 0) << "the fixture holds equal totals";
}

} // namespace
