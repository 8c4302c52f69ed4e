// High-score tables for tests: full ones with recognisable entries, and the
// check for a cleared one.
#pragma once
#include <cstdio>
#include <cstring>

#include "NVRAMImage.h"

namespace hiscore_test {

// Entry i: name "P<tag>-<i>", score 5000 - i, a date.
inline void FillTable(HScores* table, int tag)
{
    for (int i = 0; i < HISCORE_ENTRIES; ++i) {
        std::memset(&table[i], 0, sizeof table[i]);
        std::snprintf(table[i].Name, sizeof table[i].Name, "P%d-%d", tag % 10000, i % 10);
        table[i].Score = 5000 - i;
        table[i].Date = 1700000000 + i;
        table[i].LangIndex = 1;
    }
}

// Every entry zero bytes but for the name "QUORVATIX".
inline bool IsCleared(const HScores* table)
{
    for (int i = 0; i < HISCORE_ENTRIES; ++i) {
        HScores expected;
        std::memset(&expected, 0, sizeof expected);
        std::strcpy(expected.Name, "QUORVATIX");
        if (std::memcmp(&expected, &table[i], sizeof expected) != 0) return false;
    }
    return true;
}

} // namespace hiscore_test
