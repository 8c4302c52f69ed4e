// Small drawing services every screen uses: marked-up text to bitmaps,
// numbers with thousands separators, the loading animation, the full-screen
// wipes, a 16-bit fade and the release of the shared pictures at shut-down.
#pragma once
#include <allegro.h>

#include <string>

class Bitmap;

// Each returns a new bitmap the caller owns, never null: without the text
// engine (or the bitmap font) the bitmap stays blank and a message says so.
// CreateText and CreateText8 render with the description last handed to the
// text engine; the two flags are the engine's (hinted, markup).
Bitmap* CreateText(const char* text, int w, int h, bool a, bool b);
// The text engine's colour and alpha planes of text (with the description
// set on the engine) made into bmp's picture; false when there is no engine
// or it gave nothing (bmp is left as it was).
bool DrawTextInto(Bitmap* bmp, const char* text, int w, int h, bool a, bool b);
Bitmap* CreateText8(const char* text, int w, int h, bool a, bool compress);
Bitmap* CreateTextToo(char* text, int w, int h, ...);

// Text shown as written: the text engine's markup characters in it (&, <
// and >) become references, so text from outside (help files, phrase
// tables, tournament tables, players) can never open a tag.
std::string EscapeMarkup(const char* text);

// n with a comma between groups of three digits; one static buffer,
// overwritten by every call.
char* format_comma(unsigned long n);

// One frame of the loading animation; mode 1 restarts, mode 2 shows the last.
void loader(int mode, int x, int y);
// How loader shows the frame it chose ("load/load%04d"): by default loaded
// through the current world, drawn at x, y and deleted again. Tests put a
// recorder here; null shows nothing.
extern void (*LoaderShow)(const char* name, int x, int y);

// Transition `type` from the screen to src (640 x 480, 16-bit); only with the
// Dunro presentation unless `always`.
void Wipes(unsigned char type, BITMAP* src, bool always);
// Fade16 draws src at level / 32 of its brightness on the screen at x, y.
void Fade16(BITMAP* src, int level, int x, int y);
// The same two onto any 640 x 480 16-bit bitmap instead of the screen
// (the presentation check is Wipes' alone). A src smaller than the screen
// or not 16-bit is refused with a message.
void WipeOnto(BITMAP* dst, unsigned char type, BITMAP* src);
void Fade16To(BITMAP* dst, BITMAP* src, int level, int x, int y);

// Frees the shared pictures of MenuDefs.h (not button01) and clears their
// pointers; safe to call again.
void unload_global_bitmaps();
