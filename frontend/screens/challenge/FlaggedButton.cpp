// A picture button of the challenge screens: it shows its pressed picture
// for a moment and leaves its flag in the screen's command word, which the
// screen acts on in its next Idle.
#include "TandemixScreens.h"

#include "Bitmap.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

FlaggedButton::FlaggedButton(
    Bitmap* normal, Bitmap* pressed, float x, float y, unsigned long* target, unsigned long flag)
    : Sprite(normal, SF_ONSCREEN), NormalBmp(normal), PressedBmp(pressed), Target(target), Flag(flag)
{
    Flags &= ~SF_CENTRE;
    Flags |= SF_CLICKABLE;
    const Bitmap* sized = normal != nullptr ? normal : pressed;
    if (sized != nullptr) SetSize(sized->Width, sized->Height);
    SetCord(x, y, 4, 0);
}

FlaggedButton::~FlaggedButton()
{
    if (KGlob.World != nullptr) {
        if (NormalBmp != nullptr) KGlob.World->DeleteBmp(NormalBmp, 0);
        if (PressedBmp != nullptr) KGlob.World->DeleteBmp(PressedBmp, 0);
    }
}

int FlaggedButton::SpriteClick()
{
    if (PressedBmp != nullptr) SetBmp(PressedBmp, 0);
    if (KGlob.World != nullptr) KGlob.World->ShowAll();
    PlayWave("touch", 2);
    WorldDelay(50);
    SetBmp(NormalBmp, 0);
    if (KGlob.World != nullptr) KGlob.World->ShowAll();
    if (Target != nullptr) *Target |= Flag;
    return 1;
}
