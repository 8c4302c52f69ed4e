// The game menu: pages of game buttons per category, the selected game's
// logo and the ways to play it. Pictures, pages and buttons are made once
// (LoadGraphics) or per language (RefreshCategory); a visit only moves
// groups in and out and parks what it hides at x 60,000.
#include "GameMenuScreen.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "Categories.h"
#include "CreditsDisplay.h"
#include "GameAvailability.h"
#include "GameMenuButtons.h"
#include "JukeboxButtons.h"
#include "ControllerRole.h"
#include "MenuDefs.h"
#include "MenuLayout.h"
#include "NVRAMImage.h"
#include "ScreenButtons.h"
#include "Sprite.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "TournamentLink.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"
#include "wirekit.h"

namespace {

constexpr int GAMES_PER_PAGE = 10;
// Badges beyond this number are still drawn, but they are not entered in the table and so do not
// blink.
constexpr int BADGE_ROOM = 32;
constexpr uint8_t PREVIEW_PLAYING = 2;
constexpr uint8_t TWO_PLAYERS_ONLY = 1;
constexpr uint8_t BADGE_FLAG = 2;
constexpr int PAGE_TURN_X = 130, PAGE_TURN_Y = 305;
// A game button's price sits in the strip under the logo's title, inside
// the button (the next row starts 9 pixels under it and would cover a
// price below), light on the logo's colours: its letters take the logo's
// rows 38 to 48 (a dollar or cent sign reaching below the line), three
// clear of the button's edge, where they would read as part of the gold
// rim, and three under the title. The badge rides the top edge above the
// title, whose first letter it would otherwise hide.
constexpr int PRICE_X = 8, PRICE_Y = 35, PRICE_W = 124, PRICE_H = 15;
constexpr unsigned char PRICE_INK = 255;
constexpr int BADGE_Y = -10;
constexpr int PLAYERS_X = GAME_PLAYERS_X, PLAYERS_Y = GAME_PLAYERS_Y;
constexpr int SCORES_X = 306, SCORES_Y = 119;
constexpr uint32_t QUIZ_TURN_MS = 5000;
// A ring that lost its way must not keep a walk going for ever.
constexpr int MAX_PAGES = 64;

uint32_t Now()
{
    return WorldClock();
}

// True once `when` has come; survives the 32-bit clock wrapping.
bool Passed(uint32_t when)
{
    // With `when` at 0xFFFFFFF0 and the clock wrapped round to 0x10 the difference is 32, so the
    // time has come, where a plain comparison would say it had not. This holds while the two lie
    // less than 2^31 apart.
    return static_cast<int32_t>(Now() - when) >= 0;
}

// Parks a sprite off screen, keeping its line and depth.
void Park(Sprite* s, unsigned long delay)
{
    if (s) s->SetCord(SPRITE_HIDDEN_X, s->Y, s->Z, delay);
}

// Whether a chain holds p, wherever the list's cursor stands.
bool Holds(List* l, void* p)
{
    return l && IsInList(ListCursor::HeaderOf(l->Cursor), p);
}

// Deletes nothing at once: the sprite is disabled and marked SF_DELETE. Callers that live on must
// clear their own pointer afterwards, since the sprite may be gone by the next use.
void Doom(Sprite* s)
{
    if (!s) return;
    s->Disable(0, false);
    s->Flags |= SF_DELETE;
}

// The shared text description goes to the engine before every rendering.
void UseTextDesc()
{
    if (textSystem) textSystem->SetTextDescription(textDesc);
}

// 8-bit text of the current language as "<b>...</b>" UTF-8 markup, cut to
// `limit` characters.
void BoldUtf8(char* out, size_t limit, const char* text)
{
    // The limit counts the tags too, and `out` needs room for limit + 1 bytes.
    const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(text, NVRAMData.CurrentLanguage) : text;
    std::snprintf(out, limit + 1, "<b>%s</b>", utf8 ? utf8 : "");
}

// Falls back to the English text when there is no translator, the buffer is too small for it or it
// finds nothing, so `out` holds a terminated string in every case.
void Translate(UniversalTranslator* t, char* out, size_t size, const char* english)
{
    // Trans wants at least 101 bytes and the English text's length + 1.
    if (t && size > 100 && std::strlen(english) < size && t->Trans(out, english)) return;
    std::snprintf(out, size, "%s", english);
}

bool OptionOn(int n)
{
    return NVRAMData.Options[n] != 0;
}

// Tournament play may be offered at all: the option is on and free play,
// when set, allows it.
bool TournamentOffered()
{
    // With free play on, the tournament option for free play must be on as well; with free play
    // off that option is not looked at.
    return NTournSupported(2) && (!OptionOn(OptFreePlay) || OptionOn(OptTournamentInFreePlay));
}

GameData* SelectedGameData(unsigned char id)
{
    // Both bounds are needed: the table's size keeps the index inside it, and the loaded count
    // keeps out entries that were not filled.
    if (id >= MAX_GAMES || id >= LoadedGames()) return nullptr;
    return &KGlob.Games[id];
}

// Quiz high-score tables turn through these categories; 4 is not shown.
uint8_t NextQuizCategory(uint8_t c)
{
    // The order is 0, 1, 2, 3, 5, 6 and back to 0. Any other value, 4 included, also starts again
    // at 0.
    switch (c) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 5;
    case 5:
        return 6;
    default:
        return 0;
    }
}

