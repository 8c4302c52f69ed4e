// The roles the screens play for the code above them and for each other.
// The controller, the game runs, the idle step and the other screens reach a
// screen through the screen registry (ScreenAs<Role>(type)) and one of these
// interfaces, never through a screen's header or its fields: a screen can
// change its parts, or be left out of the build, without those callers
// noticing.
#pragma once
#include <cstdint>

class Bitmap;
class ButtonGroup;
class MenuButton;
class Sprite;
class TextDesc;
struct GameData;

// The home screen, which start-up shows first and every module run and idle
// period returns to: what the loop, the idle step and the network poll ask
// of it.
class HomeScreenRole {
public:
    // The category grid and side bars again (the adult-content availability
    // changed).
    virtual void RefreshCategories(bool show) = 0;
    // The linked-play category button; null when the screen has none.
    virtual Sprite* LinkedPlayButton() const = 0;
    // The advert button takes touches only while there are adverts to show.
    virtual void EnableAdvertButton(bool enabled) = 0;
    // The language button, as the operator's option wants it.
    virtual void EnableLanguageButton(bool enabled) = 0;
    // The price texts and both tickers again (prices, texts or the language
    // changed).
    virtual void CreatePricingStrings() = 0;
    virtual void ReloadTickers() = 0;
    // New captions for the language and options buttons, made by `caption`
    // from the UTF-8 texts in `desc` for the buttons the screen has (the
    // options button keeps the caption's picture).
    using CaptionMaker = Sprite* (*)(const char* utf8, const TextDesc& desc, Bitmap** rendered);
    virtual void RelabelButtons(CaptionMaker caption, const char* language, const char* options, const TextDesc& desc)
        = 0;
    virtual void ChangeLanguage() = 0;
    virtual void RefreshSideBars() = 0;
    // The screen's flag byte. While either bit of HOLDS_CHALLENGES is set,
    // the network poll throws incoming challenges away; nothing in the
    // system sets them today, but a pop-up that must not be interrupted may.
    static constexpr unsigned char HOLDS_CHALLENGES = 0x08 | 0x10;
    virtual unsigned char GetFlags() const = 0;
    // The quick-menu lock-out ends on its own once its time is over, and
    // its alarm stops with it.
    virtual void EndQuickopLockout() = 0;
    // Closes the quick-menu code entry (the player went idle).
    virtual void QuickopPopDown() = 0;
    virtual void SetBotScrollText(const char* text) = 0;

    // What the other menus borrow of it: its maker information pop-up; its
    // top ticker, kept running over their own top bar (once per pass); the
    // ticker hidden as they close (strip: its background strip too); the
    // strip drawn again over a background that covered it.
    virtual void OrvelInfoPopUp() = 0;
    virtual void RunTopTicker() = 0;
    virtual void HideTopTicker(bool strip) = 0;
    virtual void RedrawTickerStrip() = 0;
    // Whether the menus offer tournaments; a game's price as its buttons
    // show it (`out` holds PRICE_TEXT_SIZE bytes).
    virtual bool TournamentsOffered() const = 0;
    static constexpr int PRICE_TEXT_SIZE = 64;
    virtual void GamePriceText(char* out, unsigned char game) const = 0;

protected:
    ~HomeScreenRole() = default;
};

// A screen that makes its pictures with words once, when it is loaded,
// makes them again in the language now current: the player changed it by
// the flag, or the idle step put the machine's own back. The front end's
// language change calls it on every screen made so far.
class WordedScreenRole {
public:
    virtual void FollowLanguage() = 0;

protected:
    ~WordedScreenRole() = default;
};

// The game list of a category: what the screen change, the category-game
// jump and the linked-play check ask of it.
class GameListRole {
public:
    // Shows the first game of the category, as a touch on it would.
    virtual void ClickFirst() = 0;
    virtual void RefreshNumPlayers() = 0;
    // Makes the next build show `category` with `game` selected, on the
    // page that holds the game.
    virtual void OpenOnGame(unsigned char category, unsigned char game) = 0;
    // After that build: the selected game's touch again while program code
    // simulates the first click.
    virtual void RepeatFirstClick() = 0;
    // Whether the list has pages for `category`; the category the next build
    // shows.
    virtual bool HasCategory(unsigned char category) const = 0;
    virtual void ShowCategory(unsigned char category) = 0;
    // Selects `game` in the shown category, on the page that holds it.
    virtual void SelectGameInCurrentCategory(unsigned char game) = 0;
    // Whether the next build starts on the category's first page (else it
    // keeps the page of the selected game).
    virtual void ResetPageOnBuild(bool reset) = 0;
    // The pages of one category again (its games or their texts changed).
    virtual void RefreshCategory(unsigned char category) = 0;
    // What the home screen needs of the list before the list's own
    // pictures are loaded: the pictures both share and each game's logo
    // (a game without one gets no button). Loaded once; LoadGraphics loads
    // them too when they are not yet.
    virtual void LoadShared() = 0;
    // Each category's count of the games its pages would hold, without
    // making the pages (the home screen's grid skips empty categories).
    virtual void CountGames() = 0;
    // A game ran: the next touch on a game button is a new one, even on the
    // game touched last.
    virtual void ForgetLastTouch() = 0;
    // Back from a game: the selected game (else the first) touched again as
    // a first click, so its details show as before the game.
    virtual void TouchSelectedAgain() = 0;
    // How many games the pages of `category` hold (the home screen's grid
    // leaves out a category without any).
    virtual int GamesIn(unsigned char category) const = 0;
    // Its jukebox button, which the home screen shows and hides with its own
    // jukebox side bar; null before the list's pictures are loaded.
    virtual Sprite* JukeboxSideButton() const = 0;

protected:
    ~GameListRole() = default;
};

