// The theft deterrent's dialog: arming with a PIN entered twice and a
// period, a mismatch starting again, checking the stored PIN as text, the
// cursor's places, abandoning an arming, and page 2's switch that runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "NVRAMImage.h"
#include "OptionModel.h"
#include "STM_Options.h"
#include "STM_TheftDeterrent.h"
#include "Security.h"
#include "SystemTestWorld.h"

using namespace system_test;

namespace {

// Builds either dialog's layout. Both have twelve 40-pixel keys along the top, 50 apart: 9410 to
// 9418 are the digits 1 to 9, 9420 is 0 and 9421 is enter. Only the arming layout gets the text,
// the key 9422, the six period toggles with their group 9699, and the done and cancel keys 9700
// and 9701.
std::string DialogLayout(bool arm)
{
    std::string text = "TEXTBOX: \"CTRLID=9402\" \"REFA=1\" \"X=0\" \"Y=300\"\n"
                       "IMAGEREF: \"CTRLID=9500\" \"REFA=1\" \"VISIBLE=1\" \"X=165\" \"Y=178\" \"Z=1005\"\n";
    for (int k = 0; k < 12; ++k) text += Area(9410 + k, 50 * k, 0);
    if (!arm) return text;
    text += "TEXT: \"CTRLID=9401\" \"WIDTH=200\" \"HEIGHT=30\" \"Y=360\"\n" + Area(9422, 0, 60);
    for (int w = 0; w < 6; ++w) text += Toggle(9600 + w, 50 * w, 120);
    text += "GROUP(TOGGLEGROUP): \"CTRLID=9699\" \"MODE=1\" \"REFA=9600\" \"REFB=9601\" \"REFC=9602\" \"REFD=9603\" "
            "\"REFE=9604\" \"REFF=9605\"\n";
    text += Area(9700, 0, 180) + Area(9701, 100, 180);
    return text;
}

class TheftDeterrentDialog : public SystemWorld {
protected:
    void SetUp() override
    {
        SystemWorld::SetUp();
        WriteSystemLayout("system.theftdeterrent.layout", DialogLayout(true));
        WriteSystemLayout("system.theftdetpincheck.layout", DialogLayout(false));
    }
    static void Type(STM_TheftDeterrent& d, const std::string& pin, bool enter = true)
    {
        // '1' to '9' map to offsets 0 to 8 and '0' to offset 10, so '7' clicks 9416 and '0' clicks
        // 9420. Offset 9 is key 9419, which is no digit.
        for (char c : pin) d.ProcessCommand(LAYER_DIALOG, 9410 + (c == '0' ? 10 : c - '1'), CMD_CLICK_LEFT);
        if (enter) d.ProcessCommand(LAYER_DIALOG, 9421, CMD_CLICK_LEFT);
    }
    // Touches of a PIN on the dialog's keys, then enter.
    static std::vector<std::pair<int, int>> Touches(const std::string& pin)
    {
        std::vector<std::pair<int, int>> t;
        // Each touch lands 10 pixels inside its key: '2' gives x = 60, and the enter key pushed
        // last gives x = 560.
        for (char c : pin) t.push_back({50 * (c == '0' ? 10 : c - '1') + 10, 10});
        t.push_back({50 * 11 + 10, 10});
        return t;
    }
    // Zeroes the whole field before copying, because the copy brings no terminator and a longer
    // earlier PIN would leave digits behind. The PIN must be shorter than the field.
    static void StorePin(const char* pin)
    {
        std::memset(NVRAMData.TheftDetPIN, 0, sizeof NVRAMData.TheftDetPIN);
        std::memcpy(NVRAMData.TheftDetPIN, pin, std::strlen(pin));
    }
    // Reads the x of image 9500, which both layouts contain, so the item is used without a null
    // check.
    static int CursorX(STM_TheftDeterrent& d)
    {
        int x = 0, y = 0, z = 0;
        d.GetItem(LAYER_DIALOG, 9500)->control->GetLoc(&x, &y, &z);
        return x;
    }
};

TEST_F(TheftDeterrentDialog, ArmingTakesAPinEnteredTwiceAndThePeriod)
{
    // Mode 0 opens the dialog for arming; the checking tests pass -1.
    OpenedMenu<STM_TheftDeterrent> dialog(&KGlob, 0);
    EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9600)) << "periods hidden until a PIN is accepted";
    EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9700));
    EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9421)) << "no enter key before four digits";
    Type(dialog, "123", false);
    EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9421));
    Type(dialog, "", true); // a short entry is ignored (and cleared)
    Type(dialog, "4", false);
    EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9421));
    // Makes the entry "4123". Had the ignored "123" been kept, the "4" alone would have made four
    // digits and shown enter one step earlier.
    Type(dialog, "123", false);
    EXPECT_FALSE(Hidden(dialog, LAYER_DIALOG, 9421));
    Type(dialog, "", true);
    EXPECT_EQ(0, dialog.IsPINValid());
    // Taken before the second entry, the one that stores the PIN and its time, so the stored time
    // cannot be earlier than this.
    const time_t before = time(nullptr);
    Type(dialog, "4123");
    EXPECT_EQ(-1, dialog.IsPINValid());
    // Nine bytes are compared: four digits, the four written zeros and the literal's own
    // terminator. This proves that nothing is left behind the PIN.
    EXPECT_EQ(0, std::memcmp(NVRAMData.TheftDetPIN, "4123\0\0\0\0", 9));
    EXPECT_GE(NVRAMData.TheftDetTime, static_cast<int32_t>(before));
    EXPECT_EQ(1u, NVRAMData.TheftDetWeek);
    EXPECT_FALSE(Hidden(dialog, LAYER_DIALOG, 9600));
    EXPECT_FALSE(Hidden(dialog, LAYER_DIALOG, 9700));
    EXPECT_FALSE(Hidden(dialog, LAYER_DIALOG, 9422));
    EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9701)) << "no cancel once a PIN is accepted";
    EXPECT_TRUE(Pressed(dialog, LAYER_DIALOG, 9600));

    // 9602 is the third toggle, so the period becomes 3; the first toggle, 9600, was pressed by
    // default and stood for 1.
    TouchToggle(dialog, LAYER_DIALOG, 9602, 9699);
    EXPECT_EQ(3u, NVRAMData.TheftDetWeek);
    EXPECT_FALSE(dialog.IsExiting());
    Click(dialog, LAYER_DIALOG, 9700);
    EXPECT_TRUE(dialog.IsExiting());
    EXPECT_NE(std::string::npos, SoundLog().find("bong1"));
}

