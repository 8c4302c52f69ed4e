// MouseManager: the named touch zones of the screens that do not use
// touchable sprites; one instance lives in the globals object (KGlob.Mouse).
//
// Promises: a new manager has all 256 slots free, layer 0 and a debounce of
// 2000. Only zones of the current layer are hit; among overlapping zones the
// highest slot wins. CheckLoc names a touch once, on its press edge, and
// answers "NULL" while nothing new happens and "PRESS" outside every zone.
// Owns its zone table by value; it allocates nothing.
// Callers may read and overwrite Result (front-end screens do), but must
// keep it NUL-terminated within its 120 bytes. Main thread only.
//
// The older plain-function zone table (MouseAdd ... ZoneNameAt) lives in the
// block MouseData made by the graphics start-up; its calls do nothing (or
// answer "none") while that block does not exist.
#pragma once
#include <cstdint>

struct RADBitmap;

enum { MZONE_FREE = 0, MZONE_ON = 1, MZONE_OFF = 2 };

// One named touch rectangle; the hit test includes both edges.
class MZone {
public:
    MZone();
    MZone(const char* name, int x, int y, int width, int height);

    void Init(const char* name, int x, int y, int width, int height, unsigned char layer);
    void On();
    void Off();
    void Free();
    bool Holds(int px, int py) const;

    char Name[32];
    uint16_t State;
    int32_t X, Y;
    int32_t Width, Height;
    uint8_t Layer;
};

class MouseManager {
public:
    static constexpr int ZONES = 256;

    MouseManager();

    void Push();
    // Frees the current layer's zones (flushing the touch queue) and goes
    // one layer down, never below 0.
    void Pop();
    // 1 when added, 0 when all 256 slots are in use.
    int AddZone(const char* name, int x, int y, int width, int height);
    void RemoveZone(const char* name);
    // all 0: every slot; otherwise the used zones of the current layer.
    void RemoveAll(unsigned char layerOnly);
    void RemoveAllNoFlush(unsigned char layerOnly);
    // name receives at most 32 bytes; 1 when a zone holds the point.
    int CheckCoords(int x, int y, char* name);
    int GetZoneNumber(const char* name);
    // One touch sample; the returned text stays valid until the next call.
    char* CheckLoc(unsigned char unused = 0);
    void MouseOn();
    void MouseOff();
    void SetDebounce(int value);

    uint8_t Layer;
    MZone Zones[ZONES];
    char Result[120];
    int32_t Debounce;
    int32_t LastX, LastY, LastButtons;
};

// The plain-function zone table of game modules: 128 zones, right and bottom
// edges exclusive, a stack of 32 levels.
constexpr int PLAIN_ZONES = 128;
constexpr int PLAIN_LEVELS = 32;

bool MouseAdd(
    const char* name, unsigned long x, unsigned long y, unsigned long width, unsigned long height, RADBitmap* picture);
void MousePushAndClear();
void MousePushAndRemoveAll();
void MousePop();
void MouseRemove(const char* name);
void MouseRemoveAll();
void MouseRemoveAllNoFlush();
// Index of the zone holding the last touch read's point, or -1.
int GetArea();
// name receives at most 32 bytes; empty when no zone holds the point.
void ZoneNameAt(char* name, long x, long y);
// The name of zone index (at most 31 characters), "" outside the table.
const char* PlainZoneName(int index);
void FreeMouse();
