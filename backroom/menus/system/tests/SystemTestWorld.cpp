/*
 * Sets up and clears the world around each system menu test, and gives tests ways to write
 * layouts, queue touches and read controls. SetUp writes the picture "pic", and WriteSystemLayout
 * puts it as image 1 at the head of each layout, which is what the REFA=1 and REFB=1 of a Toggle
 * line point to. The touches queued by Script and the per-frame hook BackAfterScript drive a
 * running screen through the toolkit's globals, so SetUp has to come before either is used.
 */
#include "SystemTestWorld.h"

#include <allegro.h>

#include <cstring>

#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "cabkit.h"

namespace system_test {

MenuSystem* gScreen = nullptr;

namespace {

// Sends CMD_BACK on each frame past the limit while gScreen is set. With two touches the limit is
// 2 * 2 + 2 = 6, so the first goes out at frame 7.
void BackAfterScript(size_t frame)
{
    if (gScreen && frame > 2 * toolkit_test::gScript.size() + 2) gScreen->SendCommand(gScreen, CMD_BACK);
}

} // namespace

void SystemWorld::SetUp()
{
    ToolkitWorld::SetUp();
    gScreen = nullptr;
    toolkit_test::UseScriptedTouches(true);
    toolkit_test::gEachFrame = BackAfterScript;
    ResetSecurityRun();
    IO[2] = 0;
    WritePicture("pic");
}

void SystemWorld::TearDown()
{
    // Cleared first, so that the frame hook finds no screen to send to during the rest of the
    // teardown.
    gScreen = nullptr;
    toolkit_test::UseScriptedTouches(false);
    ToolkitWorld::TearDown();
}

void SystemWorld::WritePicture(const std::string& name)
{
    const std::string folder = MachinePath(std::string(LAYOUT_BASE) + SYSTEM_DIR);
    MakeFolders(folder);
    BITMAP* bmp = create_bitmap_ex(16, 40, 40);
    // The colour is packed for 16 bits to match the depth the bitmap was created with.
    clear_to_color(bmp, makecol16(200, 100, 50));
    save_pcx((folder + name + ".pcx").c_str(), bmp, nullptr);
    destroy_bitmap(bmp);
}

void SystemWorld::WriteSystemLayout(const std::string& file, const std::string& text)
{
    WriteLayout(SYSTEM_DIR, file, "IMAGE: \"CTRLID=1\" \"FILE=pic\"\n" + text);
}

void SystemWorld::Script(const std::vector<std::pair<int, int>>& touches)
{
    toolkit_test::gScript = touches;
    toolkit_test::gFrame = 0;
    KGlob.Mouse.LastButtons = 0;
}

void SystemWorld::WriteYesNoBox()
{
    WriteLayout("../backroom/util/", "utility.messagebox.yesno.layout",
        "ACTIVEAREA: \"CTRLID=9501\" \"X=0\" \"Y=400\" \"WIDTH=40\" \"HEIGHT=40\"\n"
        "ACTIVEAREA: \"CTRLID=9502\" \"X=100\" \"Y=400\" \"WIDTH=40\" \"HEIGHT=40\"\n");
}

bool SystemWorld::Hidden(const Layout& layout, int layer, int ctrlId)
{
    _LayoutItem* item = layout.GetItem(layer, ctrlId);
    // A missing control counts as hidden, so a mistyped id also satisfies
    // EXPECT_TRUE(Hidden(...)).
    if (!item || !item->control->GetSprite()) return true;
    return (item->control->GetSprite()->Flags & SF_DISABLED) != 0;
}

bool SystemWorld::Pressed(const Layout& layout, int layer, int ctrlId)
{
    _LayoutItem* item = layout.GetItem(layer, ctrlId);
    auto* toggle = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
    return toggle && toggle->IsPressed();
}

void SystemWorld::TouchToggle(Layout& layout, int layer, int ctrlId, int groupId)
{
    _LayoutItem* item = layout.GetItem(layer, ctrlId);
    auto* toggle = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
    if (!toggle) return;
    _LayoutGroupList* group = groupId ? layout.GetGroup(layer, groupId) : nullptr;
    // Either the group or the toggle itself handles the click, not both. Group id 0, or an id the
    // layer lacks, goes straight to the toggle.
    if (group)
        group->group->ProcessCommand(static_cast<Target*>(toggle), toggle->GetSprite(), CMD_CLICK_LEFT);
    else
        toggle->RunCtrl(toggle->GetSprite(), CMD_CLICK_LEFT);
}

std::string Area(int ctrlId, int x, int y)
{
    return "ACTIVEAREA: \"CTRLID=" + std::to_string(ctrlId) + "\" \"X=" + std::to_string(x)
        + "\" \"Y=" + std::to_string(y) + "\" \"WIDTH=40\" \"HEIGHT=40\"\n";
}

std::string Toggle(int ctrlId, int x, int y)
{
    return "TOGGLEBUTTON: \"CTRLID=" + std::to_string(ctrlId) + "\" \"REFA=1\" \"REFB=1\" \"X=" + std::to_string(x)
        + "\" \"Y=" + std::to_string(y) + "\"\n";
}

} // namespace system_test
