/*
 * Drives the sound library through its public calls and checks the outcome with the audiokit
 * queries and the call log. Each test gets a temporary folder with freshly written waves of known
 * length, so how long a sound counts as playing is predictable. The library finds them through the
 * Folder buffer, which tests rewrite to move the host's folder between calls. The library's sound
 * tables outlive a test, so SetUp and TearDown both empty them.
 */
#include "audiokit.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "WaitFor.h"

namespace {

// The host's file folder, which the library reads at every call.
char Folder[320];

// A mono 8-bit wave of the given length, so that timing is predictable.
void WriteWav(const std::string& path, int ms)
{
    // One byte per sample makes the sample count also the byte count: 50 ms gives 8000 * 50 / 1000
    // = 400 of each.
    const uint32_t rate = 8000;
    uint32_t samples = rate * ms / 1000;
    std::vector<uint8_t> out;
    // RIFF numbers are stored low byte first: 8000, or 0x1f40, becomes 40 1f 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) out.push_back((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(v & 0xff);
        out.push_back(v >> 8);
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data header, then the samples. A 50 ms file has 436 here and is 444 bytes long.
    u32(36 + samples);
    tag("WAVE");
    tag("fmt ");
    // The format chunk's 16 bytes are: PCM, one channel, samples per second, bytes per second,
    // bytes per frame, bits per sample. The two rates are equal because a frame is one byte.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    tag("data");
    u32(samples);
    // Eight low samples alternate with eight high ones, a 500 Hz square wave. Eight-bit waves are
    // unsigned with silence at 0x80, so both levels lie 0x40 away from it.
    for (uint32_t i = 0; i < samples; i++) out.push_back((i / 8) % 2 ? 0xc0 : 0x40);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write((const char*)out.data(), out.size());
}

class Audiokit : public ::testing::Test {
protected:
    std::string dir;
    std::string log;

    static void SetUpTestSuite()
    {
        // Guards against a second install_allegro should the suite be set up again in the same
        // process, as when tests are repeated.
        static bool started = false;
        if (!started) install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }

    void SetUp() override
    {
        char tmpl[] = "/tmp/audiokit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        log = dir + "/calls.log";
        setenv("KORBA_AUDIO_LOG", log.c_str(), 1);
        // Static because the library keeps the pointer after SetUp returns. The limit leaves out
        // the buffer's last byte, which is kept for the terminator.
        static const AudiokitHost host{Folder, sizeof Folder - 1};
        AudiokitSetHost(&host);
        // The library joins folder and name without adding a separator, so the slash has to be
        // part of the folder.
        SetFolder(dir + "/");
        WriteWav(dir + "/short.wav", 50);
        WriteWav(dir + "/long.wav", 3000);
        InitWaveStruc();
    }

