// The credits display's shared state: the sprite at the top right of every
// menu screen and the phrase buffer the screens translate into.
//
// CreditsSprite is replaced by every redraw of MenuClass::RefreshCredits; the
// old one is flagged for deletion by the world, so callers must not keep the
// pointer across a redraw nor delete it themselves.
#pragma once

class Bitmap;
class Colour;
class Sprite;

extern Sprite* CreditsSprite;
// Scratch buffer for translated phrases, shared by the screens; any caller
// may overwrite it, so copy out what must outlive the next translation.
extern char Str[256];

// The display's picture of one line of marked-up text (in the code page of
// the current language), 100 x 12, in the given colour; the caller owns the
// bitmap. Null without the text engine.
Bitmap* RenderCreditsStrip(const char* text, const Colour& colour);
