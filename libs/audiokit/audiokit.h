// The sound library: short wave sounds, preloaded under a name and played on
// demand, or played straight from their file.
//
// Promises:
//  - A relative sound name is a file relative to the host's file folder (see
//    AudiokitHost) as it stands at the time of the call, with or without
//    ".wav"; a name starting with '/' is used as it stands. Without a host
//    names are relative to the working folder.
//  - Playing never blocks. Without a sound driver (install_sound failed or was
//    never called) every call still keeps its state and its log line; only
//    the output is silent. A sound whose file cannot be read is registered
//    under its name but never plays.
//  - Flags: 0x800 repeats until stopped, 0x1000 stops the named sound and
//    starts nothing. A sound preloaded with 0x4000 survives ClearPreWave and
//    keeps playing through it; one preloaded with 0x2 stays loaded through
//    ClearPreWave (the front end preloads its menu sounds once and keeps
//    playing them after every module run). Other bits are accepted as given.
//  - ResetWaveStruc(0) stops and forgets every sound (shut-down); any other
//    value forgets what a module left behind, as ClearPreWave does.
//    InitWaveStruc starts from an empty table.
//  - With the environment variable KORBA_AUDIO_LOG naming a file, every call
//    appends one line "<operation> [<name> [0x<flags, 4 hex digits>]]", e.g.
//    "PlayPreWave volloop 0x0840" or "ResetWaveStruc 23".
//
// Callers must call everything from one thread (the main loop's); the
// library does not initialise Allegro or its sound itself.
#pragma once
#include <cstddef>

// The folder the host keeps its pictures and sounds in: the host hands it
// over once (the core library does so as it loads) and keeps the text alive;
// the library reads it afresh at every call, so the host may change it.
struct AudiokitHost {
    const char* folder; // text, read up to folderMax characters
    size_t folderMax;
};
// Hands the library its host (null: none).
void AudiokitSetHost(const AudiokitHost* host);

void InitWaveStruc();
int AddPreWave(const char* name, unsigned short flags);
int PlayPreWave(const char* name, unsigned short flags);
int PlayWave(const char* name, unsigned short flags);
void ClearAPreWave(const char* name);
void ClearPreWave();
void ResetWaveStruc(int mode);

// The flag bits the library itself acts on.
enum : unsigned short {
    WAVE_RESIDENT = 0x0002, // preload: stays loaded through ClearPreWave
    WAVE_LOOP = 0x0800,     // play: repeat until stopped
    WAVE_STOP = 0x1000,     // play: stop the named sound, start nothing
    WAVE_KEEP = 0x4000,     // preload: survives ClearPreWave, even playing
};

// Read-only view of the library's state, for diagnostics and tests. Names are
// given as to the playing calls (".wav" optional).
namespace audiokit {
bool IsLoaded(const char* name);  // known by name (preloaded or played)
bool IsPlaying(const char* name); // started and neither finished nor stopped
bool IsLooping(const char* name); // playing with 0x800
bool HasSound(const char* name);  // its file was read successfully
int LoadedCount();
bool HasDriver(); // a real digital sound driver is installed
} // namespace audiokit