    void TearDown() override
    {
        ResetWaveStruc(0);
        unsetenv("KORBA_AUDIO_LOG");
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    void SetFolder(const std::string& f) { snprintf(Folder, sizeof Folder, "%s", f.c_str()); }

    std::vector<std::string> LogLines()
    {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(Audiokit, EveryCallIsLoggedWithNameAndFlags)
{
    // SetUp's InitWaveStruc has already written a line, so the log is removed to leave only the
    // calls below.
    unlink(log.c_str());
    AddPreWave("short", 0x4002);
    PlayPreWave("short.wav", 0x440);
    PlayWave("long", 0x42);
    PlayPreWave("long", 0x1000);
    ClearAPreWave("short");
    ClearPreWave();
    ResetWaveStruc(23);
    std::vector<std::string> expected = {
        "AddPreWave short 0x4002",
        "PlayPreWave short.wav 0x0440",
        "PlayWave long 0x0042",
        "PlayPreWave long 0x1000",
        "ClearAPreWave short",
        "ClearPreWave",
        "ResetWaveStruc 23",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(Audiokit, ALogLineCannotBeSplitByTheName)
{
    unlink(log.c_str());
    // The newline is below 0x20 and is logged as '?', which keeps the call on one line.
    PlayPreWave("a\nPlayWave b", 2);
    std::vector<std::string> expected = {"PlayPreWave a?PlayWave b 0x0002"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(Audiokit, PreloadedSoundPlaysByNameWithOrWithoutExtension)
{
    EXPECT_EQ(AddPreWave("short.wav", 0), 1);
    EXPECT_TRUE(audiokit::IsLoaded("short"));
    EXPECT_TRUE(audiokit::HasSound("short.wav"));
    EXPECT_FALSE(audiokit::IsPlaying("short"));
    PlayPreWave("short", 0x40);
    EXPECT_TRUE(audiokit::IsPlaying("short"));
    EXPECT_FALSE(audiokit::IsLooping("short"));
    // A one-shot sound ends by itself after its length.
    EXPECT_TRUE(testsupport::WaitFor([] { return !audiokit::IsPlaying("short"); }, 5000));
}

TEST_F(Audiokit, LoopPlaysUntilStoppedByName)
{
    AddPreWave("short", 0);
    // A one-shot of the same length started after the loop: once it has
    // ended, the loop would have ended too, were it not one.
    WriteWav(dir + "/once.wav", 50);
    AddPreWave("once", 0);
    PlayPreWave("short", 0x840);
    PlayPreWave("once", 0x40);
    ASSERT_TRUE(testsupport::WaitFor([] { return !audiokit::IsPlaying("once"); }, 5000));
    EXPECT_TRUE(audiokit::IsPlaying("short"));
    EXPECT_TRUE(audiokit::IsLooping("short"));
    // The stop flag starts nothing and leaves the sound loaded.
    PlayPreWave("short", 0x1000);
    EXPECT_FALSE(audiokit::IsPlaying("short"));
    EXPECT_TRUE(audiokit::IsLoaded("short"));
    // Stopping a sound that is already silent changes nothing.
    PlayPreWave("short", 0x1000);
    EXPECT_FALSE(audiokit::IsPlaying("short"));
}

TEST_F(Audiokit, PlayingAnUnloadedNameStartsNothing)
{
    // long.wav does exist in the folder, so the 0 shows that PlayPreWave looks only among loaded
    // sounds and never falls back to the file.
    EXPECT_EQ(PlayPreWave("long", 0x40), 0);
    EXPECT_FALSE(audiokit::IsLoaded("long"));
    EXPECT_FALSE(audiokit::IsPlaying("long"));
}

TEST_F(Audiokit, NameResolvesAgainstTheFolderAtTheTimeOfTheCall)
{
    std::string other = dir + "/other";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    WriteWav(other + "/only.wav", 50);
    // The entry is made before the file is read, so a failed load still leaves the name known,
    // with no sample to start.
    EXPECT_EQ(AddPreWave("only", 2), 0); // not in the first folder
    EXPECT_TRUE(audiokit::IsLoaded("only"));
    EXPECT_FALSE(audiokit::HasSound("only"));
    PlayPreWave("only", 0x40);
    EXPECT_FALSE(audiokit::IsPlaying("only"));

    SetFolder(other + "/");
    // Adding a known name again reloads the same entry, this time with a path built from the new
    // folder.
    EXPECT_EQ(AddPreWave("only", 2), 1);
    EXPECT_TRUE(audiokit::HasSound("only"));
    // A name from the root is used as it stands.
    SetFolder("/nonexistent/");
    EXPECT_EQ(PlayWave((dir + "/long.wav").c_str(), 0x40), 1);
}

TEST_F(Audiokit, PlayWaveNeedsNoPreloadAndIsClearedByName)
{
    EXPECT_EQ(PlayWave("long", 0x442), 1);
    EXPECT_TRUE(audiokit::IsPlaying("long"));
    ClearAPreWave("long");
    EXPECT_FALSE(audiokit::IsPlaying("long"));
    EXPECT_FALSE(audiokit::IsLoaded("long"));
    ClearAPreWave("never-loaded");
    ClearAPreWave(nullptr);
    EXPECT_EQ(audiokit::LoadedCount(), 0);
}

TEST_F(Audiokit, PlayingAFileOfAPreloadedNameLeavesThePreloadAlone)
{
    AddPreWave("short", 0x4002);
    std::string misc = dir + "/misc";
    ASSERT_EQ(mkdir(misc.c_str(), 0755), 0);
    WriteWav(misc + "/short.wav", 3000);
    SetFolder(misc + "/");
    // The file goes into the table of streamed sounds, so "short" now exists twice, once in each
    // table.
    EXPECT_EQ(PlayWave("short", 0x40), 1);
    SetFolder("/nonexistent/");
    // The path differs from the one stored with the streamed entry, so the old sample is dropped
    // and the read fails. The preloaded entry keeps its own sample and plays on the next line.
    EXPECT_EQ(PlayWave("short", 0x40), 0); // no such file there
    EXPECT_EQ(PlayPreWave("short", 0x40), 1);
    EXPECT_TRUE(audiokit::HasSound("short"));
    // The stop flag stops both kinds of the name.
    SetFolder(misc + "/");
    PlayWave("short", 0x40);
    // IsPlaying looks in both tables, so the check below passes only if the 3000 ms streamed sound
    // was stopped too.
    PlayPreWave("short", 0x1000);
    EXPECT_FALSE(audiokit::IsPlaying("short"));
    ClearAPreWave("short");
    EXPECT_FALSE(audiokit::IsLoaded("short"));
}

TEST_F(Audiokit, ClearPreWaveKeepsWhatWasPreloadedToStay)
{
    struct Case {
        const char* name;
        unsigned short preload; // 0 = only played with PlayWave
        bool loaded, playing;
    } cases[] = {
        {"module", 0, false, false},     // a module's own sound goes
        {"menu", 0x0002, true, false},   // the front end's menu sounds stay
        {"endsong", 0x4002, true, true}, // survives and plays on
        {"streamed", 0, false, false},
    };
    for (const Case& c : cases) {
        // At three seconds the sounds cannot plausibly run out during the test, so one found
        // silent was stopped by ClearPreWave.
        WriteWav(dir + "/" + c.name + ".wav", 3000);
        if (std::string(c.name) == "streamed") {
            PlayWave(c.name, 0x40);
        } else {
            AddPreWave(c.name, c.preload);
            PlayPreWave(c.name, 0x40);
        }
    }
    // Entries with neither 0x2 nor 0x4000 go, along with all streamed ones; of the rest, those
    // without 0x4000 are stopped. So 0x0002 stays loaded but falls silent, while 0x4002 plays on.
    ClearPreWave();
    for (const Case& c : cases) {
        EXPECT_EQ(audiokit::IsLoaded(c.name), c.loaded) << c.name;
        EXPECT_EQ(audiokit::IsPlaying(c.name), c.playing) << c.name;
    }
    // What stayed still plays by name after the run.
    PlayPreWave("menu", 0x440);
    EXPECT_TRUE(audiokit::IsPlaying("menu"));
}

TEST_F(Audiokit, ResetBeforeAnotherModuleKeepsResidentSoundsAndShutDownClearsAll)
{
    AddPreWave("short", 0x4002);
    AddPreWave("long", 2);
    WriteWav(dir + "/mod.wav", 50);
    AddPreWave("mod", 0);
    // A mode other than 0 keeps entries that have 0x2 or 0x4000, so only "mod", with flags 0,
    // goes. Mode 0 further down ignores the flags.
    ResetWaveStruc(23);
    EXPECT_TRUE(audiokit::IsLoaded("short"));
    EXPECT_TRUE(audiokit::IsLoaded("long"));
    EXPECT_FALSE(audiokit::IsLoaded("mod"));
    ResetWaveStruc(0);
    EXPECT_EQ(audiokit::LoadedCount(), 0);
}

TEST_F(Audiokit, CoreShutDownSequenceLeavesNothing)
{
    for (const char* n : {"coin3", "menunot", "cow3", "coinjam"}) {
        WriteWav(dir + "/" + n + ".wav", 50);
        AddPreWave(n, 0x4002);
    }
    PlayPreWave("coin3", 0x40);
    ClearPreWave();
    EXPECT_EQ(audiokit::LoadedCount(), 4);
    // Names must match as a whole, so clearing "coin3" is not enough for "coin30". The four
    // numbered names were never loaded and are passed over.
    for (const char* n : {"coin3", "coin30", "coin31", "coin32", "coin33", "menunot", "cow3", "coinjam"})
        ClearAPreWave(n);
    EXPECT_EQ(audiokit::LoadedCount(), 0);
    ResetWaveStruc(0);
    EXPECT_EQ(audiokit::LoadedCount(), 0);
}

TEST_F(Audiokit, BadNamesAreHarmless)
{
    EXPECT_EQ(AddPreWave(nullptr, 2), 0);
    // Null and empty names are turned away before an entry is made, unlike "missing" below, which
    // gets an entry without a sample.
    EXPECT_EQ(AddPreWave("", 2), 0);
    EXPECT_EQ(PlayPreWave(nullptr, 0x40), 0);
    EXPECT_EQ(PlayWave(nullptr, 0x40), 0);
    EXPECT_EQ(PlayWave("missing", 0x840), 0);
    EXPECT_FALSE(audiokit::IsPlaying("missing"));
    // This is longer than a path may be on Linux, so the file cannot be opened and the call
    // reports 0.
    std::string longName(5000, 'x');
    EXPECT_EQ(AddPreWave(longName.c_str(), 0), 0);
}

// With a real driver (when the host has one) the state is the same as the
// silent one; without it the library must stay silent and unharmed.
TEST_F(Audiokit, SoundDriverIsOptional)
{
    if (getenv("KORBA_TRY_SOUND_DRIVER")) install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    AddPreWave("long", 2);
    PlayPreWave("long", 0x840);
    EXPECT_TRUE(audiokit::IsLooping("long"));
    PlayPreWave("long", 0x1000);
    EXPECT_FALSE(audiokit::IsPlaying("long"));
    // The missing driver is checked only when none was asked for, since autodetection may or may
    // not find one.
    if (!getenv("KORBA_TRY_SOUND_DRIVER")) {
        EXPECT_FALSE(audiokit::HasDriver());
    }
}

} // namespace
