// The main menu's buttons: categories, the pop-ups' buttons (options, price
// and high-score pages, languages, quick-menu code, adverts, credits) and the
// go-to-game buttons of the high-score pages.
#pragma once
#include <cstdint>

#include "MenuButton.h"

// Turns a touch on the main menu into one request: each class overrides SpriteClick, which calls
// either the main menu screen, for a pop-up or a code digit, or the menu controller, for a change
// of screen, language or game. Where the request needs a value, the button carries it, set by the
// constructor or by a setter that must be called before the first touch. The classes that declare
// a destructor own their normal picture and delete it there, so that picture must not be shared
// with another button.
class MainMenuButton : public MenuButton {
public:
    explicit MainMenuButton(Bitmap* a);
    ~MainMenuButton() override;
    int SpriteClick() override;
    unsigned char GetCat() const { return Category; }
    void SetCat(unsigned char c) { Category = c; }
    // Starts at 0, which is itself below NUM_CATEGORIES if there are any categories, so a button
    // without SetCat opens that one.
    uint8_t Category;
};

class OptionsButton : public MenuButton {
public:
    OptionsButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    Bitmap* LabelBmp; // caption bitmap stored by the language change; owned by the caption
};

class QuickopButton : public MenuButton {
public:
    QuickopButton(int digit, Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    int Digit;
};

class QuickopMenuButton : public MenuButton {
public:
    QuickopMenuButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class CreditsMenuButton : public MenuButton {
public:
    CreditsMenuButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class PriceButton : public MenuButton {
public:
    PriceButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class PricePgUpButton : public MenuButton {
public:
    PricePgUpButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class HighScoreButton : public MenuButton {
public:
    HighScoreButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class HighScorePgUpButton : public MenuButton {
public:
    HighScorePgUpButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class SelLanguageButton : public MenuButton {
public:
    SelLanguageButton(Bitmap* a, Bitmap* b);
    ~SelLanguageButton() override;
    int SpriteClick() override;
};

class LanguageButton : public MenuButton {
public:
    LanguageButton(unsigned long language, Bitmap* a);
    ~LanguageButton() override;
    int SpriteClick() override;
    // Written to NVRAMData.CurrentLanguage as it is when the button is touched.
    uint32_t Language;
};

class AdvertButton : public MenuButton {
public:
    AdvertButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class GotoGameMenuButton : public MenuButton {
public:
    GotoGameMenuButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    virtual void SetGameID(unsigned char game) { Game = game; }
    uint8_t Game;
};
