// The sound volume (system menu screen 4, and the quick menu's volume
// screen): a touch slider over NVRAMImage::SystemVolume, kept in 20..100,
// with a looping sound so the operator hears the level while setting it.
#pragma once
#include "MenuSystem.h"

class Bitmap;

constexpr int VOLUME_MIN = 20;
constexpr int VOLUME_MAX = 100;

class STM_VolumeControl : public MenuSystem {
public:
    STM_VolumeControl(KorbaGlobals* globals, MenuSystem* parent);
    ~STM_VolumeControl() override;
    int Run() override;

    // The slider's frame chain, loaded once per plug-in run (the entry
    // forgets it: it belongs to the world of the run).
    static Bitmap* VolumeBar;

    // The volume a touch at x gives, and the slider percent of a volume.
    static int VolumeAt(int x);
    static int PercentOf(int volume);
    static void CheckCurrentVolume();

protected:
    void Open() override;
    int ChangeSystemVolume();
    void UpdateSystemVolume();
};
