// The operator screens' sound calls: KG_PlayWAV plays a file from a folder
// of the game pictures and puts FileLoc back; KG_PlayPreWAV plays a
// preloaded sound. Both carry the play bit 0x40.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "KGSound.h"
#include "MachineRoot.h"
#include "OfflineRoot.h"
#include "TestFiles.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

// A short 8-bit mono PCM wave.
void WriteWave(const std::string& path)
{
    const uint32_t samples = 800;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(i % 2 ? 100 : 156));
}

TEST(KGSound, PlayWavUsesTheFolderForTheCallOnlyAndPreWavPlaysByName)
{
    testsupport::OfflineRoot root("korba-kgsound");
    const std::string log = root.Path() + "/sound.log";
    setenv("KORBA_AUDIO_LOG", log.c_str(), 1);
    const std::string misc = MachinePath(std::string(KG_GAMEGRAPHICS) + "misc");
    ASSERT_TRUE(MakeFolders(misc));
    WriteWave(misc + "/bong1.wav");
    InitWaveStruc();
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", "/somewhere/else/");

    KG_PlayWAV(const_cast<char*>("misc"), const_cast<char*>("bong1"));
    EXPECT_STREQ("/somewhere/else/", FileLoc);
    EXPECT_TRUE(audiokit::HasSound("bong1"));
    KG_PlayPreWAV(const_cast<char*>("click"));

    const std::string calls = testsupport::ReadText(log);
    EXPECT_NE(std::string::npos, calls.find("PlayWave bong1 0x0040\n")) << calls;
    EXPECT_NE(std::string::npos, calls.find("PlayPreWave click 0x0040\n")) << calls;
    ResetWaveStruc(0);
    unsetenv("KORBA_AUDIO_LOG");
}

} // namespace
