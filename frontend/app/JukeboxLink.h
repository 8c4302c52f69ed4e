// The jukebox link's side of the menus: what the controller's jukebox step
// asks of the home screen, which owns the ticker, the volume bar and the
// jukebox side bar. The screen reads the link itself (s_MelvexIface, null
// when there is none), so the calls carry no jukebox state.
#pragma once

class JukeboxPanelRole {
public:
    // Shows the volume bar in place of the bottom ticker; true when it was
    // hidden until now (the ticks then show nothing yet).
    virtual bool OpenVolumeBar() = 0;
    // Tick i of 50 is shown when i <= volume / 2.
    virtual void ShowVolumeTicks(int volume) = 0;
    // Hides the volume bar and its ticks and gives the ticker back; nothing
    // when the bar is hidden already.
    virtual void CloseVolumeBar() = 0;
    // Shows or hides the jukebox side bar as the link wants it (hidden with
    // no link); called while the home screen is the current screen.
    virtual void FollowJukeboxSideBar() = 0;
    // Blanks the "New Albums" and "Top Songs" buttons the jukebox offers no
    // list for.
    virtual void BlankJukeboxLists() = 0;

protected:
    ~JukeboxPanelRole() = default;
};

// Steps a volume by a service key: 'u' up, 'd' down, within 0..100.
int SteppedVolume(int volume, char key);
