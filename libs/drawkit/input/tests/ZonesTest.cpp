/*
 * Checks how touches are turned into zone names by two separate tables: the layered one in
 * KGlob.Mouse and the plain one held in MouseData. The manager tests either look a point up
 * directly with CheckCoords or put an event through the touch queue and let CheckLoc name it. The
 * plain table tests set our_mouse_x and our_mouse_y for GetArea, or pass a point to ZoneNameAt.
 * Tables and queue are global, so the fixture calls Reset before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Graphics.h"
#include "InputTestEnv.h"
#include "MouseManager.h"
#include "TouchInput.h"
#include "kglob.h"

using namespace input_test;

namespace {

class Zones : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }

    MouseManager& M() { return KGlob.Mouse; }

    // One touch read through the queue as the callback would give it.
    std::string Sample(int x, int y, int b)
    {
        MouseEventType e{x, y, b, 0};
        InsertQue(&e);
        return M().CheckLoc(0);
    }
    // Gives the name found by the press. The release is sent as well, so that the next Tap counts
    // as a new press edge.
    std::string Tap(int x, int y)
    {
        const std::string press = Sample(x, y, 1);
        Sample(x, y, 0);
        return press;
    }
};

} // namespace

// Both tables get the same box, x 10 and width 20. The manager still hits at 10 + 20 = 30 and
// misses at 31; the plain table already misses at 30 and still hits at 29.
TEST_F(Zones, ManagerEdgesAreInclusivePlainTableRightEdgeIsNot)
{
    M().AddZone("BOX", 10, 10, 20, 20);
    ASSERT_TRUE(MouseAdd("BOX", 10, 10, 20, 20, nullptr));
    char name[32];
    EXPECT_EQ(M().CheckCoords(30, 30, name), 1);
    EXPECT_STREQ(name, "BOX");
    EXPECT_EQ(M().CheckCoords(31, 30, name), 0);
    ZoneNameAt(name, 30, 15);
    EXPECT_STREQ(name, "");
    ZoneNameAt(name, 29, 15);
    EXPECT_STREQ(name, "BOX");
}

TEST_F(Zones, ATouchIsNamedOnceOnItsPressEdge)
{
    M().AddZone("OK", 100, 100, 50, 50);
    EXPECT_EQ(Sample(120, 120, 1), "OK");
    EXPECT_STREQ(M().Result, "OK");
    EXPECT_EQ(M().LastButtons, 1);
    EXPECT_EQ(Sample(121, 121, 1), "NULL");  // held
    EXPECT_EQ(Sample(121, 121, 0), "NULL");  // released
    EXPECT_EQ(Sample(300, 300, 1), "PRESS"); // outside every zone
    // Without this release the next press would read as held and come back as "NULL".
    Sample(300, 300, 0);
    EXPECT_EQ(Tap(120, 120), "OK"); // the same zone again
}

// Each of these names is a substring of "NULL", and a press on such a zone reads the same as no
// new touch.
TEST_F(Zones, NamesInsideThePreviousResultReadAsNull)
{
    for (const char* name : {"U", "NULL", ""}) {
        Reset();
        M().AddZone(name, 0, 0, 100, 100);
        EXPECT_EQ(Tap(50, 50), "NULL") << '"' << name << '"';
    }
}

// A, B and C take slots 0, 1 and 2. Removing A moves B to 0 and C to 1, so a slot number kept
// across RemoveZone may name another zone afterwards.
TEST_F(Zones, SlotsFillLowestFirstAndRemovalShiftsTheRestDown)
{
    M().AddZone("A", 0, 0, 10, 10);
    M().AddZone("B", 0, 0, 10, 10);
    M().AddZone("C", 0, 0, 10, 10);
    EXPECT_EQ(M().GetZoneNumber("A"), 0);
    char name[32];
    M().CheckCoords(5, 5, name);
    EXPECT_STREQ(name, "C"); // the highest slot wins
    M().RemoveZone("A");
    EXPECT_EQ(M().GetZoneNumber("B"), 0);
    EXPECT_EQ(M().GetZoneNumber("C"), 1);
    EXPECT_EQ(M().Zones[255].State, MZONE_FREE);
    M().RemoveZone("nothing");
    EXPECT_EQ(M().GetZoneNumber("C"), 1);
    M().AddZone("D", 0, 0, 10, 10);
    EXPECT_EQ(M().GetZoneNumber("D"), 2);
}

TEST_F(Zones, AnOffZoneIsNotHitAndItsSlotIsKept)
{
    M().AddZone("OFF", 0, 0, 10, 10);
    // Off stops the hit but does not free slot 0, so NEW lands in slot 1.
    M().Zones[0].Off();
    char name[32];
    EXPECT_EQ(M().CheckCoords(5, 5, name), 0);
    M().AddZone("NEW", 50, 50, 10, 10);
    EXPECT_EQ(M().GetZoneNumber("NEW"), 1);
}

TEST_F(Zones, AFullTableRefusesAndLongNamesAreCut)
{
    for (int i = 0; i < MouseManager::ZONES; ++i) ASSERT_EQ(M().AddZone("Z", i, 0, 1, 1), 1);
    EXPECT_EQ(M().AddZone("ONE MORE", 0, 0, 1, 1), 0);
    M().RemoveAll(0);
    const std::string longName(40, 'N');
    M().AddZone(longName.c_str(), 0, 0, 1, 1);
    EXPECT_EQ(std::string(M().Zones[0].Name), std::string(31, 'N'));
}

// A push keeps BELOW in the table but out of reach, so a tap on it reads as a press outside every
// zone.
TEST_F(Zones, LayersHideTheZonesBelowUntilPopped)
{
    M().AddZone("BELOW", 0, 0, 100, 100);
    M().Push();
    M().AddZone("DIALOG", 200, 200, 50, 50);
    EXPECT_EQ(Tap(50, 50), "PRESS");
    EXPECT_EQ(Tap(210, 210), "DIALOG");
    M().Pop();
    EXPECT_EQ(M().Layer, 0);
    EXPECT_EQ(M().GetZoneNumber("DIALOG"), -1);
    EXPECT_EQ(Tap(50, 50), "BELOW");
    M().Pop(); // at layer 0: frees layer 0, stays at 0
    EXPECT_EQ(M().Layer, 0);
    EXPECT_EQ(M().GetZoneNumber("BELOW"), -1);
}

TEST_F(Zones, PlainRemoveAllAlsoFreesEveryManagerZone)
{
    M().AddZone("L0", 0, 0, 10, 10);
    M().Push();
    M().AddZone("L1", 0, 0, 10, 10);
    MouseAdd("P", 0, 0, 10, 10, nullptr);
    MouseRemoveAll();
    EXPECT_EQ(M().GetZoneNumber("L0"), -1);
    EXPECT_EQ(M().GetZoneNumber("L1"), -1);
    char name[32];
    ZoneNameAt(name, 5, 5);
    EXPECT_STREQ(name, "");
}

TEST_F(Zones, PlainTableLevelsRemovalAndSearchOrder)
{
    for (int i = 0; i < PLAIN_ZONES; ++i) ASSERT_TRUE(MouseAdd("F", 1000, 1000, 1, 1, nullptr));
    EXPECT_FALSE(MouseAdd("FULL", 0, 0, 1, 1, nullptr));
    memset(MouseData, 0, MOUSE_DATA_BYTES);

    MouseAdd("LOW", 0, 0, 100, 100, nullptr);
    MouseAdd("HIGH", 0, 0, 100, 100, nullptr);
    our_mouse_x = our_mouse_y = 50;
    // Areas count from 1 and the lower entry wins, the reverse of the manager's order.
    EXPECT_EQ(GetArea(), 1);
    char name[32];
    ZoneNameAt(name, 50, 50);
    EXPECT_STREQ(name, "LOW");

    MousePushAndClear();
    EXPECT_EQ(GetArea(), -1); // a new, empty level
    MouseAdd("TOP", 0, 0, 10, 10, nullptr);
    MouseAdd("TOP2", 0, 0, 10, 10, nullptr);
    MouseRemove("TOP");
    our_mouse_x = our_mouse_y = 5;
    // Removal leaves a gap here: TOP2 stays area 2. Counting also restarts on the new level, or
    // TOP2 would be 4.
    EXPECT_EQ(GetArea(), 2);
    EXPECT_STREQ(PlainZoneName(2), "TOP2");
    MousePop();
    EXPECT_EQ(GetArea(), 1);
    MousePop(); // nothing left to pop
    EXPECT_EQ(GetArea(), 1);
}

TEST_F(Zones, PlainTableSurvivesGarbageLeftInItsBlock)
{
    memset(MouseData, 0xFF, MOUSE_DATA_BYTES); // base, count, depth all -1
    our_mouse_x = our_mouse_y = 5;
    EXPECT_EQ(GetArea(), -1);
    EXPECT_TRUE(MouseAdd("X", 0, 0, 10, 10, nullptr));
    MousePop();
    MouseRemove("X");
    memset(MouseData, 0x7F, MOUSE_DATA_BYTES); // huge counts
    EXPECT_FALSE(MouseAdd("X", 0, 0, 10, 10, nullptr));
    // These last calls have no expected result; they only have to return with such counts in the
    // block.
    char name[32];
    ZoneNameAt(name, 5, 5);
    MousePushAndClear();
    MousePop();
}
