// MainMenuScreen: the player's first screen and the one every module run,
// operator visit and idle period returns to: the category grid, the top and
// bottom bars, the side bars (network games, tournament, jukebox), the
// tickers and the pop-ups. Created and loaded once; built and cleared on
// every visit; between visits everything stays in the world, hidden.
//
// Owns every picture it loads (released through the world), its bars,
// pop-ups, tickers, volume bar and jukebox buttons. The category rows and
// the sparkle are listed by the world and retired with SF_DELETE. Other
// code may show, hide, move or relabel the public buttons and sprites but
// must not delete them; LinkCategoryBtn, LeftBarBtn and the jukebox member
// buttons live inside groups and go with them. RefreshCategories and
// RefreshSideBars replace the rows and bars: never keep those pointers
// across either call.
#pragma once
#include <cstdint>

#include "BaseScreen.h"
#include "SingleScreen.h"
#include "GameAvailability.h"
#include "ScreenRegistry.h"
#include "ScreenRoles.h"
#include "Sprite.h"

class Bitmap;
class Sprite;
class TextDesc;
class ButtonGroup;
class MenuButton;
class MainMenuButton;
class OptionsButton;
class SelLanguageButton;
class MelovendraStdButton;
class MelovendraNewButton;
class MelovendraTopButton;
class CreditsMenuButton;
class AdvertButton;
class QuickopMenuButton;
class GotoGameMenuButton;

