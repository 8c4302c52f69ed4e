// Play statistics: after every game, how long it took per player and how
// many players it had are booked into the game's GameStats blocks of the
// settings image (current book, then lifetime book). The high-score pass
// calls TrackGamePlay before any name is taken and saves the image after it.
//
// The time fields are narrow (10, 10 and 12 bits): a value that does not fit
// is stored as the largest the field holds, never wrapped to a small one.
#pragma once
#include <cstdint>

struct GameStats;

void TrackGamePlay();

// One booking into one block. seconds: the game's length; players: its
// player count (at least 1); linkRan: a linked game ran; linkOnly: the game
// can only be played linked; plays: the weighted play count of the block
// before this game (TotalPlays of the block, with the linked plays for a
// linked run).
void BookGameStats(GameStats* stats, uint32_t seconds, unsigned players, bool linkRan, bool linkOnly, uint32_t plays);

// Field limits of GameStats.
constexpr uint32_t STATS_MIN_TIME_MAX = 1023;
constexpr uint32_t STATS_AVG_TIME_MAX = 1023;
constexpr uint32_t STATS_MAX_TIME_MAX = 4095;