// The page of a ring whose PageIndex is 0, or null when the ring is broken.
ButtonGroup* FirstPageOf(ButtonGroup* page)
{
    for (int i = 0; page && i < MAX_PAGES; ++i, page = page->NextPage)
        if (page->PageIndex == 0) return page;
    return nullptr;
}

} // namespace

namespace {
const ScreenRegistrar<GameMenuScreen> kRegistrar(SCREENTYPE_GAME_MENU);
} // namespace

GameMenuScreen::GameMenuScreen()
    : Background(nullptr), Category(NO_CATEGORY), InfoDialog(nullptr), InfoText(nullptr), MasterSprite(nullptr),
      JukeboxButton(nullptr), SelectedButton(nullptr), ScoreTime(0), ResetPage(1), PulseTime(0), BadgeTime(0),
      PulseOn(0), ShownPlayers(0), BadgeCount(0), PreviewFlags(0), BadgeBmp1(nullptr), BadgeBmp2(nullptr),
      PreviewFrame(nullptr), PreviewBmp(nullptr), PreviewBtn(nullptr), PreviewSprite(nullptr), PreviewBorder(nullptr),
      QuizHelpBmp(nullptr), ScorePanel(nullptr), SideBar(nullptr), PreviewBar(nullptr), MoreBmp(nullptr),
      GameLogo(nullptr), GameButtBmp(nullptr), GameButtHiliteBmp(nullptr), MenuBackBmp(nullptr), PreviewLoop(0),
      CreateScoresOn(0)
{
    // PageGroup, CategoryTitle and GameCount must be clear from the start: RefreshCategory and
    // DeleteCategory take a non-null page as one to remove.
    for (int i = 0; i < 12; ++i) {
        PageGroup[i] = nullptr;
        CategoryTitle[i] = nullptr;
        GameCount[i] = 0;
    }
    for (NumPlayerButton*& b : PlayerButtons) b = nullptr;
    for (Sprite*& b : Badges) b = nullptr;
    std::memset(Fli, 0, sizeof(Fli));
    // Made here, before LoadGraphics wraps it in PreviewSprite. The sprite does not own it, so the
    // destructor has to delete it.
    PreviewBmp = new Bitmap(256, 192, 0, &KGlob.Video, 16);
    // The menu's first frames draw it before any preview has: blank, not
    // whatever the new surface held.
    if (PreviewBmp->AllegBmp) clear_bitmap(PreviewBmp->AllegBmp);
}

GameMenuScreen::~GameMenuScreen()
{
    // Pages go first: their buttons draw the shared pictures released just below.
    for (unsigned char c = 0; c < CAT_STANDARD_COUNT; ++c) DeleteCategory(c);
    BaseScreen::ReleasePicture(MenuBackBmp);
    BaseScreen::ReleasePicture(GameButtBmp);
    BaseScreen::ReleasePicture(GameButtHiliteBmp);
    BaseScreen::ReleasePicture(MoreBmp);
    BaseScreen::ReleasePicture(QuizHelpBmp);
    BaseScreen::ReleasePicture(BadgeBmp1);
    BaseScreen::ReleasePicture(BadgeBmp2);
    BaseScreen::ReleasePicture(Background);
    // The logo sprite borrows its picture from a game button, so deleting it leaves the picture
    // alone.
    delete GameLogo;
    GameLogo = nullptr;
    // Through the world, so that the preview sprite lets go of it first.
    if (KGlob.World)
        KGlob.World->DeleteBmp(PreviewBmp, 0);
    else
        delete PreviewBmp;
    PreviewBmp = nullptr;
    Doom(MasterSprite);
    for (NumPlayerButton* b : PlayerButtons) Doom(b);
    Doom(InfoText);
    Doom(InfoDialog);
    Doom(PreviewFrame);
    Doom(SideBar);
    Doom(PreviewBar);
    Doom(ScorePanel);
}

namespace {
// Whether game `g` gets a button on its category's pages: a real, loaded
// game that is available, speaks the current language and has a logo.
bool GetsButton(uint8_t g, int loaded)
{
    // The range tests come first because the tests below index the games table with g.
    if (g == EMPTY_SLOT || g >= MAX_GAMES || g >= loaded) return false;
    if (!GameAvailable(g)) return false;
    // Languages are single bits: a mask of 5 covers languages 1 and 4 but not 2.
    if (!(KGlob.Games[g].LanguageMask & NVRAMData.CurrentLanguage)) return false;
    // RefreshCategory makes these same tests one by one, because its page break falls between
    // them, and leaves the logo to GameMenuButtonFactory. A change to one must be made in the
    // other, or the two counts of a category will differ.
    return g < GAME_LOGO_COUNT && GameLogos[g] != nullptr;
}
} // namespace

