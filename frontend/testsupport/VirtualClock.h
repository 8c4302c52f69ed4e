// A world clock for front-end tests that moves only when the frame loop
// waits: every wait ends at once (a wait of nothing still moves it on, so a
// loop that waits for time to pass cannot spin), and a test of many frames
// takes no real time. Set as the world's timer and delay before
// MenuWorld::SetUp().
#pragma once
#include <cstdint>

namespace menu_test {

inline uint32_t vclock = 100000;

inline uint32_t VirtualTimer()
{
    return vclock;
}

inline void VirtualDelay(uint32_t ms)
{
    vclock += ms ? ms : 1;
}

} // namespace menu_test
