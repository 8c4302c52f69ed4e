// The main menu: category grid, top and bottom bars, side bars, sparkle.
// Everything is made once by LoadGraphics and parked between visits (x 60000
// or disabled); BuildScreen and ClearScreen only move and show things. The
// grid is rebuilt by RefreshCategories, the side bars on every visit.
#include "MainMenuScreen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Bitmap.h"
#include "Categories.h"
#include "CreditsDisplay.h"
#include "DownloadableContent.h"
#include "GameAvailability.h"
#include "JukeboxButtons.h"
#include "MainMenuButtons.h"
#include "MainMenuParts.h"
#include "ProgramReport.h"
#include "ScreenButtons.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "MenuLayout.h"
#include "NVRAMImage.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "StartWork.h"
#include "TextBitmaps.h"
#include "TextFitCache.h"
#include "TextSystem.h"
#include "TournamentLink.h"
#include "World.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"
#include "melvex.h"

namespace MainMenuParts {

void Hide(Sprite* s, unsigned long delay)
{
    if (s) s->SetCord(SPRITE_HIDDEN_X, s->Y, s->Z, delay);
}

void Retire(Sprite* s)
{
    if (!s) return;
    s->Disable(0, false);
    s->Flags |= SF_DELETE;
}

void HandTextDesc(int size)
{
    FreshTextDesc(size);
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetDefaultColour(Colour::white);
    if (textSystem) textSystem->SetTextDescription(textDesc);
}

void TranslatedUtf8(const char* english, char* out, size_t size)
{
    char phrase[256];
    std::snprintf(phrase, sizeof phrase, "%s", english);
    if (Trans && std::strlen(english) < sizeof phrase) Trans->Trans(phrase, english);
    const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(phrase, NVRAMData.CurrentLanguage) : phrase;
    // The phrase tables can be replaced from outside: what they hold is
    // shown as written, never read as markup beyond the text styles.
    const char* shown = textSystem && utf8 ? textSystem->ConvertToMarkup(utf8) : utf8;
    std::snprintf(out, size, "%s", shown ? shown : phrase);
}

void AddMember(Sprite* parent, Sprite* member, int x, int y, int z)
{
    if (!parent || !member) return;
    if (!parent->Members) parent->Members = new List();
    parent->Members->LinkInto(member, 2);
    member->SetCord(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0);
}

} // namespace MainMenuParts

using namespace MainMenuParts;

namespace {

constexpr float HIDDEN_X = SPRITE_HIDDEN_X;
constexpr int ROW_X = MAIN_GRID_X;
constexpr const int (&ROW_Y)[3] = MAIN_GRID_ROW_Y;
constexpr int ROW_Z = 600;
constexpr int LEFT_BAR_X = 80, LEFT_BAR_OUT_X = 0;
constexpr int RIGHT_BAR_X = 452, RIGHT_BAR_OUT_X = 532;
constexpr int BAR_Y = 138;
// The right jukebox button mirrors the left one (13 px from the screen's
// edge, in front of the main panel's frame): at x 542 the screen's edge cut
// its right side and the panel's frame hid its first letter.
constexpr int kJukeboxRightX = 640 - 13 - 104;
constexpr int GRID_CATEGORIES = CAT_STANDARD_COUNT;

const char* const CategoryPictures[GRID_CATEGORIES] = {
    "main/cats/action",
    "main/cats/card",
    "main/cats/quizword",
    "main/cats/strategy",
    "main/cats/h2h",
    nullptr /* edition-dependent */,
    "main/cats/erotic",
    "main/cats/velasports",
    "main/cats/tandemix",
};

void LinkOnScreen(Sprite* s)
{
    if (s && KGlob.World && KGlob.World->ScreenList) LinkIntoList(KGlob.World->ScreenList, s, 1);
}

void SetJukeboxLabel(MenuButton* b, const char* label)
{
    if (!b) return;
    b->ChangeText(new Sprite(CreateText(label, 75, 25, true, 1), 0), 3, 55, 5);
}

// A jukebox button with its "New Albums" and "Top Songs" members; the labels
// are the jukebox's own names and are never translated.
MelovendraStdButton* MakeJukeboxButton(Bitmap* newSongs, Bitmap* topSongs, int x, int yNew, int yTop,
    MelovendraNewButton*& newBtn, MelovendraTopButton*& topBtn)
{
    auto* b = new MelovendraStdButton(MelvexLogo, nullptr);
    LinkOnScreen(b);
    b->Disable(0, false);
    if (!b->Members) b->Members = new List();
    newBtn = new MelovendraNewButton(newSongs, nullptr);
    AddMember(b, newBtn, x, yNew, 1);
    SetJukeboxLabel(newBtn, "New Albums");
    topBtn = new MelovendraTopButton(topSongs, nullptr);
    AddMember(b, topBtn, x, yTop, 1);
    SetJukeboxLabel(topBtn, "Top Songs");
    return b;
}

bool JukeboxVisible()
{
    return s_MelvexIface && s_MelvexIface->Visable();
}

// The game whose R-rated pictures need the nudity option besides the adult
// window.
constexpr uint8_t NUDITY_GAME = 9;

bool IsAdultOnlyGame(unsigned char g)
{
    switch (g) {
    case 60:
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 78:
    case 79:
    case 80:
    case 82:
        return true;
    default:
        return false;
    }
}

bool HasPendingEvents(const Sprite* s)
{
    return s->TimedEvents && !s->TimedEvents->IsEmpty();
}

} // namespace

