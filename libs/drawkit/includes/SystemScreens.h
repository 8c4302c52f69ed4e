// The pieces of the two modal screens of SystemClass (ConfirmExit and
// Continue) that stand on their own: the grey copy of the screen, the price
// of a continue and its two-line price text.
//
// Promises: none of these touch the screen, the zones or the settings file;
// ContinueCostFor writes a stored continue cost above 8 back as 8 (the
// screens have room for no more).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct BITMAP;

// A 5-6-5 pixel in grey: s = blue + green + red + 16, red = blue = s / 8,
// green = s / 4.
uint16_t GreyPixel(uint16_t pixel);
// dst (16-bit, at least src's size) = src in grey.
void GreyBitmap(BITMAP* dst, BITMAP* src);

// Credits a continue costs for that many players (0 under free play).
int ContinueCostFor(unsigned char players);
// "FREE CONTINUE", "%d CREDIT TO CONTINUE" or "%d CREDITS TO CONTINUE",
// formatted, before translation.
std::string ContinuePriceText(int cost, bool freePlay);
// Splits at the blank nearest the middle, searching outward, left side
// first; the second line is empty when the text has no blank.
void SplitAtMiddleBlank(const std::string& text, std::string& first, std::string& second);
// Draws the picture file at path (a TGA or PCX file, read by the checked
// decoders of ImageFiles.h) onto a 16-bit bitmap at x, y: a 32-bit picture
// blended through its alpha, any other with its transparent colour left
// out. A file that does not decode draws nothing.
void DrawPicture32(BITMAP* onto, const char* path, int x, int y);

// The clock the two modal screens keep (the exit question's ten seconds, the
// continue countdown): the millisecond timer and a sleep on a cabinet. A
// test puts a virtual one in, whose delay moves its time on; null restores
// either.
void SetModalScreenClock(uint32_t (*timer)(), void (*delay)(uint32_t ms));
