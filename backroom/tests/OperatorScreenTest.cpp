// The operator plug-ins under Xvfb on a machine laid out by make-machine:
// the full setup's main menu with the buttons its rules give, the security
// setup (a wrong PIN closes it, the right one opens the locks, a new PIN is
// set twice) with everything stored on exit; the quick menu's buttons
// following their options and its volume slider; and the front end opening
// the setup from the cabinet's setup input and getting its menus back,
// with the plug-in unloaded.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

using testsupport::Screenshot;

namespace {

// Places on the screen, from the operator layouts. A button is found by its
// picture's colour near its left edge, clear of the caption.
using Place = testsupport::OperatorRun::Place;
// The main menu with seven categories, packed and centred on (246, 260).
const Place kMainButtons[] = {{136, 189}, {376, 189}, {136, 253}, {376, 253}, {136, 317}, {376, 317}, {136, 381}};
const Place kMainEmptySlot = {376, 381};
const Place kSystemButton = {226, 316};
// The system menu's first screen, two to a row: set time, security, serial
// number, volume, ...
const Place kSecurityButton = {400, 114}, kSecurityEdge = {310, 115};
const Place kVolumeButton = {400, 178}, kVolumeEdge = {310, 179};
// The security setup: keys 3 x 4 from (50, 170), 66 and 54 apart.
Place PinKey(int index)
{
    return {50 + (index % 3) * 66 + 28, 170 + (index / 3) * 54 + 22};
}
const Place kKeyEdge = {56, 192};
const Place kCoinInLock = {460, 135};
const Place kLockEdge = {366, 135};
const Place kCoinInMark = {582, 141};
// The quick menu: buttons 2201-2205 in a column from (210, 80), 64 apart.
Place QuickButton(int k)
{
    return {220, 80 + 64 * k + 25};
}
const Place kSlider = {348, 270};
const Place kSliderEnd = {600, 270};

class OperatorScreens : public testsupport::OperatorRun {
protected:
    OperatorScreens() : OperatorRun("korba-operator") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        if (HasFatalFailure()) return;
        key_ = ArtPixel("util/key.pcx", 6, 22);
        lock_ = ArtPixel("cats/system/lock.pcx", 6, 18);
        mark_ = ArtPixel("cats/system/mark.pcx", 12, 12);
        knob_ = ArtPixel("cats/system/knob.pcx", 10, 28);
        // The pictures are read here: a program's first load turns them
        // into its own cached form and the originals go.
        ASSERT_NE(0, categoryButton_);
    }

    // Every key must be taken: a lost digit would test another PIN.
    void TypePin(const char* pin)
    {
        for (const char* c = pin; *c; ++c) ASSERT_TRUE(Touch(PinKey(*c == '0' ? 10 : *c - '1'))) << *c;
        ASSERT_TRUE(Touch(PinKey(11)));
    }
    uint16_t key_ = 0, lock_ = 0, mark_ = 0, knob_ = 0;
};

TEST_F(OperatorScreens, StandAloneSetupLocksAndSetsThePinAndSavesOnExit)
{
    Start(BACKROOM_STANDALONE, {"W"});
    ASSERT_TRUE(WaitScreen("main", 0, 60000)) << Said();
    ASSERT_TRUE(WaitShown(kMainButtons[0], categoryButton_)) << Said();
    // Tournament off and no jukebox: seven categories, closed up.
    for (const Place& p : kMainButtons) EXPECT_TRUE(Shows(shot_, p, categoryButton_)) << p.x << "," << p.y;
    EXPECT_FALSE(Shows(shot_, kMainEmptySlot, categoryButton_));

    ASSERT_TRUE(TouchTo(kSystemButton, "system.main")) << Said();
    ASSERT_TRUE(WaitShown(kSecurityEdge, categoryButton_)) << "system buttons not drawn";
    ASSERT_TRUE(TouchTo(kSecurityButton, "system.securitysetup")) << "no keypad\n" << Said();
    ASSERT_TRUE(WaitShown(kKeyEdge, key_)) << "keypad not drawn";
    // A wrong PIN closes the security setup: the system menu stands again.
    size_t mark = report_.Mark();
    TypePin("1234");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitScreen("system.main", mark)) << "the wrong PIN was taken\n" << Said();
    ASSERT_TRUE(WaitShown(kKeyEdge, key_, false)) << "the keypad is still drawn";
    ASSERT_TRUE(WaitShown(kSecurityEdge, categoryButton_));
    // The factory PIN is empty: four zeros prove it and show the locks, and
    // the setup stays.
    ASSERT_TRUE(TouchTo(kSecurityButton, "system.securitysetup"));
    ASSERT_TRUE(WaitShown(kKeyEdge, key_));
    EXPECT_FALSE(Shows(shot_, kLockEdge, lock_)) << "locks hidden before the PIN";
    mark = report_.Mark();
    TypePin("0000");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(kLockEdge, lock_)) << "the right PIN did not open the locks";
    EXPECT_EQ("", report_.Find("screen system.main stands", mark)) << "the right PIN closed the setup";
    ASSERT_TRUE(TouchUntil(kCoinInLock, kCoinInMark, mark_)) << "no mark beside the set lock";
    // "Set", then the new PIN twice.
    ASSERT_TRUE(Touch(PinKey(11)));
    TypePin("1357");
    TypePin("1357");
    if (HasFatalFailure()) return;
    ExitOperatorMenus();

    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(static_cast<uint32_t>(1), image.SecurityLocks);
    EXPECT_EQ(0, std::memcmp(image.SecurityPIN, "1357", 5));
    struct stat st;
    ASSERT_EQ(0, stat((root_ + "/var/config/nvram.dat").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777) << "the settings hold the PIN";
}