namespace {
const ScreenRegistrar<MainMenuScreen> kRegistrar(SCREENTYPE_MAIN_MENU);
} // namespace

Sprite* MainMenuScreen::LinkedPlayButton() const
{
    return LinkCategoryBtn;
}

namespace {

void SetEnabled(Sprite* button, bool enabled)
{
    if (button == nullptr) return;
    if (enabled)
        button->Enable(0);
    else
        button->Disable(0, false);
}

} // namespace

void MainMenuScreen::EnableAdvertButton(bool enabled)
{
    SetEnabled(AdvertBtn, enabled);
}

void MainMenuScreen::EnableLanguageButton(bool enabled)
{
    SetEnabled(LanguageBtn, enabled);
}

void MainMenuScreen::ReloadTickers()
{
    TopScrollText(true);
    BottomScrollText(true);
}

void MainMenuScreen::EndQuickopLockout()
{
    if (QuickopFailures > 2 && static_cast<int32_t>(SystemTimer() - QuickopLockUntil) > 0) {
        PlayPreWave("coinjam", 0x1000);
        QuickopFailures = 2;
    }
}

MainMenuScreen::MainMenuScreen()
    : Background(nullptr), OptionsBtn(nullptr), LanguageBtn(nullptr), MainArea(nullptr), LinkCategoryBtn(nullptr),
      LeftBarBtn(nullptr), JukeboxLeftBtn(nullptr), JukeboxRightBtn(nullptr), JukeboxLeftNewBtn(nullptr),
      JukeboxRightNewBtn(nullptr), JukeboxLeftTopBtn(nullptr), JukeboxRightTopBtn(nullptr), NewSongsBmp(nullptr),
      TopSongsBmp(nullptr), Filler2Bmp(nullptr), LanguageHilite(nullptr), LeftBar(nullptr), RightBar(nullptr),
      QuickopFailures(0), QuickopLockUntil(0xFFFFFFFFu), CreditsLabel(nullptr), CreditsBtn(nullptr),
      AdvertLabel(nullptr), AdvertBtn(nullptr), HighScoreLabel(nullptr), PriceLabel(nullptr), QuickopLabel(nullptr),
      TopTicker(nullptr), AlphaBar(nullptr), BottomTicker(nullptr), VolumeBar(nullptr), VolumeTicks{},
      VolumeBarBmp(nullptr), VolumeTickBmp(nullptr), SidesBmp(nullptr), QuickopEntry(0), QuickopPlace(0),
      OptButtonBmp(nullptr), OptButtonLitBmp(nullptr), StarBmp(nullptr), HighScoreRowBmp(nullptr), PriceRowBmp(nullptr),
      WindowBmp(nullptr), Window2Bmp(nullptr), QuickopMenuBtn(nullptr), QuickopTitle(nullptr),
      CategoryCount(0), GameList{}, GameCount(0), Flags(0), CategoryRows{}, TopBar(nullptr), BottomBar(nullptr),
      OptionsDialog(nullptr), HighScoreDialog(nullptr), PriceDialog(nullptr), QuickopDialog(nullptr),
      LanguageDialog(nullptr), MakerInfoDialog(nullptr), HighScoreRows{}, PriceRows{}, CoinPriceTexts{},
      Sparkle(nullptr), SparkleBmp(nullptr), NextSparkle(0)
{
}

