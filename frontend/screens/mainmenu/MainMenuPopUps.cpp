// The options pop-up and the two lists it opens: prices (ten games a page
// with the machine's coin prices under them) and high scores (eight games a
// page with each game's best entry). Both lists page through GameList and
// keep their place while the options pop-up stays open.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "Bitmap.h"
#include "BaseScreen.h"
#include "Formatting.h"
#include "HiScore.h"
#include "MainMenuButtons.h"
#include "MainMenuParts.h"
#include "MainMenuScreen.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "NVRAMImage.h"
#include "PriceTexts.h"
#include "RowLogoFit.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "audiokit.h"
#include "kglob.h"
#include "langtran.h"

using namespace MainMenuParts;
using MenuButtonParts::kFlagsButton;

uint8_t MainMenuScreen::CurrPriceGame = 0;
uint8_t MainMenuScreen::CurrHighGame = 0;

static_assert(GAME_LOGO_COUNT >= GAME_TABLE_ROOM, "every game the list can hold has a logo place");

namespace {

constexpr int PRICE_ROWS = 10;
constexpr int HIGH_SCORE_ROWS = 8;
// The high-score list: the master picture's top, the first row's top when
// the master is shorter, the clear rows between them; a row's logo and
// texts keep this far from its sides, the logo no taller than this.
constexpr int kMasterY = 100, kHighScoreFirstRowY = 170, kHighScoreRowGap = 2;
constexpr int ENGLISH = 1;

// Closes a list's pop-up and forgets its page.
void ClearPriceList()
{
    MainMenuScreen::GetInstance()->ClearCurrPriceGame();
}

void ClearHighScoreList()
{
    MainMenuScreen::GetInstance()->ClearCurrHighGame();
}

// Empties a list row and switches it off until a page fills it again.
void EmptyRow(Sprite* row)
{
    if (!row) return;
    if (row->Members) row->Members->Clear(LIST_DELETE_OBJECTS);
    row->Disable(0, false);
}

// A rendered text that the sprite owns, added to a row's members.
void AddTextMember(Sprite* row, const char* text, int w, int h, bool markup, int x, int y, int z)
{
    AddMember(row, new Sprite(CreateText(text, w, h, true, markup), SF_OWNBMP), x, y, z);
}

const char* Utf8(const char* text, unsigned long language)
{
    const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(text, static_cast<unsigned int>(language)) : text;
    return utf8 ? utf8 : text;
}

// Opens a list once the touch that asked for it is over.
void OpenList(ButtonGroup* dialog)
{
    dialog->DisableAllClicks(0);
    dialog->SetCord(0, 0, 7000, 200);
    dialog->EnableAllClicks(200);
}

// Where a page starts in a list of `count` games: the place kept from the
// last page (the top again when the list has shrunk below it), or `back`
// entries before it, wrapping round.
void PageStart(uint8_t& place, int count, int back)
{
    if (place >= count) place = 0;
    for (int i = 0; i < back; ++i) place = place == 0 ? static_cast<uint8_t>(count - 1) : place - 1;
}

// The game of a row, moving the place on to the next one.
unsigned char NextListed(const uint8_t* list, uint8_t& place, int count)
{
    const unsigned char g = list[place];
    place = static_cast<uint8_t>((place + 1) % count);
    return g;
}

bool Logo(unsigned char g, Bitmap*& logo)
{
    logo = g < GAME_LOGO_COUNT ? GameLogos[g] : nullptr;
    return g < LoadedGames();
}

// A game's logo as a row's picture, drawn smaller where it is larger than
// maxW x maxH: the logos are wider than a price row, and at their own size
// each covered the left of the next row's logo and its name.
Sprite* RowLogo(Bitmap* logo, int maxW, int maxH)
{
    Sprite* pic = new Sprite(logo, 0);
    pic->ScaleX = pic->ScaleY = RowLogoScale(logo->Width, logo->Height, {maxW, maxH});
    return pic;
}

// A price row's price keeps this far from the tile's sides.
constexpr int kPriceTextInset = 6;

// The width a picture is drawn at when it is made to fit maxW x maxH
// (never larger than it is), as RowLogo draws it.
int FittedWidth(const Bitmap* b, int maxW, int maxH)
{
    if (b->Width <= 0 || b->Height <= 0) return b->Width;
    const double scale = std::min({1.0, static_cast<double>(maxW) / b->Width, static_cast<double>(maxH) / b->Height});
    return static_cast<int>(b->Width * scale);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

void MainMenuScreen::BuildOptionsDialog()
{
    OptionsDialog = new ButtonGroup(60000, 0, 1000, 640, 480, 10, 10, 0, 0);
    OptionsDialog->AddElementAt(new Sprite(WindowBmp, 0), 113, 115, 90);
    // A touch on the window beside the choices closes every pop-up.
    OptionsDialog->AddElementAt(
        new CloseDialogButton(&OptionsDialog, false, true, nullptr, 415, 360, nullptr), 117, 118, 91);
}

void MainMenuScreen::BuildHighScoreDialog()
{
    HighScoreRowBmp = BaseScreen::LoadPicture("main/options/hiscrwin", 1);
    HighScoreDialog = new ButtonGroup(60000, 0, 1000, 640, 480, 18, 20, 24, 0);
    HighScoreDialog->AddElementAt(new Sprite(VelaMasterBmp, 0), 200, kMasterY, 3000);
    HighScoreDialog->AddElementAt(new HighScorePgUpButton(uparrowBmp, nullptr), 575, 220, 10010);
    HighScoreDialog->AddElementAt(new HighScoreButton(dnarrowBmp, nullptr), 575, 362, 10010);
    HighScoreDialog->AddClickBackground(new Sprite(Window2Bmp, 0), 0, 112, 800);
    HighScoreDialog->AddElementAt(
        new CloseDialogButton(&HighScoreDialog, false, false, nullptr, 640, 70, ClearHighScoreList), 0, 115, 1000);
    // The rows start under the master picture, which they would otherwise
    // half hide.
    const int masterBottom = VelaMasterBmp ? kMasterY + VelaMasterBmp->Height + kHighScoreRowGap : 0;
    HighScoreDialog->SetNext(24, std::max(kHighScoreFirstRowY, masterBottom));
    for (auto& row : HighScoreRows) {
        row = new GotoGameMenuButton(HighScoreRowBmp, nullptr);
        row->Members = new List();
        HighScoreDialog->AddRowElement(row, 6000);
    }
}

void MainMenuScreen::BuildPriceDialog()
{
    PriceDialog = new ButtonGroup(60000, 0, 1000, 620, 480, 10, 6, 25, 155);
    PriceDialog->AddClickBackground(new Sprite(Window2Bmp, 0), 0, 112, 800);
    PriceDialog->AddElementAt(
        new CloseDialogButton(&PriceDialog, false, false, nullptr, 640, 50, ClearPriceList), 0, 115, 1000);
    PriceDialog->AddElementAt(
        new CloseDialogButton(&PriceDialog, false, false, nullptr, 640, 120, ClearPriceList), 0, 360, 1000);
    PriceDialog->AddElementAt(new PricePgUpButton(uparrowBmp, nullptr), 575, 185, 10010);
    PriceDialog->AddElementAt(new PriceButton(dnarrowBmp, nullptr), 575, 292, 10010);
    for (int i = 0; i < 3; ++i) {
        CoinPriceTexts[i] = new Sprite(nullptr, 0);
        PriceDialog->AddElementAt(CoinPriceTexts[i], 30, 355 + 35 * i, 10000);
        CoinPriceTexts[3 + i] = new Sprite(nullptr, 0);
        PriceDialog->AddElementAt(CoinPriceTexts[3 + i], 320, 355 + 35 * i, 10000);
    }
    CreatePricingStrings();
    PriceRowBmp = BaseScreen::LoadPicture("main/options/pricewin", 1);
    for (auto& row : PriceRows) {
        row = new GotoGameMenuButton(PriceRowBmp, nullptr);
        row->Members = new List();
        PriceDialog->AddRowElement(row, 6000);
    }
}

void MainMenuScreen::BuildOptionButtons()
{
    OptionsDialog->AddElementAt(new PriceButton(OptButtonBmp, OptButtonLitBmp), 148, 175, 100);
    PriceLabel = new Sprite(nullptr, 0);
    OptionsDialog->AddElementAt(PriceLabel, 158, 175, 200);
    OptionsDialog->AddElementAt(new HighScoreButton(OptButtonBmp, OptButtonLitBmp), 328, 175, 100);
    HighScoreLabel = new Sprite(nullptr, 0);
    OptionsDialog->AddElementAt(HighScoreLabel, 338, 175, 200);
    CreditsBtn = new CreditsMenuButton(OptButtonBmp, OptButtonLitBmp);
    OptionsDialog->AddElementAt(CreditsBtn, 148, 245, 100);
    AdvertBtn = new AdvertButton(OptButtonBmp, OptButtonLitBmp);
    OptionsDialog->AddElementAt(AdvertBtn, 328, 245, 100);
    QuickopMenuBtn = new QuickopMenuButton(OptButtonBmp, OptButtonLitBmp);
    OptionsDialog->AddElementAt(QuickopMenuBtn, 328, 245, 100);
    CreditsLabel = new Sprite(nullptr, 0);
    AddMember(CreditsBtn, CreditsLabel, 10, 0, 100);
    AdvertLabel = new Sprite(nullptr, 0);
    AddMember(AdvertBtn, AdvertLabel, 10, 0, 100);
    QuickopLabel = new Sprite(nullptr, 0);
    AddMember(QuickopMenuBtn, QuickopLabel, 10, 0, 100);
    ChangeLanguage();
}

// ---------------------------------------------------------------------------
// The options pop-up

void MainMenuScreen::OptionsPopUp()
{
    if (OptionsDialog && OptionsDialog->X == 0) {
        const bool listsClosed = (!HighScoreDialog || HighScoreDialog->X != 0) && (!PriceDialog || PriceDialog->X != 0)
            && (!QuickopDialog || QuickopDialog->X != 0);
        // A touch with a list or the code entry open closes only those; the
        // lists keep their page for the next opening.
        if (listsClosed) Hide(OptionsDialog, 0);
        Hide(HighScoreDialog, 0);
        Hide(PriceDialog, 0);
        QuickopPopDown();
        if (OptionsBtn && OptionsBtn->TextSprite && OptionsBtn->LabelBmp)
            OptionsBtn->TextSprite->SetBmp(OptionsBtn->LabelBmp, 0);
    } else if (OptionsDialog) {
        ClearDialogs();
        if (OptionsBtn && OptionsBtn->TextSprite && MenuBmp) OptionsBtn->TextSprite->SetBmp(MenuBmp, 0);
        if (!NVRAMData.Options[OptEnableQuickops]) {
            if (AdvertBtn) AdvertBtn->SetCord(328, 245, AdvertBtn->Z, 0);
            if (QuickopMenuBtn) QuickopMenuBtn->Disable(0, false);
        } else {
            if (AdvertBtn) AdvertBtn->SetCord(148, 315, AdvertBtn->Z, 0);
            if (QuickopMenuBtn) QuickopMenuBtn->Enable(0);
        }
        OptionsDialog->SetCord(0, 0, 3000, 0);
        PopUpOpened("options", OptionsDialog);
    }
    PlayPreWave("flag", kFlagsButton);
}

// ---------------------------------------------------------------------------
// Prices

char* MainMenuScreen::GetGamePriceString(char* out, unsigned char game, int)
{
    if (!out) return out;
    out[0] = '\0';
    if (game >= LoadedGames()) return out;
    const int price = KGlob.Games[game].Price;
    if (NVRAMData.Options[OptPriceInCredits]) {
        std::snprintf(out, PRICE_TEXT_SIZE, "%dCR", price);
        return out;
    }
    const double money = static_cast<double>(static_cast<float>(price) * NVRAMData.ValueOfCredit);
    PriceTexts::MoneyText(out, PRICE_TEXT_SIZE, NVRAMData.CurrencyFormat, sizeof NVRAMData.CurrencyFormat, money, 2);
    return out;
}

void MainMenuScreen::CreatePricingStrings()
{
    FreshTextDesc(36);
    textDesc.SetAlignment(TextDesc::ALIGN_LEFT);
    textDesc.SetDefaultColour(Colour::white);
    if (textSystem) textSystem->SetTextDescription(textDesc);
    for (int c = 0; c < 6; ++c) {
        Sprite* line = CoinPriceTexts[c];
        if (!line) continue;
        char text[128];
        PriceTexts::CoinPriceLine(text, sizeof text, c);
        line->DropOwnedBmp();
        line->SetBmp(CreateText(Utf8(text, NVRAMData.CurrentLanguage), 280, 35, true, 1), 0);
        line->Flags |= SF_OWNBMP;
    }
}

void MainMenuScreen::ClearCurrPriceGame()
{
    CurrPriceGame = 0;
}

void MainMenuScreen::ClearCurrHighGame()
{
    CurrHighGame = 0;
}

void MainMenuScreen::PricePopUp(bool forward)
{
    if (GameCount == 0 || !PriceDialog) return;
    PlayPreWave("butpush", kFlagsButton);
    for (Sprite* row : PriceRows) EmptyRow(row);

    PageStart(CurrPriceGame, GameCount, forward ? 0 : 2 * PRICE_ROWS);

    HandTextDesc(36);
    for (int r = 0; r < GameCount && r < PRICE_ROWS; ++r) {
        GotoGameMenuButton* row = PriceRows[r];
        const unsigned char g = NextListed(GameList, CurrPriceGame, GameCount);
        Bitmap* logo = nullptr;
        if (!row || !Logo(g, logo)) continue;

        char price[PRICE_TEXT_SIZE];
        GetGamePriceString(price, g, tourn_channel);
        if (logo) {
            const int rowW = PriceRowBmp ? PriceRowBmp->Width : logo->Width;
            const RowLogoBox box = PriceRowLogoBox(rowW);
            const int maxW = box.maxW, maxH = box.maxH;
            AddMember(row, RowLogo(logo, maxW, maxH), (rowW - FittedWidth(logo, maxW, maxH)) / 2, kPriceLogoTop, 6000);
        }
        row->SetGameID(g);
        row->Enable(0);
        const int textW = (PriceRowBmp ? PriceRowBmp->Width : 100) - 2 * kPriceTextInset;
        AddTextMember(row, Utf8(price, ENGLISH), textW, 40, true, kPriceTextInset, kPriceTextY, 7000);
    }
    OpenList(PriceDialog);
}

// ---------------------------------------------------------------------------
// High scores

void MainMenuScreen::HighScorePopUp(bool forward)
{
    if (!HighScoreDialog) return;
    PlayPreWave("butpush", kFlagsButton);
    for (Sprite* row : HighScoreRows) EmptyRow(row);
    if (GameCount == 0) return;

    PageStart(CurrHighGame, GameCount, forward ? 0 : 2 * HIGH_SCORE_ROWS);

    for (int r = 0; r < GameCount && r < HIGH_SCORE_ROWS; ++r) {
        GotoGameMenuButton* row = HighScoreRows[r];
        const unsigned char g = NextListed(GameList, CurrHighGame, GameCount);
        Bitmap* logo = nullptr;
        if (!row || !Logo(g, logo)) continue;

        if (NVRAMData.Options[OptAutoClearHiScores]) CheckHiScoreDates(g);
        // The logo drawn inside its row (the logos are wider than the rows,
        // which keep clear of the page arrows), the name and score under it.
        const int rowW = HighScoreRowBmp ? HighScoreRowBmp->Width : 124;
        const RowLogoBox box = HighScoreRowLogoBox(rowW);
        const int textX = kHighScoreRowInset, textW = box.maxW;
        if (logo)
            AddMember(
                row, RowLogo(logo, box.maxW, box.maxH), (rowW - FittedWidth(logo, box.maxW, box.maxH)) / 2, 15, 6000);
        row->SetGameID(g);
        row->Enable(0);

        const HScores* best = PriceTexts::BestHighScore(g);
        if (!best) continue;
        HandTextDesc(24);
        if (!NVRAMData.Options[OptNoNamesInHiScores]) {
            char name[sizeof best->Name + 1] = {0};
            std::memcpy(name, best->Name, sizeof best->Name);
            AddTextMember(row, Utf8(name, InxToLang(best->LangIndex)), textW, 20, false, textX, 77, 7000);
        }
        char score[16];
        CommaStr(score, best->Score);
        AddTextMember(row, score, textW, 20, false, textX, 95, 7000);
    }
    OpenList(HighScoreDialog);
}
