// The network games buttons. They only ask: the menu controller for the
// network games menu, or that menu for a game or its help pop-up.
#include "SkylButtons.h"

#include "ControllerRole.h"
#include "SkylMenuScreen.h"
#include "audiokit.h"

using namespace MenuButtonParts;

SkylButton::SkylButton(Bitmap* a, Bitmap* b, unsigned char game) : MenuButton(a, b, nullptr, nullptr), Game(game)
{
}

int SkylButton::SpriteClick()
{
    SkylMenuScreen::GetInstance()->SelectedGame = Game;
    Controller()->ChangeScreens(SkylMenuScreen::GetInstance());
    Flash(this);
    PlayPreWave("skyl", kFlagsButton);
    return 1;
}

// The same picture serves as the highlight, so no brighter copy is made.
SkylSelectButton::SkylSelectButton(unsigned char game, Bitmap* a) : MenuButton(a, a, nullptr, nullptr), Game(game)
{
}

SkylSelectButton::~SkylSelectButton()
{
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = HiliteBmp = nullptr;
}

int SkylSelectButton::SpriteClick()
{
    SkylMenuScreen::GetInstance()->SelectGame(Game, static_cast<int>(X), static_cast<int>(Y), false);
    return 1;
}

SkylInfoButton::SkylInfoButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

int SkylInfoButton::SpriteClick()
{
    Flash(this);
    PlayPreWave("flag", kFlagsButton);
    SkylMenuScreen::GetInstance()->InfoPopUp();
    return 1;
}
