// The span compositor: the retained-mode renderer of the sprite engine.
//
// Every image on screen is registered once as horizontal spans (one per run
// of visible CData pixels on each screen line) with a depth; each frame only
// the screen lines that changed are repainted, and on them only spans that
// are new, removed or uncovered. Where nothing is left the background frame
// shows through. ExactClick answers "which ids have drawn pixels here".
//
// The screen is a fixed 640 x 480 frame of 16-bit pixels. The compositor
// knows no VideoClass or BITMAP: its owner hands it raw memory:
//   DGMem/DGSize    the span pool (allocated by the world, kept for life);
//                   DGAInitGraph must run after they are set
//   DGBackVB        the background frame; CompositorSetBackground sets it
//                   with its pitch
//   AllegAsmSetLine the routine that, given AllegAsmLine, stores that target
//                   line's first pixel in AllegAsmPointer;
//                   CompositorSetFrame installs one for a plain frame
//
// Ids and handles are pointer-sized. A handle names an image's spans until
// RemoveCompBitmapFromVBZ, ClearSpriteScreen or DGAInitGraph; after that it
// is stale and removing it again does nothing (it can never name a newer
// image's spans). A caller must remove an image before freeing or replacing
// its CData: spans read the pixels in place until they are drawn away.
//
// Single-threaded: module state is shared with the codec's clip rectangle.
#pragma once
#include <cstddef>
#include <cstdint>

#include "CData.h"

using SpanHandle = uintptr_t;
static_assert(sizeof(SpanHandle) == 8, "span handles carry a pool index and a serial");

enum : int {
    COMP_SCREEN_W = 640,
    COMP_SCREEN_H = 480,
    COMP_ALPHA_TABLE_BYTES = 67584, // 2 x 33 x 256 x u32
    COMP_DSSTACK = 333,             // deferred translucent spans per line
    COMP_POOL_EXHAUSTED = 123456,   // CDebugVal when a span record is missing
};

extern uint8_t* DGMem;
extern uint32_t DGSize;
extern uint16_t* DGBackVB;
extern int DGBackPitch; // pixels per row of DGBackVB (640 unless set)
extern void (*CDebugPointer)();
extern uint32_t CDebugVal;
extern void (*AllegAsmSetLine)();
extern uint16_t* AllegAsmPointer;
extern int AllegAsmLine;
extern uint8_t VLinesUsed[484];

// Background pixels restored where no span is left; null draws black.
void CompositorSetBackground(uint16_t* pixels, int pitchPixels);
// Makes a plain 640 x 480 frame (pitch in pixels) the target of
// DrawSpriteScreen by installing a line routine for it.
void CompositorSetFrame(uint16_t* pixels, int pitchPixels);

// Resets everything (lines, free list, pool, clip to 0, 639, 0, 479);
// the first call also builds the blend tables.
void DGAInitGraph();
// Forgets every span; their records go back to the free list.
void ClearSpriteScreen();

// Registers an image's spans. w, h: frame size (640, 480); xs, ys: 16.16
// shrink factors; mode is unused here; srcw the image width; fade 0..255;
// depth (saturated to 16 bits) higher in front. Returns the handle, 0 when
// nothing is visible.
SpanHandle DrawCompBitmapToVBZ(uintptr_t id, const uint8_t* cdata, int x, int y, int w, int h, int xs, int ys, int mode,
    int srcw, int fade, int depth, int engineMode = 0);
// Takes an image off the screen; its pixels are restored by the next
// DrawSpriteScreen. 0 does nothing.
void RemoveCompBitmapFromVBZ(SpanHandle handle);
// Repaints the changed lines onto the target.
void DrawSpriteScreen();
// Writes at most `max` ids of spans under x, y, then a 0; returns how many.
int ExactClick(int x, int y, uintptr_t* out, int max);

// The smallest box round the pixels an id shows (x, y, w, h); false when
// it shows none.
bool CompositorInkOf(uintptr_t id, int* x, int* y, int* w, int* h);

// True while a span (shown, or removed but not yet drawn away) reads its
// pixels from the `bytes` bytes at `first`: the buffer may not be freed.
bool CompositorReadsFrom(const uint8_t* first, size_t bytes);

// Spans in use and spans the pool can hold (for tests and diagnostics).
int CompositorSpansInUse();
int CompositorPoolCapacity();
