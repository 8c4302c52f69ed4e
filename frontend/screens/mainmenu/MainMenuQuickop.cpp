// The quick operator menu's access code, typed on six numbered stars. A
// right code asks the menu controller for the quick menu; three wrong codes
// lock the entry for a minute, and every try during the lock-out sounds the
// alarm and starts the minute again.
#include <cstdio>

#include "MainMenuButtons.h"
#include "BaseScreen.h"
#include "IdleTimer.h"
#include "MainMenuParts.h"
#include "MainMenuScreen.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "PriceTexts.h"
#include "Sprite.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"

using namespace MainMenuParts;
using MenuButtonParts::kFlagsButton;

namespace {

constexpr uint32_t LOCKOUT_MS = 60000;
constexpr int32_t LONGEST_CODE = 999999;

struct StarPlace {
    int x, y;
};
const StarPlace kStars[6] = {{70, 320}, {124, 220}, {224, 170}, {324, 170}, {424, 220}, {484, 320}};
// The digit sits on its star at this offset.
constexpr int LABEL_DX = 27, LABEL_DY = 25;

} // namespace

void MainMenuScreen::BuildQuickopDialog()
{
    FreshTextDesc(60);
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetDefaultColour(Colour(0, 0, 223));
    if (textSystem) textSystem->SetTextDescription(textDesc);
    StarBmp = BaseScreen::LoadPicture("main/options/star", 1);

    QuickopDialog = new ButtonGroup(60000, 0, 1000, 640, 480, 10, 10, 0, 0);
    QuickopDialog->AddClickBackground(new Sprite(Window2Bmp, 0), 0, 112, 800);
    QuickopDialog->AddElementAt(
        new CloseDialogButton(&QuickopDialog, false, false, nullptr, 50, 50, QuickopCloseCallBack), 590, 110, 900);

    // The darker blue is kept on the description only; the digits are
    // rendered with the one handed over above.
    textDesc.SetDefaultColour(Colour(0, 0, 80));
    for (int n = 1; n <= 6; ++n) {
        const StarPlace& at = kStars[n - 1];
        QuickopDialog->AddElementAt(new QuickopButton(n, StarBmp, nullptr), at.x, at.y, 1000);
        const char digit[2] = {static_cast<char>('0' + n), '\0'};
        QuickopDialog->AddElementAt(
            new Sprite(CreateText(digit, 35, 35, true, 0), SF_OWNBMP), at.x + LABEL_DX, at.y + LABEL_DY, 1021);
    }
}

void MainMenuScreen::QuickopPopUp()
{
    if (QuickopFailures >= 3 && !PriceTexts::LockoutOver(SystemTimer(), QuickopLockUntil)) {
        PlayPreWave("coinjam", 0x840);
        QuickopLockUntil = SystemTimer() + LOCKOUT_MS;
        return;
    }
    if (!QuickopDialog) return;

    QuickopPlace = PriceTexts::CodePlace(NVRAMData.QuickopPIN);
    ClearQuickop();
    // The player's touch opened it: the idle step of this very pass, which
    // closes the entry once an idle tick has gone by, must not count a
    // tick from before the touch.
    ResetTimer();
    QuickopDialog->DisableAllClicks(0);
    QuickopDialog->SetCord(0, 0, 7000, 200);
    QuickopDialog->EnableAllClicks(200);
    PlayPreWave("butpush", kFlagsButton);

    // A title left from an opening that was never closed goes first.
    if (QuickopTitle) {
        QuickopTitle->Disable(0, true);
        QuickopTitle->Flags |= SF_DELETE;
        QuickopTitle = nullptr;
    }
    HandTextDesc(56);
    // The title is one line: broken over two at its size, its second line
    // would stand on the coin line 50 pixels below. The engine's fonts run
    // wider than the size was chosen for, so it is drawn smaller instead.
    textDesc.SetWordWrap(TextDesc::WRAP_NONE);
    if (textSystem) textSystem->SetTextDescription(textDesc);
    char utf8[512];
    TranslatedUtf8("YOU'VE GOT THE TOUCH", utf8, sizeof utf8);
    char text[600];
    std::snprintf(text, sizeof text, "<b>%s</b>", utf8);
    QuickopTitle = new Sprite(CreateText(text, 314, 60, true, 1), SF_ONSCREEN | SF_OWNBMP);
    QuickopTitle->Disable(0, false);
    QuickopTitle->Enable(200);

    textDesc.SetDefaultColour(Colour(208, 208, 80));
    if (textSystem) textSystem->SetTextDescription(textDesc);
    if (NVRAMData.Credits == 0) {
        TranslatedUtf8("PLEASE DEPOSIT COINS", utf8, sizeof utf8);
        AddMember(QuickopTitle, new Sprite(CreateText(utf8, 314, 60, true, 1), SF_OWNBMP), 0, 50, 0);
    }
    QuickopTitle->SetCord(166, 350, 10100, 0);
    // It stands once its clicks are on again, with the title shown.
    PopUpOpened("quickop", QuickopDialog);
}

void MainMenuScreen::CheckQuickop(int digit)
{
    // Past six digits no code can match; the guard keeps the arithmetic
    // inside 32 bits however the entry was reached.
    if (QuickopEntry > LONGEST_CODE) QuickopEntry = LONGEST_CODE + 1;
    QuickopEntry = QuickopEntry * 10 + digit;
    if (static_cast<uint32_t>(QuickopEntry) == NVRAMData.QuickopPIN && QuickopEntry >= 0) {
        Controller()->SetFlag(MF_QUICK_MENU);
        QuickopPopDown();
        QuickopFailures = 0;
        PlayPreWave("coinjam", 0x1000);
    } else if (QuickopEntry > QuickopPlace || QuickopEntry > LONGEST_CODE) {
        QuickopPopDown();
        if (QuickopFailures < 255) ++QuickopFailures;
        QuickopLockUntil = SystemTimer() + LOCKOUT_MS;
    }
}

void MainMenuScreen::QuickopPopDown()
{
    ClearQuickop();
    if (QuickopDialog) {
        // An opening's move on stage may still be due: closed within it,
        // the stars would come back after the close without their title.
        if (QuickopDialog->TimedEvents) QuickopDialog->TimedEvents->Clear(LIST_DELETE_ENGINE);
        QuickopDialog->SetCord(SPRITE_HIDDEN_X, QuickopDialog->Y, QuickopDialog->Z, 0);
    }
    if (QuickopTitle) {
        QuickopTitle->Disable(0, true);
        QuickopTitle->Flags |= SF_DELETE;
        QuickopTitle = nullptr;
    }
}

void MainMenuScreen::ClearQuickop()
{
    QuickopEntry = 0;
}

void MainMenuScreen::QuickopCloseCallBack()
{
    GetInstance()->QuickopPopDown();
}
