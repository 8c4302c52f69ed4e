// The menu controller: flags, screen changes, the main loop and its own
// steps (service keys, game start, simulated play, category-game jump,
// linked-play check) and the network poll.
#include "MenuClass.h"
#include "RalvoButtons.h"

#include <allegro.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "Bitmap.h"
#include "BaseScreen.h"
#include "Calibration.h"
#include "Categories.h"
#include "ChallengeLink.h"
#include "CreditsDisplay.h"
#include "Credits.h"
#include "DownloadableContent.h"
#include "GameAvailability.h"
#include "HiScore.h"
#include "Graphics.h"
#include "IdleTimer.h"
#include "MenuFrames.h"
#include "Modules.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "StopRequest.h"
#include "TextBitmaps.h"
#include "TextDesc.h"
#include "TextFitCache.h"
#include "TextSystem.h"
#include "TouchInput.h"
#include "TournamentLink.h"
#include "World.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"
#include "skylane.h"
#include "wirekit.h"

MenuClass* MenuClass::Instance = nullptr;

namespace {
// The tournament screens' pictures wait to be loaded (LoadDueScreens).
bool g_tournamentScreensDue = false;
// So do those of the screens the main menu leads to (the game list, the
// network games, the challenge screens), and the game list's pages.
bool g_listScreensDue = false;
// The put-off loading goes a piece at a time: the four screens, then the game
// list's pages, then the tournament menu and its login.
int g_duePiece = 0;
// Set once the main menu stands: the main loop loads a piece each pass and,
// after the last, keeps the text fits with the menu's.
bool g_loadingStepwise = false;
// The screens the main menu does not show, loaded once it stands.
const struct {
    unsigned char Type;
    unsigned char Part;
} kDueScreens[] = {
    {SCREENTYPE_GAME_MENU, 0},
    {SCREENTYPE_NET_MENU, 0},
    {SCREENTYPE_LINK, 0},
    {SCREENTYPE_LINK, 1},
};
// The widgets and the screens find the controller as their host.
const ScreenHostProvider kHost([]() -> ScreenHost* { return MenuClass::GetInstance(); });

// The theft lock and the advert show; null when not part of the build.
TheftLockRole* TheftLock()
{
    return ScreenAs<TheftLockRole>(SCREENTYPE_THEFT_LOCK);
}

AdvertShowRole* AdvertShow()
{
    return ScreenAs<AdvertShowRole>(SCREENTYPE_ADVERT_SHOW);
}
} // namespace

MenuClass* MenuClass::GetInstance()
{
    if (Instance == nullptr) Instance = new MenuClass();
    return Instance;
}

void MenuClass::DeleteInstance()
{
    delete Instance;
    Instance = nullptr;
}

MenuClass::MenuClass()
    : CreditsText(nullptr), CatGame(NO_GAME), ReplayWon(0), PassKey(0), PassShift(false), SimGame(0), SimPlays(0),
      SimPlaysPerGame(2)
{
    GameID = NO_GAME;
    KGlob.NumPlayers = 0;
}

MenuClass::~MenuClass()
{
    // The insert picture may still be fading; the world deletes it on its
    // next frame.
    if (CreditsText != nullptr) CreditsText->Flags |= SF_DELETE;
    CreditsText = nullptr;
    if (CreditsSprite != nullptr) {
        Bitmap* bmp = CreditsSprite->Bmp;
        const bool owned = (CreditsSprite->Flags & SF_OWNBMP) != 0;
        delete CreditsSprite;
        if (!owned) delete bmp;
        CreditsSprite = nullptr;
    }
}

void MenuClass::LeaveTournamentScreens()
{
    MenuButtonParts::LeaveTournamentScreens();
}

void MenuClass::RenewTournamentLogin()
{
    MenuButtonParts::RenewTournamentLogin();
}

void MenuClass::SetCatGame(unsigned char game)
{
    CatGame = game;
    SetFlag(MF_FIND_CAT_GAME);
}

