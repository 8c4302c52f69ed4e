// libcabkit: the cabinet's I/O board — coin inputs, coin lockouts, meters,
// partial credits, card swipes, the setup/calibrate inputs and DIP switches,
// and the heartbeat that drives them.
//
// This build simulates a USB I/O board. Its inputs arrive as text lines on a
// control FIFO, MachinePath("/var/config/cabkit.ctl") (made with mode 0600
// by io_setup_heartbeat when missing; tools/cabctl writes one line):
//
//   coin N          a coin on channel N (0..5)
//   jam N           coin-jam flag: 0 clears, 1..255 sets GlobalJamFlag to N
//   setup 0|1       the cabinet's setup input     (IO[2] bit 0, input 1)
//   calibrate 0|1   the cabinet's calibrate input (IO[2] bit 1, input 2)
//   input N 0|1     cabinet input N (1..8): 1..6 in IO[2] bits 0..5,
//                   7 and 8 in IO[1] bits 0..1
//   dip B V         DIP switch bank B (1 or 2) reads V (0..255; 0x.. allowed)
//                   in IO[8] or IO[9]
//   card DATA       a card swipe; DATA is the track text, up to
//                   CAB_SWIPE_MAX bytes, taken as it stands
//
// A line with an unknown first word is reported once per word on stderr and
// ignored; a known word with bad arguments is reported and ignored, at most
// CAB_INVALID_LINE_MESSAGES_PER_SECOND of them a second: the rest are
// counted in one line ("cabkit: K more invalid control lines ignored
// without a message") as the second ends or the heartbeat stops.
//
// Outputs are recorded, one line per event, in
// MachinePath("/var/config/cabkit.log"):
//   "meter N +k"        meter N (1 coin meter, 2 tournament meter) advanced
//                       by k pulses
//   "lockout mask M"    the coin lockouts changed; bit 0 set = lockout 1
//                       closed (coins refused), bit 1 = lockout 2
//   "coin N refused"    a coin bounced off a closed lockout or an unused
//                       channel (the mechanism returns it; nothing is lost)
//   "coins refused +K"  K more coins bounced than got a line of their own:
//                       a few refused coins a beat and a bounded number a
//                       second are logged one by one, the rest summed up
//                       once a second
//   "coin N not credited" a coin taken while acceptance is off and the I/O
//                       test holds the lockouts open: it only shows on its
//                       switch
//   "input N pressed"   a coin closed its switch, cabinet input N (one line
//                       per press, written as the input is set)
//
// Choices this library makes where the machine leaves them open:
// - Credits: channel c gives ChannelCredits[c] credits for every
//   ChannelCoins[c] coins. A coin adds ChannelCredits/ChannelCoins of a
//   credit to one pool shared by all channels; whole credits go straight to
//   the host's credit counter (and to the coin books), the rest are the
//   partial credits. A channel is in use when coins, credits and meter pulses are
//   all non-zero. A weight change keeps the partial credits, rounded down to
//   the new unit.
// - Meter: after ChannelCoins[c] coins on channel c exactly
//   ChannelMeterPulses[c] pulses have gone to meter 1, spread evenly.
//   Tournament credits the host counts up in its tournament meter count
//   (CabHost::tournamentMeter, when it has one) go to meter 2.
// - Coin switches: a coin that passes the lockouts closes its channel's
//   switch, cabinet input c + 3 for channel c (the factory coin mapping),
//   for CAB_COIN_SWITCH_MS, then the switch stays open as long before the
//   next coin of that channel closes it: one press per coin.
// - Lockouts: lockout 1 guards channels 0..2, lockout 2 channels 3..5.
//   Unless TestLockout holds them, both close while CoinEnable is 0 or the
//   credit counter is within 256 of 65,535 (at once, on the coin that takes
//   it there, even inside a burst), so a coin is never taken that could not
//   be credited. Whole credits that still do not fit (lockouts
//   held open through TestLockout) wait in the library and are paid as soon
//   as the counter has room; the counter never wraps.
// - The heartbeat is a thread of this library. With port access it wakes
//   every CAB_HEARTBEAT_MS; otherwise it wakes when a control line arrives
//   and every CAB_IDLE_BEAT_MS for the outputs and credits held back by a
//   full counter. It keeps running across the host's remove_timer /
//   install_timer, and io_setup_heartbeat is harmless when it already runs.
// - FoundUSB() is true: every output goes through USBDoIO. Only a build
//   configured with KORBA_REAL_IOPORTS has port access: there the board is
//   the parallel one on ports 0x228..0x22D (layout in PortBoard.h),
//   FoundUSB() is false, the heartbeat reads the ports and drives 0x22C
//   under In_IO, and the FIFO still takes its lines.
//
// Threads: the heartbeat changes the host's credit counter, the coin books,
// GlobalJamFlag, CoinsBuffered, IO and the board's swipe from its own
// thread. Code elsewhere that changes the credit counter must either call
// CabTakeCredits / CabAddCredits, or hold CabCreditsGuard (or
// CabCreditsLock/Unlock) around its read-modify-write — including a reload
// of the whole image — or a coin arriving meanwhile is lost.
#pragma once
#include <atomic>
#include <cstdint>

