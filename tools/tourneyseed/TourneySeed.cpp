// tourneyseed: lays tournaments onto a machine (KORBA_ROOT): turns the
// tournament option on in the settings image and writes location.dbf,
// tourney.dbf, player.dbf with player.idx and scores.dbf.
//
//   tourneyseed [--now SECONDS] [--players N]
//
// Two tournaments run, one is scheduled, two have ended; every player has
// a score record in each running and ended tournament, ranked per group as
// the machine and the service rank: every rank once, higher totals first,
// and of equal totals the one met first (the lower player number) first.
// The data are the same on every run for the same clock. The demo player
// DEMO logs in with PIN 1234.
//
// The work grows linearly with the players: ranks come from a count of the
// totals, and the new tables are synced once when they close rather than
// after every record (a table half laid out is laid out again).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "FactoryConfig.h"
#include "MachineRoot.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RecordCipher.h"
#include "kglob.h"

namespace {

struct Tourn {
    long id;
    long game;
    long status;
    long startHours; // from now
    long lengthHours;
    long credits;
    const char* name;
    const char* groups[3];
};

const Tourn kTourns[] = {
    {1001, 1, TOURN_STATUS_RUNNING, -48, 24 * 7, 2, "Winter Cup", {"ALL PLAYERS", "THIS LOCATION", "ROOKIES"}},
    {1002, 3, TOURN_STATUS_RUNNING, -2, 24 * 3, 1, "Quiz Night", {"ALL PLAYERS", "THIS LOCATION", ""}},
    {1003, 5, TOURN_STATUS_SCHEDULED, 24, 24 * 5, 3, "Spring Open", {"ALL PLAYERS", "", ""}},
    {1000, 2, TOURN_STATUS_ENDED, -24 * 10, 24 * 5, 2, "Autumn Classic", {"ALL PLAYERS", "THIS LOCATION", ""}},
    {999, 4, TOURN_STATUS_ENDED, -24 * 20, 24 * 5, 1, "Harvest Trophy", {"ALL PLAYERS", "", ""}},
};

// Five scores of at most 199 shown points, stored five times over.
constexpr long kMaxTotal = 5 * 199 * 5;

const char* const kCities[] = {"Springfield", "Riverton", "Lakeside", "Hillview"};

void Copy(char* to, size_t size, const std::string& from)
{
    std::snprintf(to, size, "%s", from.c_str());
}

int Fail(const char* what)
{
    std::fprintf(stderr, "tourneyseed: could not write %s\n", what);
    return 1;
}

// The settings image with the tournament option on; a new machine gets its
// factory settings first.
void TournamentsOn()
{
    MakeFolders(MachinePath("/var/config"), 0755);
    KGlob.SysType = 2;
    KGlob.EditionCheck = FactoryEditionIsDunro;
    LoadGameTableAndSettings();
    NVRAMData.Options[OptTournament] = 255;
    PutNVRAM();
}

} // namespace

