// The security PIN, serial number and volume screens on the sprite tests'
// world with a scripted touch: the PIN dialog of a locked screen (one
// attempt, remembered for the run), the security setup's states, the serial
// keyboard and the volume slider, each checked in the settings image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DialInfo.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "STM_SecuritySetup.h"
#include "STM_SetGameSerialNo.h"
#include "STM_VolumeControl.h"
#include "Security.h"
#include "TestFiles.h"
#include "ToolkitWorld.h"
#include "cabkit.h"

using namespace toolkit_test;

namespace {

// The screen a test runs is sent back once its script is over.
MenuSystem* gScreen = nullptr;

// The wait grows by two frames for each scripted touch: four digits and enter make 5, so back is
// sent from frame 13 on; an empty script ends from frame 3. With no gScreen set, as for the PIN
// dialog, nothing is sent.
void BackAfterScript(size_t frame)
{
    if (gScreen && frame > 2 * gScript.size() + 2) gScreen->SendCommand(gScreen, CMD_BACK);
}

// Keys of the test keypads: key k is a 40 x 40 area at x = 50k.
std::pair<int, int> Key(int k)
{
    // Ten pixels inside the area: key 3 spans x 150 to 189 and is touched at 160.
    return {50 * k + 10, 10};
}

// Builds the layout text for keys with consecutive ids: KeyRow(9410, 12) gives 9410 to 9421, the
// last being enter, at the places Key touches.
std::string KeyRow(int first, int count)
{
    std::string keys;
    for (int k = 0; k < count; ++k)
        keys += "ACTIVEAREA: \"CTRLID=" + std::to_string(first + k) + "\" \"X=" + std::to_string(50 * k)
            + "\" \"WIDTH=40\" \"HEIGHT=40\"\n";
    return keys;
}

// The keypad index of each character of a PIN, then enter.
std::vector<std::pair<int, int>> Typed(const std::string& pin)
{
    std::vector<std::pair<int, int>> script;
    // '1' to '9' are indexes 0 to 8 and '0' is 10, so "1203" touches keys 0, 1, 10 and 2 before
    // enter at 11.
    for (char c : pin) script.push_back(Key(c == '0' ? 10 : c - '1'));
    script.push_back(Key(11));
    return script;
}

void StorePin(const char* pin)
{
    // The whole field is cleared first, so no digit of a longer PIN stays behind; the copy itself
    // brings no terminator.
    std::memset(NVRAMData.SecurityPIN, 0, sizeof NVRAMData.SecurityPIN);
    std::memcpy(NVRAMData.SecurityPIN, pin, std::strlen(pin));
}

// Gives each test a fresh security run, no cabinet input and captured output. ResetSecurityRun
// matters because a PIN once proved is remembered and would open the locks of the next test.
// TearDown ends both captures, so a test that reads one early has to start it again.
class SecurityScreens : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        gScreen = nullptr;
        UseScriptedTouches(true);
        gEachFrame = BackAfterScript;
        ResetSecurityRun();
        IO[2] = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        gScreen = nullptr;
        IO[2] = 0;
        UseScriptedTouches(false);
        ToolkitWorld::TearDown();
    }
    void WritePinDialog() { WriteLayout(SYSTEM_DIR, "system.securityenterpin.layout", KeyRow(9410, 12)); }
    // The PIN the next dialog gets, typed from a lifted finger.
    static void Answer(const std::string& pin)
    {
        // An empty PIN means no touches at all, for requests that should pass without a dialog.
        // The frame count restarts at 0, which lets a test tell from gFrame whether a dialog ran.
        gScript = pin.empty() ? std::vector<std::pair<int, int>>() : Typed(pin);
        gFrame = 0;
        KGlob.Mouse.LastButtons = 0;
    }
    // The security setup's keys by index, as touches reach it.
    static void Keys(MenuSystem& screen, const std::string& pin, bool enter = true)
    {
        // Sends the commands straight to the screen, so the test layout needs no key areas: '1' is
        // id 3210, '0' is 3220 and enter 3221.
        for (char c : pin) screen.ProcessCommand(LAYER_SCREEN, 3210 + (c == '0' ? 10 : c - '1'), CMD_CLICK_LEFT);
        if (enter) screen.ProcessCommand(LAYER_SCREEN, 3221, CMD_CLICK_LEFT);
    }
};

