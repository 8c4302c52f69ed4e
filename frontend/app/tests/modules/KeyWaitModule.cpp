// A game that plays frames and, between them, calls the core's own waits
// for a touch or a key, as games written for the key reader do. It says in
// the program report what each step waits for and what each wait answered,
// so a test can tap on cue and judge the answer:
//   "keywait <step> waits"                      the wait has begun
//   "keywait <step> answered <text> at <x>,<y>"  its answer, and where the
//                                               touch read last stood
//   "keywait frames wait for a tap"             the frames alone read
//   "keywait frames took <x>,<y>"               a frame sampled a press at
//                                               (x, y), a later one its release
// The first step waits at the very start, before any frame: the touch that
// started the game is not one the game waits for.
#include <cstdint>
#include <cstring>

#include "MouseManager.h"
#include "ProgramReport.h"
#include "StopRequest.h"
#include "SystemClass.h"
#include "TouchInput.h"
#include "World.h"
#include "kglob.h"

namespace {

// Where a game's dialog of plain zones puts its one answer.
constexpr int kDialogX = 400, kDialogY = 380, kDialogW = 80, kDialogH = 60;

void Frame()
{
    WorldClass* world = KGlob.World;
    world->ShowAll();
    world->WaitOnFrame(33, false);
    world->NextFrame(0);
}

// Frames until one sampled a new press (the zones' answer to the frame's
// sample: a touch still held from before is no press) and a later one its
// release.
bool FramesTakeATap()
{
    ProgramReport("keywait frames wait for a tap");
    int x = 0, y = 0;
    bool pressed = false;
    while (!StopRequest::Pending()) {
        Frame();
        const int b = KGlob.Mouse.LastButtons;
        if (!pressed && std::strcmp(KGlob.Mouse.Result, "NULL") != 0) {
            pressed = true;
            x = KGlob.Mouse.LastX;
            y = KGlob.Mouse.LastY;
        } else if (pressed && !(b & 1)) {
            ProgramReport("keywait frames took %d,%d", x, y);
            return true;
        }
    }
    return false;
}

void Said(const char* step, const char* text)
{
    ProgramReport("keywait %s answered %s at %d,%d", step, text, MouseX(), MouseY());
}

} // namespace

extern "C" int __EntryPoint()
{
    char text[32];
    ProgramReport("keywait start waits");
    Said("start", InputChar(text));

    struct Step {
        const char* name;
        void (*wait)(const char* name);
    };
    const Step steps[] = {
        {"getkeystr-500",
            [](const char* name) {
                char t[32];
                Said(name, getkeystr(t, 500));
            }},
        {"InputChar",
            [](const char* name) {
                char t[32];
                Said(name, InputChar(t));
            }},
        {"InputCharOrDelay",
            [](const char* name) {
                char t[32];
                Said(name, InputCharOrDelay(t, 600000));
            }},
        {"WaitTouch",
            [](const char* name) {
                KGlob.System.WaitTouch(600000);
                Said(name, KGlob.Mouse.Result);
            }},
        {"plain-dialog",
            [](const char* name) {
                MousePushAndClear();
                MouseAdd("YES", kDialogX, kDialogY, kDialogW, kDialogH, nullptr);
                char t[32];
                Said(name, getkeystr(t, 600000));
                MousePop();
            }},
    };
    for (const Step& step : steps) {
        if (!FramesTakeATap()) return 0;
        ProgramReport("keywait %s waits", step.name);
        step.wait(step.name);
    }
    // The frames after the last wait start past its touch.
    FramesTakeATap();
    return 0;
}
