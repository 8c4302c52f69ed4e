// make-layoutart: the pictures of the operator toolkit's utility dialogs
// (panels, buttons, keys, display boxes), drawn like the menu art and
// written beside the dialogs' layout files.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Canvas.h"
#include "ContentWriters.h"
#include "MachineRoot.h"

namespace {

const char* const UTIL_FOLDER = "/usr/local/share/orvel/backroom/util/";

// Plates blend from their _TOP colour down to their _BOTTOM one; DISPLAY serves as both ends in
// Display and so gives a flat plate.
const Rgb PANEL_TOP{40, 56, 104};
const Rgb PANEL_BOTTOM{16, 24, 56};
const Rgb FRAME{200, 200, 220};
const Rgb KEY_TOP{96, 112, 160};
const Rgb KEY_BOTTOM{56, 64, 112};
const Rgb KEY_DOWN_TOP{200, 150, 40};
const Rgb KEY_DOWN_BOTTOM{150, 96, 16};
const Rgb DISPLAY{8, 8, 16};

Canvas Panel(int w, int h)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 14, PANEL_TOP, PANEL_BOTTOM);
    // Drawn after the plate and over the same rectangle, so the 3 pixel border covers the plate's
    // rim instead of being painted over by it.
    cv.RoundFrame(0, 0, w, h, 14, 3, FRAME);
    return cv;
}

// Both states share size, radius and bevel width, so a _dn picture differs from its partner in
// colours alone.
Canvas Key(int w, int h, bool down)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 8, down ? KEY_DOWN_TOP : KEY_TOP, down ? KEY_DOWN_BOTTOM : KEY_BOTTOM);
    cv.Bevel(
        0, 0, w, h, 8, 2, Lighter(down ? KEY_DOWN_TOP : KEY_TOP, 80), Darker(down ? KEY_DOWN_BOTTOM : KEY_BOTTOM, 60));
    return cv;
}

Canvas Display(int w, int h)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 6, DISPLAY, DISPLAY);
    cv.RoundFrame(0, 0, w, h, 6, 2, FRAME);
    return cv;
}

} // namespace

int main()
{
    // SYSTEM_NONE starts Allegro without a screen or input driver, so the tool runs on a machine
    // with no display.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "make-layoutart: Allegro cannot start\n");
        return 1;
    }
    const std::string folder = MachinePath(UTIL_FOLDER);
    if (!MakeFolders(folder)) {
        std::fprintf(stderr, "make-layoutart: cannot make %s\n", folder.c_str());
        return 1;
    }
    // The canvases are drawn while this array is initialised, before the first file is written;
    // name becomes the file name without its ending.
    struct Picture {
        const char* name;
        Canvas canvas;
    } pictures[] = {
        {"panel", Panel(420, 180)},
        {"panelbig", Panel(520, 320)},
        {"keypad", Panel(260, 300)},
        {"keyboard", Panel(620, 280)},
        {"button", Key(120, 48, false)},
        {"button_dn", Key(120, 48, true)},
        {"key", Key(56, 44, false)},
        {"key_dn", Key(56, 44, true)},
        {"display", Display(220, 40)},
    };
    int failed = 0;
    for (const Picture& p : pictures) {
        std::string why;
        // Clear outside the rounded plates: the toolkit loads them with
        // transparency, so their corners show what lies behind.
        if (!WritePcxPicture(folder + p.name + ".pcx", p.canvas, true, &why)) {
            std::fprintf(stderr, "make-layoutart: %s\n", why.c_str());
            // One picture that cannot be written does not stop the others; it turns the exit
            // status into 1.
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
