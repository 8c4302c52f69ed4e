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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "NVRAMImage.h"
#include "kglob.h"

namespace testsupport {

// The globals object's embedded objects (System, Mouse, Video, Phrases,
// TournamentPhrases), which keep their own state: where each lies in the
// object and how long it is. The kept parts are named, not the plain
// fields: a field added anywhere, in any order, is zeroed without a change
// here. A new embedded object (a member whose construction writes anything)
// must join the list; CoreGlobalsResetTest builds a fresh object and fails
// when construction writes a byte outside these.
struct EmbeddedObject {
    const char* name;
    size_t offset, size;
};
template <typename T> EmbeddedObject Embedded(const char* name, const T& member)
{
    const char* const base = reinterpret_cast<const char*>(&KGlob);
    return {name, static_cast<size_t>(reinterpret_cast<const char*>(&member) - base), sizeof member};
}
inline std::vector<EmbeddedObject> EmbeddedObjects()
{
    std::vector<EmbeddedObject> kept
        = {Embedded("System", KGlob.System), Embedded("Mouse", KGlob.Mouse), Embedded("Video", KGlob.Video),
            Embedded("Phrases", KGlob.Phrases), Embedded("TournamentPhrases", KGlob.TournamentPhrases)};
    std::sort(
        kept.begin(), kept.end(), [](const EmbeddedObject& a, const EmbeddedObject& b) { return a.offset < b.offset; });
    return kept;
}

// Zeroes every byte of the globals object that lies outside its embedded
// objects.
inline void ZeroPlainGlobals()
{
    char* const base = reinterpret_cast<char*>(&KGlob);
    size_t at = 0;
    for (const EmbeddedObject& part : EmbeddedObjects()) {
        if (part.offset > at) std::memset(base + at, 0, part.offset - at);
        at = std::max(at, part.offset + part.size);
    }
    if (sizeof KGlob > at) std::memset(base + at, 0, sizeof KGlob - at);
}

// One core global outside the globals object, as the reset sees it.
struct CoreGlobal {
    const char* name;
    void* at;
    size_t size;
};

// The core's globals that live beside the globals object (declared in
// kglob.h and NVRAMImage.h) and that the reset zeroes, as a process starts
// them. CoreGlobalsResetTest reads those headers: a global declared there
// that is in neither this list nor KeptCoreGlobals fails it.
#define KORBA_CORE_GLOBAL(g)                                                                                           \
    CoreGlobal                                                                                                         \
    {                                                                                                                  \
#g, &(g), sizeof(g)                                                                                            \
    }
inline const std::vector<CoreGlobal>& ZeroedCoreGlobals()
{
    static const std::vector<CoreGlobal> globals = {
        KORBA_CORE_GLOBAL(NVRAMData),
        KORBA_CORE_GLOBAL(PlrScore),
        KORBA_CORE_GLOBAL(BonusPlay),
        KORBA_CORE_GLOBAL(PlrCat),
        KORBA_CORE_GLOBAL(PlayGame),
        KORBA_CORE_GLOBAL(ActiveGame),
        KORBA_CORE_GLOBAL(Ralvo_meter_on_cnt),
    };
    return globals;
}
#undef KORBA_CORE_GLOBAL

// The core's globals the reset leaves as they are, and why.
struct KeptCoreGlobal {
    const char* name;
    const char* why;
};
inline const std::vector<KeptCoreGlobal>& KeptCoreGlobals()
{
    static const std::vector<KeptCoreGlobal> kept = {
        {"KGlob", "zeroed field by field around its embedded objects (ZeroPlainGlobals)"},
        {"Dashes", "a fixed text of ten blanks, never zero"},
        {"FileLoc", "the picture folder a fixture sets for its whole life (MenuRoot) and clears itself"},
        {"textSystem", "points at a text engine its maker owns and takes back"},
    };
    return kept;
}

// A part of the core's globals that a reset leaves as it was: a fixture that
// built a game table or set a game up once names what it keeps
// (`KORBA_KEEP(KGlob.Games)`), and everything else starts again from zero.
struct KeptPart {
    const char* name;
    void* at;
    size_t size;
};
#define KORBA_KEEP(part)                                                                                               \
    ::testsupport::KeptPart                                                                                            \
    {                                                                                                                  \
#part, &(part), sizeof(part)                                                                                   \
    }

// The global a kept part lies in, or null when it lies in none the reset
// zeroes: keeping memory the reset never touches would promise something it
// does not do, and a part that strays past its global's end would keep bytes
// of a neighbour.
inline const char* GlobalHolding(const KeptPart& part)
{
    const char* const at = static_cast<const char*>(part.at);
    auto holds = [&](const void* start, size_t size) {
        const char* const s = static_cast<const char*>(start);
        return part.size > 0 && at >= s && at + part.size <= s + size;
    };
    if (holds(&KGlob, sizeof KGlob)) return "KGlob";
    for (const CoreGlobal& g : ZeroedCoreGlobals())
        if (holds(g.at, g.size)) return g.name;
    return nullptr;
}

// Zeroes the core's globals as a process starts them, but the parts kept.
inline void ResetCoreGlobals(std::initializer_list<KeptPart> keep = {})
{
    std::vector<std::vector<char>> saved;
    for (const KeptPart& part : keep) {
        if (!GlobalHolding(part)) {
            std::fprintf(stderr, "ResetCoreGlobals: %s is not a part of a core global the reset zeroes\n", part.name);
            std::abort();
        }
        const char* const at = static_cast<const char*>(part.at);
        saved.emplace_back(at, at + part.size);
    }
    ZeroPlainGlobals();
    for (const CoreGlobal& g : ZeroedCoreGlobals()) std::memset(g.at, 0, g.size);
    auto bytes = saved.begin();
    for (const KeptPart& part : keep) std::memcpy(part.at, (bytes++)->data(), part.size);
}

class CoreGlobalsGuard {
public:
    CoreGlobalsGuard() { ResetCoreGlobals(); }
    ~CoreGlobalsGuard() { ResetCoreGlobals(); }
    CoreGlobalsGuard(const CoreGlobalsGuard&) = delete;
    CoreGlobalsGuard& operator=(const CoreGlobalsGuard&) = delete;
};

} // namespace testsupport
