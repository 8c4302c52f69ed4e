// The lock screen's touch areas: the four hidden corners that, touched in
// order, reveal the keypad; the help toggle; and the keypad's keys. None has
// a picture of its own: a key shows its lit picture for a moment when it is
// touched. The lit pictures belong to the lock screen, which outlives them.
#pragma once
#include <cstdint>
#include <string>

#include "Sprite.h"

class TheftDeterrentButton : public Sprite {
public:
    // Corner `order` (1-4, clockwise from the top right) at x, y, 70 x 70.
    TheftDeterrentButton(int x, int y, int order);
    int SpriteClick() override;

    uint32_t order;
    // Corners touched in order so far.
    static int curr_order;
};

class TheftDeterrentHelpButton : public Sprite {
public:
    TheftDeterrentHelpButton(int x, int y, int w, int h, Bitmap* lit);
    int SpriteClick() override;

    Bitmap* lit;
    // The help text is shown.
    static bool shown;
};

class TheftDeterrentPINButton : public Sprite {
public:
    TheftDeterrentPINButton(int x, int y, int w, int h, const std::string& label, Bitmap* lit);
    int SpriteClick() override;

    std::string label;
    Bitmap* lit;
};
