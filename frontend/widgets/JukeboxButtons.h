// The jukebox buttons of the main and game menus: each asks the menu
// controller for the jukebox module with its own page.
#pragma once
#include <cstdint>

#include "MenuButton.h"

class MelovendraStdButton : public MenuButton {
public:
    MelovendraStdButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class MelovendraTopButton : public MenuButton {
public:
    MelovendraTopButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    virtual void Change(Bitmap* bmp, int clickable, int x, char* text);
};

class MelovendraNewButton : public MelovendraTopButton {
public:
    MelovendraNewButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};