void GameMenuScreen::LoadShared()
{
    // The flag is set before the work, so the pictures are loaded a single time however often this
    // is called.
    if (SharedLoaded) return;
    SharedLoaded = true;
    for (int i = 0; i < 256; ++i) {
        // Palette levels run from 0 to 63, so the 256 greys are divided by four: entry 200 becomes
        // 50 and entry 255 becomes 63.
        const unsigned char v = static_cast<unsigned char>(i / 4);
        greypal[i].r = greypal[i].g = greypal[i].b = v;
    }
    // Division would leave entry 1 black like entry 0; it gets a dark grey of its own.
    greypal[1].r = greypal[1].g = greypal[1].b = 8;

    const int loaded = LoadedGames();
    for (int g = 0; g < GAME_LOGO_COUNT; ++g) {
        GameLogos[g] = nullptr;
        // Skipped slots keep the null set above, which later means that the game gets no button.
        if (g == GAME_IN_MENU || g >= loaded) continue;
        char name[64];
        // The precision stops the copy at the end of the field, for a name that fills ArtName
        // without a terminator.
        std::snprintf(name, sizeof(name), "game/logos/%.*s", static_cast<int>(sizeof(KGlob.Games[g].ArtName)),
            KGlob.Games[g].ArtName);
        GameLogos[g] = BaseScreen::LoadPicture(name, 1);
    }
    // The home screen's pop-ups show these; its jukebox button takes the
    // logo with the list's transparency.
    VelaMasterBmp = BaseScreen::LoadPicture("game/velamstr", 1);
    if (!MelvexLogo) MelvexLogo = BaseScreen::LoadPicture("game/buttons/melvex", 1);
    uparrowBmp = BaseScreen::LoadPicture("main/options/uparrow", 1);
    dnarrowBmp = BaseScreen::LoadPicture("main/options/dnarrow", 1);
}

// Counts the buttons a category would have without building its pages; RefreshCategory counts
// again as it builds.
void GameMenuScreen::CountGames()
{
    const int loaded = LoadedGames();
    for (unsigned char cat = 0; cat < CAT_STANDARD_COUNT; ++cat) {
        GameCount[cat] = 0;
        for (int s = 0; s < CATEGORY_SLOTS; ++s)
            if (GetsButton(NVRAMData.Categories[cat][s], loaded)) ++GameCount[cat];
    }
}

// Has to run before RefreshCategory, since GameMenuButtonFactory hands the pictures loaded here to
// the buttons. Groups are made at x 60,000 or parked there, and BuildScreen and ShowGameLogo bring
// them in.
void GameMenuScreen::LoadGraphics()
{
    ShownPlayers = 0;
    InfoDialog = nullptr;
    loader(0, 190, 360);
    // Comes before the sprites below: the master picture and the jukebox button draw what it
    // loads.
    LoadShared();

    MoreBmp = BaseScreen::LoadPicture("game/buttons/morebutt", 1);
    loader(0, 190, 360);

    MasterSprite = new Sprite(VelaMasterBmp, SF_ONSCREEN);

    PreviewBar = new ButtonGroup(60000, 0, 10, 126, 36, 10, 10, 0, 0);
    PreviewBtn = new PreviewButton(
        BaseScreen::LoadPicture("game/buttons/playbutt", 1), BaseScreen::LoadPicture("game/buttons/stopbutt", 1));
    PreviewBar->AddElementAt(PreviewBtn, 47, 1, 10);
    PreviewBar->AddElementAt(new InfoButton(BaseScreen::LoadPicture("game/buttons/infobutt", 1)), 144, 1, 10);

    SideBar = new ButtonGroup(60000, 0, 10, 640, 100, 10, 10, 0, 0);
    MenuBackBmp = BaseScreen::LoadPicture("game/buttons/menuback", 1);
    BackToMenuButton* back = new BackToMenuButton(MenuBackBmp, nullptr);
    if (!back->Members) back->Members = new List();
    Sprite* label = new Sprite(MenuBmpWhite, 0);
    back->Members->LinkInto(label, 2);
    label->SetCord(16, 9, 10, 0);
    SideBar->AddElementAt(back, MENU_BACK_X, MENU_BACK_Y, 10);

    BadgeBmp1 = BaseScreen::LoadPicture("game/prosports01", 0);
    BadgeBmp2 = BaseScreen::LoadPicture("game/prosports02", 0);
    BadgeCount = 0;

    JukeboxButton = new MelovendraStdButton(MelvexLogo, nullptr);
    JukeboxButton->Disable(0, false);
    SideBar->AddElementAt(JukeboxButton, 146, 6, 10);

    static const char* const kPlayerPictures[PLAYERS_MOST][2] = {
        {"game/buttons/p1butt", "game/buttons/p1butta"},
        {"game/buttons/p2butt", "game/buttons/p2butta"},
        {"game/buttons/p3butt", "game/buttons/p3butta"},
        {"game/buttons/p4butt", "game/buttons/p4butta"},
    };
    // Slot n carries the value n + 1, which NumPlayerButton relies on to find its own slot when it
    // is touched.
    for (int n = 0; n < PLAYERS_MOST; ++n)
        PlayerButtons[n] = new NumPlayerButton(BaseScreen::LoadPicture(kPlayerPictures[n][0], 1),
            BaseScreen::LoadPicture(kPlayerPictures[n][1], 1), n + 1);
    // This button and the next have no pressed picture, so a touch on them skips the change of
    // picture.
    PlayerButtons[TOURNAMENT_BUTTON]
        = new NumPlayerButton(BaseScreen::LoadPicture("game/buttons/rvbuttg", 1), nullptr, PLAYERS_TOURNAMENT);
    PlayerButtons[CHALLENGE_BUTTON]
        = new NumPlayerButton(BaseScreen::LoadPicture("game/buttons/tdbuttg", 1), nullptr, PLAYERS_CHALLENGE);
    loader(0, 190, 360);

    GameButtBmp = BaseScreen::LoadPicture("game/buttons/gamebutt", 1);
    // The highlighted background is a copy of the plain one made by the world; without a world the
    // game buttons get none.
    GameButtHiliteBmp = KGlob.World
        ? KGlob.World->CopyCompBitmap(GameButtBmp, 165, 165, 0, 170, 170, 0, 64, 64, 255, 9999999)
        : nullptr;

    Park(MasterSprite, 0);
    Park(PreviewBar, 0);
    PreviewFrame = new ButtonGroup(60000, 0, 10, 256, 192, 10, 10, 0, 0);
    // No SF_OWNBMP here, unlike the border below: the preview picture belongs to the screen.
    PreviewSprite = new Sprite(PreviewBmp, 0);
    PreviewFrame->AddElementAt(PreviewSprite, 31, 4, 10);
    PreviewBorder = new Sprite(BaseScreen::LoadPicture("game/border", 1), SF_OWNBMP);
    PreviewFrame->AddForeground(PreviewBorder);

    loader(0, 190, 360);
    QuizHelpBmp = BaseScreen::LoadPicture("game/trivhelp", 0);
}

