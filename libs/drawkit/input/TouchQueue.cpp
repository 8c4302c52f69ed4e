// The touch-event queue, the pointer callback that fills it and the touch
// read that empties it.
#include <allegro.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "DisplayCall.h"
#include "Graphics.h"
#include "SimTouch.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"

MouseEventType MouseQue[MOUSE_QUE_SLOTS];
int32_t Que_Head = 0, Que_Tail = 0, Que_OverFlow = 0, Que_Touch = 0, Que_Flush_Flag = 0;

int32_t our_mouse_x = 0, our_mouse_y = 0;
int32_t old_mouse_x = 0, old_mouse_y = 0, old_mouse_b = 0;

namespace {

// The callback runs on Allegro's input thread, the readers on the main
// thread. One short lock around the slot copy and index update keeps the two
// apart; Que_Touch still shows the producer's busy state as it always did.
std::mutex& QueLock()
{
    static std::mutex lock;
    return lock;
}

// Private to the producer: the last queued calibrated position and the last
// button word the callback has seen.
int32_t oldmousex = 0, oldmousey = 0, oldmouseb = 0;

// The wait between two looks at a coin jam (SetCoinJamHold).
constexpr uint32_t kCoinJamHoldMs = 4000;
// The cabinet's shutdown does not wait for the attendant: the hold looks
// for a stop request every few milliseconds.
void HoldUnlessStopped(uint32_t ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!StopRequest::Pending() && std::chrono::steady_clock::now() < end) usleep(20 * 1000);
}
void (*CoinJamHold)(uint32_t ms) = HoldUnlessStopped;

int QueSize()
{
    // A size outside the fixed array would index past it.
    if (Mouse_Que_Size < 2 || Mouse_Que_Size > MOUSE_QUE_SLOTS) return MOUSE_QUE_SLOTS;
    return Mouse_Que_Size;
}

int ScreenWidth()
{
    return screen ? SCREEN_W : 640;
}
int ScreenHeight()
{
    return screen ? SCREEN_H : 480;
}

void Clamp(int& x, int& y)
{
    const int w = ScreenWidth(), h = ScreenHeight();
    if (x > w) x = w;
    if (y > h) y = h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
}

void Queue(int x, int y, int buttons)
{
    MouseEventType e{x, y, buttons, 0};
    InsertQue(&e);
}

// A calibrated coordinate, kept inside int range whatever the file held.
int Calibrate(int raw, float offset, float slope)
{
    const float v = (static_cast<float>(raw) - offset) / slope;
    if (!std::isfinite(v)) return 0;
    if (v > 1.0e6f) return 1000000;
    if (v < -1.0e6f) return -1000000;
    return static_cast<int>(v);
}

void MicroTouchReport(int x, int y, int buttons)
{
    if ((buttons & 2) && KGlob.H2HEnabled) {
        Get_Multi_Player_Packet();
        const uint32_t hx = KGlob.H2HX, hy = KGlob.H2HY;
        Queue(static_cast<int>((hx * 640u) >> 16), static_cast<int>(480u - ((hy * 480u) >> 16)), 3);
        oldmouseb = 1;
        return;
    }
    Clamp(x, y);
    if (buttons == oldmouseb) {
        if (x && y) {
            Queue(x, y, buttons);
            oldmousex = x;
            oldmousey = y;
        }
    } else if (buttons == 0) {
        // The controller may send nothing more after lifting the finger; a
        // release waiting for a second report would leave the touch held.
        if (x && y) {
            oldmousex = x;
            oldmousey = y;
        }
        Queue(oldmousex, oldmousey, 0);
    }
    oldmouseb = buttons;
}

void PointerReport(int rawX, int rawY, int buttons)
{
    int x = rawX, y = rawY;
    if (rawX && rawY) {
        float sx, bx, sy, by;
        {
            std::lock_guard<std::mutex> guard(QueLock());
            sx = touch_calib_slope_x;
            bx = touch_calib_bx;
            sy = touch_calib_slope_y;
            by = touch_calib_by;
        }
        x = Calibrate(rawX, bx, sx);
        y = Calibrate(rawY, by, sy);
    }
    Clamp(x, y);
    if (x == 0 && y == 0) {
        if (buttons == 0) {
            Queue(oldmousex, oldmousey, 0);
            oldmouseb = 0;
        }
        return;
    }
    if (buttons) {
        Queue(x, y, buttons);
        oldmousex = x;
        oldmousey = y;
        oldmouseb = buttons;
    } else if (oldmouseb) {
        // A pointer whose button comes up away from (0, 0) must still end
        // the touch.
        Queue(x, y, 0);
        oldmousex = x;
        oldmousey = y;
        oldmouseb = 0;
    }
}

