// The roles the screens play for the code above them. The controller, the
// game runs and the idle step reach a screen through the screen registry
// (ScreenAs<Role>(type)) and one of these interfaces, never through a
// screen's header or its fields: a screen can change its parts, or be left
// out of the build, without those callers noticing.
#pragma once

class Bitmap;
class Sprite;
class TextDesc;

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
    // The screen's flag byte; 0x08 and 0x10 hold back challenges.
    virtual unsigned char GetFlags() const = 0;
    // The quick-menu lock-out ends on its own once its time is over, and
    // its alarm stops with it.
    virtual void EndQuickopLockout() = 0;
    // Closes the quick-menu code entry (the player went idle).
    virtual void QuickopPopDown() = 0;
    virtual void SetBotScrollText(const char* text) = 0;

protected:
    ~HomeScreenRole() = default;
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

protected:
    ~GameListRole() = default;
};

// The network games menu: the category-game jump opens it on one of its
// games.
class NetGamesRole {
public:
    // Makes the next build select `game` (255: the first content game).
    virtual void OpenOnGame(unsigned char game) = 0;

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
