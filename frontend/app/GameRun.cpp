// Game runs: the frame around a game start (SetupRun), the run itself with
// its high-score pass and free replays (RunGame), and the main-loop step that
// enters the operator menus, the test credit and the touch calibration
// (CheckIOButtons).
#include "GameRun.h"

#include <allegro.h>

#include <cctype>
#include <cstring>
#include <ctime>

#include "Bitmap.h"
#include "Categories.h"
#include "ChallengeLink.h"
#include "CreditsDisplay.h"
#include "Credits.h"
#include "Graphics.h"
#include "HiScore.h"
#include "IdleTimer.h"
#include "Languages.h"
#include "MenuClass.h"
#include "MenuFrames.h"
#include "Modules.h"
#include "NVRAMImage.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "TextBitmaps.h"
#include "TournamentLink.h"
#include "VideoClass.h"
#include "World.h"
#include "audiokit.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"
#include "langtran.h"
#include "wirekit.h"

unsigned char (*HiScorePass)(unsigned char) = HiScore;

namespace {

constexpr uint16_t kMaxTestCredits = 65534;

// The name the launch block shows, always terminated (a table name fills
// its 16 bytes without a terminator).
char s_LaunchName[sizeof(HScores::Name) + 1];

bool GameMenuType(uint8_t type)
{
    return type == SCREENTYPE_GAME_MENU || type == SCREENTYPE_TOURN_LOGIN || type == SCREENTYPE_NET_MENU;
}

// After a linked game the game menu opens on the linked category when it
// has one, else where the game is, else on the first category it has.
void ReturnToGameMenuAfterLink(MenuClass& menu)
{
    GameListRole* gm = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU);
    if (gm == nullptr) return;
    if (gm->HasCategory(CAT_LINKED)) {
        gm->ShowCategory(CAT_LINKED);
    } else {
        const unsigned char found = menu.FindGameInCategory(menu.GameID);
        if (found < CAT_STANDARD_COUNT) {
            gm->ShowCategory(found);
        } else {
            for (unsigned char c = 0; c < CAT_STANDARD_COUNT; ++c) {
                if (gm->HasCategory(c)) {
                    gm->ShowCategory(c);
                    break;
                }
            }
        }
    }
    menu.CurrentScreen = ScreenOf(SCREENTYPE_GAME_MENU);
    menu.SetScreenType(SCREENTYPE_GAME_MENU);
    gm->ResetPageOnBuild(false);
    gm->SelectGameInCurrentCategory(menu.GameID);
}

// What the operator may have changed in the setup: languages, prices,
// texts, categories and the buttons that depend on options.
void ApplyOperatorChanges(MenuClass& menu)
{
    HomeScreenRole* mm = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    GameListRole* gm = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU);
    CheckLanguageData();
    menu.ChangeLanguage();
    const bool adverts = menu.DetermineAdvertCount() != 0;
    if (mm != nullptr) {
        mm->EnableAdvertButton(adverts);
        mm->CreatePricingStrings();
    }
    CheckSexDependencies();
    menu.ApplyPrice();
    if (mm != nullptr) mm->ReloadTickers();
    Menu_LoadGameList();
    if (mm != nullptr) mm->EnableLanguageButton(NVRAMData.Options[OptPlrSelLanguage] != 0);
    // A game list still waiting for its pictures makes its pages when it
    // loads them.
    if (gm != nullptr && MenuClass::ListScreensDue())
        gm->CountGames();
    else if (gm != nullptr)
        for (int i = 0; i < CAT_STANDARD_COUNT; ++i) gm->RefreshCategory(KGlob.CategoryOrder[i]);
    if (mm != nullptr) mm->RefreshCategories(true);
    menu.RefreshCredits(nullptr, true);
}

