// The utility dialogs without a display: kinds without a layout and
// missing layouts end at once with the empty result; a running dialog ends
// with its button's result and answers nothing else; the keypad keeps one
// decimal point and nine characters.
#include <gtest/gtest.h>

#include "Dialogs.h"
#include "TestFiles.h"
#include "ToolkitWorld.h"

using namespace toolkit_test;

namespace {

// Touches scripted by frame: each entry is the point touched in one frame
// (frames without an entry are untouched).
std::vector<std::pair<int, int>> gScript;
size_t gFrame = 0;

void ScriptedTouches()
{
    const size_t step = gFrame++;
    // Every other frame releases, so each scripted point is a new touch.
    if (step % 2 == 0 && step / 2 < gScript.size()) {
        KGlob.Mouse.LastX = gScript[step / 2].first;
        KGlob.Mouse.LastY = gScript[step / 2].second;
        KGlob.Mouse.LastButtons = 1;
    } else {
        KGlob.Mouse.LastButtons = 0;
    }
}

// The dialogs pace their frames on the world's timer: a clock that moves on
// at every reading lets them run at once.
uint32_t gClock = 0;
uint32_t QuickClock()
{
    return gClock += 5;
}
void NoDelay(uint32_t)
{
}

class Dialogs : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        gScript.clear();
        gFrame = 0;
        WorldSetTouchSample(ScriptedTouches);
        WorldSetTimer(QuickClock);
        WorldSetDelay(NoDelay);
    }
    void TearDown() override
    {
        WorldSetTimer(nullptr);
        WorldSetDelay(nullptr);
        ToolkitWorld::TearDown();
    }
};

TEST_F(Dialogs, KindsWithoutALayoutAndMissingLayoutsEndAtOnceWithNothing)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, MessageBox(const_cast<char*>("Hello"), 2, 0));
    EXPECT_EQ(0, DialogBox(const_cast<char*>("Title|Body"), 2, 7));
    // No utility layouts are installed in this machine root.
    EXPECT_EQ(0, MessageBox(const_cast<char*>("Hello"), DIALOG_KIND_YESNO, 0));
    EXPECT_EQ(0.0, EnterNumber());
    EXPECT_STREQ("", EnterText());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(3, testsupport::Count(said, "Unable to open layout file"));
    EXPECT_EQ(0u, gFrame);
}

TEST_F(Dialogs, ButtonsEndTheBoxWithTheirResultAndTheKeypadKeepsOnePoint)
{
    std::string keys;
    for (int k = 0; k < 12; ++k)
        keys += "ACTIVEAREA: \"CTRLID=" + std::to_string(9410 + k) + "\" \"X=" + std::to_string(50 * k)
            + "\" \"WIDTH=40\" \"HEIGHT=40\"\n";
    WriteLayout("../backroom/util/", "utility.enternumber.layout",
        "IMAGE: \"CTRLID=1\"\nTEXTBOX: \"CTRLID=9402\" \"REFA=1\"\n" + keys);
    WriteLayout("../backroom/util/", "utility.messagebox.yesno.layout",
        "TEXT: \"CTRLID=9400\" \"WIDTH=100\" \"HEIGHT=20\" \"Y=100\"\n"
        "ACTIVEAREA: \"CTRLID=9501\" \"WIDTH=40\" \"HEIGHT=40\"\n"
        "ACTIVEAREA: \"CTRLID=9502\" \"X=100\" \"WIDTH=40\" \"HEIGHT=40\"\n");
    auto key = [](int k) { return std::make_pair(50 * k + 10, 10); };
    // "1", ".", "5", "." again (now hidden), "2" seven times (the tenth
    // character is ignored), enter.
    gScript = {key(0), key(9), key(4), key(9)};
    for (int i = 0; i < 7; ++i) gScript.push_back(key(1));
    gScript.push_back(key(11));
    testing::internal::CaptureStdout();
    EXPECT_DOUBLE_EQ(1.5222222, EnterNumber());
    gScript = {{300, 300}, {110, 10}};
    gFrame = 0;
    EXPECT_EQ(DIALOG_NO, MessageBox(const_cast<char*>("Sure?"), DIALOG_KIND_YESNO, 0));
    testing::internal::GetCapturedStdout();
}

} // namespace
