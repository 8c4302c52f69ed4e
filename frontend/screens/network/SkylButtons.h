// The network games buttons: the main menu's doors to the network games
// menu (one per content game, and one for the menu itself), the content-game
// buttons of that menu, and its help button.
#pragma once
#include <cstdint>

#include "MenuButton.h"

class SkylButton : public MenuButton {
public:
    // game: the content game the menu opens on; NO_GAME = its first game.
    SkylButton(Bitmap* a, Bitmap* b, unsigned char game);
    int SpriteClick() override;
    uint8_t Game;
};

class SkylSelectButton : public MenuButton {
public:
    // Deletes `a` with the button.
    SkylSelectButton(unsigned char game, Bitmap* a);
    ~SkylSelectButton() override;
    int SpriteClick() override;
    uint8_t Game;
};

class SkylInfoButton : public MenuButton {
public:
    SkylInfoButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};
