// The simulated I/O board: its shared words, the heartbeat thread, coin
// counting into the settings image, the outputs and the card reader.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "CoinCounter.h"
#include "ControlLine.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "cabkit.h"
#include "OwnThreads.h"
#include "hostkit.h"
#if KORBA_REAL_IOPORTS
#include "PortBoard.h"
#endif

std::atomic<int> GlobalJamFlag{0};
std::atomic<int> CoinsBuffered{0};
std::atomic<int> In_IO{0};
std::atomic<int> In_USB_IO{0};
std::atomic<int> TestLockout{0};
std::atomic<int> TestLockoutVal{0};
std::atomic<int> CoinEnable{1};
std::atomic<unsigned char> IO[10];

namespace {

// Where the board counts while no host has handed it its books: a process
// without the core (a tool) still gets a board that takes coins.
struct OwnStore {
    uint16_t credits = 0;
    uint32_t coinCreditsCurrent = 0, coinCreditsLifetime = 0;
    float coinCountCurrent[CAB_CHANNELS] = {}, coinCountLifetime[CAB_CHANNELS] = {};
    uint8_t channelCoins[CAB_CHANNELS] = {}, channelCredits[CAB_CHANNELS] = {}, channelMeterPulses[CAB_CHANNELS] = {};
    CabHost host{&credits, &coinCreditsCurrent, &coinCreditsLifetime, coinCountCurrent, coinCountLifetime, channelCoins,
        channelCredits, channelMeterPulses, nullptr, nullptr, nullptr};
};

const uint32_t NO_PARTIAL_CHANGE = 0xEFFFFFFF;
const unsigned CREDIT_MAX = 65535;
// Lockouts close this close to the top of the counter: one coin gives at
// most 255 credits, so an accepted coin always fits.
const unsigned CREDIT_HEADROOM = 256;

struct Board {
    OwnStore own;
    // What the host handed over; read by the heartbeat without a lock.
    std::atomic<const CabHost*> host{&own.host};

    // Guards the credit counter, the coin books and the counter below.
    std::mutex credit;
    CoinCounter counter;
    std::atomic<uint32_t> partialTime{NO_PARTIAL_CHANGE};

    // Guards the pending swipe and which board object receives it.
    std::mutex swipe;
    USBIO* board = nullptr;
    std::string pendingSwipe;

    // Guards starting and stopping the heartbeat.
    std::mutex run;
    std::condition_variable wake;
    std::thread thread;
    bool running = false;
    bool stopping = false;
    // Readable once the heartbeat is asked to stop: its idle sleep waits on
    // this and the control FIFO together.
    int stopEvent = -1;

    // Guards the lockout state and the log.
    std::mutex out;
    int loggedMask = -1;
    std::atomic<int> mask{0}; // bit 0 lockout 1 closed, bit 1 lockout 2
    bool logFailReported = false;

    // Heartbeat thread only.
    int fifo = -1;
    int fifoKeep = -1;
    CabLineSplitter splitter;
    int overlongReported = 0;
    std::set<std::string> unknownReported;
    // Messages about invalid control lines in the current second, and the
    // lines past the limit that got none.
    std::chrono::steady_clock::time_point invalidSecond{};
    unsigned invalidReported = 0;
    unsigned invalidSilenced = 0;
    // Overlong lines not yet reported, and when the last report went out.
    int overlongUnreported = 0;
    std::chrono::steady_clock::time_point overlongReportedAt{};
    // Refused coins logged line by line in the current second and in the
    // current beat, and those only counted, for the summary line.
    std::chrono::steady_clock::time_point refusedSecond{};
    unsigned refusedLogged = 0;
    unsigned refusedThisBeat = 0;
    unsigned refusedCounted = 0;
    unsigned pendingCoinPulses = 0;
    bool ports = false;
    unsigned char lastCoinBits = 0;
    int lastJamBit = 0;

    std::atomic<bool> jamReported{false};

