// The network games menu. Its top bar and markers are made once; every
// visit rebuilds the column of content-game buttons from the content
// registry and selects a game, whose ways to play, high-score table and
// help text come from the game menu.
//
// Above the content games stand the doors to the tournament menu and to its
// rankings, where tournaments are offered.
#include "SkylMenuScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Categories.h"
#include "CreditsDisplay.h"
#include "DownloadableContent.h"
#include "GameAvailability.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "ScreenButtons.h"
#include "SkylButtons.h"
#include "SkylSideBars.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

const ScreenRegistrar<SkylMenuScreen> kRegistrar(SCREENTYPE_NET_MENU);

// The game list's panels this menu shows, and the home screen's ticker and
// price texts; null when that screen is not part of the build.
GamePanelsRole* GamePanels()
{
    return ScreenAs<GamePanelsRole>(SCREENTYPE_GAME_MENU);
}

HomeScreenRole* Home()
{
    return ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
}

constexpr int CONTENT_SLOTS = 4;
constexpr int COLUMN_X = 14, COLUMN_Y = 128;
constexpr int FIRST_ROW_Y = 132, RIGHT_COLUMN_X = 504;
constexpr int LOGO_X = 265, LOGO_Y = 145;
constexpr int PLAYERS_X = 162, PLAYERS_Y = 385;
constexpr int SCORES_X = 164, SCORES_Y = 198;
// The help text from y 180 to the window's inner frame (the window at 110,
// 300 high).
constexpr int HELP_TEXT_ROOM = 220;
// Date text of a content pack ("m/d/yyyy").
constexpr size_t DATE_ROOM = 32;
// The date under a content button and the price over its top right corner.
// The machine's text faces are narrower than the stand-in text engine's:
// at the legible size "Updated:m/d/yyyy" takes 128 pixels, more than the
// button's width, so its label reaches a little past the button's sides
// (centred, but kept on the screen in the right column); the price keeps
// its right edge, at a size at which "2 Credits" fits.
constexpr int DATE_Y = 66, DATE_W = 130, DATE_SIZE = 12;
constexpr int SCREEN_WIDTH = 640;
constexpr int PRICE_RIGHT = 69 + 54, PRICE_Y = -8, PRICE_W = 84, PRICE_SIZE = 13;

void Doom(Sprite* s)
{
    if (!s) return;
    s->Disable(0, false);
    s->Flags |= SF_DELETE;
}

void Park(Sprite* s, unsigned long delay)
{
    if (s) s->SetCord(SPRITE_HIDDEN_X, s->Y, s->Z, delay);
}

// A caption drawn by the sprite itself at its next draw, with a shadow
// sprite under it. The text is markup: text from outside is escaped by the
// caller.
void AddLabel(Sprite* button, const char* text, int x, int y, int w, int pointSize, int justify, int r, int g, int b,
    unsigned char style)
{
    if (!button->Members) button->Members = new List();
    Sprite* shadow = new Sprite(nullptr, 0);
    shadow->SetSize(w, 32);
    shadow->AssignString(new String("default", pointSize, text, justify, 0, -240, -240, -240, 0, 0, style));
    button->Members->LinkInto(shadow, 2);
    shadow->SetCord(static_cast<float>(x + 1), static_cast<float>(y + 1), 90, 0);
    Sprite* label = new Sprite(nullptr, 0);
    label->SetSize(w, 32);
    label->AssignString(new String("default", pointSize, text, justify, 0, r, g, b, 0, 0, style));
    button->Members->LinkInto(label, 2);
    label->SetCord(static_cast<float>(x), static_cast<float>(y), 100, 0);
}

// The game numbers of the network category that may be looked at: within
// the game table and the logo table as they stand now.
bool UsableGame(unsigned char g)
{
    return g != EMPTY_SLOT && g < MAX_GAMES && g < LoadedGames() && g < GAME_LOGO_COUNT;
}

} // namespace

SkylMenuScreen::SkylMenuScreen()
    : Background(nullptr), SelectedGame(NO_GAME), TopBar(nullptr), HelpDialog(nullptr), GameColumn(nullptr),
      Arrow(nullptr), Logo(nullptr), HelpText(nullptr), ScoreWindow(nullptr)
{
}

SkylMenuScreen::~SkylMenuScreen()
{
    for (Sprite* s : {static_cast<Sprite*>(TopBar), Arrow, ScoreWindow, static_cast<Sprite*>(HelpDialog),
             static_cast<Sprite*>(GameColumn), Logo, HelpText})
        Doom(s);
    BaseScreen::ReleasePicture(Background);
}

