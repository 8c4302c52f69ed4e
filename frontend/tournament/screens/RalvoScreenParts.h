// Small services the tournament menu's source files share: parking and
// deleting sprites, and text in the shared style (pictures come and go
// through BaseScreen's LoadPicture and ReleasePicture).
#pragma once
#include <vector>

#include "Bitmap.h"
#include "Sprite.h"
#include "TextSystem.h"

class ButtonGroup;

namespace ralvo {

// To x 60,000 at once, keeping line and depth.
void Park(Sprite* s);
// Marked for deletion at the end of the frame; the field is cleared.
template <class T> void Doom(T*& s)
{
    if (!s) return;
    s->Disable(0, false);
    s->Flags |= SF_DELETE;
    s = nullptr;
}
// Sets the shared text style and hands it to the text engine.
void Style(int points, TextDesc::ALIGNMENT align, const Colour& colour, bool centreVertically = false, int spacing = 0,
    const char* font = "default");
// What a caption keeps clear of its button's rims on each side, so that no
// letter stands on the rim.
constexpr int kCaptionMarginX = 12, kCaptionMarginY = 7;
// Sets the shared style, on one line, to the largest size (at most its own)
// at which each caption of a row of buttons w x h fits inside the margins:
// the buttons of one row read at one size. Returns that size.
int OneCaptionSize(const std::vector<const char*>& captions, int w, int h);
// A new sprite that owns the rendered markup.
Sprite* Text(const char* markup, int w, int h);
// Adds to a sprite's member list at (x, y, z) relative to it.
void AddMember(Sprite* parent, Sprite* member, int x, int y, int z);
// Says "screen <name> stands" once `part` (a pop-up, a page's keys) has
// been on the screen at rest, touchable, for a whole drawn frame.
inline void ReportStands(Sprite* part, const char* name)
{
    ReportWhenStands(part, name);
}

} // namespace ralvo
