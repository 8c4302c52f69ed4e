#include "CoinCounter.h"

static uint64_t Gcd(uint64_t a, uint64_t b)
{
    while (b) {
        uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

CoinCounter::CoinCounter() : unit_(1), pool_(0), held_(0), weight_(), coins_(), pulses_(), sinceGroup_()
{
}

void CoinCounter::SetChannels(
    const uint8_t coins[CHANNELS], const uint8_t credits[CHANNELS], const uint8_t pulses[CHANNELS])
{
    // Six divisors of at most 255 keep the unit below 255^6 < 2^49, and a
    // weight (credits * unit / coins) below 2^57: no overflow in 64 bits.
    uint64_t unit = 1;
    for (int c = 0; c < CHANNELS; c++)
        if (coins[c] && credits[c] && pulses[c]) unit = unit / Gcd(unit, coins[c]) * coins[c];

    unsigned __int128 rescaled = (unsigned __int128)pool_ * unit / unit_;
    pool_ = (uint64_t)rescaled;
    unit_ = unit;
    for (int c = 0; c < CHANNELS; c++) {
        bool used = coins[c] && credits[c] && pulses[c];
        coins_[c] = used ? coins[c] : 0;
        pulses_[c] = used ? pulses[c] : 0;
        weight_[c] = used ? credits[c] * (unit / coins[c]) : 0;
        sinceGroup_[c] = 0;
    }
}

bool CoinCounter::InUse(int channel) const
{
    return channel >= 0 && channel < CHANNELS && coins_[channel] != 0;
}

CoinCounter::CoinResult CoinCounter::AddCoin(int channel)
{
    CoinResult r = {false, 0, 0};
    if (!InUse(channel)) return r;
    r.accepted = true;
    pool_ += weight_[channel];
    r.credits = (unsigned)(pool_ / unit_);
    pool_ %= unit_;

    // Pulses due after n coins of a group are floor(n * pulses / coins), so a
    // full group sends exactly the configured pulses however they divide.
    unsigned n = sinceGroup_[channel];
    unsigned c = coins_[channel], p = pulses_[channel];
    r.pulses = (n + 1) * p / c - n * p / c;
    sinceGroup_[channel] = (uint8_t)((n + 1) % c);
    return r;
}

void CoinCounter::Hold(unsigned credits)
{
    held_ = credits > UINT32_MAX - held_ ? UINT32_MAX : held_ + credits;
}

unsigned CoinCounter::TakeHeld(unsigned room)
{
    unsigned n = held_ < room ? held_ : room;
    held_ -= n;
    return n;
}

void CoinCounter::ClearPartial()
{
    pool_ = 0;
}
