// Fitting a text into its box. A text at its nominal size can stand wider
// or taller than the box it is drawn in (translations run long, the engine's
// fonts run wide), and the engine cuts what does not fit; so the size steps
// down until the whole text fits.
#pragma once

#include "TextDesc.h"

class TextSystem;

// Steps desc's point size down from its own, one point at a time, until the
// text fits w x h (a wrapping description wrapped at w, as the render would)
// or the size is down to minPoints. The fitted description is left set on
// the engine.
void FitTextDesc(TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, int minPoints);
