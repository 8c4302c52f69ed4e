// MouseManager: the named touch zones of the screens that do not use
// touchable sprites; one instance lives in the globals object (KGlob.Mouse).
//
// Promises: a new manager has all 256 slots free, layer 0 and a debounce of
// 2000. Owns its zone table by value; it allocates nothing.
// Callers may read and overwrite Result (front-end screens do), but must
// keep it NUL-terminated within its 120 bytes.
#pragma once
#include <cstdint>

enum { MZONE_FREE = 0, MZONE_ON = 1, MZONE_OFF = 2 };

// One named touch rectangle; the hit test includes both edges.
class MZone {
public:
    MZone();
    MZone(const char* name, int x, int y, int width, int height);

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

    uint8_t Layer;
    MZone Zones[ZONES];
    char Result[120];
    int32_t Debounce;
    int32_t LastX, LastY, LastButtons;
};
