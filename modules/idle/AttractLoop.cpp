// The attract module: runs while nobody plays. It cycles through the
// tournament winners pictures the front end prepared, or moves a title over
// the screen when there are none, and hands the screen back as soon as a
// player touches it or a coin raises the credits. It returns 0: only 8 would
// make the front end start it again at once, and a returning player must get
// the menus. A stop request for the host ends it too.
#include <sys/stat.h>

#include <cstdio>

#include "Bitmap.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ModuleScreen.h"
#include "NVRAMImage.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

using namespace modscreen;

constexpr int kWinnerPictures = 4;
constexpr uint32_t kPictureMs = 4000;
constexpr unsigned long kTitleCrossMs = 3000;

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The winners pictures present on this machine, loaded; a picture that fails
// to load is left out.
int LoadWinners(Bitmap* pictures[kWinnerPictures])
{
    int n = 0;
    for (int i = 0; i < kWinnerPictures; ++i) {
        char name[64];
        snprintf(name, sizeof name, "%stourn%d.img", machine::kRallyvantaFolder, i);
        const std::string path = MachinePath(name);
        if (!FileExists(path)) continue;
        Bitmap* b = new Bitmap(1, 1, 0, &KGlob.Video, 16);
        if (b->LoadData(path.c_str(), 0, -1) != 0 && b->Width > 0 && b->Height > 0) {
            pictures[n++] = b;
        } else {
            fprintf(stderr, "idle: %s could not be loaded\n", path.c_str());
            delete b;
        }
    }
    return n;
}

} // namespace

extern "C" int __EntryPoint()
{
    ModuleWorld world;
    const uint16_t startCredits = NVRAMData.Credits;
    QueFlush();

    Bitmap* pictures[kWinnerPictures] = {};
    const int count = LoadWinners(pictures);
    // Colour 0 is the sprites' see-through colour: a box of it would leave
    // the menu showing behind the title. The darkest grey is black enough.
    Sprite* background = MakeBox(0, 0, 1, 640, 480, Rgb(8, 8, 8));
    Sprite* show = nullptr;
    Sprite* title = nullptr;
    if (count > 0) {
        // The pictures stay ours; the sprite only borrows whichever is up.
        show = new Sprite(pictures[0], SF_ONSCREEN);
        show->SetCord(0, 0, 10, 0);
    } else {
        title = MakeText("KORBA  -  TOUCH THE SCREEN TO PLAY", 0, 220, 10, 400, 40, Rgb(0, 0, 128));
    }

    int shown = 0;
    uint32_t since = SystemTimer();
    bool titleRight = true;
    if (title) title->Move(0, 220, 10, 240, 220, 10, kTitleCrossMs, 0, 3);
    Stands("idle");
    for (;;) {
        Frame();
        int x, y;
        if (NewTouch(x, y)) break;
        if (NVRAMData.Credits > startCredits) break;
        // The host is asked to stop: it gets the screen back at once.
        if (StopRequest::Pending()) break;
        if (SystemTimer() - since < (show ? kPictureMs : kTitleCrossMs)) continue;
        since = SystemTimer();
        if (show && count > 1) {
            shown = (shown + 1) % count;
            show->SetBmp(pictures[shown], 0);
        } else if (title) {
            titleRight = !titleRight;
            if (titleRight)
                title->Move(0, 220, 10, 240, 220, 10, kTitleCrossMs, 0, 3);
            else
                title->Move(240, 220, 10, 0, 220, 10, kTitleCrossMs, 0, 3);
        }
    }

    // Let the touch that ended the show go, so it does not also press a
    // menu button.
    WaitRelease(1000);
    DropSprite(title);
    DropSprite(show);
    DropSprite(background);
    for (int i = 0; i < count; ++i) delete pictures[i];
    QueFlush();
    return 0;
}
