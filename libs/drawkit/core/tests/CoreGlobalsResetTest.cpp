// The tests' reset of the core's globals: every byte of the globals object
// outside its embedded objects reads zero afterwards (the padding too, where
// a field added later would sit), and the embedded objects keep their state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <set>
#include <string>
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

// A fresh globals object built in storage filled with `fill`: its bytes.
std::vector<unsigned char> BuiltOver(unsigned char fill)
{
    alignas(KorbaGlobals) static unsigned char storage[sizeof(KorbaGlobals)];
    std::memset(storage, fill, sizeof storage);
    KorbaGlobals* fresh = new (storage) KorbaGlobals;
    std::vector<unsigned char> bytes(storage, storage + sizeof storage);
    fresh->~KorbaGlobals();
    return bytes;
}

// A member whose construction writes anything (a constructor, a default
// value, a virtual table) has state of its own that zeroing would wreck:
// each must be one of the embedded objects the reset steps round.
TEST(CoreGlobalsReset, NothingOutsideTheEmbeddedObjectsIsWrittenWhenTheGlobalsAreBuilt)
{
    const auto kept = testsupport::EmbeddedObjects();
    auto inKept = [&](size_t i) {
        for (const auto& part : kept)
            if (i >= part.offset && i < part.offset + part.size) return true;
        return false;
    };
    for (unsigned char fill : {0x00, 0xFF}) {
        const auto bytes = BuiltOver(fill);
        std::vector<size_t> written;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (!inKept(i) && bytes[i] != fill) written.push_back(i);
        EXPECT_TRUE(written.empty()) << written.size() << " bytes from offset " << written.front()
                                     << " of the globals object are written by its construction but lie outside the"
                                     << " embedded objects the reset keeps (EmbeddedObjects in CoreGlobals.h)";
    }
}

// The data globals a core header declares: each "extern" line that is not
// a function or a constant, by its name (an array's bounds cut off).
std::set<std::string> DeclaredGlobals(const std::string& header)
{
    std::ifstream in(std::string(KORBA_SOURCE_DIR) + "/libs/drawkit/includes/" + header);
    EXPECT_TRUE(in.good()) << header;
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("extern ", 0) != 0 || line.find('(') != std::string::npos) continue;
        if (line.find("const ") != std::string::npos || line.find("\"C\"") != std::string::npos) continue;
        std::string declarator = line.substr(0, line.find(';'));
        declarator = declarator.substr(0, declarator.find('['));
        while (!declarator.empty() && declarator.back() == ' ') declarator.pop_back();
        const size_t start = declarator.find_last_of(" *&") + 1;
        names.insert(declarator.substr(start));
    }
    return names;
}

TEST(CoreGlobalsReset, EveryGlobalTheCoreHeadersDeclareIsResetOrKeptForAReason)
{
    std::set<std::string> known;
    for (const auto& g : testsupport::ZeroedCoreGlobals()) known.insert(g.name);
    for (const auto& g : testsupport::KeptCoreGlobals()) {
        EXPECT_NE(std::string(), g.why) << g.name;
        known.insert(g.name);
    }
    std::set<std::string> declared;
    for (const char* header : {"kglob.h", "NVRAMImage.h"})
        for (const auto& name : DeclaredGlobals(header)) declared.insert(name);
    // The scan itself must see the globals it is meant to watch.
    for (const char* name : {"KGlob", "NVRAMData", "PlrScore", "ActiveGame", "textSystem"})
        EXPECT_EQ(1u, declared.count(name)) << name << " not found by the scan";
    for (const auto& name : declared)
        EXPECT_EQ(1u, known.count(name)) << name << " is a core global the reset neither zeroes nor keeps: add it to "
                                         << "ZeroedCoreGlobals or, with its reason, to KeptCoreGlobals (CoreGlobals.h)";
}

TEST(CoreGlobalsReset, ZeroesTheGlobalsBesideTheGlobalsObject)
{
    for (const auto& g : testsupport::ZeroedCoreGlobals()) std::memset(g.at, 0x5A, g.size);
    testsupport::ResetCoreGlobals();
    for (const auto& g : testsupport::ZeroedCoreGlobals())
        EXPECT_EQ(std::vector<char>(g.size, 0), Bytes(g.at, g.size)) << g.name;
    EXPECT_EQ(0u, Ralvo_meter_on_cnt);
    EXPECT_EQ(0, NVRAMData.Credits);
}

// A fixture that keeps part of the globals across a reset (its game table,
// the game it set up) keeps exactly those bytes: everything else, in the
// same globals, starts from zero.
TEST(CoreGlobalsReset, KeepsTheNamedPartsAndZeroesTheRest)
{
    KGlob.NumPlayers = 3;
    KGlob.CurrentGame = 7;
    std::snprintf(KGlob.Games[2].Title, sizeof KGlob.Games[2].Title, "Kept");
    std::snprintf(KGlob.Games[3].Title, sizeof KGlob.Games[3].Title, "Gone");
    std::snprintf(ActiveGame, sizeof ActiveGame, "Spacerun");
    NVRAMData.CurrentLanguage = 4;
    NVRAMData.Credits = 9;
    PlrScore[0] = 500;

    testsupport::ResetCoreGlobals({KORBA_KEEP(KGlob.NumPlayers), KORBA_KEEP(KGlob.Games[2]), KORBA_KEEP(ActiveGame),
        KORBA_KEEP(NVRAMData.CurrentLanguage)});

    EXPECT_EQ(3, KGlob.NumPlayers);
    EXPECT_STREQ("Kept", KGlob.Games[2].Title);
    EXPECT_STREQ("Spacerun", ActiveGame);
    EXPECT_EQ(4u, NVRAMData.CurrentLanguage);
    EXPECT_EQ(0, KGlob.CurrentGame);
    EXPECT_STREQ("", KGlob.Games[3].Title);
    EXPECT_EQ(0, NVRAMData.Credits);
    EXPECT_EQ(0u, PlrScore[0]);

    testsupport::ResetCoreGlobals();
    EXPECT_EQ(0, KGlob.NumPlayers);
    EXPECT_STREQ("", ActiveGame);
}

// A kept part must lie wholly inside a global the reset zeroes; anything
// else is a mistake of the fixture, and the reset stops the test program
// rather than keep memory it never touched.
TEST(CoreGlobalsReset, KeepsOnlyPartsOfTheGlobalsItResets)
{
    static char elsewhere[8];
    const struct {
        testsupport::KeptPart part;
        const char* holder;
    } cases[] = {
        {KORBA_KEEP(KGlob), "KGlob"},
        {KORBA_KEEP(KGlob.Games[1].Title), "KGlob"},
        {KORBA_KEEP(NVRAMData.HiScores[5]), "NVRAMData"},
        {KORBA_KEEP(PlrScore[3]), "PlrScore"},
        {KORBA_KEEP(elsewhere), nullptr},
        {KORBA_KEEP(Dashes), nullptr},
        {{"past the end of PlrScore", &PlrScore[3], 2 * sizeof PlrScore[3]}, nullptr},
        {{"nothing", &NVRAMData, 0}, nullptr},
    };
    for (const auto& c : cases) {
        const char* holder = testsupport::GlobalHolding(c.part);
        EXPECT_STREQ(c.holder, holder) << c.part.name;
    }
    EXPECT_DEATH(testsupport::ResetCoreGlobals({KORBA_KEEP(elsewhere)}), "elsewhere is not a part of a core global");
}

} // namespace