MainMenuScreen::~MainMenuScreen()
{
    // Groups first: they take their members (buttons, labels, backgrounds)
    // with them, and none of those owns a picture released below.
    Destroy(OptionsDialog); // with the option buttons and their labels
    CreditsBtn = nullptr;
    AdvertBtn = nullptr;
    QuickopMenuBtn = nullptr;
    CreditsLabel = AdvertLabel = HighScoreLabel = PriceLabel = QuickopLabel = nullptr;
    Destroy(HighScoreDialog);
    Destroy(PriceDialog);
    Destroy(QuickopDialog);
    Destroy(LanguageDialog);
    Destroy(MakerInfoDialog);
    for (auto& r : HighScoreRows) r = nullptr;
    for (auto& r : PriceRows) r = nullptr;
    for (auto& t : CoinPriceTexts) t = nullptr;
    Destroy(QuickopTitle);
    Destroy(NoGameNotice);

    // The options caption owns the label it shows between pop-ups, not the
    // shared "MENU" picture it shows while the options pop-up is open.
    if (OptionsBtn && OptionsBtn->TextSprite && OptionsBtn->LabelBmp)
        OptionsBtn->TextSprite->SetBmp(OptionsBtn->LabelBmp, 0);
    const bool languageBtnHeldButton01 = LanguageBtn && button01;
    Destroy(TopBar); // with the options, language and maker buttons and the logo sprite
    OptionsBtn = nullptr;
    LanguageBtn = nullptr;
    // The language button's destructor frees its picture, which is the
    // shared button01: nobody may use the pointer afterwards.
    if (languageBtnHeldButton01) button01 = nullptr;
    Destroy(BottomBar);
    Destroy(LeftBar);
    Destroy(RightBar);
    LeftBarBtn = nullptr;
    Destroy(JukeboxLeftBtn);
    Destroy(JukeboxRightBtn);
    JukeboxLeftNewBtn = JukeboxRightNewBtn = nullptr;
    JukeboxLeftTopBtn = JukeboxRightTopBtn = nullptr;

    Destroy(LanguageHilite);
    Destroy(TopTicker);
    Destroy(BottomTicker);
    Destroy(AlphaBar);
    Destroy(VolumeBar);
    for (auto& t : VolumeTicks) Destroy(t);
    Destroy(MainArea);

    // The world still lists these; it deletes them at the end of a frame.
    Retire(Sparkle);
    Sparkle = nullptr;
    for (auto& row : CategoryRows) {
        Retire(row);
        row = nullptr;
    }
    LinkCategoryBtn = nullptr;

    BaseScreen::ReleasePicture(Background);
    BaseScreen::ReleasePicture(NewSongsBmp);
    BaseScreen::ReleasePicture(TopSongsBmp);
    BaseScreen::ReleasePicture(Filler2Bmp);
    BaseScreen::ReleasePicture(VolumeBarBmp);
    BaseScreen::ReleasePicture(VolumeTickBmp);
    BaseScreen::ReleasePicture(SidesBmp);
    BaseScreen::ReleasePicture(OptButtonBmp);
    BaseScreen::ReleasePicture(OptButtonLitBmp);
    BaseScreen::ReleasePicture(StarBmp);
    BaseScreen::ReleasePicture(HighScoreRowBmp);
    BaseScreen::ReleasePicture(PriceRowBmp);
    BaseScreen::ReleasePicture(WindowBmp);
    BaseScreen::ReleasePicture(Window2Bmp);
    BaseScreen::ReleasePicture(SparkleBmp);
}

// ---------------------------------------------------------------------------
// Rules

bool MainMenuScreen::TournamentsShown()
{
    if (!NTournSupported(2)) return false;
    return !NVRAMData.Options[OptFreePlay] || NVRAMData.Options[OptTournamentInFreePlay];
}

int MainMenuScreen::CountContentSlots(int slots[4])
{
    for (int i = 0; i < 4; ++i) slots[i] = -1;
    const DownloadableContent* ddc = KGlob.DDC;
    if (!ddc || !ddc->AnyDDCActive()) return 0;
    int active = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t g = KGlob.CategoryGames[CAT_CONTENT][i];
        if (g == EMPTY_SLOT || !ddc->DDCGameActive(g, nullptr) || !GameAvailable(g)) continue;
        slots[i] = g;
        ++active;
    }
    return active;
}

bool MainMenuScreen::GameListedNow(unsigned char g)
{
    if (g >= LoadedGames() || g >= GAME_LOGO_COUNT) return false;
    if (NVRAMData.Games[g].Status != 3) return false;
    if (g == NUDITY_GAME && !(SexCanBeOn && NVRAMData.Options[OptAllowNudity])) return false;
    if (IsAdultOnlyGame(g) && !SexCanBeOn) return false;
    if (!GameLogos[g]) return false;
    const DownloadableContent* ddc = KGlob.DDC;
    if (ddc && ddc->IsDDCGame(g) && !ddc->DDCGameActive(g, nullptr)) return false;
    return true;
}

