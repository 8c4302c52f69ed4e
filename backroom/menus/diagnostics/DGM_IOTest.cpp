/*
 * Shows the machine's input and DIP switch bytes live, and lets the operator switch the coin
 * lockouts and pulse the coin meter. Run polls the IO bytes before each frame and redraws only
 * what differs from the mPrev values, which the two Update methods store. Outputs go to the USB
 * board if one is found, else to the parallel port through mPortOutput, and each write first
 * claims the matching busy word with BusyWordClaim. Opening the screen turns CoinEnable off and
 * takes over the lockouts through TestLockout; the destructor hands both back.
 */
#include "DGM_IOTest.h"
#include "DiagnosticsControls.h"

#include <time.h>

#include <cstdio>

#include "CurrencyTypes.h"
#include "DiagnosticsMenu.h"
#include "FactoryConfig.h"
#include "KGSound.h"
#include "NVRAMImage.h"
#include "World.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"
#if KORBA_REAL_IOPORTS
#include "PortBoard.h"
#endif

namespace {

using namespace DiagnosticsIOTest;
constexpr const char* IOTEST_LAYOUT = LAYOUT;
constexpr int INPUT_STEP = 10;
constexpr unsigned char METER_BIT = 0x80;
constexpr unsigned char LOCKOUT_BITS = 0x03;
constexpr long METER_PULSE_NS = 50000;

// Port 0x22C exists only on the parallel board, which only a build with
// port access drives; every other build's board is the USB one.
void WritePort(unsigned char value)
{
#if KORBA_REAL_IOPORTS
    PortOut(PORT_OUTPUT, value);
#else
    (void)value;
#endif
}

void Pause50us()
{
    const timespec t{0, METER_PULSE_NS};
    nanosleep(&t, nullptr);
}

void PlaySelect()
{
    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>("select"));
}

} // namespace

// Claims the word by swapping 0 for -1, retrying about every 100 microseconds until waitMs has
// passed. At least one attempt is made even with a wait of 0. The constructor can give up, so
// callers must ask Held() before touching the board.
BusyWordClaim::BusyWordClaim(std::atomic<int>& word, uint32_t waitMs) : mWord(word)
{
    const uint32_t start = SystemTimer();
    for (;;) {
        // Set afresh on each turn, because a failed exchange overwrites idle with the value it
        // found; without the reset the next try could swap out another holder's claim.
        int idle = 0;
        if (mWord.compare_exchange_strong(idle, -1)) {
            mHeld = true;
            return;
        }
        if (SystemTimer() - start >= waitMs) break;
        const timespec t{0, 100000};
        nanosleep(&t, nullptr);
    }
    std::fprintf(stderr, "operator menu: the I/O board stayed busy; the output was not written\n");
}

BusyWordClaim::~BusyWordClaim()
{
    // Storing 0 without holding the word would release somebody else's claim.
    if (mHeld) mWord.store(0);
}

