// Writes phrase tables in the dBase III form the core's translator reads:
// every column 100 characters wide except the last, which is 10.
#pragma once
#include <string>
#include <vector>

struct PhraseTable {
    std::vector<std::string> titles;            // column 0 is the phrase looked up
    std::vector<std::vector<std::string>> rows; // one cell per column
};

// True when the whole file was written.
bool WritePhraseTable(const std::string& path, const PhraseTable& table);
// The same bytes, for callers that want them in memory.
std::string PhraseTableBytes(const PhraseTable& table);