unsigned char MenuClass::FindGameInCategory(unsigned char game)
{
    // Empty slots hold 255 too; only a real game can be found.
    if (game >= MAX_GAMES) return NO_CATEGORY;
    if (NVRAMData.Games[game].Status == 0) return NO_CATEGORY;
    for (unsigned char cat = CAT_ACTION; cat <= CAT_LINKED; ++cat)
        for (int slot = 0; slot < CATEGORY_SLOTS; ++slot)
            if (KGlob.CategoryGames[cat][slot] == game) return cat;
    for (int slot = 0; slot < CATEGORY_SLOTS; ++slot)
        if (KGlob.CategoryGames[CAT_CONTENT][slot] == game) return CAT_CONTENT;
    return NO_CATEGORY;
}

// ---------------------------------------------------------------------------
// Screen protocol

void MenuClass::ChangeScreens(BaseScreen* next)
{
    Sprite::ClicksEnabled = 0;
    if (next != nullptr) PendingScreen = next;
}

namespace {
const int kScreenPieces = static_cast<int>(sizeof kDueScreens / sizeof kDueScreens[0]);
// The game list's pages are made in one piece: until it is done the list
// counts as waiting (ListScreensDue), and its pages are all made or none.
const int kListPieces = kScreenPieces + 1;
const int kPieces = kListPieces + 2;

void LoadPiece(int n)
{
    void (*shown)(const char*, int, int) = LoaderShow;
    LoaderShow = nullptr;
    // The pages and the screens leave the text engine's description as
    // the main menu had it.
    std::unique_ptr<TextDesc> desc;
    if (textSystem != nullptr) desc.reset(new TextDesc(textSystem->GetCurrentTextDescription()));
    if (n < kScreenPieces) {
        if (BaseScreen* screen = ScreenOf(kDueScreens[n].Type, kDueScreens[n].Part)) screen->LoadGraphics();
    } else if (n < kListPieces) {
        if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU))
            for (int i = 0; i < CAT_STANDARD_COUNT; ++i) games->RefreshCategory(KGlob.CategoryOrder[i]);
    } else if (BaseScreen* screen = ScreenOf(n == kListPieces ? SCREENTYPE_TOURN_MENU : SCREENTYPE_TOURN_LOGIN)) {
        screen->LoadGraphics();
    }
    if (textSystem != nullptr && desc) textSystem->SetTextDescription(*desc);
    LoaderShow = shown;
}

// The tournament screens show nothing of the game list or the screens
// beside it: a tap on the tournament door waits only for their own pictures
// (and the trees), the rest keeps coming a piece each pass.
bool ForTournament(const BaseScreen* next)
{
    return next != nullptr && (next == ScreenOf(SCREENTYPE_TOURN_MENU) || next == ScreenOf(SCREENTYPE_TOURN_LOGIN));
}

void LoadDueTournamentScreens()
{
    if (!g_tournamentScreensDue) return;
    for (int n = g_duePiece > kListPieces ? g_duePiece : kListPieces; n < kPieces; ++n) LoadPiece(n);
    g_tournamentScreensDue = false;
}

// A tap can come while what the start put off is still being made: the
// remaining screens and, on a large league, the ranking trees, which take
// seconds. Before the screen change waits for them the player sees that the
// tap was taken: the touch's own frame drew the button pressed, and one more
// frame adds the loading sign in the middle of the screen, clear of the side
// bars' doors. No frame is played while the change waits, so the pressed
// button and the sign stand together until the old screen is cleared.
Sprite* ShowWaitSign(const BaseScreen* next)
{
    Sprite* sign = nullptr;
    if (KGlob.World != nullptr)
        if (Bitmap* picture = KGlob.World->LoadBmp(const_cast<char*>("main/miniloading"), 1, 1.0f)) {
            sign = new Sprite(picture, SF_ONSCREEN | SF_OWNBMP);
            sign->SetCord(320 - picture->Width / 2, 240 - picture->Height / 2, 30000, 0);
        }
    PlayMenuFrames(1);
    const char* name = ScreenName(next);
    ProgramReport("wait shown for %s", name != nullptr ? name : "unknown");
    return sign;
}

} // namespace