// Builds a category afresh in the current language: a title, then a ring of pages with up to ten
// games each. The old pages are removed first. What it builds stays off screen until BuildScreen
// or NextPage places a page.
void GameMenuScreen::RefreshCategory(unsigned char cat)
{
    if (cat >= CAT_STANDARD_COUNT) return;
    // Each category takes its own badges with it when its pages go, so the
    // table never has to be emptied wholesale here.
    if (PageGroup[cat]) DeleteCategory(cat);

    ButtonGroup* first = new ButtonGroup(-640, GAME_LIST_Y, 10, 320, 480, 8, 9, 0, 0);
    PageGroup[cat] = first;

    // The description is shared, and GameMenuButtonFactory overwrites it for its own texts, so
    // each rendering sets it up again just before.
    FreshTextDesc(28);
    textDesc.SetDefaultColour(Colour(220, 220, 220));
    textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
    textDesc.SetVerticalAlignment(TextDesc::VALIGN_TOP);
    UseTextDesc();
    char english[128];
    Translate(Trans, english, sizeof(english), CategoryText[cat] ? CategoryText[cat] : "");
    char title[256];
    BoldUtf8(title, 255, english);
    CategoryTitle[cat] = new Sprite(CreateText(title, 281, 18, true, 1), SF_ONSCREEN | SF_OWNBMP);
    Park(CategoryTitle[cat], 0);
    GameCount[cat] = 0;

    ButtonGroup* page = first;
    int onPage = 0;
    int pages = 1;
    const int loaded = LoadedGames();
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
        const uint8_t g = NVRAMData.Categories[cat][s];
        if (g == EMPTY_SLOT || g >= MAX_GAMES || g >= loaded) continue;
        // A game switched off (by the operator, or for want of a price)
        // keeps its place in the operator's list but gets no button: shown,
        // its players buttons would start it for nothing.
        if (!GameAvailable(g)) continue;
        // The break comes before the language test: a page may hold fewer
        // than ten games.
        if (onPage >= GAMES_PER_PAGE) {
            // The eleventh available game opens the second page, and the full one gets its
            // page-turn button.
            page->AddElementAt(GameMenuButtonFactory(NO_GAME, cat), PAGE_TURN_X, PAGE_TURN_Y, 10);
            ButtonGroup* next = new ButtonGroup(-640, GAME_LIST_Y, 10, 320, 480, 8, 9, 0, 0);
            // The new page always points back to the first, so the ring is closed after each step.
            // LastPage is cleared on the page that gained a successor; DeleteCategory and
            // SelectGameInCurrentCategory stop their walks by it.
            page->NextPage = next;
            next->NextPage = first;
            page->LastPage = 0;
            // The first page added here gets index 1, the next one 2; FirstPageOf looks for index
            // 0.
            next->PageIndex = pages++;
            Park(next, 0);
            page = next;
            onPage = 0;
        }
        if (!(KGlob.Games[g].LanguageMask & NVRAMData.CurrentLanguage)) continue;
        GameMenuButton* b = GameMenuButtonFactory(g, cat);
        if (!b) continue;
        page->AddRowElement(b, 10);
        ++onPage;
        ++GameCount[cat];
    }
    // The last page of several turns back to the first. A category with a single page gets no such
    // button.
    if (pages > 1) page->AddElementAt(GameMenuButtonFactory(NO_GAME, cat), PAGE_TURN_X, PAGE_TURN_Y, 10);
}

