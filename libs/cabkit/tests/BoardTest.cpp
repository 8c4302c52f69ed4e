// The board as the system drives it: a machine root of its own, control
// lines written into the FIFO, results read from the settings image, the
// shared words and the output log.
#include "cabkit.h"
#include "WaitFor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CabTestHost.h"
#include "TempMachineRoot.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    return testsupport::WaitFor(done, ms);
}

uint16_t Credits()
{
    return __atomic_load_n(&Books.Credits, __ATOMIC_SEQ_CST);
}

// Standard error goes to a file for as long as this lives: a capture ended
// and begun again between looks would let a line slip out between them.
class ErrorOutputFile {
public:
    ErrorOutputFile()
    {
        char path[] = "/tmp/cabkit-stderr-XXXXXX";
        file_ = mkstemp(path);
        path_ = path;
        fflush(stderr);
        saved_ = dup(2);
        if (file_ >= 0) dup2(file_, 2);
    }
    ~ErrorOutputFile()
    {
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        if (file_ < 0) return;
        close(file_);
        unlink(path_.c_str());
    }
    ErrorOutputFile(const ErrorOutputFile&) = delete;
    ErrorOutputFile& operator=(const ErrorOutputFile&) = delete;

    bool Ok() const { return file_ >= 0; }
    std::string Text() const
    {
        fflush(stderr);
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    int file_ = -1;
    int saved_ = -1;
    std::string path_;
};

// The numbers of every line of the text that is before, a number and
// after, added up; lines counts those lines.
unsigned SumOf(const std::string& text, const std::string& before, const std::string& after, size_t* lines = nullptr)
{
    unsigned sum = 0;
    size_t n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l.compare(0, before.size(), before) != 0) continue;
        const size_t digits = l.find_first_not_of("0123456789", before.size());
        if (digits == before.size() || digits == std::string::npos || l.compare(digits, std::string::npos, after) != 0)
            continue;
        sum += unsigned(strtoul(l.c_str() + before.size(), nullptr, 10));
        n++;
    }
    if (lines) *lines = n;
    return sum;
}

class CabBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine_.Ok());
        UseTestBooks();
        GlobalJamFlag = 0;
        CoinsBuffered = 0;
        TestLockout = 0;
        TestLockoutVal = 0;
        CoinEnable = 1;
        for (auto& b : IO) b = 0;
        // Channel 0: four quarters a credit, one pulse a coin. Channel 1: a
        // dollar coin worth 4 credits. Channel 3: one coin one credit.
        SetChannel(0, 4, 1, 4);
        SetChannel(1, 1, 4, 4);
        SetChannel(3, 1, 1, 1);
        ClearPartialCredits();
        board_ = new USBIO;
        io_setup_heartbeat();
    }

    void TearDown() override
    {
        io_remove_heartbeat();
        delete board_;
    }

    static void SetChannel(int c, int coins, int credits, int pulses)
    {
        Books.ChannelCoins[c] = (uint8_t)coins;
        Books.ChannelCredits[c] = (uint8_t)credits;
        Books.ChannelMeterPulses[c] = (uint8_t)pulses;
    }

    // Takes the outputs the way the I/O test does, without racing the
    // heartbeat's own claim.
    static void Claim()
    {
        int expected = 0;
        while (!In_USB_IO.compare_exchange_weak(expected, -1)) expected = 0;
    }
    static void Release() { In_USB_IO = 0; }

    std::string Fifo() const { return root_ + "/var/config/cabkit.ctl"; }

    void Send(const std::string& text)
    {
        int fd = open(Fifo().c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << strerror(errno);
        std::string t = text + "\n";
        ASSERT_EQ(write(fd, t.data(), t.size()), (ssize_t)t.size());
        close(fd);
    }

    // Writes the text whole, waiting while the board works through a full FIFO.
    void WriteAll(const std::string& text)
    {
        int fd = open(Fifo().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0) << strerror(errno);
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(fd, text.data() + done, text.size() - done);
            ASSERT_GT(n, 0) << strerror(errno);
            done += size_t(n);
        }
        close(fd);
    }

    // Sends the lines and waits until the board has taken all of them: a coin
    // on an unused channel is always refused, so its log line marks the end.
    void SendAndSettle(const std::vector<std::string>& lines)
    {
        for (const std::string& l : lines) Send(l);
        size_t before = Count("coin 5 refused");
        Send("coin 5");
        ASSERT_TRUE(WaitFor([&] { return Count("coin 5 refused") > before; }));
    }

    // Waits until a whole beat, outputs and all, has run since the call. A
    // beat reads every line it will apply before applying any, so a line
    // sent once the first has been applied is taken by a later beat, and the
    // first one's outputs are done by then.
    void WaitForWholeBeat()
    {
        SendAndSettle({});
        SendAndSettle({});
    }

    std::vector<std::string> Log() const
    {
        std::ifstream f(root_ + "/var/config/cabkit.log");
        std::vector<std::string> lines;
        std::string l;
        while (std::getline(f, l)) lines.push_back(l);
        return lines;
    }

    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& l : Log()) n += l == line;
        return n;
    }

    unsigned MeterTotal(int meter) const
    {
        unsigned total = 0;
        char prefix[16];
        snprintf(prefix, sizeof prefix, "meter %d +", meter);
        for (const std::string& l : Log())
            if (l.compare(0, strlen(prefix), prefix) == 0) total += (unsigned)atoi(l.c_str() + strlen(prefix));
        return total;
    }

    // Refused coins the log accounts for: lines of their own and summaries.
    unsigned Refused() const
    {
        unsigned n = 0;
        for (const std::string& l : Log()) {
            if (l.compare(0, 5, "coin ") == 0 && l.size() > 8 && l.compare(l.size() - 8, 8, " refused") == 0) n++;
            if (l.compare(0, 15, "coins refused +") == 0) n += (unsigned)atoi(l.c_str() + 15);
        }
        return n;
    }

    std::string LastMask() const
    {
        std::string last;
        for (const std::string& l : Log())
            if (l.compare(0, 13, "lockout mask ") == 0) last = l.substr(13);
        return last;
    }

    testsupport::TempMachineRoot machine_{"cabkit"};
    const std::string& root_ = machine_.Path();
    USBIO* board_ = nullptr;
};

} // namespace

