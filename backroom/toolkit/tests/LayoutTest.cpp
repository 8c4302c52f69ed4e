// Layout: items and groups by layer and id, the create and destroy
// announcements, files read into a layer, and the two arrangement functions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MachineRoot.h"
#include "TextFitCache.h"

#include "ToolkitWorld.h"

using namespace toolkit_test;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so callers
// that search the result see a missing file as text not found.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LayoutItems : public ToolkitWorld {
protected:
    // The screen's controls go before the world they live in.
    void TearDown() override
    {
        // Members of the fixture are destroyed only after TearDown has returned, so leaving this
        // to the destructor of `screen` would remove the controls after the world is gone.
        screen.RemoveLayout(0);
        ToolkitWorld::TearDown();
    }
    // Makes a 10 by 10 active area at depth 3. A failed ASSERT leaves only this helper, so the
    // test itself goes on without the area.
    void AreaAt(Layout& l, int layer, int id, int x, int y)
    {
        auto b = Params({{LP_CTRLID, std::to_string(id).c_str()}, {LP_X, std::to_string(x).c_str()},
            {LP_Y, std::to_string(y).c_str()}, {LP_Z, "3"}, {LP_WIDTH, "10"}, {LP_HEIGHT, "10"}});
        ASSERT_TRUE(l.CreateItem(layer, LIT_ACTIVEAREA, b.get()));
    }
    // Its log keeps each command as layer, id and command in order of arrival; Ids() picks out the
    // ids that came with one command.
    Recorder screen;
};

// Items made one at a time announce only themselves, so no id 0 follows 1, 2, 3 here. Removing a
// layer announces its items first and then the layer itself, under id 0.
TEST_F(LayoutItems, CreateAndDestroyAreAnnouncedInOrder)
{
    AreaAt(screen, 3000, 1, 0, 0);
    AreaAt(screen, 3000, 2, 0, 0);
    AreaAt(screen, 4000, 3, 0, 0);
    EXPECT_EQ(std::vector<int>({1, 2, 3}), screen.Ids(CMD_CREATE));
    EXPECT_TRUE(screen.RemoveLayout(3000));
    EXPECT_EQ(std::vector<int>({1, 2, 0}), screen.Ids(CMD_DESTROY));
    EXPECT_EQ(nullptr, screen.GetItem(3000, 1));
    // A command to an item that is gone is answered with 0, where the living item 3 below answers
    // TK_TRUE.
    EXPECT_EQ(0, screen.SendCommand(3000, 1, CMD_UPDATE));
    EXPECT_EQ(1, screen.CountItems(4000));
    screen.log.clear();
    // Commands to a control come back with its layer.
    EXPECT_EQ(TK_TRUE, screen.SendCommand(4000, 3, CMD_UPDATE));
    EXPECT_TRUE((screen.log.back() == Command{4000, 3, CMD_UPDATE}));
    EXPECT_TRUE(screen.DestroyItem(4000, 3));
    EXPECT_FALSE(screen.DestroyItem(4000, 3));
}

// References are looked up among the items already made in the same layer. The three refusals are
// an id not made yet, an active area where a text box needs an image, and an id that exists only
// in layer 3000.
TEST_F(LayoutItems, ReferencesMustNameEarlierItemsOfTheRightKind)
{
    SolidImage(screen, 3000, 1, 20, 20, 0xFFFF);
    AreaAt(screen, 3000, 2, 0, 0);
    auto forward = Params({{LP_CTRLID, "3"}, {LP_REFA, "4"}});
    EXPECT_FALSE(screen.CreateItem(3000, LIT_IMAGEREF, forward.get()));
    auto wrong = Params({{LP_CTRLID, "3"}, {LP_REFA, "2"}});
    EXPECT_FALSE(screen.CreateItem(3000, LIT_TEXTBOX, wrong.get()));
    auto otherLayer = Params({{LP_CTRLID, "3"}, {LP_REFA, "1"}});
    EXPECT_FALSE(screen.CreateItem(4000, LIT_IMAGEREF, otherLayer.get()));
    auto good = Params({{LP_CTRLID, "3"}, {LP_REFA, "1"}, {LP_VISIBLE, "1"}});
    EXPECT_TRUE(screen.CreateItem(3000, LIT_IMAGEREF, good.get()));
    int w = 0, h = 0;
    // No width or height was given for the reference, so the 20 by 20 comes from the image it
    // names.
    screen.GetItem(3000, 3)->control->GetDim(&w, &h);
    EXPECT_EQ(20, w);
    EXPECT_EQ(20, h);
}