void MenuClass::CheckScreenChange()
{
    // Screens and ranking trees put off at start-up are made before any
    // screen that may show them (a touch can come before the main menu stood).
    // A tournament screen waits only for its own pictures.
    Sprite* sign = nullptr;
    const bool tournament = ForTournament(PendingScreen);
    const bool screensDue = g_tournamentScreensDue || (g_listScreensDue && !tournament);
    if (screensDue || NT_RankingTreesPending()) sign = ShowWaitSign(PendingScreen);
    // Trees still only due (a touch before the main menu stood) are made in
    // their thread while the screens load here.
    NT_StartDueRankingTrees();
    if (tournament)
        LoadDueTournamentScreens();
    else
        LoadDueScreens();
    NT_BuildDueRankingTrees();
    if (sign != nullptr) sign->Flags |= SF_DELETE;
    const bool dunro = EditionIsDunro();
    Sprite::ClicksEnabled = 0;
    if (CurrentScreen != nullptr) {
        CurrentScreen->ClearScreen();
        PlayMenuFrames(dunro ? 6 : 3);
    }
    if (KGlob.World != nullptr) KGlob.World->ClearScreen();
    CurrentScreen = PendingScreen;
    PendingScreen = nullptr;
    if (CurrentScreen != nullptr) CurrentScreen->BuildScreen();
    ScreenBuilt(CurrentScreen);
    PlayMenuFrames(dunro ? 12 : 3);
    if (ScreenType == SCREENTYPE_GAME_MENU && GameID == NO_GAME)
        if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU)) games->ClickFirst();
    ResetTimer();
    TouchReadersMeet();
    Sprite::ClicksEnabled = 1;
    ScreenStandsCheck();
}

// ---------------------------------------------------------------------------
// The theft lock and the advert show hold the loop in their own frames.

void MenuClass::CheckTheftDeterrent()
{
    if (TheftLockRole* lock = TheftLock()) lock->HoldLocked();
}

unsigned MenuClass::DetermineAdvertCount()
{
    AdvertShowRole* show = AdvertShow();
    return show != nullptr ? show->CountAdverts() : 0;
}

void MenuClass::ShowAdverts()
{
    if (AdvertShowRole* show = AdvertShow())
        show->ShowAdverts();
    else
        ClearFlag(MF_ADVERTS);
}

uint32_t MenuClass::ShowOneAdvert(const char* path, unsigned char isJpeg, unsigned long timeoutMs, Sprite* background,
    Sprite* exitFlash, Sprite* nextFlash)
{
    AdvertShowRole* show = AdvertShow();
    return show != nullptr ? show->ShowOneAdvert(path, isJpeg, timeoutMs, background, exitFlash, nextFlash) : 1;
}

// ---------------------------------------------------------------------------
// Set-up and the main loop

void MenuClass::Initialize()
{
    move_delay = EditionIsDunro() ? 100 : 0;
    MenuBmp = new Bitmap(0, 0, 0, nullptr, 16);
    MenuBmpWhite = new Bitmap(0, 0, 0, nullptr, 16);

    Bitmap* insert = KGlob.World != nullptr ? KGlob.World->LoadBmp(const_cast<char*>("insert"), 1, 1.0f) : nullptr;
    CreditsText = new Sprite(insert, SF_ONSCREEN | SF_OWNBMP);
    CreditsText->SetCord(305, 157, 20000, 0);
    CreditsText->Disable(0, false);

    // The main menu loads its pictures now, after what it shares with the
    // game list; every other screen waits until the menu stands
    // (LoadDueScreens), the tournament screens only where tournaments are
    // supported.
    if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU)) games->LoadShared();
    if (BaseScreen* main = ScreenOf(SCREENTYPE_MAIN_MENU)) main->LoadGraphics();
    const bool tournaments = NTournSupported(0) != 0;
    g_listScreensDue = true;
    g_tournamentScreensDue = tournaments;
    g_duePiece = 0;
    HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    if (DetermineAdvertCount() == 0 && home != nullptr) home->EnableAdvertButton(false);

    CurrentScreen = ScreenOf(SCREENTYPE_MAIN_MENU);
    PendingScreen = nullptr;
    ChangeLanguage();
}

bool MenuClass::ListScreensDue()
{
    return g_listScreensDue;
}

