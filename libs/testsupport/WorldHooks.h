// A clean slate for tests that run a world: the core's globals (see
// CoreGlobals.h) and the world's hooks, which are process-wide too. A test
// that puts in its own timer, delay, pointer buttons or touch sample, or
// turns clicks off, would otherwise hand them to the next test, whose world
// would then run on a clock nobody winds.
//
// Header-only: a test program that includes it links the core's sprites
// part besides what CoreGlobals.h needs.
#pragma once
#include "CoreGlobals.h"
#include "Sprite.h"
#include "World.h"

namespace testsupport {

inline void ResetWorldHooks()
{
    WorldSetTimer(nullptr);
    WorldSetDelay(nullptr);
    WorldSetPointerButtons(nullptr);
    WorldSetTouchSample(nullptr);
    Sprite::ClicksEnabled = 1;
    CORSprite = nullptr;
}

// A fixture member: made before the fixture's SetUp, gone after its
// TearDown, so hooks a fixture sets in SetUp stay in force for the test.
class WorldGlobalsGuard {
public:
    WorldGlobalsGuard() { Reset(); }
    ~WorldGlobalsGuard() { Reset(); }
    WorldGlobalsGuard(const WorldGlobalsGuard&) = delete;
    WorldGlobalsGuard& operator=(const WorldGlobalsGuard&) = delete;

private:
    static void Reset()
    {
        ResetCoreGlobals();
        ResetWorldHooks();
    }
};

} // namespace testsupport
