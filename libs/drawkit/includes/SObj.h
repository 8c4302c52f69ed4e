// SObj: the older, frame-counted sprite object of the game modules.
//
// An SObj is a Sprite with its own list of plain event records (a C callback,
// an owned data record and a window counted in world frames,
// KGlob.FrameCount), an attachment chain of objects that follow it, an
// optional live text that is rendered again whenever a watched integer
// changes, and a drawing depth taken from Z or, while Z is -9999, from Y.
//
// This file holds what the world's frame loop, screen clearing and text boxes
// rely on: construction into the world's object list, the attachment chain,
// the event window runner with the delete and hide events, the live-text
// refresh and compositor drawing. The frame-counted moves, curves, number
// curves, animations and sounds plug into the same Event record (Type 1..7)
// and are not part of this file.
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
    Event() {}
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
    uint32_t AllLists = 0;   // bit 0: out of every world list
};

// Data record of the hide event (type 7).
class HideDat : public Group {
public:
    SObj* Obj = nullptr;
};

void DeleteEvent(void* bullet);
void HideEvent(void* hide);

class SObj : public Sprite {
public:
    SObj(Bitmap* bmp, unsigned char flags);
    ~SObj() override;

    int DoNextFrame() override;
    int DoDraw() override;
    void Draw();

    void SetXSize(int w);
    void SetYSize(int h);
    void SetCord(int x, int y, int z);
    void SetBmp(Bitmap* b);
    void SetBmpSeq(Bitmap* chain);
    void Attach(SObj* child, int dx, int dy);

    // Adds a record at the front of Events (the object owns it from then on).
    Event* AddFrameEvent(int type, void (*callback)(void*), Group* data, uint32_t start, uint32_t end);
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
};
