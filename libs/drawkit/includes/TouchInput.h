// Touch input: the touch-event queue filled by the pointer callback, the one
// touch read every screen uses (GetTouchCoord), the calibration of screens
// read as the X pointer, the MicroTouch controller, the key-name reader and
// the input recording file shared by the key and touch records.
//
// Promises:
//  - MouseCallBack is the only producer and runs on Allegro's input thread;
//    every other call belongs to the main thread. Queue state is guarded, so
//    an insert never overlaps a read or a flush; the guard is held only for a
//    slot copy and an index update.
//  - Every GetTouchCoord first waits out a coin jam and sounds at most one
//    buffered coin, then takes at most one queued event.
//  - A touch release is queued whenever the buttons go from pressed to none,
//    so a touch never stays held.
//  - The window modes read the pointer as it is, except that every change of
//    its button word the callback saw since the last read comes first, one
//    per read, in order and where it happened: a tap that begins and ends
//    between two reads (inside one long frame) is still taken. The world's
//    frame sample and the caller's own reads (a module's, a screen's or a
//    dialog's, touch zones included) each get every change: a game that
//    reads touches itself beside its frames loses no press to the frames,
//    at any frame pace. QueFlush forgets those changes too.
//  - A stop request (StopRequest.h) ends the wait for a coin jam.
//  - Nothing here hangs on a silent controller when sending a command, and a
//    malformed calibration file or recording gives a message and defaults.
// Owns the MicroTouch device handles (mtdev0, mtdev1) between Open_MicroTouch
// and Close_MicroTouch; callers may use mtdev1 but must not close it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// One touch event of the queue; byte-exact, 16 bytes.
struct MouseEventType {
    int32_t X;
    int32_t Y;
    int32_t Buttons; // bit 0 touched, bit 1 second button, 3 = second player
    int32_t Spare;   // carried along, never set or read
};
static_assert(sizeof(MouseEventType) == 16, "MouseEventType is 16 bytes");

constexpr int MOUSE_QUE_SLOTS = 10;

// Queue state. Written under the queue guard; read them only for diagnostics.
extern MouseEventType MouseQue[MOUSE_QUE_SLOTS];
extern int32_t Que_Head, Que_Tail, Que_OverFlow, Que_Touch, Que_Flush_Flag;

extern int32_t our_mouse_x, our_mouse_y;
extern int32_t old_mouse_x, old_mouse_y, old_mouse_b;

// Calibration of screens other than MicroTouch: screen = (raw - b) / slope.
extern float touch_calib_slope_x, touch_calib_bx, touch_calib_slope_y, touch_calib_by;

extern FILE* mtdev0; // /dev/twscreen0 opened for reading, null when closed
extern int mtdev1;   // /dev/twscreen1 opened read/write, -1 when closed

void MouseCallBack(int flags);
// Sleeps up to ms, ending early when a pointer report arrives after the last
// ForgetPointerReports (or after the last such wait). Main thread.
void WaitForPointerReport(uint32_t ms);
void ForgetPointerReports();
// The callback's work on one pointer report; the callback passes Allegro's
// mouse_x, mouse_y and mouse_b. Tests and replays feed reports through here.
void MouseReport(int rawX, int rawY, int buttons);
// Sets the touch controller's type (TouchScreenType) and the queue's ring
// size together, under the queue's guard: the pointer callback may already
// run on the input thread while the graphics start-up sets them.
void SetTouchController(int type, int queueSize);
void InsertQue(MouseEventType* event);
int QueGetEvent(MouseEventType* event);
void QueFlush();
int GetTouchCoord(int* x, int* y, int* buttons);

