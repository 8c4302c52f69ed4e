// The controller's jukebox step: keeps the link to the partner jukebox up,
// takes in what it sent, runs the jukebox module when a jukebox button asked
// for it, and lets the home screen show the jukebox's message, volume and
// side bar.
#include "JukeboxLink.h"

#include <allegro.h>
#include <unistd.h>

#include <cstdio>

#include "BaseScreen.h"
#include "IdleTimer.h"
#include "MenuClass.h"
#include "MenuFrames.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "hostkit.h"
#include "melvex.h"

namespace {

// The volume the bar shows now; -1 when the bar shows none.
int g_shownVolume = -1;

// The home screen asks for this step again while it rebuilds its side bars,
// which this step may itself have asked for.
bool g_inJukeboxStep = false;

void RunJukeboxModule(MenuClass& menu)
{
    if (menu.CurrentScreen != nullptr) menu.CurrentScreen->ClearScreen();
    Sprite::ClicksEnabled = 0;
    PlayMenuFrames(6);
    remove_int(Idle_Timer);
    menu.RunGame(MODULE_MELVEX);
    PlayMenuFrames(6);
    ResetTimer();
    menu.CurrentScreen = nullptr;
    menu.SetScreenType(SCREENTYPE_MAIN_MENU);
    menu.ChangeScreens(ScreenOf(SCREENTYPE_MAIN_MENU));
    menu.ClearFlag(MF_JUKEBOX);
}

} // namespace

int SteppedVolume(int volume, char key)
{
    if (key == 'u') ++volume;
    if (key == 'd') --volume;
    return volume < 0 ? 0 : (volume > 100 ? 100 : volume);
}

void MenuClass::CheckMelvex()
{
    if (g_inJukeboxStep) return;
    g_inJukeboxStep = true;
    CMelvexNetInterface* mx = s_MelvexIface;

    if (mx != nullptr) {
        CMelvexConnection* link = mx->Connection;
        if (melvex_link < 0 && link != nullptr && link->Connected) {
            mx->Process_Goodbye();
            std::snprintf(mx->Message, sizeof mx->Message, "%s", "Lost Connection to Jukebox");
            mx->MessageChanged = 1;
            MX_Log("Could Lost Connection To Jukebox", 3);
        }
        if (melvex_link > 0 && mx->State == MX_STATE_WORKING && link != nullptr && !link->Connected) mx->Reconnect();
        if (mx->ErrorCount > MX_ERROR_LIMIT) {
            // The jukebox is given up until the program starts again.
            delete mx;
            mx = nullptr;
            s_MelvexIface = nullptr;
        }
    }
    if (mx != nullptr)
        while (mx->DataWaiting && mx->Poll(0, nullptr, 0) != 0) usleep(100);

    if (TestFlag(MF_JUKEBOX)) RunJukeboxModule(*this);

    if (mx != nullptr && PassShift && (PassKey == 'u' || PassKey == 'd')) {
        mx->Volume = static_cast<uint8_t>(SteppedVolume(mx->Volume, static_cast<char>(PassKey)));
        mx->VolumeDisplayEnd = SystemTimer() + 1000;
        // The key has been used; a second look at this pass must not step again.
        PassKey = 0;
    }

    HomeScreenRole* home = ScreenAs<HomeScreenRole>(SCREENTYPE_MAIN_MENU);
    JukeboxPanelRole* panel = ScreenAs<JukeboxPanelRole>(SCREENTYPE_MAIN_MENU);
    if (mx != nullptr && panel != nullptr) {
        if (mx->MessageChanged && mx->State == MX_STATE_WORKING) {
            if (home != nullptr) home->SetBotScrollText(mx->Message);
            mx->MessageChanged = 0;
        }
        if (static_cast<int32_t>(SystemTimer() - mx->VolumeDisplayEnd) < 0) {
            if (panel->OpenVolumeBar()) g_shownVolume = -1;
            if (mx->Volume != g_shownVolume) {
                panel->ShowVolumeTicks(mx->Volume);
                g_shownVolume = mx->Volume;
            }
        } else {
            panel->CloseVolumeBar();
        }
    }

    if (panel != nullptr) {
        if (CurrentScreen != nullptr && CurrentScreen == ScreenOf(SCREENTYPE_MAIN_MENU)) panel->FollowJukeboxSideBar();
        panel->BlankJukeboxLists();
    }
    g_inJukeboxStep = false;
}
