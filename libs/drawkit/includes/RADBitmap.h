// The procedural picture interface of the modules: RADBitmap (a platform
// bitmap, usually 8-bit, with its own 256-colour palette), KSmack (a handle
// on an FLI/FLC animation played by the FLI player) and routines that draw
// straight on the screen.
//
// Promises: a missing or unreadable animation gives a message and a null
// handle or bitmap, never an exit. Sizes and positions are clipped to the
// bitmaps; nothing draws outside them.
// Owns: a RADBitmap its platform bitmap; a KSmack nothing but itself (the
// player owns the frames). Whoever allocates a RADBitmap or KSmack frees it
// with freeframe/BitmapFree or AnimationClose. Freeing a null RADBitmap is a
// fatal error of the caller.
// Callers must not destroy Bmp behind the record's back, and must keep a
// KSmack's Name the first field: the player identifies animations by it.
#pragma once
#include <cstddef>
#include <cstdint>

struct BITMAP;

// Palette entry: r, g, b in 0..63 and a pad byte (the platform's RGB layout).
struct RADPalEntry {
    uint8_t r, g, b, pad;
};
static_assert(sizeof(RADPalEntry) == 4, "palette entry is four bytes");

struct RADBitmap {
    BITMAP* Bmp;
    uint32_t Width, Height;
    RADPalEntry Pal[256];
};

constexpr int KSMACK_NAME_SIZE = 256;
struct KSmack {
    char Name[KSMACK_NAME_SIZE]; // must stay first: passed to the player as the animation's name
    uint32_t Frames;
    uint32_t Frame;
    RADPalEntry Pal[256];
    RADBitmap* Target;
    uint32_t Width, Height, FrameTime;
};
static_assert(offsetof(KSmack, Name) == 0, "the player reads the name at the start of the handle");

extern unsigned char* orvel_rgb_map; // 32,768-byte colour table, null when unset
extern RADBitmap* anisubscreen;
extern unsigned short fadespeed;

// Animation handles.
KSmack* AnimationOpen(unsigned char, char* name, unsigned char where);
void ComposeFullFlicFileName(char* name, char* out, unsigned char where);
void AnimationClose(KSmack* h);
void AnimationToBitmap(KSmack* h, RADBitmap* b);
void AnimationToScreen(KSmack* h, unsigned long x, unsigned long y);
void AnimationAdvance(KSmack* h, unsigned char loop);
void AnimationAdvanceNoPalette(KSmack* h, unsigned char loop);
unsigned long AnimationGoto(KSmack* h, unsigned long n);
void AnimationBackToStart(KSmack* h);
void AnimationDelay(KSmack* h);
int AnimationStillDelay(KSmack* h);
unsigned long AnimationFrames(KSmack* h);
unsigned long AnimationWidth(KSmack* h);
unsigned long AnimationHeight(KSmack* h);
RADBitmap* AnimationLoadToBitmap(char* name, unsigned char where);
void AnimationPlay(
    unsigned long x, unsigned long y, unsigned long loops, unsigned long trans, char* name, unsigned char where);

// RADBitmap records.
RADBitmap* allocframe(unsigned long w, unsigned long h, int depth);
RADBitmap* BitmapAlloc(unsigned long w, unsigned long h, unsigned char depth);
void freeframe(RADBitmap* b);
void BitmapFree(RADBitmap* b);
void BitmapClear(RADBitmap* b, unsigned char c);
void BitmapSetPixel(RADBitmap* b, unsigned long x, unsigned long y, unsigned char c);
unsigned char BitmapGetPixel(RADBitmap* b, unsigned long x, unsigned long y);
void BitmapBox(RADBitmap* b, unsigned long x, unsigned long y, unsigned long w, unsigned long h, unsigned char c);
void BitmapFilledBox(RADBitmap* b, unsigned long x, unsigned long y, unsigned long w, unsigned long h, unsigned char c);
void BitmapChangeColor(RADBitmap* b, unsigned char from, unsigned char to);
unsigned long BitmapWidth(RADBitmap* b);
unsigned long BitmapHeight(RADBitmap* b);
void BitmapGetPalette(RADBitmap* b);
void BitmapSetPalette(RADBitmap* b);
void BitmapPaletteToPalette(RADBitmap* dst, RADBitmap* src);
void BitmapColorize(RADBitmap* b, int dr, int dg, int db, int threshold);
void BitmapPaletteMerge(RADBitmap* dst, RADBitmap* src);
RADBitmap* BitmapConvPal(RADBitmap* src, RADBitmap* ref, unsigned char flags);
void BitmapToBitmap(RADBitmap* dst, RADBitmap* src, unsigned long x, unsigned long y);
void BitmapToBitmapTrans(RADBitmap* dst, RADBitmap* src, unsigned long x, unsigned long y, unsigned char t);
void BitmapToScreen(RADBitmap* b, unsigned long x, unsigned long y);
void BitmapToScreenTrans(RADBitmap* b, unsigned long x, unsigned long y, int t);
void BitmapRectToScreen(RADBitmap* b, unsigned long x, unsigned long y, unsigned long w, unsigned long h);
void BitmapFromScreen(RADBitmap* b, unsigned long x, unsigned long y);
void BitmapText(RADBitmap* b, unsigned long x, unsigned long y, char* text);
void QuickChangeColor(BITMAP* b, unsigned char from, unsigned char to);
RADBitmap* BmpBounds(RADBitmap* b, unsigned char flags);
RADBitmap* ArbScaleBmp(RADBitmap* dst, RADBitmap* src, unsigned short w, unsigned short h, unsigned char flags);
RADBitmap* BrightenBmp(RADBitmap* dst, RADBitmap* src, RADBitmap*, int keep, int level);
void CreateRGBMap(RADPalEntry* pal);
void DestroyRGBMap();
void GAME_MoveGraphic(RADBitmap* b, unsigned char, unsigned long x0, unsigned long y0, unsigned long x1,
    unsigned long y1, unsigned char t);

// Screen routines (colours are 16-bit pixel values unless noted).
void ScreenClear(int c);
void ScreenBoxC(unsigned long x1, unsigned long y1, unsigned long x2, unsigned long y2, unsigned char c);
void ScreenFilledBox(unsigned long x, unsigned long y, unsigned long w, unsigned long h, int c);
void ScreenLineC(unsigned long x1, unsigned long y1, unsigned long x2, unsigned long y2, int index);
void ScreenLineC(unsigned long x1, unsigned long y1, unsigned long x2, unsigned long y2, int r, int g, int b);
void ScreenFadeSpeed(unsigned short n);
void ScreenFadeOutClear(unsigned char c);