// Builds the screen the menus return to after a game (the main menu when
// none is left) and lets touches through again.
void BuildReturnScreen(MenuClass& menu)
{
    StepMenuFrames(3);
    if (menu.CurrentScreen == nullptr) menu.CurrentScreen = ScreenOf(SCREENTYPE_MAIN_MENU);
    menu.CurrentScreen->BuildScreen();
    ScreenBuilt(menu.CurrentScreen);
    StepMenuFrames(6);
    Sprite::ClicksEnabled = 1;
}

// Takes the current screen down before a module takes over the display.
void LeaveCurrentScreen(MenuClass& menu)
{
    if (menu.CurrentScreen == nullptr) return;
    menu.CurrentScreen->ClearScreen();
    Sprite::ClicksEnabled = 0;
    PlayMenuFrames(6);
}

// Every return from the operator menus or the calibration: the main menu,
// built afresh by the next screen change.
void BackToMainMenu(MenuClass& menu)
{
    StepMenuFrames(3);
    menu.CurrentScreen = nullptr;
    menu.SetScreenType(SCREENTYPE_MAIN_MENU);
    menu.ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
}

void ShowMiniLoading()
{
    BITMAP* target = VideoClass::ScreenBitmap();
    if (target != nullptr) clear_bitmap(target);
    if (KGlob.World == nullptr) return;
    char name[] = "main/miniloading";
    Bitmap* picture = KGlob.World->LoadBmp(name, 1, 1.0f);
    if (picture == nullptr) return;
    picture->Display(320 - picture->Width / 2, 240 - picture->Height / 2, 1);
    KGlob.World->DeleteBmp(picture, 0);
}

} // namespace

IOButtonAction ChooseIOButtonAction(
    uint8_t key, bool shift, uint8_t cabinetInputs, uint32_t flags, uint8_t calibrateOnStart)
{
    // With a shift key held the keyboard gives the capital letter.
    const int lower = tolower(key);
    if ((lower == 's' && shift) || (cabinetInputs & 0x01) || (flags & (MF_QUICK_MENU | MF_OPERATOR_MENU)))
        return IOButtonAction::OperatorMenus;
    if (lower == 'c' && shift) return IOButtonAction::TestCredit;
    if ((key == 'c' && !shift) || (cabinetInputs & 0x02) || (flags & MF_CALIBRATE) || calibrateOnStart == 1)
        return IOButtonAction::Calibrate;
    return IOButtonAction::None;
}

bool AddTestCredit()
{
    // The I/O board adds coins from its own thread: the whole
    // read-modify-write goes under its credit lock.
    CabCreditsGuard guard;
    if (NVRAMData.Credits >= kMaxTestCredits) return false;
    NVRAMData.Credits = static_cast<uint16_t>(NVRAMData.Credits + 1);
    KGlob.NVRAMDirty = 1;
    NVRAMData.CoinCountCurrent[NVRAMData.Credits % 6] += 1.0f;
    return true;
}

void FillGameLaunchBlock(unsigned char game)
{
    KGlob.TournamentParam = 0;
    KGlob.GameStartTick = SystemTimer();
    if (game >= MAX_GAMES || game >= LoadedGames()) {
        KGlob.PlayerName = Dashes;
        KGlob.PlayerLanguage = 1;
        KGlob.TopScore = 0;
        KGlob.LowScore = 0;
        return;
    }
    const HScores* table = NVRAMData.HiScores[game];
    if (NVRAMData.Options[OptNoNamesInHiScores]) {
        KGlob.PlayerName = Dashes;
    } else {
        memcpy(s_LaunchName, table[0].Name, sizeof table[0].Name);
        s_LaunchName[sizeof table[0].Name] = '\0';
        KGlob.PlayerName = s_LaunchName;
    }
    KGlob.PlayerLanguage = static_cast<uint32_t>(InxToLang(table[0].LangIndex));
    KGlob.TopScore = table[0].Score;
    KGlob.LowScore = table[HISCORE_ENTRIES - 1].Score;
}