DGM_IOTest::DGM_IOTest(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void DGM_IOTest::Open()
{
    AddCommands({
        OnClick(LAYER_SCREEN, LOCKOUT_BUTTON, [this] { PerformCoinLockout(); }),
        OnClick(LAYER_SCREEN, METER_BUTTON, [this] { IncrementCoinMeter(); }),
    });
    MenuSystem::Open();
    CoinEnable = 0;
    LoadMenuLayout(*this, LAYER_SCREEN, DIAGNOSTICS_DIR, IOTEST_LAYOUT);
    OpenLockoutState();
}

DGM_IOTest::~DGM_IOTest()
{
    // The lockouts are given back first, and CoinEnable is set last.
    RestoreLockoutState();
    RemoveLayout(LAYER_SCREEN);
    // A machine without a playable game keeps refusing coins after the test.
    CoinEnable = NoPlayableGame() ? 0 : 1;
}

int DGM_IOTest::Run()
{
    UpdateInputState();
    // 3 selects both banks (1 | 2), so all the switches are drawn before the first poll.
    UpdateDipSwitches(3);
    while (!mExit) {
        PollInputs();
        if (!mGlobals || !mGlobals->World) break;
        mGlobals->World->PlayMovie(1, 0, nullptr, 0);
    }
    return mExitCode;
}

void DGM_IOTest::PollInputs()
{
    const unsigned byte2 = IO[2], byte1 = IO[1];
    if (byte2 != mPrevByte2 || byte1 != mPrevByte1) {
        // Keeps the bits that went from 0 to 1: from 0x01 to 0x03 leaves 0x02 and plays the sound,
        // while from 0x03 to 0x01 leaves 0 and only redraws the lamps.
        const unsigned rose = (byte2 & ~mPrevByte2 & 0xFF) | (byte1 & ~mPrevByte1 & 0xFF);
        if (rose) PlaySelect();
        UpdateInputState();
    }
    const unsigned dip1 = IO[8];
    if (dip1 != mPrevDip1) {
        // Unlike the inputs, a DIP switch sounds when moved either way.
        PlaySelect();
        UpdateDipSwitches(1);
    }
    const unsigned dip2 = IO[9];
    if (dip2 != mPrevDip2) {
        PlaySelect();
        UpdateDipSwitches(2);
    }
}

void DGM_IOTest::UpdateInputState()
{
    _LayoutItem* off = GetItem(LAYER_SCREEN, LAMP_OFF);
    _LayoutItem* on = GetItem(LAYER_SCREEN, LAMP_ON);
    Image* offImage = off ? dynamic_cast<Image*>(off->control) : nullptr;
    Image* onImage = on ? dynamic_cast<Image*>(on->control) : nullptr;
    if (!offImage || !onImage) return;
    // Each byte is read once, so lamps and counts agree with the values kept.
    const unsigned byte2 = IO[2], byte1 = IO[1];
    for (int k = 0; k < 8; ++k) {
        _LayoutItem* lamp = GetItem(LAYER_SCREEN, FIRST_LAMP + INPUT_STEP * k);
        ImageRef* ref = lamp ? dynamic_cast<ImageRef*>(lamp->control) : nullptr;
        if (!ref) continue;
        // Lamps 0 to 5 show bits 0 to 5 of IO[2], and lamps 6 and 7 show bits 0 and 1 of IO[1].
        // For k = 7 the mask is 1 << 1 = 0x02, and the lamp's id is FIRST_LAMP + 70.
        const unsigned now = k < 6 ? byte2 : byte1;
        const unsigned before = k < 6 ? mPrevByte2 : mPrevByte1;
        const unsigned bit = 1u << (k < 6 ? k : k - 6);
        ref->SetImage(now & bit ? onImage : offImage);
        // Counts only the change from off to on, so an input held down over many frames counts
        // once.
        if ((now & bit) && !(before & bit)) {
            ++mInputCounts[k];
            char text[16];
            std::snprintf(text, sizeof text, "%u", mInputCounts[k]);
            SetItemText(LAYER_SCREEN, FIRST_COUNT + INPUT_STEP * k, text, 4);
        }
    }
    mPrevByte2 = byte2;
    mPrevByte1 = byte1;
}

void DGM_IOTest::UpdateDipSwitches(int banks)
{
    _LayoutItem* open = GetItem(LAYER_SCREEN, SWITCH_OPEN);
    _LayoutItem* closed = GetItem(LAYER_SCREEN, SWITCH_CLOSED);
    Image* openImage = open ? dynamic_cast<Image*>(open->control) : nullptr;
    Image* closedImage = closed ? dynamic_cast<Image*>(closed->control) : nullptr;
    if (!openImage || !closedImage) return;
    for (int bank = 1; bank <= 2; ++bank) {
        // banks is a mask: 1 for the bank in IO[8], 2 for the one in IO[9]. Within a bank the
        // first switch is the top bit, 0x80, and the eighth is 0x01; a set bit is drawn as closed.
        if (!(banks & bank)) continue;
        const unsigned value = IO[bank == 1 ? 8 : 9];
        const int first = bank == 1 ? FIRST_BANK1_SWITCH : FIRST_BANK2_SWITCH;
        for (int k = 0; k < 8; ++k) {
            _LayoutItem* item = GetItem(LAYER_SCREEN, first + 2 * k);
            if (ImageRef* ref = item ? dynamic_cast<ImageRef*>(item->control) : nullptr)
                ref->SetImage(value & (0x80u >> k) ? closedImage : openImage);
        }
        (bank == 1 ? mPrevDip1 : mPrevDip2) = value;
    }
}

void DGM_IOTest::WriteLockouts()
{
    USBIO* board = mGlobals ? mGlobals->IOBoard : nullptr;
    if (!board) return;
    if (board->FoundUSB()) {
        // The claim lasts until the return, so the test values and the board write change together
        // under one hold of the busy word.
        BusyWordClaim claim(In_USB_IO, BUSY_WAIT_MS);
        if (!claim.Held()) return;
        TestLockout = 1;
        TestLockoutVal = mLockedOut;
        board->USBDoIO(0, 0, static_cast<unsigned char>(mLockedOut), static_cast<unsigned char>(mLockedOut));
        return;
    }
    BusyWordClaim claim(In_IO, BUSY_WAIT_MS);
    if (!claim.Held()) return;
    // On the port a cleared bit means locked out, the reverse of mLockedOut: 0x83 becomes 0x80
    // when locking. TestLockoutVal therefore holds port bits here, but the plain 0 or 1 on the USB
    // path.
    if (mLockedOut)
        mPortOutput &= static_cast<uint8_t>(~LOCKOUT_BITS);
    else
        mPortOutput |= LOCKOUT_BITS;
    TestLockout = 1;
    TestLockoutVal = mPortOutput & LOCKOUT_BITS;
    WritePort(mPortOutput);
}

void DGM_IOTest::OpenLockoutState()
{
    mLockedOut = 0;
    WriteLockouts();
}

void DGM_IOTest::PerformCoinLockout()
{
    // Flips between 0 and 1 before the write, since WriteLockouts and ShowLockout both read the
    // new value.
    mLockedOut = 1 - mLockedOut;
    WriteLockouts();
    ShowLockout();
}

void DGM_IOTest::ShowLockout()
{
    _LayoutItem* lamp = GetItem(LAYER_SCREEN, LOCKOUT_LAMP);
    _LayoutItem* picture = GetItem(LAYER_SCREEN, mLockedOut ? LAMP_ON : LAMP_OFF);
    ImageRef* ref = lamp ? dynamic_cast<ImageRef*>(lamp->control) : nullptr;
    Image* image = picture ? dynamic_cast<Image*>(picture->control) : nullptr;
    if (ref && image) ref->SetImage(image);
}

void DGM_IOTest::IncrementCoinMeter()
{
    USBIO* board = mGlobals ? mGlobals->IOBoard : nullptr;
    if (!board) return;
    const unsigned char lock = static_cast<unsigned char>(mLockedOut);
    if (board->FoundUSB()) {
        BusyWordClaim claim(In_USB_IO, BUSY_WAIT_MS);
        // The same call carries the lockouts, so the current setting is passed along to keep a
        // meter pulse from changing it.
        if (claim.Held()) board->USBDoIO(1, 1, lock, lock);
        return;
    }
    BusyWordClaim claim(In_IO, BUSY_WAIT_MS);
    if (!claim.Held()) return;
    // Low, high, low makes one pulse. Starting from low gives a rising edge even if the bit was
    // set before, and the lockout bits in the same byte stay as they are. The claim is held
    // through both pauses.
    mPortOutput &= static_cast<uint8_t>(~METER_BIT);
    WritePort(mPortOutput);
    Pause50us();
    mPortOutput |= METER_BIT;
    WritePort(mPortOutput);
    Pause50us();
    mPortOutput &= static_cast<uint8_t>(~METER_BIT);
    WritePort(mPortOutput);
}

void DGM_IOTest::RestoreLockoutState()
{
    USBIO* board = mGlobals ? mGlobals->IOBoard : nullptr;
    if (!board) return;
    const long threshold = KG_FactoryConfig.GetLockoutValue();
    const long credits = NVRAMData.Credits;
    // The second lockout engages four credits before the first. With a threshold of 100 and 97
    // credits, lock1 is 0 and lock2 is 1, since 101 >= 100.
    const unsigned char lock1 = credits >= threshold ? 1 : 0;
    const unsigned char lock2 = credits + 4 >= threshold ? 1 : 0;
    if (board->FoundUSB()) {
        BusyWordClaim claim(In_USB_IO, BUSY_WAIT_MS);
        if (!claim.Held()) {
            // The heartbeat must get the lockouts back even so.
            TestLockout = 0;
            TestLockoutVal = 0;
            return;
        }
        TestLockout = 0;
        TestLockoutVal = 0;
        board->USBDoIO(0, 0, lock1, lock2);
        return;
    }
    BusyWordClaim claim(In_IO, BUSY_WAIT_MS);
    if (!claim.Held()) {
        TestLockout = 0;
        TestLockoutVal = 0;
        return;
    }
    // Only the two lockout bits are replaced, again with 0 for locked: lock1 = 0 and lock2 = 1
    // turn 0x83 into 0x81, leaving the meter bit alone.
    mPortOutput = static_cast<uint8_t>((mPortOutput & ~LOCKOUT_BITS) | (lock1 ? 0 : 1) | (lock2 ? 0 : 2));
    TestLockout = 0;
    TestLockoutVal = 0;
    WritePort(mPortOutput);
}
