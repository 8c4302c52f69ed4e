// The jukebox buttons: each sets the jukebox request with its page for the
// jukebox module the menu controller runs next.
#include "JukeboxButtons.h"

#include <cstdint>

#include "ScreenHost.h"
#include "MenuDefs.h"
#include "TextBitmaps.h"
#include "audiokit.h"
#include "kglob.h"

using namespace MenuButtonParts;

// --- Jukebox buttons ------------------------------------------------------

MelovendraStdButton::MelovendraStdButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

namespace {

void StartJukebox(MenuButton* b, uint8_t players)
{
    Flash(b);
    PlayPreWave("category", kFlagsButton);
    ScreenHost::Get()->SetFlag(MF_JUKEBOX);
    // Left for the jukebox module the menu controller runs next.
    KGlob.NumPlayers = players;
}

} // namespace

int MelovendraStdButton::SpriteClick()
{
    StartJukebox(this, 1);
    return 1;
}

MelovendraTopButton::MelovendraTopButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

int MelovendraTopButton::SpriteClick()
{
    StartJukebox(this, 2);
    return 1;
}

void MelovendraTopButton::Change(Bitmap* bmp, int clickable, int x, char* text)
{
    SetBmp(bmp, 0);
    if (clickable)
        Flags |= SF_CLICKABLE;
    else
        Flags &= static_cast<uint16_t>(~SF_CLICKABLE);
    ChangeText(new Sprite(CreateText(text, 75, 25, true, true), 0), 3, 55, 5);
    X = static_cast<float>(x);
    Flags |= SF_DIRTY;
}

MelovendraNewButton::MelovendraNewButton(Bitmap* a, Bitmap* b) : MelovendraTopButton(a, b)
{
}

int MelovendraNewButton::SpriteClick()
{
    StartJukebox(this, 3);
    return 1;
}
