// A small host for the screen test: opens the display in the given mode the
// way the machine does, starts the simulated I/O board, adds one touch zone
// and then reports every zone result of CheckLoc and every event the pointer
// callback queued, one line each:
//   "zone NAME X Y"     a press edge named by the zone manager
//   "queued X Y B"      an event taken from the touch queue
// Prints "ready" once it polls. Runs until stopped.
// With a frame length in ms as the second argument it behaves as a world
// whose every frame takes that long: "frame N sleeps" before the wait, then
// the frame's one touch sample ("sample X Y B", what the zone manager read)
// and its zone result.
#include <allegro.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Graphics.h"
#include "MouseManager.h"
#include "NVRAMImage.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "audiokit.h"
#include "cabkit.h"
#include "kglob.h"

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "W";
    const int frameMs = argc > 2 ? atoi(argv[2]) : 0;
    if (install_allegro(SYSTEM_AUTODETECT, &errno, nullptr) != 0) {
        printf("no allegro\n");
        return 2;
    }
    install_timer();
    install_keyboard();
    install_mouse();
    InitWaveStruc();
    AddPreWave("coin3", 0x4002);
    if (!ScreenGraphics(640, 480, mode)) {
        printf("no screen\n");
        return 3;
    }
    show_mouse(nullptr);
    KGlob.Video.Init(640, 480, 0, 0);
    KGlob.Video.CloseVB();
    clear_to_color(screen, makecol(0, 255, 0));

    // One coin channel worth one credit, so a coin reaches the touch reader.
    NVRAMData.ChannelCoins[0] = 1;
    NVRAMData.ChannelCredits[0] = 1;
    NVRAMData.ChannelMeterPulses[0] = 1;
    SetupCreditPulseWeights();
    io_setup_heartbeat();

    KGlob.Mouse.AddZone("TARGET", 100, 100, 60, 60);
    QueFlush();
    printf("touch %d queue %d\nready\n", TouchScreenType, Mouse_Que_Size);
    fflush(stdout);
    for (unsigned frame = 1;; ++frame) {
        if (frameMs > 0) {
            printf("frame %u sleeps\n", frame);
            fflush(stdout);
            rest(frameMs);
        }
        const char* r = KGlob.Mouse.CheckLoc(0);
        if (frameMs > 0) printf("sample %d %d %d\n", KGlob.Mouse.LastX, KGlob.Mouse.LastY, KGlob.Mouse.LastButtons);
        if (strcmp(r, "NULL") != 0) printf("zone %s %d %d\n", r, KGlob.Mouse.LastX, KGlob.Mouse.LastY);
        MouseEventType e{};
        while (QueGetEvent(&e)) printf("queued %d %d %d\n", e.X, e.Y, e.Buttons);
        fflush(stdout);
        if (frameMs <= 0) rest(10);
    }
}
