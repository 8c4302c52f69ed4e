// The plug-ins' entry on the sprite tests' world: what the front end holds
// in memory and has not saved survives the entry's read of the settings
// file, the root's changes are saved when it closes, the front end's world
// comes back, and a root whose frame cannot be loaded touches nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "BackroomMenu.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "PluginEntry.h"
#include "ToolkitWorld.h"

using namespace toolkit_test;

namespace {

BackroomMenu* gRoot = nullptr;

// The operator closes everything once the menus stand.
void ExitAllSoon(size_t frame)
{
    if (gRoot && frame == 4) {
        NVRAMData.SystemVolume = 55; // a change made on some screen
        gRoot->SendCommand(gRoot, CMD_EXIT_ALL);
    }
}

BackroomMenu* MakeRoot(KorbaGlobals* globals)
{
    gRoot = OpenMenu<BackroomMenu>(globals);
    return gRoot;
}

class PluginEntry : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        UseScriptedTouches(true);
        gEachFrame = ExitAllSoon;
        settings = MachinePath("/var/config/nvram.dat");
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config/")));
        std::remove(settings.c_str());
        std::remove(MachinePath(std::string(LAYOUT_BASE) + BACKROOM_DIR + "opmenu.layout").c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        gRoot = nullptr;
        UseScriptedTouches(false);
        ToolkitWorld::TearDown();
    }
    std::string settings;
};

TEST_F(PluginEntry, UnsavedChangesOfTheFrontEndSurviveAndTheRunIsSaved)
{
    WriteLayout(BACKROOM_DIR, "opmenu.layout", "TIMER: \"CTRLID=1400\" \"VALUE=1000\"\n");
    WriteLayout("../backroom/main/", "main.layout", "TIMER: \"CTRLID=2999\" \"VALUE=1000\"\n");
    NVRAMData.Credits = 0;
    NVWrite(nullptr, 0);
    NVRAMData.Credits = 77; // a coin the front end has not saved yet
    KGlob.NVRAMDirty = 1;
    WorldClass* frontEnd = KGlob.World;

    RunOperatorPlugin(MakeRoot);

    EXPECT_EQ(frontEnd, KGlob.World) << "the front end's world is current again";
    EXPECT_EQ(0, KGlob.NVRAMDirty);
    NVRAMData.Credits = 0;
    NVRAMData.SystemVolume = 0;
    NVRead(nullptr, 0);
    EXPECT_EQ(77u, NVRAMData.Credits) << "the front end's unsaved credits were lost";
    EXPECT_EQ(55, NVRAMData.SystemVolume) << "the operator's change was not saved";
}

TEST_F(PluginEntry, ARootWithoutItsFrameLeavesTheSettingsAlone)
{
    WorldClass* frontEnd = KGlob.World;
    NVRAMData.Credits = 5;
    RunOperatorPlugin(MakeRoot);
    EXPECT_EQ(frontEnd, KGlob.World);
    struct stat st;
    EXPECT_NE(0, stat(settings.c_str(), &st)) << "no settings file read or written";
    EXPECT_EQ(0u, gFrame) << "no menu ran";
}

} // namespace
