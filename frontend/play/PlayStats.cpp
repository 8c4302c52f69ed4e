// Booking a finished game's length and player count into its statistics.
#include "PlayStats.h"

#include <ctime>

#include "Categories.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

uint32_t AtMost(uint32_t value, uint32_t limit)
{
    return value < limit ? value : limit;
}

} // namespace

void BookGameStats(GameStats* s, uint32_t seconds, unsigned players, bool linkRan, bool linkOnly, uint32_t plays)
{
    if (!s) return;
    if (players == 0) players = 1;
    const uint32_t perPlayer = seconds / players;

    if (!linkRan || linkOnly) {
        if (perPlayer > s->MaxTime) s->MaxTime = AtMost(perPlayer, STATS_MAX_TIME_MAX);
        if (s->MinTime == 0 || perPlayer < s->MinTime) s->MinTime = AtMost(perPlayer, STATS_MIN_TIME_MAX);
    }

    if (!linkRan) {
        const uint32_t avg = (static_cast<uint32_t>(s->AvgTime) * plays + seconds) / (plays + players);
        s->AvgTime = AtMost(avg, STATS_AVG_TIME_MAX);
        // More than four players have no counter of their own: they count
        // with the four-player games.
        const unsigned slot = players > PLAYERS_MOST ? PLAYERS_MOST - 1 : players - 1;
        ++s->PlayerPlays[slot];
    } else {
        if (linkOnly) {
            const uint32_t avg = (static_cast<uint32_t>(s->AvgTime) * plays + seconds) / (plays + 1);
            s->AvgTime = AtMost(avg, STATS_AVG_TIME_MAX);
        }
        ++s->LinkPlays;
    }
}

void TrackGamePlay()
{
    const unsigned char game = KGlob.CurrentGame;
    if (game >= NVRAM_GAME_SLOTS) return;
    SystemClass& sys = KGlob.System;
    if (sys.GameEndTime == 0) sys.GameEndTime = time(nullptr);

    // A clock set back during the game must not book a game of 18 hours.
    const long long diff = static_cast<long long>(sys.GameEndTime) - static_cast<long long>(sys.GameStartTime);
    const uint32_t seconds = diff > 0 ? static_cast<uint32_t>(diff % 65536) : 0;
    const unsigned players = KGlob.NumPlayers ? KGlob.NumPlayers : 1;
    const bool linkRan = KGlob.LinkGameActive != 0;
    const bool linkOnly = LinkOnlyGame(game);

    GMenu& m = NVRAMData.Games[game];
    BookGameStats(&m.CurrStats, seconds, players, linkRan, linkOnly, TotalPlays(game, linkRan ? 5 : 1));
    BookGameStats(&m.LifeStats, seconds, players, linkRan, linkOnly, TotalPlays(game, linkRan ? 10 : 2));
}
