#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "TournamentTestSupport.h"

namespace {

constexpr time_t kHour = 3600;

struct Row {
    bool live;
    long tourn;
    long player;
    long total[3];
    long rank[3];
    std::string handle;
};

class RankingTreeTest : public TournamentTest {
protected:
    static void WriteScores(const std::vector<Row>& rows)
    {
        CDBPlayerScores s;
        ASSERT_TRUE(s.Create());
        for (const Row& r : rows) {
            ASSERT_TRUE(s.New_Record());
            s.TournID = static_cast<int32_t>(r.tourn);
            s.PlayerID = static_cast<int32_t>(r.player);
            s.Language = 0;
            std::snprintf(s.Handle, sizeof s.Handle, "%s", r.handle.c_str());
            std::snprintf(s.City, sizeof s.City, "City%ld", r.player);
            for (int g = 0; g < 3; ++g) {
                s.Total[g] = static_cast<int32_t>(r.total[g]);
                s.Rank[g] = static_cast<int32_t>(r.rank[g]);
            }
            ASSERT_TRUE(s.Write_Record());
        }
        // Deleted only now: a new record would take a deleted one's place.
        for (size_t n = 0; n < rows.size(); ++n) {
            if (rows[n].live) continue;
            ASSERT_TRUE(s.Read_Record(n + 1));
            ASSERT_TRUE(s.Delete());
        }
    }