TEST_F(CabBoard, ControlFifoIsMadePrivateAndLockoutsStartOpen)
{
    struct stat st;
    ASSERT_EQ(stat(Fifo().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WaitFor([&] { return !LastMask().empty(); }));
    EXPECT_EQ(LastMask(), "0");
    EXPECT_TRUE(board_->FoundUSB());
}

TEST_F(CabBoard, CoinsBecomeCreditsByChannelWeights)
{
    SendAndSettle({"coin 0", "coin 0", "coin 0"});
    EXPECT_EQ(Credits(), 0); // three quarters: partial only
    EXPECT_EQ(CoinsBuffered, 3);
    EXPECT_NE(CabPartialCreditTime(), 0xEFFFFFFFu);

    SendAndSettle({"coin 1", "coin 0", "coin 3"});
    EXPECT_EQ(Credits(), 4 + 1 + 1);
    EXPECT_EQ(CoinsBuffered, 6);
    EXPECT_FLOAT_EQ(Books.CoinCountCurrent[0], 4.0f);
    EXPECT_FLOAT_EQ(Books.CoinCountLifetime[1], 1.0f);
    EXPECT_EQ(Books.CoinCreditsCurrent, 6u);
    EXPECT_EQ(Books.CoinCreditsLifetime, 6u);
    ASSERT_TRUE(WaitFor([&] { return MeterTotal(1) == 4 * 1 + 4 + 1; }));
}

// The host saves its image when told: each taken coin tells it, with the
// partial-credit time, and a refused coin tells it nothing.
TEST_F(CabBoard, EveryTakenCoinTellsTheHost)
{
    SendAndSettle({"coin 2"});
    EXPECT_EQ(BooksChanged, 0u);
    EXPECT_EQ(HostPartialCreditTime, 0u);

    SendAndSettle({"coin 0", "coin 3", "coin 0"});
    EXPECT_EQ(BooksChanged, 3u);
    EXPECT_EQ(HostPartialCreditTime, CabPartialCreditTime());
    EXPECT_NE(HostPartialCreditTime, 0xEFFFFFFFu);
}

TEST_F(CabBoard, PartialCreditsAreHeldUntilCleared)
{
    SendAndSettle({"coin 0", "coin 0"});
    ClearPartialCredits();
    SendAndSettle({"coin 0", "coin 0"});
    EXPECT_EQ(Credits(), 0); // the first half credit was dropped
    SendAndSettle({"coin 0", "coin 0"});
    EXPECT_EQ(Credits(), 1);
}

TEST_F(CabBoard, NewChannelWeightsTakeEffect)
{
    SetChannel(0, 1, 3, 1);
    SetupCreditPulseWeights();
    SendAndSettle({"coin 0"});
    EXPECT_EQ(Credits(), 3);
    // A channel set to 0 coins is no longer in use: its coins bounce.
    SetChannel(3, 0, 0, 0);
    SetupCreditPulseWeights();
    SendAndSettle({"coin 3"});
    EXPECT_EQ(Credits(), 3);
    EXPECT_EQ(Count("coin 3 refused"), 1u);
}

TEST_F(CabBoard, JamSetsAndClearsTheFlag)
{
    SendAndSettle({"jam 1"});
    EXPECT_EQ(GlobalJamFlag, 1);
    testing::internal::CaptureStderr();
    CoinJamTaskP(GlobalJamFlag);
    CoinJamTaskP(GlobalJamFlag);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("jam"), err.rfind("jam")) << "one report per jam: " << err;
    EXPECT_NE(err.find("jam"), std::string::npos);
    SendAndSettle({"jam 0"});
    EXPECT_EQ(GlobalJamFlag, 0);
}

TEST_F(CabBoard, InputsAndDipSwitchesReadBackInTheStateBytes)
{
    SendAndSettle({"setup 1"});
    EXPECT_EQ(IO[2] & 3, 1);
    SendAndSettle({"calibrate 1", "setup 0"});
    EXPECT_EQ(IO[2] & 3, 2);
    SendAndSettle({"input 6 1", "input 7 1", "input 8 1", "calibrate 0"});
    EXPECT_EQ(IO[2], 0x20);
    EXPECT_EQ(IO[1], 0x03);
    SendAndSettle({"dip 1 0x81", "dip 2 7"});
    EXPECT_EQ(IO[8], 0x81);
    EXPECT_EQ(IO[9], 7);
}

TEST_F(CabBoard, CardSwipeComesBackOnce)
{
    const std::string track = "%B4111111111111111^DOE/JOHN^2512101000?";
    SendAndSettle({"card " + track});
    ASSERT_TRUE(board_->CardSwipeWaiting);
    char* data = board_->GetCardSwipeData(0);
    EXPECT_EQ(std::string(data), track);
    EXPECT_EQ(board_->CardSwipeLength, (int)track.size());
    EXPECT_FALSE(board_->CardSwipeWaiting);
    board_->GetCardSwipeData(0);
    EXPECT_EQ(board_->CardSwipeLength, 0);

    // A swipe made while a game ran is thrown away.
    SendAndSettle({"card ;4111=2512?"});
    board_->ClearCardSwipeData();
    EXPECT_FALSE(board_->CardSwipeWaiting);
    board_->GetCardSwipeData(0);
    EXPECT_EQ(board_->CardSwipeLength, 0);
}

