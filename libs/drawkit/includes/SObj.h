// SObj: the older, frame-counted sprite object of the game modules.
//
// An SObj is a Sprite with its own list of plain event records (a C callback,
// an owned data record and a window counted in world frames,
// KGlob.FrameCount), an attachment chain of objects that follow it, an
// optional live text that is rendered again whenever a watched integer
// changes, and a drawing depth taken from Z or, while Z is -9999, from Y.
//
// Events (Type 1..7): animations along a frame chain, sounds, deletion,
// moves, curves, number curves and hiding. An event's callback runs once in
// every world frame of its window; a callback may delete its own object, add
// events or strip them while the list is walked.
// Every count, window and width a caller gives is checked: a bad one is
// refused with a message and adds no event.
//
// Owns: its event records with their data records, and its live-text copy.
// Callers delete an SObj directly or flag it (ObjFlags bits 5/6) for the
// world to delete at the end of the frame; attached children are not owned
// and must be deleted by whoever made them (the world's end-of-frame
// deletion takes the whole attachment chain).
#pragma once
#include <cstdint>

#include "Sprite.h"

class BmpFont;

// Frame-counted event record; Data is owned and deleted with the record.
class Event : public Group {
public:
    Event() { }
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void (*Callback)(void*) = nullptr;
    Group* Data = nullptr;
    uint32_t StartFrame = 0;
    uint32_t EndFrame = 0;
    int Type = 0;
};

enum : int {
    SEV_ANIM = 1,
    SEV_SOUND = 2,
    SEV_DELETE = 3,
    SEV_MOVE = 4,
    SEV_CURVE = 5,
    SEV_CURVENUM = 6,
    SEV_HIDE = 7,
};

// ObjFlags bits
enum : uint32_t {
    OBJ_MIRROR = 0x01,
    OBJ_DELETE = 0x20,          // deleted at the end of the frame
    OBJ_DELETE_ALLLISTS = 0x40, // likewise, and taken out of every world list
};

constexpr float SOBJ_Z_FROM_Y = -9999.0f;

class SObj;

// Data record of the delete event (type 3).
class Bullet : public Group {
public:
    SObj* Obj = nullptr;
    uint32_t AllLists = 0; // bit 0: out of every world list
};

// Data record of the hide event (type 7).
class HideDat : public Group {
public:
    SObj* Obj = nullptr;
};

// Data record of the animation event (type 1).
class AnimSeq : public Group {
public:
    SObj* Obj = nullptr;
    int8_t Dir = 1; // +1 when First < Last, else -1
    int First = 1, Last = 1, Current = 1;
    Bitmap* Chain = nullptr; // first frame of the chain
    uint8_t Flags = 0;       // bit 0: delete the object after the last loop; bit 1: first call pending
    int LoopsLeft = 1;
};

// Data record of the sound event (type 2).
class Sound : public Group {
public:
    char Name[60] = {};
    uint16_t Flags = 0;
};

// Data record of the move event (type 4).
class MoveDat : public Group {
public:
    int X1 = 0, Y1 = 0, Z1 = 0;
    int Step = 0;
    int Steps = 1;
    float DX = 0, DY = 0, DZ = 0;
    SObj* Obj = nullptr;
    uint8_t Ease = 0;
};

// Data record of the curve event (type 5): start, end, and per-step changes
// towards the start and end control points.
class CurveDat : public Group {
public:
    int X1 = 0, Y1 = 0, Z1 = 0;
    int X2 = 0, Y2 = 0, Z2 = 0;
    int Step = 0;
    int Steps = 1;
    float DX1 = 0, DY1 = 0, DZ1 = 0;
    float DX2 = 0, DY2 = 0, DZ2 = 0;
    SObj* Obj = nullptr;
    uint8_t Ease = 0;
    int CX1 = 0, CY1 = 0, CZ1 = 0, CX2 = 0, CY2 = 0, CZ2 = 0;
};

// Data record of the number curve event (type 6). Width: 1 signed byte,
// 2 16-bit, 4 32-bit, 5 unsigned byte.
class CurveNumDat : public Group {
public:
    int From = 0, To = 0;
    int Step = 0;
    int Steps = 1;
    float D1 = 0, D2 = 0;
    SObj* Obj = nullptr;
    uint8_t Ease = 0;
    int Ctl1 = 0, Ctl2 = 0;
    uint8_t Width = 4;
    void* Target = nullptr;
};

void RunAnimEvent(void* seq);
void PlaySoundEvent(void* sound);
void DeleteEvent(void* bullet);
void MoveSpriteEvent(void* move);
void CurveSpriteEvent(void* curve);
void CurveNumEvent(void* curve);
void HideEvent(void* hide);

