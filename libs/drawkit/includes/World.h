// WorldClass: the sprite engine's scene and clock.
//
// One world is current at a time (KGlob.World); sprites, events and loaders
// always act on the current world. A frame is WaitOnFrame (pacing on the
// world clock), NextFrame (touch sample, sprite events, hit test, click
// delivery, deletions) and ShowAll (hand the changes to the span compositor
// and compose the screen). PlayMovie runs that sequence.
//
// Promises: the world clock (SystemTimer() - RealTimeOffset) only moves
// forward through WaitOnFrame, by exactly one frame length per frame unless
// the timer wrapped; late frames move RealTimeOffset, never the schedule.
// Owns: its list headers and draw records, and every bitmap in BmpList (a
// chain's first frame stands for the whole chain). WorldClass::Kill also
// deletes the sprites and objects still listed; DOSLinuxWorld::Kill leaves
// them to their owners.
// Callers must make a world current before Init, must not delete a bitmap
// that sits in BmpList other than through DeleteBmp, and must Kill a world
// before deleting it.
//
// Tests drive the frame loop through the hooks at the bottom (clock, sleep,
// platform button state, touch sample); nothing else reads the real timer.
#pragma once
#include <cstdint>

#include "Lists.h"

struct BITMAP;
class Bitmap;
class BmpFont;
class FontBase;
class Sprite;
class SObj;
class TextSystem;

class WorldClass : public Group {
public:
    WorldClass() { }
    ~WorldClass() override { }
    WorldClass(const WorldClass&) = delete;
    WorldClass& operator=(const WorldClass&) = delete;

    virtual void Init(unsigned char mode);
    virtual void Kill();

    // Frame loop
    void NextFrame(unsigned char withObjects);
    void WaitOnFrame(unsigned long frameLength, bool touchSpeedUp);
    int PlayMovie(int frames, unsigned long fps, void (*draw)(unsigned char), unsigned char withObjects);
    void DeleteList(List* list);
    void DeleteSpriteAllLists(SObj* obj, unsigned char flags);
    SObj* AllocSprite(Bitmap* bmp, unsigned char flags);
    static void FreeAllMem();
    static void CDebugRout();

    // Drawing
    void ShowAll();
    void DisplayAllZ(unsigned char);
    void ClearScreen();
    void SetBack(short vb);
    void SetBack(char* name, int keep);
    void SetBack(Bitmap* bmp, int keep);
    static void AllegAsmSetLineRout();

    // Bitmap cache and text boxes
    Bitmap* LoadBmp(char* name, unsigned char trans, float thin);
    void DeleteBmp(Bitmap* bmp, unsigned char keepListed);
    Bitmap* CopyCompBitmap(
        Bitmap* src, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8, int c9, int maxFrames);
    void AssignString(SObj* obj, char* format, int x, int y, int z, BmpFont* font, unsigned short w, unsigned short h,
        int justify, signed char spacing, short c1, short c2, short c3, unsigned char e1, unsigned char e2);
    void AssignString1(SObj* obj, char* format, int* p1, int x, int y, int z, BmpFont* font, unsigned short w,
        unsigned short h, int justify, signed char spacing, short c1, short c2, short c3, unsigned char e1,
        unsigned char e2);
    void AssignString2(SObj* obj, char* format, int* p1, int* p2, int x, int y, int z, BmpFont* font, unsigned short w,
        unsigned short h, int justify, signed char spacing, short c1, short c2, short c3, unsigned char e1,
        unsigned char e2);
    void AssignString3(SObj* obj, char* format, int* p1, int* p2, int* p3, int x, int y, int z, BmpFont* font,
        unsigned short w, unsigned short h, int justify, signed char spacing, short c1, short c2, short c3,
        unsigned char e1, unsigned char e2);
    void AssignString4(SObj* obj, char* format, int* p1, int* p2, int* p3, int* p4, int x, int y, int z, BmpFont* font,
        unsigned short w, unsigned short h, int justify, signed char spacing, short c1, short c2, short c3,
        unsigned char e1, unsigned char e2);
    static void CopyBITMAPtoPointer(BITMAP* src, short* dst, int w, int h, unsigned char flip);
    static void CopyPointerToBITMAP(short* src, BITMAP* dst, int w, int h, unsigned char flip);

