// A screen for the press helper's own test: one button on a world of
// paced frames, which drops the first presses it is given (a screen that
// lets a touch fall between its parts) and takes every later one, saying
// so as the machine's controls do. Usage: press_screen_host MODE DROPS.
// Says "screen pressscreen stands" once its frames take touches.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Bitmap.h"
#include "Graphics.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "VideoClass.h"
#include "World.h"
#include "kglob.h"

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "W";
    const int drops = argc > 2 ? std::atoi(argv[2]) : 0;
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) return 2;
    install_timer();
    install_mouse();
    if (!ScreenGraphics(640, 480, mode)) return 3;
    VideoClass& v = KGlob.Video;
    v.Init(640, 480, 0, 0);
    KGraphics::ScreenVB = v.CreateVB(640, 480);
    v.CloseVB();

    DOSLinuxWorld* world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    world->DefaultFlags = 0;
    // A plain sprite: the world names no taker for it, the screen does.
    Bitmap* face = new Bitmap(100, 80, 1, &KGlob.Video, 16);
    clear_to_color(face->AllegBmp, 0x07E0);
    Sprite* button = new Sprite(face, SF_ONSCREEN | SF_OWNBMP | SF_CLICKABLE);
    button->SetCord(200, 200, 1, 0);
    Sprite::ClicksEnabled = 1;
    world->PlayMovie(3, 0, nullptr, 0);
    ProgramReport("screen pressscreen stands");
    int presses = 0;
    for (;;) {
        world->PlayMovie(1, 0, nullptr, 0);
        // A new press on the button (the frame's sample names a press edge).
        if (ClickedSprite == button && std::strcmp(KGlob.Mouse.Result, "NULL") != 0 && ++presses > drops)
            ProgramReport("touch %d,%d taken by control 1", KGlob.Mouse.LastX, KGlob.Mouse.LastY);
        rest(10);
    }
}
