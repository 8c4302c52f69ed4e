// The front end's shared buttons: the picture button base, button groups with
// their row and column layout, dialog close and scroll buttons.
#include "MenuButton.h"

#include <cstdint>

#include "BaseScreen.h"
#include "Bitmap.h"
#include "ScreenHost.h"
#include "MenuDefs.h"
#include "TextBitmaps.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace MenuButtonParts {

namespace {
constexpr int kFlashMs = 200;
} // namespace

void DeletePicture(Bitmap* b)
{
    if (!b) return;
    if (KGlob.World)
        KGlob.World->DeleteBmp(b, 0);
    else
        delete b;
}

// The highlight goes on at once and the normal picture is due back 200 ms later; a button without
// a highlight picture does not change.
void Flash(MenuButton* b)
{
    b->Hilite(kFlashMs, 0);
}

bool OnTournamentScreen()
{
    const unsigned char type = ScreenHost::Get()->GetScreenType();
    return type == SCREENTYPE_TOURN_LOGIN || type == SCREENTYPE_MODULE;
}

} // namespace MenuButtonParts

using namespace MenuButtonParts;

namespace {

// Appends s at the back of a member list, creating the list when missing.
void AppendMember(List*& members, Sprite* s)
{
    if (!members) members = new List();
    members->LinkInto(AsGroup(s), 2);
}

} // namespace

// --- MenuButton -----------------------------------------------------------

uint8_t MenuButton::firstclick = 0;

// A null normal picture ends the set-up early: the button is clickable but gets no size here, so
// the derived class must set one. Otherwise the size grows to the largest picture measured: 100 by
// 40 with a generated highlight of 110 by 36 gives 110 by 40.
MenuButton::MenuButton(Bitmap* normal, Bitmap* hilite, Bitmap* clickBkg, Bitmap* clickBkgHilite)
    : Sprite(normal, 0), ClickBkgSprite(nullptr), TextSprite(nullptr), NormalBmp(normal), HiliteBmp(hilite),
      ClickBkgBmp(clickBkg), ClickBkgHiliteBmp(clickBkgHilite), OwnsHilite(0)
{
    Flags |= SF_CLICKABLE;
    if (!normal) return;
    Flags &= static_cast<uint16_t>(~SF_CENTRE);
    int w = normal->Width, h = normal->Height;
    SetSize(w, h);
    SetCord(0, 0, 10, 0);
    // Without a world no highlight can be made; HiliteBmp then stays null and Hilite does nothing.
    if (!hilite && !clickBkg) {
        if (KGlob.World) HiliteBmp = KGlob.World->CopyCompBitmap(normal, 450, 0, 0, 0, 450, 0, 0, 0, 450, 9999999);
        if (HiliteBmp) {
            OwnsHilite = 1;
            if (HiliteBmp->Width > w) w = HiliteBmp->Width;
            if (HiliteBmp->Height > h) h = HiliteBmp->Height;
            SetSize(w, h);
        }
    }
    if (clickBkg) {
        ClickBkgSprite = new Sprite(clickBkg, 0);
        AppendMember(Members, ClickBkgSprite);
        ClickBkgSprite->SetCord(0, 0, -10, 0);
        if (clickBkg->Width > w) w = clickBkg->Width;
        if (clickBkg->Height > h) h = clickBkg->Height;
        SetSize(w, h);
    }
}

MenuButton::~MenuButton()
{
    // The caption sprite goes with the members; its rendering goes with it.
    if (TextSprite) TextSprite->Flags |= SF_OWNBMP;
    if (OwnsHilite && HiliteBmp) {
        // The button may be destroyed in mid-flash with Bmp still on the highlight; turning it
        // back first keeps the base class from holding a deleted picture.
        if (Bmp == HiliteBmp) Bmp = NormalBmp;
        DeletePicture(HiliteBmp);
    }
    HiliteBmp = nullptr;
}

// Both changes are handed over in one go: a delay of 50 and a duration of 200 give the highlight
// at 50 and the normal picture at 250.
void MenuButton::Hilite(int duration, int delay)
{
    if (!HiliteBmp) return;
    SetBmp(HiliteBmp, static_cast<unsigned long>(delay));
    SetBmp(NormalBmp, static_cast<unsigned long>(delay + duration));
}

void MenuButton::UnHilite()
{
    SetBmp(NormalBmp, 0);
}