    // The coin switches: each coin that passes an open lockout closes its
    // channel's switch for a while, one press per coin.
    std::mutex switches;
    unsigned switchQueued[CAB_CHANNELS] = {};
    bool switchClosed[CAB_CHANNELS] = {};
    std::chrono::steady_clock::time_point switchSince[CAB_CHANNELS] = {};
};

// Made once and never destroyed: the heartbeat may still run while the
// process's static objects are torn down.
Board& B()
{
    static Board* b = new Board;
    return *b;
}

const CabHost& Host()
{
    return *B().host.load();
}

uint16_t* CreditWord()
{
    return Host().credits;
}

// Both adding and taking use one atomic step on the counter, so code that
// charges with its own atomic read-modify-write is safe against coins too.
unsigned AddToCounter(unsigned n)
{
    uint16_t* w = CreditWord();
    uint16_t cur = __atomic_load_n(w, __ATOMIC_SEQ_CST);
    unsigned add;
    do {
        unsigned room = CREDIT_MAX - cur;
        add = n < room ? n : room;
    } while (!__atomic_compare_exchange_n(w, &cur, (uint16_t)(cur + add), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    return add;
}

unsigned TakeFromCounter(unsigned cost)
{
    uint16_t* w = CreditWord();
    uint16_t cur = __atomic_load_n(w, __ATOMIC_SEQ_CST);
    unsigned take;
    do {
        take = cost < cur ? cost : cur;
    } while (!__atomic_compare_exchange_n(w, &cur, (uint16_t)(cur - take), false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    return take;
}

std::string Printable(const std::string& s)
{
    std::string p = s.substr(0, 80);
    for (char& c : p)
        if ((unsigned char)c < 32 || (unsigned char)c == 127) c = '?';
    return p;
}

void LogLine(const char* fmt, ...)
{
    char line[128];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(line, sizeof line - 1, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (n > (int)sizeof line - 2) n = sizeof line - 2;
    line[n++] = '\n';

    Board& b = B();
    std::lock_guard<std::mutex> g(b.out);
    std::string path = MachinePath(machine::kCabkitLog);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool ok = fd >= 0 && write(fd, line, n) == n;
    int err = errno;
    if (fd >= 0) close(fd);
    if (!ok && !b.logFailReported) {
        fprintf(stderr, "cabkit: cannot write %s: %s\n", path.c_str(), strerror(err));
        b.logFailReported = true;
    }
}

// Records the lockouts as the board now drives them; only changes are logged.
void SetLockouts(int mask)
{
    Board& b = B();
    b.mask = mask;
    bool changed;
    {
        std::lock_guard<std::mutex> g(b.out);
        changed = mask != b.loggedMask;
        b.loggedMask = mask;
    }
    if (changed) LogLine("lockout mask %d", mask);
}

void NotePartialChange()
{
    uint32_t now = SystemTimer();
    // Never the "nothing pending" marker itself.
    if (now == NO_PARTIAL_CHANGE) now++;
    B().partialTime = now;
    if (Host().partialCreditTime) Host().partialCreditTime(now);
}

// Pays whole credits out to the counter; what does not fit waits in the
// counter object. Caller holds the credit lock.
void PayCredits(unsigned credits)
{
    Board& b = B();
    unsigned paid = AddToCounter(credits);
    if (paid < credits) b.counter.Hold(credits - paid);
    *Host().coinCreditsCurrent += paid;
    *Host().coinCreditsLifetime += paid;
}

void LoadWeightsLocked()
{
    uint8_t coins[CAB_CHANNELS], credits[CAB_CHANNELS], pulses[CAB_CHANNELS];
    const CabHost& h = Host();
    memcpy(coins, h.channelCoins, sizeof coins);
    memcpy(credits, h.channelCredits, sizeof credits);
    memcpy(pulses, h.channelMeterPulses, sizeof pulses);
    B().counter.SetChannels(coins, credits, pulses);
}

// A flood of refused coins (a jammed or hostile mechanism, a writer of the
// control FIFO) must not fill the log: each coin gets its line up to a few a
// beat and CAB_REFUSED_COIN_LINES_PER_SECOND a second; the rest are counted
// and summarised once a second.
void SummariseRefusedCoins(bool force)
{
    Board& b = B();
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - b.refusedSecond < std::chrono::seconds(1)) return;
    if (b.refusedCounted) LogLine("coins refused +%u", b.refusedCounted);
    b.refusedCounted = 0;
    b.refusedLogged = 0;
    b.refusedSecond = now;
}

void NoteRefusedCoin(int channel)
{
    Board& b = B();
    SummariseRefusedCoins(false);
    if (b.refusedLogged < CAB_REFUSED_COIN_LINES_PER_SECOND && b.refusedThisBeat < CAB_REFUSED_COIN_LINES_PER_BEAT) {
        b.refusedLogged++;
        b.refusedThisBeat++;
        LogLine("coin %d refused", channel);
        return;
    }
    b.refusedCounted++;
}

int OwnLockouts();

void SetInput(int input, int on);

// The cabinet input channel c's coin switch is wired to: inputs 3 to 8 for
// channels 0 to 5, the machine's factory coin mapping.
int CoinSwitchInput(int channel)
{
    return channel + 3;
}

// Moves the coin switches on: a closed one opens after CAB_COIN_SWITCH_MS,
// and an open one with coins waiting closes again once it has been open as
// long, so every coin is one press that a reader polling the inputs sees.
void StepCoinSwitches()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.switches);
    const auto now = std::chrono::steady_clock::now();
    const auto hold = std::chrono::milliseconds(CAB_COIN_SWITCH_MS);
    for (int c = 0; c < CAB_CHANNELS; c++) {
        if (now - b.switchSince[c] < hold) continue;
        if (b.switchClosed[c]) {
            b.switchClosed[c] = false;
            SetInput(CoinSwitchInput(c), 0);
            b.switchSince[c] = now;
        } else if (b.switchQueued[c]) {
            b.switchQueued[c]--;
            b.switchClosed[c] = true;
            SetInput(CoinSwitchInput(c), 1);
            b.switchSince[c] = now;
            // Said as it is done: a reader polling the inputs may be held
            // off for longer than a press lasts.
            LogLine("input %d pressed", CoinSwitchInput(c));
        }
    }
}

void PressCoinSwitch(int channel)
{
    {
        Board& b = B();
        std::lock_guard<std::mutex> g(b.switches);
        // No mechanism takes coins faster than its switch can show them; a
        // flood written into the FIFO is not replayed for minutes.
        if (b.switchQueued[channel] < CAB_COIN_SWITCH_QUEUE) b.switchQueued[channel]++;
    }
    StepCoinSwitches();
}

// A board that starts has its coin switches open and no coin on its way.
void ResetCoinSwitches()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.switches);
    for (int c = 0; c < CAB_CHANNELS; c++) {
        if (b.switchClosed[c]) SetInput(CoinSwitchInput(c), 0);
        b.switchClosed[c] = false;
        b.switchQueued[c] = 0;
        b.switchSince[c] = {};
    }
}

void Coin(int channel)
{
    Board& b = B();
    int lockBit = channel < 3 ? 1 : 2;
    if (b.mask & lockBit) {
        NoteRefusedCoin(channel);
        return;
    }
    // Past the lockout the coin closes its switch, as on a cabinet. With
    // acceptance off while the I/O test holds the lockouts open that is all:
    // the coin shows on the inputs and is never credited.
    if (!CoinEnable) {
        if (!TestLockout) {
            NoteRefusedCoin(channel);
            return;
        }
        PressCoinSwitch(channel);
        LogLine("coin %d not credited", channel);
        return;
    }
    CoinCounter::CoinResult r = {false, 0, 0};
    {
        std::lock_guard<std::mutex> g(b.credit);
        r = b.counter.AddCoin(channel);
        if (r.accepted) {
            const CabHost& h = Host();
            h.coinCountCurrent[channel] += 1.0f;
            h.coinCountLifetime[channel] += 1.0f;
            PayCredits(r.credits);
            NotePartialChange();
            // A coin changes the books and usually the credits: have the main loop
            // save the image, so a power cut right after a coin loses nothing.
            if (h.imageChanged) h.imageChanged();
        }
    }
    if (!r.accepted) {
        NoteRefusedCoin(channel);
        return;
    }
    PressCoinSwitch(channel);
    CoinsBuffered++;
    b.pendingCoinPulses += r.pulses;
    // A burst of coins in one beat must not run past the margin the
    // lockouts keep: they close on the coin that reaches it, not at the
    // next beat's outputs.
    if (!TestLockout && OwnLockouts() == 3 && b.mask != 3) SetLockouts(3);
}

void Swipe(const std::string& data)
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.swipe);
    if (!b.board) {
        fprintf(stderr, "cabkit: card swipe dropped: no I/O board object\n");
        return;
    }
    // A newer swipe replaces one not yet fetched: the reader holds one card.
    b.pendingSwipe = data;
    b.board->CardSwipeWaiting = 1;
}

