// MenuClass: the front end's controller. One object, created on first use,
// owns the current and pending screen, the selected game, the request flags
// that buttons, timers and modules set, the credits display and the lock
// screen. StartMenu is the program's main loop.
//
// Buttons and timers never run a game or switch screens themselves: they
// call SetFlag or ChangeScreens and the loop acts on it later in the pass.
// Flags and GameID are also written by the network poll timer; Flags is
// atomic (SetFlag ORs, ClearFlag ANDs in one step) so that a change of the
// loop never loses a bit the timer set.
#pragma once
#include <atomic>
#include <cstdint>

#include "MenuDefs.h"

class BaseScreen;
class Sprite;

class MenuClass {
public:
    static MenuClass* GetInstance();
    static void DeleteInstance();

    // Request flags (ORed in / cleared under the flags lock).
    void SetFlag(unsigned long bits);
    void ClearFlag(unsigned long bits);
    bool TestFlag(unsigned long bits) const;

    void SetGameID(unsigned char id) { GameID = id; }
    unsigned char GetGameID() const { return GameID; }
    void SetScreenType(unsigned char type) { ScreenType = type; }
    unsigned char GetScreenType() const { return ScreenType; }
    void SetShowCredits(bool on) { ShowCredits = on ? 1 : 0; }
    void SetCatGame(unsigned char game);
    unsigned char FindGameInCategory(unsigned char game);

    // Screen protocol.
    void ChangeScreens(BaseScreen* next);
    void CheckScreenChange();

    // Loads every screen's pictures but the tournament screens', whose
    // loading waits (LoadDueScreens).
    void Initialize();
    // Loads the tournament screens' pictures the start put off: the main menu
    // shows nothing of them. Called once the main menu stands and before
    // anything that may show or ask those screens (a screen change, a game
    // start, the idle screens), as the ranking trees are; the loading
    // pictures are not drawn then, as the menu is on the screen.
    void LoadDueScreens();
    int StartMenu();

    // Steps of the main loop.
    void FindCatGame();
    void CheckTandemix();
    void TakeChallengeRequest();
    void OpenChallengeScreen(unsigned char part, unsigned char game);
    void CheckMelvex();
    void CheckIdle();
    void CheckIOButtons();
    void CheckTheftDeterrent();
    // The lock screen's keypad: revealed, its prompt line, one key, help.
    void TheftDeterrentGetPIN();
    void UpdatePIN(const char* text);
    void TheftPINClick(const char* label);
    void ShowHelp(bool show);
    // Counts the advert pages, and lists the first ADVERT_PATHS of them in
    // AdvertPaths (rendered screens, then the operator's pictures) for the
    // tournament menu's announcement thumbnails.
    unsigned DetermineAdvertCount();
    static constexpr int ADVERT_PATHS = 240;
    static constexpr int ADVERT_PATH_SIZE = 255;
    static char AdvertPaths[ADVERT_PATHS][ADVERT_PATH_SIZE];
    static unsigned char AdvertCount;
    void ShowAdverts();
    // One operator picture of the advert show; 1 ends the show, 0 goes on.
    uint32_t ShowOneAdvert(const char* path, unsigned char isJpeg, unsigned long timeoutMs, Sprite* background,
        Sprite* exitFlash, Sprite* nextFlash);

    // Game runs.
    void RunGame(int number);
    void SetupRun();

    // Credits display, prices, language and the credits screen.
    void RefreshCredits(const char* message, bool redraw);
    void InsertCoins();
    void CheckForCC();
    void ApplyPrice();
    void GetLanguageString(unsigned long language, char* out, unsigned char native);
    void ChangeLanguage();
    void CreditsScreen();

    BaseScreen* CurrentScreen;
    Sprite* LockKeypad;
    Sprite* LockUnlocked;
    Sprite* LockPinButtons[12];
    Sprite* LockHelpButton;
    Sprite* LockHelpOk;
    Sprite* LockHelpInfo;
    Sprite* LockCorners[4];
    Sprite* LockPinText;
    Sprite* CreditsText;
    char PinEntry[9];
    uint8_t ShowCredits;
    uint8_t ScreenType;
    volatile uint8_t GameID;
    uint8_t Locked;
    uint8_t CatGame;
    std::atomic<uint32_t> Flags;
    uint8_t ReplayWon;
    BaseScreen* PendingScreen;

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
    // False (and said) when GameID may not be started now.
    bool StartAllowed() const;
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

// Says (standard error and error log) when the credits text is missing or
// damaged; start-up asks once, the credits screen again.
void CheckCreditsText();

// The network poll, an Allegro timer callback every 1,000 ms.
void Poll_Timer();

// The next game of simulated play (SIM_NUM_PLAYS, SIM_GAME, SIM_RAND read
// from the environment on every call); game and plays carry the count
// between calls, playsPerGame starts at 2.
unsigned char NextSimulatedGame(int& game, int& plays, int& playsPerGame);