TEST_F(TheftDeterrentDialog, AMismatchStartsAgainAndStoresNothing)
{
    // An earlier PIN and time are planted so that the test can tell "left alone" from "cleared"
    // after the mismatch.
    StorePin("777777");
    NVRAMData.TheftDetTime = 5;
    OpenedMenu<STM_TheftDeterrent> dialog(&KGlob, 0);
    Type(dialog, "1234");
    // The second entry begins with the whole first one, so comparing only the first four digits
    // would wrongly accept it.
    Type(dialog, "12345");
    EXPECT_EQ(0, dialog.IsPINValid());
    EXPECT_EQ(0, std::memcmp(NVRAMData.TheftDetPIN, "777777", 7));
    EXPECT_EQ(5, NVRAMData.TheftDetTime);
    EXPECT_NE(std::string::npos, SoundLog().find("menunot"));
    // The next entry is a first entry again: two more make a PIN.
    Type(dialog, "12345");
    EXPECT_EQ(0, dialog.IsPINValid());
    Type(dialog, "12345");
    EXPECT_EQ(-1, dialog.IsPINValid());
    // The planted PIN had six digits and this one has five, so the nine-byte comparison also shows
    // that the old sixth digit was wiped.
    EXPECT_EQ(0, std::memcmp(NVRAMData.TheftDetPIN, "12345\0\0\0", 9));
    // A ninth digit is not taken.
    Click(dialog, LAYER_DIALOG, 9422);
    // Key 9422 has reopened the entry after an accepted PIN. The 9 is dropped here, so this entry
    // equals the eight digits typed next, and the stored PIN ends with a zero in its ninth byte.
    Type(dialog, "123456789");
    Type(dialog, "12345678");
    EXPECT_EQ(0, std::memcmp(NVRAMData.TheftDetPIN, "12345678", 9));
}

// The wrong entries each catch a different shortcut: "04321" equals the PIN as a number, "432" is
// only its beginning, and "43210" has the PIN as its beginning. Every case opens a new dialog
// because one entry closes it, right or wrong.
TEST_F(TheftDeterrentDialog, CheckingComparesTheStoredPinAsTextInOneAttempt)
{
    StorePin("4321");
    const struct {
        const char* entry;
        int valid;
    } cases[] = {{"4321", -1}, {"04321", 0}, {"432", 0}, {"43210", 0}};
    for (const auto& c : cases) {
        OpenedMenu<STM_TheftDeterrent> dialog(&KGlob, -1);
        EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9600)) << "never a period in check mode";
        EXPECT_FALSE(Hidden(dialog, LAYER_DIALOG, 9421)) << "enter always shown in check mode";
        Type(dialog, c.entry);
        EXPECT_EQ(c.valid, dialog.IsPINValid()) << c.entry;
        EXPECT_TRUE(dialog.IsExiting()) << c.entry;
    }
}