TEST_F(CabBoard, CoinsDisabledCloseTheLockoutsAndBounceCoins)
{
    CoinEnable = 0;
    ASSERT_TRUE(WaitFor([&] { return LastMask() == "3"; }));
    SendAndSettle({"coin 3"});
    EXPECT_EQ(Credits(), 0);
    EXPECT_EQ(CoinsBuffered, 0);
    EXPECT_EQ(Count("coin 3 refused"), 1u);
    CoinEnable = 1;
    ASSERT_TRUE(WaitFor([&] { return LastMask() == "0"; }));
    SendAndSettle({"coin 3"});
    EXPECT_EQ(Credits(), 1);
}

// The I/O test holds the lockouts open with coin acceptance off: a coin
// then passes its switch, which the cabinet inputs show as one press each
// (channel c is wired to input c + 3), and is never credited.
TEST_F(CabBoard, ACoinPassingOpenLockoutsWhileNotAcceptedShowsOnlyOnItsSwitch)
{
    Claim();
    TestLockout = 1;
    TestLockoutVal = 0;
    board_->USBDoIO(0, 0, 0, 0);
    Release();
    CoinEnable = 0;
    Send("coin 0");
    Send("coin 0");
    Send("coin 4");
    // The board says each press as it sets the input: a reader polling the
    // inputs may be held off for longer than a press lasts.
    const bool pressed = WaitFor(
        [&] { return Count("input 3 pressed") == 2 && Count("input 7 pressed") == 1 && IO[2] == 0 && IO[1] == 0; },
        10000);
    size_t presses = 0;
    for (const std::string& l : Log())
        presses += l.compare(0, 6, "input ") == 0 && l.size() > 8 && l.compare(l.size() - 8, 8, " pressed") == 0;
    EXPECT_TRUE(pressed) << "input 3 pressed " << Count("input 3 pressed") << " times, input 7 "
                         << Count("input 7 pressed") << "; inputs now " << int(IO[2]) << " " << int(IO[1]);
    EXPECT_EQ(presses, 3u) << "presses the board said, of any input";
    EXPECT_EQ(Credits(), 0);
    EXPECT_EQ(CoinsBuffered, 0);
    EXPECT_FLOAT_EQ(Books.CoinCountCurrent[0], 0.0f);
    EXPECT_EQ(Count("coin 0 not credited"), 2u);
    EXPECT_EQ(Count("coin 0 refused"), 0u);
    CoinEnable = 1;
    TestLockout = 0;
    // Accepted again, a coin is credited.
    SendAndSettle({"coin 3"});
    EXPECT_EQ(Credits(), 1);
}

TEST_F(CabBoard, TestLockoutHoldsTheCallersLockoutsAndMetersPulse)
{
    Claim();
    TestLockout = 1;
    TestLockoutVal = 1;
    board_->USBDoIO(0, 0, 1, 0);
    Release();
    EXPECT_EQ(LastMask(), "1");
    // Lockout 1 guards channels 0-2, lockout 2 channels 3-5.
    SendAndSettle({"coin 1", "coin 3"});
    EXPECT_EQ(Credits(), 1);
    EXPECT_EQ(Count("coin 1 refused"), 1u);
    WaitForWholeBeat();
    EXPECT_EQ(LastMask(), "1"); // the heartbeat left it alone

    unsigned before = MeterTotal(1);
    Claim();
    board_->USBDoIO(1, 1, 0, 0);
    EXPECT_EQ(MeterTotal(1), before + 1);
    EXPECT_EQ(MeterTotal(2), 1u);
    EXPECT_EQ(LastMask(), "0");
    TestLockout = 0;
    TestLockoutVal = 0;
    Release();
}

TEST_F(CabBoard, HeartbeatKeepsOffOutputsWhileTheTestHoldsThem)
{
    Claim();
    CoinEnable = 0;
    WaitForWholeBeat();
    EXPECT_NE(LastMask(), "3");
    Release();
    ASSERT_TRUE(WaitFor([&] { return LastMask() == "3"; }));
}

