// What the sprite and world tests share: a touch the test scripts and the
// world samples each frame, and a sprite that reports clicks and its own
// deletion.
#pragma once
#include "Sprite.h"
#include "kglob.h"

namespace sprite_test {

struct Touch {
    int x = -1000, y = -1000, buttons = 0;
};

// The world's touch sample on a script: the pointer shows what t holds.
inline void SampleTouch(const Touch& t)
{
    KGlob.Mouse.LastX = t.x;
    KGlob.Mouse.LastY = t.y;
    KGlob.Mouse.LastButtons = t.buttons;
}

class ProbeSprite : public Sprite {
public:
    ProbeSprite(Bitmap* bmp, unsigned short flags, bool* deleted = nullptr) : Sprite(bmp, flags), Deleted(deleted) { }
    ~ProbeSprite() override
    {
        if (Deleted) *Deleted = true;
    }
    int SpriteClick() override
    {
        ++Clicks;
        return 0;
    }
    int Clicks = 0;
    bool* Deleted;
};

} // namespace sprite_test
