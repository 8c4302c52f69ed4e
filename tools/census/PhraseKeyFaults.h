// A phrase key the player reads as it stands: the program's text check
// says so of a text on show that is a key of a phrase table with no entry
// in the language current ("text untranslated "CAT1" ... with no entry in
// ENGLISH screen gamemenu"), and the census fails on it.
#pragma once

#include <string>
#include <vector>

namespace census {

inline std::string PhraseKeyFaults(const std::vector<std::string>& texts)
{
    std::string faults;
    for (const std::string& t : texts)
        if (t.rfind("text untranslated ", 0) == 0) faults += "  " + t + "\n";
    return faults;
}

} // namespace census
