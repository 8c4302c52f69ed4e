// The main menu's side bars with content-pack games. The right bar holds
// the network games button over two places, the left bar a second network
// games button with two places of its own; a place shows a content game or,
// when its slot is empty, a filler (on the right) or a copy of the picture
// of the right bar's matching place (on the left). With tournaments shown a
// tournament door takes each bar's middle place.
#include "SkylSideBars.h"

#include <cstdio>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "MenuButton.h"
#include "ScreenButtons.h"
#include "SkylButtons.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

namespace {

SkylButton* Owning(SkylButton* b)
{
    b->Flags |= SF_OWNBMP;
    return b;
}

bool Active(int game)
{
    return game >= 0 && game < MAX_GAMES && game < LoadedGames();
}

SkylButton* ContentButton(int game)
{
    char name[64];
    std::snprintf(name, sizeof name, "skylane/cats/scaled/%.*s", static_cast<int>(sizeof KGlob.Games[game].ArtName),
        KGlob.Games[game].ArtName);
    return Owning(new SkylButton(BaseScreen::LoadPicture(name), nullptr, static_cast<unsigned char>(game)));
}

SkylButton* NetworkButton()
{
    return Owning(new SkylButton(BaseScreen::LoadPicture("main/buttons/skylbutt"), nullptr, NO_GAME));
}

MenuButton* TournamentButton()
{
    auto* b = new RALVOButton(BaseScreen::LoadPicture("main/buttons/ralvosmal"));
    b->Flags |= SF_OWNBMP;
    return b;
}

Sprite* Filler()
{
    return new Sprite(BaseScreen::LoadPicture("main/filler01"), SF_OWNBMP);
}

// One place of the right bar: the slot's game, or a filler. Its picture is
// remembered for the left bar's copy.
Bitmap* RightPlace(ButtonGroup* right, int game, int x, int fillerX, int y)
{
    Sprite* s;
    if (Active(game)) {
        s = ContentButton(game);
        right->AddElementAt(s, x, y, 10);
    } else {
        s = Filler();
        right->AddElementAt(s, fillerX, y, 10);
    }
    return s->Bmp;
}

void AddMember(MenuButton* owner, Sprite* s, int x, int y)
{
    if (!owner->Members) owner->Members = new List();
    owner->Members->LinkInto(s, 2);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), 10, 0);
}

// A left place: the slot's own game, or a button that repeats the right
// bar's place (its picture copied, its game or the first one).
Sprite* LeftPlace(int game, Bitmap* rightPicture, int rightGame)
{
    if (Active(game)) return ContentButton(game);
    Bitmap* copy = rightPicture && KGlob.World
        ? KGlob.World->CopyCompBitmap(rightPicture, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9999999)
        : nullptr;
    return Owning(new SkylButton(copy, nullptr, Active(rightGame) ? static_cast<unsigned char>(rightGame) : NO_GAME));
}

} // namespace

MenuButton* FillNetworkSideBars(
    ButtonGroup* left, ButtonGroup* right, const int slots[4], bool tournaments, bool leftFree)
{
    if (!left || !right) return nullptr;
    right->AddElementAt(NetworkButton(), 8, 16, 10);
    Bitmap* place0 = nullptr;
    if (tournaments)
        right->AddElementAt(TournamentButton(), 13, 111, 10);
    else
        place0 = RightPlace(right, slots[0], 13, 19, 111);
    Bitmap* place1 = RightPlace(right, slots[1], 13, 18, 195);

    if (!leftFree) return nullptr;
    MenuButton* upper = NetworkButton();
    left->AddElementAt(upper, 9, 15, 10);
    AddMember(upper, LeftPlace(slots[3], place1, slots[1]), 4, 179);
    if (tournaments)
        AddMember(upper, TournamentButton(), 4, 95);
    else
        AddMember(upper, LeftPlace(slots[2], place0, slots[0]), 4, 95);
    return upper;
}