bool MainMenuScreen::SparkleAllowed(int col, int row) const
{
    const int k = row * 3 + col;
    if (col < 0 || col > 2 || row < 0 || row > 2 || k >= CategoryCount) return false;
    const bool linkHidden = LinkCategoryBtn && (LinkCategoryBtn->Flags & SF_DISABLED);
    if (KGlob.CategoryOrder[k] == CAT_LINKED && linkHidden) return false;
    // The grid skips categories without games, so the place may hold the
    // linked-play button even where the category order says otherwise.
    ButtonGroup* group = CategoryRows[row];
    if (!group || !group->Members) return false;
    List walk(group->Members);
    for (int i = 0; i < col && walk.Current; ++i) walk.Advance(1);
    if (!walk.Current) return false;
    return !(linkHidden && walk.Current == static_cast<Group*>(LinkCategoryBtn));
}

int MainMenuScreen::EntryWipe(unsigned char previous)
{
    if (previous == SCREENTYPE_MAIN_MENU) return -1;
    return (previous * 9) % 256;
}

// ---------------------------------------------------------------------------
// Loading

void MainMenuScreen::LoadGraphics()
{
    // The ticker strip, the tickers and the jukebox volume bar.
    AlphaBar = new Sprite(BaseScreen::LoadPicture("main/alphabar", 1), SF_ONSCREEN | SF_OWNBMP);
    AlphaBar->SetCord(0, 87, 500, 0);
    TopTicker = new Sprite(nullptr, SF_ONSCREEN);
    BottomTicker = new Sprite(nullptr, SF_ONSCREEN);
    VolumeBar = new Sprite(nullptr, SF_ONSCREEN);
    VolumeBarBmp = BaseScreen::LoadPicture("melvex/buttons/volbar", 1);
    VolumeTickBmp = BaseScreen::LoadPicture("melvex/buttons/voltick", 1);
    const int barHeight = VolumeBarBmp ? VolumeBarBmp->Height : 0;
    VolumeBar->SetBmpCord(VolumeBarBmp, 0, 480 - barHeight, 4010, 0);
    VolumeBar->Disable(0, false);
    for (int i = 0; i < 50; ++i) {
        VolumeTicks[i] = new Sprite(VolumeTickBmp, SF_ONSCREEN);
        VolumeTicks[i]->SetCord(static_cast<float>(37 + 12 * i), static_cast<float>(488 - barHeight), 4020, 0);
        VolumeTicks[i]->Disable(0, false);
    }

    // The scroll texts; no touch counts while the menu loads.
    SetScrollText();
    Sprite::ClicksEnabled = 0;

    // The side bar picture and the left jukebox button.
    SidesBmp = BaseScreen::LoadPicture("main/sides", 1);
    JukeboxLeftBtn = JukeboxRightBtn = nullptr;
    JukeboxLeftNewBtn = JukeboxRightNewBtn = nullptr;
    JukeboxLeftTopBtn = JukeboxRightTopBtn = nullptr;
    if (!MelvexLogo) MelvexLogo = BaseScreen::LoadPicture("game/buttons/melvex", 0);
    HandTextDesc(24);
    NewSongsBmp = BaseScreen::LoadPicture("melvex/buttons/newsongs", 1);
    TopSongsBmp = BaseScreen::LoadPicture("melvex/buttons/topsongs", 1);
    JukeboxLeftBtn = MakeJukeboxButton(NewSongsBmp, TopSongsBmp, 2, 96, 180, JukeboxLeftNewBtn, JukeboxLeftTopBtn);

    // Pace the loading animation by what the side bars will hold.
    int slots[4];
    SKYL = static_cast<uint8_t>(CountContentSlots(slots));
    int steps = 1;
    if (SKYL == 0) steps += 8;
    if (!NTournSupported(0)) steps += 8;
    for (int i = 0; i < steps; ++i) loader(0, 190, 360);

    // The background.
    Background = BaseScreen::LoadPicture("main/mainbkg", 0);
    loader(0, 190, 360);

    // The top bar with its buttons and logo, and the main panel.
    TopBar = new ButtonGroup(60000, 0, 10, 640, 100, 10, 10, 0, 0);
    TopBar->AddElementAt(new OrvelInfoButton(), 0, 0, 10);
    MainArea = new Sprite(BaseScreen::LoadPicture("main/mainarea", 1), SF_ONSCREEN | SF_OWNBMP);
    MainArea->SetCord(76, 107, 100, 0);
    HandTextDesc(27);
    if (!button01) button01 = BaseScreen::LoadPicture("main/buttons/button01", 1);
    if (!button01lit) button01lit = BaseScreen::LoadPicture("main/buttons/button01a", 1);
    OptionsBtn = new OptionsButton(button01, button01lit);
    TopBar->AddElementAt(OptionsBtn, 18, 65, 10);
    LanguageBtn = new SelLanguageButton(button01, button01lit);
    TopBar->AddElementAt(LanguageBtn, 535, 65, 10);
    if (!NVRAMData.Options[OptPlrSelLanguage]) LanguageBtn->Disable(0, false);
    LanguageHilite = nullptr;
    if (!ReleaseLogo) ReleaseLogo = BaseScreen::LoadPicture(EditionIsDunro() ? "main/dunrologo" : "main/zoltlogo", 0);
    TopBar->AddElementAt(new Sprite(ReleaseLogo, 0), 170, 0, 10);
    TopBar->SetCord(0, 0, 10, 0);

    // The bottom bar and the pictures of the pop-up windows and buttons.
    Filler2Bmp = BaseScreen::LoadPicture("main/filler02", 1);
    BottomBar = new ButtonGroup(0, 448, 10, 640, 32, 10, 10, 0, 0);
    BottomBar->AddBackground(new Sprite(BaseScreen::LoadPicture("main/bottbar", 1), SF_OWNBMP), 0, 0);
    loader(0, 190, 360);
    WindowBmp = BaseScreen::LoadPicture("main/window", 1);
    Window2Bmp = BaseScreen::LoadPicture("main/window2", 1);
    OptButtonBmp = BaseScreen::LoadPicture("main/buttons/opbutt1", 1);
    OptButtonLitBmp = BaseScreen::LoadPicture("main/buttons/opbutt2", 1);
    LanguageDialog = nullptr;

    // The pop-ups, all parked closed.
    BuildPopUps();

    // The sparkle, hidden; the loading animation ends and touches count again.
    SparkleBmp = BaseScreen::LoadPicture("main/sparkle/sprk0000", 1);
    Sparkle = new Sprite(SparkleBmp, SF_ONSCREEN);
    Sparkle->SetCord(HIDDEN_X, 0, 200, 0);
    loader(2, 190, 360);
    Sprite::ClicksEnabled = 1;
}

