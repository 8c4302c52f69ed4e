// Rebuilding the running-tournament table with its ranking trees against a
// plain scan-and-sort of the same score records, and a rank lookup in
// trees of growing size (ranks inserted in rank order, as the service
// sends them).
//   build-*/bin/TournamentRankingBench
// The tables (4 running tournaments x 5,000 players, each player's five
// best of 10 scores booked) are written once into a machine root in
// /dev/shm, so that the figures measure the reading and not the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NTRanking.h"
#include "NTRunning.h"
#include "RecordCipher.h"
#include "kglob.h"

namespace {

constexpr int kSlots = 4;
constexpr int kPlayers = 5000;
constexpr int kScoresEach = 10;

bool LayTables()
{
    static bool laid = false;
    if (laid) return true;
    char tmpl[] = "/dev/shm/korba-rankbench-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    static std::string root = tmpl;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
    setenv("KORBA_ROOT", tmpl, 1);
    if (!MakeFolders(MachinePath(machine::kTournamentDatabaseFolder))) return false;
    RecordCipherReloadKey();
    const time_t now = time(nullptr);
    CDBTournament t;
    if (!t.Create()) return false;
    for (int s = 0; s < kSlots; ++s) {
        t.New_Record();
        t.ID = 100 + s;
        t.Game = s + 1;
        t.Status = TOURN_STATUS_RUNNING;
        t.Start = now - 3600;
        t.End = now + 3600 * 24;
        for (auto& g : t.Group) std::snprintf(g, sizeof g, "GROUP");
        if (!t.Write_Record()) return false;
    }
    std::mt19937 rng(5);
    CDBPlayerScores sc;
    if (!sc.Create()) return false;
    for (int s = 0; s < kSlots; ++s) {
        std::vector<long> totals(kPlayers);
        for (long& total : totals) {
            std::vector<uint32_t> played(kScoresEach);
            for (uint32_t& v : played) v = rng() % 1000;
            std::sort(played.rbegin(), played.rend());
            total = 0;
            for (int k = 0; k < 5; ++k) total += played[k];
        }
        std::vector<int> order(kPlayers);
        for (int i = 0; i < kPlayers; ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return totals[a] > totals[b]; });
        // Written in rank order, as the service sends them.
        for (int r = 0; r < kPlayers; ++r) {
            sc.New_Record();
            sc.TournID = 100 + s;
            sc.PlayerID = order[r] + 1;
            for (int g = 0; g < 3; ++g) {
                sc.Total[g] = static_cast<int32_t>(totals[order[r]]);
                sc.Rank[g] = r + 1;
            }
            if (!sc.Write_Record()) return false;
        }
    }
    laid = true;
    return true;
}

void BM_RebuildRunningTableAndTrees(benchmark::State& state)
{
    if (!LayTables()) {
        state.SkipWithError("cannot lay the tables");
        return;
    }
    NT_ClearTreeRoots();
    for (auto _ : state) {
        KGlob.TournSettingsChanged = 1;
        NT_UpdateNTSetting();
    }
    state.counters["records"] = kSlots * kPlayers;
}
BENCHMARK(BM_RebuildRunningTableAndTrees)->Unit(benchmark::kMillisecond);

// What a ranking needs from the same records, read the same way (one pass
// over scores.dbf deciphering each record's ranking fields once) after the
// same walk of tourney.dbf for the running tournaments: per slot and group
// the ranked records ordered by rank with their totals, and per slot the
// records ordered by player, each list sorted with std::sort.
void BM_ScanAndSort(benchmark::State& state)
{
    if (!LayTables()) {
        state.SkipWithError("cannot lay the tables");
        return;
    }
    struct Entry {
        int32_t key;
        int32_t value;
        uint32_t record;
    };
    for (auto _ : state) {
        CDBTournament t;
        t.Open();
        long ids[kSlots];
        int slots = 0;
        for (bool found = t.Find_Status(TOURN_STATUS_RUNNING, FIND_LAST); found && slots < kSlots;
             found = t.Find_Status(TOURN_STATUS_RUNNING, FIND_PREV))
            ids[slots++] = t.ID;
        std::vector<Entry> lists[kSlots][4];
        CDBPlayerScores sc;
        sc.Open();
        sc.ScanRankFields([&](unsigned long n, const CDBPlayerScores::RankFields& f) {
            int s = 0;
            while (s < slots && ids[s] != f.TournID) ++s;
            if (s == slots) return;
            for (int g = 0; g < 3; ++g)
                if (f.Rank[g] > 0) lists[s][g].push_back({f.Rank[g], f.Total[g], static_cast<uint32_t>(n)});
            lists[s][3].push_back({f.PlayerID, 0, static_cast<uint32_t>(n)});
        });
        for (auto& slot : lists)
            for (auto& l : slot)
                std::sort(l.begin(), l.end(), [](const Entry& a, const Entry& b) {
                    return a.key != b.key ? a.key < b.key : a.record < b.record;
                });
        benchmark::DoNotOptimize(lists);
    }
    state.counters["records"] = kSlots * kPlayers;
}
BENCHMARK(BM_ScanAndSort)->Unit(benchmark::kMillisecond);

void BM_RankLookup(benchmark::State& state)
{
    const long n = state.range(0);
    SIndex* root = nullptr;
    for (long r = 1; r <= n; ++r) Add_Tree_Node(root, r, 0, r);
    long rank = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Find_Rank_In_Tree(root, rank));
        rank = rank % n + 1;
    }
    // The nodes a lookup passes, on average: the growth the timing shows
    // through the caches.
    const long stride = n / 997 + 1;
    long asked = 0, passed = 0;
    for (long key = 1; key <= n; key += stride, ++asked)
        for (const SIndex* at = root; at && at->key != key; at = key < at->key ? at->left : at->right) ++passed;
    state.counters["steps"] = static_cast<double>(passed) / static_cast<double>(asked);
    Delete_Tree(root);
    state.SetComplexityN(n);
}
BENCHMARK(BM_RankLookup)->RangeMultiplier(4)->Range(1 << 8, 1 << 18)->Complexity(benchmark::oLogN);

} // namespace

BENCHMARK_MAIN();