TEST_F(OperatorScreens, QuickMenuOffersTheFunctionsWhoseOptionsAreOnAndSetsTheVolume)
{
    // A first visit on the factory settings: the quick functions the factory
    // switches on, without the update (no tournaments).
    Start(QUICKOP_STANDALONE);
    ASSERT_TRUE(WaitScreen("quickop.main", 0, 60000)) << Said();
    ASSERT_TRUE(WaitShown(kExitEdge, frameButton_)) << Said();
    ASSERT_TRUE(WaitShown(QuickButton(0), categoryButton_));
    const bool factory[] = {true, true, true, true, false};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(factory[k], Shows(shot_, QuickButton(k), categoryButton_)) << k;
    ExitOperatorMenus();

    // Calibration, volume and update on (update without tournaments stays
    // hidden), high scores and adverts off.
    const std::string file = root_ + "/var/config/nvram.dat";
    {
        FILE* f = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(nullptr, f);
        const int options[][2] = {{OptEnableQuickops, 255}, {OptQuickopCalibration, 255}, {OptQuickopVolume, 255},
            {OptQuickopUpdate, 255}, {OptQuickopHiScores, 0}, {OptQuickopVBB, 0}, {OptTournament, 0}};
        for (const auto& o : options) {
            std::fseek(f, static_cast<long>(offsetof(NVRAMImage, Options)) + o[0], SEEK_SET);
            std::fputc(o[1], f);
        }
        NVUpdtChecksum(f);
        std::fclose(f);
    }
    const size_t second = report_.Mark();
    Start(QUICKOP_STANDALONE);
    ASSERT_TRUE(WaitScreen("quickop.main", second, 60000)) << Said();
    ASSERT_TRUE(WaitShown(QuickButton(1), categoryButton_)) << Said();
    const bool offered[] = {false, true, true, false, false};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(offered[k], Shows(shot_, QuickButton(k), categoryButton_)) << k;

    ASSERT_TRUE(TouchTo(QuickButton(2), "system.volumecontrol"));
    ASSERT_TRUE(WaitShown(QuickButton(2), categoryButton_, false));
    ASSERT_TRUE(TouchUntil(kSliderEnd, {573, 268}, knob_)) << "the knob did not follow";
    ExitOperatorMenus();
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(100, image.SystemVolume);
    EXPECT_EQ(255, image.Options[OptQuickopVolume]) << "the options read on entry are kept";
}

// Whether a process of this test's machine has the plug-in mapped.
bool PluginMapped(const std::string& root, const char* plugin)
{
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    bool mapped = false;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        const std::string maps = testsupport::ReadText(dir + "/maps");
        if (maps.find(root + "/usr/local/lib/orvel/" + plugin) != std::string::npos) mapped = true;
    }
    closedir(proc);
    return mapped;
}

TEST_F(OperatorScreens, FrontEndOpensTheSetupFromTheSetupInputAndGetsItsMenusBack)
{
    LoadFrontEndArt();
    if (HasFatalFailure()) return;
    StartFrontEnd(KORBA_BIN);
    if (HasFatalFailure()) return;

    size_t mark = report_.Mark();
    ASSERT_TRUE(Cab("setup 1"));
    ASSERT_TRUE(WaitScreen("main", mark)) << Said();
    ASSERT_TRUE(WaitShown(kMainButtons[0], categoryButton_)) << Said();
    ASSERT_TRUE(Cab("setup 0"));
    EXPECT_TRUE(PluginMapped(root_, "backroom.so"));

    ASSERT_TRUE(TouchTo(kSystemButton, "system.main")) << Said();
    ASSERT_TRUE(WaitShown(kVolumeEdge, categoryButton_)) << "system buttons not drawn";
    ASSERT_TRUE(TouchTo(kVolumeButton, "system.volumecontrol"));
    ASSERT_TRUE(WaitShown(kVolumeEdge, categoryButton_, false));
    ASSERT_TRUE(TouchUntil(kSlider, {358, 268}, knob_)) << "the knob did not follow";
    mark = report_.Mark();
    ExitOperatorMenus(false);
    ASSERT_TRUE(WaitScreen("mainmenu", mark)) << "the player menus did not come back\n" << Said();
    ASSERT_TRUE(WaitForBackdrop(mainMenu_)) << "the main menu not drawn\n" << Said();
    EXPECT_FALSE(PluginMapped(root_, "backroom.so")) << "the plug-in stayed loaded after dlclose";
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_EQ(60, image.SystemVolume);
}

} // namespace
