// The lock screen's buttons. They only flash, sound and hand the touch to
// the lock screen, which holds the lock's state.
#include <algorithm>

#include "LockButtons.h"

#include <cstring>

#include "Bitmap.h"
#include "Lists.h"
#include "MenuDefs.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "TheftLockScreen.h"
#include "audiokit.h"
#include "kglob.h"

int TheftDeterrentButton::curr_order = 0;
bool TheftDeterrentHelpButton::shown = false;

namespace {

void Arm(Sprite* s, int x, int y, int z, int w, int h)
{
    s->Flags |= SF_ONSCREEN | SF_DIRTY | SF_CLICKABLE;
    s->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    s->SetSize(w, h);
}

// The key lights up and goes dark again 100 ms later.
void Flash(Sprite* s, Bitmap* lit)
{
    if (lit == nullptr) return;
    s->SetBmp(lit, 0);
    s->SetBmp(nullptr, 100);
}

} // namespace

TheftDeterrentButton::TheftDeterrentButton(int x, int y, int corner)
    : Sprite(nullptr, SF_ONSCREEN), order(static_cast<uint32_t>(corner))
{
    Arm(this, x, y, 30001, 70, 70);
}

int TheftDeterrentButton::SpriteClick()
{
    PlayPreWave("butpush", 0x440);
    const int n = static_cast<int>(order);
    if (n == 1 && curr_order <= 1) {
        curr_order = 1;
        return 1;
    }
    if (curr_order == n - 1)
        ++curr_order;
    else
        curr_order = n == 1 ? 1 : 0;
    if (curr_order == 4) TheftLockScreen::GetInstance()->TheftDeterrentGetPIN();
    return 1;
}

TheftDeterrentHelpButton::TheftDeterrentHelpButton(int x, int y, int w, int h, Bitmap* litBmp)
    : Sprite(nullptr, SF_ONSCREEN), lit(litBmp)
{
    Arm(this, x, y, 30021, w, h);
}

int TheftDeterrentHelpButton::SpriteClick()
{
    PlayPreWave("butpush", 0x440);
    Flash(this, lit);
    shown = !shown;
    TheftLockScreen::GetInstance()->ShowHelp(shown);
    return 1;
}

TheftDeterrentPINButton::TheftDeterrentPINButton(int x, int y, int w, int h, const std::string& text, Bitmap* litBmp)
    : Sprite(nullptr, SF_ONSCREEN), label(text), lit(litBmp)
{
    Arm(this, x, y, 30021, w, h);
    // A quarter of the width reads on the wide keys; on the square digit
    // keys it gives digits a few pixels high, so those take most of the
    // key's height instead.
    FreshTextDesc(std::max(w / 4, h * 3 / 4));
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetDefaultColour(Colour::white);
    if (textSystem != nullptr) textSystem->SetTextDescription(textDesc);
    auto* caption = new Sprite(CreateText(label.c_str(), w, h, false, false), SF_OWNBMP);
    if (Members == nullptr) Members = new List();
    Members->LinkInto(caption, 2);
    caption->SetCord(0, 0, 10, 0);
}

int TheftDeterrentPINButton::SpriteClick()
{
    PlayPreWave("butpush", 0x440);
    Flash(this, lit);
    TheftLockScreen* lock = TheftLockScreen::GetInstance();
    lock->TheftPINClick(label.c_str());
    const size_t typed = strnlen(lock->PinEntry, sizeof lock->PinEntry);
    if (typed > 0) {
        char stars[sizeof lock->PinEntry] = {};
        std::memset(stars, '*', typed < sizeof stars ? typed : sizeof stars - 1);
        lock->UpdatePIN(stars);
    }
    return 1;
}
