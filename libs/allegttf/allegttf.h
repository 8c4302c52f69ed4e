// Anti-aliased TrueType text on Allegro bitmaps, over FreeType 2.
//
// load_ttf_font renders the Latin-1 glyphs (code points 32..255) of a
// TrueType file once and returns an ordinary Allegro colour FONT: destroy_font,
// text_height, text_length and textout* work on it as on any Allegro font.
// Each glyph pixel of that font holds the glyph's coverage, 0 (none) to 254
// (full); that is the anti-aliasing information aatextout* blend with, so it
// lives and dies with the FONT and needs no table beside it. Plain textout in
// a colour draws every covered pixel in that colour (unsmoothed).
//
// Sizes are in points at 72 dpi, so a 24-point font has a 24-pixel em;
// 1..400 points. Smoothing: 0 renders sharp one-bit glyphs; 1 renders 256
// grey levels with full hinting; 2 renders grey levels with light hinting,
// which keeps small sizes rounder.
//
// Glyph parts that fall outside their advance box (overhanging italics,
// negative side bearings) are cut off. Strings are read in Allegro's
// current text encoding, as textout reads them. Callers own the FONT and
// free it with destroy_font.
#pragma once
#include <allegro.h>

// Prepares the renderer. The palette is for 8-bit targets and may be null;
// text on 8-bit bitmaps is drawn without blending (coverage of at least
// half draws the colour), so it is not used.
void antialias_init(const RGB* pal);

// Null when the file is missing or not a usable font, or the size is out
// of range (the reason goes to standard error).
FONT* load_ttf_font(const char* path, int points, int smoothing);
FONT* load_ttf_font_ex(const char* path, int pointsX, int pointsY, int smoothing);

// Text at x, y (top-left / top-centre / top-right) in a colour of the
// bitmap's depth, each pixel blended with what is under it by its coverage.
// As with Allegro's old textout, the text_mode background (colour 0 until
// text_mode changes it) fills the text's box first; text_mode(-1) draws over
// what is there. A FONT that is not a colour font is drawn by textout_ex.
void aatextout(BITMAP* bmp, const FONT* f, const char* text, int x, int y, int colour);
void aatextout_center(BITMAP* bmp, const FONT* f, const char* text, int x, int y, int colour);
void aatextout_right(BITMAP* bmp, const FONT* f, const char* text, int x, int y, int colour);