// The requests share one run and depend on their order: a wrong and a short PIN are refused, the
// right one opens the high scores, and from then on neither the books nor the high scores ask
// again.
TEST_F(SecurityScreens, ALockedScreenAsksOnceAndTheRightPinOpensTheOthersOfTheRun)
{
    WritePinDialog();
    StorePin("1234");
    NVRAMData.SecurityLocks = SECURE_HISCORES | SECURE_BOOKS;

    EXPECT_EQ(0, SecurityIsLocked(SECURE_GAMES)) << "not locked";
    EXPECT_EQ(0u, gFrame) << "no dialog for an open lock";

    const struct {
        int bit;
        const char* pin;
        bool allowed;
        bool asked;
    } requests[] = {{SECURE_HISCORES, "1235", false, true}, {SECURE_HISCORES, "123", false, true},
        {SECURE_HISCORES, "1234", true, true}, {SECURE_BOOKS, "", true, false}, {SECURE_HISCORES, "", true, false}};
    for (const auto& r : requests) {
        Answer(r.pin);
        EXPECT_EQ(r.allowed, SecurityIsLocked(r.bit) == 0) << r.bit << " " << r.pin;
        EXPECT_EQ(r.asked, gFrame > 0) << r.bit << " " << r.pin;
    }

    // Forgets the proved PIN, so the books, open a moment ago, are refused to a wrong answer.
    ResetSecurityRun();
    Answer("9999");
    EXPECT_NE(0, SecurityIsLocked(SECURE_BOOKS)) << "a new run asks again";
}

TEST_F(SecurityScreens, WithoutItsDialogALockedScreenStaysShut)
{
    NVRAMData.SecurityLocks = SECURE_GAMES;
    // An earlier test may have left the dialog's layout on disk; without this the missing-file
    // case would not be met.
    std::remove(MachinePath(std::string(LAYOUT_BASE) + SYSTEM_DIR + "system.securityenterpin.layout").c_str());
    EXPECT_NE(0, SecurityIsLocked(SECURE_GAMES));
    EXPECT_EQ(0u, gFrame) << "ended at once";
    WritePinDialog();
    Answer("0000");
    EXPECT_EQ(0, SecurityIsLocked(SECURE_GAMES)) << "an empty stored PIN takes four zeros";
}

TEST_F(SecurityScreens, SetupProvesThePinThenSetsANewOneEnteredTwice)
{
    WriteLayout(SYSTEM_DIR, "system.securitysetup.layout", "TIMER: \"CTRLID=3501\" \"VALUE=500\"\n");
    {
        // The inner scope destroys the refused screen before a second one is opened on the same
        // layer.
        OpenedMenu<STM_SecuritySetup> setup(&KGlob, nullptr);
        Keys(setup, "000");
        EXPECT_TRUE(setup.IsExiting()) << "three zeros do not verify: the screen closes";
        EXPECT_EQ(MENU_MAIN, setup.GetNextMenu());
        EXPECT_NE(std::string::npos, SoundLog().find("menunot"));
    }
    OpenedMenu<STM_SecuritySetup> setup(&KGlob, nullptr);
    Keys(setup, "0000");
    ASSERT_FALSE(setup.IsExiting());
    Keys(setup, "", true); // "Set": the next entry is the new PIN
    Keys(setup, "1234");
    // The second entry differs from 1234, so neither is stored and the next try has to begin with
    // "Set" again.
    Keys(setup, "1243");
    EXPECT_EQ(0, NVRAMData.SecurityPIN[0]) << "a mismatch keeps the old PIN";
    Keys(setup, "", true);
    // Two digits are too few to count as a first entry: the following pair of 4321 is accepted as
    // first and confirmation.
    Keys(setup, "12");
    Keys(setup, "4321");
    Keys(setup, "4321");
    EXPECT_EQ(0, std::memcmp(NVRAMData.SecurityPIN, "4321", 5)) << "four digits and the NUL";
    EXPECT_FALSE(setup.IsExiting());

    // Lock buttons take every second id from 3301: 3307 is the fourth and 3313 the seventh. A
    // second click on 3307 below takes its bit out again and leaves the other alone.
    setup.ProcessCommand(LAYER_SCREEN, 3307, CMD_CLICK_LEFT);
    setup.ProcessCommand(LAYER_SCREEN, 3313, CMD_CLICK_LEFT);
    EXPECT_EQ(static_cast<uint32_t>(SECURE_HISCORES | SECURE_QUICKOP_PIN), NVRAMData.SecurityLocks);
    setup.ProcessCommand(LAYER_SCREEN, 3307, CMD_CLICK_LEFT);
    EXPECT_EQ(static_cast<uint32_t>(SECURE_QUICKOP_PIN), NVRAMData.SecurityLocks);
}

