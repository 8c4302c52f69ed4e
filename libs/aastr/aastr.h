// AASTR2 stand-in: anti-aliased stretching of Allegro bitmaps.
//
// Every destination pixel is the area-weighted average of the source pixels
// its footprint covers, so shrinking smooths instead of dropping pixels and
// enlarging blends neighbouring pixels at their boundaries. The result fills
// exactly the rectangle dx, dy, dw x dh, cut to the destination's clip
// rectangle; nothing outside it is written. Source coordinates outside the
// source bitmap read its nearest edge pixel.
//
// Sprites: colour 0 is transparent, as everywhere in this system. A
// destination pixel whose footprint is partly transparent is blended over
// what the destination holds by the opaque share; one that is wholly
// transparent is left alone.
//
// Source and destination must be different bitmaps of the same colour depth
// (8-bit palettes are not supported). Not thread-safe: the mode is global.
#pragma once

struct BITMAP;

// The drawing mode callers select before stretching. This kit has a single
// filter, so every mode draws the same way; the value is kept for callers
// that read it back.
void aa_set_mode(int mode);
int aa_get_mode();

// Stretches the sw x sh area at sx, sy of src into dw x dh at dx, dy of dst.
void aa_stretch_blit(BITMAP* src, BITMAP* dst, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh);

// Stretches the whole of src into dw x dh at dx, dy of dst, skipping colour 0.
void aa_stretch_sprite(BITMAP* dst, BITMAP* src, int dx, int dy, int dw, int dh);
