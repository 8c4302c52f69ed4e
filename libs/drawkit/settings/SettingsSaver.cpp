// Keeps the settings file up with the image wherever the machine is: in the
// front end's menus, in a game module, in the operator plug-ins or the quick
// menu. Each of them runs world frames, and a frame saves a changed image on
// the main thread, between whole steps of whatever changed it. A coin is
// saved by the watcher thread as soon as the board tells of it, without
// waiting for a frame (the main thread may run none for a while: a long
// call, a routine that blocks, a module that draws on its own): the money
// fields (credit counter, coin and added credit books, changed only under
// the credit lock) laid over the image last saved, so the disk never gets
// half of a change the main thread is still making.
//
// The watcher sleeps until it is told (NVSaveWatchPoke: the board, the
// jukebox and the card reader, as they mark the image changed) and looks
// once a second besides, for money changed by someone who told nobody: an
// idle machine is not woken dozens of times a second to compare an image
// that has not changed.
#include "NVRAMImage.h"
#include "SettingsSave.h"

#include "cabkit.h"
#include "OwnThreads.h"
#include "hostkit.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

// A frame saves at most this often, so an image that changes every frame
// does not wear the disk; a change waits at most this long and a frame.
constexpr uint32_t kFrameSaveGapMs = 40;
// Untold, the watcher still looks this often for unsaved money.
constexpr int kIdleLookMs = 1000;
std::atomic<int> IdleLookMs{kIdleLookMs};

struct Span {
    size_t offset, size;
};
// The credit counter, the coin and added credit books, the coin counts:
// what the board and the operator's credit adding change together, under
// the credit lock.
const Span kMoney[] = {
    {offsetof(NVRAMImage, Credits), sizeof(uint16_t)},
    {offsetof(NVRAMImage, CoinCreditsCurrent), 4 * sizeof(uint32_t)},
    {offsetof(NVRAMImage, CoinCountCurrent), 12 * sizeof(float)},
};
static_assert(offsetof(NVRAMImage, AddedCreditsLifetime) == offsetof(NVRAMImage, CoinCreditsCurrent) + 12,
    "the coin and added credit books side by side");
static_assert(offsetof(NVRAMImage, CoinCountLifetime) == offsetof(NVRAMImage, CoinCountCurrent) + 24,
    "the coin counts side by side");

std::atomic<bool> Running{false};
// Never destroyed: a process that ends without velaend must neither abort on
// a thread object still joinable nor wait at exit on a condition the
// watcher still waits on.
std::thread* Watcher = nullptr;
std::mutex& WakeLock = *new std::mutex;
std::condition_variable& Wake = *new std::condition_variable;
bool StopAsked = false;
// Set by NVSaveWatchPoke, cleared as the watcher wakes; under WakeLock, so a
// poke made between the watcher's look and its sleep is never lost.
bool Poked = false;
// Each time the watcher's sleep ends (told, its look due, a stop, or for
// nothing), counted by the watcher itself: the scheduler's switches of the
// thread are no measure of it on a loaded host.
std::atomic<uint64_t> Wakes{0};

const uint8_t* Live()
{
    return reinterpret_cast<const uint8_t*>(&NVRAMData);
}

// Saves the money fields that differ from the last save, laid over the image
// last saved. Only the money fields are compared: a look that finds nothing
// copies nothing. Save lock held.
void SaveUnsavedMoney()
{
    static uint8_t base[NVRAM_IMAGE_SIZE];
    const uint8_t* saved = settingssave::LastSavedImageInPlace();
    if (!saved) return;
    {
        CabCreditsGuard credits;
        if (!settingssave::MoneyDiffers(Live(), saved)) return;
    }
    memcpy(base, saved, sizeof base);
    {
        CabCreditsGuard credits;
        settingssave::CarryMoney(base, Live());
    }
    settingssave::WriteImage(base);
}

void Watch()
{
    const OwnThreads::Scope own("settings-save");
    std::unique_lock<std::mutex> wake(WakeLock);
    while (!StopAsked) {
        // The condition is asked once as the sleep begins and once each
        // time it ends.
        bool asleep = false;
        Wake.wait_for(wake, std::chrono::milliseconds(IdleLookMs.load()), [&asleep] {
            if (asleep) Wakes.fetch_add(1, std::memory_order_relaxed);
            asleep = true;
            return StopAsked || Poked;
        });
        if (StopAsked) break;
        Poked = false;
        wake.unlock();
        {
            std::lock_guard<std::mutex> saving(settingssave::Lock());
            SaveUnsavedMoney();
        }
        wake.lock();
    }
}

// Saves the image when it differs from the last save; an unchanged image is
// compared in place, not copied. Save lock held.
bool SaveChangedImage()
{
    static uint8_t image[NVRAM_IMAGE_SIZE];
    const uint8_t* saved = settingssave::LastSavedImageInPlace();
    {
        CabCreditsGuard credits;
        if (saved && memcmp(Live(), saved, sizeof image) == 0) return false;
        memcpy(image, Live(), sizeof image);
    }
    return settingssave::WriteImage(image);
}

} // namespace

namespace settingssave {

bool MoneyDiffers(const uint8_t* a, const uint8_t* b)
{
    for (const Span& s : kMoney)
        if (memcmp(a + s.offset, b + s.offset, s.size) != 0) return true;
    return false;
}

void CarryMoney(uint8_t* to, const uint8_t* from)
{
    for (const Span& s : kMoney) memcpy(to + s.offset, from + s.offset, s.size);
}

void SetIdleLookMs(int ms)
{
    IdleLookMs.store(ms > 0 ? ms : kIdleLookMs);
}

uint64_t WatcherWakes()
{
    return Wakes.load(std::memory_order_relaxed);
}

} // namespace settingssave

void NVSaveWatchPoke()
{
    {
        std::lock_guard<std::mutex> wake(WakeLock);
        Poked = true;
    }
    Wake.notify_one();
}

bool NVSaveWatchRunning()
{
    return Running.load();
}

void NVSaveWatchStart()
{
    if (Running.exchange(true)) return;
    {
        std::lock_guard<std::mutex> wake(WakeLock);
        StopAsked = false;
        // Money changed before the start is looked at once at the start.
        Poked = true;
    }
    // A process that ends without velaend stops the watcher before the
    // settings part's own objects go.
    static bool stopAtExit = atexit(NVSaveWatchStop) == 0;
    (void)stopAtExit;
    Watcher = new std::thread(Watch);
}

void NVSaveWatchStop()
{
    // The machine's end may come from two threads at once (the main thread's
    // own end beside a lost display's, on the thread that met it): one
    // stops the watcher and saves, the other waits for that save and finds
    // the watch stopped.
    static std::mutex& stopping = *new std::mutex;
    std::lock_guard<std::mutex> oneStop(stopping);
    if (!Running.load()) return;
    {
        std::lock_guard<std::mutex> wake(WakeLock);
        StopAsked = true;
    }
    Wake.notify_all();
    Watcher->join();
    delete Watcher;
    Watcher = nullptr;
    {
        std::lock_guard<std::mutex> saving(settingssave::Lock());
        SaveChangedImage();
    }
    Running.store(false);
}

void NVSaveMoneyNow()
{
    if (!Running.load()) return;
    std::lock_guard<std::mutex> saving(settingssave::Lock());
    SaveUnsavedMoney();
}

bool NVSaveIfChanged()
{
    if (!Running.load()) return false;
    if (SystemTimer() - settingssave::LastSaveTime() < kFrameSaveGapMs) return false;
    std::lock_guard<std::mutex> saving(settingssave::Lock());
    return SaveChangedImage();
}