// Unlike in Hilite, delay is how long the highlighted background stays, not a wait before it
// appears.
void MenuButton::BkgHilite(int delay)
{
    if (!ClickBkgHiliteBmp || !ClickBkgSprite) return;
    ClickBkgSprite->SetBmp(ClickBkgHiliteBmp, 0);
    ClickBkgSprite->SetBmp(ClickBkgBmp, static_cast<unsigned long>(delay));
}

// Does not remove an earlier caption; ChangeText does that before it calls this.
void MenuButton::AddText(Sprite* text, int x, int y, int z)
{
    TextSprite = text;
    if (!text) return;
    AppendMember(Members, text);
    text->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
}

void MenuButton::ChangeText(Sprite* text, int x, int y, int z)
{
    if (TextSprite) {
        // The flag makes the bitmap go with the sprite, and the sprite leaves the list before it
        // is deleted so that no member points at freed memory. A null text then leaves the button
        // without a caption.
        TextSprite->Flags |= SF_OWNBMP;
        if (Members) Members->RemoveFrom(AsGroup(TextSprite));
        delete TextSprite;
        TextSprite = nullptr;
    }
    AddText(text, x, y, z);
}

// --- ClickButton ----------------------------------------------------------

ClickButton::ClickButton(Bitmap* a, Bitmap* b) : MenuButton(a, b, nullptr, nullptr)
{
}

int ClickButton::SpriteClick()
{
    Flash(this);
    PlayPreWave("butpush", kFlagsButton);
    return 1;
}

// --- ButtonGroup ----------------------------------------------------------

ButtonGroup::ButtonGroup(int x, int y, int z, int w, int h, int xSpacing, int ySpacing, int startX, int startY)
    : Sprite(nullptr, SF_ONSCREEN), NextPage(nullptr), PageIndex(0), LastPage(1), YSpacing(ySpacing),
      XSpacing(xSpacing), NextY(startY), NextX(startX), StartY(startY), StartX(startX)
{
    SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    SetSize(w, h);
    if (!Members) Members = new List();
}

ButtonGroup::~ButtonGroup()
{
}

// Depth comes from the group's Z at the time of the call: in a group at Z 20, an offset of 5
// places the member at 25.
void ButtonGroup::AddElementAt(Sprite* s, int x, int y, int zOffset)
{
    if (!s) return;
    AppendMember(Members, s);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), Z + static_cast<float>(zOffset), 0);
}

// With W 300, StartX 10, spacing 5 and sprites 90 wide, the first lands at 10 and the second at
// 105. NextX is then 200, and 10 + 200 + 90 reaches 300, so the next one starts a new row at 10.
// The row step uses the height of the sprite that closed the row.
void ButtonGroup::AddRowElement(Sprite* s, int zOffset)
{
    if (!s) return;
    AddElementAt(s, NextX, NextY, zOffset);
    const int w = static_cast<int>(s->W);
    NextX += w + XSpacing;
    // The element just placed stands in for the next one; the right margin
    // equals StartX.
    if (StartX + NextX + w >= static_cast<int>(W)) {
        NextX = StartX;
        NextY += static_cast<int>(s->H) + YSpacing;
    }
}

// The same rule downwards: with H 200, StartY 10, spacing 10 and sprites 50 high, a column holds
// three, at 10, 70 and 130.
void ButtonGroup::AddColElement(Sprite* s, int zOffset)
{
    if (!s) return;
    AddElementAt(s, NextX, NextY, zOffset);
    const int h = static_cast<int>(s->H);
    NextY += h + YSpacing;
    if (StartY + NextY + h >= static_cast<int>(H)) {
        NextY = StartY;
        NextX += static_cast<int>(s->W) + XSpacing;
    }
}

void ButtonGroup::AddClickBackground(Sprite* s, int x, int y, int zOffset)
{
    if (!s) return;
    AddElementAt(s, x, y, zOffset);
    s->Flags |= SF_CLICKABLE;
}

void ButtonGroup::AddBackground(Sprite* s, int x, int y)
{
    AddElementAt(s, x, y, 5);
}

void ButtonGroup::AddForeground(Sprite* s)
{
    AddElementAt(s, 0, 0, 500);
}

// Moves only the running position; StartX and StartY stay, so the next wrap still returns to them.
void ButtonGroup::SetNext(int x, int y)
{
    NextX = x;
    NextY = y;
}

void ButtonGroup::SetXSpacing(int spacing)
{
    XSpacing = spacing;
}

void ButtonGroup::SetYSpacing(int spacing)
{
    YSpacing = spacing;
}