TEST_F(SecurityScreens, ThePinResetInputClearsThePinWhenTheSetupOpens)
{
    WriteLayout(SYSTEM_DIR, "system.securitysetup.layout", "TIMER: \"CTRLID=3501\" \"VALUE=500\"\n");
    StorePin("0123");
    {
        OpenedMenu<STM_SecuritySetup> setup(&KGlob, nullptr);
        // Were the leading zero dropped, 123 would match the stored 0123.
        Keys(setup, "123");
        EXPECT_TRUE(setup.IsExiting()) << "a leading zero is part of the four characters";
    }
    // Must be set before the screen is built, because opening is what reads the input; it is
    // cleared again before any key is sent.
    IO[2] = 0x02;
    // Googletest allows one capture of a stream at a time, so the fixture's is ended first. The
    // new one holds only what opening the screen prints, and a third is started afterwards for
    // TearDown to end.
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    OpenedMenu<STM_SecuritySetup> setup(&KGlob, nullptr);
    IO[2] = 0;
    const std::string said = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_NE(std::string::npos, said.find("Security PIN reset from the cabinet")) << "not in the debug log";
    EXPECT_EQ(0, std::memcmp(NVRAMData.SecurityPIN, "\0\0\0\0\0", 5));
    Keys(setup, "0000");
    EXPECT_FALSE(setup.IsExiting());
}

TEST_F(SecurityScreens, SerialKeyboardReplacesCancelsAndStoresFifteenCharacters)
{
    // Storing the serial also writes dialinfo.dat, which is checked at the end and needs its
    // folder.
    ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/")));
    std::memcpy(NVRAMData.GameSerialNo, "OLD", 3);
    auto key = [](STM_SetGameSerialNo& s, int index) { s.ProcessCommand(LAYER_SCREEN, 3300 + index, CMD_CLICK_LEFT); };
    {
        OpenedMenu<STM_SetGameSerialNo> serial(&KGlob, nullptr);
        // Letters start at index 10 with 'A', so 'Z' is 10 + 25 = 35, sent as control 3335.
        key(serial, 35);                                           // 'Z' replaces the shown serial
        serial.ProcessCommand(LAYER_SCREEN, 3337, CMD_CLICK_LEFT); // cancel: the stored one again
        serial.ProcessCommand(LAYER_SCREEN, 3338, CMD_CLICK_LEFT);
        EXPECT_EQ(std::string("OLD"), std::string(NVRAMData.GameSerialNo, 3));
        EXPECT_EQ(0, NVRAMData.GameSerialNo[3]);
    }
    OpenedMenu<STM_SetGameSerialNo> serial(&KGlob, nullptr);
    for (int i = 0; i < 16; ++i) key(serial, 10 + i); // A..P: the 16th is ignored
    // After A to O fill the fifteen places, deleting O and adding '1' gives ABCDEFGHIJKLMN1, which
    // shows that the ignored P did not use up the deletion.
    key(serial, 36);                                  // delete the O
    key(serial, 0);                                   // '1'
    serial.ProcessCommand(LAYER_SCREEN, 3338, CMD_CLICK_LEFT);
    // Compared by length, so the check does not rely on a terminator after the fifteenth
    // character.
    EXPECT_EQ(std::string("ABCDEFGHIJKLMN1"), std::string(NVRAMData.GameSerialNo, 15));
    EXPECT_STREQ("ABCDEFGHIJKLMN1", KGlob.DialIn.MachineId);
    EXPECT_TRUE(serial.IsExiting());
    EXPECT_TRUE(testsupport::Exists(MachinePath("/var/orvel/rallyvanta/dialinfo.dat")));
}