// Who reads the kept button changes of the window modes: the caller (every
// read by default) or the world's frame sample, which reads inside a
// FrameTouchSample. Each takes every change once, in order, at its own pace,
// however many reads of one fall between two of the other and however long
// they take. Where the reading changes hands the two meet
// (TouchReadersMeet): a module's run begins, a screen changes, a dialog
// pushes its zones (the zone manager's or a game's plain zones) and a game's
// dialog of plain zones closes, and the core's own waits begin and end
// (getkeystr, InputChar, InputCharOrDelay, SystemClass::WaitTouch); a flush
// starts both afresh. Main thread only.
enum TouchReader { TOUCH_READER_CALLER = 0, TOUCH_READER_FRAME = 1, TOUCH_READERS = 2 };
int CurrentTouchReader();
// Both readers go on from the further of their two places: a reader that
// starts (a dialog or screen of its own after the menus' frames, the frames
// after a dialog) never gets a touch the other already acted on, while
// nothing that neither has read is lost. Main thread.
void TouchReadersMeet();
// A reader that keeps its own memory of the last button word (the zones'
// and the key reader's press edge) asks this before it reads: true when a
// meeting moved it on since `seen` (which is brought up to date), with the
// button word of the last change it now stands after, so that the next
// press is still an edge and a release it skipped is not read as held.
// False in the full-screen mode and under simulation. Main thread.
bool TouchReaderMoved(int reader, uint64_t& seen, int& buttons);
// The core's own waits that a game calls (the key reader, the zones' touch
// wait) hand reading over where they begin and where they end: they answer
// only what came after the frames' last sample, and the frames after them
// do not act on a touch the wait took. Main thread.
class TouchHandOver {
public:
    TouchHandOver();
    ~TouchHandOver();
    TouchHandOver(const TouchHandOver&) = delete;
    TouchHandOver& operator=(const TouchHandOver&) = delete;
};
class FrameTouchSample {
public:
    FrameTouchSample();
    ~FrameTouchSample();
    FrameTouchSample(const FrameTouchSample&) = delete;
    FrameTouchSample& operator=(const FrameTouchSample&) = delete;

private:
    int previous_;
};
// What GetTouchCoord does between two looks at a coin jam: four seconds'
// sleep on a cabinet, cut short by a stop request. A test puts in a hold of
// its own (one that moves a
// clock it winds, or clears the jam); null restores the sleep. Main thread.
void SetCoinJamHold(void (*hold)(uint32_t ms));
int IsScreenTouched();
int MouseX();
int MouseY();
void MouseSetXY(unsigned long x, unsigned long y);
void MouseMode(unsigned short mode);

// Reads MachinePath("/var/config/touch.dat") into the calibration values.
void Read_Touch_Calib_File();
// The four calibration values from a file image: slope x, offset x, slope y,
// offset y. Returns false (and fills the built-in values) when the image
// could not be used as it stands; problems are reported on stdout.
bool ParseTouchCalibration(const char* text, size_t length, float values[4]);
// Puts the four values in place; the callback never sees a half-set change.
void SetTouchCalibration(const float values[4]);

void Open_MicroTouch();
void Close_MicroTouch();
int SendMTTouchCmd(const char* command, int frameBytes, unsigned char* reply);
// Waits for one 3-byte reply for as long as the controller takes.
int ResponseMTTouchCmd(int fd, unsigned char* reply);
// The same with a limit per read; a silent controller gives what came so far.
int ResponseMTTouchCmdWithin(int fd, unsigned char* reply, int timeoutMs);
void Get_Multi_Player_Packet();
// Copies a head-to-head data area (the driver's block from byte 16 on) into
// KGlob.H2HPacket, H2HX and H2HY; nothing when it is shorter than 16 bytes.
void DecodeMultiPlayerPacket(const uint8_t* data, size_t length);

// Key names: waits for a key or a new touch. ms 0xFFFFFFFF waits for ever.
char* getkeystr(char* text, unsigned long ms);
char* InputChar(char* text);
char* InputCharOrDelay(char* text, unsigned long ms);
// The name of one key as getkeystr gives it, from the low byte of the key
// code. When Allegro's character byte is 0 the key is named from its
// scancode and the shift state (Allegro's KB_*_FLAG bits in shifts).
void KeyCodeName(int keyCode, int shifts, char* text, size_t size);

// The keyboard the key readers poll (Allegro's by default). Tests and
// harnesses may put their own in place; null restores Allegro's.
struct KeyboardSource {
    int (*Pressed)(); // non-zero while a key waits
    int (*Read)();    // (scancode << 8) | character, as Allegro's readkey
    void (*Clear)();  // drops every waiting key
};
void SetKeyboardSource(const KeyboardSource* source);
const KeyboardSource& Keyboard();

// Input recording (KGlob.RecordMode 1) and replay (2) through "rec.dat" in
// the working folder and KGlob.PlaybackFile. A record is its head (the key
// or touch fields) and a u32 little-endian time of RecordClock(). Both calls
// add the record's size to KGlob.RecordPos and then wait until that time
// + 4 ms has passed.
// RecordAppend: a file that cannot be opened is skipped (false, no wait).
// PlaybackRead: false when the replay has ended (the stream is exhausted or
// missing, or a time goes backwards or lies more than a minute ahead); replay
// is then switched off (RecordMode 0) with a message and head is unchanged.
bool RecordAppend(const uint8_t* head, size_t headSize);
bool PlaybackRead(uint8_t* head, size_t headSize);
// Milliseconds of the system timer since KGlob.RecordBase.
uint32_t RecordClock();
// A clock in place of the system timer for RecordClock (null: the system
// timer), for a harness that plays recordings faster than they were made.
void RecordSetTimer(uint32_t (*timer)());
// Forgets the replay's last time, for a harness that starts a new replay.
void PlaybackRestart();
