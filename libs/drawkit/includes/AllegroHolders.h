// Owners for Allegro objects whose life is local to one function: the
// object goes with the holder on every return path.
#pragma once
#include <allegro.h>

#include <memory>

struct AllegroBitmapFree {
    void operator()(BITMAP* b) const
    {
        if (b) destroy_bitmap(b);
    }
};
// A BITMAP owned here (null when creation failed).
using BitmapHolder = std::unique_ptr<BITMAP, AllegroBitmapFree>;
