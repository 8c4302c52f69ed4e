// The idle count of the menus: one tick per 10 s of no player activity,
// counted by an Allegro timer that runs only while the menus are shown (or,
// with KORBA_IDLE_TICKS=signal, by the SIGUSR1s a test sends).
#pragma once
#include <atomic>
#include <cstdint>

// Atomic: the timer (or the signal) counts on its own thread while the loop
// reads and clears it.
extern std::atomic<int> IdleTime;
extern volatile uint8_t cleardialogs;

void Idle_Timer();
// Restarts the idle timer and the count (every screen change, module return
// and player action counts as activity).
void ResetTimer();
// Stops the idle timer and zeroes the count.
void DisableTimer();