// The pop-ups, in the order each relies on the one before: the options
// window, the code entry, both lists (the price list with its coin lines),
// the option buttons with their labels, and the maker's information.
void MainMenuScreen::BuildPopUps()
{
    BuildOptionsDialog();
    BuildQuickopDialog();
    BuildHighScoreDialog();
    BuildPriceDialog();
    BuildOptionButtons();
    BuildMakerInfoDialog();
}

void MainMenuScreen::ChangeLanguage()
{
    struct Label {
        Sprite* sprite;
        const char* english;
    } labels[] = {
        {HighScoreLabel, "HI-SCORES"},
        {PriceLabel, "PRICE"},
        {AdvertLabel, "ADVERTISEMENT"},
        {QuickopLabel, "QUICKOP"},
        {CreditsLabel, "CREDITS ACKNOWLEDGEMENTS"},
    };
    for (const Label& l : labels) {
        if (!l.sprite) continue;
        char utf8[512];
        TranslatedUtf8(l.english, utf8, sizeof utf8);
        char text[600];
        std::snprintf(text, sizeof text, "<b>%s</b>", utf8);
        l.sprite->SetSize(146, 57);
        l.sprite->AssignString(new String("default", 30, text, 4, 0, 0, 0, 0, 0, 0, 0));
    }
}

// ---------------------------------------------------------------------------
// The category grid

void MainMenuScreen::RefreshCategories(bool show)
{
    for (auto& row : CategoryRows) {
        Retire(row);
        row = nullptr;
    }

    GameCount = 0;
    std::memset(GameList, EMPTY_SLOT, sizeof GameList);
    const int games = LoadedGames();
    for (int g = 0; g < games && GameCount < sizeof GameList; ++g)
        if (GameListedNow(static_cast<unsigned char>(g))) GameList[GameCount++] = static_cast<uint8_t>(g);

    for (int r = 0; r < 3; ++r) CategoryRows[r] = new ButtonGroup(ROW_X, ROW_Y[r], ROW_Z, 480, 100, 13, 10, 0, 0);

    HandTextDesc(23);
    CategoryCount = 0;
    LinkCategoryBtn = nullptr;
    int r = 0;
    // Where each category button stands, for the report: a walk that
    // guessed the grid's end from the first cell that took nothing would
    // lose every category after one that drops its presses.
    std::string places;
    int placed = 0;
    const GameListRole* gameMenu = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU);
    for (int i = 0; i < GRID_CATEGORIES; ++i) {
        const uint8_t c = KGlob.CategoryOrder[i];
        if (c >= GRID_CATEGORIES) continue; // no picture, no game-menu pages
        if (c == CAT_EROTIC && !SexCanBeOn) continue;
        if (gameMenu == nullptr || gameMenu->GamesIn(c) <= 0) continue;

        const char* picture = CategoryPictures[c];
        if (c == CAT_NEW) picture = EditionIsDunro() ? "main/cats/dunro2k3" : "main/cats/zoltquil";
        auto* button = new MainMenuButton(BaseScreen::LoadPicture(picture, 1));
        // Eight counted buttons never pass the third row; the guard only
        // keeps a damaged category order from writing past the grid.
        ButtonGroup* row = CategoryRows[r < 3 ? r : 2];
        const int cx = ROW_X + row->NextX + static_cast<int>(button->W) / 2;
        const int cy = ROW_Y[r < 3 ? r : 2] + row->NextY + static_cast<int>(button->H) / 2;
        row->AddRowElement(button, 10);
        // The linked-play button shows only while machines are linked (the
        // link check enables it later): no place a player can press now.
        if (c != CAT_LINKED) {
            places += " " + std::to_string(cx) + "," + std::to_string(cy);
            ++placed;
        }
        if (c == CAT_LINKED) {
            // The linked-play button is shown only while machines are
            // linked, so it never closes a row: the row that holds it
            // simply takes one button more.
            LinkCategoryBtn = button;
            button->Disable(0, false);
        } else if (++CategoryCount % 3 == 0) {
            ++r;
        }

        char utf8[512];
        TranslatedUtf8(CategoryText[c], utf8, sizeof utf8);
        button->ChangeText(new Sprite(CreateText(utf8, 140, 18, true, 1), 0), -15, 78, 10);
        button->SetCat(c);
    }

    ProgramReport("categories %d laid out at%s", placed, places.c_str());

    if (!show)
        for (int i = 0; i < 3; ++i)
            CategoryRows[i]->SetCord(HIDDEN_X, static_cast<float>(ROW_Y[i]), ROW_Z, move_delay * 2);
}

