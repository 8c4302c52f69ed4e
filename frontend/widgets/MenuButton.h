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

    // 1 while program code simulates a touch (ButtonGroup::ClickFirst and the
    // controller's game selections); read as GameMenuButton::firstclick.
    static uint8_t firstclick;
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

class CloseDialogButton : public MenuButton {
public:
    CloseDialogButton(
        ButtonGroup** dialog, bool deleteDialog, bool clearAll, Bitmap* bmp, int w, int h, void (*callback)());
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

// Shared by the buttons of every screen.
namespace MenuButtonParts {
// Sound flags of a button's click.
constexpr uint16_t kFlagsPlain = 64;
constexpr uint16_t kFlagsButton = 1088;

inline Group* AsGroup(Sprite* s)
{
    return static_cast<Group*>(s);
}
// Pictures a button class deletes itself: the world may list them (LoadBmp),
// so they leave through the world when there is one.
void DeletePicture(Bitmap* b);
void Flash(MenuButton* b);
// Whether the tournament login or a tournament game's return is shown (a
// player leaving them: ScreenHost::LeaveTournamentScreens).
bool OnTournamentScreen();
} // namespace MenuButtonParts
