/*
 * Turns touches on a horizontal track into the system volume. Run replaces the usual command wait
 * with a loop that polls the mouse, so the slider follows a finger that is held down.
 * ChangeSystemVolume stores a new level, sets the mixer and then calls UpdateSystemVolume, which
 * redraws the number, bar and knob from the stored value. A looping sound plays from Open to the
 * destructor.
 */
#include "STM_VolumeControl.h"

#include <allegro.h>

#include <cstdio>
#include <string>

#include "CommonControls.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "Security.h"
#include "Sprite.h"
#include "TouchInput.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

Bitmap* STM_VolumeControl::VolumeBar = nullptr;

namespace {

constexpr int TRACK_LEFT = 133;
constexpr int TRACK_RIGHT = 563;
constexpr int TRACK_WIDTH = TRACK_RIGHT - TRACK_LEFT;
constexpr int BAND_TOP = 244;
constexpr int BAND_BOTTOM = 303;

// The loads that follow pass bare names such as "slider", so FileLoc is set again just before
// them.
void PointAtSystemFolder()
{
    const std::string loc = MachinePath(std::string(LAYOUT_BASE) + SYSTEM_DIR);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", loc.c_str());
}

} // namespace

void STM_VolumeControl::CheckCurrentVolume()
{
    // Runs before the layout is loaded, so that the percentage drawn from the stored value stays
    // within 0 to 100.
    if (NVRAMData.SystemVolume < VOLUME_MIN) NVRAMData.SystemVolume = VOLUME_MIN;
    if (NVRAMData.SystemVolume > VOLUME_MAX) NVRAMData.SystemVolume = VOLUME_MAX;
}

int STM_VolumeControl::VolumeAt(int x)
{
    if (x < TRACK_LEFT) x = TRACK_LEFT;
    if (x > TRACK_RIGHT) x = TRACK_RIGHT;
    // The 430 pixels of track cover 80 volume steps, rounded to the nearest: x 348 is 215 pixels
    // in, which gives 40 steps and volume 60.
    return static_cast<int>((x - TRACK_LEFT) / static_cast<double>(TRACK_WIDTH) * 80 + 0.5) + VOLUME_MIN;
}

int STM_VolumeControl::PercentOf(int volume)
{
    // Volume 20 is shown as 0 percent, 60 as 50 and 100 as 100.
    return static_cast<int>((volume - VOLUME_MIN) / 80.0 * 100 + 0.5);
}

STM_VolumeControl::STM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void STM_VolumeControl::Open()
{
    AddCommands({OnCommand(LAYER_SCREEN, CMD_CREATE, 0, [this] {
        // A bar that is already loaded is used again; if the load fails, the screen works without
        // it.
        if (mGlobals && mGlobals->World && !VolumeBar) {
            PointAtSystemFolder();
            VolumeBar = mGlobals->World->LoadBmp(const_cast<char*>("slider"), 1, 1.0f);
        }
        UpdateSystemVolume();
    })});
    MenuSystem::Open();
    CheckCurrentVolume();
    if (!LoadMenuLayout(*this, LAYER_SCREEN, SYSTEM_DIR, VolumeControl::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
    PointAtSystemFolder();
    AddPreWave(const_cast<char*>("volloop"), 0);
    PlayPreWave(const_cast<char*>("volloop"), 0x840);
}

STM_VolumeControl::~STM_VolumeControl()
{
    PlayPreWave(const_cast<char*>("volloop"), 0x1000);
    ClearAPreWave(const_cast<char*>("volloop"));
    RemoveLayout(LAYER_SCREEN);
}

int STM_VolumeControl::Run()
{
    MenuSystem::Reset();
    int armed = 0;
    bool said = false;
    for (int pass = 0; !mExit; ++pass) {
        if (!mGlobals) break;
        const MouseManager& mouse = mGlobals->Mouse;
        // Touches count only once the buttons have been seen released, so the touch that opened
        // the screen cannot move the slider. The release also allows one new report for the next
        // touch.
        if (mouse.LastButtons == 0) armed = 1, said = false;
        if (pass % 3 == 0) QueFlush();
        if (mouse.LastButtons != 0 && armed && ChangeSystemVolume() && !said) {
            ProgramReport("touch %d,%d taken by volume", mouse.LastX, mouse.LastY);
            said = true;
        }
        if (!mGlobals->World) break;
        mGlobals->World->PlayMovie(1, 0, nullptr, 0);
    }
    return mExitCode;
}

int STM_VolumeControl::ChangeSystemVolume()
{
    const MouseManager& mouse = mGlobals->Mouse;
    // Only the height decides whether the touch is taken. Beyond either end of the track VolumeAt
    // clamps x, and an unchanged volume still answers TK_TRUE.
    if (mouse.LastY < BAND_TOP || mouse.LastY > BAND_BOTTOM) return TK_FALSE;
    const int volume = VolumeAt(mouse.LastX);
    if (volume != NVRAMData.SystemVolume) {
        NVRAMData.SystemVolume = volume;
        // Volume 60 becomes 153 on Allegro's 0 to 255 scale; the -1 leaves the MIDI volume alone.
        set_volume(static_cast<int>(volume / 100.0 * 255), -1);
        UpdateSystemVolume();
    }
    return TK_TRUE;
}

void STM_VolumeControl::UpdateSystemVolume()
{
    const int percent = PercentOf(NVRAMData.SystemVolume);
    char text[16];
    std::snprintf(text, sizeof text, "%d", percent);
    SetItemText(LAYER_SCREEN, VolumeControl::PERCENT_TEXT, text, 8);
    if (VolumeBar) {
        if (_LayoutItem* item = GetItem(LAYER_SCREEN, VolumeControl::SLIDER))
            if (Sprite* s = item->control->GetSprite()) s->RunAnim(VolumeBar, 100 - percent, 100 - percent, 1, 0, 0.0f);
    }
    if (_LayoutItem* item = GetItem(LAYER_SCREEN, VolumeControl::KNOB)) {
        int x = 0, y = 0, z = 0;
        item->control->GetLoc(&x, &y, &z);
        // The inverse of VolumeAt: 50 percent puts the knob at 215 + 133 = 348. Its y and z are
        // kept.
        item->control->SetLoc(static_cast<int>(percent / 100.0 * TRACK_WIDTH + 0.5) + TRACK_LEFT, y, z);
    }
}
