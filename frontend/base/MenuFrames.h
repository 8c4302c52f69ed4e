// World frames as the menus play them between screen steps: PlayMenuFrames
// runs whole frames of the current world (PlayMovie), StepMenuFrames paces
// and advances without composing (NextFrame + WaitOnFrame). Both do nothing
// when no world is current.
#pragma once
#include "World.h"
#include "kglob.h"

// Composed frames played so far: a screen that must know whether it has been
// drawn since it was built compares this with its value at the build.
inline unsigned long MenuFramesPlayed = 0;

inline void PlayMenuFrames(int frames)
{
    if (KGlob.World != nullptr && frames > 0) {
        KGlob.World->PlayMovie(frames, 0, nullptr, 0);
        MenuFramesPlayed += static_cast<unsigned long>(frames);
    }
}

inline void StepMenuFrames(int frames)
{
    WorldClass* world = KGlob.World;
    if (world == nullptr) return;
    const unsigned long length = world->FPS != 0 ? 1000 / world->FPS : 33;
    for (int i = 0; i < frames; ++i) {
        world->NextFrame(0);
        world->WaitOnFrame(length, false);
    }
}
