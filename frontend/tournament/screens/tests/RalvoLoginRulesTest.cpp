// The login screen's decisions without a display: the item table, the
// checks of a registration entry, the birth month's days, the summary's
// title case, the stored player, the keys an item takes and the pacing of
// PIN guesses.
#include <gtest/gtest.h>

#include <cstring>

#include "NTPlayerRecord.h"
#include "RalvoLoginRules.h"

namespace {

using namespace login;

// One text slot for each item of the login screen, zeroed at the start so that a slot a test never
// sets reads as an empty entry. The whole array goes to CheckEntry and BuildNewPlayer, which look
// up the slots they need by item number.
struct Slots {
    char s[SLOT_COUNT][SLOT_SIZE] = {};
    // Text longer than SLOT_SIZE - 1 is cut and still terminated. The slot number is not checked,
    // so it must stay within 0 to SLOT_COUNT - 1.
    void Set(int n, const char* text) { std::snprintf(s[n], SLOT_SIZE, "%s", text); }
};

TEST(LoginItems, NumbersOutsideTheTableAreTheLoginName)
{
    // 23 is the first number past the table, and the negative values show that the lower end is
    // guarded as well.
    for (int item : {-1, 23, 24, 1000, -1000}) {
        EXPECT_EQ(NormalItem(item), 0) << item;
        EXPECT_EQ(Item(item).Max, 10) << item;
        EXPECT_EQ(SkipFlagOf(item), NO_FLAG) << item;
        EXPECT_EQ(SummaryOf(item).Label, nullptr) << item;
    }
    EXPECT_EQ(NormalItem(22), 22);
}

TEST(LoginItems, MinimumFollowsTheRegistrationFlagWhereTheItemHasOne)
{
    // A minimum of 0 lets the entry stay empty. Item 3 changes from 1 to 0 with the flag, while
    // items without a flag keep their own minimum.
    struct Case {
        int item;
        uint8_t flag;
        int min;
    } cases[] = {
        {3, FLAG_REQUIRED, 1},
        {3, FLAG_OPTIONAL, 0},
        {15, FLAG_REQUIRED, 1},
        {8, FLAG_OPTIONAL, 0},
        // Gender and year need their length whatever the flag says.
        {5, FLAG_OPTIONAL, 1},
        {6, FLAG_OPTIONAL, 4},
        {0, NO_FLAG, 2},
        {1, NO_FLAG, 4},
        {16, NO_FLAG, 2},
        {18, NO_FLAG, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(MinimumFor(c.item, c.flag), c.min) << c.item << " flag " << int(c.flag);
}

TEST(LoginItems, BirthdayItemsShareOneFlagAndTheLoginItemsHaveNone)
{
    // The index is the item number and 255 means no flag. Items 6, 7 and 8 (year, month, day) all
    // give 5, so the numbering runs on with 6 at item 9.
    const uint8_t expected[ITEM_COUNT]
        = {255, 255, 255, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9, 10, 11, 12, 255, 255, 255, 255, 255, 255, 255};
    for (int i = 0; i < ITEM_COUNT; ++i) EXPECT_EQ(SkipFlagOf(i), expected[i]) << i;
}

TEST(LoginDates, DaysOfTheMonthFollowTheGregorianRule)
{
    // 1900 and 2100 divide by 100 but not by 400 and so have 28 days in February, while 2000
    // divides by 400 and has 29. A month outside 1 to 12 gives 0 days.
    struct Case {
        int month, year, days;
    } cases[] = {{2, 2000, 29}, {2, 1999, 28}, {2, 1996, 29}, {2, 1900, 28}, {2, 2100, 28}, {12, 1999, 31},
        {4, 1999, 30}, {1, 0, 31}, {0, 2000, 0}, {13, 2000, 0}, {-1, 2000, 0}};
    for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(LoginChecks, YearMonthAndDayMustNameARealBirthday)
{
    // Result 0 accepts the entry and 2 refuses its value. A day is measured against the year and
    // month already entered: 29 fails for 02/1990 but passes for 02/2000. With no month entered,
    // 31 passes.
    struct Case {
        int item;
        const char* year;
        const char* month;
        const char* entry;
        int result;
    } cases[] = {
        {6, "", "", "1799", 2},
        {6, "", "", "1800", 0},
        {6, "", "", "2026", 0},
        {6, "", "", "2027", 2},
        {6, "", "", "19X9", 2},
        {7, "1990", "", "00", 2},
        {7, "1990", "", "13", 2},
        {7, "1990", "", "12", 0},
        {7, "1990", "", "", 0},
        {7, "1990", "", "1A", 2},
        {8, "1990", "02", "29", 2},
        {8, "2000", "02", "29", 0},
        {8, "1900", "02", "29", 2},
        {8, "1990", "04", "31", 2},
        {8, "1990", "04", "30", 0},
        {8, "1990", "", "31", 0},
        {8, "1990", "01", "00", 2},
        {8, "1990", "01", "", 0},
    };
    for (const Case& c : cases) {
        Slots s;
        s.Set(ITEM_YEAR, c.year);
        s.Set(ITEM_MONTH, c.month);
        // The entry is set last because for items 6 and 7 it replaces the empty year or month
        // stored just before.
        s.Set(c.item, c.entry);
        EXPECT_EQ(CheckEntry(c.item, s.s, 2026, false), c.result) << c.item << " '" << c.entry << "'";
    }
}

TEST(LoginChecks, FoulWordsAndLeadingBlanksAreRefused)
{
    Slots s;
    s.Set(3, "BOB");
    EXPECT_EQ(CheckEntry(3, s.s, 2026, false), 0);
    // The last argument carries the verdict on foul words, so the same BOB gives 0 or 1 by it
    // alone.
    EXPECT_EQ(CheckEntry(3, s.s, 2026, true), 1);
    s.Set(3, " BOB");
    // The leading blank is reported ahead of the foul word: 2, not 1.
    EXPECT_EQ(CheckEntry(3, s.s, 2026, true), 2);
    // The year is never a foul word: only its number counts.
    s.Set(6, "1990");
    EXPECT_EQ(CheckEntry(6, s.s, 2026, true), 0);
}

TEST(LoginSummary, TitleCaseKeepsEachWordsFirstLetter)
{
    // Only a blank starts a new word, so the letter after an apostrophe or a hyphen becomes small.
    // Blanks themselves stay as typed.
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"MARY ANN", "Mary Ann"}, {"O'BRIEN", "O'brien"}, {"A", "A"}, {"", ""}, {"  X Y", "  X Y"},
        {"JEAN-LUC PICARD", "Jean-luc Picard"}};
    for (const Case& c : cases) {
        // TitleCase changes the text in place, so each literal is first copied into a writable
        // buffer.
        char text[SLOT_SIZE];
        std::snprintf(text, sizeof text, "%s", c.typed);
        TitleCase(text);
        EXPECT_STREQ(text, c.shown);
    }
}

TEST(LoginRecord, NewPlayerHoldsTheEntriesCutToTheirFields)
{
    Slots s;
    // These 22 characters come out as 20; the login name below goes from 13 to 10 and the address
    // from 51 to 45.
    s.Set(3, "ANNABELLE-MARGARETHA-X");
    s.Set(4, "SMITH");
    s.Set(ITEM_GENDER, "F");
    s.Set(ITEM_YEAR, "1990");
    s.Set(ITEM_MONTH, "");
    s.Set(ITEM_DAY, "");
    s.Set(ITEM_EMAIL, "A.VERY.LONG.ADDRESS.THAT.GOES.ON.AND.ON@EXAMPLE.COM");
    s.Set(ITEM_LOGIN_NAME, "ANNIE12345678");
    s.Set(ITEM_NEW_PIN, "4321");
    s.Set(ITEM_PIN_AGAIN, "4321");
    NT_RECORD r;
    // Filling the record with non-zero bytes first makes a field that BuildNewPlayer leaves
    // untouched show up in the checks for empty and zero.
    std::memset(&r, 0x55, sizeof r);
    BuildNewPlayer(s.s, 3, &r);
    EXPECT_STREQ(r.handle, "ANNIE12345");
    EXPECT_STREQ(r.PIN, "4321");
    EXPECT_STREQ(r.firstName, "ANNABELLE-MARGARETHA");
    EXPECT_STREQ(r.lastName, "SMITH");
    EXPECT_STREQ(r.sex, "F");
    // Month and day left out: the two slashes and the year.
    EXPECT_STREQ(r.birthday, "//1990");
    EXPECT_EQ(std::strlen(r.email), 45u);
    EXPECT_STREQ(r.city, "");
    EXPECT_EQ(r.language, 3);
    EXPECT_EQ(r.record, 0u);
    EXPECT_EQ(r.scores[0][0][0], 0u);
}

TEST(LoginRecord, BirthdayReadsDayMonthYear)
{
    Slots s;
    // A day above 12 cannot pass for a month, so a swapped order would show.
    s.Set(ITEM_DAY, "15");
    s.Set(ITEM_MONTH, "02");
    s.Set(ITEM_YEAR, "1985");
    NT_RECORD r;
    BuildNewPlayer(s.s, 1, &r);
    EXPECT_STREQ(r.birthday, "15/02/1985");
}

TEST(LoginKeys, ControlKeysCountOnlyWhereAnItemAsksForThem)
{
    // Text items take printable characters and the editing keys, while item 20 takes only up,
    // down, change and done of the keys tried here.
    struct Case {
        int item;
        char key;
        bool taken;
    } cases[] = {
        {0, 'A', true},
        {0, KC_DONE, true},
        {0, KC_BACK, true},
        {0, KC_LAYOUT, true},
        {0, KC_COM, true},
        {0, KC_CHANGE, false},
        {0, KC_UP, false},
        {0, KC_DOWN, false},
        {0, 27, false},
        {0, 127, false},
        {0, 1, false},
        {3, ' ', true},
        {17, '5', true},
        {17, KC_CHANGE, false},
        {20, KC_UP, true},
        {20, KC_DOWN, true},
        {20, KC_CHANGE, true},
        {20, KC_DONE, true},
        {20, 'A', false},
        {20, KC_BACK, false},
        // The disclaimer and the question are answered with their buttons;
        // Done there would step past the end of the items.
        {21, KC_DONE, false},
        {22, KC_DONE, false},
        {22, 'Y', false},
        {2, KC_DONE, false},
        {19, KC_DONE, false},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyTaken(c.item, c.key), c.taken) << c.item << " key " << int(c.key);
}

TEST(LoginPacing, ThreeFreeFailuresThenTenSecondsThenThirty)
{
    LoginPacing p;
    // The time is passed in with each call, so the waits are tested without sleeping.
    const time_t t = 1000000;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.WaitLeft("DEMO", t), 0) << i;
        p.Failed("DEMO", t);
    }
    // The third failure starts the first wait, counted from the time of that failure.
    EXPECT_EQ(p.WaitLeft("DEMO", t), 10);
    EXPECT_EQ(p.WaitLeft("DEMO", t + 9), 1);
    EXPECT_EQ(p.WaitLeft("DEMO", t + 10), 0);
    // Another handle is not held back by this one's failures.
    EXPECT_EQ(p.WaitLeft("OTHER", t), 0);
    // The fourth failure comes as the first wait ends, and its 30 seconds run from there to t +
    // 40.
    p.Failed("DEMO", t + 10);
    EXPECT_EQ(p.WaitLeft("DEMO", t + 10), 30);
    EXPECT_EQ(p.WaitLeft("DEMO", t + 39), 1);
    EXPECT_EQ(p.WaitLeft("DEMO", t + 40), 0);
    // A fifth failure does not lengthen the step: 30 seconds from t + 40 leave 29 at t + 41.
    p.Failed("DEMO", t + 40);
    EXPECT_EQ(p.WaitLeft("DEMO", t + 41), 29);
    // A clock set back never makes the wait longer than its step.
    EXPECT_EQ(p.WaitLeft("DEMO", t), 30);
    // A success drops the wait at once, at a moment when 29 seconds were still left.
    p.Succeeded("DEMO");
    EXPECT_EQ(p.WaitLeft("DEMO", t + 41), 0);
    // Three failures are needed to start a wait; with fewer, the zero after Clear would prove
    // nothing.
    p.Failed("X", t);
    p.Failed("X", t);
    p.Failed("X", t);
    p.Clear();
    EXPECT_EQ(p.WaitLeft("X", t), 0);
}

} // namespace
