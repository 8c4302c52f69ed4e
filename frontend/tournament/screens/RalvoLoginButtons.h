// The buttons of the tournament login screen: the keys and pickers, which
// all end in RalvoLoginScreen::KeyHit, the NEW PLAYER button, the answers
// to the new-player question and the disclaimer's ACCEPT.
//
// GenderButton and RalvoNewPlayerButton delete their normal picture (loaded
// for them); the others leave their pictures to the screen. Every
// SpriteClick returns 1.
#pragma once
#include <cstdint>

#include "MenuButton.h"

class RalvoNewPlayerButton : public MenuButton {
public:
    explicit RalvoNewPlayerButton(Bitmap* picture);
    ~RalvoNewPlayerButton() override;
    int SpriteClick() override;
};

class KeyButton : public MenuButton {
public:
    KeyButton(char key, Bitmap* normal, Bitmap* pressed);
    int SpriteClick() override;
    char Key;
};

class GenderButton : public MenuButton {
public:
    GenderButton(unsigned char letter, Bitmap* picture);
    ~GenderButton() override;
    int SpriteClick() override;
    char Letter;
};

class MonthButton : public MenuButton {
public:
    MonthButton(unsigned char month, const char* name, Bitmap* picture);
    int SpriteClick() override;
    // The name again, in the style the screen set (the language changed).
    void Relabel(const char* name);
    uint8_t Month;
};

class DayButton : public MenuButton {
public:
    DayButton(const char* label, Bitmap* picture);
    int SpriteClick() override;
    char Day[3];
};

class NewPlayerLoginButton : public MenuButton {
public:
    NewPlayerLoginButton(Bitmap* picture, unsigned char choice);
    int SpriteClick() override;
    uint8_t Choice;
};

class DisclaimerAcceptButton : public MenuButton {
public:
    DisclaimerAcceptButton(Bitmap* normal, Bitmap* lit);
    int SpriteClick() override;
};