// The window modes report the pointer as it is at each read, and a frame
// reads once; a press and its release that both fall between two reads (a
// frame that takes long) would never be seen. So the producer also keeps
// every change of the raw button word with the pointer's position at that
// moment, and a window-mode read gives those first, one per read and in the
// order they came, before it looks at the pointer itself. Same guard and
// busy flag as the queue; a full ring drops its oldest change.
//
// Two readers take those changes, each at its own pace: the world's frame
// sample, which feeds the sprites' hit test, and the caller's own reads (a
// module's touch read, a dialog's zones). A game reads both ways; with one
// shared place the frame sample took the press of a brisk tap and the game's
// read got only its release. So each reader takes every change once, in
// order, however many reads of one fall between two of the other: a game
// may play two, three or five frames for each read, or read twice a frame,
// on a quick cabinet or a slow one.
//
// Neither the count nor the time of the reads tells a reader that has
// stopped from a slow one; what does is where the reading changes hands.
// The menus leave all reading to the frames, and the screen or dialog a
// click opens starts reading on its own; a dialog polls without frames, and
// the frames come back when it closes. At those points the two meet
// (TouchReadersMeet), so neither wakes to changes the other already acted
// on. A flush forgets every change for both.
struct ButtonChanges {
    MouseEventType Slot[MOUSE_QUE_SLOTS];
    uint64_t Kept = 0;                  // changes kept since the start
    uint64_t Next[TOUCH_READERS] = {};  // each reader's next change
    uint64_t Moved[TOUCH_READERS] = {}; // how often a meeting moved each on
    int LastButtons = 0;                // producer's side: the last button word seen
};
ButtonChanges Changes;

int Reader = TOUCH_READER_CALLER; // main thread only

void KeepButtonChange(int x, int y, int buttons)
{
    std::lock_guard<std::mutex> guard(QueLock());
    if (buttons == Changes.LastButtons) return;
    Changes.LastButtons = buttons;
    Que_Touch = -1;
    Changes.Slot[Changes.Kept % MOUSE_QUE_SLOTS] = MouseEventType{x, y, buttons, 0};
    ++Changes.Kept;
    Que_Touch = 0;
}

bool TakeButtonChange(int reader, MouseEventType* event)
{
    std::lock_guard<std::mutex> guard(QueLock());
    uint64_t& next = Changes.Next[reader];
    const uint64_t oldest = Changes.Kept > MOUSE_QUE_SLOTS ? Changes.Kept - MOUSE_QUE_SLOTS : 0;
    if (next < oldest) next = oldest;
    if (next >= Changes.Kept) return false;
    *event = Changes.Slot[next++ % MOUSE_QUE_SLOTS];
    return true;
}

void ForgetButtonChanges()
{
    for (uint64_t& next : Changes.Next) next = Changes.Kept;
}

} // namespace

void SetTouchController(int type, int queueSize)
{
    std::lock_guard<std::mutex> guard(QueLock());
    TouchScreenType = type;
    Mouse_Que_Size = queueSize;
}

void MouseReport(int rawX, int rawY, int buttons)
{
    int type;
    {
        std::lock_guard<std::mutex> guard(QueLock());
        type = TouchScreenType;
    }
    if (type == 1)
        MicroTouchReport(rawX, rawY, buttons);
    else
        PointerReport(rawX, rawY, buttons);
    KeepButtonChange(rawX, rawY, buttons);
}

namespace {

struct ReportWake {
    std::mutex lock;
    std::condition_variable wake;
    bool arrived = false;
};

// Never destroyed: Allegro's input thread may still report during exit.
ReportWake& Wake()
{
    static ReportWake* w = new ReportWake;
    return *w;
}

} // namespace

void MouseCallBack(int)
{
    MouseReport(mouse_x, mouse_y, mouse_b);
    ReportWake& w = Wake();
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.arrived = true;
    }
    w.wake.notify_one();
}

void WaitForPointerReport(uint32_t ms)
{
    ReportWake& w = Wake();
    std::unique_lock<std::mutex> lk(w.lock);
    w.wake.wait_for(lk, std::chrono::milliseconds(ms), [&] { return w.arrived; });
    w.arrived = false;
}

void ForgetPointerReports()
{
    ReportWake& w = Wake();
    std::lock_guard<std::mutex> guard(w.lock);
    w.arrived = false;
}

void InsertQue(MouseEventType* event)
{
    std::lock_guard<std::mutex> guard(QueLock());
    Que_Touch = -1;
    const int size = QueSize();
    if (Que_Tail < 0 || Que_Tail >= size) Que_Tail = 0;
    if (Que_Head < 0 || Que_Head >= size) Que_Head = 0;
    MouseQue[Que_Tail] = *event;
    Que_Tail = (Que_Tail + 1) % size;
    if (Que_Tail == Que_Head) {
        Que_OverFlow = -1;
        Que_Head = (Que_Head + 1) % size;
    }
    Que_Touch = 0;
}

int QueGetEvent(MouseEventType* event)
{
    std::lock_guard<std::mutex> guard(QueLock());
    const int size = QueSize();
    if (Que_Tail < 0 || Que_Tail >= size) Que_Tail = 0;
    if (Que_Head < 0 || Que_Head >= size) Que_Head = Que_Tail;
    if (Que_Head == Que_Tail) {
        Que_OverFlow = 0;
        event->X = 0;
        return 0;
    }
    *event = MouseQue[Que_Head];
    Que_Head = (Que_Head + 1) % size;
    return 1;
}

