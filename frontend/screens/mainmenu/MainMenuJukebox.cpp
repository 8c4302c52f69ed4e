// The main menu's part of the jukebox link: the volume bar that stands in
// for the bottom ticker while the jukebox's volume changes, the jukebox side
// bar that slides in and out as the jukebox wants it, and the list buttons
// blanked while the jukebox offers no list.
#include <allegro.h>

#include "Bitmap.h"
#include "JukeboxButtons.h"
#include "MainMenuScreen.h"
#include "MenuButton.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "Sprite.h"
#include "kglob.h"
#include "melvex.h"

namespace {

constexpr int BAR_Y = 138;
constexpr int LEFT_IN_X = 80, LEFT_OUT_X = 0;
constexpr int RIGHT_IN_X = 452, RIGHT_OUT_X = 532;

bool Hidden(const Sprite* s)
{
    return s == nullptr || (s->Flags & SF_DISABLED) != 0;
}

// A side bar slides from one place to the other (Dunro) or is put there
// after 100 ms (Zolt).
void SlideBar(Sprite* bar, int fromX, int toX)
{
    if (bar == nullptr) return;
    if (EditionIsDunro())
        bar->Move(fromX, BAR_Y, 2, toX, BAR_Y, 2, 100, 0, 3);
    else
        bar->SetCord(static_cast<float>(toX), BAR_Y, 2, 100);
}

void Blank(MelovendraTopButton* button, Bitmap* filler, int x)
{
    if (button == nullptr) return;
    // Already blank: rendering the blank label again every pass buys nothing.
    if (button->Bmp == filler && (button->Flags & SF_CLICKABLE) == 0) return;
    char blank[] = " ";
    button->Change(filler, 0, x, blank);
}

} // namespace

bool MainMenuScreen::OpenVolumeBar()
{
    if (VolumeBar == nullptr || !Hidden(VolumeBar)) return false;
    if (BottomTicker != nullptr) BottomTicker->Disable(0, false);
    VolumeBar->Enable(0);
    return true;
}

void MainMenuScreen::ShowVolumeTicks(int volume)
{
    for (int i = 0; i < 50; ++i) {
        Sprite* tick = VolumeTicks[i];
        if (tick == nullptr) continue;
        if (i <= volume / 2)
            tick->Enable(0);
        else
            tick->Disable(0, false);
    }
}

void MainMenuScreen::CloseVolumeBar()
{
    if (VolumeBar == nullptr || Hidden(VolumeBar)) return;
    VolumeBar->Disable(0, false);
    for (Sprite* tick : VolumeTicks)
        if (tick != nullptr) tick->Disable(0, false);
    if (BottomTicker != nullptr) BottomTicker->Enable(0);
}

void MainMenuScreen::FollowJukeboxSideBar()
{
    CMelvexNetInterface* mx = s_MelvexIface;
    // With neither content games nor tournaments the right bar carries the
    // second jukebox button and moves with the left one.
    const bool both = SKYL == 0 && !TournamentsShown();
    const GameListRole* games = ScreenAs<GameListRole>(SCREENTYPE_GAME_MENU);
    Sprite* gameMenuButton = games != nullptr ? games->JukeboxSideButton() : nullptr;

    if (mx == nullptr || !mx->Visable()) {
        if (gameMenuButton != nullptr) gameMenuButton->Disable(0, false);
        if (Hidden(JukeboxLeftBtn)) return;
        SetBotScrollText(" ");
        RefreshSideBars();
        if (mx != nullptr) mx->MessageChanged = 0;
        if (both) SlideBar(RightBar, RIGHT_OUT_X, RIGHT_IN_X);
        SlideBar(LeftBar, LEFT_OUT_X, LEFT_IN_X);
        if (JukeboxLeftBtn != nullptr) JukeboxLeftBtn->Disable(100, false);
        if (both) {
            if (JukeboxRightBtn != nullptr) JukeboxRightBtn->Disable(100, false);
        } else {
            PlayMenuFrames(5);
            SlideBar(LeftBar, LEFT_IN_X, LEFT_OUT_X);
            if (LeftBarBtn != nullptr) LeftBarBtn->Enable(0);
        }
        PlayMenuFrames(5);
        return;
    }

    if (Hidden(JukeboxLeftBtn)) {
        SetBotScrollText(mx->Message);
        mx->MessageChanged = 0;
        if (!both) {
            if (EditionIsDunro() && LeftBar != nullptr)
                LeftBar->Move(LEFT_OUT_X, BAR_Y, 2, LEFT_IN_X, BAR_Y, 2, 100, 0, 3);
            if (LeftBarBtn != nullptr) LeftBarBtn->Disable(100, false);
            PlayMenuFrames(5);
        }
        if (both) SlideBar(RightBar, RIGHT_IN_X, RIGHT_OUT_X);
        SlideBar(LeftBar, LEFT_IN_X, LEFT_OUT_X);
        if (JukeboxLeftBtn != nullptr) JukeboxLeftBtn->Enable(0);
        if (both && JukeboxRightBtn != nullptr) JukeboxRightBtn->Enable(0);
        if (LeftBar != nullptr) LeftBar->Enable(200);
        if (RightBar != nullptr) RightBar->Enable(200);
        PlayMenuFrames(6);
    }
    if (gameMenuButton != nullptr) gameMenuButton->Enable(0);
}

void MainMenuScreen::BlankJukeboxLists()
{
    CMelvexNetInterface* mx = s_MelvexIface;
    if (mx == nullptr || mx->NewAlbums == 0) {
        Blank(JukeboxLeftNewBtn, Filler2Bmp, 6);
        Blank(JukeboxRightNewBtn, Filler2Bmp, 10);
    }
    if (mx == nullptr || mx->TopSongs == 0) {
        Blank(JukeboxLeftTopBtn, Filler2Bmp, 6);
        Blank(JukeboxRightTopBtn, Filler2Bmp, 10);
    }
}
