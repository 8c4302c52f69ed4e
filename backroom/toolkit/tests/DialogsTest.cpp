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

class Dialogs : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        UseScriptedTouches(true);
    }
    void TearDown() override
    {
        UseScriptedTouches(false);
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