// ---------------------------------------------------------------------------
// The side bars

void MainMenuScreen::RefreshSideBars()
{
    int slots[4];
    SKYL = static_cast<uint8_t>(CountContentSlots(slots));
    const bool tourn = TournamentsShown();
    const bool dunro = EditionIsDunro();

    Retire(RightBar);
    Retire(LeftBar);
    LeftBarBtn = nullptr;
    LeftBar = new ButtonGroup(LEFT_BAR_X, BAR_Y, 1, 119, 307, 10, 10, 0, 0);
    LeftBar->AddBackground(new Sprite(SidesBmp, 0), 0, 0);
    RightBar = new ButtonGroup(RIGHT_BAR_X, BAR_Y, 1, 119, 307, 10, 10, 0, 0);
    RightBar->AddBackground(new Sprite(SidesBmp, 0), 0, 0);

    if (SKYL == 0 && tourn) {
        // The tournament buttons, framed by fillers.
        auto filler = [] { return new Sprite(BaseScreen::LoadPicture("main/filler01", 1), SF_OWNBMP); };
        auto tournament = [] {
            auto* b = new RALVOButton(BaseScreen::LoadPicture("main/buttons/ralvosmal", 1));
            b->Flags |= SF_OWNBMP;
            return b;
        };
        RightBar->AddElementAt(tournament(), 13, 11, 10);
        RightBar->AddElementAt(filler(), 18, 111, 10);
        RightBar->AddElementAt(filler(), 18, 195, 10);
        if (!JukeboxVisible()) {
            LeftBarBtn = tournament();
            LeftBar->AddElementAt(LeftBarBtn, 13, 12, 10);
            LeftBar->AddElementAt(filler(), 5, 182, 10);
            LeftBar->AddElementAt(filler(), 5, 99, 10);
        }
    }
    if (SKYL > 0) {
        if (NetGamesRole* net = ScreenAs<NetGamesRole>(SCREENTYPE_NET_MENU))
            LeftBarBtn = net->FillSideBars(LeftBar, RightBar, slots, tourn, !JukeboxVisible());
    }

    LeftBar->SetCord(LEFT_BAR_X, BAR_Y, 2, 0);
    RightBar->SetCord(RIGHT_BAR_X, BAR_Y, 2, 0);
    LeftBar->Enable(0);
    RightBar->Enable(0);

    const bool jukeboxWantsBars = s_MelvexIface && s_MelvexIface->SideBarsWanted();
    if (SKYL > 0 || tourn || jukeboxWantsBars) {
        if (dunro) {
            RightBar->Move(RIGHT_BAR_X, BAR_Y, 2, RIGHT_BAR_OUT_X, BAR_Y, 2, 100, 0, 3);
            LeftBar->Move(LEFT_BAR_X, BAR_Y, 2, LEFT_BAR_OUT_X, BAR_Y, 2, 100, 0, 3);
        } else {
            RightBar->SetCord(RIGHT_BAR_OUT_X, BAR_Y, 2, 0);
            LeftBar->SetCord(LEFT_BAR_OUT_X, BAR_Y, 2, 0);
        }
    }

    if (JukeboxLeftBtn) {
        if (dunro)
            JukeboxLeftBtn->Move(93, 155, 0, 13, 155, 100, 100, 0, 3);
        else
            JukeboxLeftBtn->SetCord(13, 155, 100, 0);
        if (JukeboxVisible())
            JukeboxLeftBtn->Enable(0);
        else
            JukeboxLeftBtn->Disable(0, false);
    }

    if (JukeboxRightBtn) {
        Retire(JukeboxRightBtn);
        JukeboxRightBtn = nullptr;
        JukeboxRightNewBtn = nullptr;
        JukeboxRightTopBtn = nullptr;
    }
    if (SKYL == 0 && !tourn) {
        HandTextDesc(24);
        JukeboxRightBtn
            = MakeJukeboxButton(NewSongsBmp, TopSongsBmp, 5, 95, 179, JukeboxRightNewBtn, JukeboxRightTopBtn);
    }
    if (JukeboxRightBtn) {
        if (dunro)
            JukeboxRightBtn->Move(463, 155, 0, kJukeboxRightX, 155, 101, 100, 0, 3);
        else
            JukeboxRightBtn->SetCord(kJukeboxRightX, 155, 101, 0);
        if (JukeboxVisible()) JukeboxRightBtn->Enable(0);
    }

    Controller()->CheckMelvex();
}