    // The plain scan: the first live record of the tournament with the rank.
    static const Row* BruteRank(const std::vector<Row>& rows, long tourn, int g, long rank)
    {
        for (const Row& r : rows)
            if (r.live && r.tourn == tourn && r.rank[g] == rank && rank > 0) return &r;
        return nullptr;
    }
};

// Several hundred players with tied totals (ties share a rank), records in
// shuffled order, some deleted, some of another tournament, some damaged.
TEST_F(RankingTreeTest, EveryRankAndPlayerMatchesAPlainScanOfTheTable)
{
    const time_t now = g_testNow;
    WriteTournaments({{100, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", "C"}},
        {200, 2, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", ""}}});
    std::mt19937 rng(20261214);
    std::vector<Row> rows;
    for (long tourn : {100L, 200L}) {
        const int players = tourn == 100 ? 450 : 120;
        std::vector<Row> mine(players);
        for (int i = 0; i < players; ++i) {
            Row& r = mine[i];
            r.live = true;
            r.tourn = tourn;
            r.player = tourn * 10000 + i;
            r.handle = "P" + std::to_string(r.player);
            for (int g = 0; g < 3; ++g) r.total[g] = (g == 2 && tourn == 200) ? -1 : static_cast<long>(rng() % 40) * 5;
        }
        for (int g = 0; g < 3; ++g) {
            if (tourn == 200 && g == 2) {
                for (Row& r : mine) r.rank[g] = -1;
                continue;
            }
            std::vector<Row*> order;
            for (Row& r : mine) order.push_back(&r);
            std::stable_sort(order.begin(), order.end(), [&](Row* a, Row* b) { return a->total[g] > b->total[g]; });
            for (size_t k = 0; k < order.size(); ++k)
                order[k]->rank[g] = (k > 0 && order[k]->total[g] == order[k - 1]->total[g]) ? order[k - 1]->rank[g]
                                                                                            : static_cast<long>(k + 1);
        }
        rows.insert(rows.end(), mine.begin(), mine.end());
    }
    std::shuffle(rows.begin(), rows.end(), rng);
    for (size_t i = 0; i < rows.size(); i += 37) rows[i].live = false;
    rows[5].rank[0] = -7;    // damaged
    rows[7].rank[0] = 99999; // ranked among every location's players
    rows[6].rank[1] = 0;
    WriteScores(rows);
    Rebuild();
    ASSERT_EQ(NT_Info[0].TournID, 200);
    ASSERT_EQ(NT_Info[1].TournID, 100);
    EXPECT_EQ(NT_Info[0].RankTrees[2], nullptr) << "a group nobody is ranked in has no tree";

    NT_CurRankingMax = static_cast<int32_t>(rows.size());
    for (int slot = 0; slot < 2; ++slot) {
        const long tourn = NT_Info[slot].TournID;
        for (int g = 0; g < 3; ++g) {
            long maxRank = 0;
            for (const Row& r : rows)
                if (r.live && r.tourn == tourn) maxRank = std::max(maxRank, r.rank[g]);
            EXPECT_EQ(Find_Max_Rank(NT_Info[slot].RankTrees[g], 1), maxRank) << slot << "/" << g;
            std::vector<long> asked;
            for (long rank = 0; rank <= static_cast<long>(rows.size()) + 2; ++rank) asked.push_back(rank);
            for (long rank : {99998L, 99999L, 100000L}) asked.push_back(rank);
            for (long rank : asked) {
                for (signed char step : {0, 1, -1}) {
                    const Row* want = nullptr;
                    for (long r = rank;;) {
                        want = BruteRank(rows, tourn, g, r);
                        r += step;
                        if (want || step == 0 || r < 1 || r > NT_CurRankingMax) break;
                    }
                    if (want && want->total[g] == 0) want = nullptr;
                    NT_RANKINGRECORD line;
                    const bool got = GetRankingRecord(
                        static_cast<unsigned char>(g), rank, NT_Info[slot].RankTrees[g], step, &line);
                    ASSERT_EQ(got, want != nullptr)
                        << "slot " << slot << " group " << g << " rank " << rank << " step " << int(step);
                    if (!want) {
                        EXPECT_TRUE(NT_RecordEmpty(&line));
                        continue;
                    }
                    EXPECT_EQ(std::string(line.handle), want->handle.substr(0, 10));
                    EXPECT_EQ(line.rank, want->rank[g]);
                    EXPECT_EQ(line.total, want->total[g]);
                }
            }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            long want = 0;
            for (size_t k = 0; k < rows.size() && !want; ++k)
                if (rows[k].live && rows[k].tourn == tourn && rows[k].player == r.player)
                    want = static_cast<long>(k + 1);
            EXPECT_EQ(Find_Scores_Record_In_Player_Tree(NT_Info[slot].PlayerTree, r.player), want) << r.player;
        }
    }
}

TEST_F(RankingTreeTest, SteppingFindsTheNearestHeldRank)
{
    const time_t now = g_testNow;
    WriteTournaments({{300, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A"}}});
    WriteScores({{true, 300, 1, {50, -1, -1}, {1, -1, -1}, "ONE"}, {true, 300, 2, {40, -1, -1}, {2, -1, -1}, "TWO"},
        {true, 300, 3, {30, -1, -1}, {3, -1, -1}, "THREE"}, {true, 300, 7, {10, -1, -1}, {7, -1, -1}, "SEVEN"},
        {true, 300, 8, {0, -1, -1}, {8, -1, -1}, "ZERO"}});
    Rebuild();
    NT_CurRankingMax = 10;
    NT_RANKINGRECORD line;
    EXPECT_TRUE(GetRankingRecord(0, 5, NT_Info[0].RankTrees[0], 1, &line));
    EXPECT_STREQ(line.handle, "SEVEN");
    EXPECT_TRUE(GetRankingRecord(0, 5, NT_Info[0].RankTrees[0], -1, &line));
    EXPECT_STREQ(line.handle, "THREE");
    EXPECT_FALSE(GetRankingRecord(0, 5, NT_Info[0].RankTrees[0], 0, &line));
    EXPECT_FALSE(GetRankingRecord(0, 8, NT_Info[0].RankTrees[0], 0, &line)) << "total 0 is shown to nobody else";
    NT_CurRecord.id = 8;
    EXPECT_TRUE(GetRankingRecord(0, 8, NT_Info[0].RankTrees[0], 0, &line)) << "but to that player";
    EXPECT_EQ(Find_Max_Rank(nullptr, 1), 0);
}

TEST_F(RankingTreeTest, TheFirstOfTwoEqualRanksAnswersAndTreesGoWithTheirSlot)
{
    SIndex* root = nullptr;
    for (long i = 1; i <= 200; ++i) Add_Tree_Node(root, i % 50, i, i);
    for (long k = 0; k < 50; ++k) EXPECT_EQ(Find_Rank_In_Tree(root, k), k == 0 ? 50 : k) << k;
    EXPECT_EQ(Find_Rank_In_Tree(root, 77), 0);
    Delete_Tree(root);

    SIndex* trees[3] = {nullptr, nullptr, nullptr};
    Add_Tree_Node(trees[1], 1, 5, 9);
    Delete_Ranking_Tree(trees);
    EXPECT_EQ(trees[1], nullptr);
}

TEST_F(RankingTreeTest, RanksInRankOrderStillLookUpInFewSteps)
{
    SIndex* root = nullptr;
    for (long i = 1; i <= 20000; ++i) Add_Tree_Node(root, i, 0, i);
    int depth = 0;
    for (const SIndex* n = root; n; n = n->right) ++depth;
    int deepest = 0;
    for (long key : {1L, 10000L, 20000L}) {
        int d = 0;
        for (const SIndex* n = root; n && n->key != key; n = key < n->key ? n->left : n->right) ++d;
        deepest = std::max(deepest, d);
    }
    EXPECT_LT(deepest, 80) << "20,000 ranks in order must not make a list";
    Delete_Tree(root);
}

TEST(RankingText, ThousandsSeparatorsAndEmptyLines)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"1234567", "1,234,567"}, {"999", "999"}, {"1000", "1,000"}, {"", ""}, {"12", "12"}};
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.in);
        NT_FormatNum(text);
        EXPECT_STREQ(text, c.out);
        std::snprintf(text, sizeof text, "%s", c.in);
        EXPECT_TRUE(NT_FormatNumN(text, sizeof text));
        EXPECT_STREQ(text, c.out);
    }
    char tight[8] = "1234567";
    EXPECT_FALSE(NT_FormatNumN(tight, sizeof tight)) << "the commas would not fit";
    EXPECT_STREQ(tight, "1234567");

    NT_RANKINGRECORD line = {};
    EXPECT_TRUE(NT_RecordEmpty(&line));
    std::memset(line.handle, ' ', 10);
    EXPECT_TRUE(NT_RecordEmpty(&line));
    std::snprintf(line.handle, sizeof line.handle, " X");
    EXPECT_FALSE(NT_RecordEmpty(&line));
}

} // namespace
