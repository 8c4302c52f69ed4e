// The theft-deterrent lock screen. The main loop is held here, on a grey
// copy of the last picture, until the operator's PIN is typed on a keypad
// that only the four hidden corners, touched in order, reveal.
#include "TheftLockScreen.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "Bitmap.h"
#include "ControllerRole.h"
#include "IdleTimer.h"
#include "LockButtons.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "ProgramReport.h"
#include "NVRAMImage.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextFit.h"
#include "World.h"
#include "kglob.h"

// The two numbers come from different enums: compared as numbers.
static_assert(
    int(SCREENTYPE_THEFT_LOCK) > int(SCREENTYPE_LINK), "the lock would take a shown screen's place in the registry");

namespace {

const ScreenRegistrar<TheftLockScreen> kRegistrar(SCREENTYPE_THEFT_LOCK);

Sprite* Picture(const char* name, int x, int y, int z, bool shown)
{
    auto* s = new Sprite(BaseScreen::LoadPicture(name), SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    if (!shown) s->Disable(0, false);
    return s;
}

// A line of text in a box, font "default"; colour as offsets from white.
Sprite* TextBox(const char* text, int size, int x, int y, int z, int w, int h, int r, int g, int b)
{
    auto* s = new Sprite(nullptr, SF_ONSCREEN);
    s->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
    s->SetSize(w, h);
    s->AssignString(new String("default", size, text, STRING_CENTRE, 0, r, g, b, 0, 0, 0));
    return s;
}

void Remove(Sprite*& s)
{
    if (s == nullptr) return;
    s->Disable(0, false);
    s->Flags |= SF_DELETE;
    s = nullptr;
}

// A key loses its lit picture before the picture goes.
void RemoveKey(Sprite*& s)
{
    if (s == nullptr) return;
    if (s->TimedEvents != nullptr) s->TimedEvents->Clear(8);
    s->Bmp = nullptr;
    Remove(s);
}

void ShowAfter(Sprite* s, unsigned long delay)
{
    if (s != nullptr) s->Enable(delay);
}

void HideAfter(Sprite* s, unsigned long delay)
{
    if (s != nullptr) s->Disable(delay, false);
}

// The screen the lock freezes and gives back; null without one (or without
// a controller).
BaseScreen* ShownScreen()
{
    ControllerRole* menu = Controller();
    return menu != nullptr ? menu->CurrentScreen : nullptr;
}

} // namespace

bool TheftLockScreen::LockDue() const
{
    return TheftLockDue();
}

void TheftLockScreen::HoldLocked()
{
    Sprite::ClicksEnabled = 0;
    if (BaseScreen* shown = ShownScreen()) {
        shown->ClearDialogs();
        shown->ClearScreen();
        PlayMenuFrames(6);
    }
    SetTextReportScreen("theftlock");
    BuildScreen();

    std::printf("Theft deterrent: the machine is locked\n");
    Sprite::ClicksEnabled = 1;
    Locked = 1;
    // One frame shows the lock whole; then GUI runs may touch it.
    PlayMenuFrames(1);
    ProgramReport("screen theftlock stands");
    // A stop request ends the lock as it ends the main loop: the machine
    // stays locked (its due time is unchanged) and the main loop saves the
    // settings on its way out.
    while (Locked == 1 && MenuRunning != 0) PlayMenuFrames(1);
    const bool stopped = Locked == 1;

    if (!stopped) {
        ShowAfter(LockUnlocked, 0);
        Sprite::ClicksEnabled = 0;
        PlayMenuFrames(30);
        Sprite::ClicksEnabled = 1;
    }
    ClearScreen();
    if (stopped) {
        std::printf("Theft deterrent: stopped while locked\n");
        Sprite::ClicksEnabled = 1;
        return;
    }
    std::printf("Theft deterrent: unlocked\n");

    Sprite::ClicksEnabled = 0;
    PlayMenuFrames(15);
    Sprite::ClicksEnabled = 1;
    if (BaseScreen* shown = ShownScreen()) {
        shown->BuildScreen();
        ScreenBuilt(shown);
        PlayMenuFrames(6);
        ScreenStandsCheck();
    }
    IdleTime = 0;
}

void TheftLockScreen::BuildScreen()
{
    // The frozen picture: an untouched copy to put back, a grey one to show.
    copy_ = new Bitmap(640, 480, 0, &KGlob.Video, 16);
    copy_->CopyFromScreen(0, 0);
    auto* grey = new Bitmap(640, 480, 0, &KGlob.Video, 16);
    copy_->CopyToBitmap(grey, 0, 0, 640, 480, 0, 0);
    grey->GreyBmp();
    background_ = new Sprite(grey, SF_ONSCREEN | SF_OWNBMP);
    background_->Flags |= SF_CLICKABLE | SF_DIRTY;
    background_->SetCord(0, 0, 30000, 0);

    lockPicture_ = Picture("shutdown/lock", 163, 39, 30001, true);
    // The title is centred in a box as tall as its one line: in one of 100
    // its letters stood on the contact line's first line, 63 lower.
    title_ = TextBox("SYSTEM SHUTDOWN", 90, 110, 320, 30001, 422, 60, 0, 0, 0);
    // The contact line's box ends where the keypad and the help picture end
    // (from y 24, 440 high): in front of it they hide it whole, where a box
    // down to the screen's edge left its second line half seen below them.
    contact_ = TextBox("CONTACT YOUR LOCAL AUTHORIZED DEALER", 40, 110, 383, 30001, 422, 81, 0, 0, -255);
    static const int kCorners[4][2] = {{570, 0}, {570, 410}, {0, 410}, {0, 0}};
    for (int i = 0; i < 4; ++i) LockCorners[i] = new TheftDeterrentButton(kCorners[i][0], kCorners[i][1], i + 1);
    LockKeypad = Picture("shutdown/keypad", 113, 24, 30020, false);
    LockUnlocked = Picture("shutdown/unlock", 283, 88, 30090, false);
    pinLit_ = BaseScreen::LoadPicture("shutdown/pinlit");
    buttonLit_ = BaseScreen::LoadPicture("shutdown/buttlit");
    helpLit_ = BaseScreen::LoadPicture("shutdown/helplit");
    LockHelpInfo = Picture("shutdown/helpinfo", 113, 24, 30100, false);
    LockPinText = new Sprite(nullptr, SF_ONSCREEN);
    LockPinText->SetCord(142, 222, 30021, 0);
    LockPinText->SetSize(358, 28);

    // Digits 1 to 9 left to right from x 155 in steps of 70, wrapping to
    // the next row once x passes 435; "0" closes the second row.
    int x = 155, y = 263;
    for (int d = 1; d <= 10; ++d) {
        char label[2] = {static_cast<char>('0' + d % 10), '\0'};
        LockPinButtons[d - 1] = new TheftDeterrentPINButton(x, y, 51, 51, label, pinLit_);
        x += 70;
        if (x > 435) {
            x = 155;
            y += 65;
        }
    }
    LockPinButtons[10] = new TheftDeterrentPINButton(136, 390, 167, 52, "CLEAR", buttonLit_);
    LockPinButtons[11] = new TheftDeterrentPINButton(338, 390, 167, 52, "DONE", buttonLit_);
    for (Sprite* key : LockPinButtons) key->Disable(0, false);
    LockHelpButton = new TheftDeterrentHelpButton(454, 45, 51, 81, helpLit_);
    LockHelpButton->Disable(0, false);
    LockHelpOk = new TheftDeterrentHelpButton(237, 390, 167, 52, buttonLit_);
    LockHelpOk->Disable(0, false);
    TheftDeterrentButton::curr_order = 0;
    TheftDeterrentHelpButton::shown = false;
}

void TheftLockScreen::ClearScreen()
{
    for (Sprite*& key : LockPinButtons) RemoveKey(key);
    RemoveKey(LockHelpButton);
    RemoveKey(LockHelpOk);
    for (Sprite*& corner : LockCorners) Remove(corner);
    for (Sprite*& text : helpTexts_) Remove(text);
    Remove(LockKeypad);
    Remove(LockUnlocked);
    Remove(LockHelpInfo);
    Remove(LockPinText);
    Remove(lockPicture_);
    Remove(title_);
    Remove(contact_);
    Remove(background_);
    if (KGlob.World != nullptr) KGlob.World->SetBack(copy_, 0);
    BaseScreen::ReleasePicture(pinLit_);
    BaseScreen::ReleasePicture(buttonLit_);
    BaseScreen::ReleasePicture(helpLit_);
    delete copy_;
    copy_ = nullptr;
}

void TheftLockScreen::TheftDeterrentGetPIN()
{
    std::memset(PinEntry, 0, sizeof PinEntry);
    for (Sprite* corner : LockCorners) HideAfter(corner, 0);
    ShowAfter(LockKeypad, 200);
    ShowAfter(LockHelpButton, 200);
    for (Sprite* key : LockPinButtons) ShowAfter(key, 200);
    // The keypad stands in front of the title and the contact line, but
    // their letters reach a few pixels past its edges and rounded corners:
    // the keys and the help window would stand on those scraps. They go
    // while the keypad is up and come back with the corners.
    HideAfter(title_, 200);
    HideAfter(contact_, 200);
    UpdatePIN("ENTER PIN NUMBER");
    HideAfter(LockPinText, 0);
    ShowAfter(LockPinText, 200);
}

void TheftLockScreen::UpdatePIN(const char* text)
{
    if (text == nullptr || LockPinText == nullptr) return;
    LockPinText->AssignString(new String("default", 40, text, STRING_CENTRE, 0, 0, 0, 0, 0, 0, 0));
}

void TheftLockScreen::TheftPINClick(const char* label)
{
    if (label == nullptr) return;
    if (strcasecmp(label, "DONE") == 0) {
        // The world's timer is the millisecond clock (a test's virtual one).
        const uint32_t now = WorldTimer();
        if (attempts_.WaitLeft(now) > 0) {
            // Too many wrong PINs: this entry is not even compared.
            std::memset(PinEntry, 0, sizeof PinEntry);
            UpdatePIN("PLEASE WAIT");
            return;
        }
        if (TheftPinMatches(PinEntry, NVRAMData.TheftDetPIN, sizeof NVRAMData.TheftDetPIN)) {
            attempts_.Right();
            Locked = 0;
            NVRAMData.TheftDetTime = static_cast<nvtime32_t>(std::time(nullptr));
            // A power cut right after the unlock must not lock the machine again.
            KGlob.NVRAMDirty = 0;
            PutNVRAM();
            return;
        }
        attempts_.Wrong(now);
        std::fprintf(stderr, "Theft deterrent: wrong PIN (%u in a row)\n", attempts_.Failures());
        HideAfter(LockKeypad, 100);
        HideAfter(LockHelpButton, 100);
        for (Sprite* key : LockPinButtons) HideAfter(key, 100);
        for (Sprite* corner : LockCorners) ShowAfter(corner, 0);
        ShowAfter(title_, 100);
        ShowAfter(contact_, 100);
        HideAfter(LockPinText, 0);
        return;
    }
    if (strcasecmp(label, "CLEAR") == 0) {
        std::memset(PinEntry, 0, sizeof PinEntry);
        UpdatePIN("ENTER PIN NUMBER");
        return;
    }
    const size_t typed = strnlen(PinEntry, sizeof PinEntry);
    if (typed < 8 && label[0] != '\0' && label[1] == '\0') {
        PinEntry[typed] = label[0];
        PinEntry[typed + 1] = '\0';
    }
}

void TheftLockScreen::ShowHelp(bool show)
{
    if (show) {
        ShowAfter(LockHelpInfo, 100);
        ShowAfter(LockHelpOk, 100);
        HideAfter(LockHelpButton, 100);
        for (Sprite* key : LockPinButtons) HideAfter(key, 100);
        static const struct {
            const char* text;
            int x, y, w, h, r, g, b;
        } kLines[4] = {
            // The help picture carries its own lines from y 239 to 309:
            // these three stand between its heading and them, one below the
            // other.
            {"ENTER YOUR PIN TO UNLOCK\nSYSTEM SHUTDOWN.", 130, 74, 380, 60, 0, 0, 0},
            {"-OR-", 130, 138, 380, 30, -255, -255, -128},
            {"CONTACT YOUR\nLOCAL ORVEL AUTHORIZED DEALER.", 130, 172, 380, 60, 0, 0, 0},
            {"OK", 237, 390, 167, 52, 0, 0, 0},
        };
        for (int i = 0; i < 4; ++i) {
            Remove(helpTexts_[i]);
            const auto& l = kLines[i];
            helpTexts_[i] = TextBox(l.text, 36, l.x, l.y, 30300, l.w, l.h, l.r, l.g, l.b);
            helpTexts_[i]->Disable(0, false);
            helpTexts_[i]->Enable(100);
        }
        return;
    }
    for (Sprite*& text : helpTexts_) Remove(text);
    HideAfter(LockHelpOk, 100);
    HideAfter(LockHelpInfo, 100);
    TheftDeterrentGetPIN();
}