int main(int argc, char** argv)
{
    time_t now = time(nullptr);
    int players = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--now") == 0)
            now = static_cast<time_t>(std::atoll(argv[i + 1]));
        else if (std::strcmp(argv[i], "--players") == 0)
            players = std::atoi(argv[i + 1]);
    }
    if (players < 1 || players > 100000) {
        std::fprintf(stderr, "usage: tourneyseed [--now SECONDS] [--players 1..100000]\n");
        return 2;
    }
    now -= now % 3600;
    MakeFolders(MachinePath("/var/orvel/rallyvanta/database"), 0755);
    RecordCipherReloadKey();
    TournamentsOn();
    {
        NT_SysSetup setup;
        setup.UpdLocationInfo(0, "Demo Arcade");
        setup.UpdLocationInfo(1, "Springfield");
        for (unsigned char item = 2; item <= 13; ++item) setup.SetSkipable(item, 1);
        setup.Write();
    }

    // A machine seeded before gets its tables anew.
    for (const char* table : {"location.dbf", "tourney.dbf", "player.dbf", "player.idx", "scores.dbf"})
        std::remove((std::string(CDBase::DatabaseFolder()) + table).c_str());

    CDBLocation locations;
    if (!locations.Create()) return Fail("location.dbf");
    locations.SyncEachWrite = false;
    for (int i = 0; i < 4; ++i) {
        if (!locations.New_Record()) return Fail("location.dbf");
        locations.ID = 500 + i;
        Copy(locations.Name, sizeof locations.Name, std::string("Arcade ") + kCities[i]);
        Copy(locations.City, sizeof locations.City, kCities[i]);
        Copy(locations.State, sizeof locations.State, "Ohio");
        Copy(locations.Country, sizeof locations.Country, "USA");
        if (!locations.Write_Record()) return Fail("location.dbf");
    }

    CDBTournament tourns;
    if (!tourns.Create()) return Fail("tourney.dbf");
    tourns.SyncEachWrite = false;
    for (const Tourn& t : kTourns) {
        if (!tourns.New_Record()) return Fail("tourney.dbf");
        tourns.ID = static_cast<int32_t>(t.id);
        tourns.Game = static_cast<int32_t>(t.game);
        tourns.Status = static_cast<int32_t>(t.status);
        tourns.Start = now + t.startHours * 3600;
        tourns.End = tourns.Start + t.lengthHours * 3600;
        tourns.ShowDate = tourns.Start - 24 * 3600;
        tourns.Credits = static_cast<int32_t>(t.credits);
        tourns.RandSeed = static_cast<uint32_t>(t.id * 7919);
        tourns.SeedInc = 17;
        Copy(tourns.Name, sizeof tourns.Name, t.name);
        Copy(tourns.Desc, sizeof tourns.Desc, std::string(t.name) + " at every location");
        for (int g = 0; g < 3; ++g) {
            Copy(tourns.Group[g], sizeof tourns.Group[g], t.groups[g]);
            Copy(tourns.Prize[g], sizeof tourns.Prize[g],
                t.groups[g][0] ? std::to_string(100 / (g + 1)) + " DOLLARS" : "");
        }
        if (!tourns.Write_Record()) return Fail("tourney.dbf");
    }

    std::mt19937 rng(static_cast<uint32_t>(now / 3600));
    CDBPlayer table;
    if (!table.Create()) return Fail("player.dbf");
    table.SyncEachWrite = false;
    std::vector<std::string> handles;
    for (int n = 1; n <= players; ++n) {
        if (!table.New_Record()) return Fail("player.dbf");
        const std::string handle = n == 1 ? "DEMO" : "PLAYER" + std::to_string(n);
        char pin[8];
        std::snprintf(pin, sizeof pin, "%04u", n == 1 ? 1234u : static_cast<unsigned>(rng() % 10000));
        table.ID = n;
        table.TempID = 0;
        table.Language = 0;
        Copy(table.Handle, sizeof table.Handle, handle);
        Copy(table.PIN, sizeof table.PIN, pin);
        Copy(table.FirstName, sizeof table.FirstName, "First" + std::to_string(n));
        Copy(table.LastName, sizeof table.LastName, "Last" + std::to_string(n));
        Copy(table.City, sizeof table.City, kCities[n % 4]);
        Copy(table.State, sizeof table.State, "Ohio");
        Copy(table.Country, sizeof table.Country, "USA");
        Copy(table.Birthday, sizeof table.Birthday, "19800101");
        if (!table.Write_Record()) return Fail("player.dbf");
        handles.push_back(handle);
    }

    CDBPlayerScores scores;
    if (!scores.Create()) return Fail("scores.dbf");
    scores.SyncEachWrite = false;
    for (const Tourn& t : kTourns) {
        if (t.status == TOURN_STATUS_SCHEDULED) continue;
        struct Entry {
            uint32_t score[3][5];
            long total[3];
            long rank[3];
        };
        std::vector<Entry> entries(static_cast<size_t>(players));
        for (Entry& e : entries)
            for (int g = 0; g < 3; ++g) {
                long sum = 0;
                for (int k = 0; k < 5; ++k) {
                    // Scores are stored as five times the shown value.
                    e.score[g][k] = t.groups[g][0] ? static_cast<uint32_t>(rng() % 200) * 5 : 0;
                    sum += e.score[g][k];
                }
                std::sort(e.score[g], e.score[g] + 5, [](uint32_t a, uint32_t b) { return a > b; });
                e.total[g] = t.groups[g][0] ? sum : -1;
            }
        for (int g = 0; g < 3; ++g) {
            // next[t]: the rank the next player with total t takes.
            std::vector<long> next(kMaxTotal + 2, 0);
            for (const Entry& e : entries)
                if (e.total[g] >= 0) ++next[static_cast<size_t>(e.total[g])];
            long rank = 1;
            for (long t = kMaxTotal; t >= 0; --t) {
                const long count = next[static_cast<size_t>(t)];
                next[static_cast<size_t>(t)] = rank;
                rank += count;
            }
            for (Entry& e : entries) e.rank[g] = e.total[g] < 0 ? -1 : next[static_cast<size_t>(e.total[g])]++;
        }
        for (int n = 0; n < players; ++n) {
            const Entry& e = entries[static_cast<size_t>(n)];
            if (!scores.New_Record()) return Fail("scores.dbf");
            scores.Dirty = 0;
            scores.TournID = static_cast<int32_t>(t.id);
            scores.PlayerID = n + 1;
            scores.NewPlays = 0;
            scores.NumPlays = 10;
            scores.Language = 0;
            Copy(scores.Handle, sizeof scores.Handle, handles[static_cast<size_t>(n)]);
            Copy(scores.City, sizeof scores.City, kCities[(n + 1) % 4]);
            Copy(scores.State, sizeof scores.State, "Ohio");
            Copy(scores.Location, sizeof scores.Location, "Demo Arcade");
            for (int g = 0; g < 3; ++g) {
                for (int k = 0; k < 5; ++k) scores.Score[g][k] = e.score[g][k];
                scores.Total[g] = static_cast<int32_t>(e.total[g]);
                scores.Rank[g] = static_cast<int32_t>(e.rank[g]);
            }
            for (time_t& d : scores.ScDate) d = now - 3600;
            if (!scores.Write_Record()) return Fail("scores.dbf");
        }
    }
    std::printf("tourneyseed: %zu tournaments, %d players, %u score records\n", sizeof kTourns / sizeof kTourns[0],
        players, static_cast<unsigned>(scores.RecordCount()));
    return 0;
}
