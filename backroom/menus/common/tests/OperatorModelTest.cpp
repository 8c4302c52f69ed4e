// The operator option model, the currency formats, the PINs and the volume
// slider, as tables of inputs and outputs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CoreGlobals.h"
#include "CurrencyTypes.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "STM_VolumeControl.h"
#include "Security.h"

namespace {

// GoogleTest builds a new fixture object for each test, so guard is constructed before a test body
// runs and destroyed after it. The bodies write straight into the global NVRAMData and count on
// its options and game statuses starting out off.
class OperatorModel : public ::testing::Test {
protected:
    testsupport::CoreGlobalsGuard guard;
};

// The answer is -1 for in use and 0 for not, so compare with 0 and not with 1. The first table
// runs with nothing set; the second repeats the refused options once their conditions hold.
TEST_F(OperatorModel, OptionsInUseFollowTheirConditions)
{
    uint8_t* o = NVRAMData.Options;
    struct Case {
        const char* what;
        int option;
        int inUse;
    };
    // Nothing on, no game shown.
    const Case bare[] = {{"plain option", 23, -1}, {"sex-based", 19, 0}, {"quick-menu based", 28, 0},
        {"show-deck based", 34, 0}, {"game-specific, game 3 hidden", 9, 0}, {"related game but not specific", 38, -1},
        {"below range", -1, 0}, {"above range", 54, 0}};
    for (const Case& c : bare) EXPECT_EQ(c.inUse, IsOptionInUse(c.option)) << c.what;

    o[OptEroticGames] = 1; // any non-zero value counts as on
    o[OptEnableQuickops] = 255;
    o[OptShowDeckCards] = 255;
    NVRAMData.Games[3].Status = 3;
    NVRAMData.Games[9].Status = 3;
    // Option 25 has three conditions: options 8 and 30 and game 9 at status 3. Here option 30 is
    // still off, so it stays out of use although the other two hold.
    const Case set[] = {{"sex-based with option 8", 19, -1}, {"quick-menu based with option 13", 28, -1},
        {"show-deck based with option 32", 34, -1}, {"game 3 shown", 9, -1}, {"25 needs option 30 too", 25, 0},
        {"game 16 hidden", 7, 0}};
    for (const Case& c : set) EXPECT_EQ(c.inUse, IsOptionInUse(c.option)) << c.what;
    o[OptAllowNudity] = 255;
    EXPECT_EQ(-1, IsOptionInUse(25)) << "options 8 and 30 on and game 9 shown";
    // Only status 3 counts as shown. Dropping game 9 from 3 to 2 takes option 39, which is tied to
    // it, out of use.
    NVRAMData.Games[9].Status = 2;
    EXPECT_EQ(0, IsOptionInUse(39)) << "game 9 enabled but not shown";
}

// The return value tells whether the index is in range, not whether the value was taken: a refused
// option still gives -1, and only index 54 gives 0. An accepted non-zero value is stored as 255,
// so 7 reads back as 255.
TEST_F(OperatorModel, SetOptionValueNeverSwitchesOnAnOptionNotInUse)
{
    uint8_t* o = NVRAMData.Options;
    EXPECT_EQ(-1, SetOptionValue(25, 1));
    EXPECT_EQ(0, o[25]);
    EXPECT_EQ(0, IsOptionOn(25));
    EXPECT_EQ(-1, SetOptionValue(9, 1)) << "game 3 not at status 3";
    EXPECT_EQ(0, o[9]);
    EXPECT_EQ(-1, SetOptionValue(20, 7));
    EXPECT_EQ(255, o[20]);
    EXPECT_EQ(255, GetOptionValue(20));
    EXPECT_EQ(-1, SetOptionValue(20, 0));
    EXPECT_EQ(0, o[20]);
    // Index 54 is the first one past the range; its neighbour is remembered to show that the
    // rejected write does not spill into it.
    const uint8_t before = o[53];
    EXPECT_EQ(0, SetOptionValue(54, 1));
    EXPECT_EQ(before, o[53]);
    EXPECT_EQ(0, IsOptionOn(-1));
    EXPECT_EQ(0, GetOptionValue(54));
    o[8] = 2; // another writer's non-zero value reads as on
    EXPECT_NE(0, IsOptionOn(8));
}

// The first argument is the option, the second its controlling option, and -1 means none. The
// result is the in-use state of the first one: with no option it is -1 whether option 23 holds 0
// or 255, and option 19 gives 0 while option 8 is off. A null group is accepted.
TEST_F(OperatorModel, SetupOptionShowsTheGroupByOptionAndControllingOption)
{
    LayoutCtrlGroup group;
    NVRAMData.Options[23] = 0;
    EXPECT_EQ(-1, SetupOption(-1, 23, &group)) << "no option: in use";
    NVRAMData.Options[23] = 255;
    EXPECT_EQ(-1, SetupOption(-1, 23, &group));
    EXPECT_EQ(0, SetupOption(19, -1, &group)) << "option 8 off";
    EXPECT_EQ(-1, SetupOption(38, -1, nullptr));
    EXPECT_EQ(NO_RELATED_GAME, GetRelatedGame(23));
    // Pairs of option and related game. Having a related game does not by itself make an option
    // depend on it: 38 belongs to game 6, yet it is in use above with no game shown.
    const int related[][2] = {
        {0, 0}, {7, 16}, {14, 16}, {9, 3}, {10, 3}, {17, 21}, {18, 18}, {25, 9}, {39, 9}, {38, 6}, {43, 33}, {44, 33}};
    for (const auto& r : related) EXPECT_EQ(r[1], GetRelatedGame(r[0])) << r[0];
}

// Each format has a stored form, with one byte for the sign, and a display form with the sign as a
// character reference; the last argument, 0 or 1, picks between them. GetType gives the same text
// without its %d, so DM%d becomes DM.
TEST_F(OperatorModel, CurrencyFormatsAndTheirForms)
{
    CurrencyTypes types;
    ASSERT_EQ(10, types.GetCnt());
    const struct {
        int index;
        const char* stored;
        const char* display;
        const char* sign;
        const char* displaySign;
    } cases[] = {{0, "$%d", "&#36;%d", "$", "&#36;"}, {1, "%d\xA2", "%d&#162;", "\xA2", "&#162;"},
        {2, "DM%d", "DM%d", "DM", "DM"}, {3, "%dFr", "%dFr", "Fr", "Fr"}, {4, "\xA3%d", "&#163;%d", "\xA3", "&#163;"},
        {7, "%dDr", "%dDr", "Dr", "Dr"}, {8, "%d\x06", "%d&#8364;", "\x06", "&#8364;"},
        {9, "\x06%d", "&#8364;%d", "\x06", "&#8364;"}};
    for (const auto& c : cases) {
        char out[CURRENCY_FORMAT_SIZE + 8];
        EXPECT_EQ(-1, types.GetFormat(c.index, out, 0));
        EXPECT_STREQ(c.stored, out) << c.index;
        EXPECT_EQ(-1, types.GetFormat(c.index, out, 1));
        EXPECT_STREQ(c.display, out) << c.index;
        EXPECT_EQ(-1, types.GetType(c.index, out, 0));
        EXPECT_STREQ(c.sign, out) << c.index;
        EXPECT_EQ(-1, types.GetType(c.index, out, 1));
        EXPECT_STREQ(c.displaySign, out) << c.index;
        EXPECT_EQ(c.index, types.GetIndex(c.stored));
    }
    // Index 10 is one past the last of the ten formats. The buffer starts as x to show that a
    // failed call still writes a usable result: a bare %d as the format, an empty text as the
    // sign.
    char out[CURRENCY_FORMAT_SIZE + 8] = "x";
    EXPECT_EQ(0, types.GetFormat(10, out, 0));
    EXPECT_STREQ("%d", out);
    EXPECT_EQ(0, types.GetType(-1, out, 0));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, types.GetFormat(0, nullptr, 0));
    EXPECT_EQ(-1, types.GetIndex("dm%d")) << "case matters";
    EXPECT_EQ(-1, types.GetIndex(nullptr));
    // Two decimals turn the whole-number conversion into %.2f and leave the sign where it was.
    char decimal[64];
    EXPECT_EQ(-1, DescIntToFloat(const_cast<char*>("$%d"), decimal, 2));
    EXPECT_STREQ("$%.2f", decimal);
}

