/*
 * Checks the rank and player trees over the score table against rows the tests keep in memory.
 * WriteScores puts a vector of rows into the table in order, so that row i is record i + 1;
 * Rebuild then makes the trees in the global NT_Info slots, and what the lookups answer is
 * compared with a plain scan of the same rows. The table must therefore be written before the
 * rebuild. Later tests build the trees put off or in a thread of their own and compare their
 * contents, node by node, with those of a full rebuild. Trees a test makes outside the slots it
 * deletes itself. A last small group covers the text of ranking lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>
#include <map>
#include <random>
#include <vector>

#include "TournamentTestSupport.h"
#include "WaitFor.h"

namespace {

// In seconds: a run from now - kHour to now + kHour has the test's clock in its middle.
constexpr time_t kHour = 3600;

// One score record as a test expects it. Its place in the vector gives its record number (place 0
// is record 1), so rows must not be moved once they are written. A rank of -1 means unranked in
// that group.
struct Row {
    bool live;
    long tourn;
    long player;
    long total[3];
    long rank[3];
    std::string handle;
};

// Adds to the tournament fixture a writer for the score table and a slow but simple rank search,
// whose answers the trees have to match.
class RankingTreeTest : public TournamentTest {
protected:
    static void WriteScores(const std::vector<Row>& rows)
    {
        // Creates the table and appends the rows in vector order; the tests count on that order
        // whenever they turn a record number back into a row.
        CDBPlayerScores s;
        ASSERT_TRUE(s.Create());
        for (const Row& r : rows) {
            ASSERT_TRUE(s.New_Record());
            s.TournID = static_cast<int32_t>(r.tourn);
            s.PlayerID = static_cast<int32_t>(r.player);
            s.Language = 0;
            // Cuts a long handle to the field's size and ends it with a zero.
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
            // Records count from 1, so row 0 is record 1. A deleted row still takes up its number,
            // and the rows behind it keep theirs.
            if (rows[n].live) continue;
            ASSERT_TRUE(s.Read_Record(n + 1));
            ASSERT_TRUE(s.Delete());
        }
    }

    // The plain scan: the first live record of the tournament with the rank.
    static const Row* BruteRank(const std::vector<Row>& rows, long tourn, int g, long rank)
    {
        // The test rank > 0 keeps damaged rows out: a rank of 0 or -7 in the table is found by no
        // request, not even by one for that same number.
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
    // A fixed seed, so that a failure comes back with the same table on the next run.
    std::mt19937 rng(20261214);
    std::vector<Row> rows;
    for (long tourn : {100L, 200L}) {
        const int players = tourn == 100 ? 450 : 120;
        std::vector<Row> mine(players);
        for (int i = 0; i < players; ++i) {
            Row& r = mine[i];
            r.live = true;
            r.tourn = tourn;
            // Tournament 100 gets players 1000000 to 1000449 and tournament 200 gets 2000000 to
            // 2000119: no player has two rows, and none is in both tournaments.
            r.player = tourn * 10000 + i;
            r.handle = "P" + std::to_string(r.player);
            // Totals are 0 to 195 in steps of 5, 40 values in all, so 450 players cannot avoid
            // ties. Totals of 0 are wanted too, since such a line is held in the table but not
            // shown.
            for (int g = 0; g < 3; ++g) r.total[g] = (g == 2 && tourn == 200) ? -1 : static_cast<long>(rng() % 40) * 5;
        }
        for (int g = 0; g < 3; ++g) {
            if (tourn == 200 && g == 2) {
                for (Row& r : mine) r.rank[g] = -1;
                continue;
            }
            std::vector<Row*> order;
            for (Row& r : mine) order.push_back(&r);
            // Pointers are sorted, not rows, so each rank is written straight into its row and the
            // groups can be ordered one after another.
            std::stable_sort(order.begin(), order.end(), [&](Row* a, Row* b) { return a->total[g] > b->total[g]; });
            // Tied players share a rank and the ranks after them are left out: totals 195, 195,
            // 190 give ranks 1, 1, 3. The gaps are what the stepping lookups have to cross.
            for (size_t k = 0; k < order.size(); ++k)
                order[k]->rank[g] = (k > 0 && order[k]->total[g] == order[k - 1]->total[g]) ? order[k - 1]->rank[g]
                                                                                            : static_cast<long>(k + 1);
        }
        rows.insert(rows.end(), mine.begin(), mine.end());
    }
    std::shuffle(rows.begin(), rows.end(), rng);
    // Deletes rows 0, 37, 74 and so on up to 555, 16 of the 570. Rows 5, 6 and 7, changed next,
    // are not among them and stay live.
    for (size_t i = 0; i < rows.size(); i += 37) rows[i].live = false;
    rows[5].rank[0] = -7;    // damaged
    rows[7].rank[0] = 99999; // ranked among every location's players
    rows[6].rank[1] = 0;
    WriteScores(rows);
    Rebuild();
    // Tournament 200 takes slot 0 although it was written second. The check of its empty third
    // group below needs this order.
    ASSERT_EQ(NT_Info[0].TournID, 200);
    ASSERT_EQ(NT_Info[1].TournID, 100);
    EXPECT_EQ(NT_Info[0].RankTrees[2], nullptr) << "a group nobody is ranked in has no tree";

    // The stepping loop below stops at this bound, here 570. The rank 99999 lies beyond it, so it
    // answers when asked for directly but is not reached by a step from 99998 or 100000.
    NT_CurRankingMax = static_cast<int32_t>(rows.size());
    for (int slot = 0; slot < 2; ++slot) {
        const long tourn = NT_Info[slot].TournID;
        for (int g = 0; g < 3; ++g) {
            // Starts at 0, which is also the answer for a missing tree; negative ranks do not
            // lower it.
            long maxRank = 0;
            for (const Row& r : rows)
                if (r.live && r.tourn == tourn) maxRank = std::max(maxRank, r.rank[g]);
            EXPECT_EQ(Find_Max_Rank(NT_Info[slot].RankTrees[g], 1), maxRank) << slot << "/" << g;
            std::vector<long> asked;
            // Runs past both ends: from 0, which nobody holds, to 572, two beyond the bound.
            for (long rank = 0; rank <= static_cast<long>(rows.size()) + 2; ++rank) asked.push_back(rank);
            for (long rank : {99998L, 99999L, 100000L}) asked.push_back(rank);
            for (long rank : asked) {
                // 0 asks for the exact rank, 1 goes on to higher rank numbers and -1 to lower ones
                // until a held rank is met.
                for (signed char step : {0, 1, -1}) {
                    const Row* want = nullptr;
                    // The asked rank is tried before the bound is tested. Asked 571 with step -1,
                    // the search goes on to 570, which is within bounds; asked 572, it comes to
                    // 571 and ends with nothing.
                    for (long r = rank;;) {
                        want = BruteRank(rows, tourn, g, r);
                        r += step;
                        if (want || step == 0 || r < 1 || r > NT_CurRankingMax) break;
                    }
                    // The first held rank ends the search even when its total is 0: the answer is
                    // then no line, not the next rank further on.
                    if (want && want->total[g] == 0) want = nullptr;
                    // Left unset on purpose of the check below: when nothing is found, the lookup
                    // itself has to leave an empty line here.
                    NT_RANKINGRECORD line;
                    const bool got = GetRankingRecord(
                        static_cast<unsigned char>(g), rank, NT_Info[slot].RankTrees[g], step, &line);
                    ASSERT_EQ(got, want != nullptr)
                        << "slot " << slot << " group " << g << " rank " << rank << " step " << int(step);
                    if (!want) {
                        EXPECT_TRUE(NT_RecordEmpty(&line));
                        continue;
                    }
                    // A line shows at most ten characters of the handle.
                    EXPECT_EQ(std::string(line.handle), want->handle.substr(0, 10));
                    EXPECT_EQ(line.rank, want->rank[g]);
                    EXPECT_EQ(line.total, want->total[g]);
                }
            }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            // The player tree must give the player's first live record in this tournament. 0 is
            // the answer for a player whose row is deleted or belongs to the other tournament.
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
    // Ranks 4, 5 and 6 are held by nobody. From 5, a step up passes 6 and meets 7, and a step down
    // passes 4 and meets 3.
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
    // The player ZERO has the id 8 as well as the rank 8. With that id as the current player, the
    // same request that has just failed must succeed.
    NT_CurRecord.id = 8;
    EXPECT_TRUE(GetRankingRecord(0, 8, NT_Info[0].RankTrees[0], 0, &line)) << "but to that player";
    EXPECT_EQ(Find_Max_Rank(nullptr, 1), 0);
}

TEST_F(RankingTreeTest, TheFirstOfTwoEqualRanksAnswersAndTreesGoWithTheirSlot)
{
    SIndex* root = nullptr;
    // Keys run from 0 to 49 with four nodes each. Key 7 comes with records 7, 57, 107 and 157 and
    // must answer 7; key 0 first comes at i = 50, hence the special case in the next line.
    for (long i = 1; i <= 200; ++i) Add_Tree_Node(root, i % 50, i, i);
    for (long k = 0; k < 50; ++k) EXPECT_EQ(Find_Rank_In_Tree(root, k), k == 0 ? 50 : k) << k;
    // 0 means not found, which cannot be mistaken for a record since records count from 1.
    EXPECT_EQ(Find_Rank_In_Tree(root, 77), 0);
    Delete_Tree(root);

    // Two of the three trees stay null, so the deletion must cope with empty groups; afterwards
    // the pointer must be null and not point to a freed node.
    SIndex* trees[3] = {nullptr, nullptr, nullptr};
    Add_Tree_Node(trees[1], 1, 5, 9);
    Delete_Ranking_Tree(trees);
    EXPECT_EQ(trees[1], nullptr);
}

TEST_F(RankingTreeTest, RanksInRankOrderStillLookUpInFewSteps)
{
    SIndex* root = nullptr;
    // Rising keys are the worst case for a search tree without balancing: each node would hang to
    // the right of the one before, and key 20000 would lie 19,999 steps down.
    for (long i = 1; i <= 20000; ++i) Add_Tree_Node(root, i, 0, i);
    int depth = 0;
    for (const SIndex* n = root; n; n = n->right) ++depth;
    int deepest = 0;
    for (long key : {1L, 10000L, 20000L}) {
        int d = 0;
        // Follows the path a lookup takes and counts the steps from the root, which itself is 0
        // steps away.
        for (const SIndex* n = root; n && n->key != key; n = key < n->key ? n->left : n->right) ++d;
        deepest = std::max(deepest, d);
    }
    // A perfectly balanced tree of 20,000 nodes needs at most 14 steps, so the limit allows loose
    // balancing but not a chain.
    EXPECT_LT(deepest, 80) << "20,000 ranks in order must not make a list";
    Delete_Tree(root);
}

// In-order walk of a tree, checking each node's parent link on the way.
void WalkInOrder(const SIndex* n, const SIndex* parent, std::vector<const SIndex*>& out, int depth, int& deepest)
{
    if (!n) return;
    // Callers pass null as the root's parent, so a root that still points to some other node fails
    // here.
    EXPECT_EQ(n->parent, parent);
    // The depth only ever raises this value, so the caller must set it to 0 before the walk.
    deepest = std::max(deepest, depth);
    WalkInOrder(n->left, n, out, depth + 1, deepest);
    out.push_back(n);
    WalkInOrder(n->right, n, out, depth + 1, deepest);
}

// The rebuild links each tree from its records ordered once. Whatever order
// the table holds them in (the service's rank order, reversed, shuffled),
// a tree must be a search tree whose equal keys keep record order, shallow,
// with sound parent links; trees made again after a delete (from reused
// nodes) the same; and a node added afterwards goes behind its equals.
TEST_F(RankingTreeTest, RebuiltTreesKeepRecordOrderAmongEqualKeysWhateverTheTableOrder)
{
    enum Order { kRankOrder, kReversed, kShuffled };
    for (Order order : {kRankOrder, kReversed, kShuffled}) {
        SCOPED_TRACE(order);
        // Gives each order a fresh fixture. The framework sets up before the first and tears down
        // after the last, so the pair must come in this order to stay balanced.
        TearDown();
        SetUp();
        const time_t now = g_testNow;
        WriteTournaments({{400, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", "C"}}});
        std::vector<Row> rows;
        for (long i = 0; i < 450; ++i) {
            // Every third rank is shared by three players; group 3 unranked.
            const long rank = i / 3 * 3 + 1;
            // i = 3, 4 and 5 share rank 4, and the last three rows share rank 448. Players 5000 -
            // i / 2 come in pairs (i = 0 and 1 are both 5000), so the player tree has equal keys
            // to keep in order as well.
            rows.push_back(
                {true, 400, 5000 - i / 2, {(450 - rank) * 5, i % 7, -1}, {rank, i + 1, -1}, "P" + std::to_string(i)});
        }
        if (order == kReversed) std::reverse(rows.begin(), rows.end());
        if (order == kShuffled) std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
        WriteScores(rows);
        // The table does not change between the passes, so the second rebuild must give the same
        // trees again.
        for (int pass = 0; pass < 2; ++pass) {
            Rebuild();
            ASSERT_EQ(NT_Info[0].TournID, 400);
            EXPECT_EQ(NT_Info[0].RankTrees[2], nullptr);
            SIndex* trees[] = {NT_Info[0].RankTrees[0], NT_Info[0].RankTrees[1], NT_Info[0].PlayerTree};
            for (int t = 0; t < 3; ++t) {
                std::vector<const SIndex*> nodes;
                int deepest = 0;
                WalkInOrder(trees[t], nullptr, nodes, 0, deepest);
                // No row is deleted and all have a rank above 0 in the first two groups, so all
                // three trees hold all 450 records.
                ASSERT_EQ(nodes.size(), rows.size()) << t;
                EXPECT_LT(deepest, 40) << t;
                for (size_t k = 1; k < nodes.size(); ++k) {
                    const SIndex* a = nodes[k - 1];
                    const SIndex* b = nodes[k];
                    // The comparison is strict in key and record together, so it also fails if one
                    // record is linked into a tree twice.
                    ASSERT_TRUE(a->key < b->key || (a->key == b->key && a->record < b->record))
                        << "tree " << t << " at " << k;
                }
                for (const SIndex* n : nodes) {
                    // Finds the row behind a node by its record number. Rank trees carry the total
                    // as their value; the player tree carries 0.
                    const Row& r = rows[n->record - 1];
                    EXPECT_EQ(n->key, t == 2 ? r.player : r.rank[t]);
                    EXPECT_EQ(n->value, t == 2 ? 0 : r.total[t]);
                }
            }
        }
        // Which record this is depends on the order: 4 in rank order, but 445 when reversed, where
        // the row of i = 5 comes first.
        const long firstOfRankFour = Find_Rank_In_Tree(NT_Info[0].RankTrees[0], 4);
        ASSERT_NE(firstOfRankFour, 0);
        // The record 99999 is not in the table. That does no harm, as the lookups that follow
        // search the tree alone.
        Add_Tree_Node(NT_Info[0].RankTrees[0], 4, 0, 99999);
        EXPECT_EQ(Find_Rank_In_Tree(NT_Info[0].RankTrees[0], 4), firstOfRankFour);
        EXPECT_EQ(Find_Max_Rank(NT_Info[0].RankTrees[0], 1), 448);
    }
}

// A closed tournament's ranking is built into trees that may hold nodes
// already: those stay first among equal ranks.
TEST_F(RankingTreeTest, RankingOfOneTableAddsBehindNodesAlreadyHeld)
{
    WriteScores({{true, 500, 1, {50, -1, -1}, {1, -1, -1}, "ONE"}, {true, 500, 2, {40, -1, -1}, {2, -1, -1}, "TWO"},
        {true, 501, 3, {40, -1, -1}, {2, -1, -1}, "OTHER"}, {true, 500, 4, {40, -1, -1}, {2, -1, -1}, "TIE"}});
    SIndex* trees[3] = {nullptr, nullptr, nullptr};
    // Stands for a node from an earlier table. Its rank 2 meets the ranks 2 of records 2 and 4,
    // and it must still answer before them.
    Add_Tree_Node(trees[0], 2, 40, 777);
    char table[] = "scores.dbf";
    EXPECT_TRUE(Build_Ranking_Tree(500, trees, table));
    EXPECT_EQ(Find_Rank_In_Tree(trees[0], 2), 777);
    EXPECT_EQ(Find_Rank_In_Tree(trees[0], 1), 1);
    // Ranks of -1 make no nodes, so the tree of an unranked group stays null.
    EXPECT_EQ(trees[1], nullptr);
    Delete_Ranking_Tree(trees);

    // The deletion left the pointers null, so the same array can be filled again, this time
    // without the earlier node.
    EXPECT_TRUE(Build_Ranking_Tree(500, trees, table));
    EXPECT_EQ(Find_Rank_In_Tree(trees[0], 2), 2) << "the first record of the tie";
    std::vector<const SIndex*> nodes;
    int deepest = 0;
    WalkInOrder(trees[0], nullptr, nodes, 0, deepest);
    std::vector<uint32_t> records;
    for (const SIndex* n : nodes) records.push_back(n->record);
    // Rank 1 comes first, then the tie at rank 2 in record order.
    EXPECT_EQ(records, (std::vector<uint32_t>{1, 2, 4})) << "record 3 is another tournament's";
    Delete_Ranking_Tree(trees);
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
        // The first formatter worked in place, so the text must be set again before the second one
        // is tried.
        std::snprintf(text, sizeof text, "%s", c.in);
        EXPECT_TRUE(NT_FormatNumN(text, sizeof text));
        EXPECT_STREQ(text, c.out);
    }
    // Seven digits and the end zero fill the array. With two commas the text would need 10 bytes,
    // so the call must refuse and leave the digits as they were.
    char tight[8] = "1234567";
    EXPECT_FALSE(NT_FormatNumN(tight, sizeof tight)) << "the commas would not fit";
    EXPECT_STREQ(tight, "1234567");

    NT_RANKINGRECORD line = {};
    EXPECT_TRUE(NT_RecordEmpty(&line));
    // A handle of blanks counts as empty just like a zeroed one; a single other character, even
    // behind a blank, makes the line a held one.
    std::memset(line.handle, ' ', 10);
    EXPECT_TRUE(NT_RecordEmpty(&line));
    std::snprintf(line.handle, sizeof line.handle, " X");
    EXPECT_FALSE(NT_RecordEmpty(&line));
}

} // namespace

// Start-up fills the slots without reading the score table; the trees come
// when they are asked for, the same as a full rebuild makes them, and once.
TEST_F(RankingTreeTest, StartUpPutsTheTreesOffUntilTheyAreDue)
{
    const time_t now = g_testNow;
    WriteTournaments({{100, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", "C"}}});
    std::vector<Row> rows;
    for (long i = 0; i < 40; ++i)
        rows.push_back({true, 100, 5000 + i, {1000 - i * 10, 500 - i, 0}, {i + 1, i + 1, -1}, "P" + std::to_string(i)});
    WriteScores(rows);
    Rebuild();
    const long fullMax = Find_Max_Rank(NT_Info[0].RankTrees[0], 1);
    ASSERT_EQ(fullMax, 40);

    // Set again before each direct call that updates the slots.
    KGlob.TournSettingsChanged = 1;
    NT_UpdateNTSettingTreesLater();
    ASSERT_EQ(NT_Info[0].TournID, 100) << "the slots are filled at once";
    EXPECT_EQ(NT_Info[0].RankTrees[0], nullptr);
    EXPECT_EQ(NT_Info[0].PlayerTree, nullptr);

    NT_BuildDueRankingTrees();
    EXPECT_EQ(Find_Max_Rank(NT_Info[0].RankTrees[0], 1), fullMax);
    EXPECT_EQ(Find_Max_Rank(NT_Info[0].RankTrees[1], 1), 40);
    EXPECT_NE(NT_Info[0].PlayerTree, nullptr);
    // The root's address stands for the whole tree: a second call with nothing due must leave the
    // same node in place.
    SIndex* built = NT_Info[0].RankTrees[0];
    NT_BuildDueRankingTrees();
    EXPECT_EQ(NT_Info[0].RankTrees[0], built) << "built once";

    // A full rebuild after a deferred one leaves nothing due.
    KGlob.TournSettingsChanged = 1;
    // Puts the trees off and then rebuilds in full before they are asked for; the rebuild has to
    // clear what was due.
    NT_UpdateNTSettingTreesLater();
    Rebuild();
    built = NT_Info[0].RankTrees[0];
    ASSERT_NE(built, nullptr);
    NT_BuildDueRankingTrees();
    EXPECT_EQ(NT_Info[0].RankTrees[0], built);
}

namespace {

// A tree as its lookups see it: every node's key, value and record in key
// order, equal keys in the order they answer.
std::vector<std::tuple<long, long, unsigned long>> InOrder(const SIndex* root)
{
    // Copies the contents, not the addresses, so trees made of different nodes can be compared
    // with ==.
    std::vector<std::tuple<long, long, unsigned long>> out;
    std::vector<const SIndex*> stack;
    // Goes left as far as it can while stacking the nodes, then takes the last one out and turns
    // to its right side. The explicit stack spares the recursion, and parent links are not used.
    for (const SIndex* n = root; n || !stack.empty();) {
        if (n) {
            stack.push_back(n);
            n = n->left;
            continue;
        }
        n = stack.back();
        stack.pop_back();
        out.emplace_back(n->key, n->value, n->record);
        n = n->right;
    }
    return out;
}

using SlotTrees = std::vector<std::vector<std::tuple<long, long, unsigned long>>>;

// Lists the slots in order, each with its three rank trees and then its player tree, so a slot
// takes four places: [4] is the first group of slot 1.
SlotTrees AllTrees()
{
    SlotTrees all;
    for (const NT_GameSetting& s : NT_Info) {
        for (const SIndex* root : s.RankTrees) all.push_back(InOrder(root));
        all.push_back(InOrder(s.PlayerTree));
    }
    return all;
}

// True when no slot holds a rank tree or a player tree.
bool NoTrees()
{
    for (const NT_GameSetting& s : NT_Info) {
        if (s.PlayerTree) return false;
        for (const SIndex* root : s.RankTrees)
            if (root) return false;
    }
    return true;
}

} // namespace

// The start's trees, made in a thread of their own, are the one step's
// trees, however they are taken: waited for, taken once ready, or finished
// by a rebuild of the slots; until then the slots hold none.
TEST_F(RankingTreeTest, TheStartsTreesFromTheirOwnThreadAreTheOneStepsTrees)
{
    const time_t now = g_testNow;
    WriteTournaments({{100, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", "C"}},
        {200, 2, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", ""}}});
    std::mt19937 rng(20261216);
    std::vector<Row> rows;
    for (long i = 0; i < 3000; ++i) {
        // i = 1 and 2 go to tournament 100, i = 3 to 200 and i = 6 to 300, which gives 2000, 500
        // and 500 rows.
        const long tourn = i % 3 ? 100 : i % 2 ? 200 : 300; // 300 has no slot
        // 3000 rows draw from 2500 player numbers, so some players repeat. Ranks are drawn without
        // regard to totals, and the second group's may be 0.
        rows.push_back({i % 29 != 0, tourn, 7000 + static_cast<long>(rng() % 2500),
            {static_cast<long>(rng() % 50) * 5, static_cast<long>(rng() % 50) * 5, tourn == 200 ? -1 : 5},
            {static_cast<long>(rng() % 900) + 1, static_cast<long>(rng() % 40), tourn == 200 ? -1 : 1},
            "P" + std::to_string(i)});
    }
    // Row 11 is live and belongs to tournament 100, so it is its rank alone that keeps it out of
    // the first tree.
    rows[11].rank[0] = -9; // damaged: skipped as in the one step
    WriteScores(rows);
    Rebuild();
    const SlotTrees oneStep = AllTrees();
    // Guards the comparisons below, which would mean little if both slots had come out empty.
    ASSERT_FALSE(oneStep[0].empty());
    ASSERT_FALSE(oneStep[4].empty());

    enum class Taken { Waited, WhenReady, ByARebuild };
    for (Taken how : {Taken::Waited, Taken::WhenReady, Taken::ByARebuild}) {
        KGlob.TournSettingsChanged = 1;
        NT_UpdateNTSettingTreesLater();
        NT_StartDueRankingTrees();
        EXPECT_TRUE(NT_RankingTreesPending());
        EXPECT_TRUE(NoTrees()) << "nothing is seen before it is taken";
        switch (how) {
        case Taken::Waited:
            NT_BuildDueRankingTrees();
            break;
        case Taken::WhenReady:
            // Polls until the thread's trees are taken. The 60 seconds keep a stuck build from
            // hanging the test; the check for pending trees below then fails instead.
            for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                 NT_RankingTreesPending() && std::chrono::steady_clock::now() < end;)
                NT_TakeReadyRankingTrees();
            break;
        case Taken::ByARebuild:
            // Rebuilds while the thread's build is still pending: the slots must end up with one
            // full set of trees and nothing left to take.
            KGlob.TournSettingsChanged = 1;
            NT_UpdateNTSetting();
            break;
        }
        EXPECT_FALSE(NT_RankingTreesPending());
        EXPECT_EQ(AllTrees(), oneStep) << static_cast<int>(how);
    }
}

// A build dropped unfinished joins its thread and gives back its nodes; the
// slots keep what they had, and a finished build taken into other slots
// gives them the slots' trees.
TEST_F(RankingTreeTest, ABuildDroppedUnfinishedLeavesTheSlotsAsTheyWere)
{
    const time_t now = g_testNow;
    WriteTournaments({{100, 1, TOURN_STATUS_RUNNING, now - kHour, now + kHour, 0, {"A", "B", "C"}}});
    std::vector<Row> rows;
    for (long i = 0; i < 2000; ++i)
        rows.push_back({true, 100, 5000 + i, {2000 - i, 10, 10}, {i + 1, 1, 1}, "P" + std::to_string(i)});
    WriteScores(rows);
    Rebuild();
    const SlotTrees before = AllTrees();
    for (int i = 0; i < 5; ++i) {
        // Goes out of scope at the end of each round without Finish, which is the drop being
        // tested; the slots are compared after five of them.
        RankingTreeBuild build(NT_Info);
        if (i % 2) NT_UpdateTournamentStatus(0); // the main thread goes on meanwhile
    }
    EXPECT_EQ(AllTrees(), before);
    RankingTreeBuild finished(NT_Info);
    ASSERT_TRUE(testsupport::WaitFor([&] { return finished.Done(); }, 30000)) << "the build never finished";
    NT_GameSetting copy[NT_SLOTS];
    // Copies the tree pointers too, so for a moment both arrays point to the same nodes. They are
    // set to null before Finish; otherwise the deletion at the end would free the trees NT_Info
    // still holds.
    std::memcpy(copy, NT_Info, sizeof copy);
    for (NT_GameSetting& s : copy) {
        for (SIndex*& root : s.RankTrees) root = nullptr;
        s.PlayerTree = nullptr;
    }
    finished.Finish(copy);
    EXPECT_EQ(InOrder(copy[0].RankTrees[0]), InOrder(NT_Info[0].RankTrees[0]));
    EXPECT_EQ(InOrder(copy[0].PlayerTree), InOrder(NT_Info[0].PlayerTree));
    // The copy is a local array, so the trees it was given must be deleted here.
    for (NT_GameSetting& s : copy) {
        Delete_Ranking_Tree(s.RankTrees);
        Delete_Tree(s.PlayerTree);
    }
}