void SetInput(int input, int on)
{
    int byte = input <= 6 ? 2 : 1;
    unsigned char bit = (unsigned char)(1u << (input <= 6 ? input - 1 : input - 7));
    if (on)
        IO[byte] |= bit;
    else
        IO[byte] &= (unsigned char)~bit;
}

// Whoever can write the control FIFO can write any number of bad lines;
// the error output takes a few of them a second and a count of the rest,
// said as the second ends (or the board stops), not only when another bad
// line comes: the last second of a flood is counted too.
void EndInvalidLineSecond(bool force)
{
    Board& b = B();
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - b.invalidSecond < std::chrono::seconds(1)) return;
    if (b.invalidSilenced)
        fprintf(stderr, "cabkit: %u more invalid control lines ignored without a message\n", b.invalidSilenced);
    b.invalidSecond = now;
    b.invalidReported = 0;
    b.invalidSilenced = 0;
}

bool InvalidLineMayBeReported()
{
    Board& b = B();
    EndInvalidLineSecond(false);
    if (b.invalidReported < CAB_INVALID_LINE_MESSAGES_PER_SECOND) {
        b.invalidReported++;
        return true;
    }
    b.invalidSilenced++;
    return false;
}

void Apply(const std::string& line)
{
    Board& b = B();
    CabCommand c = ParseCabLine(line);
    switch (c.kind) {
    case CabCommand::Coin:
        Coin(c.a);
        break;
    case CabCommand::Jam:
        GlobalJamFlag = c.a;
        if (!c.a) b.jamReported = false;
        break;
    case CabCommand::Input:
        SetInput(c.a, c.b);
        break;
    case CabCommand::Dip:
        IO[c.a == 1 ? 8 : 9] = (unsigned char)c.b;
        break;
    case CabCommand::Card:
        Swipe(c.text);
        break;
    case CabCommand::Unknown:
        if (b.unknownReported.size() < 64 && b.unknownReported.insert(c.text).second)
            fprintf(stderr, "cabkit: unknown control line \"%s\" ignored\n", Printable(line).c_str());
        break;
    case CabCommand::Invalid:
        if (c.text != "empty line" && InvalidLineMayBeReported())
            fprintf(stderr, "cabkit: control line \"%s\" ignored: %s\n", Printable(line).c_str(), c.text.c_str());
        break;
    }
}