bool MenuClass::LoadDuePiece()
{
    for (; g_duePiece < kPieces; ++g_duePiece) {
        const int n = g_duePiece;
        if (n < kListPieces ? !g_listScreensDue : !g_tournamentScreensDue) continue;
        LoadPiece(n);
        if (n == kListPieces - 1) g_listScreensDue = false;
        if (n == kPieces - 1) g_tournamentScreensDue = false;
        ++g_duePiece;
        return true;
    }
    g_listScreensDue = g_tournamentScreensDue = false;
    return false;
}

void MenuClass::LoadDueScreens()
{
    while (LoadDuePiece()) { }
    LoadingStepDone();
}

void MenuClass::LoadDueScreensStepwise()
{
    g_loadingStepwise = true;
}

void MenuClass::LoadDueScreensStep()
{
    if (g_loadingStepwise && !LoadDuePiece()) LoadingStepDone();
}

void MenuClass::LoadingStepDone()
{
    if (!g_loadingStepwise) return;
    g_loadingStepwise = false;
    SaveTextFitCache();
}

int MenuClass::StartMenu()
{
    KGlob.System.FlushKB();
    // A first-start calibration that never finished is still due.
    if (TouchCalibrationDue()) KGlob.CalibrateOnStart = 1;
    ResetTimer();
    if (timer_driver != nullptr) install_int(Poll_Timer, 1000);
    Sprite::ClicksEnabled = 1;
    KGlob.MenuStarted = 1;
    SimGame = 0;
    SimPlays = 0;
    SimPlaysPerGame = 2;

    while (MenuRunning != 0) {
        if (!RunPass()) break;
    }
    // ESC leaves its pass before the save step: a coin credited in that
    // pass reaches the file here.
    KGlob.NVRAMDirty = 0;
    PutNVRAM();

    if (CurrentScreen != nullptr) CurrentScreen->ClearScreen();
    PlayMenuFrames(6);
    return 1;
}

bool MenuClass::RunPass()
{
    // One world frame, then the pass's key and the category-game jump it
    // may have asked for; ESC among the service keys ends the loop here.
    PlayMenuFrames(1);
    ScreenStandsCheck();
    // What the start put off once the main menu stood: a piece of the screens
    // each pass, and the ranking trees when their thread has made them. A
    // touch of this frame that asked for another screen is answered first:
    // the screen change shows the wait sign and then loads what is left.
    if (PendingScreen == nullptr) LoadDueScreensStep();
    NT_TakeReadyRankingTrees();
    ReadPassKey();
    if (TestFlag(MF_FIND_CAT_GAME)) FindCatGame();
    if (!ServiceKeys()) return false;

    // The lock screen holds the loop once the theft-deterrent time is up.
    if (TheftLockRole* lock = TheftLock())
        if (lock->LockDue()) CheckTheftDeterrent();
    // A stop request ended the lock: nothing else may run on a locked machine.
    if (MenuRunning == 0) return true;

    // The network poll when its second is up, then linked play, the jukebox,
    // idle handling and the operator's entries.
    PollNetwork();
    CheckTandemix();
    if (s_MelvexIface != nullptr) CheckMelvex();
    CheckIdle();
    CheckIOButtons();
    // A stop request came while the attract module or the operator menus
    // held the loop: the rest of the pass would only build screens.
    if (MenuRunning == 0) return true;
    // Adult-content availability changed: the main menu's grid follows.
    if (CheckSexTimer())
        if (HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU)) home->RefreshCategories(false);
    if (TestFlag(MF_CREDITS_SCREEN)) CreditsScreen();
    if (KGlob.SimulatedInput) SimulatedPlay();

    // A requested game start, else a tournament game's choice of slot.
    if (TestFlag(MF_START_GAME) || TestFlag(MF_TOURN_GAME)) {
        LoadDueScreens();
        NT_BuildDueRankingTrees();
    }
    if (TestFlag(MF_START_GAME)) {
        StartRequestedGame();
        ClearFlag(MF_START_GAME);
    } else if (TestFlag(MF_TOURN_GAME)) {
        ChooseTournamentGame();
        ClearFlag(MF_TOURN_GAME);
    }

    // Card payment, the requested screen change, the current screen's own
    // step, the credits display when the count changed, and at most one
    // settings save however many changes marked the image dirty.
    CheckForCC();
    if (PendingScreen != nullptr) CheckScreenChange();
    if (CurrentScreen != nullptr) CurrentScreen->Idle();
    RefreshCredits(nullptr, false);
    if (KGlob.NVRAMDirty == 1) {
        KGlob.NVRAMDirty = 0;
        PutNVRAM();
    }
    return true;
}

