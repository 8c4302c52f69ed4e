// A clean slate of the core's globals for each test. The globals are
// process-wide, so whatever one test leaves in them the next one inherits;
// a guard puts them back to the state a process starts with (zero, as the
// globals object promises for everything but its embedded objects) when it
// is made and again when it goes.
//
// Header-only: a test program that includes it links the core's parts that
// define these globals (core and settings).
#pragma once
#include <algorithm>
#include <cstring>
#include <utility>

#include "NVRAMImage.h"
#include "kglob.h"

namespace testsupport {

// Zeroes every byte of the globals object that lies outside its embedded
// objects (System, Mouse, Video, Phrases, TournamentPhrases), which keep
// their own state. The kept parts are named, not the plain fields: a field
// added anywhere, in any order, is zeroed without a change here. Only a new
// embedded object (a member with its own constructor) must join the list.
inline void ZeroPlainGlobals()
{
    char* const base = reinterpret_cast<char*>(&KGlob);
    std::pair<size_t, size_t> kept[] = {
        {reinterpret_cast<char*>(&KGlob.System) - base, sizeof KGlob.System},
        {reinterpret_cast<char*>(&KGlob.Mouse) - base, sizeof KGlob.Mouse},
        {reinterpret_cast<char*>(&KGlob.Video) - base, sizeof KGlob.Video},
        {reinterpret_cast<char*>(&KGlob.Phrases) - base, sizeof KGlob.Phrases},
        {reinterpret_cast<char*>(&KGlob.TournamentPhrases) - base, sizeof KGlob.TournamentPhrases},
    };
    std::sort(std::begin(kept), std::end(kept));
    size_t at = 0;
    for (const auto& part : kept) {
        if (part.first > at) std::memset(base + at, 0, part.first - at);
        at = std::max(at, part.first + part.second);
    }
    if (sizeof KGlob > at) std::memset(base + at, 0, sizeof KGlob - at);
}

inline void ResetCoreGlobals()
{
    ZeroPlainGlobals();
    std::memset(&NVRAMData, 0, sizeof NVRAMData);
    std::memset(PlrScore, 0, sizeof PlrScore);
    std::memset(PlrCat, 0, sizeof PlrCat);
    std::memset(ActiveGame, 0, sizeof ActiveGame);
    BonusPlay = 0;
    PlayGame = 0;
}

class CoreGlobalsGuard {
public:
    CoreGlobalsGuard() { ResetCoreGlobals(); }
    ~CoreGlobalsGuard() { ResetCoreGlobals(); }
    CoreGlobalsGuard(const CoreGlobalsGuard&) = delete;
    CoreGlobalsGuard& operator=(const CoreGlobalsGuard&) = delete;
};

} // namespace testsupport