void MenuClass::RunGame(int number)
{
    // A module may read the tournament tables or call the service, which
    // rewrites them: the start's ranking trees are taken first.
    NT_BuildDueRankingTrees();
    Sprite::ClicksEnabled = 1;
    for (;;) {
        memset(PlrScore, 0, sizeof PlrScore);
        KGlob.Video.ClearVB(KGraphics::ScreenVB);
        WorldClass* menuWorld = KGlob.World;
        ReplayWon = 0;
        KGlob.World = WS;
        if (!KGlob.TournamentGame) FillGameLaunchBlock(GameID);

        if (number < 0) {
            const int result = ExecuteModule(number, "__EntryPoint");
            KGlob.GameQuit = 0;
            KGlob.TournamentGame = 0;
            switch (result) {
            case MODRESULT_OPERATOR_MENU:
                SetFlag(MF_OPERATOR_MENU);
                break;
            case MODRESULT_CALIBRATE:
                SetFlag(MF_CALIBRATE);
                break;
            case MODRESULT_IDLE_DONE:
                fprintf(stderr, "Done By Idle\n");
                SetFlag(MF_IDLE_DONE);
                break;
            case MODRESULT_EXIT:
                CreateExitMarker();
                MenuRunning = 0;
                break;
            default:
                break;
            }
        } else {
            StartPartialCreditsTimer();
            ExecuteModule(GameID, "__EntryPoint");
            RemovePartialCreditsTimer();
            if (!ModuleEntryRan()) {
                // Not played, so not charged: nothing of a game is booked.
                KGlob.World = menuWorld;
                if (menuWorld != nullptr) menuWorld->ClearScreen();
                KGlob.TournamentGame = 0;
                KGlob.CurrentGame = GAME_IN_MENU;
                return;
            }
        }

        // A card swiped while the module ran does not count.
        if (number != MODULE_IDLE && KGlob.IOBoard != nullptr && KGlob.IOBoard->FoundUSB())
            KGlob.IOBoard->ClearCardSwipeData();
        ClearPreWave();
        KGlob.World = menuWorld;
        if (menuWorld != nullptr) menuWorld->ClearScreen();

        if (KGlob.TournamentGame) {
            printf("Rallyvanta game over\n");
            PlayWave(PlrScore[0] > KGlob.LowScore ? "e-song2b" : "endsong1", 0x42);
            KGlob.GameQuit = 0;
            KGlob.TopScore = PlrScore[0];
            SetScreenType(SCREENTYPE_MODULE);
            KGlob.TournamentGame = 0;
            KGlob.CurrentGame = GAME_IN_MENU;
            return;
        }
        if (number >= 0) {
            // A stop request leaves no time for the high-score entry.
            if (MenuRunning != 0) ReplayWon = HiScorePass != nullptr ? HiScorePass(0) : HiScore(0);
            memset(PlrScore, 0, sizeof PlrScore);
        }
        KGlob.CurrentGame = GAME_IN_MENU;
        if (GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU)) games->ForgetLastTouch();
        if (ReplayWon == 0) return;
        // A free replay: the same game again for the players who won it,
        // charged nothing.
        KGlob.NumPlayers = ReplayWon;
    }
}