enum : int {
    CAB_CHANNELS = 6,
    CAB_SWIPE_MAX = 255,
    CAB_HEARTBEAT_MS = 10,
    CAB_IDLE_BEAT_MS = 100,
    CAB_COIN_SWITCH_MS = 100,
    // Coins of one channel waiting to show on its switch, at most.
    CAB_COIN_SWITCH_QUEUE = 16,
    // Error lines about invalid control lines, at most, each second.
    CAB_INVALID_LINE_MESSAGES_PER_SECOND = 10,
    // "coin N refused" log lines, at most, each second and each beat; the
    // rest are summarised.
    CAB_REFUSED_COIN_LINES_PER_SECOND = 1000,
    CAB_REFUSED_COIN_LINES_PER_BEAT = 8,
};

// The I/O board. The host makes one and deletes it;
// swipes arriving while no board object exists are dropped with a message.
// Only one board object may exist at a time.
class USBIO {
public:
    USBIO();
    ~USBIO();
    USBIO(const USBIO&) = delete;
    USBIO& operator=(const USBIO&) = delete;

    // True: the board is the USB board (always, in the simulated build).
    bool FoundUSB();
    // One output cycle: meter1/meter2 non-zero pulse meter 1 / meter 2 once;
    // lock1/lock2 are the two coin lockouts, 1 = coins refused. The caller
    // claims In_USB_IO around the call when it shares outputs with the
    // heartbeat.
    void USBDoIO(unsigned char meter1, unsigned char meter2, unsigned char lock1, unsigned char lock2);
    // Takes the waiting swipe (keep != 0 leaves it waiting): copies it into
    // CardSwipeData (NUL-terminated), sets CardSwipeLength and returns
    // CardSwipeData. With no swipe waiting the length is 0 and the text empty.
    // The buffer stays valid until the next call; main thread only.
    char* GetCardSwipeData(int keep);
    // Drops a waiting swipe.
    void ClearCardSwipeData();

    // Non-zero while a swipe waits to be fetched.
    std::atomic<unsigned char> CardSwipeWaiting;
    // The last fetched swipe.
    int CardSwipeLength;
    char CardSwipeData[CAB_SWIPE_MAX + 1];
};