TEST_F(LayoutItems, GroupsGoWithTheirLayerAndLeaveTheirMembers)
{
    AreaAt(screen, 3000, 1, 0, 0);
    // Id 77 names no item. The group is still made and simply holds the one member that was found,
    // hence the count of 1.
    auto g = Params({{LP_CTRLID, "9"}, {LP_REFA, "1"}, {LP_REFB, "77"}});
    EXPECT_TRUE(screen.CreateGroup(3000, LGT_CTRLGROUP, g.get()));
    ASSERT_NE(nullptr, screen.GetGroup(3000, 9));
    EXPECT_EQ(1, screen.GetGroup(3000, 9)->group->Count());
    EXPECT_TRUE(screen.DestroyGroup(3000, 9));
    ASSERT_NE(nullptr, screen.GetItem(3000, 1));
    // Destroying the group must also clear the member's router. The tap then falls inside the 10
    // by 10 area at 0,0 and shows that the control still reports to the screen by itself.
    EXPECT_EQ(nullptr, screen.GetItem(3000, 1)->control->GetRouter());
    Tap(5, 5);
    EXPECT_EQ(std::vector<int>({1}), screen.Ids(CMD_CLICK_LEFT));
}

TEST_F(LayoutItems, AppendLayoutReadsAFileIntoALayerAndAnnouncesIt)
{
    // The starred line makes nothing, and the keyword is accepted in either case. Each other line
    // makes one control from its quoted parameters.
    WriteLayout("../backroom/test/", "two.layout",
        "* two areas and a timer\n"
        "activearea: \"CTRLID=11\" \"X=10\" \"Y=20\" \"WIDTH=30\" \"HEIGHT=30\"\n"
        "ACTIVEAREA: \"CTRLID=12\" \"X=100\" \"WIDTH=30\" \"HEIGHT=30\" \"SHOWSTATE=1\"\n"
        "TIMER: \"CTRLID=13\" \"VALUE=1000\"\n");
    EXPECT_EQ(
        TK_TRUE, screen.AppendLayout(3000, const_cast<char*>("../backroom/test/"), const_cast<char*>("two.layout")));
    // Unlike single CreateItem calls, a file read ends with the layer's own announcement, id 0,
    // once its items are announced.
    EXPECT_EQ(std::vector<int>({11, 12, 13, 0}), screen.Ids(CMD_CREATE));
    // The folder is joined on behind the graphics folder as it is given, with its dots left in the
    // path.
    EXPECT_NE(std::string::npos, std::string(FileLoc).find("/gamegraphics/../backroom/test/"));
    int x = 0, y = 0;
    screen.GetItem(3000, 11)->control->GetLoc(&x, &y, nullptr);
    EXPECT_EQ(10, x);
    EXPECT_EQ(20, y);
    Tap(110, 5); // hidden
    Tap(20, 25);
    EXPECT_EQ(std::vector<int>({11}), screen.Ids(CMD_CLICK_LEFT));
}

