// make-operatorart: the pictures and sounds of the operator menus (the
// background, the root frame's bars and buttons, the category buttons, the
// security locks, the volume slider), drawn like the menu art and written
// beside the operator layouts under usr/local/share/orvel/backroom/, and the
// few operator sounds of the game pictures' "misc" folder.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Canvas.h"
#include "ContentWriters.h"
#include "MachineRoot.h"

namespace {

const char* const BACKROOM = "/usr/local/share/orvel/backroom/";
const char* const MISC_SOUNDS = "/usr/local/share/orvel/gamegraphics/misc/";

const Rgb BACK_TOP{20, 40, 80};
const Rgb BACK_BOTTOM{6, 10, 30};
const Rgb BAR_TOP{60, 80, 130};
const Rgb BAR_BOTTOM{30, 40, 80};
const Rgb FRAME{200, 200, 220};
const Rgb BUTTON_TOP{70, 130, 90};
const Rgb BUTTON_BOTTOM{30, 80, 50};
const Rgb DOWN_TOP{220, 170, 50};
const Rgb DOWN_BOTTOM{160, 100, 20};
const Rgb LOCK_TOP{110, 110, 130};
const Rgb LOCK_BOTTOM{60, 60, 80};
const Rgb LOCK_ON_TOP{200, 60, 60};
const Rgb LOCK_ON_BOTTOM{130, 20, 20};
const Rgb TRACK{12, 12, 24};
const Rgb FILL{90, 200, 110};

Canvas Background()
{
    Canvas cv(640, 480);
    cv.VGradient(0, 0, 640, 480, BACK_TOP, BACK_BOTTOM);
    return cv;
}

Canvas Bar(int w, int h)
{
    Canvas cv(w, h);
    cv.VGradient(0, 0, w, h, BAR_TOP, BAR_BOTTOM);
    return cv;
}

Canvas Plate(int w, int h, Rgb top, Rgb bottom)
{
    Canvas cv(w, h);
    cv.RoundPlate(0, 0, w, h, 8, top, bottom);
    cv.Bevel(0, 0, w, h, 8, 2, Lighter(top, 80), Darker(bottom, 60));
    return cv;
}

Canvas Mark()
{
    Canvas cv(24, 24);
    cv.Disc(12, 12, 11, LOCK_ON_TOP);
    cv.Ring(12, 12, 10, 2, FRAME);
    return cv;
}

Canvas Slider()
{
    Canvas cv(456, 40);
    cv.RoundPlate(0, 0, 456, 40, 10, TRACK, TRACK);
    cv.RoundFrame(0, 0, 456, 40, 10, 2, FRAME);
    cv.VGradient(14, 16, 428, 8, FILL, Darker(FILL, 80));
    return cv;
}

Canvas Knob()
{
    Canvas cv(20, 56);
    cv.RoundPlate(0, 0, 20, 56, 6, DOWN_TOP, DOWN_BOTTOM);
    cv.RoundFrame(0, 0, 20, 56, 6, 2, FRAME);
    return cv;
}

bool WritePicture(const std::string& path, const Canvas& cv, bool trans)
{
    std::string why;
    if (WritePcxPicture(path, cv, trans, &why)) return true;
    std::fprintf(stderr, "make-operatorart: %s\n", why.c_str());
    return false;
}

bool WriteSound(const std::string& path, const ToneShape& tone, bool keepExisting)
{
    struct stat st;
    if (keepExisting && stat(path.c_str(), &st) == 0) return true;
    std::string why;
    if (WriteWavTone(path, tone, &why)) return true;
    std::fprintf(stderr, "make-operatorart: %s\n", why.c_str());
    return false;
}

ToneShape Tone(int ms, int fromHz, int toHz)
{
    ToneShape t;
    t.LengthMs = ms;
    t.StartHz = fromHz;
    t.EndHz = toHz;
    return t;
}

} // namespace

int main()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "make-operatorart: Allegro cannot start\n");
        return 1;
    }
    const std::string root = MachinePath(BACKROOM);
    const std::string system = root + "cats/system/";
    const std::string misc = MachinePath(MISC_SOUNDS);
    for (const std::string& folder : {root, system, misc}) {
        if (!MakeFolders(folder)) {
            std::fprintf(stderr, "make-operatorart: cannot make %s\n", folder.c_str());
            return 1;
        }
    }
    struct Picture {
        std::string path;
        Canvas canvas;
        bool trans;
    } pictures[] = {
        {root + "mainbkg.pcx", Background(), false},
        {root + "topbar.pcx", Bar(640, 40), false},
        {root + "bottombar.pcx", Bar(640, 60), false},
        {root + "opbutton.pcx", Plate(100, 40, BAR_TOP, BAR_BOTTOM), true},
        {root + "opbutton_dn.pcx", Plate(100, 40, DOWN_TOP, DOWN_BOTTOM), true},
        {root + "catbutton.pcx", Plate(200, 50, BUTTON_TOP, BUTTON_BOTTOM), true},
        {root + "catbutton_dn.pcx", Plate(200, 50, DOWN_TOP, DOWN_BOTTOM), true},
        {system + "lock.pcx", Plate(200, 36, LOCK_TOP, LOCK_BOTTOM), true},
        {system + "lock_dn.pcx", Plate(200, 36, LOCK_ON_TOP, LOCK_ON_BOTTOM), true},
        {system + "mark.pcx", Mark(), true},
        {system + "slider.pcx", Slider(), true},
        {system + "knob.pcx", Knob(), true},
    };
    int failed = 0;
    for (const Picture& p : pictures)
        if (!WritePicture(p.path, p.canvas, p.trans)) ++failed;
    // The volume screen's loop, and the misc sounds of the operator screens
    // (kept when the machine's content already has them).
    if (!WriteSound(system + "volloop.wav", Tone(1200, 330, 330), false)) ++failed;
    if (!WriteSound(misc + "bong1.wav", Tone(250, 880, 660), true)) ++failed;
    if (!WriteSound(misc + "menunot.wav", Tone(180, 220, 300), true)) ++failed;
    if (!WriteSound(misc + "select.wav", Tone(90, 660, 990), true)) ++failed;
    return failed ? 1 : 0;
}