class MainMenuScreen : public BaseScreen,
                       public SingleScreen<MainMenuScreen>,
                       public HomeScreenRole,
                       public JukeboxPanelRole {
public:
    void ClearScreen() override;
    void BuildScreen() override;
    void Idle() override;
    void ClearDialogs() override;
    void LoadGraphics() override;

    void RefreshCategories(bool show) override;
    Sprite* LinkedPlayButton() const override;
    void EnableAdvertButton(bool enabled) override;
    void EnableLanguageButton(bool enabled) override;
    void ReloadTickers() override;
    void RelabelButtons(CaptionMaker caption, const char* language, const char* options, const TextDesc& desc) override;
    void EndQuickopLockout() override;
    // The rules behind the grid and the side bars, callable on their own:
    // whether a game is listed by the price and high-score pop-ups now;
    // whether tournaments are offered on the menus (tournaments supported,
    // and not on free play unless the operator allows them there); the
    // active content-pack games of the side bar (slots[i] = game or -1),
    // counted; whether the sparkle may run over grid place (col, row).
    static bool GameListedNow(unsigned char game);
    static bool TournamentsShown();
    static int CountContentSlots(int slots[4]);
    bool SparkleAllowed(int col, int row) const;
    // The wipe that opens the menu after a screen of type `previous`; -1
    // when none plays (the menu was already shown).
    static int EntryWipe(unsigned char previous);
    void RefreshSideBars() override;
    void ChangeLanguage() override;

    unsigned char GetFlags() const override { return static_cast<unsigned char>(Flags & 0xFF); }
    void SetFlag(unsigned char bits) { Flags |= bits; }
    void ClearFlag(unsigned char bits) { Flags &= ~static_cast<uint32_t>(bits); }

    // Pop-ups, price texts, quick-menu code entry and tickers.
    void OptionsPopUp();
    void PricePopUp(bool first);
    void HighScorePopUp(bool first);
    void LanguagePopUp();
    void OrvelInfoPopUp() override;
    void QuickopPopUp();
    void QuickopPopDown() override;
    void CheckQuickop(int digit);
    void ClearQuickop();
    static void QuickopCloseCallBack();
    void CreateLanguageDialog();
    static void CloseLanguageDialog();
    // Places LanguageHilite on a language button: centred, in front of it.
    void MarkLanguage(const Sprite* button);
    // How far the current language's marker is faded (0 solid, 255 gone):
    // the flag or name under it stays readable.
    static constexpr int LANGUAGE_MARK_ALPHA = 150;
    void CreatePricingStrings() override;
    void ClearCurrPriceGame();
    void ClearCurrHighGame();
    // The price text of a game's button; `out` must hold PRICE_TEXT_SIZE bytes.
    // The third argument (a tournament channel) does not change the text.
    // (PRICE_TEXT_SIZE is the role's.)
    static char* GetGamePriceString(char* out, unsigned char game, int channel);
    void GamePriceText(char* out, unsigned char game) const override { GetGamePriceString(out, game, 0); }
    bool TournamentsOffered() const override { return TournamentsShown(); }
    // Games priced at 0 credits are switched off (GameAvailability.h).
    static void DisableUnpricedGames() { ::DisableUnpricedGames(); }
    // Where the next price and high-score rows start in GameList.
    static uint8_t CurrPriceGame;
    static uint8_t CurrHighGame;
    void SetScrollText();
    void SetBotScrollText(const char* text) override;
    void TopScrollText(bool reload = false);
    void RunTopTicker() override { TopScrollText(); }
    void HideTopTicker(bool strip) override;
    void RedrawTickerStrip() override;
    void BottomScrollText(bool reload = false);

    // The jukebox's volume bar, side bar and list buttons.
    bool OpenVolumeBar() override;
    void ShowVolumeTicks(int volume) override;
    void CloseVolumeBar() override;
    void FollowJukeboxSideBar() override;
    void BlankJukeboxLists() override;

    Bitmap* Background;
    OptionsButton* OptionsBtn;
    SelLanguageButton* LanguageBtn;
    Sprite* MainArea;
    MainMenuButton* LinkCategoryBtn;
    MenuButton* LeftBarBtn;
    MelovendraStdButton* JukeboxLeftBtn;
    MelovendraStdButton* JukeboxRightBtn;
    MelovendraNewButton* JukeboxLeftNewBtn;
    MelovendraNewButton* JukeboxRightNewBtn;
    MelovendraTopButton* JukeboxLeftTopBtn;
    MelovendraTopButton* JukeboxRightTopBtn;
    Bitmap* NewSongsBmp;
    Bitmap* TopSongsBmp;
    Bitmap* Filler2Bmp;
    Sprite* LanguageHilite;
    ButtonGroup* LeftBar;
    ButtonGroup* RightBar;
    uint8_t QuickopFailures;
    uint32_t QuickopLockUntil;
    Sprite* CreditsLabel;
    CreditsMenuButton* CreditsBtn;
    Sprite* AdvertLabel;
    AdvertButton* AdvertBtn;
    Sprite* HighScoreLabel;
    Sprite* PriceLabel;
    Sprite* QuickopLabel;
    Sprite* TopTicker;
    Sprite* AlphaBar;
    Sprite* BottomTicker;
    Sprite* VolumeBar;
    Sprite* VolumeTicks[50];
    Bitmap* VolumeBarBmp;
    Bitmap* VolumeTickBmp;
    Bitmap* SidesBmp;
    int32_t QuickopEntry;
    int32_t QuickopPlace;
    Bitmap* OptButtonBmp;
    Bitmap* OptButtonLitBmp;
    Bitmap* StarBmp;
    Bitmap* HighScoreRowBmp;
    Bitmap* PriceRowBmp;
    Bitmap* WindowBmp;
    Bitmap* Window2Bmp;
    QuickopMenuButton* QuickopMenuBtn;
    Sprite* QuickopTitle;
    uint8_t CategoryCount;
    uint8_t GameList[255];
    uint8_t GameCount;
    uint32_t Flags;
    ButtonGroup* CategoryRows[3];
    ButtonGroup* TopBar;
    ButtonGroup* BottomBar;
    ButtonGroup* OptionsDialog;
    ButtonGroup* HighScoreDialog;
    ButtonGroup* PriceDialog;
    ButtonGroup* QuickopDialog;
    ButtonGroup* LanguageDialog;
    ButtonGroup* MakerInfoDialog;
    GotoGameMenuButton* HighScoreRows[8];
    GotoGameMenuButton* PriceRows[10];
    Sprite* CoinPriceTexts[6];
    Sprite* Sparkle;
    Bitmap* SparkleBmp;
    uint32_t NextSparkle;
    // What the operator reads while the machine has no game to offer.
    Sprite* NoGameNotice = nullptr;

private:
    // Says once per visit that the menu stands: a whole frame has been drawn
    // since BuildScreen with nothing of it still moving. Idle runs once per
    // menu pass, after the pass's frame, which is the watch's frame step.
    void ReportStandingOnce();
    ScreenStands Standing;
    // The same for a pop-up of the menu ("options", "quickop"): it stands
    // once a whole frame has been drawn after the touch that opened it and
    // nothing of it waits to be shown or to take touches; closed before
    // that, it is not reported.
    void PopUpOpened(const char* name, Sprite* dialog);
    void ReportPopUpOnce();
    ScreenStands PopUpStands;
    Sprite* PopUpDialog = nullptr;

    void ShowNoGameNotice();
    void BuildPopUps();
    void BuildOptionsDialog();
    void BuildQuickopDialog();
    void BuildHighScoreDialog();
    void BuildPriceDialog();
    void BuildOptionButtons();
    void BuildMakerInfoDialog();
    MainMenuScreen();
    ~MainMenuScreen() override;
    friend class SingleScreen<MainMenuScreen>;
};
