// The group rankings a service would send for a machine's tables: read from
// the tables at the machine root in use (KORBA_ROOT), for the benchmarks and
// tests that play a big rankings call (RankingsCallScript). Needs the
// tournament client's table classes; the stand-in service itself does not.
#pragma once
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "RecordCipher.h"
#include "ScriptedService.h"

// Every ranked group of every score record of a running tournament, in the
// order the service sends them: by tournament, group and rank.
inline std::vector<RankingLine> RunningTournamentRankings()
{
    RecordCipherReloadKey();
    std::set<int32_t> running;
    {
        CDBTournament tourns;
        if (!tourns.Open()) return {};
        for (bool more = tourns.Read_First_Record(); more; more = tourns.Read_Next_Record())
            if (tourns.Status == 2) running.insert(tourns.ID);
    }
    std::vector<RankingLine> lines;
    CDBPlayerScores scores;
    if (!scores.Open()) return {};
    for (bool more = scores.Read_First_Record(); more; more = scores.Read_Next_Record()) {
        if (!running.count(scores.TournID)) continue;
        for (int g = 0; g < CDBPlayerScores::kGroups; g++) {
            if (scores.Rank[g] <= 0) continue;
            RankingLine l{};
            l.Group = uint16_t(g);
            l.Tourn = uint32_t(scores.TournID);
            l.Player = uint32_t(scores.PlayerID);
            l.Rank = uint32_t(scores.Rank[g]);
            for (int k = 0; k < CDBPlayerScores::kScores; k++) l.Scores[k] = scores.Score[g][k];
            lines.push_back(l);
        }
    }
    std::sort(lines.begin(), lines.end(), [](const RankingLine& a, const RankingLine& b) {
        return std::tie(a.Tourn, a.Group, a.Rank) < std::tie(b.Tourn, b.Group, b.Rank);
    });
    return lines;
}