TEST_F(SecurityScreens, VolumeSliderFollowsTouchesInItsBandOnly)
{
    WriteLayout(SYSTEM_DIR, "system.volumecontrol.layout", "TIMER: \"CTRLID=3999\" \"VALUE=500\"\n");
    NVRAMData.SystemVolume = 10;
    // Each run starts from the volume the one before left. The touch at y 200 misses the band and
    // keeps 60, while y 303 still counts and gives 100. The last run therefore starts at 100: y
    // 244 sets 60, and y 304 is outside and changes nothing.
    const struct {
        std::vector<std::pair<int, int>> touches;
        int volume;
    } runs[] = {{{{348, 270}}, 60}, {{{348, 200}}, 60}, {{{100, 280}}, 20}, {{{600, 303}}, 100},
        {{{348, 244}, {200, 304}}, 60}};
    bool first = true;
    for (const auto& r : runs) {
        OpenedMenu<STM_VolumeControl> volume(&KGlob, nullptr);
        // Only the first run starts from the stored 10; later ones open with 20 or more, where
        // nothing needs raising.
        if (first) {
            EXPECT_EQ(20, NVRAMData.SystemVolume) << "a stored 10 is raised to 20 on opening";
        }
        first = false;
        gScript = r.touches;
        gFrame = 0;
        KGlob.Mouse.LastButtons = 0;
        // Set only now, so that BackAfterScript ends this screen, and cleared after Run, before
        // the screen is destroyed at the end of the loop body.
        gScreen = &volume;
        volume.Run();
        gScreen = nullptr;
        EXPECT_EQ(r.volume, NVRAMData.SystemVolume) << r.touches.front().first << "," << r.touches.front().second;
    }
    const std::string sounds = SoundLog();
    EXPECT_NE(std::string::npos, sounds.find("PlayPreWave volloop 0x0840")) << sounds;
    EXPECT_NE(std::string::npos, sounds.find("PlayPreWave volloop 0x1000")) << sounds;
}

TEST_F(SecurityScreens, ATouchHeldWhenTheVolumeOpensMovesNothingUntilReleased)
{
    WriteLayout(SYSTEM_DIR, "system.volumecontrol.layout", "TIMER: \"CTRLID=3999\" \"VALUE=500\"\n");
    NVRAMData.SystemVolume = 40;
    OpenedMenu<STM_VolumeControl> volume(&KGlob, nullptr);
    // Height 270 is inside the slider's band, as the first run of the test above shows, so an
    // unchanged 40 means the held finger was ignored and not that it missed.
    KGlob.Mouse.LastX = 563;
    KGlob.Mouse.LastY = 270;
    KGlob.Mouse.LastButtons = 1;
    // The scripted sample takes over after the first pass: the finger stays
    // at the same place for the first frames and is then lifted.
    gScript.clear();
    gFrame = 1; // frame 0 would touch; start released
    gScreen = &volume;
    volume.Run();
    EXPECT_EQ(40, NVRAMData.SystemVolume);
}

} // namespace