void ButtonGroup::UnHiliteDaughters(unsigned char delay)
{
    if (!Members) return;
    List walk(Members);
    while (walk.Current) {
        Sprite* s = static_cast<Sprite*>(static_cast<Group*>(walk.Current));
        MenuButton* b = dynamic_cast<MenuButton*>(s);
        if (b && b->ClickBkgBmp && b->ClickBkgSprite) b->ClickBkgSprite->SetBmp(b->ClickBkgBmp, delay);
        walk.Advance(1);
    }
}

// Takes the first member in list order that is a MenuButton with a click background picture.
// firstclick is raised only around its SpriteClick, so the handler can tell this from a real
// touch.
void ButtonGroup::ClickFirst()
{
    if (!Members) return;
    MenuButton* first = nullptr;
    List walk(Members);
    while (walk.Current && !first) {
        Sprite* s = static_cast<Sprite*>(static_cast<Group*>(walk.Current));
        MenuButton* b = dynamic_cast<MenuButton*>(s);
        if (b && b->ClickBkgBmp) first = b;
        walk.Advance(1);
    }
    if (!first) return;
    MenuButton::firstclick = 1;
    first->SpriteClick();
    MenuButton::firstclick = 0;
}

// Takes over bmp, which the destructor deletes, so two buttons must not share one. Without a
// picture it is a bare touch area of w by h; with one, w and h are ignored.
CloseDialogButton::CloseDialogButton(
    ButtonGroup** dialog, bool deleteDialog, bool clearAll, Bitmap* bmp, int w, int h, void (*callback)())
    : MenuButton(bmp, nullptr, nullptr, nullptr), Dialog(dialog), ClearAll(clearAll ? 1 : 0),
      DeleteDialog(deleteDialog ? 1 : 0), Callback(callback)
{
    if (!bmp) {
        SetSize(w, h);
        return;
    }
    // The close button does not flash.
    if (OwnsHilite && HiliteBmp) DeletePicture(HiliteBmp);
    HiliteBmp = nullptr;
    OwnsHilite = 0;
}

// Runs before the base destructor, which finds OwnsHilite at 0 and so leaves the pictures alone.
CloseDialogButton::~CloseDialogButton()
{
    if (!NormalBmp) return;
    if (Bmp == NormalBmp) Bmp = nullptr;
    DeletePicture(NormalBmp);
    NormalBmp = nullptr;
}

int CloseDialogButton::SpriteClick()
{
    PlayPreWave("return", kFlagsPlain);
    if (OnTournamentScreen()) {
        // Closing every pop-up leaves the tournament's pop-ups; closing only
        // this one (the help over the game pop-up) leaves the pop-up beneath
        // standing, and its level buttons need the event it shows.
        if (ClearAll && !DeleteDialog)
            ScreenHost::Get()->LeaveTournamentScreens();
        else
            ScreenHost::Get()->RenewTournamentLogin();
    }
    // DeleteDialog is tested before ClearAll, so with both set only this dialog goes. It is just
    // marked, because deleting it here would free this button in the middle of its own click when
    // the button is a member of it.
    if (DeleteDialog) {
        if (Dialog && *Dialog) {
            (*Dialog)->Flags |= SF_DELETE;
            *Dialog = nullptr;
        }
    } else if (ClearAll) {
        ScreenHost* menu = ScreenHost::Get();
        if (menu->CurrentScreen) menu->CurrentScreen->ClearDialogs();
    } else if (Dialog && *Dialog) {
        (*Dialog)->SetCord(SPRITE_HIDDEN_X, 0, 0, 0);
    }
    if (Callback) Callback();
    return 1;
}

// --- Dialogs and scrolling ----------------------------------------------

ScrollUpButton::ScrollUpButton() : MenuButton(nullptr, nullptr, nullptr, nullptr)
{
    // The base constructor stops early without a picture, so the touch area is set here.
    SetSize(50, 50);
    Flags |= SF_REPEAT;
}

// BaseScreen's TextUp is empty, so a screen that does not override it ignores the touch.
int ScrollUpButton::SpriteClick()
{
    ScreenHost* menu = ScreenHost::Get();
    if (menu->CurrentScreen) menu->CurrentScreen->TextUp();
    return 1;
}

ScrollDownButton::ScrollDownButton() : MenuButton(nullptr, nullptr, nullptr, nullptr)
{
    SetSize(50, 50);
    Flags |= SF_REPEAT;
}

int ScrollDownButton::SpriteClick()
{
    ScreenHost* menu = ScreenHost::Get();
    if (menu->CurrentScreen) menu->CurrentScreen->TextDown();
    return 1;
}