void QueFlush()
{
    {
        std::lock_guard<std::mutex> guard(QueLock());
        Que_Head = Que_Tail = Que_OverFlow = 0;
        std::memset(MouseQue, 0, sizeof MouseQue);
        ForgetButtonChanges();
        Que_Touch = 0;
        Que_Flush_Flag = 1;
    }
    int x, y, b;
    GetTouchCoord(&x, &y, &b);
}

int CurrentTouchReader()
{
    return Reader;
}

FrameTouchSample::FrameTouchSample() : previous_(Reader)
{
    Reader = TOUCH_READER_FRAME;
}

FrameTouchSample::~FrameTouchSample()
{
    Reader = previous_;
}

void TouchReadersMeet()
{
    std::lock_guard<std::mutex> guard(QueLock());
    uint64_t further = 0;
    for (const uint64_t next : Changes.Next)
        if (next > further) further = next;
    for (int r = 0; r < TOUCH_READERS; ++r) {
        if (Changes.Next[r] == further) continue;
        Changes.Next[r] = further;
        ++Changes.Moved[r];
    }
}

bool TouchReaderMoved(int reader, uint64_t& seen, int& buttons)
{
    if (reader < 0 || reader >= TOUCH_READERS) return false;
    std::lock_guard<std::mutex> guard(QueLock());
    if (Changes.Moved[reader] == seen) return false;
    seen = Changes.Moved[reader];
    // The full-screen queue and the simulated finger have one reader; only
    // the window modes' kept changes are read at two places.
    if (glob_video_mode == GFX_XDGA2 || KGlob.SimulatedInput) return false;
    const uint64_t next = Changes.Next[reader];
    const uint64_t oldest = Changes.Kept > MOUSE_QUE_SLOTS ? Changes.Kept - MOUSE_QUE_SLOTS : 0;
    if (next == 0 || next - 1 < oldest) return false;
    buttons = Changes.Slot[(next - 1) % MOUSE_QUE_SLOTS].Buttons;
    return true;
}

TouchHandOver::TouchHandOver()
{
    TouchReadersMeet();
}

TouchHandOver::~TouchHandOver()
{
    TouchReadersMeet();
}

void SetCoinJamHold(void (*hold)(uint32_t ms))
{
    CoinJamHold = hold ? hold : HoldUnlessStopped;
}

int GetTouchCoord(int* x, int* y, int* buttons)
{
    // A stop request ends the wait with the jam still there: the loops
    // above unwind and the settings are saved on the way out.
    while (GlobalJamFlag.load() != 0 && !StopRequest::Pending()) {
        CoinJamTaskP(GlobalJamFlag.load());
        CoinJamHold(kCoinJamHoldMs);
    }
    // Only the touch reader takes coins off; one sound per read.
    int coins = CoinsBuffered.load();
    while (coins > 0 && !CoinsBuffered.compare_exchange_weak(coins, coins - 1)) { }
    if (coins > 0) PlayPreWave("coin3", 0x440);

    if (KGlob.SimulatedInput) {
        siminput(x, y, buttons);
        return 1;
    }
    if (glob_video_mode == GFX_XDGA2) {
        MouseEventType e{0, 0, 0, 0};
        if (QueGetEvent(&e)) {
            *x = e.X;
            *y = e.Y;
            *buttons = e.Buttons;
            our_mouse_x = old_mouse_x = e.X;
            our_mouse_y = old_mouse_y = e.Y;
            old_mouse_b = e.Buttons;
        } else {
            *x = our_mouse_x = old_mouse_x;
            *y = our_mouse_y = old_mouse_y;
            if (Que_Flush_Flag) {
                Que_Flush_Flag = 0;
                old_mouse_b = 0;
            }
            *buttons = old_mouse_b;
        }
        return 1;
    }
    // Allegro sets the pointer's button before its callback reports it: a
    // read in between keeps the change itself (the callback then finds it
    // kept), so every reader meets a press once, in order, wherever the
    // reading changes hands, whoever saw it first.
    KeepButtonChange(mouse_x, mouse_y, mouse_b);
    MouseEventType change{0, 0, 0, 0};
    if (TakeButtonChange(Reader, &change)) {
        *x = our_mouse_x = change.X;
        *y = our_mouse_y = change.Y;
        *buttons = change.Buttons;
        return 1;
    }
    *x = our_mouse_x = mouse_x;
    *y = our_mouse_y = mouse_y;
    *buttons = mouse_b;
    return 1;
}

void SetTouchCalibration(const float values[4])
{
    std::lock_guard<std::mutex> guard(QueLock());
    touch_calib_slope_x = values[0];
    touch_calib_bx = values[1];
    touch_calib_slope_y = values[2];
    touch_calib_by = values[3];
}

int IsScreenTouched()
{
    int x, y, b;
    GetTouchCoord(&x, &y, &b);
    return b & 0xFFFF;
}

int MouseX()
{
    return our_mouse_x;
}
int MouseY()
{
    return our_mouse_y;
}

void MouseSetXY(unsigned long x, unsigned long y)
{
    const DisplayCall call;
    if (call) position_mouse(static_cast<int>(x), static_cast<int>(y));
}

void MouseMode(unsigned short)
{
}