void GameMenuScreen::DeleteCategory(unsigned char cat)
{
    if (cat >= NUM_CATEGORIES) return;
    // The walk ends at the last page, so it must start at the first. With three pages and the
    // second one shown, starting there would remove two and leave the first behind. A broken ring
    // is walked from the shown page instead.
    ButtonGroup* page = FirstPageOf(PageGroup[cat]);
    if (!page) page = PageGroup[cat];
    for (int i = 0; page && i < MAX_PAGES; ++i) {
        // Both are read before the page is marked for deletion.
        ButtonGroup* next = page->NextPage;
        const bool last = page->LastPage != 0;
        // The badges go with their buttons; the table must not keep them.
        if (page->Members) {
            ListT<Sprite> buttons(page->Members);
            for (; buttons.Current; buttons.Advance(1)) {
                Sprite* b = buttons.Current;
                if (!b->Members) continue;
                for (int k = 0; k < BadgeCount;) {
                    if (Badges[k] && Holds(b->Members, Badges[k])) {
                        // The later entries move down one place and k stays put, because the next
                        // badge now stands at k. With five badges and a match at 2, entries 3 and
                        // 4 move to 2 and 3 and the count becomes 4.
                        for (int j = k; j + 1 < BadgeCount; ++j) Badges[j] = Badges[j + 1];
                        Badges[--BadgeCount] = nullptr;
                    } else {
                        ++k;
                    }
                }
            }
        }
        // TouchSelectedAgain would otherwise click a button that went with its page.
        if (SelectedButton && Holds(page->Members, SelectedButton)) SelectedButton = nullptr;
        Doom(page);
        if (last) break;
        page = next;
    }
    PageGroup[cat] = nullptr;
    Doom(CategoryTitle[cat]);
    CategoryTitle[cat] = nullptr;
}

// Makes either a page-turn button, for NO_GAME, or a game button with its price and, if flagged, a
// badge. Returns null for a game without a logo, which RefreshCategory then skips.
GameMenuButton* GameMenuScreen::GameMenuButtonFactory(unsigned char game, unsigned char cat)
{
    GameMenuButton* b = nullptr;
    if (game == NO_GAME) {
        char more[128];
        Translate(KGlob.System.Phrases ? KGlob.System.Phrases : Trans, more, sizeof(more), "More");
        FreshTextDesc(38);
        textDesc.SetDefaultColour(Colour(255, 228, 28));
        textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
        textDesc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
        UseTextDesc();
        b = new GameMenuButton(cat, MoreBmp, GameButtBmp, nullptr);
        b->ChangeText(new Sprite(CreateText(more, 60, 48, true, 0), 0), 13, 0, 500);
    } else {
        if (game >= GAME_LOGO_COUNT || !GameLogos[game]) return nullptr;
        static_assert(HomeScreenRole::PRICE_TEXT_SIZE <= 256, "the price text fits the button's buffer");
        // Starts out empty, so a missing home screen gives a button with a blank price.
        char price[256] = {0};
        if (const HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU))
            home->GamePriceText(price, game);
        price[sizeof(price) - 1] = 0;
        b = new GameMenuButton(cat, GameLogos[game], GameButtBmp, GameButtHiliteBmp);
        if (!b->Members) b->Members = new List();
        FreshTextDesc(26);
        textDesc.SetAlignment(TextDesc::ALIGN_CENTRE);
        textDesc.SetVerticalAlignment(TextDesc::VALIGN_CENTRE);
        textDesc.SetDefaultColour(Colour(PRICE_INK, PRICE_INK, PRICE_INK));
        UseTextDesc();
        char text[96];
        BoldUtf8(text, 80, price);
        Sprite* priceSprite = new Sprite(CreateText(text, PRICE_W, PRICE_H, true, 1), SF_OWNBMP);
        // As a member of the button the price moves with it and goes with it. It owns its rendered
        // text, while the badge below borrows the shared picture that the destructor releases.
        b->Members->LinkInto(priceSprite, 2);
        priceSprite->SetCord(PRICE_X, PRICE_Y, 200, 0);
        if ((KGlob.Games[game].ButtonFlags & BADGE_FLAG) && BadgeBmp1) {
            Sprite* badge = new Sprite(BadgeBmp1, 0);
            b->Members->LinkInto(badge, 2);
            badge->SetCord(0, BADGE_Y, 200, 0);
            if (BadgeCount < BADGE_ROOM) Badges[BadgeCount++] = badge;
        }
    }
    b->SetGameID(game);
    return b;
}

void GameMenuScreen::NextPage(unsigned char cat)
{
    if (cat >= NUM_CATEGORIES || !PageGroup[cat]) return;
    CreateScoresOn = 0;
    Controller()->SetGameID(NO_GAME);
    // Must come before PageGroup changes, because UnHiliteButtons works on the page that is
    // current for the category.
    UnHiliteButtons(0);
    PlayPreWave("nextpage", 64);
    ButtonGroup* old = PageGroup[cat];
    // A page without a successor turns to itself; it is then not parked, just placed again.
    ButtonGroup* next = old->NextPage ? old->NextPage : old;
    PageGroup[cat] = next;
    HideGameLogo(0);
    if (old != next) Park(old, 0);
    next->SetCord(GAME_LIST_X, GAME_LIST_Y, 10, 0);
    // Touches the first button of the new page, since turning the page left no game selected.
    next->ClickFirst();
}

