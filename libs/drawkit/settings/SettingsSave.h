// Inside the settings part: what the settings file and the saver that keeps
// it up with the image share.
#pragma once
#include <cstdint>
#include <mutex>

namespace settingssave {

// Held around every write of the settings file and its backup, and around
// reading what the last save wrote. Taken before the board's credit lock,
// never while holding it.
std::mutex& Lock();
// The image as this process last wrote it to the present settings file;
// false when it has written none there. Lock held.
bool LastSavedImage(uint8_t* out);
// The same image where it is kept, or null; valid while the lock is held.
const uint8_t* LastSavedImageInPlace();
// Writes `image` (a consistent snapshot) as the settings file and the
// backup. Lock held.
bool WriteImage(const uint8_t* image);
// SystemTimer() at the last save.
uint32_t LastSaveTime();

// The fields the I/O board changes from its own thread (under the credit
// lock): the credit counter and the coin books.
bool MoneyDiffers(const uint8_t* a, const uint8_t* b);
void CarryMoney(uint8_t* to, const uint8_t* from);

// How often the watcher looks untold (0: the machine's second). Tests
// stretch it, so that a save within their wait can only come from a word.
// Taken at the watcher's next sleep.
void SetIdleLookMs(int ms);
// How often the watcher's sleep has ended in this process, whatever ended
// it.
uint64_t WatcherWakes();

} // namespace settingssave

bool NVSaveWatchRunning();
