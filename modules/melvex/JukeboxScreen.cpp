// The jukebox module: a status page of the linked jukebox and a BACK button.
// It reads the front end's interface object and changes nothing in it; the
// front end keeps polling the link once the module has returned.
#include <cstdio>

#include "ModuleScreen.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "kglob.h"
#include "melvex.h"

// The front end's interface object; weak, so the module still loads (and
// says there is no jukebox) in a host that never linked one.
extern CMelvexNetInterface* s_MelvexIface __attribute__((weak));

namespace {

using namespace modscreen;

constexpr int kBackX = 20, kBackY = 400, kBackW = 160, kBackH = 60;
constexpr int kLines = 6;
constexpr int kLineH = 40;

// The status page's lines; fewer than kLines when there is no jukebox.
int DescribeJukebox(char lines[kLines][MX_MESSAGE_SIZE + 16])
{
    const CMelvexNetInterface* jukebox = &s_MelvexIface ? s_MelvexIface : nullptr;
    if (!jukebox) {
        snprintf(lines[0], sizeof lines[0], "NO JUKEBOX CONNECTED");
        return 1;
    }
    const bool connected = jukebox->Connection && jukebox->Connection->Connected;
    snprintf(lines[0], sizeof lines[0], "JUKEBOX %s", connected ? "CONNECTED" : "NOT CONNECTED");
    snprintf(lines[1], sizeof lines[1], "STATE %u%s", jukebox->State,
        jukebox->State == MX_STATE_WORKING ? " (WORKING)" : "");
    snprintf(lines[2], sizeof lines[2], "VOLUME %u", jukebox->Volume);
    snprintf(lines[3], sizeof lines[3], "NEW ALBUMS %s  TOP SONGS %s", jukebox->NewAlbums ? "YES" : "NO",
        jukebox->TopSongs ? "YES" : "NO");
    snprintf(lines[4], sizeof lines[4], "ERRORS %u", jukebox->ErrorCount);
    // The message is the jukebox's own text; it is shown, never formatted.
    snprintf(lines[5], sizeof lines[5], "%.*s", MX_MESSAGE_SIZE - 1, jukebox->Message);
    return kLines;
}

} // namespace

extern "C" int __EntryPoint()
{
    ModuleWorld world;
    QueFlush();
    Sprite* background = MakeBox(0, 0, 1, 640, 480, Rgb(40, 0, 60));
    Sprite* heading = MakeText("JUKEBOX", 120, 20, 10, 400, 50, Rgb(40, 0, 60));
    Sprite* lines[kLines] = {};
    char text[kLines][MX_MESSAGE_SIZE + 16] = {};
    const int count = DescribeJukebox(text);
    for (int i = 0; i < count; ++i) lines[i] = MakeText(text[i], 20, 90 + i * kLineH, 10, 600, kLineH - 4, 0);
    Sprite* back = MakeText("BACK", kBackX, kBackY, 20, kBackW, kBackH, Rgb(0, 128, 0));

    Stands("jukebox");
    while (!StopRequest::Pending()) {
        Frame();
        int x, y;
        if (!NewTouch(x, y)) continue;
        if (x >= kBackX && x < kBackX + kBackW && y >= kBackY && y < kBackY + kBackH) {
            PlayWave("butpush", 0x440);
            break;
        }
    }

    WaitRelease(1000);
    DropSprite(back);
    for (Sprite*& s : lines) DropSprite(s);
    DropSprite(heading);
    DropSprite(background);
    QueFlush();
    return 0;
}