// What the board keeps in its host's settings image and what it tells the
// host: the host hands it over once, before the heartbeat starts (the core
// library does so as it loads), and keeps it and everything it points at
// alive for as long as the board may run. The board never learns more of
// its host than this. Until a host is given the board counts into a store of
// its own, all zero, and tells nobody.
struct CabHost {
    // The credit counter: the board changes it only in single atomic steps,
    // under the credit lock.
    uint16_t* credits;
    // The coin books, changed under the credit lock: credits paid by coins,
    // and coins taken on each of the CAB_CHANNELS channels.
    uint32_t* coinCreditsCurrent;
    uint32_t* coinCreditsLifetime;
    float* coinCountCurrent;
    float* coinCountLifetime;
    // The channel settings SetupCreditPulseWeights reads, CAB_CHANNELS each.
    const uint8_t* channelCoins;
    const uint8_t* channelCredits;
    const uint8_t* channelMeterPulses;
    // Tournament credits waiting to go to meter 2; each beat takes it to 0
    // in one atomic step. Null: the host has none.
    uint32_t* tournamentMeter;
    // Called under the credit lock, from the heartbeat, when a coin changed
    // the books or credits held back by a full counter were paid, so the
    // host saves its image. Null: nobody to tell.
    void (*imageChanged)();
    // Called with CabPartialCreditTime() whenever it changes. Null: nobody.
    void (*partialCreditTime)(uint32_t ms);
};
// Hands the board its host (null: back to the board's own store). Call it
// while the heartbeat is stopped.
void CabSetHost(const CabHost* host);

// Reads the host's coin channel settings (coins, credits, meter pulses)
// as they stand and recomputes the credit and pulse weights.
void SetupCreditPulseWeights();
// Drops the partial credits (whole credits already counted are kept).
void ClearPartialCredits();
// Starts the heartbeat: makes the control FIFO when missing, then reads it
// and drives the outputs (see above). Does nothing when running.
void io_setup_heartbeat();
// Stops the heartbeat and waits for it; harmless when it is not running.
void io_remove_heartbeat();
// The coin-jam task: the touch reader calls it with GlobalJamFlag while the
// flag is set. Reports the jam on stderr once per jam.
void CoinJamTaskP(int jam);

// Charging without losing a coin. Both take the credit lock.
// Takes cost credits from the credit counter; when fewer are there the
// counter becomes 0. Returns the credits actually taken.
unsigned CabTakeCredits(unsigned cost);
// Adds credits, never past 65,535. Returns the credits actually added.
unsigned CabAddCredits(unsigned credits);
// The credit counter as it stands, read in one atomic step; takes no lock.
unsigned CabCredits();
// The credit lock for longer read-modify-writes of the credit counter. Not
// recursive: do not call CabTakeCredits/CabAddCredits/SetupCreditPulseWeights
// /ClearPartialCredits while holding it. Hold it briefly: coins wait.
void CabCreditsLock();
void CabCreditsUnlock();
class CabCreditsGuard {
public:
    CabCreditsGuard() { CabCreditsLock(); }
    ~CabCreditsGuard() { CabCreditsUnlock(); }
    CabCreditsGuard(const CabCreditsGuard&) = delete;
    CabCreditsGuard& operator=(const CabCreditsGuard&) = delete;
};

// Milliseconds of SystemTimer() at the last partial-credit change,
// 0xEFFFFFFF before any. The host hears of each change through
// CabHost::partialCreditTime.
uint32_t CabPartialCreditTime();

// Non-zero while a coin jam lasts (the value given with "jam").
extern std::atomic<int> GlobalJamFlag;
// Coins accepted and not yet sounded; the touch reader sounds one and takes
// one off (CoinsBuffered--).
extern std::atomic<int> CoinsBuffered;
// Busy words: non-zero while one side writes the port / calls USBDoIO. A
// caller waits for 0, sets -1, acts, sets 0; the heartbeat skips its output
// cycle while the word is taken.
extern std::atomic<int> In_IO;
extern std::atomic<int> In_USB_IO;
// While TestLockout is 1 the heartbeat leaves the lockouts as the caller's
// USBDoIO set them; TestLockoutVal is the caller's lockout value.
extern std::atomic<int> TestLockout;
extern std::atomic<int> TestLockoutVal;
// Coins are accepted only while this is non-zero (starts at 1).
extern std::atomic<int> CoinEnable;
// The cabinet state bytes, kept current by the heartbeat: IO[1] bits 0-1
// inputs 7-8, IO[2] bits 0-5 inputs 1-6 (bit 0 setup, bit 1 calibrate),
// IO[8] DIP bank 1, IO[9] DIP bank 2 (switch 1 in bit 7). Read freely.
extern std::atomic<unsigned char> IO[10];