// The game list's panels for one game, which the network games menu shows on
// its own screen: the players buttons, the high-score table, the help text
// and the preview, stopped.
class GamePanelsRole {
public:
    // The players buttons for game `g` at (x, y) (always: placed again even
    // when the count shown is the same); their backdrop sprite.
    virtual void NumPlayerSelect(GameData* g, int always, int x, int y) = 0;
    virtual Sprite* PlayersPanel() const = 0;
    virtual void CreateHighScores(unsigned char game, int x, int y) = 0;
    virtual void ClearScores() = 0;
    // The selected game's help text broken to `width` and fitted to `room`
    // pixels; the caller owns it.
    static constexpr int INFO_TEXT_W = 345;
    virtual Sprite* LoadInfo(int width, int room) = 0;
    virtual void StopPreview(bool show) = 0;

protected:
    ~GamePanelsRole() = default;
};

// The network games menu: the category-game jump opens it on one of its
// games.
class NetGamesRole {
public:
    // Makes the next build select `game` (255: the first content game).
    virtual void OpenOnGame(unsigned char game) = 0;
    // Fills the home screen's side bars with the network games doors while
    // content-pack games are active: the menu's own door, a door per active
    // content game and fillers where a slot is empty. slots: the four
    // content slots, a game number or -1; tournaments: the bars keep the
    // tournament doors' places; leftFree: the jukebox does not hold the left
    // bar. Returns the left bar's upper button (the menu's door) or null when
    // the left bar was left alone.
    virtual MenuButton* FillSideBars(
        ButtonGroup* left, ButtonGroup* right, const int slots[4], bool tournaments, bool leftFree)
        = 0;

protected:
    ~NetGamesRole() = default;
};

// The home screen's jukebox panel: what the jukebox link asks of it.
class JukeboxPanelRole {
public:
    // Shows the volume bar in place of the bottom ticker; true when it was
    // hidden until now (the ticks then show nothing yet).
    virtual bool OpenVolumeBar() = 0;
    // Tick i of 50 is shown when i <= volume / 2.
    virtual void ShowVolumeTicks(int volume) = 0;
    // Hides the volume bar and its ticks and gives the ticker back; nothing
    // when the bar is hidden already.
    virtual void CloseVolumeBar() = 0;
    // Shows or hides the jukebox side bar as the link wants it (hidden with
    // no link); called while the home screen is the current screen.
    virtual void FollowJukeboxSideBar() = 0;
    // Blanks the "New Albums" and "Top Songs" buttons the jukebox offers no
    // list for.
    virtual void BlankJukeboxLists() = 0;

protected:
    ~JukeboxPanelRole() = default;
};

// The two screens that hold the main loop inside themselves rather than take
// their turn as the shown screen: the registry knows them under these types,
// which the controller's ScreenType never takes.
enum : unsigned char {
    SCREENTYPE_THEFT_LOCK = 9,
    SCREENTYPE_ADVERT_SHOW = 10,
};

// The theft-deterrent lock: what the main loop asks of it.
class TheftLockRole {
public:
    // Whether the lock is to run now: armed, with a usable PIN, and its
    // period over (or the clock set back before it began).
    virtual bool LockDue() const = 0;
    // Freezes the shown picture in grey under the lock and returns once the
    // operator's PIN unlocked the machine (the shown screen built again) or
    // a stop request ended the main loop (the machine stays locked).
    virtual void HoldLocked() = 0;

protected:
    ~TheftLockRole() = default;
};

// The advert show a player asks for from the home screen, and the count its
// button and the tournament announcements go by.
class AdvertShowRole {
public:
    // Counts the advert pages and lists the first of them in the
    // controller's AdvertPaths.
    virtual unsigned CountAdverts() = 0;
    // The whole show; it ends with the controller's MF_ADVERTS request
    // cleared.
    virtual void ShowAdverts() = 0;
    // One operator picture on `background`; 1 ends the show, 0 goes on.
    virtual uint32_t ShowOneAdvert(const char* path, unsigned char isJpeg, unsigned long timeoutMs, Sprite* background,
        Sprite* exitFlash, Sprite* nextFlash)
        = 0;

protected:
    ~AdvertShowRole() = default;
};