// Both failures return 0 and announce nothing, but they are reported differently: a missing file
// on standard output, an oversized one on standard error.
TEST_F(LayoutItems, MissingAndOversizedFilesMakeNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, screen.AppendLayout(3000, const_cast<char*>("../backroom/test/"), const_cast<char*>("none.layout")));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("Layout::AppendLayout() - Unable to open layout file "));
    EXPECT_NE(std::string::npos, said.find("/none.layout!\n"));

    // The timer line is valid and 18 bytes long, so the file is 18 bytes over the limit. An empty
    // log therefore shows that the file is refused whole and not read up to the limit.
    WriteLayout("../backroom/test/", "big.layout", "TIMER: \"CTRLID=1\"\n" + std::string(LAYOUT_MAX_FILE, ' '));
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, screen.AppendLayout(3000, const_cast<char*>("../backroom/test/"), const_cast<char*>("big.layout")));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("big.layout"));
    EXPECT_TRUE(screen.log.empty());
}

// A file cut off inside its last parameter, or holding a NUL, still makes
// every control it describes: only the unfinished parameter is lost.
TEST_F(LayoutItems, ACutOrNulHoldingFileStillMakesItsControls)
{
    WriteLayout("../backroom/test/", "cut.layout", "TIMER: \"CTRLID=1\"\nTIMER: \"CTRLID=2\" \"VALUE=1");
    // The length is given because a string built from the bare literal would end at the first NUL,
    // after 6 characters; 35 covers both NULs and the second timer.
    WriteLayout("../backroom/test/", "nul.layout", std::string("TIMER:\0\"CTRLID=3\"\0TIMER: \"CTRLID=4\"", 35));
    for (const char* name : {"cut.layout", "nul.layout"}) {
        testing::internal::CaptureStderr();
        // The answer -1 stands between TK_TRUE and 0: the controls were made, but something in the
        // file had to be reported.
        EXPECT_EQ(-1, screen.AppendLayout(3000, const_cast<char*>("../backroom/test/"), const_cast<char*>(name)))
            << name;
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(name)) << "reported to the author";
    }
    // Both files went into layer 3000 one after the other, so this also shows that a second file
    // adds to the layer and leaves the first file's items in place.
    for (int id : {1, 2, 3, 4}) EXPECT_NE(nullptr, screen.GetItem(3000, id)) << id;
}