    // Frame chains (counted from 0) and the frame-counted objects' helpers
    static int AnimationFrames(Bitmap* f);
    static Bitmap* GetFrame(Bitmap* f, int n);
    static int FrameNumber(Bitmap* f);
    void SpriteDrawTarget(Bitmap* b);
    void ResetAllFontOptions();
    void SanityCheck(char*, const char*, unsigned long) { }

    // Fields, in the machine's order.
    ListObjHeader* ListHeaders = nullptr;
    ListObjHeader* DrawList = nullptr;
    ListObjHeader* LastDrawList = nullptr;
    ListObjHeader* BmpList = nullptr;
    ListObjHeader* ObjList = nullptr;
    ListObjHeader* ScreenList = nullptr;
    uint32_t ObjSerial = 0;
    uint16_t DefaultFlags = 0;
    uint32_t PrevTime = 0;
    uint32_t Now = 0;
    uint32_t FPS = 0;
    uint8_t EventLists = 0;
    BITMAP* DrawTarget = nullptr;
    uint8_t UseExactClick = 0;
    int ClickSlack = 0;
    float ParentX = 0, ParentY = 0, ParentZ = 0;
    int ParentAlpha = 0;

protected:
    void InitCommon(unsigned char mode);
    void DestroyHeader(ListObjHeader*& header);
};

// The menus' world: Kill leaves sprites and objects to their owners.
class DOSLinuxWorld : public WorldClass {
public:
    DOSLinuxWorld() { }
    ~DOSLinuxWorld() override { }
    void Init(unsigned char mode) override;
    void Kill() override;
};

// Frame-loop globals.
extern uint32_t RealTimeOffset; // world clock = SystemTimer() - RealTimeOffset
extern uint32_t SpeedMeUp;      // coming frames WaitOnFrame starts at once (modules set it)
// WaitOnFrame's pacing memory: the previous frame length (999999999 = unset)
// and the milliseconds taken by touch speed-ups and not yet paid back.
extern uint32_t LastFrameSpeed;
extern uint32_t FudgeTime;

// Injectable platform sources of the frame loop. Defaults: hostkit's
// SystemTimer, a sleep (which, inside the frame wait, a pointer report may
// end early), the platform's touch state (ScreenIsTouched),
// and the touch zones' sample KGlob.Mouse.CheckLoc(0), which leaves the
// point in KGlob.Mouse (LastX, LastY, LastButtons). Tests replace them with
// a virtual clock and scripted touches; null restores the default.
extern uint32_t (*WorldTimer)();
extern void (*WorldDelay)(uint32_t ms);
extern int (*WorldPointerButtons)();
extern void (*WorldTouchSample)();
void WorldSetTimer(uint32_t (*timer)());
void WorldSetDelay(void (*delay)(uint32_t));
void WorldSetPointerButtons(int (*buttons)());
void WorldSetTouchSample(void (*sample)());

// The world clock now (unsigned 32-bit).
uint32_t WorldClock();

// For the start counters: with the program report on and KORBA_FRAME_WATCH
// naming a number of milliseconds, the frames of that span from now on are
// timed on the monotonic clock (from one frame's start to the next, the
// work between frames included; the first from this call) and, once it has
// passed, the report says "frames <n> in <ms> ms, longest <ms> ms". Does
// nothing otherwise, and once a process.
void WorldWatchFrames();

// Writes the 16-bit colour at x, y of a platform bitmap (clipped).
void banked_putpixel(BITMAP* bmp, int x, int y, int colour);
