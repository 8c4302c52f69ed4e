// A clean slate of the core's globals for each test. The globals are
// process-wide, so whatever one test leaves in them the next one inherits;
// a guard puts them back to the state a process starts with (zero, as the
// globals object promises for everything but its embedded objects) when it
// is made and again when it goes.
//
// Header-only: a test program that includes it links the core's parts that
// define these globals (core and settings).
#pragma once
#include <cstring>

#include "NVRAMImage.h"
#include "kglob.h"

namespace testsupport {

inline void ResetCoreGlobals()
{
    // The embedded objects (System, Mouse, Video, Phrases,
    // TournamentPhrases) keep their own state; the plain fields around them
    // are zeroed in the three runs their declaration order lays them out in.
    KGlob.CalibrateOnStart = 0;
    KGlob.DDC = nullptr;
    char* const middle = reinterpret_cast<char*>(&KGlob.MotherboardType);
    std::memset(middle, 0, static_cast<size_t>(reinterpret_cast<char*>(&KGlob.DialInDefault + 1) - middle));
    char* const tail = reinterpret_cast<char*>(&KGlob.MenuStarted);
    std::memset(tail, 0, static_cast<size_t>(reinterpret_cast<char*>(&KGlob.GraphicsResult + 1) - tail));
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
