// The touch-zone table as the globals object holds it.
#include <cstring>

#include "MouseManager.h"

MZone::MZone() : MZone(nullptr, 0, 0, 0, 0) {}

// A null name leaves Name empty. A long one is cut, and the memset guarantees its terminating
// zero. Zones start out as MZONE_FREE.
MZone::MZone(const char* name, int x, int y, int width, int height)
{
    memset(Name, 0, sizeof Name);
    if (name)
        strncpy(Name, name, sizeof Name - 1);
    State = MZONE_FREE;
    X = x;
    Y = y;
    Width = width;
    Height = height;
    Layer = 0;
}

MouseManager::MouseManager()
{
    Layer = 0;
    memset(Result, 0, sizeof Result);
    Debounce = 2000;
    LastX = LastY = LastButtons = 0;
}