// Finds a game's button and makes its page the current one without placing it; BuildScreen does
// that. When no page holds the game, the first page and its first button are taken.
void GameMenuScreen::SelectGameInCurrentCategory(unsigned char game)
{
    if (Category >= NUM_CATEGORIES || !PageGroup[Category]) return;
    ButtonGroup* shown = PageGroup[Category];
    ButtonGroup* page = shown;
    int lastPassings = 0;
    for (int i = 0; page && i < 2 * MAX_PAGES; ++i) {
        if (page->Members) {
            ListT<Sprite> members(page->Members);
            for (; members.Current; members.Advance(1)) {
                GameMenuButton* b = dynamic_cast<GameMenuButton*>(members.Current);
                if (b && b->GetGameID() == game) {
                    if (page != shown) Park(shown, 0);
                    PageGroup[Category] = page;
                    SelectedButton = b;
                    return;
                }
            }
        }
        // The walk starts at the shown page, so passing the last page once may leave earlier pages
        // unseen. From the second of three pages it sees 1, 2, 0, 1, 2 and stops. The loop's own
        // bound covers a ring that never shows a last page.
        if (page->LastPage && ++lastPassings >= 2) break;
        page = page->NextPage;
    }
    ButtonGroup* first = FirstPageOf(shown);
    if (!first) return;
    PageGroup[Category] = first;
    SelectedButton = nullptr;
    if (first->Members) {
        ListT<Sprite> members(first->Members);
        SelectedButton = dynamic_cast<GameMenuButton*>(members.Current);
    }
}

void GameMenuScreen::ClickFirst()
{
    if (Category < NUM_CATEGORIES && PageGroup[Category]) PageGroup[Category]->ClickFirst();
}

void GameMenuScreen::OpenOnGame(unsigned char category, unsigned char game)
{
    // Set before the search, which looks through the pages of Category.
    Category = category;
    SelectGameInCurrentCategory(game);
    // The build keeps the page of the selected game.
    ResetPage = 0;
}

bool GameMenuScreen::HasCategory(unsigned char category) const
{
    return category < NUM_CATEGORIES && PageGroup[category] != nullptr;
}

// The next touch on any game then counts as a new choice, even on the one already shown.
void GameMenuScreen::ForgetLastTouch()
{
    GameMenuButton::LastGameID = NO_GAME;
}

void GameMenuScreen::TouchSelectedAgain()
{
    // Without this the click would be taken as a repeated touch and would not bring back logo and
    // scores.
    GameMenuButton::LastGameID = NO_GAME;
    // Marks the touch as simulated, which keeps it silent and skips clearing the other highlights;
    // it must be reset after the click, or real touches would be treated the same way.
    GameMenuButton::firstclick = 1;
    if (SelectedButton != nullptr)
        SelectedButton->SpriteClick();
    else
        ClickFirst();
    GameMenuButton::firstclick = 0;
}

// Does something only while firstclick is still set, and clears it, so a simulated touch is
// repeated once at most.
void GameMenuScreen::RepeatFirstClick()
{
    if (GameMenuButton::firstclick && SelectedButton != nullptr) {
        SelectedButton->SpriteClick();
        GameMenuButton::firstclick = 0;
    }
}

void GameMenuScreen::UnHiliteButtons(unsigned char delay)
{
    if (Category < NUM_CATEGORIES && PageGroup[Category]) PageGroup[Category]->UnHiliteDaughters(delay);
}

void GameMenuScreen::ShowGameLogo(GameMenuButton* b)
{
    // Null is allowed: it clears the selection and removes the logo without putting up another.
    SelectedButton = b;
    Doom(GameLogo);
    GameLogo = nullptr;
    if (!b) return;
    GameLogo = new Sprite(b->NormalBmp, SF_ONSCREEN);
    // A fresh sprite has nothing pending, so the Dunro logo normally slides
    // in; should the world's time run ahead of the clock, it is placed at
    // once rather than left where the sprite was born.
    if (EditionIsDunro() && static_cast<int32_t>(GameLogo->LastEventTime() - Now()) <= 0) {
        GameLogo->Move(640, 57, 1000, 403, 57, 1000, 100, 0, 1);
        if (MasterSprite) MasterSprite->SetCord(347, 26, 2000, 100);
    } else {
        GameLogo->SetCord(403, 57, 1000, 0);
    }
    if (PreviewBar) PreviewBar->SetCord(350, 315, 10, 0);
}

void GameMenuScreen::HideGameLogo(int delay)
{
    // Negative delays count as none; converted to unsigned they would become huge. The sprite is
    // kept, so ClearDialogs can place it again.
    Park(GameLogo, static_cast<unsigned long>(delay > 0 ? delay : 0));
}

