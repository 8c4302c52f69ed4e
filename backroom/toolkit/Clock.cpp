/*
 * Reads the time through a replaceable function pointer, falling back to SystemTimer.
 */
#include "Clock.h"

#include "hostkit.h"

namespace {
uint32_t (*gClock)() = nullptr;
}

uint32_t ToolkitClock()
{
    return gClock ? gClock() : SystemTimer();
}

void ToolkitSetClock(uint32_t (*clock)())
{
    gClock = clock;
}