void MenuClass::ReadPassKey()
{
    PassKey = 0;
    PassShift = false;
    if (ScreenType == SCREENTYPE_TOURN_LOGIN) {
        // Typed characters belong to the login prompt; only ESC still
        // serves as a service key there.
        if (keypressed()) {
            const int c = readkey() & 0xFF;
            IdleTime = 0;
            if (c == 27) {
                PassKey = 27;
            } else if (c != 0) {
                if (TournamentLoginRole* login = ScreenAs<TournamentLoginRole>(SCREENTYPE_TOURN_LOGIN))
                    login->KeyHit(static_cast<char>(std::toupper(c)), false);
            }
        }
        return;
    }
    KGlob.System.CheckKey();
    const uint8_t c = KGlob.System.LastKey;
    if (c == 0 || c == 0xFF) return;
    PassShift = key[KEY_LSHIFT] || key[KEY_RSHIFT];
    PassKey = static_cast<uint8_t>(std::tolower(c));
}

bool MenuClass::ServiceKeys()
{
    if (PassKey == 'x') {
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("xterm", "xterm", static_cast<char*>(nullptr));
            // No terminal: this copy must never run a second menu loop.
            _exit(127);
        }
        if (pid < 0) std::printf("fork failed\n");
        MenuRunning = 0;
    } else if (PassKey == 'h') {
        PlrScore[0] = 99999;
        KGlob.NumPlayers = 1;
        KGlob.CurrentGame = 0;
        HiScore(0);
    }
    if (PassKey == 'm') {
        KGlob.MouseVisible = 1;
        ShowPointer();
    }
    if (PassKey == 27) {
        CreateExitMarker();
        MenuRunning = 0;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Game start, tournament choice, simulated play

// Whatever screen asked (the players buttons, a tournament's play button, a
// challenge), a game that is switched off is not started: not for credits,
// not under free play, not for a tournament.
bool MenuClass::StartAllowed() const
{
    if (GameAvailable(GameID)) return true;
    std::printf("MenuClass: game %d is not available; not started\n", GameID);
    return false;
}

// Whether a game may still begin: a machine asked to stop starts none, and
// charges nothing for one (the request may come at any step of the start,
// while the module is loaded to be checked most of all).
bool MenuClass::GameMayBegin() const
{
    if (!StopRequest::Pending()) return true;
    std::printf("MenuClass: asked to stop; game %d not started\n", GameID);
    return false;
}

// Whether the game's module can run, said to the player when not; false
// also when the machine was asked to stop meanwhile (which the player is
// not told: the machine ends).
bool MenuClass::GameModuleChecked()
{
    if (!GameMayBegin()) return false;
    const bool runnable = GameModuleRunnable(GameID);
    if (!GameMayBegin()) return false;
    if (!runnable) RefuseUnrunnableGame();
    return runnable;
}

void MenuClass::StartRequestedGame()
{
    if (KGlob.SimulatedInput) {
        if (GameMayBegin()) SetupRun();
        return;
    }

    // Every start below is charged as its module is about to be loaded (in
    // ExecuteModule, after the frames and wipe of SetupRun): a stop request
    // before then leaves the play uncharged.
    if (KGlob.TournamentGame) {
        // The game comes from the slot the tournament menu shows.
        if (TournamentMenuRole* tourn = ScreenAs<TournamentMenuRole>(SCREENTYPE_TOURN_MENU))
            if (NT_GameSetting* slot = tourn->CurrentEvent())
                if (slot->Game != NT_NO_GAME) GameID = slot->Game;
        if (!StartAllowed()) return;
        if (!GameModuleChecked()) return;
        const uint8_t cost = NT_GetGameCost(tourn_channel);
        if (NVRAMData.Options[OptFreePlay] == 0 && cost > NVRAMData.Credits) {
            InsertCoins();
            return;
        }
        const uint8_t game = GameID;
        const uint8_t channel = tourn_channel;
        ChargeGameAsItStarts(NVRAMData.Options[OptFreePlay] ? 0 : cost, [cost, game, channel]() {
            NT_IncrementPlays(channel);
            UseCredits(cost, game);
        });
        SetupRun();
        return;
    }
    if (!StartAllowed()) return;
    // A game whose module cannot run takes no money and counts no play; the
    // player hears why instead of being asked for coins.
    if (!GameModuleChecked()) return;
    const uint8_t cost = static_cast<uint8_t>(GetGameCost(GameID) * KGlob.NumPlayers);
    if (!GameCostValidate(KGlob.NumPlayers, GameID)) {
        InsertCoins();
        return;
    }
    PlayPreWave("players", 64);
    const uint8_t game = GameID;
    const uint8_t players = KGlob.NumPlayers;
    ChargeGameAsItStarts(NVRAMData.Options[OptFreePlay] ? 0 : cost, [cost, game, players]() {
        UseCredits(cost, game);
        if (KGlob.DDC != nullptr && KGlob.DDC->IsDDCGame(game)) KGlob.DDC->IncrementDDCPlays(game, players);
    });
    SetupRun();
}

void MenuClass::ChooseTournamentGame()
{
    const unsigned char n = NT_TotalCurRunningGame();
    PlayMenuFrames(6);
    Sprite::ClicksEnabled = 1;
    if (!StartAllowed()) return;
    std::printf("MenuClass::StartMenu() - Rallyvanta Game! Num tourns %d, Game %d\n", n, GameID);
    for (unsigned char i = 0; i < n && i < NT_SLOTS; ++i) {
        if (NT_Info[i].Game != GameID) continue;
        tourn_channel = i;
        if (TournamentMenuRole* tourn = ScreenAs<TournamentMenuRole>(SCREENTYPE_TOURN_MENU))
            tourn->SetCurrentEvent(&NT_Info[i]);
        if (BaseScreen* login = ScreenOf(SCREENTYPE_TOURN_LOGIN)) ChangeScreens(login);
        break;
    }
}

unsigned char NextSimulatedGame(int& game, int& plays, int& playsPerGame)
{
    if (const char* v = std::getenv("SIM_NUM_PLAYS")) playsPerGame = std::atoi(v);
    if (++plays >= playsPerGame) {
        ++game;
        if (game == 34) ++game;
        plays = 0;
    }
    if (game > 99) game = 0;
    // A number from the environment picks a module; one outside the game
    // table would index past it, so it is not taken.
    if (const char* v = std::getenv("SIM_GAME")) {
        const int g = std::atoi(v);
        if (g >= 0 && g <= 100)
            game = g;
        else
            std::fprintf(stderr, "SIM_GAME %s is not a game number (0-100); ignored\n", v);
    }
    if (std::getenv("SIM_RAND") != nullptr) game = Random(101);
    return static_cast<unsigned char>(game);
}

void MenuClass::SimulatedPlay()
{
    const unsigned char game = NextSimulatedGame(SimGame, SimPlays, SimPlaysPerGame);
    SetFlag(MF_START_GAME);
    GameID = game;
    KGlob.NumPlayers = 1;
}

// ---------------------------------------------------------------------------
// Category-game jump and linked play

void MenuClass::FindCatGame()
{
    ClearFlag(MF_FIND_CAT_GAME);
    if (CatGame == NO_GAME) return;
    const unsigned char c = FindGameInCategory(CatGame);
    if (c == NO_CATEGORY) return;
    if (c != CAT_CONTENT) {
        const bool dunro = EditionIsDunro();
        BaseScreen* gameMenu = ScreenOf(SCREENTYPE_GAME_MENU);
        GameListRole* games = dynamic_cast<GameListRole*>(gameMenu);
        if (games != nullptr) {
            if (CurrentScreen != nullptr) CurrentScreen->ClearScreen();
            PlayMenuFrames(dunro ? 6 : 3);
            CurrentScreen = gameMenu;
            games->OpenOnGame(c, CatGame);
            gameMenu->BuildScreen();
            ScreenBuilt(gameMenu);
            SetScreenType(SCREENTYPE_GAME_MENU);
            PlayMenuFrames(dunro ? 12 : 6);
            Sprite::ClicksEnabled = 1;
            ScreenStandsCheck();
            games->RepeatFirstClick();
        }
    } else {
        if (KGlob.DDC != nullptr && !(KGlob.DDC->IsDDCGame(CatGame) && KGlob.DDC->DDCGameActive(CatGame, nullptr)))
            return;
        if (NetGamesRole* net = ScreenAs<NetGamesRole>(SCREENTYPE_NET_MENU)) {
            net->OpenOnGame(CatGame);
            ChangeScreens(ScreenOf(SCREENTYPE_NET_MENU));
        }
    }
    CatGame = NO_GAME;
}

// The challenger's (part 0) or the challenged machine's (part 1) screen, on
// the game of the challenge.
void MenuClass::OpenChallengeScreen(unsigned char part, unsigned char game)
{
    BaseScreen* screen = ScreenOf(SCREENTYPE_LINK, part);
    if (ChallengeScreenRole* challenge = dynamic_cast<ChallengeScreenRole*>(screen)) {
        challenge->SetChallengeGame(game);
        ChangeScreens(screen);
    }
}

namespace {

bool OnLinkScreen(const BaseScreen* screen)
{
    return screen != nullptr && (screen == ScreenOf(SCREENTYPE_LINK, 0) || screen == ScreenOf(SCREENTYPE_LINK, 1));
}

} // namespace

void MenuClass::CheckTandemix()
{
    // The poll only marks a revision mismatch; its screen is shown here, on
    // the loop, and the operator's setup input leaves it.
    if (RevisionErrorDue()) FatalRevNumMismatch();
    static uint32_t lastCheck = 0;
    HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    Sprite* linkButton = home != nullptr ? home->LinkedPlayButton() : nullptr;
    if (linkButton == nullptr) return;
    const uint32_t now = SystemTimer();
    if (now - lastCheck < 2000) return;
    lastCheck = now;

    if (KGlob.LinkedUnits < 2 || NVRAMData.Options[OptLinkedGames] == 0)
        linkButton->Disable(0, false);
    else
        linkButton->Enable(0);

    if (ScreenType == SCREENTYPE_GAME_MENU)
        if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU)) games->RefreshNumPlayers();

    TakeChallengeRequest();
}

