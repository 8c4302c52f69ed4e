// Timed sprite events: small objects that change one sprite over a window
// [Start, End] of world time (KGlob.World->Now, in ms).
//
// A sprite runs DoIt on every frame whose interval (PrevTime .. Now) meets
// the window and deletes the event one frame after End. Constructors take a
// delay from the current frame and a duration; seDeleteAfterLast and
// seDoEvent take absolute times. Every DoIt returns 1.
//
// Promises: an event that changes what the sprite shows sets SF_DIRTY; a
// zero duration, loop count or speed gives the end state rather than a
// division by zero; times saturate instead of wrapping past 0xFFFFFFFF.
// Owns: sePlaySound its name copy, seWavy its source surface,
// seRunDiskAnim its open file (and its frame bitmap until handed to the
// sprite). Nothing else owns what it points at.
// Callers must hand an event to exactly one sprite (AddEvent) or delete it
// themselves; an event must not outlive the bitmaps it shows.
#pragma once
#include <cstdint>
#include <cstdio>

#include "Lists.h"

struct BITMAP;
class Bitmap;
class Sprite;

constexpr uint32_t EVENT_NEVER_ENDS = 0xFFFFFFFFu;

enum : uint8_t { EASE_LINEAR = 0, EASE_OUT = 1, EASE_IN = 2, EASE_INOUT = 3 };

// f for step s of n under the given ease (any other ease is linear).
float EaseStep(unsigned char ease, float s, float n);

class EventO : public Group {
public:
    EventO() : Start(0), End(0) { }
    EventO(uint32_t start, uint32_t end) : Start(start), End(end) { }
    ~EventO() override { }
    virtual int DoIt(Sprite*, int) { return 1; }

    uint32_t Start;
    uint32_t End;
};

class seMove : public EventO {
public:
    seMove(int x1, int y1, int z1, int x2, int y2, int z2, uint32_t duration, uint32_t delay, uint8_t ease);
    int DoIt(Sprite* s, int phase) override;

    int32_t X1, Y1, Z1;
    int32_t X2, Y2, Z2;
    int32_t Step;
    int32_t Steps;
    float DX, DY, DZ;
    uint8_t Ease;

protected:
    // Step for now; returns true when the move has arrived.
    bool Advance();
};

class seMoveChangeBmp : public seMove {
public:
    seMoveChangeBmp(
        Bitmap* bmp, int x1, int y1, int z1, int x2, int y2, int z2, uint32_t duration, uint32_t delay, uint8_t ease);
    int DoIt(Sprite* s, int phase) override;

    Bitmap* Bmp;
};

class seCurve : public EventO {
public:
    seCurve(int x1, int y1, int z1, int cx1, int cy1, int cz1, int x2, int y2, int z2, int cx2, int cy2, int cz2,
        uint32_t duration, uint32_t delay, uint8_t ease);
    int DoIt(Sprite* s, int phase) override;

    int32_t X1, Y1, Z1;
    int32_t X2, Y2, Z2;
    int32_t Step, Steps;
    float DX1, DY1, DZ1;
    float DX2, DY2, DZ2;
    uint8_t Ease;
};

class seScale : public EventO {
public:
    seScale(float from, float to, uint32_t duration, uint32_t delay, uint8_t ease);
    int DoIt(Sprite* s, int phase) override;

    float From, To;
    float Step;
    float Steps;
    float Delta;
    uint8_t Ease;
};

class seFade : public EventO {
public:
    seFade(uint32_t delay, uint32_t duration, int from, int to);
    int DoIt(Sprite* s, int phase) override;

    int32_t From, To;
};

class seWavy : public EventO {
public:
    seWavy(Bitmap* bmp, int speed, int ampX, int ampY, uint32_t duration, uint32_t delay);
    ~seWavy() override;
    int DoIt(Sprite* s, int phase) override;

    int32_t AmpX, AmpY;
    int32_t Speed;
    uint8_t PhaseX, PhaseY;
    int32_t SinTable[256];
    int32_t CosTable[256];
    BITMAP* Source;
    BITMAP* Target;

private:
    Bitmap* Bmp = nullptr; // whose surface Target is; re-read every frame
};

class seSetBmp : public EventO {
public:
    seSetBmp(Bitmap* bmp, uint32_t delay);
    int DoIt(Sprite* s, int phase) override;

    Bitmap* Bmp;
};

class seChangeBmp : public EventO {
public:
    seChangeBmp(Bitmap* bmp, uint32_t delay);
    int DoIt(Sprite* s, int phase) override;

    Bitmap* Bmp;
};

class seSetBmpCord : public EventO {
public:
    seSetBmpCord(Bitmap* bmp, int x, int y, int z, uint32_t delay);
    int DoIt(Sprite* s, int phase) override;

    Bitmap* Bmp;
    int32_t X, Y, Z;
};

class seSetCord : public EventO {
public:
    seSetCord(float x, float y, float z, uint32_t delay);
    int DoIt(Sprite* s, int phase) override;

    float X, Y, Z;
};

class seSetAlpha : public EventO {
public:
    seSetAlpha(int alpha, uint32_t delay);
    int DoIt(Sprite* s, int phase) override;

    int32_t Alpha;
};

class seLoopAllAnim : public EventO {
public:
    seLoopAllAnim(Bitmap* chain, uint32_t duration, uint32_t delay);
    int DoIt(Sprite* s, int phase) override;

    Bitmap* First;
    Bitmap* Current;
};

class seRunAnim : public EventO {
public:
    seRunAnim(Bitmap* chain, int first, int last, int loops, uint32_t delay, float speed);
    int DoIt(Sprite* s, int phase) override;

    Bitmap* First;
    Bitmap* Last;
    Bitmap* Current;
    int8_t Dir;
    int32_t LoopsLeft;
    float FrameTime;
    float NextTime;
};

class seRunDiskAnim : public EventO {
public:
    seRunDiskAnim(const char* name, uint32_t delay, float speed, uint32_t afterDelay);
    ~seRunDiskAnim() override;
    int DoIt(Sprite* s, int phase) override;

    float FrameTime;
    float NextTime;
    FILE* File;
    Bitmap* Frame;
    uint32_t AfterDelay;

private:
    // The sprite showing Frame: Frame passes to it when the file ends, or
    // when this event goes first while the sprite still shows it.
    Sprite* Owner = nullptr;
    void HandOver(Sprite* s);
};

class sePlaySound : public EventO {
public:
    sePlaySound(const char* name, int flags, uint32_t delay);
    ~sePlaySound() override;
    int DoIt(Sprite* s, int phase) override;

    char* Name;
    int32_t Flags;
};

class seDoEvent : public EventO {
public:
    seDoEvent(EventO* event, uint32_t time);
    int DoIt(Sprite* s, int phase) override;

    EventO* Event;
};

class seEnable : public EventO {
public:
    explicit seEnable(uint32_t delay);
    int DoIt(Sprite* s, int phase) override;
};

class seDisable : public EventO {
public:
    explicit seDisable(uint32_t delay);
    int DoIt(Sprite* s, int phase) override;
};

class seEnableClicks : public EventO {
public:
    explicit seEnableClicks(uint32_t delay);
    int DoIt(Sprite* s, int phase) override;
};

class seDisableClicks : public EventO {
public:
    explicit seDisableClicks(uint32_t delay);
    int DoIt(Sprite* s, int phase) override;
};

class seDeleteAfterLast : public EventO {
public:
    explicit seDeleteAfterLast(uint32_t time);
    int DoIt(Sprite* s, int phase) override;
};
