// The I/O test: the eight cabinet inputs with press counts, the two DIP
// switch banks, and the coin lockouts and coin meter driven by hand. For its
// whole life the test holds the lockouts (TestLockout) and keeps coins out
// (CoinEnable 0); at its end both go back and the lockouts follow the
// credits again.
#pragma once
#include <atomic>
#include <cstdint>

#include "MenuSystem.h"

class DGM_IOTest : public MenuSystem {
public:
    DGM_IOTest(KorbaGlobals* globals, MenuSystem* parent);
    ~DGM_IOTest() override;
    int Run() override;

    uint32_t InputCount(int k) const { return k >= 0 && k < 8 ? mInputCounts[k] : 0; }
    int IsLockedOut() const { return mLockedOut; }
    // How long an output waits for the heartbeat to let go of a busy word.
    static constexpr uint32_t BUSY_WAIT_MS = 500;

protected:
    void Open() override;

private:
    // One pass of the test's loop: sounds and display for what changed.
    void PollInputs();
    void UpdateInputState();
    void UpdateDipSwitches(int banks);
    void OpenLockoutState();
    void PerformCoinLockout();
    void IncrementCoinMeter();
    void RestoreLockoutState();
    // The lockout output of OpenLockoutState and PerformCoinLockout.
    void WriteLockouts();
    void ShowLockout();

    uint32_t mInputCounts[8] = {};
    uint32_t mPrevByte2 = 0;
    uint32_t mPrevByte1 = 0;
    int mLockedOut = 0;
    uint32_t mPrevDip1 = 0;
    uint32_t mPrevDip2 = 0;
    uint8_t mPortOutput = 0;
};

// Takes a busy word (0 -> -1) for as long as the object lives, waiting at
// most BUSY_WAIT_MS for the other side to let go; Held() is false when the
// wait ran out, and nothing may then be written.
class BusyWordClaim {
public:
    BusyWordClaim(std::atomic<int>& word, uint32_t waitMs);
    ~BusyWordClaim();
    BusyWordClaim(const BusyWordClaim&) = delete;
    BusyWordClaim& operator=(const BusyWordClaim&) = delete;
    bool Held() const { return mHeld; }

private:
    std::atomic<int>& mWord;
    bool mHeld = false;
};
