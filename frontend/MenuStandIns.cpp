// The controller's idle step, and the steps whose features are not in this
// build yet (theft-deterrent lock, jukebox polling, advert show, challenge
// link). The missing ones do nothing and report "nothing there".
#include <allegro.h>
#include <sys/mman.h>

#include "ChallengeLink.h"
#include "IdleTimer.h"
#include "MainMenuScreen.h"
#include "MenuClass.h"
#include "MenuFrames.h"
#include "NVRAMImage.h"
#include "Sprite.h"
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

    MainMenuScreen* mainMenu = MainMenuScreen::GetInstance();
    // The quick-menu lock-out ends on its own; the alarm stops with it.
    if (mainMenu->QuickopFailures > 2 &&
        static_cast<int32_t>(SystemTimer() - mainMenu->QuickopLockUntil) > 0) {
        PlayPreWave("coinjam", 0x1000);
        mainMenu->QuickopFailures = 2;
    }

    if (PassKey == 'i' || IdleTime >= 6 || TestFlag(MF_IDLE_DONE)) {
        ClearFlag(MF_IDLE_DONE);
        KGlob.System.FlushKB();
        // A half-finished tournament login is dropped here and the winners
        // pictures are prepared once the tournament screens are built.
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
        ChangeScreens(MainMenuScreen::GetInstance());
        if (NVRAMData.CurrentLanguage != language) ChangeLanguage();
        return;
    }

    if (IdleTime >= 4 && cleardialogs) {
        if (CurrentScreen != nullptr && ScreenType != SCREENTYPE_TOURN_RULES) CurrentScreen->ClearDialogs();
        cleardialogs = 0;
    }
    if (IdleTime > 0 && ScreenType == SCREENTYPE_MAIN_MENU) mainMenu->QuickopPopDown();
    if (mouse_b != 0) ResetTimer();
}

// Will show the lock screen and its PIN entry once the theft-deterrent lock
// is built; until then the machine stays usable.
void MenuClass::CheckTheftDeterrent() {}

// Will poll the jukebox and act on its buttons once the jukebox link is built.
void MenuClass::CheckMelvex() {}

// Will count the rendered advert screens and the operator's pictures; with
// none the main menu keeps its advert button disabled.
unsigned MenuClass::DetermineAdvertCount() { return 0; }

// Will run the advert show; until then the request is simply dropped.
void MenuClass::ShowAdverts()
{
    ClearFlag(MF_ADVERTS);
    IdleTime = 0;
}

// Will read the challenge broadcasts once the challenge link is built.
bool CheckForChallenge(unsigned char*) { return false; }