// A challenge asked for on this machine, or one heard from another.
void MenuClass::TakeChallengeRequest()
{
    if (TestFlag(MF_LINK_CHALLENGE)) {
        PlayMenuFrames(6);
        Sprite::ClicksEnabled = 1;
        DisableTimer();
        // A game that is switched off is not offered to other machines.
        const bool allowed = StartAllowed();
        if (allowed && GameCostValidate(1, GameID)) {
            std::printf("Tandemix Challenger Networked [%s]\n", KGlob.NetworkUp ? "Yes" : "No");
            PlayPreWave("butpush", 64);
            OpenChallengeScreen(0, GameID);
        } else if (allowed) {
            InsertCoins();
        }
        ResetTimer();
        ClearFlag(MF_LINK_CHALLENGE);
    } else if (TestFlag(MF_LINK_RECEIVED) && (OnLinkScreen(CurrentScreen) || OnLinkScreen(PendingScreen))) {
        // A broadcast heard while the challenge screen was still being put
        // up: opening it again would drop the connection to the challenger
        // and dial anew, after the challenger may have stopped listening.
        ClearFlag(MF_LINK_RECEIVED);
    } else if (TestFlag(MF_LINK_RECEIVED)) {
        DisableTimer();
        std::printf("Tandemix Challenged Networked [%s]\n", KGlob.NetworkUp ? "Yes" : "No");
        OpenChallengeScreen(1, GameID);
        ClearFlag(MF_LINK_RECEIVED);
        ResetTimer();
    }
}