// The digits of a channel name become one %d, and the amount comes back as a code rather than as
// the number itself: $1 gives $%d with code 10. A name without digits keeps its text and gives
// code 0.
TEST_F(OperatorModel, ChannelNamesBecomeFormatAndValueCode)
{
    const struct {
        const char* name;
        const char* format;
        int value;
    } cases[] = {{"25\xA2", "%d\xA2", 34}, {"DM", "DM", 0}, {"1DM5", "%dDM", 24}, {"$1", "$%d", 10}, {"", "", 0}};
    for (const auto& c : cases) {
        char format[PARSE_NAME_MAX + 3];
        // Starts at a value that no row expects, so a call that leaves it unwritten fails the rows
        // that want 0.
        int value = -7;
        EXPECT_EQ(-1, CurrencyTypes::ParseChannelName(c.name, format, &value)) << c.name;
        EXPECT_STREQ(c.format, format) << c.name;
        EXPECT_EQ(c.value, value) << c.name;
    }
    char format[8] = "junk";
    // A null name fails but still empties the format, and the value pointer may be null too.
    EXPECT_EQ(0, CurrencyTypes::ParseChannelName(nullptr, format, nullptr));
    EXPECT_STREQ("", format);
    // A name longer than the limit: only the first 1,024 characters count.
    const std::string longName = std::string(1030, 'A') + "5";
    // The 5 stands behind 1,030 letters and is cut off with the last six of them, so the format
    // holds no %d and the code is 0.
    char big[PARSE_NAME_MAX + 3];
    int value = 0;
    CurrencyTypes::ParseChannelName(longName.c_str(), big, &value);
    EXPECT_EQ(std::string(1024, 'A'), big);
    EXPECT_EQ(0, value);
}

