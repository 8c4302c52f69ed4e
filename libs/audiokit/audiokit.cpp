#include "audiokit.h"

#include "ProgramReport.h"

#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "SafeFiles.h"

namespace {

const AudiokitHost* Host = nullptr;

struct Sound {
    std::string path;
    SAMPLE* sample = nullptr;
    unsigned short preloadFlags = 0;
    bool playing = false;
    bool looping = false;
    std::chrono::steady_clock::time_point ends;
};

// Preloaded sounds and sounds played straight from their file are kept
// apart: a file played by name from another folder must not replace the
// preloaded sound of the same name.
std::map<std::string, Sound>& Preloaded()
{
    static std::map<std::string, Sound> sounds;
    return sounds;
}

std::map<std::string, Sound>& Streamed()
{
    static std::map<std::string, Sound> sounds;
    return sounds;
}

bool DriverPresent()
{
    return digi_driver && digi_driver->id != DIGI_NONE;
}

bool EndsWithWav(const std::string& s)
{
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = (char)tolower((unsigned char)c);
    return tail == ".wav";
}

// A sound is known by its name without ".wav", so that "sjam1.wav" preloaded
// can be played as "sjam1".
std::string KeyOf(const char* name)
{
    std::string key = name ? name : "";
    if (EndsWithWav(key)) key.resize(key.size() - 4);
    return key;
}

std::string PathOf(const char* name)
{
    std::string path;
    if (name[0] != '/' && Host && Host->folder) path.assign(Host->folder, strnlen(Host->folder, Host->folderMax));
    path += name;
    if (!EndsWithWav(path)) path += ".wav";
    return path;
}

void Log(const char* operation, const char* name, int flags, bool withFlags)
{
    const char* file = getenv("KORBA_AUDIO_LOG");
    if (!file || !*file) return;
    std::string line = operation;
    if (name) {
        line += ' ';
        // One call stays one line, whatever the name holds.
        for (const char* p = name; *p; p++) line += ((unsigned char)*p < 0x20) ? '?' : *p;
    }
    char tail[16];
    if (withFlags) {
        snprintf(tail, sizeof tail, " 0x%04x", flags & 0xffff);
        line += tail;
    }
    AppendToFile(file, line + "\n");
}

void LogName(const char* operation, const char* name, int flags)
{
    Log(operation, name ? name : "(null)", flags, true);
}

void Stop(Sound& s)
{
    if (s.playing && s.sample && DriverPresent()) stop_sample(s.sample);
    s.playing = false;
    s.looping = false;
}

void Release(Sound& s)
{
    Stop(s);
    if (s.sample) destroy_sample(s.sample);
    s.sample = nullptr;
}

// Without a driver the sound is taken to play for its own length, so that
// the state callers and tests see is the same with and without output.
void Start(Sound& s, unsigned short flags)
{
    Stop(s);
    if (!s.sample) return;
    bool loop = (flags & WAVE_LOOP) != 0;
    if (DriverPresent()) play_sample(s.sample, 255, 128, 1000, loop ? 1 : 0);
    s.playing = true;
    s.looping = loop;
    long ms = s.sample->freq > 0 ? (long)((double)s.sample->len * 1000.0 / s.sample->freq) : 0;
    s.ends = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool StillPlaying(Sound& s)
{
    if (s.playing && !s.looping && std::chrono::steady_clock::now() >= s.ends) s.playing = false;
    return s.playing;
}

void Load(Sound& s, const char* name)
{
    s.path = PathOf(name);
    if (s.sample) destroy_sample(s.sample);
    s.sample = load_wav(s.path.c_str());
    if (!s.sample) fprintf(stderr, "audiokit: cannot read sound %s\n", s.path.c_str());
}

Sound* Find(std::map<std::string, Sound>& sounds, const char* name)
{
    auto it = sounds.find(KeyOf(name));
    return it == sounds.end() ? nullptr : &it->second;
}

void Forget(std::map<std::string, Sound>& sounds, const char* name)
{
    auto it = sounds.find(KeyOf(name));
    if (it == sounds.end()) return;
    Release(it->second);
    sounds.erase(it);
}

// Forgets every preloaded sound that fails `keep`; the others go on as they
// are. Sounds played straight from their files are always forgotten.
template <class Keep> void ForgetPreloaded(Keep keep)
{
    auto& sounds = Preloaded();
    for (auto it = sounds.begin(); it != sounds.end();) {
        if (keep(it->second)) {
            ++it;
        } else {
            Release(it->second);
            it = sounds.erase(it);
        }
    }
    for (auto& [key, s] : Streamed()) Release(s);
    Streamed().clear();
}

bool Resident(const Sound& s)
{
    return (s.preloadFlags & (WAVE_KEEP | WAVE_RESIDENT)) != 0;
}

} // namespace

void AudiokitSetHost(const AudiokitHost* host)
{
    Host = host;
}

void InitWaveStruc()
{
    Log("InitWaveStruc", nullptr, 0, false);
    ForgetPreloaded([](const Sound&) { return false; });
}

int AddPreWave(const char* name, unsigned short flags)
{
    LogName("AddPreWave", name, flags);
    if (!name || !*name) return 0;
    Sound& s = Preloaded()[KeyOf(name)];
    Stop(s);
    Load(s, name);
    s.preloadFlags = flags;
    return s.sample != nullptr;
}

int PlayPreWave(const char* name, unsigned short flags)
{
    LogName("PlayPreWave", name, flags);
    if (!name) return 0;
    if (flags & WAVE_STOP) {
        for (auto* sounds : {&Preloaded(), &Streamed()})
            if (Sound* s = Find(*sounds, name)) Stop(*s);
        return 1;
    }
    Sound* s = Find(Preloaded(), name);
    if (!s) return 0;
    Start(*s, flags);
    if (s->playing) ProgramReport("sound %s", name);
    return s->playing;
}

int PlayWave(const char* name, unsigned short flags)
{
    LogName("PlayWave", name, flags);
    if (!name || !*name) return 0;
    if (flags & WAVE_STOP) {
        if (Sound* s = Find(Streamed(), name)) Stop(*s);
        return 1;
    }
    Sound& s = Streamed()[KeyOf(name)];
    // The same name from another folder is another file: read it again.
    if (!s.sample || s.path != PathOf(name)) Load(s, name);
    Start(s, flags);
    if (s.playing) ProgramReport("sound %s", name);
    return s.playing;
}

void ClearAPreWave(const char* name)
{
    Log("ClearAPreWave", name ? name : "(null)", 0, false);
    if (!name) return;
    Forget(Preloaded(), name);
    Forget(Streamed(), name);
}

void ClearPreWave()
{
    Log("ClearPreWave", nullptr, 0, false);
    ForgetPreloaded(Resident);
    for (auto& [key, s] : Preloaded())
        if (!(s.preloadFlags & WAVE_KEEP)) Stop(s);
}

void ResetWaveStruc(int mode)
{
    char text[32];
    snprintf(text, sizeof text, "%d", mode);
    Log("ResetWaveStruc", text, 0, false);
    if (mode == 0) {
        // Shut-down: nothing survives.
        ForgetPreloaded([](const Sound&) { return false; });
        return;
    }
    // Another module is about to run: what the last one left behind goes, the
    // core's and the front end's own sounds stay.
    ForgetPreloaded(Resident);
}

namespace audiokit {

namespace {
Sound* FindAny(const char* name)
{
    if (!name) return nullptr;
    Sound* s = Find(Preloaded(), name);
    return s ? s : Find(Streamed(), name);
}
} // namespace

bool IsLoaded(const char* name)
{
    return FindAny(name) != nullptr;
}

bool IsPlaying(const char* name)
{
    if (!name) return false;
    bool playing = false;
    for (auto* sounds : {&Preloaded(), &Streamed()})
        if (Sound* s = Find(*sounds, name)) playing = StillPlaying(*s) || playing;
    return playing;
}

bool IsLooping(const char* name)
{
    if (!name) return false;
    for (auto* sounds : {&Preloaded(), &Streamed()})
        if (Sound* s = Find(*sounds, name))
            if (StillPlaying(*s) && s->looping) return true;
    return false;
}

bool HasSound(const char* name)
{
    Sound* s = FindAny(name);
    return s && s->sample;
}

int LoadedCount()
{
    return (int)(Preloaded().size() + Streamed().size());
}

bool HasDriver()
{
    return DriverPresent();
}

} // namespace audiokit