void SkylMenuScreen::LoadGraphics()
{
    loader(0, 190, 360);
    FreshTextDesc(28);
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
    textDesc.SetDefaultColour(Colour(72, 98, 120));
    textDesc.SetSpacing(2);
    if (textSystem) textSystem->SetTextDescription(textDesc);
    loader(0, 190, 360);

    TopBar = new ButtonGroup(60000, 0, 10, 640, 100, 10, 10, 0, 0);
    TopBar->AddElementAt(new Sprite(MenuBmp, 0), 25, 72, 1000);
    if (!button01) button01 = BaseScreen::LoadPicture("main/buttons/button01", 1);
    if (!button01lit) button01lit = BaseScreen::LoadPicture("main/buttons/button01a", 1);
    TopBar->AddElementAt(new BackToMenuButton(button01, button01lit), 18, 67, 10);
    TopBar->AddElementAt(new Sprite(CreateText("<b>?</b>", 75, 30, true, 1), SF_OWNBMP), 547, 68, 1000);
    TopBar->AddElementAt(new SkylInfoButton(button01, button01lit), 540, 67, 10);
    TopBar->AddElementAt(new OrvelInfoButton(), 0, 0, 10);
    loader(0, 190, 360);

    if (!ReleaseLogo) ReleaseLogo = BaseScreen::LoadPicture(EditionIsDunro() ? "main/dunrologo" : "main/zoltlogo", 0);
    TopBar->AddElementAt(new Sprite(ReleaseLogo, 0), 170, 0, 10);

    Arrow = new Sprite(BaseScreen::LoadPicture("skylane/arrows", 1), SF_ONSCREEN | SF_OWNBMP);
    Park(Arrow, 0);
    loader(0, 190, 360);
    ScoreWindow = new Sprite(BaseScreen::LoadPicture("skylane/hiscrwin", 1), SF_ONSCREEN | SF_OWNBMP);
    Park(ScoreWindow, 0);
}

void SkylMenuScreen::BuildScreen()
{
    GamePanelsRole* games = GamePanels();
    const HomeScreenRole* home = Home();
    ControllerRole* menu = Controller();
    PlayMenuFrames(3);
    if (games) games->StopPreview(false);

    BaseScreen::ReleasePicture(Background);
    Background = BaseScreen::LoadPicture("skylane/skylbkg", 0);
    if (Background) {
        Background->DeCompress();
        if (Background->AllegBmp) Wipes(18, Background->AllegBmp, false);
        SetBack(Background);
    }
    menu->SetScreenType(SCREENTYPE_NET_MENU);

    if (TopBar) TopBar->SetCord(0, 0, 600, 0);
    if (CreditsSprite) CreditsSprite->Enable(0);
    if (ScoreWindow) ScoreWindow->SetCord(166, 199, 10, 0);
    if (Sprite* players = games ? games->PlayersPanel() : nullptr) players->SetCord(204, 108, 10000, 0);

    Sprite::ClicksEnabled = 0;
    PlayMenuFrames(3);
    Sprite::ClicksEnabled = 1;

    Doom(GameColumn);
    GameColumn = new ButtonGroup(60000, 0, 10, 640, 480, 13, 25, 0, 0);
    if (home && home->TournamentsOffered()) {
        // Each door owns its picture, so the picture goes with the column
        // when it is deleted after its last frame.
        Sprite* door = new RALVOButton(BaseScreen::LoadPicture("skylane/cats/ralvo", 1));
        door->Flags |= SF_OWNBMP;
        GameColumn->AddColElement(door, 10);
        GameColumn->SetNext(RIGHT_COLUMN_X, 0);
        door = new RALVORankingButton(BaseScreen::LoadPicture("skylane/cats/rvrank", 1));
        door->Flags |= SF_OWNBMP;
        GameColumn->AddColElement(door, 10);
    }
    GameColumn->SetNext(0, FIRST_ROW_Y);
    GameColumn->SetYSpacing(10);

    const DownloadableContent* ddc = KGlob.DDC;
    SkylSelectButton* first = nullptr;
    SkylSelectButton* chosen = nullptr;
    int made = 0;
    for (int i = 0; i < CONTENT_SLOTS && ddc; ++i) {
        const uint8_t g = KGlob.CategoryGames[CAT_CONTENT][i];
        // A game switched off is not offered here either.
        if (!UsableGame(g) || !GameAvailable(g)) continue;
        char date[DATE_ROOM] = "";
        if (!ddc->DDCGameActive(g, date)) continue;
        date[DATE_ROOM - 1] = 0;

        char picture[64];
        std::snprintf(picture, sizeof picture, "skylane/cats/%.*s", static_cast<int>(sizeof KGlob.Games[g].ArtName),
            KGlob.Games[g].ArtName);
        SkylSelectButton* button = new SkylSelectButton(g, BaseScreen::LoadPicture(picture, 1));
        if (!first) first = button;

        char updated[DATE_ROOM + 16];
        std::snprintf(updated, sizeof updated, "Updated:%s", date);
        // The date comes from the content pack's files; the price is the
        // machine's own text, already in markup (its currency sign an entity).
        const int buttonW = button->W > 0 ? static_cast<int>(button->W) : DATE_W;
        int dateX = (buttonW - DATE_W) / 2;
        // The label's shadow lies a pixel right of it.
        if (made >= 2) dateX = std::min(dateX, SCREEN_WIDTH - (COLUMN_X + RIGHT_COLUMN_X) - DATE_W - 1);
        AddLabel(button, EscapeMarkup(updated).c_str(), dateX, DATE_Y, DATE_W, DATE_SIZE, STRING_CENTRE, 0, 0, 0, 0);
        char price[HomeScreenRole::PRICE_TEXT_SIZE] = "";
        if (home) home->GamePriceText(price, g);
        price[sizeof price - 1] = 0;
        // In the right column the price's right edge (and its shadow a
        // pixel right of it) keeps a column clear of the screen's edge.
        int priceRight = PRICE_RIGHT;
        if (made >= 2) priceRight = std::min(priceRight, SCREEN_WIDTH - (COLUMN_X + RIGHT_COLUMN_X) - 2);
        AddLabel(
            button, price, priceRight - PRICE_W, PRICE_Y, PRICE_W, PRICE_SIZE, STRING_RIGHT, 0, 0, -255, STRING_BOLD);

        GameColumn->AddColElement(button, 10);
        if (++made == 2) GameColumn->SetNext(RIGHT_COLUMN_X, FIRST_ROW_Y);
        if (g == SelectedGame) chosen = button;
    }
    GameColumn->SetCord(COLUMN_X, COLUMN_Y, 5, 0);

    SkylSelectButton* select = SelectedGame == NO_GAME ? first : chosen;
    if (select) SelectGame(select->Game, static_cast<int>(select->X), static_cast<int>(select->Y), true);
}