void ReadControl()
{
    Board& b = B();
    if (b.fifo < 0) return;
    char buf[4096];
    std::vector<std::string> lines;
    // A bounded share per beat: a flooding writer must not starve the
    // outputs; the rest waits in the FIFO for the next beat.
    for (int reads = 0; reads < 16; reads++) {
        ssize_t n = read(b.fifo, buf, sizeof buf);
        if (n <= 0) break;
        b.splitter.Feed(buf, (size_t)n, lines);
    }
    // Overlong lines are counted and reported at most once a second.
    b.overlongUnreported += b.splitter.Overlong - b.overlongReported;
    b.overlongReported = b.splitter.Overlong;
    const auto now = std::chrono::steady_clock::now();
    if (b.overlongUnreported > 0 && now - b.overlongReportedAt >= std::chrono::seconds(1)) {
        fprintf(stderr, "cabkit: %d control line%s longer than %d bytes ignored\n", b.overlongUnreported,
            b.overlongUnreported == 1 ? "" : "s", (int)CabLineSplitter::LINE_MAX);
        b.overlongUnreported = 0;
        b.overlongReportedAt = now;
    }
    b.refusedThisBeat = 0;
    for (const std::string& l : lines) Apply(l);
    SummariseRefusedCoins(false);
    if (b.invalidSilenced) EndInvalidLineSecond(false);
}

