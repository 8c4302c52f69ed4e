// The toolkit's millisecond clock: the system timer, steadily rising and
// wrapping at 2^32. Tests put a clock of their own in its place.
#pragma once
#include <cstdint>

uint32_t ToolkitClock();
// Null restores the system timer.
void ToolkitSetClock(uint32_t (*clock)());