class SObj : public Sprite {
public:
    SObj(Bitmap* bmp, unsigned char flags);
    ~SObj() override;

    int DoNextFrame() override;
    int DoDraw() override;
    void Draw();
    // Copies what the object covered and covers from the current video
    // buffer to the screen.
    void DrawScreen();

    void SetXSize(int w);
    void SetYSize(int h);
    void SetCord(int x, int y, int z);
    void SetBmp(Bitmap* b);
    void SetBmpSeq(Bitmap* chain);
    void Attach(SObj* child, int dx, int dy);

    // Adds a record at the front of Events (the object owns it from then on).
    Event* AddFrameEvent(int type, void (*callback)(void*), Group* data, uint32_t start, uint32_t end);
    void RunAnim(Bitmap* chain, int first, int last, int loops, int delay, unsigned char flags);
    void LoopAllAnim(Bitmap* chain, int loops, unsigned char flags, int delay);
    void LoopRestAnim(unsigned char flags);
    void LoopObjAnim(Bitmap* chain, int a, int b, int c, int loops, int delay, unsigned char flags);
    void LoopObjAnimAfterLast(Bitmap* chain, int a, int b, int c, int loops, int delay, unsigned char flags);
    void PlaySound(char* name, unsigned short flags, unsigned long delay);
    void MoveSprite(int x1, int y1, int z1, int x2, int y2, int z2, int frames, int delay, unsigned char ease);
    void CurveSprite(int x1, int y1, int z1, int cx1, int cy1, int cz1, int x2, int y2, int z2, int cx2, int cy2,
        int cz2, int frames, int delay, unsigned char ease);
    void CurveNum(unsigned char width, unsigned long target, int from, int ctl1, int to, int ctl2, int frames,
        int delay, unsigned char ease);
    void CurveNum(int* target, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease);
    void CurveNum(short* target, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease);
    void CurveNum(signed char* target, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease);
    void CurveNum(
        unsigned char* target, int from, int ctl1, int to, int ctl2, int frames, int delay, unsigned char ease);
    void DebugSprite();
    void DebugEventList();
    void DeleteAfterLast(int frames, unsigned char allLists);
    void HideAfterLast(int frames);
    void StripEvents(int type);
    // One more than the latest EndFrame of the pending events, or now.
    uint32_t LastFrame();
    int FramesLeft();

    // Fields, in the machine's order.
    int ModuleA = 0;
    int ModuleB[2] = {0, 0};
    int PrevScaleX = -1, PrevScaleY = -1;
    int ModuleC[3] = {0, 0, 0};
    float ModuleD = 4.0f;
    int ModuleE = 0;
    int Radius = 0;
    int MaxSize = 0;
    int AnimPhase = 0;
    int AnimSpeed = 0x10000;
    uint32_t ObjFlags = 0;
    int FrameNo = 1;
    float PrevX = -1.0f, PrevY = -1.0f, PrevZ = 0.0f;
    Bitmap* PrevBmp = nullptr;
    Bitmap* SeqFirst = nullptr;
    uint32_t ModuleF[2] = {0, 0};
    int Visible = 2;
    int PrevVisible = 0;
    int HideFrames = 0;
    SObj* NextAttached = nullptr;
    int AttachX = 0, AttachY = 0;
    int AttachScaleX = 0x10000, AttachScaleY = 0x10000;
    int ModuleG = 0;
    int Serial = 0;
    int CountDown = 0;
    int ModuleH = 0;
    uint32_t ModuleI = 0;
    uint8_t PrevAlpha = 0;
    int ModuleJ = 3;
    uint8_t ModuleK = 1;
    ListObjHeader* Events = nullptr;
    int ModuleL = 0;
    int* WatchPtr[4] = {nullptr, nullptr, nullptr, nullptr};
    int WatchVal[4] = {0, 0, 0, 0};
    char* LiveText = nullptr;
    BmpFont* LiveFont = nullptr;
    int LiveJustify = 0;
    int8_t LiveSpacing = 0;
    int16_t LiveR = 0, LiveG = 0, LiveB = 0;
    uint8_t LiveOpaque = 0, LiveFlag = 0;
    uint8_t ClipOn = 0;
    int ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;
    int PrevClip[4] = {0, 0, 0, 0};
    int ModuleM[22] = {};

private:
    // Set while DoNextFrame walks the events: the destructor clears it, so
    // the walk learns that a callback deleted the object.
    bool* walkAlive_ = nullptr;
    void AddWindowEvent(int type, void (*callback)(void*), Group* data, int frames, int delay);
};