TEST_F(CabBoard, FullCounterClosesLockoutsAndNoCreditIsLost)
{
    Books.Credits = 65535 - 100;
    ASSERT_TRUE(WaitFor([&] { return LastMask() == "3"; }));
    SendAndSettle({"coin 3"});
    EXPECT_EQ(Count("coin 3 refused"), 1u);

    // With the lockouts forced open a coin that does not fit waits for room.
    Claim();
    TestLockout = 1;
    board_->USBDoIO(0, 0, 0, 0);
    Release();
    Books.Credits = 65534;
    SendAndSettle({"coin 1"}); // 4 credits, room for 1
    EXPECT_EQ(Credits(), 65535);
    EXPECT_EQ(CabTakeCredits(10), 10u);
    ASSERT_TRUE(WaitFor([&] { return Credits() == 65535 - 10 + 3; }));
    EXPECT_EQ(Books.CoinCreditsCurrent, 4u);
    TestLockout = 0;
}

// A burst of coins read in one beat meets the lockouts as each coin leaves
// them: they close on the coin that reaches the margin, not a beat later.
TEST_F(CabBoard, BurstOfCoinsStopsAtTheLockoutMargin)
{
    Books.Credits = 65535 - 300;
    ASSERT_TRUE(WaitFor([&] { return LastMask() == "0"; }));
    std::string burst;
    for (int i = 0; i < 100; i++) burst += "coin 3\n";
    ASSERT_LE(burst.size(), 4096u) << "one write, read in one beat";
    Send(burst.substr(0, burst.size() - 1));
    // One-credit coins: taken until the counter passes 65,535 - 256.
    EXPECT_TRUE(WaitFor([&] { return Refused() == 100u - 45u; }, 5000)) << Refused();
    EXPECT_EQ(Credits(), 65535 - 256 + 1);
    EXPECT_EQ(LastMask(), "3");
}

// 20,000 refused coins leave a log of a few hundred lines at most, and every
// coin is accounted for: a line of its own or a share of a summary.
TEST_F(CabBoard, RefusedCoinFloodIsCountedAndSummarised)
{
    CoinEnable = 0;
    ASSERT_TRUE(WaitFor([&] { return LastMask() == "3"; }));
    const auto start = std::chrono::steady_clock::now();
    std::string chunk;
    for (int i = 0; i < 500; i++) chunk += "coin 0\n";
    for (int i = 0; i < 40; i++) WriteAll(chunk);
    // The summary of the last second follows within a second or so.
    EXPECT_TRUE(WaitFor([&] { return Refused() == 20000u; }, 10000)) << Refused();
    const size_t seconds
        = size_t(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count())
        + 1;
    EXPECT_LE(Count("coin 0 refused"), seconds * CAB_REFUSED_COIN_LINES_PER_SECOND);
    EXPECT_LE(Count("coin 0 refused"), 40u * CAB_REFUSED_COIN_LINES_PER_BEAT) << "one chunk a beat at most";
    EXPECT_EQ(Credits(), 0);
}

// Overlong lines are counted and reported in a line a second, however many.
TEST_F(CabBoard, OverlongLineFloodIsCountedAndReportedOnceASecond)
{
    ErrorOutputFile errors;
    ASSERT_TRUE(errors.Ok());
    const auto start = std::chrono::steady_clock::now();
    const std::string longLine(1100, 'x');
    std::string text;
    for (int i = 0; i < 50; i++) text += longLine + "\n";
    for (int i = 0; i < 40; i++) WriteAll(text);
    std::string err;
    unsigned reported = 0;
    size_t messages = 0;
    const bool all = WaitFor(
        [&] {
            err = errors.Text();
            size_t one = 0, many = 0;
            reported = SumOf(err, "cabkit: ", " control line longer than 1024 bytes ignored", &one)
                + SumOf(err, "cabkit: ", " control lines longer than 1024 bytes ignored", &many);
            messages = one + many;
            return reported == 2000u;
        },
        10000);
    ASSERT_TRUE(all) << reported << "\n" << err.substr(0, 2000);
    const size_t seconds
        = size_t(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count())
        + 1;
    EXPECT_LE(messages, seconds) << err.substr(0, 2000);
    EXPECT_EQ(Credits(), 0);
}

