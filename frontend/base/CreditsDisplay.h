// The credits display's shared state: the sprite at the top right of every
// menu screen and the phrase buffer the screens translate into.
//
// CreditsSprite is replaced by every redraw of the controller's
// RefreshCredits; the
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