// ---------------------------------------------------------------------------
// Network poll

namespace {

// Set by the poll's timer each second, taken by the loop's poll step.
std::atomic<bool> g_pollDue{false};

// Whether `address` is free for this machine: no machine on the link was
// heard announcing it, and the host lets us bind to it.
bool LinkAddressFree(const CSystemSocket* heard, uint32_t address)
{
    if (heard != nullptr && heard->Heard(address)) return false;
    CPointToPointSocket tcp;
    return tcp.Open() && tcp.BindLocal(address);
}

// A fresh link address on "eth0:0" after another machine claimed ours. The
// interface table is the machine's own file, never a real interface; an
// address is taken only when nothing on the host uses it.
void RebuildLink()
{
    std::unique_ptr<CSystemSocket> heard(g_pSystemSocket);
    g_pSystemSocket = nullptr;
    delete g_pCBcast_challenge;
    g_pCBcast_challenge = nullptr;
    delete g_pCConnects_game;
    g_pCConnects_game = nullptr;
    if (g_pNetInterfaces == nullptr) return;

    const uint32_t old = g_pNetInterfaces->GetAddress("eth0:0");
    uint32_t fresh = old;
    for (int tries = 0; tries < 8; ++tries) {
        const uint32_t candidate = (old & 0xFFFFFF00u) | static_cast<uint32_t>(Random(249) + 1);
        if (candidate != old && LinkAddressFree(heard.get(), candidate)) {
            fresh = candidate;
            break;
        }
    }
    if (fresh != old) g_pNetInterfaces->SetAddress("eth0:0", fresh);
    g_IPAddr_me = g_pNetInterfaces->GetAddress("eth0:0");
    const uint32_t broadcast = g_pNetInterfaces->GetBroadcast("eth0:0");
    SetMyId(static_cast<uint8_t>(g_IPAddr_me & 0xFF));
    g_pCConnects_game = new CConnections(120);
    g_pSystemSocket = new CSystemSocket(g_IPAddr_me, false, WIREKIT_SYSTEM_PORT, broadcast);
    g_pCBcast_challenge = new CBroadcastSocket(broadcast, LINK_BROADCAST_PORT);
}

} // namespace