// Lays out the players buttons for a game in a strip 320 wide from x, and the tournament and
// challenge buttons at fixed places below. Without `always` the layout is redone just when the
// number of players differs from the one shown.
void GameMenuScreen::NumPlayerSelect(GameData* g, int always, int x, int y)
{
    if (!g) return;
    int n = g->MaxPlayers;
    const bool linkable = g->LinkPlayers != 0;
    const bool twoOnly = (g->ButtonFlags & TWO_PLAYERS_ONLY) != 0;
    if (n > PLAYERS_MOST) n = PLAYERS_MOST;

    // The head-to-head limit belongs to the game menu's own category; a game
    // chosen on the network games menu keeps its own number of players,
    // whichever category the game menu showed last.
    const bool headToHead = Category == CAT_HEAD2HEAD && Controller()->GetScreenType() != SCREENTYPE_NET_MENU;
    if (headToHead || twoOnly) {
        n = 2;
        ShownPlayers = 2;
        for (int i = 0; i < PLAYERS_MOST; ++i) Park(PlayerButtons[i], 0);
        // The second button stands alone in the middle: 129 is what the row formula below gives
        // for a single button, (320 - 80) / 2 + 9.
        if (PlayerButtons[1]) PlayerButtons[1]->SetCord(x + 129, y, 10, 0);
        // ShownPlayers was just set to n, so without this the block below would be skipped and the
        // tournament and challenge buttons would keep their old places.
        always = 1;
    }
    if (n == 0) {
        Doom(ScorePanel);
        ScorePanel = nullptr;
        Park(PreviewBar, 0);
    }
    if (always || ShownPlayers != n) {
        // For a game flagged for two players the single button placed above stands; this loop
        // would bring the first one back.
        if (!twoOnly) {
            for (int i = 0; i < PLAYERS_MOST; ++i) {
                if (!PlayerButtons[i]) continue;
                // Each button takes 80 and the row is centred: three stand at x + 49, x + 129 and
                // x + 209, four start at x + 9.
                if (i < n)
                    PlayerButtons[i]->SetCord(x + (320 - 80 * n) / 2 + 80 * i + 9, y, 10, 0);
                else
                    Park(PlayerButtons[i], 0);
            }
        }
        const bool tourn = TournamentOffered();
        const bool link
            = OptionOn(OptLinkedGames) && linkable && g_pSystemSocket && g_pSystemSocket->Get_Linked_Count() != 0;
        const bool running = NT_IsNTRunningGame(Controller()->GetGameID());
        NumPlayerButton* tournBtn = PlayerButtons[TOURNAMENT_BUTTON];
        NumPlayerButton* challengeBtn = PlayerButtons[CHALLENGE_BUTTON];
        // Side by side when both are offered, otherwise the one that is takes the middle at 408.
        // In the else branch the two conditions cannot both hold, so the buttons never land on top
        // of each other.
        if (tourn && link && running) {
            if (tournBtn) tournBtn->SetCord(351, 422, 10, 0);
            if (challengeBtn) challengeBtn->SetCord(466, 422, 10, 0);
        } else {
            Park(tournBtn, 0);
            Park(challengeBtn, 0);
            if (tourn && running && tournBtn) tournBtn->SetCord(408, 422, 10, 0);
            if (link && challengeBtn) challengeBtn->SetCord(408, 422, 10, 0);
        }
        // Idle pulses this many players buttons.
        ShownPlayers = static_cast<uint8_t>(n);
    }
    if (KGlob.World) KGlob.World->ShowAll();
}

void GameMenuScreen::RefreshNumPlayers()
{
    GameData* g = SelectedGameData(Controller()->GetGameID());
    // With no valid game selected the buttons stay as they are. Forced, because two games with the
    // same number of players can differ in what else they offer.
    if (g) NumPlayerSelect(g, 1, PLAYERS_X, PLAYERS_Y);
}

int GameMenuScreen::GamesIn(unsigned char category) const
{
    // Any category outside the table counts as empty.
    return category < sizeof GameCount / sizeof GameCount[0] ? GameCount[category] : 0;
}

Sprite* GameMenuScreen::JukeboxSideButton() const
{
    return JukeboxButton;
}

void GameMenuScreen::ClearScores()
{
    // Twice the move delay, the same as ClearScreen gives the other parts, so that everything
    // leaves together.
    const unsigned long later = 2 * move_delay;
    for (NumPlayerButton* b : PlayerButtons) Park(b, later);
    Park(ScorePanel, later);
}

// Brings the prepared groups on screen for a visit. No game is selected here: logo and players
// buttons follow with the first click.
void GameMenuScreen::BuildScreen()
{
    ControllerRole* menu = Controller();
    InfoDialog = nullptr;
    InfoText = nullptr;
    StopPreview(false);

    // Read before the type is set at the end: it decides on the wipe and on whether the list
    // slides in.
    const unsigned char previous = menu->GetScreenType();
    BaseScreen::ReleasePicture(Background);
    Background = BaseScreen::LoadPicture("game/gamebkg", 0);
    if (Background) {
        // The wipe draws straight from AllegBmp, so the picture is unpacked first.
        Background->DeCompress();
        if (Background->AllegBmp) Wipes(previous == SCREENTYPE_GAME_MENU ? 9 : 10, Background->AllegBmp, false);
    }

    // A start from the last visit may have left the pulse off.
    PulseOn = 1;
    SetBack(Background);
    if (CreditsSprite) CreditsSprite->Enable(0);
    GameMenuButton::LastGameID = NO_GAME;
    // Zero keeps Idle from pulsing players buttons before a game is chosen.
    ShownPlayers = 0;
    BadgeTime = Now() + 3000;

    ButtonGroup* page = Category < NUM_CATEGORIES ? PageGroup[Category] : nullptr;
    // Goes back to the first page unless OpenOnGame asked to keep the page it found.
    if (ResetPage && page) {
        ButtonGroup* first = FirstPageOf(page);
        if (first && first != page) {
            Park(page, 0);
            PageGroup[Category] = page = first;
        }
    }

    if (SideBar) SideBar->SetCord(0, 0, 0, move_delay);

    Sprite* title = Category < NUM_CATEGORIES ? CategoryTitle[Category] : nullptr;
    if (!EditionIsDunro() || previous == SCREENTYPE_GAME_MENU) {
        if (page) page->SetCord(GAME_LIST_X, GAME_LIST_Y, 10, move_delay);
        if (title) title->SetCord(0, 90, 8, move_delay);
    } else {
        // In this edition list and title slide in from the left, but only when coming from another
        // screen; a rebuild of the menu places them directly.
        if (page) page->Move(-320, GAME_LIST_Y, 10, GAME_LIST_X, GAME_LIST_Y, 10, 2 * move_delay, move_delay, 0);
        if (title) title->Move(-320, 90, 10, 0, 90, 10, move_delay, 0, 0);
        PlayPreWave("boxslide", 1088);
    }
    menu->SetScreenType(SCREENTYPE_GAME_MENU);
}

