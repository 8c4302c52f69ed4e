// Owners for Allegro objects whose life is local to one function: the
// object goes with the holder on every return path.
#pragma once
#include <allegro.h>

#include <memory>

#include "DisplayCall.h"

struct AllegroBitmapFree {
    void operator()(BITMAP* b) const
    {
        if (b) destroy_bitmap(b);
    }
};
// A BITMAP owned here (null when creation failed).
using BitmapHolder = std::unique_ptr<BITMAP, AllegroBitmapFree>;

// Allegro's pointer while the holder lives. In a window the pointer is a
// sprite drawn on the screen itself that puts back what it covered when it
// moves: it must be off while a routine copies or paints the screen, or
// its saved background later paints over what the routine put back.
// Either way the X server hides and shows it: each is a call to the display.
class PointerHidden {
public:
    PointerHidden()
    {
        const DisplayCall call;
        if (call) scare_mouse();
    }
    ~PointerHidden()
    {
        const DisplayCall call;
        if (call) unscare_mouse();
    }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;
};