// ---------------------------------------------------------------------------
// Screen protocol

void MainMenuScreen::BuildScreen()
{
    if (AlphaBar) AlphaBar->Enable(0);
    if (TopTicker) TopTicker->Enable(0);
    if (BottomTicker) BottomTicker->Enable(0);
    NextSparkle = SystemTimer() + 4000;
    KGlob.NumPlayers = 0;
    if (CreditsSprite) CreditsSprite->Enable(0);
    if (TopBar) TopBar->SetCord(0, 0, 600, 0);
    if (MainArea) MainArea->SetCord(76, 107, 100, 0);

    ControllerRole* menu = Controller();
    const unsigned char previous = menu->GetScreenType();
    menu->SetScreenType(SCREENTYPE_MAIN_MENU);
    if (Background) {
        const int wipe = EntryWipe(previous);
        if (wipe >= 0) {
            Background->DeCompress();
            if (Background->AllegBmp) Wipes(static_cast<unsigned char>(wipe), Background->AllegBmp, false);
        }
        // The world loads pictures packed, so the background survives SetBack
        // freeing its pixels and is drawn from the packed form.
        SetBack(Background);
    }

    RefreshSideBars();
    ShowNoGameNotice();
    Idle();
    if (BottomBar) BottomBar->SetCord(0, 448, 0, 0);
    for (int i = 0; i < 3; ++i)
        if (CategoryRows[i]) CategoryRows[i]->SetCord(ROW_X, static_cast<float>(ROW_Y[i]), ROW_Z, 0);
    Standing.Showing("mainmenu");
}

void MainMenuScreen::ReportStandingOnce()
{
    if (!Standing.Waiting()) return;
    bool still = true;
    const Sprite* parts[]
        = {TopBar, BottomBar, MainArea, LeftBar, RightBar, CategoryRows[0], CategoryRows[1], CategoryRows[2]};
    for (const Sprite* s : parts)
        if (s && HasPendingEvents(s)) still = false;
    // The jukebox buttons keep animating: they stand once they are in place.
    if (JukeboxLeftBtn && JukeboxLeftBtn->X != 13) still = false;
    if (JukeboxRightBtn && JukeboxRightBtn->X != kJukeboxRightX) still = false;
    // The start's own account comes just before the line the counters time.
    if (!Standing.Frame(still, ReportStartWork)) return;
    WorldWatchFrames();
    // The menu's text fits are kept at once (a start may be stopped soon).
    // What the menu does not show was put off until it stood, and is made
    // now without holding the menu: a large league's ranking trees in a
    // thread of their own, the screens a piece each pass (their text fits
    // are then kept with the menu's).
    SaveTextFitCache();
    NT_StartDueRankingTrees();
    if (ControllerRole* c = Controller()) c->LoadDueScreensStepwise();
}

void MainMenuScreen::PopUpOpened(const char* name, Sprite* dialog)
{
    PopUpStands.Showing((std::string("mainmenu.") + name).c_str());
    PopUpDialog = dialog;
}

void MainMenuScreen::ReportPopUpOnce()
{
    if (!PopUpStands.Waiting()) return;
    // The code entry comes and takes touches only after a delay: nothing
    // counts while the dialog still has something to do.
    const bool settled = PopUpDialog != nullptr && !HasPendingEvents(PopUpDialog);
    // Settled somewhere else, it was closed before it stood.
    if (settled && PopUpDialog->X != 0) {
        PopUpStands.Withdraw();
        return;
    }
    PopUpStands.Frame(settled);
}

