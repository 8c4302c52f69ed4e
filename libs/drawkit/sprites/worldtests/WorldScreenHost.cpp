// Opens the display the way the machine does, builds one menu world with a
// background picture given by name, overlapping sprites, a translucent one
// and a caption, runs a few paced frames and waits to be stopped, so a
// screen test can read the result back. Usage: world_screen_host MODE
// Prints "ready" once the frames are shown; exits 3 without a display.
#include <allegro.h>

#include <cerrno>
#include <cstdio>

#include "Bitmap.h"
#include "Graphics.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "VideoClass.h"
#include "World.h"
#include "kglob.h"

namespace {

Bitmap* Block(int w, int h, int colour)
{
    Bitmap* b = new Bitmap(w, h, 1, &KGlob.Video, 16);
    clear_to_color(b->AllegBmp, colour);
    return b;
}

Sprite* Show(Bitmap* b, int x, int y, int z)
{
    Sprite* s = new Sprite(b, SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "W";
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) return 2;
    install_timer();
    install_mouse();
    if (!ScreenGraphics(640, 480, mode)) return 3;
    show_mouse(nullptr);
    VideoClass& v = KGlob.Video;
    v.Init(640, 480, 0, 0);
    KGraphics::ScreenVB = v.CreateVB(640, 480);
    v.CloseVB();
    // The pictures live in the machine's menu folder (FileLoc), as on the
    // machine; the test wrote "back.pcx" there.
    std::snprintf(FileLoc, sizeof FileLoc, "%s", argc > 2 ? argv[2] : "");

    DOSLinuxWorld* world = new DOSLinuxWorld;
    KGlob.World = world;
    world->Init(0);
    world->DefaultFlags = 0;
    world->SetBack(const_cast<char*>("back"), 0);

    Sprite* red = Show(Block(100, 80, 0xF800), 50, 50, 1);
    Sprite* green = Show(Block(100, 80, 0x07E0), 100, 90, 2);
    Sprite* veil = Show(Block(60, 60, 0xFFFF), 300, 100, 3);
    veil->SetAlpha(128, 0);
    Sprite* caption = new Sprite(nullptr, SF_ONSCREEN);
    caption->SetCord(300, 300, 4, 0);
    caption->SetSize(200, 40);
    caption->AssignString(new String("Arial", 24, "HELLO", STRING_CENTRE, 0, 0, 0, 0, 0, 0, 0));
    // A sprite that glides in over three frames ends where it is told.
    Sprite* mover = Show(Block(20, 20, 0xFFE0), 0, 0, 5);
    mover->Move(500, 400, 5, 560, 420, 5, 66, 0, 0);

    world->PlayMovie(5, 0, nullptr, 0);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        world->PlayMovie(1, 0, nullptr, 0);
        rest(20);
    }
    (void)red;
    (void)green;
}