int OwnLockouts()
{
    if (!CoinEnable) return 3;
    unsigned credits = __atomic_load_n(CreditWord(), __ATOMIC_SEQ_CST);
    return credits > CREDIT_MAX - CREDIT_HEADROOM ? 3 : 0;
}

#if KORBA_REAL_IOPORTS
void ReadPorts()
{
    Board& b = B();
    IO[1] = PortIn(PORT_INPUTS_HIGH);
    IO[2] = PortIn(PORT_INPUTS_LOW);
    IO[8] = PortIn(PORT_DIP1);
    IO[9] = PortIn(PORT_DIP2);
    unsigned char coins = PortIn(PORT_COINS);
    unsigned char rising = (unsigned char)(coins & ~b.lastCoinBits);
    b.lastCoinBits = coins;
    for (int c = 0; c < CAB_CHANNELS; c++)
        if (rising & (1u << c)) Coin(c);
    // Only a change of the jam line counts, so "jam" lines on the FIFO still
    // work on a bench without the switch wired.
    int jam = (coins & 0x80) ? 1 : 0;
    if (jam != b.lastJamBit) {
        GlobalJamFlag = jam;
        if (!jam) b.jamReported = false;
        b.lastJamBit = jam;
    }
}

// The port takes the lockouts as "accepted" bits and pulses the meter on
// bit 7, with the same 50 us steps the diagnostics use.
void DrivePort(int closedMask, unsigned pulses)
{
    unsigned char out = (unsigned char)(~closedMask & 3);
    PortOut(PORT_OUTPUT, out);
    for (unsigned i = 0; i < pulses; i++) {
        PortOut(PORT_OUTPUT, (unsigned char)(out | 0x80));
        usleep(50);
        PortOut(PORT_OUTPUT, out);
        usleep(50);
    }
}
#endif

// The output half of a beat; skipped while someone else holds the outputs.
void DriveOutputs()
{
    Board& b = B();
    std::atomic<int>& busy = b.ports ? In_IO : In_USB_IO;
    int expected = 0;
    if (!busy.compare_exchange_strong(expected, 1)) return;
    if (!TestLockout) {
        SetLockouts(OwnLockouts());
    } else if (b.ports) {
        // The diagnostics hand over the port's "accepted" bits.
        SetLockouts(~TestLockoutVal & 3);
    }
#if KORBA_REAL_IOPORTS
    if (b.ports) DrivePort(b.mask, b.pendingCoinPulses);
#endif
    if (b.pendingCoinPulses) {
        LogLine("meter 1 +%u", b.pendingCoinPulses);
        b.pendingCoinPulses = 0;
    }
    if (uint32_t* meter = Host().tournamentMeter) {
        uint32_t n = __atomic_exchange_n(meter, 0u, __ATOMIC_SEQ_CST);
        if (n) LogLine("meter 2 +%u", n);
    }
    expected = 1;
    busy.compare_exchange_strong(expected, 0);
}

