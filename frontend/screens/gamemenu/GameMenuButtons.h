// The game menu's buttons: a game of the category (and the page turn), the
// preview, the information pop-up, and the players buttons (the way back is
// ScreenButtons.h's).
#pragma once
#include <cstdint>

#include "MenuButton.h"

class GameMenuButton : public MenuButton {
public:
    GameMenuButton(unsigned char category, Bitmap* normal, Bitmap* clickBkg, Bitmap* clickBkgHilite);
    int SpriteClick() override;
    void SetGameID(unsigned char id) { GameID = id; }
    unsigned char GetGameID() const { return GameID; }

    uint8_t Category;
    uint8_t GameID;
    static uint8_t LastGameID; // NO_GAME = none
    // firstclick (1 while program code simulates a touch) is MenuButton's:
    // the shared button group sets it too.
};

class PreviewButton : public MenuButton {
public:
    PreviewButton(Bitmap* off, Bitmap* on);
    ~PreviewButton() override;
    int SpriteClick() override;
    void ResetState(bool off);
    uint8_t State;
};

class InfoButton : public MenuButton {
public:
    explicit InfoButton(Bitmap* a);
    ~InfoButton() override;
    int SpriteClick() override;
};

class NumPlayerButton : public MenuButton {
public:
    NumPlayerButton(Bitmap* normal, Bitmap* pressed, int value);
    ~NumPlayerButton() override;
    int SpriteClick() override;
    int Value; // 1..4 players, PLAYERS_CHALLENGE or PLAYERS_TOURNAMENT
    Bitmap* PressedBmp;
};