TEST_F(CabBoard, TournamentCreditsGoToMeterTwo)
{
    __atomic_store_n(&Books.TournamentMeter, 3u, __ATOMIC_SEQ_CST);
    ASSERT_TRUE(WaitFor([&] { return MeterTotal(2) == 3; }));
    EXPECT_EQ(__atomic_load_n(&Books.TournamentMeter, __ATOMIC_SEQ_CST), 0u);
}

TEST_F(CabBoard, UnknownLinesAreReportedOnce)
{
    testing::internal::CaptureStderr();
    SendAndSettle({"bill 5", "bill 10", "coin 9"});
    std::string err = testing::internal::GetCapturedStderr();
    size_t n = 0;
    for (size_t at = err.find("\"bill"); at != std::string::npos; at = err.find("\"bill", at + 1)) n++;
    EXPECT_EQ(n, 1u) << err;
    EXPECT_NE(err.find("coin 9"), std::string::npos) << err;
    EXPECT_EQ(Credits(), 0);
}

// Every bad line of a flood is either named in a message of its own, a few
// a second, or counted in the line that follows its second: the two add up
// to the lines sent.
TEST_F(CabBoard, InvalidLinesFloodNoMoreThanAFewMessagesASecond)
{
    ErrorOutputFile errors;
    ASSERT_TRUE(errors.Ok());
    const unsigned sent = 2000;
    const auto start = std::chrono::steady_clock::now();
    SendAndSettle(std::vector<std::string>(sent, "coin x"));
    const auto took = std::chrono::steady_clock::now() - start;
    std::string err;
    unsigned named = 0, counted = 0;
    const bool all = WaitFor(
        [&] {
            err = errors.Text();
            named = 0;
            for (size_t at = err.find("\"coin x\""); at != std::string::npos; at = err.find("\"coin x\"", at + 1))
                named++;
            counted = SumOf(err, "cabkit: ", " more invalid control lines ignored without a message");
            return named + counted >= sent;
        },
        10000);
    EXPECT_TRUE(all) << named << " named, " << counted << " counted\n" << err.substr(0, 2000);
    EXPECT_EQ(named + counted, sent) << err.substr(0, 2000);
    const size_t seconds = size_t(std::chrono::duration_cast<std::chrono::seconds>(took).count()) + 1;
    EXPECT_GE(named, 1u) << err;
    EXPECT_LE(named, seconds * CAB_INVALID_LINE_MESSAGES_PER_SECOND) << err.substr(0, 2000);
    EXPECT_EQ(Credits(), 0);
}

TEST_F(CabBoard, SetupTwiceAndRestartKeepCounting)
{
    io_setup_heartbeat(); // after the host's timer restart: harmless
    SendAndSettle({"coin 3"});
    io_remove_heartbeat();
    io_remove_heartbeat();
    io_setup_heartbeat();
    SendAndSettle({"coin 3"});
    EXPECT_EQ(Credits(), 2);
}

TEST_F(CabBoard, CabctlWritesOneLine)
{
    std::string tool = std::string(KORBA_SOURCE_DIR) + "/tools/cabctl";
    std::string cmd = tool + " -r '" + root_ + "' coin 3";
    ASSERT_EQ(system(cmd.c_str()), 0);
    cmd = tool + " calibrate 1"; // the root from KORBA_ROOT
    ASSERT_EQ(system(cmd.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return Credits() == 1 && (IO[2] & 2); }));
    cmd = tool + " -r '" + root_ + "/nowhere' coin 3 2>/dev/null";
    EXPECT_NE(system(cmd.c_str()), 0);
}

