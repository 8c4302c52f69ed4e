// The board's host in tests and fuzz runs: the books a settings image would
// hold, in one plain object the test sets and reads, and a count of what the
// board told its host.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>

#include "cabkit.h"

struct CabTestBooks {
    uint16_t Credits;
    uint32_t CoinCreditsCurrent;
    uint32_t CoinCreditsLifetime;
    float CoinCountCurrent[CAB_CHANNELS];
    float CoinCountLifetime[CAB_CHANNELS];
    uint8_t ChannelCoins[CAB_CHANNELS];
    uint8_t ChannelCredits[CAB_CHANNELS];
    uint8_t ChannelMeterPulses[CAB_CHANNELS];
    uint32_t TournamentMeter;
};

inline CabTestBooks Books;
// Times the board said a coin changed the books, and the last partial-credit
// time it gave.
inline std::atomic<unsigned> BooksChanged{0};
inline std::atomic<uint32_t> HostPartialCreditTime{0};

// Empties the books and hands them to the board. Call while the heartbeat is
// stopped.
inline void UseTestBooks()
{
    static const CabHost host{&Books.Credits, &Books.CoinCreditsCurrent, &Books.CoinCreditsLifetime,
        Books.CoinCountCurrent, Books.CoinCountLifetime, Books.ChannelCoins, Books.ChannelCredits,
        Books.ChannelMeterPulses, &Books.TournamentMeter, [] { BooksChanged++; },
        [](uint32_t ms) { HostPartialCreditTime = ms; }};
    memset(&Books, 0, sizeof Books);
    BooksChanged = 0;
    HostPartialCreditTime = 0;
    CabSetHost(&host);
}