void PayHeld()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.credit);
    if (!b.counter.Held()) return;
    unsigned room = CREDIT_MAX - __atomic_load_n(CreditWord(), __ATOMIC_SEQ_CST);
    unsigned n = b.counter.TakeHeld(room);
    if (!n) return;
    PayCredits(n);
    // Credits paid late are money as much as a coin: the host saves them.
    if (Host().imageChanged) Host().imageChanged();
}

void Beat()
{
    Board& b = B();
    // Named so that a look at the process's threads tells the board's
    // heartbeat from the graphics library's own.
    const OwnThreads::Scope own("cabkit-beat");
#if KORBA_REAL_IOPORTS
    b.ports = PortOpen();
#endif
    std::unique_lock<std::mutex> lk(b.run);
    while (!b.stopping) {
        lk.unlock();
#if KORBA_REAL_IOPORTS
        if (b.ports) ReadPorts();
#endif
        ReadControl();
        StepCoinSwitches();
        PayHeld();
        DriveOutputs();
        if (b.ports || b.stopEvent < 0) {
            // Coin pulses on the port last a few tens of ms: sample them often.
            lk.lock();
            b.wake.wait_for(lk, std::chrono::milliseconds(CAB_HEARTBEAT_MS), [&] { return b.stopping; });
            continue;
        }
        // Without ports every coin comes through the FIFO: sleep until a line
        // arrives or the slow outputs' beat is due. The lockouts are brought up
        // to date before a line is applied, so a coin meets the current ones.
        pollfd fds[2] = {{b.stopEvent, POLLIN, 0}, {b.fifo, POLLIN, 0}};
        // Without our own writer a FIFO with no writer polls as hung up at
        // once; it is then read at the idle beat only.
        int n = poll(fds, b.fifo >= 0 && b.fifoKeep >= 0 ? 2 : 1, CAB_IDLE_BEAT_MS);
        if (n > 0 && (fds[1].revents & POLLIN)) DriveOutputs();
        lk.lock();
    }
#if KORBA_REAL_IOPORTS
    if (b.ports) PortClose();
    b.ports = false;
#endif
}

void OpenControl()
{
    Board& b = B();
    std::string dir = MachinePath(machine::kVarConfigFolder);
    std::string path = MachinePath(machine::kCabkitControlFifo);
    MakeFolders(dir, 0755);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
            fprintf(stderr, "cabkit: cannot make %s: %s; no control input\n", path.c_str(), strerror(errno));
            return;
        }
    } else if (!S_ISFIFO(st.st_mode)) {
        fprintf(stderr, "cabkit: %s is not a FIFO; no control input\n", path.c_str());
        return;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        fprintf(stderr, "cabkit: cannot open %s: %s; no control input\n", path.c_str(),
            fd < 0 ? strerror(errno) : "not a FIFO");
        if (fd >= 0) close(fd);
        return;
    }
    b.fifo = fd;
    // Our own writer keeps the FIFO from reading end-of-file between two
    // writers, so nothing is ever missed or spun on.
    b.fifoKeep = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
}

void CloseControl()
{
    Board& b = B();
    if (b.fifoKeep >= 0) close(b.fifoKeep);
    if (b.fifo >= 0) close(b.fifo);
    b.fifo = b.fifoKeep = -1;
    b.splitter = CabLineSplitter();
    b.overlongReported = 0;
    EndInvalidLineSecond(true);
}

} // namespace

void CabApplyControlLine(const std::string& line)
{
    Apply(line);
}

// --- USBIO -----------------------------------------------------------------

USBIO::USBIO() : CardSwipeWaiting(0), CardSwipeLength(0), CardSwipeData()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.swipe);
    if (b.board) fprintf(stderr, "cabkit: a second I/O board object takes over the card reader\n");
    b.board = this;
    b.pendingSwipe.clear();
}

