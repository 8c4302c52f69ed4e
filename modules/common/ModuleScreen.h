// Small drawing and touch helpers the sample modules share (each module
// links its own copy: a module is one shared object the front end loads
// alone).
//
// Promises: every sprite made here owns its bitmap (SF_OWNBMP) and sits on
// the current world's screen list; DropSprite takes it off again. Touches are
// read only through the core's GetTouchCoord, so coins buffered by the touch
// reader still sound while a module runs.
// Callers open a ModuleWorld first and drop every sprite before it closes.
#pragma once
#include <cstdint>

class Bitmap;
class Sprite;
class WorldClass;

namespace modscreen {

// A world of the module's own for the length of one run: the world the
// front end hands over is not initialised for drawing, and the menus' world
// must come back untouched. Made current on construction; killed, deleted
// and replaced by the previous one on destruction.
class ModuleWorld {
public:
    ModuleWorld();
    ~ModuleWorld();
    ModuleWorld(const ModuleWorld&) = delete;
    ModuleWorld& operator=(const ModuleWorld&) = delete;

private:
    WorldClass* previous_;
    WorldClass* own_;
};

// A 5-6-5 colour from 8-bit channels.
uint16_t Rgb(int r, int g, int b);
// A filled rectangle sprite at x, y, z.
Sprite* MakeBox(int x, int y, int z, int w, int h, uint16_t colour);
// A caption drawn with the shared bitmap font (falling back to Allegro's
// built-in font when the shared set did not load) on an opaque box.
Sprite* MakeText(const char* text, int x, int y, int z, int w, int h, uint16_t background);
// Replaces the caption of a sprite made by MakeText.
void SetText(Sprite* s, const char* text, uint16_t background);
void DropSprite(Sprite*& s);
// One world frame at the module pace: events, hit test, compose, wait.
void Frame();
// The module's screen is made: the next frame shown says in the program
// report "screen <name> stands".
void Stands(const char* name);
// True once per new touch; x, y get where it landed. The report says
// "touch <x>,<y> taken by module": the module read it.
bool NewTouch(int& x, int& y);
// Waits (with frames) until the touch is lifted, at most ms milliseconds.
void WaitRelease(int ms);

} // namespace modscreen