void MainMenuScreen::ShowNoGameNotice()
{
    if (!NoPlayableGame()) return;
    if (!NoGameNotice) {
        HandTextDesc(24);
        NoGameNotice = new Sprite(CreateText("<b>OUT OF SERVICE: NO GAME CAN BE PLAYED.</b>\n"
                                             "The game list (gamedata.dat) is missing or damaged.\n"
                                             "Coins are refused until it is mended.",
                                      440, 120, true, 1),
            SF_ONSCREEN | SF_OWNBMP);
    }
    NoGameNotice->SetCord(100, 200, 10050, 0);
    NoGameNotice->Enable(0);
    ProgramReport("screen %s stands", "out-of-service notice");
}

void MainMenuScreen::ClearScreen()
{
    Standing.Withdraw();
    PopUpStands.Withdraw();
    const bool dunro = EditionIsDunro();
    if (Sparkle) Sparkle->SetCord(HIDDEN_X, Sparkle->Y, Sparkle->Z, 0);
    Hide(TopBar, move_delay * 2);

    for (Sprite* s : {AlphaBar, CreditsSprite, TopTicker, BottomTicker, VolumeBar})
        if (s) s->Disable(0, false);
    for (Sprite* t : VolumeTicks)
        if (t) t->Disable(0, false);

    ClearDialogs();
    if (NoGameNotice) NoGameNotice->Disable(0, false);
    Hide(BottomBar, move_delay * 2);

    const bool leftJukeboxShown = JukeboxLeftBtn && !(JukeboxLeftBtn->Flags & SF_DISABLED);
    if (SKYL > 0 || TournamentsShown() || leftJukeboxShown) {
        if (JukeboxLeftBtn) {
            if (dunro)
                JukeboxLeftBtn->Move(13, 155, 100, 93, 155, 15, 100, 0, 3);
            else
                JukeboxLeftBtn->SetCord(93, 155, 15, 0);
            JukeboxLeftBtn->Disable(move_delay, false);
        }
        if (JukeboxRightBtn) {
            if (dunro)
                JukeboxRightBtn->Move(kJukeboxRightX, 155, 101, 462, 155, 15, 100, 0, 3);
            else
                JukeboxRightBtn->SetCord(462, 155, 15, 0);
            JukeboxRightBtn->Disable(move_delay, false);
        }
        if (dunro) {
            if (RightBar) RightBar->Move(RIGHT_BAR_OUT_X, BAR_Y, 10, RIGHT_BAR_X, BAR_Y, 0, 100, 0, 0);
            if (LeftBar) LeftBar->Move(LEFT_BAR_OUT_X, BAR_Y, 10, LEFT_BAR_X, BAR_Y, 0, 100, 0, 0);
        } else {
            if (RightBar) RightBar->SetCord(RIGHT_BAR_X, BAR_Y, 0, 0);
            if (LeftBar) LeftBar->SetCord(LEFT_BAR_X, BAR_Y, 0, 0);
        }
    }
    for (Sprite* bar : {static_cast<Sprite*>(LeftBar), static_cast<Sprite*>(RightBar)})
        if (bar) bar->Disable(dunro ? 200 : 0, false);

    Hide(MainArea, move_delay * 2 + 10);
    for (ButtonGroup* row : CategoryRows) Hide(row, move_delay * 2);
    if (Background) Background->Compress(true);
}

void MainMenuScreen::Idle()
{
    ReportStandingOnce();
    ReportPopUpOnce();
    TopScrollText();
    if (s_MelvexIface) BottomScrollText();

    if (SystemTimer() <= NextSparkle) return;
    const int col = Random(2);
    const int row = Random(2);
    if (!SparkleAllowed(col, row)) return; // another choice on the next pass
    if (Sparkle && !HasPendingEvents(Sparkle)) {
        Sparkle->SetCord(static_cast<float>(117 + 124 * col), static_cast<float>(82 + 99 * row), 200, 0);
        Sparkle->RunAnim(SparkleBmp, 0, 99999, 1, 0, 0.5f);
    }
    NextSparkle = SystemTimer() + 4000;
}

void MainMenuScreen::ClearDialogs()
{
    Hide(OptionsDialog, 0);
    if (OptionsBtn) {
        if (OptionsBtn->TextSprite && OptionsBtn->LabelBmp) OptionsBtn->TextSprite->SetBmp(OptionsBtn->LabelBmp, 0);
        OptionsBtn->Flags |= SF_DIRTY;
    }
    Hide(LanguageDialog, 0);
    if (LanguageHilite) LanguageHilite->Disable(0, false);
    Hide(MakerInfoDialog, 0);
    QuickopPopDown();
    Hide(HighScoreDialog, 0);
    Hide(PriceDialog, 0);
    ClearCurrPriceGame();
    ClearCurrHighGame();
}