void MenuClass::SetupRun()
{
    const uint8_t game = GameID;
    uint8_t type = ScreenType;
    if (CurrentScreen != nullptr) {
        CurrentScreen->ClearScreen();
        Sprite::ClicksEnabled = 0;
        StepMenuFrames(6);
    }
    DisableTimer();
    if (GameMenuType(type)) Wipes(15, nullptr, false);

    GameID = game;
    KGlob.System.GameStartTime = time(nullptr);
    KGlob.System.GameEndTime = 0;
    if (CreditsSprite != nullptr) CreditsSprite->Disable(0, false);
    KGlob.GameQuit = 0;

    RunGame(0);

    PendingScreen = nullptr;
    KGlob.MouseVisible = 0;
    KGlob.DebugLevel = 0;
    ResetTimer();

    GameListRole* gm = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU);
    if (gm != nullptr && CurrentScreen == ScreenOf(SCREENTYPE_GAME_MENU)) gm->ResetPageOnBuild(false);
    if (KGlob.LinkGameActive) {
        ReturnToGameMenuAfterLink(*this);
        type = SCREENTYPE_GAME_MENU;
    }

    BuildReturnScreen(*this);
    if (gm != nullptr) gm->ResetPageOnBuild(true);

    if (ScreenType != SCREENTYPE_NET_MENU) GameID = 255;

    if (type == SCREENTYPE_GAME_MENU && gm != nullptr) gm->TouchSelectedAgain();

    KGlob.LinkGameActive = 0;
    RefreshCredits(nullptr, true);
    if (KGlob.GameQuit) PlayPreWave("endsong1", 0x440);
    ClearFlag(MF_LINK_RECEIVED | MF_LINK_CHALLENGE);
}

void MenuClass::RefuseUnrunnableGame()
{
    // The tournament's play button filled the launch block for this start;
    // the next start is nobody's tournament play.
    KGlob.TournamentGame = 0;
    if (KGlob.LinkGameActive) {
        // The challenge ends on this machine as a linked game would: its
        // connections go, and the game menu comes back on the game.
        if (ChallengeScreenRole* link = dynamic_cast<ChallengeScreenRole*>(CurrentScreen)) link->LinkedGameNotRun();
        KGlob.LinkGameActive = 0;
        LeaveCurrentScreen(*this);
        if (KGlob.World != nullptr) KGlob.World->ClearScreen();
        ReturnToGameMenuAfterLink(*this);
        BuildReturnScreen(*this);
        GameListRole* gm = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU);
        if (gm != nullptr) gm->ResetPageOnBuild(true);
        GameID = NO_GAME;
        if (gm != nullptr && CurrentScreen == ScreenOf(SCREENTYPE_GAME_MENU)) gm->TouchSelectedAgain();
        PendingScreen = nullptr;
        ResetTimer();
        ClearFlag(MF_LINK_RECEIVED | MF_LINK_CHALLENGE);
    }
    GameOutOfOrder();
}

void MenuClass::CheckIOButtons()
{
    const IOButtonAction action
        = ChooseIOButtonAction(PassKey, PassShift, IO[2].load(), Flags.load(), KGlob.CalibrateOnStart);
    switch (action) {
    case IOButtonAction::OperatorMenus:
        KGlob.System.FlushKB();
        LeaveCurrentScreen(*this);
        ShowMiniLoading();
        DisableTimer();
        if (TestFlag(MF_QUICK_MENU)) {
            RunGame(MODULE_QUICKOP);
            ClearFlag(MF_QUICK_MENU);
        } else {
            RunGame(MODULE_BACKROOM);
            ClearFlag(MF_OPERATOR_MENU);
        }
        if (KGlob.TournSettingsChanged) NT_UpdateNTSetting();
        BackToMainMenu(*this);
        if (g_pSystemSocket != nullptr) {
            remove_int(Poll_Timer);
            install_int(Poll_Timer, 1000);
            g_pSystemSocket->Process_Now();
        }
        ResetTimer();
        // Stopping: the plug-in saved the settings, nothing shows them again.
        if (MenuRunning != 0) ApplyOperatorChanges(*this);
        break;
    case IOButtonAction::TestCredit:
        AddTestCredit();
        break;
    case IOButtonAction::Calibrate:
        KGlob.System.FlushKB();
        KGlob.CalibrateOnStart = 0;
        LeaveCurrentScreen(*this);
        DisableTimer();
        RunGame(MODULE_CALIBRATE);
        ResetTimer();
        BackToMainMenu(*this);
        ClearFlag(MF_CALIBRATE);
        break;
    case IOButtonAction::None:
        break;
    }
}
