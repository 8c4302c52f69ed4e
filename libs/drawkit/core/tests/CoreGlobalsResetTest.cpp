// The tests' reset of the core's globals: every byte of the globals object
// outside its embedded objects reads zero afterwards (the padding too, where
// a field added later would sit), and the embedded objects keep their state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CoreGlobals.h"

namespace {

std::vector<char> Bytes(const void* p, size_t n)
{
    const char* c = static_cast<const char*>(p);
    return std::vector<char>(c, c + n);
}

TEST(CoreGlobalsReset, ZeroesEveryByteAroundTheEmbeddedObjects)
{
    char* const base = reinterpret_cast<char*>(&KGlob);
    const auto system = Bytes(&KGlob.System, sizeof KGlob.System);
    const auto video = Bytes(&KGlob.Video, sizeof KGlob.Video);
    const auto phrases = Bytes(&KGlob.Phrases, sizeof KGlob.Phrases);

    // The first field, the bytes between it and the next (where a small
    // field added later lands), the first and last of each run of plain
    // fields, and the object's last byte.
    KGlob.CalibrateOnStart = 1;
    const size_t gap = sizeof KGlob.CalibrateOnStart;
    const size_t ddc = static_cast<size_t>(reinterpret_cast<char*>(&KGlob.DDC) - base);
    std::memset(base + gap, 0x5A, ddc - gap);
    KGlob.MotherboardType = 2;
    std::memset(&KGlob.DialInDefault, 0x5A, sizeof KGlob.DialInDefault);
    KGlob.MenuStarted = 3;
    KGlob.GraphicsResult = 4;
    base[sizeof KGlob - 1] = 0x5A;

    testsupport::ResetCoreGlobals();

    EXPECT_EQ(0, KGlob.CalibrateOnStart);
    for (size_t i = gap; i < ddc; ++i) EXPECT_EQ(0, base[i]) << "byte " << i << " before DDC";
    EXPECT_EQ(nullptr, KGlob.DDC);
    EXPECT_EQ(0, KGlob.MotherboardType);
    EXPECT_EQ(
        Bytes(&KGlob.DialInDefault, sizeof KGlob.DialInDefault), std::vector<char>(sizeof KGlob.DialInDefault, 0));
    EXPECT_EQ(0, KGlob.MenuStarted);
    EXPECT_EQ(0u, KGlob.GraphicsResult);
    EXPECT_EQ(0, base[sizeof KGlob - 1]);
    EXPECT_EQ(system, Bytes(&KGlob.System, sizeof KGlob.System));
    EXPECT_EQ(video, Bytes(&KGlob.Video, sizeof KGlob.Video));
    EXPECT_EQ(phrases, Bytes(&KGlob.Phrases, sizeof KGlob.Phrases));
}

} // namespace