void SkylMenuScreen::SelectGame(unsigned char game, int x, int y, bool)
{
    // The category can change while the screen is away; a game that is no
    // longer in the table is not selected.
    if (!UsableGame(game)) return;
    GamePanelsRole* games = GamePanels();
    ControllerRole* menu = Controller();
    SelectedGame = game;
    PlayPreWave("game", 1088);
    if (Arrow) Arrow->SetCord(static_cast<float>(x), static_cast<float>(y + 152), 10000, 0);
    if (!Logo) {
        Logo = new Sprite(GameLogos[game], SF_ONSCREEN);
    } else {
        Logo->SetBmp(GameLogos[game], 0);
    }
    Logo->SetCord(LOGO_X, LOGO_Y, 100, 0);
    menu->SetGameID(game);
    if (games) games->NumPlayerSelect(&KGlob.Games[game], 1, PLAYERS_X, PLAYERS_Y);
    ClearDialogs();
    if (games) games->CreateHighScores(menu->GetGameID(), SCORES_X, SCORES_Y);
}

void SkylMenuScreen::InfoPopUp()
{
    if (HelpDialog) {
        ClearDialogs();
        return;
    }
    HelpDialog = new ButtonGroup(60000, 0, 1000, 415, 300, 8, 2, 22, 65);
    HelpDialog->AddClickBackground(new Sprite(BaseScreen::LoadPicture("skylane/helpwndw", 1), SF_OWNBMP), 0, 0, 9);
    HelpDialog->AddElementAt(new CloseDialogButton(&HelpDialog, false, true, nullptr, 640, 480, nullptr), 0, 0, 10);
    HelpDialog->SetCord(3, 110, 19000, 0);
    Doom(HelpText);
    if (Logo) Logo->SetCord(LOGO_X, 122, 22000, 0);
    // The text starts below the logo that heads the window, so it has less
    // of the window's height than on the game menu.
    GamePanelsRole* games = GamePanels();
    HelpText = games ? games->LoadInfo(GamePanelsRole::INFO_TEXT_W, HELP_TEXT_ROOM) : nullptr;
    if (HelpText) HelpText->SetCord(40, 180, 21000, 0);
}

void SkylMenuScreen::ClearDialogs()
{
    Doom(HelpDialog);
    HelpDialog = nullptr;
    Doom(HelpText);
    HelpText = nullptr;
    if (Logo) Logo->SetCord(LOGO_X, LOGO_Y, 100, 0);
    if (BaseScreen* home = ScreenOf(SCREENTYPE_MAIN_MENU)) home->ClearDialogs();
}

void SkylMenuScreen::Idle()
{
    if (HomeScreenRole* home = Home()) home->RunTopTicker();
    if (BaseScreen* games = ScreenOf(SCREENTYPE_GAME_MENU)) games->Idle();
}

void SkylMenuScreen::ClearScreen()
{
    GamePanelsRole* games = GamePanels();
    if (HomeScreenRole* home = Home()) home->HideTopTicker(true);
    ClearDialogs();
    if (CreditsSprite) CreditsSprite->Disable(0, false);

    Doom(GameColumn);
    GameColumn = nullptr;

    const unsigned long later = 2 * move_delay;
    Park(TopBar, later);
    Park(Arrow, later);
    if (games) {
        games->ClearScores();
        Park(games->PlayersPanel(), later);
    }
    Park(Logo, 0);
    Park(ScoreWindow, later);

    BaseScreen::ReleasePicture(Background);
}

MenuButton* SkylMenuScreen::FillSideBars(
    ButtonGroup* left, ButtonGroup* right, const int slots[4], bool tournaments, bool leftFree)
{
    return FillNetworkSideBars(left, right, slots, tournaments, leftFree);
}