USBIO::~USBIO()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.swipe);
    if (b.board == this) {
        b.board = nullptr;
        b.pendingSwipe.clear();
    }
}

bool USBIO::FoundUSB()
{
#if KORBA_REAL_IOPORTS
    // The parallel board: callers write the port themselves.
    return false;
#else
    return true;
#endif
}

void USBIO::USBDoIO(unsigned char meter1, unsigned char meter2, unsigned char lock1, unsigned char lock2)
{
    if (meter1) LogLine("meter 1 +1");
    if (meter2) LogLine("meter 2 +1");
    SetLockouts((lock1 ? 1 : 0) | (lock2 ? 2 : 0));
}

char* USBIO::GetCardSwipeData(int keep)
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.swipe);
    if (b.board != this || !CardSwipeWaiting) {
        CardSwipeLength = 0;
        CardSwipeData[0] = 0;
        return CardSwipeData;
    }
    size_t n = b.pendingSwipe.size() < (size_t)CAB_SWIPE_MAX ? b.pendingSwipe.size() : (size_t)CAB_SWIPE_MAX;
    memcpy(CardSwipeData, b.pendingSwipe.data(), n);
    CardSwipeData[n] = 0;
    CardSwipeLength = (int)n;
    if (!keep) {
        b.pendingSwipe.clear();
        CardSwipeWaiting = 0;
    }
    return CardSwipeData;
}

void USBIO::ClearCardSwipeData()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.swipe);
    if (b.board == this) b.pendingSwipe.clear();
    CardSwipeWaiting = 0;
}

// --- Library calls ---------------------------------------------------------

void CabSetHost(const CabHost* host)
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.credit);
    b.host = host ? host : &b.own.host;
}

void SetupCreditPulseWeights()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.credit);
    LoadWeightsLocked();
}

void ClearPartialCredits()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.credit);
    b.counter.ClearPartial();
}

void io_setup_heartbeat()
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.run);
    if (b.running) return;
    {
        // The image is loaded by now; coins must count from the first beat.
        std::lock_guard<std::mutex> c(b.credit);
        LoadWeightsLocked();
    }
    OpenControl();
    ResetCoinSwitches();
    {
        // Each start records the lockouts afresh, so a new log always says
        // where they stand.
        std::lock_guard<std::mutex> o(b.out);
        b.loggedMask = -1;
    }
    b.stopping = false;
    b.running = true;
    b.stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    b.thread = std::thread(Beat);
}

void io_remove_heartbeat()
{
    Board& b = B();
    std::unique_lock<std::mutex> lk(b.run);
    if (!b.running) return;
    b.stopping = true;
    b.wake.notify_all();
    if (b.stopEvent >= 0) {
        uint64_t one = 1;
        if (write(b.stopEvent, &one, sizeof one) != (ssize_t)sizeof one)
            fprintf(stderr, "cabkit: cannot wake the heartbeat: %s\n", strerror(errno));
    }
    std::thread t = std::move(b.thread);
    lk.unlock();
    t.join();
    lk.lock();
    b.running = false;
    if (b.stopEvent >= 0) close(b.stopEvent);
    b.stopEvent = -1;
    CloseControl();
}

void CoinJamTaskP(int jam)
{
    if (!B().jamReported.exchange(true)) fprintf(stderr, "cabkit: coin jam (%d): waiting for the attendant\n", jam);
}

unsigned CabTakeCredits(unsigned cost)
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.credit);
    return TakeFromCounter(cost);
}

unsigned CabAddCredits(unsigned credits)
{
    Board& b = B();
    std::lock_guard<std::mutex> g(b.credit);
    return AddToCounter(credits);
}

unsigned CabCredits()
{
    return __atomic_load_n(CreditWord(), __ATOMIC_SEQ_CST);
}

void CabCreditsLock()
{
    B().credit.lock();
}

void CabCreditsUnlock()
{
    B().credit.unlock();
}

uint32_t CabPartialCreditTime()
{
    return B().partialTime;
}