void MenuClass::PollNetwork()
{
    if (!g_pollDue.exchange(false)) return;
    if (!KGlob.NetworkUp) return;
    // On the challenge and tournament screens, with a main-menu pop-up that
    // holds challenges back, and in the operator menus, challenges are
    // thrown away.
    const HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    const unsigned char mainFlags = home != nullptr ? home->GetFlags() : 0;
    // The screen about to be shown counts too: the rebroadcasts keep coming
    // while the challenge screen is being put up. A screen shown has been
    // made: the look-up makes none of those not yet loaded.
    const auto challengeOrTournamentScreen = [](const BaseScreen* screen) {
        return screen != nullptr
            && (screen == ScreenIfMade(SCREENTYPE_LINK, 0) || screen == ScreenIfMade(SCREENTYPE_LINK, 1)
                || screen == ScreenIfMade(SCREENTYPE_TOURN_LOGIN) || screen == ScreenIfMade(SCREENTYPE_TOURN_MENU));
    };
    const bool challengeOrTournament
        = challengeOrTournamentScreen(CurrentScreen) || challengeOrTournamentScreen(PendingScreen);
    if (challengeOrTournament || (mainFlags & HomeScreenRole::HOLDS_CHALLENGES) != 0
        || KGlob.CurrentGame == static_cast<uint8_t>(MODULE_BACKROOM)) {
        FlushChallengePackets();
        return;
    }
    if (NVRAMData.Options[OptLinkedGames] == 0) {
        KGlob.LinkedUnits = 0;
        return;
    }
    if (g_pSystemSocket == nullptr || KGlob.CurrentGame < GAME_IN_MENU) return;
    if (g_pSystemSocket->Process()) {
        UpdateNumUnitsLinked();
        unsigned char game = 0;
        if (NVRAMData.Options[OptLinkedGames] != 0 && CheckForChallenge(&game)) {
            SetGameID(game);
            SetFlag(MF_LINK_RECEIVED);
        }
    } else {
        RebuildLink();
    }
}

// Allegro calls it on its timer thread, beside the main loop: it only marks
// the poll due. Looking a screen up may make it (and load its pictures), and
// the link's sockets, the controller's game and the linked-unit count belong
// to the loop, so the poll itself is the loop's step.
void Poll_Timer()
{
    g_pollDue.store(true);
}
END_OF_FUNCTION(Poll_Timer)