// "setup" alone is one press of the cabinet's button: held, then let go,
// so the operator menus open once and not again after EXIT. Calibrate is
// the same kind of button.
TEST_F(CabBoard, CabctlPressesAButtonOnceWhenGivenNoValue)
{
    const std::string tool = std::string(KORBA_SOURCE_DIR) + "/tools/cabctl";
    const struct {
        const char* word;
        unsigned char bit;
    } buttons[] = {{"setup", 1}, {"calibrate", 2}};
    for (const auto& b : buttons) {
        int status = -1;
        std::thread press(
            [&] { status = system(("CABCTL_HOLD=0.5 " + tool + " -r '" + root_ + "' " + b.word).c_str()); });
        const bool held = WaitFor([&] { return (IO[2] & b.bit) != 0; });
        press.join();
        EXPECT_TRUE(held) << b.word << " was never pressed";
        EXPECT_EQ(status, 0) << b.word;
        EXPECT_TRUE(WaitFor([&] { return (IO[2] & b.bit) == 0; })) << b.word << " stayed pressed";
    }
}

TEST_F(CabBoard, ChargingWhileCoinsArriveLosesNothing)
{
    const int coins = 3000;
    std::atomic<bool> done{false};
    unsigned taken = 0;
    std::thread charger([&] {
        // Half the charges through the library's operation, half as a slow
        // plain read-modify-write under the guard: a coin credited between its
        // read and its write would be overwritten.
        bool guard = false;
        while (!done) {
            if (guard) {
                CabCreditsGuard g;
                uint16_t c = Books.Credits;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                if (c >= 2) {
                    Books.Credits = (uint16_t)(c - 2);
                    taken += 2;
                }
            } else {
                taken += CabTakeCredits(1);
            }
            guard = !guard;
        }
    });
    int fd = open(Fifo().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < coins; i++) ASSERT_EQ(write(fd, "coin 3\n", 7), 7);
    close(fd);
    ASSERT_TRUE(WaitFor([&] { return Books.CoinCreditsCurrent == (uint32_t)coins; }, 20000));
    done = true;
    charger.join();
    EXPECT_EQ(taken + Credits(), (unsigned)coins);
    EXPECT_EQ(CoinsBuffered, coins);
}

TEST_F(CabBoard, ChargingOperationsStopAtTheEndsOfTheCounter)
{
    struct Case {
        uint16_t start;
        int take; // negative: add
        unsigned moved;
        uint16_t end;
    } const cases[] = {
        {5, 3, 3, 2},
        {3, 4, 3, 0},
        {0, 1, 0, 0},
        {65530, -3, 3, 65533},
        {65534, -4, 1, 65535},
    };
    for (const Case& k : cases) {
        Books.Credits = k.start;
        unsigned moved = k.take >= 0 ? CabTakeCredits((unsigned)k.take) : CabAddCredits((unsigned)-k.take);
        EXPECT_EQ(moved, k.moved) << "from " << k.start << " by " << k.take;
        EXPECT_EQ(Credits(), k.end) << "from " << k.start << " by " << k.take;
    }
}

TEST_F(CabBoard, SomethingElseAtTheFifoPathIsLeftAlone)
{
    ASSERT_TRUE(WaitFor([&] { return Count("lockout mask 0") == 1; }));
    io_remove_heartbeat();
    ASSERT_EQ(unlink(Fifo().c_str()), 0);
    {
        std::ofstream f(Fifo());
        f << "keep me\n";
    }
    testing::internal::CaptureStderr();
    io_setup_heartbeat();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a FIFO"), std::string::npos) << err;
    std::ifstream f(Fifo());
    std::string content;
    std::getline(f, content);
    EXPECT_EQ(content, "keep me");
    // The board runs on without control input: a fresh start logs the
    // lockouts again.
    ASSERT_TRUE(WaitFor([&] { return Count("lockout mask 0") == 2; }));
}
