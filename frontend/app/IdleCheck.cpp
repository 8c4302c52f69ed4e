// The controller's idle step: the advert show on request, the end of the
// quick-menu lock-out, the attract module after six idle counts, and the
// closing of dialogs left open.
#include <allegro.h>
#include <sys/mman.h>

#include "IdleTimer.h"
#include "MenuClass.h"
#include "MenuFrames.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "TournamentLink.h"
#include "audiokit.h"
#include "hostkit.h"
#include "kglob.h"

void MenuClass::CheckIdle()
{
    if (TestFlag(MF_ADVERTS)) {
        DetermineAdvertCount();
        ShowAdverts();
        Sprite::ClicksEnabled = 1;
        return;
    }

    HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    if (home != nullptr) home->EndQuickopLockout();

    // One reading of the count for the whole step, so that what the report
    // says is what the step acted on.
    const int idle = IdleTime;
    if (PassKey == 'i' || idle >= 6 || TestFlag(MF_IDLE_DONE)) {
        ClearFlag(MF_IDLE_DONE);
        KGlob.System.FlushKB();
        // The player has gone: nobody stays logged in to the tournaments,
        // and the attract module shows the tournament winners among its pages.
        if (NTournSupported(0)) {
            LoadDueScreens();
            NT_BuildDueRankingTrees();
            if (TournamentLoginRole* login = ScreenAs<TournamentLoginRole>(SCREENTYPE_TOURN_LOGIN)) login->ResetLogin();
            if (TournamentMenuRole* tourn = ScreenAs<TournamentMenuRole>(SCREENTYPE_TOURN_MENU))
                tourn->NT_WinnersIDLEScr(0, 1);
        }
        const bool dunro = EditionIsDunro();
        if (CurrentScreen != nullptr) {
            Sprite::ClicksEnabled = 0;
            CurrentScreen->ClearScreen();
            PlayMenuFrames(dunro ? 4 : 0);
            StepMenuFrames(dunro ? 2 : 6);
        }
        remove_int(Idle_Timer);
        const uint32_t language = NVRAMData.CurrentLanguage;

        // The attract module streams video; keep what is loaded in memory
        // while it runs. Without the right to lock, it runs unlocked.
        mlockall(MCL_CURRENT);
        RunGame(MODULE_IDLE);
        munlockall();

        PlayPreWave("flag", 0x440);
        PlayMenuFrames(1);
        ResetTimer();
        CurrentScreen = nullptr;
        SetScreenType(SCREENTYPE_MAIN_MENU);
        ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
        if (NVRAMData.CurrentLanguage != language) ChangeLanguage();
        return;
    }

    bool cleared = false;
    if (idle >= 4 && cleardialogs) {
        if (CurrentScreen != nullptr && ScreenType != SCREENTYPE_TOURN_RULES) CurrentScreen->ClearDialogs();
        cleardialogs = 0;
        cleared = true;
    }
    if (idle > 0 && ScreenType == SCREENTYPE_MAIN_MENU && home != nullptr) home->QuickopPopDown();
    // Each count once, after the step has acted on it: a test that sees
    // "idle 5" knows the attract module was not due at five.
    static int reported = 0;
    if (idle != reported) {
        if (idle > 0) ProgramReport("idle %d%s", idle, cleared ? " dialogs cleared" : "");
        reported = idle;
    }
    if (mouse_b != 0) ResetTimer();
}
