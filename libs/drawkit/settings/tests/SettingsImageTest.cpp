/*
 * Checks the settings image in memory against the bytes it is stored as. One test saves a
 * patterned image, resets the globals and loads it back; the other sets named fields and reads the
 * raw bytes beneath them.
 */
#include "CoreGlobals.h"
#include "NVRAMImage.h"
#include "TestMachine.h"

#include <cstring>

using SettingsImage = TestMachine;

TEST_F(SettingsImage, WholeImageRoundTripsThroughTheFileIncludingUnusedRanges)
{
    uint8_t* raw = reinterpret_cast<uint8_t*>(&NVRAMData);
    // Since 7 is odd, the pattern repeats only after 256 bytes (3, 10, 17...), so shifted data
    // would not match.
    for (size_t i = 0; i < sizeof NVRAMData; i++) raw[i] = uint8_t(i * 7 + 3);
    std::vector<uint8_t> expected(raw, raw + sizeof NVRAMData);
    NVWrite(nullptr, 0);
    // Without this reset the comparison would pass even if NVRead did nothing.
    testsupport::ResetCoreGlobals();
    NVRead(nullptr, 0);
    EXPECT_EQ(0, memcmp(expected.data(), &NVRAMData, sizeof NVRAMData));
    std::vector<uint8_t> file = ReadFile(Path("/var/config/nvram.dat"));
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_EQ(0, memcmp(expected.data(), file.data(), expected.size()));
}

TEST_F(SettingsImage, PackedFieldsLandOnTheirBytes)
{
    NVRAMData.EroticStartHour = 22;
    NVRAMData.EroticEndHour = 6;
    NVRAMData.AutoClearHiScoresWeek = 2;
    // 22 sits in bits 0-4, 6 << 5 adds 0xC0 and 2 << 10 adds 0x800, giving 0x8D6.
    EXPECT_EQ(NVRAMData.EroticTimes, 0x08D6);

    GameStats& s = NVRAMData.Games[5].CurrStats;
    s.MinTime = 1023;
    s.AvgTime = 1;
    s.MaxTime = 4095;
    uint32_t word;
    // The offset is 1285, which is unaligned for a 32-bit load, hence memcpy.
    memcpy(&word, reinterpret_cast<const uint8_t*>(&NVRAMData) + 1076 + 40 * 5 + 9, 4);
    EXPECT_EQ(word, 0x3FFu | (1u << 10) | (0xFFFu << 20));

    // Both names of the extra credit pairs are the same stored words.
    NVRAMData.OtherCreditsCurrent = 0x11223344;
    NVRAMData.ExtraBookLifetime = 0x55667788;
    EXPECT_EQ(NVRAMData.ExtraCreditsCurrent, 0x11223344u);
    EXPECT_EQ(NVRAMData.Extra2CreditsLifetime, 0x55667788u);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&NVRAMData);
    EXPECT_EQ(raw[54764], 0x44);
    // The high byte of 0x55667788 comes last in little-endian order, so that word starts at 54776.
    EXPECT_EQ(raw[54779], 0x55);
}
