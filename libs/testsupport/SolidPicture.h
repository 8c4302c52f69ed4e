// A picture of one colour written as a 24-bit PCX with a 3-3-2 palette, the
// way the tests install stand-in art for the screens to load. Allegro must
// be installed (OfflineRoot does it).
#pragma once
#include <allegro.h>

#include <string>

#include "MachineRoot.h"

namespace testsupport {

// Writes path (its folders made) w x h in the colour r, g, b; true when the
// file was written.
inline bool WriteSolidPcx(const std::string& path, int w, int h, int r, int g, int b)
{
    MakeFolders(path.substr(0, path.rfind('/')));
    BITMAP* bmp = create_bitmap_ex(24, w, h);
    if (!bmp) return false;
    clear_to_color(bmp, makecol24(r, g, b));
    PALETTE pal;
    generate_332_palette(pal);
    const bool ok = save_pcx(path.c_str(), bmp, pal) == 0;
    destroy_bitmap(bmp);
    return ok;
}

} // namespace testsupport
