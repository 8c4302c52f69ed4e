// The arithmetic of turning coins into credits and meter pulses, kept apart
// from the board's threads and files so it can be checked on its own.
//
// Channel c is worth credits/coins of a credit per coin. All channels feed
// one pool counted in units of 1/Unit() credit, where Unit() is the least
// common multiple of the coins of the channels in use, so a quarter on one
// channel and a half on another add up exactly. Not thread-safe: the board
// calls it under its credit lock.
#pragma once
#include <cstdint>

class CoinCounter {
public:
    enum { CHANNELS = 6 };

    struct CoinResult {
        bool accepted;    // false: the channel is not in use
        unsigned credits; // whole credits this coin completed
        unsigned pulses;  // meter pulses due for this coin
    };

    CoinCounter();

    // New channel settings. A channel is in use when all three are non-zero.
    // The partial credits are kept, rounded down to the new unit; the pulse
    // spreading of every channel starts afresh.
    void SetChannels(const uint8_t coins[CHANNELS], const uint8_t credits[CHANNELS], const uint8_t pulses[CHANNELS]);
    bool InUse(int channel) const;
    // One coin on the channel (0..5).
    CoinResult AddCoin(int channel);
    // Whole credits that could not be paid out (the counter was full) are
    // handed back here; TakeHeld returns them once there is room.
    void Hold(unsigned credits);
    unsigned TakeHeld(unsigned room);
    // Drops the partial credit; whole held credits stay.
    void ClearPartial();
    bool HasPartial() const { return pool_ != 0; }
    uint64_t Unit() const { return unit_; }
    // The partial credit in units of 1/Unit().
    uint64_t Partial() const { return pool_; }
    unsigned Held() const { return held_; }

private:
    uint64_t unit_;
    uint64_t pool_; // the partial credit in 1/unit_, always below unit_
    unsigned held_; // whole credits waiting for room in the counter
    uint64_t weight_[CHANNELS];
    uint8_t coins_[CHANNELS];
    uint8_t pulses_[CHANNELS];
    uint8_t sinceGroup_[CHANNELS]; // coins since the channel's last full group
};
