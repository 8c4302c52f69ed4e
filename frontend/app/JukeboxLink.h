// The jukebox link's side of the menus. The controller's jukebox step asks
// the home screen, which owns the ticker, the volume bar and the jukebox side
// bar, through JukeboxPanelRole (ScreenRoles.h). The screen reads the link
// itself (s_MelvexIface, null when there is none), so the calls carry no
// jukebox state.
#pragma once

// Steps a volume by a service key: 'u' up, 'd' down, within 0..100.
int SteppedVolume(int volume, char key);