TEST_F(TheftDeterrentDialog, TheCursorFollowsTheEntryAndGoesAtEightDigits)
{
    for (int mode : {0, -1}) {
        OpenedMenu<STM_TheftDeterrent> dialog(&KGlob, mode);
        const int(*table)[3] = mode ? STM_TheftDeterrent::CursorCheck : STM_TheftDeterrent::CursorArm;
        // n is the number of digits typed so far. The place is checked before each digit goes in,
        // so the eighth digit is typed on the last pass and the loop ends with a full entry.
        for (int n = 0; n <= 7; ++n) {
            EXPECT_EQ(table[n][0], CursorX(dialog)) << n << " mode " << mode;
            Type(dialog, "5", false);
        }
        EXPECT_EQ(mode ? 267 : 107, table[7][0]);
        EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9500)) << "eight digits: no cursor";
        // 9501 is the id of the blink tick. With eight digits in, a tick must not bring the cursor
        // back.
        dialog.ProcessCommand(LAYER_DIALOG, 9501, CMD_TIMER_TICK);
        EXPECT_TRUE(Hidden(dialog, LAYER_DIALOG, 9500));
        Type(dialog, "", false);
        // Key 9419 takes the entry below eight digits, so the cursor blinks again; the three ticks
        // then hide, show and hide it.
        dialog.ProcessCommand(LAYER_DIALOG, 9419, CMD_CLICK_LEFT);
        const bool shown[] = {false, true, false};
        for (bool s : shown) {
            dialog.ProcessCommand(LAYER_DIALOG, 9501, CMD_TIMER_TICK);
            EXPECT_EQ(s, !Hidden(dialog, LAYER_DIALOG, 9500)) << "blink, mode " << mode;
        }
    }
}

// Adds the options page with toggle 4132 to the two dialog layouts, which the page's switch needs
// when it runs the dialog.
class TheftDeterrentSwitch : public TheftDeterrentDialog {
protected:
    void SetUp() override
    {
        TheftDeterrentDialog::SetUp();
        WriteSystemLayout(
            "system.options.page2.layout", Toggle(4132, 0, 400) + "GROUP(CTRLGROUP): \"CTRLID=4139\" \"REFA=4132\"\n");
    }
};

// The dialog runs inside TouchToggle and takes its touches from the script, so each Script call
// has to come before the toggle is touched. The steps build on each other: the PIN armed in the
// second is the one checked in the last two.
TEST_F(TheftDeterrentSwitch, PageTwoArmsChecksAndDisarmsTheDeterrent)
{
    OpenedMenu<STM_OP_Page2> page(&KGlob, nullptr);
    EXPECT_FALSE(Pressed(page, LAYER_SUBSCREEN, 4132));

    // Arming abandoned with cancel: the option stays off.
    Script({{50 * 0 + 10, 10}, {110, 190}});
    // The script typed a single digit and then touched (110, 190), inside cancel key 9701 at (100,
    // 180).
    TouchToggle(page, LAYER_SUBSCREEN, 4132);
    EXPECT_EQ(0, NVRAMData.Options[OptTheftDeterrent]);
    EXPECT_FALSE(Pressed(page, LAYER_SUBSCREEN, 4132));

    // Armed: PIN twice, three weeks, done.
    std::vector<std::pair<int, int>> arm = Touches("2468");
    const std::vector<std::pair<int, int>> confirm = Touches("2468");
    arm.insert(arm.end(), confirm.begin(), confirm.end());
    // x = 110, y = 130 lies in the third toggle, 9602, placed at (100, 120).
    arm.push_back({110, 130}); // three weeks
    arm.push_back({10, 190});  // done
    Script(arm);
    TouchToggle(page, LAYER_SUBSCREEN, 4132);
    EXPECT_EQ(255, NVRAMData.Options[OptTheftDeterrent]);
    EXPECT_TRUE(Pressed(page, LAYER_SUBSCREEN, 4132));
    EXPECT_EQ(0, std::memcmp(NVRAMData.TheftDetPIN, "2468", 5));
    EXPECT_EQ(3u, NVRAMData.TheftDetWeek);

    // A wrong PIN leaves it on; the right one turns it off.
    Script(Touches("02468"));
    // "02468" equals the stored PIN as a number but not as text, so the deterrent must stay armed.
    TouchToggle(page, LAYER_SUBSCREEN, 4132);
    EXPECT_EQ(255, NVRAMData.Options[OptTheftDeterrent]);
    EXPECT_TRUE(Pressed(page, LAYER_SUBSCREEN, 4132));
    Script(Touches("2468"));
    TouchToggle(page, LAYER_SUBSCREEN, 4132);
    EXPECT_EQ(0, NVRAMData.Options[OptTheftDeterrent]);
    EXPECT_FALSE(Pressed(page, LAYER_SUBSCREEN, 4132));
}

} // namespace