// Runs the menu's timed work from the world clock: preview frames, the pulse over the players
// buttons, the turning quiz scores and the blinking badges. Each part sets its own next time after
// it has run.
void GameMenuScreen::Idle()
{
    static uint32_t lastFrameAttempt = 0;
    if ((PreviewFlags & PREVIEW_PLAYING) && Now() - lastFrameAttempt >= 10) {
        lastFrameAttempt = Now();
        AdvancePreview();
    }

    if (PulseOn && Passed(PulseTime)) {
        // Each button lights 150 after the one before. Three players with tournament and challenge
        // get 0, 150, 300, 450 and 600, and the next pulse comes 3750 from now, 3000 after the
        // sequence ends.
        int t = 0;
        for (int i = 0; i < ShownPlayers && i < PLAYERS_MOST; ++i) {
            if (PlayerButtons[i]) PlayerButtons[i]->Hilite(150, t);
            t += 150;
        }
        if (TournamentOffered() && PlayerButtons[TOURNAMENT_BUTTON]) {
            PlayerButtons[TOURNAMENT_BUTTON]->Hilite(150, t);
            t += 150;
        }
        if (OptionOn(OptLinkedGames) && PlayerButtons[CHALLENGE_BUTTON]) {
            PlayerButtons[CHALLENGE_BUTTON]->Hilite(150, t);
            t += 150;
        }
        PulseTime = Now() + static_cast<uint32_t>(t) + 3000;
    }

    if (Passed(ScoreTime)) {
        const unsigned char game = Controller()->GetGameID();
        // The score table is left alone while the preview window stands at its place on screen,
        // told by x 302.
        const bool previewShown = PreviewFrame && static_cast<int>(PreviewFrame->X) == 302;
        if ((game == 3 || game == 33) && !previewShown) {
            KGlob.HiScoreCategory = NextQuizCategory(KGlob.HiScoreCategory);
            CreateHighScores(game, SCORES_X, SCORES_Y);
        }
        // Set again for every game, so the test above runs once in five seconds and not on each
        // call.
        ScoreTime = Now() + QUIZ_TURN_MS;
    }

    if (Passed(BadgeTime)) {
        for (int i = 0; i < BadgeCount; ++i) {
            Sprite* b = Badges[i];
            if (!b) continue;
            // Three blinks are queued at once: the second picture at 500, 1500 and 2500, the first
            // one at 1000, 2000 and 3000. The badge thus ends on its normal picture long before
            // the next round at 15,000.
            for (int blink = 0; blink < 3; ++blink) {
                b->SetBmp(BadgeBmp2, 500 + 1000 * blink);
                b->SetBmp(BadgeBmp1, 1000 + 1000 * blink);
            }
        }
        BadgeTime = Now() + 15000;
    }
}

void GameMenuScreen::ClearDialogs()
{
    Doom(InfoDialog);
    InfoDialog = nullptr;
    Doom(InfoText);
    InfoText = nullptr;
    StopPreview(false);
    // The logo and the master picture go back to their places here, so ClearScreen must call this
    // before it parks them.
    if (GameLogo) GameLogo->SetCord(403, 57, 1000, 0);
    if (MasterSprite) MasterSprite->SetCord(347, 26, 2000, 0);
    // The preview bar returns just when the information panel had taken it away.
    if (PreviewBarUnderInfo && PreviewBar) PreviewBar->SetCord(350, 315, 10, 0);
    PreviewBarUnderInfo = false;
}

// Ends a visit: closes the dialogs, parks what was shown, clears the selected game and releases
// the background. Pages, titles and buttons are kept for the next visit.
void GameMenuScreen::ClearScreen()
{
    ClearDialogs();
    HideGameLogo(static_cast<int>(2 * move_delay));
    // The parameter is one byte, so a longer delay is held at 255; 300 would otherwise wrap to 44.
    UnHiliteButtons(static_cast<unsigned char>(move_delay > 255 ? 255 : move_delay));
    if (CreditsSprite) CreditsSprite->Disable(0, false);

    const unsigned long later = 2 * move_delay;
    Park(MasterSprite, later);
    Park(SideBar, later);
    Park(PreviewBar, later);
    if (Category < NUM_CATEGORIES) {
        Park(CategoryTitle[Category], later);
        Park(PageGroup[Category], later);
    }
    Park(PreviewFrame, later);

    Controller()->SetGameID(NO_GAME);
    ClearScores();
    BaseScreen::ReleasePicture(Background);

    for (int i = 0; i < BadgeCount; ++i) {
        Sprite* b = Badges[i];
        if (!b) continue;
        // Blinks still queued by Idle are dropped before the normal picture is set, or they would
        // change it again afterwards.
        if (b->TimedEvents) b->TimedEvents->Clear(LIST_DELETE_ENGINE);
        b->SetBmp(BadgeBmp1, 0);
    }
}
