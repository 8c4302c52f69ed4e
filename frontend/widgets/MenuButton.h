// The front end's button family. Every touchable control of the player
// screens is a sprite; a touch reaches it through the world's frame loop
// (SpriteClick, only while Sprite::ClicksEnabled). Buttons never start a game
// or change the screen themselves: they set request flags of the menu
// controller, ask it for a screen change, or call their screen.
//
// Ownership: a button owns its caption sprite and the caption's bitmap, its
// click background sprite and a generated highlight picture; other pictures
// belong to whoever loaded them unless a class below says its destructor
// deletes them. A ButtonGroup owns its members (they go with it).
//
// Every SpriteClick returns 1. PreviewButton and BackToMenuButton drop a
// touch that arrives while their own is still being handled (the back button
// still flushes the touch queue). Every member of a group passed to
// UnHiliteDaughters or ClickFirst that should take part must be a
// MenuButton; other members are skipped.
#pragma once
#include <cstdint>

#include "Sprite.h"

class MenuButton : public Sprite {
public:
    MenuButton(Bitmap* normal, Bitmap* hilite, Bitmap* clickBkg, Bitmap* clickBkgHilite);
    ~MenuButton() override;

    int SpriteClick() override = 0;
    virtual void Hilite(int duration, int delay);
    virtual void UnHilite();
    virtual void BkgHilite(int delay);

    void AddText(Sprite* text, int x, int y, int z);
    void ChangeText(Sprite* text, int x, int y, int z);

    Sprite* ClickBkgSprite;
    Sprite* TextSprite;
    Bitmap* NormalBmp;
    Bitmap* HiliteBmp;
    Bitmap* ClickBkgBmp;
    Bitmap* ClickBkgHiliteBmp;
    uint8_t OwnsHilite;
};

class ClickButton : public MenuButton {
public:
    ClickButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
};

class ButtonGroup : public Sprite {
public:
    ButtonGroup(int x, int y, int z, int w, int h, int xSpacing, int ySpacing, int startX, int startY);
    ~ButtonGroup() override;

    void AddRowElement(Sprite* s, int zOffset);
    void AddColElement(Sprite* s, int zOffset);
    void AddElementAt(Sprite* s, int x, int y, int zOffset);
    void AddClickBackground(Sprite* s, int x, int y, int zOffset);
    void AddBackground(Sprite* s, int x, int y);
    void AddForeground(Sprite* s);
    void SetNext(int x, int y);
    void SetXSpacing(int spacing);
    void SetYSpacing(int spacing);
    void UnHiliteDaughters(unsigned char delay);
    void ClickFirst();

    ButtonGroup* NextPage;
    int PageIndex;
    int LastPage;
    int YSpacing;
    int XSpacing;
    int NextY;
    int NextX;
    int StartY;
    int StartX;
};

class MainMenuButton : public MenuButton {
public:
    explicit MainMenuButton(Bitmap* a);
    ~MainMenuButton() override;
    int SpriteClick() override;
    unsigned char GetCat() const { return Category; }
    void SetCat(unsigned char c) { Category = c; }
    uint8_t Category;
};

class OrvelInfoButton : public MenuButton {
public:
    OrvelInfoButton();
    int SpriteClick() override;
};

class OptionsButton : public MenuButton {
public:
    OptionsButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    Bitmap* LabelBmp;   // caption bitmap stored by the language change; owned by the caption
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
    uint32_t Language;
};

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

class GameMenuButton : public MenuButton {
public:
    GameMenuButton(unsigned char category, Bitmap* normal, Bitmap* clickBkg, Bitmap* clickBkgHilite);
    int SpriteClick() override;
    void SetGameID(unsigned char id) { GameID = id; }
    unsigned char GetGameID() const { return GameID; }

    uint8_t Category;
    uint8_t GameID;
    static uint8_t LastGameID;   // 255 = none
    static uint8_t firstclick;   // 1 while program code simulates a touch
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
    int Value;   // 1..4 players, 254 challenge, 255 tournament
    Bitmap* PressedBmp;
};

class BackToMenuButton : public MenuButton {
public:
    BackToMenuButton(Bitmap* a, Bitmap* b);
    int SpriteClick() override;
    void SetMenu(unsigned char m) { Menu = m; }
    uint8_t Menu;
};

class CloseDialogButton : public MenuButton {
public:
    CloseDialogButton(ButtonGroup** dialog, bool deleteDialog, bool clearAll, Bitmap* bmp, int w, int h,
                      void (*callback)());
    ~CloseDialogButton() override;
    int SpriteClick() override;
    ButtonGroup** Dialog;
    uint8_t ClearAll;
    uint8_t DeleteDialog;
    void (*Callback)();
};

class ScrollUpButton : public MenuButton {
public:
    ScrollUpButton();
    int SpriteClick() override;
};

class ScrollDownButton : public MenuButton {
public:
    ScrollDownButton();
    int SpriteClick() override;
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