// A text asked for at an absurd size (SIZE=999999) would be fitted down
// one point at a time, a measurement each, for seconds: the loader draws it
// at the largest size and says so, and the page stands at once.
TEST_F(LayoutItems, AHugeTextSizeIsCappedSaidAndLoadsAtOnce)
{
    // The counter is a running total, so the work of this test is the difference from here.
    const unsigned long measuredBefore = TextFitWorkSoFar().measures;
    WriteLayout("../backroom/test/", "huge.layout",
        "TEXT: \"CTRLID=1\" \"TEXT=5\" \"WIDTH=60\" \"HEIGHT=30\" \"SIZE=999999\"\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, screen.AppendLayout(3000, const_cast<char*>("../backroom/test/"), const_cast<char*>("huge.layout")));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("huge.layout: line 1: SIZE=999999 is larger than 480: drawn at 480; "))
        << said;
    EXPECT_NE(std::string::npos, ReadText(MachinePath("/var/orvel/log")).find("SIZE=999999 is larger than 480"));
    ASSERT_NE(nullptr, screen.GetItem(3000, 1));

    // The same size on a spinner's value box, made as a screen fills its
    // own block, and the value stepped.
    SolidImage(screen, 3000, 50, 80, 30, 0x0010);
    // The references form a chain: the box is sized by image 50, and the spinner prints into box
    // 51 and is stepped by area 52. The tap at 205,105 hits that area and makes the new value be
    // fitted too.
    auto box = Params({{LP_CTRLID, "51"}, {LP_REFA, "50"}, {LP_SIZE, "999999"}});
    ASSERT_TRUE(screen.CreateItem(3000, LIT_TEXTBOX, box.get()));
    AreaAt(screen, 3000, 52, 200, 100);
    auto spinner = Params({{LP_CTRLID, "54"}, {LP_REFA, "51"}, {LP_REFB, "52"}, {LP_TEXT, "%d"}, {LP_MIN, "0"},
        {LP_MAX, "99"}, {LP_VALUE, "5"}, {LP_STEP, "1"}});
    ASSERT_TRUE(screen.CreateItem(3000, LIT_SPINNER, spinner.get()));
    Tap(205, 105);
    // The three texts fitted from the largest size at most: about one
    // measurement a point each, where the uncapped size takes a million.
    const unsigned long measured = TextFitWorkSoFar().measures - measuredBefore;
    // At the 480 named in the report, three texts cost about 1440 measurements and the bound is
    // 4800. The margin allows for extra work per text, yet a single uncapped fit would break it.
    EXPECT_LE(measured, 10ul * LAYOUT_MAX_TEXT_SIZE)
        << measured << " measurements: the texts were fitted from above the largest size";
}

TEST_F(LayoutItems, ArrangePacksTheFlaggedControlsOntoTheFirstPlaces)
{
    for (int i = 0; i < 3; ++i) AreaAt(screen, 2000, 1 + i, 100, 50 + 40 * i);
    // The null pointer ends the list. The flag arrays have no end mark of their own and must match
    // the items one for one.
    _LayoutItem* items[] = {screen.GetItem(2000, 1), screen.GetItem(2000, 2), screen.GetItem(2000, 3), nullptr};
    int all[] = {1, 1, 1};
    ArrangeCtrls(items, all);
    int y = 0;
    items[2]->control->GetLoc(nullptr, &y, nullptr);
    EXPECT_EQ(130, y);
    // The places are y 50, 90 and 130. With only the third control flagged, it moves from 130 up
    // to the first place at 50 and keeps its depth, while the unflagged ones are disabled.
    int third[] = {0, 0, 1};
    ArrangeCtrls(items, third);
    int x = 0, z = 0;
    items[2]->control->GetLoc(&x, &y, &z);
    EXPECT_EQ(100, x);
    EXPECT_EQ(50, y);
    EXPECT_EQ(3, z);
    EXPECT_TRUE(items[0]->control->GetSprite()->Flags & SF_DISABLED);
    EXPECT_FALSE(items[2]->control->GetSprite()->Flags & SF_DISABLED);
}

TEST_F(LayoutItems, AlignCentresOnTheMeanOfDistinctPositions)
{
    AreaAt(screen, 2000, 1, 100, 10);
    AreaAt(screen, 2000, 2, 100, 20);
    AreaAt(screen, 2000, 3, 100, 60);
    AreaAt(screen, 2000, 4, 0, 0);
    _LayoutItem* items[]
        = {screen.GetItem(2000, 1), screen.GetItem(2000, 2), screen.GetItem(2000, 3), screen.GetItem(2000, 4), nullptr};
    int shown[] = {1, 1, 1, 0};
    // The flagged controls move together by target minus mean: x by 246 - 100 = 146, y by 30 - 30
    // = 0. The fourth is not flagged and stays at 0.
    AlignCtrls(items, shown, 246, 30);
    int x = 0, y = 0;
    items[0]->control->GetLoc(&x, &y, nullptr);
    EXPECT_EQ(246, x); // the shared x counts once
    EXPECT_EQ(10, y);  // mean of 10, 20, 60 is 30
    items[3]->control->GetLoc(&x, &y, nullptr);
    EXPECT_EQ(0, x);
    // A flagged control at x 0 counts like any other.
    int withZero[] = {1, 0, 0, 1};
    AlignCtrls(items, withZero, 100, 0);
    items[3]->control->GetLoc(&x, nullptr, nullptr);
    // The first control now stands at 246 and the fourth at 0, so the mean is 123 and both move by
    // -23. Were x 0 skipped as unset, the mean would be 246 and the result -146.
    EXPECT_EQ(100 - (246 + 0) / 2, x);
}

} // namespace
