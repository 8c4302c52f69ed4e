// MenuClass: the front end's controller. One object, created on first use,
// owns the current and pending screen, the selected game, the request flags
// that buttons, timers and modules set and the credits display. StartMenu is
// the program's main loop.
//
// Buttons and timers never run a game or switch screens themselves: they
// call SetFlag or ChangeScreens and the loop acts on it later in the pass.
// The widgets see it as their ScreenHost and the screens through its
// ControllerRole (the request flags, the screen shown, the selected game
// live there); only app/ names MenuClass.
#pragma once
#include <cstdint>

#include "ControllerRole.h"
#include "MenuDefs.h"

class BaseScreen;
class Bitmap;
class Colour;
class Sprite;

class MenuClass final : public ControllerRole {
public:
    static MenuClass* GetInstance();
    static void DeleteInstance();

    void SetCatGame(unsigned char game) override;
    unsigned char FindGameInCategory(unsigned char game);

    // Screen protocol.
    void ChangeScreens(BaseScreen* next) override;
    void LeaveTournamentScreens() override;
    void RenewTournamentLogin() override;
    void CheckScreenChange();

    // Loads the main menu's pictures and what it shares with the game list;
    // the other screens' loading waits (LoadDueScreens).
    void Initialize();
    // Loads the pictures of the screens the start put off (the game list with
    // its pages, the network games, the challenge and the tournament
    // screens): the main menu shows nothing of them. Called once the main menu stands and before
    // anything that may show or ask those screens (a screen change, a game
    // start, the idle screens), as the ranking trees are; the loading
    // pictures are not drawn then, as the menu is on the screen.
    void LoadDueScreens() override;
    // The same a piece each pass of the main loop (LoadDueScreensStep), so
    // that no pass holds the menu long; the text fits are kept after the last.
    void LoadDueScreensStepwise() override;
    void LoadDueScreensStep();
    // Whether the game list and the screens beside it still wait.
    static bool ListScreensDue();
    // One piece of the put-off loading; false when nothing was due.
    bool LoadDuePiece();
    void LoadingStepDone();
    int StartMenu();

    // Steps of the main loop.
    void FindCatGame();
    // The network poll, once its timer has marked a second (Poll_Timer):
    // challenges thrown away where none may come, the link's count, a
    // challenge heard, or the link rebuilt when its socket failed.
    void PollNetwork();
    void CheckTandemix();
    void TakeChallengeRequest();
    void OpenChallengeScreen(unsigned char part, unsigned char game);
    void CheckMelvex() override;
    void CheckIdle();
    void CheckIOButtons();
    // The theft lock and the advert show are screens of their own, reached
    // through the registry; these hand over to them (without them there is
    // nothing to lock and no advert to count or show).
    void CheckTheftDeterrent();
    unsigned DetermineAdvertCount() override;
    void ShowAdverts();
    // One operator picture of the advert show; 1 ends the show, 0 goes on.
    uint32_t ShowOneAdvert(const char* path, unsigned char isJpeg, unsigned long timeoutMs, Sprite* background,
        Sprite* exitFlash, Sprite* nextFlash);

    // Game runs.
    void RunGame(int number);
    void SetupRun();
    // The start of a game whose module cannot run, refused before anything
    // is charged or counted: a tournament play's launch is dropped, a linked
    // game's challenge ends and the game menu comes back as after a linked
    // game, and the player is told on the page (GameOutOfOrder).
    void RefuseUnrunnableGame();

    // Credits display, prices, language and the credits screen.
    void RefreshCredits(const char* message, bool redraw) override;
    void InsertCoins() override;
    // The out-of-order notice of a game that cannot run, flashed beside the
    // credits as the coin prompt is.
    void GameOutOfOrder();
    void CheckForCC();
    void ApplyPrice();
    void GetLanguageString(unsigned long language, char* out, unsigned char native) override;
    void ChangeLanguage() override;
    void CreditsScreen();

    Sprite* CreditsText;
    uint8_t CatGame;
    uint8_t ReplayWon;

    // The service key of the current pass (0 = none) and whether a shift key
    // was held when it was read; CheckIOButtons and the jukebox check act on
    // it. Letters are lower-cased ("'s' with shift" is PassKey 's' and
    // PassShift true, whatever the key map made of it).
    uint8_t PassKey;
    bool PassShift;

    // One pass of the main loop; false when it ended the loop at once (ESC).
    bool RunPass();
    // Its key steps: read the pass's service key, then act on 'x', 'h', 'm'
    // and ESC (false: ESC, the loop ends at once).
    void ReadPassKey();
    bool ServiceKeys();

private:
    // A short message flashed beside the credits for 800 ms: over the coin
    // picture (the coin prompt) or over a plain plate of its own.
    void FlashMessage(const char* message, bool coinPicture);
    void FlashRefusal(const char* message, bool coinPicture);
    // False (and said) when GameID may not be started now.
    bool StartAllowed() const;
    bool GameMayBegin() const;
    bool GameModuleChecked();
    void StartRequestedGame();
    void ChooseTournamentGame();
    void SimulatedPlay();

    // Simulated play: the game being played and its plays so far.
    int SimGame;
    int SimPlays;
    int SimPlaysPerGame;

    MenuClass();
    ~MenuClass();
    static MenuClass* Instance;
};

// The credits display's picture of one line of marked-up text (in the code
// page of the current language), 100 x 12, in the given colour; the caller
// owns the bitmap. Null without the text engine.
Bitmap* RenderCreditsStrip(const char* text, const Colour& colour);

// Says (standard error and error log) when the credits text is missing or
// damaged; start-up asks once, the credits screen again.
void CheckCreditsText();

// The network poll's timer, an Allegro timer callback every 1,000 ms: it
// marks the poll due and touches nothing else (MenuClass::PollNetwork).
void Poll_Timer();

// The next game of simulated play (SIM_NUM_PLAYS, SIM_GAME, SIM_RAND read
// from the environment on every call); game and plays carry the count
// between calls, playsPerGame starts at 2.
unsigned char NextSimulatedGame(int& game, int& plays, int& playsPerGame);
