// The buttons several screens place and that lead to another screen: the
// way back to the home screen, the maker's information, and the tournament
// doors. They reach the screen they open through the screen registry and its
// role, so a screen that places one never names the screen it leads to; when
// that screen is not part of the build the button does nothing.
#pragma once
#include <cstdint>

#include "MenuButton.h"

// Back to the home screen (menu 0), or, from a screen's own window (any other
// menu), the window closed. Either way the game list starts again on its
// category's first page.
class BackToMenuButton : public MenuButton {
public:
    BackToMenuButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    void SetMenu(unsigned char m) { Menu = m; }
    uint8_t Menu;
};

// The invisible touch field over the maker's logo: the home screen's maker
// information.
class OrvelInfoButton : public MenuButton {
public:
    OrvelInfoButton();
    int SpriteClick() override;
};

// The tournament doors of the home screen's side bar and the network games
// menu: the tournament menu, and that menu with its rankings list open.
class RALVOButton : public MenuButton {
public:
    explicit RALVOButton(Bitmap* picture);
    int SpriteClick() override;
};

class RALVORankingButton : public MenuButton {
public:
    explicit RALVORankingButton(Bitmap* picture);
    int SpriteClick() override;
};