// A stored format is accepted with exactly one %d; %% may stand beside it as a literal percent
// sign. Everything else falls back to $%d, since a printf call given one int would misread its
// arguments on %s, %n or a second %d.
TEST_F(OperatorModel, StoredCurrencyFormatIsUsedOnlyWithOneAmountAndNoOtherConversion)
{
    const struct {
        const char* stored;
        bool used;
    } cases[] = {{"$%d", true}, {"%d&#8364;", true}, {"%d%%", true}, {"%s", false}, {"%d%d", false}, {"%n%d", false},
        {"$", false}, {"%d%", false}, {"%x", false}, {"%%d%d", false}};
    for (const auto& c : cases) {
        char field[28] = {};
        std::strncpy(field, c.stored, sizeof field - 1);
        EXPECT_STREQ(c.used ? c.stored : "$%d", SafeCurrencyFormat(field, sizeof field)) << c.stored;
    }
    // Four bytes with no ending NUL: the text is refused although it begins with a valid format.
    char unterminated[4] = {'$', '%', 'd', 'x'};
    EXPECT_STREQ("$%d", SafeCurrencyFormat(unterminated, sizeof unterminated));
    EXPECT_STREQ("$%d", SafeCurrencyFormat(nullptr, 28));
}

// The entry must have four characters as well as the right number: 123 equals 0123 as a number but
// is refused for its length. An empty stored PIN counts as 0, so 0000 matches it and 000 does not.
TEST_F(OperatorModel, PinsCompareAsFourCharacterNumbers)
{
    const struct {
        const char* stored;
        const char* entry;
        bool match;
    } cases[] = {{"", "0000", true}, {"", "000", false}, {"1234", "1234", true}, {"1234", "1235", false},
        {"0123", "0123", true}, {"0123", "123", false}, {"0123", "01234", false}, {"\0\0\0\0", "0000", true}};
    for (const auto& c : cases) {
        // Clearing the whole field first keeps the digits of the previous row from trailing a
        // shorter PIN.
        std::memset(NVRAMData.SecurityPIN, 0, sizeof NVRAMData.SecurityPIN);
        std::memcpy(NVRAMData.SecurityPIN, c.stored, std::strlen(c.stored));
        EXPECT_EQ(c.match, PinMatches(c.entry)) << "stored [" << c.stored << "] entry [" << c.entry << "]";
    }
    // A stored PIN without its NUL is read as its five bytes, never past them.
    std::memcpy(NVRAMData.SecurityPIN, "12345", 5);
    EXPECT_FALSE(PinMatches("1234"));
}

