// The world clock as the timed events see it. Without a current world the
// clock stands at 0; a world not yet initialised (FPS 0) counts as the
// slowest valid rate, 1 frame per second, so step counts never divide by 0.
#pragma once
#include <cstdint>

#include "World.h"
#include "kglob.h"

namespace eventclock {

inline uint32_t Now()
{
    return KGlob.World ? KGlob.World->Now : 0;
}
inline uint32_t Fps()
{
    return KGlob.World && KGlob.World->FPS ? KGlob.World->FPS : 1;
}

} // namespace eventclock