// Keys 0 to 8 type the digits 1 to 9, key 10 types 0, key 9 deletes and key 11 is enter, the only
// one to return true. So 0, 10, 8, 4 give 1095, and the next digit is dropped because the entry is
// full.
TEST_F(OperatorModel, PinKeypadTypesDeletesAndStopsAtFourDigits)
{
    PinKeypad keys;
    EXPECT_FALSE(keys.Press(0));
    EXPECT_FALSE(keys.Press(10));
    EXPECT_FALSE(keys.Press(8));
    EXPECT_FALSE(keys.Press(4));
    EXPECT_FALSE(keys.Press(1));
    EXPECT_STREQ("1095", keys.entry);
    EXPECT_FALSE(keys.Press(9));
    EXPECT_STREQ("109", keys.entry);
    EXPECT_TRUE(keys.Press(11));
    char shown[16];
    keys.Display(shown, sizeof shown);
    // Typed digits show as stars at the right and the cursor takes the free place before them;
    // with the cursor off that place is a blank, so the width stays the same.
    EXPECT_STREQ("_***", shown);
    keys.cursorOn = 0;
    keys.Display(shown, sizeof shown);
    EXPECT_STREQ(" ***", shown);
    keys.Clear();
    // Delete on an empty entry leaves it empty.
    keys.Press(9);
    EXPECT_STREQ("", keys.entry);
}

// Twelve presses overrun both limits. The surplus is dropped and does not push out earlier digits,
// and a single delete then leaves one less than the limit.
TEST_F(OperatorModel, PinKeypadStopsAtItsOwnDigitLimit)
{
    const struct {
        int limit;
        const char* typed;
    } cases[] = {{4, "1234"}, {8, "12345678"}};
    for (const auto& c : cases) {
        PinKeypad keys(c.limit);
        for (int i = 0; i < 12; ++i) keys.Press(i % 9);
        EXPECT_STREQ(c.typed, keys.entry) << c.limit;
        keys.Press(9);
        EXPECT_EQ(c.limit - 1, keys.Length()) << c.limit;
    }
}

// Positions 133 to 563 map linearly to volumes 20 to 100, with anything outside held at the ends:
// 348 is halfway, so it gives 60. PercentOf stretches that same range to 0 to 100, so 60 reads as
// 50 percent.
TEST_F(OperatorModel, VolumeSliderPositions)
{
    const int cases[][2] = {{100, 20}, {133, 20}, {563, 100}, {700, 100}, {348, 60}};
    for (const auto& c : cases) EXPECT_EQ(c[1], STM_VolumeControl::VolumeAt(c[0])) << c[0];
    EXPECT_EQ(0, STM_VolumeControl::PercentOf(20));
    EXPECT_EQ(50, STM_VolumeControl::PercentOf(60));
    EXPECT_EQ(100, STM_VolumeControl::PercentOf(100));
    // A stored volume outside 20 to 100 is moved to the nearer end in the settings themselves, not
    // just in what is shown.
    NVRAMData.SystemVolume = 10;
    STM_VolumeControl::CheckCurrentVolume();
    EXPECT_EQ(20, NVRAMData.SystemVolume);
    NVRAMData.SystemVolume = 130;
    STM_VolumeControl::CheckCurrentVolume();
    EXPECT_EQ(100, NVRAMData.SystemVolume);
}

} // namespace
