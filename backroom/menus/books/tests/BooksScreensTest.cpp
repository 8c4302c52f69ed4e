// The books screens on the sprite tests' world with their real layouts: the
// shares by source, the game list's sort orders and pages, exactly which
// fields each clearing zeroes (the whole image compared), the game detail's
// times, the tournament books' list from the tournament table, and the cash
// settlement with its fees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BSM_BD_ExGameInfo.h"
#include "BSM_BD_Main.h"
#include "BSM_BD_Rallyvanta.h"
#include "BSM_CashSettlement.h"
#include "BooksControls.h"
#include "BooksMenu.h"
#include "DisplayControls.h"
#include "CDBTournament.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MoneyScreens.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "Security.h"
#include "ToolkitWorld.h"
#include "cabkit.h"
#include "kglob.h"

using namespace toolkit_test;

namespace {

// The world shared by the screen tests. The tournament record is deleted before each test, so
// credits counted by an earlier test cannot show up in the totals of the next.
class BooksScreens : public money_test::CategoryWorld {
protected:
    BooksScreens() : CategoryWorld("books") { }
    void SetUp() override
    {
        CategoryWorld::SetUp();
        MakeFolders(MachinePath("/var/orvel/rallyvanta/"));
        std::remove(MachinePath("/var/orvel/rallyvanta/ntnvram.dat").c_str());
    }
    // Sets the four fields of a game that these tests vary. The current credits are written raw,
    // so a caller can also set bits 12-15, which are not part of the count.
    static void Game(int g, uint8_t status, uint16_t current, uint32_t lifetime)
    {
        NVRAMData.Games[g].Status = status;
        NVRAMData.Games[g].CurrCredits = current;
        NVRAMData.Games[g].LifeCredits = lifetime;
    }
};

// The books display with the detail screen replaced by a record of the
// games it was asked for.
class Display : public BSM_BD_Main {
public:
    Display() : BSM_BD_Main(&KGlob, nullptr) { }
    std::vector<int> opened;

protected:
    void ShowGameDetail(int game) override { opened.push_back(game); }
};

TEST(BookShares, PercentOfTheTotalWithOneDecimalAndZeroForNoTotal)
{
    // One third rounds down to 33.3 and two thirds round up to 66.7. The four thousand million
    // case fits 32 bits only just: multiplied by 100 in that width it would overflow, so it checks
    // that the share is worked out in a wider type. A total of zero gives 0.0% and no division.
    const struct {
        uint32_t part, total;
        const char* text;
    } cases[] = {{0, 0, "0  <b>0.0%</b>"}, {7, 0, "7  <b>0.0%</b>"}, {50, 100, "50  <b>50.0%</b>"},
        {1, 3, "1  <b>33.3%</b>"}, {2, 3, "2  <b>66.7%</b>"}, {4000000000u, 4000000000u, "4000000000  <b>100.0%</b>"}};
    for (const auto& c : cases) {
        char text[64];
        BookPercentText(text, sizeof text, c.part, c.total);
        EXPECT_STREQ(c.text, text) << c.part << "/" << c.total;
    }
}

TEST_F(BooksScreens, OnlyEnabledGamesAreListedCountedAndSortedFirstMetFirst)
{
    // Games 0, 1 and 3 count, with status 2 or 3. Their current credits are 10 + 30 + 30 = 70 and
    // their lifetime credits 100 + 50 + 70 = 220. The large numbers of game 2 would show at once
    // if a switched off game got into either total.
    Game(0, 3, 0x3000 | 10, 100);
    Game(1, 2, 30, 50);
    Game(2, 0, 99, 999); // switched off by the operator
    Game(3, 3, 30, 70);
    Game(4, 1, 5, 5); // no status the books know
    OpenedMenu<Display> display;
    EXPECT_EQ(70u, display.AmusementCurrent()) << "bits 12-15 of the current credits are no credits";
    EXPECT_EQ(220u, display.AmusementLifetime());

    // Each touch of 4601 moves to the next sort mode, here 1, 2 and back to 0. Mode 1 sorts by
    // current credits, highest first: games 1 and 3 tie at 30 and keep their table order, then
    // game 0 with 10. Mode 2 sorts by lifetime credits: 100, 70, 50. Mode 0 is the plain table
    // order.
    const struct {
        int mode;
        std::vector<int> order;
    } sorts[] = {{1, {1, 3, 0}}, {2, {0, 3, 1}}, {0, {0, 1, 3}}};
    for (const auto& s : sorts) {
        Touch(display, LAYER_SUBSCREEN, 4601);
        ASSERT_EQ(s.mode, display.SortMode());
        for (size_t i = 0; i < s.order.size(); ++i)
            EXPECT_EQ(s.order[i], display.GetSortedGame(static_cast<int>(i))) << s.mode;
        EXPECT_EQ(-1, display.GetSortedGame(3)) << "the list ends after the enabled games";
    }
    // A place outside the table on either side answers NOT_A_GAME, whereas a place inside it but
    // past the last listed game answers -1.
    EXPECT_EQ(NOT_A_GAME, display.GetSortedGame(-1));
    EXPECT_EQ(NOT_A_GAME, display.GetSortedGame(BOOK_GAMES));

    // The loop above ended in mode 0, so the rows show games 0, 1 and 3. Rows have consecutive ids
    // from 4351, which makes 4354 the fourth row, with no game to open.
    Touch(display, LAYER_SUBSCREEN, 4352); // the second row: game 1
    Touch(display, LAYER_SUBSCREEN, 4354); // an empty row
    EXPECT_EQ(std::vector<int>({1}), display.opened);
}

TEST_F(BooksScreens, NextPageSkipsEmptyPagesBackToTheFirst)
{
    // Ten enabled games, numbers 0, 3, 6 up to 27. Nine of them fill page 0 and game 27 is left
    // alone on page 1, so the next page after that is page 0 again.
    for (int g = 0; g < 10; ++g) Game(g * 3, 3, 1, 1);
    OpenedMenu<Display> display;
    const int pages[] = {1, 0, 1};
    for (int p : pages) {
        Touch(display, LAYER_SUBSCREEN, 4600);
        EXPECT_EQ(p, display.Page());
    }
    // The page loop ends on page 1, so the first row has to be translated through the page to game
    // 27 and not to game 0.
    Touch(display, LAYER_SUBSCREEN, 4351); // the only row of page 1: game 27, a quiz game
    EXPECT_EQ(std::vector<int>({27}), display.opened);
}

// The image with every byte set, so that a cleared field shows.
void FillImage()
{
    auto* bytes = reinterpret_cast<uint8_t*>(&NVRAMData);
    // The bytes vary with their position, and the set lowest bit keeps each of them from being
    // zero. A field that is wrongly cleared, or wrongly left alone, therefore differs from the
    // expected image.
    for (size_t i = 0; i < sizeof NVRAMData; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3) | 1;
    // Set after the fill, so that the tournament option holds a plain 1 and not a byte of the
    // pattern.
    NVRAMData.Options[OptTournament] = 1;
}

// What the current clear zeroes; with lifetime, what the lifetime clear adds.
NVRAMImage Cleared(const NVRAMImage& before, bool lifetime)
{
    // Starts from a copy and zeroes field by field, so that whatever is not named here is expected
    // to keep its old bytes.
    NVRAMImage after = before;
    for (int g = 0; g < BOOK_GAMES; ++g) {
        std::memset(&after.Games[g].CurrStats, 0, sizeof(GameStats));
        // Only the low 12 bits are the count. Bits 12-15 must survive the clear: 0x300A becomes
        // 0x3000.
        after.Games[g].CurrCredits &= 0xF000;
        if (lifetime) {
            std::memset(&after.Games[g].LifeStats, 0, sizeof(GameStats));
            after.Games[g].LifeCredits = 0;
        }
    }
    after.FreePlayCreditsCurrent = after.AddedCreditsCurrent = after.CoinCreditsCurrent = 0;
    // The credits on the machine go with the current book, even when the lifetime book is kept.
    after.Credits = 0;
    after.OtherCreditsCurrent = after.ExtraBookCurrent = 0;
    std::memset(after.CatCreditsCurrentA, 0, sizeof after.CatCreditsCurrentA);
    std::memset(after.CatCreditsCurrentB, 0, sizeof after.CatCreditsCurrentB);
    std::memset(after.CoinCountCurrent, 0, sizeof after.CoinCountCurrent);
    after.JukeboxCreditsCurrent = 0;
    if (lifetime) {
        after.FreePlayCreditsLifetime = after.AddedCreditsLifetime = after.CoinCreditsLifetime = 0;
        after.OtherCreditsLifetime = after.ExtraBookLifetime = 0;
        std::memset(after.CatCreditsLifetimeA, 0, sizeof after.CatCreditsLifetimeA);
        std::memset(after.CatCreditsLifetimeB, 0, sizeof after.CatCreditsLifetimeB);
        std::memset(after.CoinCountLifetime, 0, sizeof after.CoinCountLifetime);
        after.JukeboxCreditsLifetime = 0;
    }
    return after;
}

TEST_F(BooksScreens, ClearZeroesTheCurrentBookAndTheLifetimeOnlyWhenArmedJustBefore)
{
    // 4199 arms the lifetime clear, 4602 clears, and 4601 is the sort button. Any run without
    // arming clears the current book only. A sort touch between arming and clearing disarms again,
    // and arming twice leaves it armed, so 4199 is not a toggle.
    const struct {
        std::vector<int> touches;
        bool lifetime;
    } runs[] = {{{4602}, false}, {{4199, 4602}, true}, {{4199, 4601, 4602}, false}, {{4199, 4199, 4602}, true}};
    for (const auto& run : runs) {
        FillImage();
        {
            // The record object lives only in this block, so it is gone before the display opens
            // and works with the same record.
            NT_SysSetup record;
            record.Reset(1);
            record.IncCurrentCredits(25);
            record.IncLifeTimeCredits(80);
        }
        // Taken before the display is opened, so the comparison also covers opening it and the
        // touches before the clear: neither a sort nor the arming may leave a trace in the image.
        const NVRAMImage before = NVRAMData;
        const NVRAMImage expected = Cleared(before, run.lifetime);
        OpenedMenu<Display> display;
        for (int id : run.touches) Touch(display, LAYER_SUBSCREEN, id);
        EXPECT_FALSE(display.LifetimeClearArmed()) << "the clear touch itself disarms";
        const auto* got = reinterpret_cast<const uint8_t*>(&NVRAMData);
        const auto* want = reinterpret_cast<const uint8_t*>(&expected);
        // Counts the differing bytes and keeps the position of the first: the count is zero only
        // when the first difference is met. The position in the message helps to find the field
        // concerned.
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < sizeof NVRAMData; ++i)
            if (got[i] != want[i] && differing++ == 0) first = i;
        EXPECT_EQ(0u, differing) << run.touches.size() << " touches; first difference at byte " << first;
        NT_SysSetup record;
        EXPECT_EQ(0u, record.CurrentCredits());
        // The 80 lifetime credits of the tournament record follow the same rule as the image and
        // are zeroed only by an armed clear.
        EXPECT_EQ(run.lifetime ? 0u : 80u, record.LifeTimeCredits());
        // Read from the display that is still open, so the clear must also have worked out its
        // totals again and not just changed the image.
        EXPECT_EQ(0u, display.AmusementCurrent()) << "the totals follow the cleared book";
    }
}

TEST_F(BooksScreens, ALockedBooksMenuLoadsNothingAndGoesBack)
{
    // The lock bit and a PIN are both set, so that opening the category has something to ask for.
    NVRAMData.SecurityLocks = SECURE_BOOKS;
    std::strcpy(NVRAMData.SecurityPIN, "1234");
    // No PIN dialog can be shown here: the lock stays shut.
    OpenedMenu<BooksMenu> menu(&KGlob, nullptr);
    EXPECT_TRUE(menu.IsExiting());
    EXPECT_EQ(MENU_MAIN, menu.GetNextMenu());
    // No item on the category layer shows that the layout was never loaded, and the exit to
    // MENU_MAIN shows that Run has nothing left to do.
    EXPECT_EQ(0, menu.CountItems(LAYER_CATEGORY));
}

TEST(GameDetail, TimesAsHoursMinutesAndSeconds)
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Without hours the same number gives
    // 00:02:05: the hour field stays at 00 and the full hour is dropped, not carried into the
    // minutes. 4095 is the largest 12-bit number, 1:08:15.
    const struct {
        unsigned seconds;
        bool hours;
        const char* text;
    } cases[] = {{3725, true, "01:02:05"}, {75, false, "00:01:15"}, {1023, false, "00:17:03"}, {0, true, "00:00:00"},
        {4095, true, "01:08:15"}, {3725, false, "00:02:05"}};
    for (const auto& c : cases) {
        char text[32];
        FormatGameTime(text, sizeof text, c.seconds, c.hours);
        EXPECT_STREQ(c.text, text) << c.seconds;
    }
}

TEST_F(BooksScreens, TheDetailOfAGameOutsideTheTableEndsAtOnce)
{
    // BOOK_GAMES is the first number past the table. The dialog must set its exit while opening
    // and load no items, since there is no game to show.
    OpenedMenu<BSM_BD_ExGameInfo> outside(&KGlob, BOOK_GAMES);
    EXPECT_TRUE(outside.IsExiting());
    EXPECT_EQ(0, outside.CountItems(LAYER_DIALOG));
    OpenedMenu<BSM_BD_ExGameInfo> inside(&KGlob, 5);
    EXPECT_FALSE(inside.IsExiting());
    // 9500 is the button that closes the detail, so the exit seen after it comes from the touch
    // and not from opening.
    Touch(inside, LAYER_DIALOG, 9500);
    EXPECT_TRUE(inside.IsExiting());
}

// Makes a new tournament table with one record for each pair of status and name. Ids count up from
// 1 in the order given, so a later entry is a newer tournament, and the credits are 100 times the
// id, which lets a test tell from the amount which record it got.
void SeedTournaments(const std::vector<std::pair<long, std::string>>& tournaments)
{
    // The old table is deleted first, so that the second seeding within a test does not add to the
    // first.
    std::remove((MachinePath(machine::kTournamentDatabaseFolder) + "tourney.dbf").c_str());
    CDBTournament table;
    ASSERT_TRUE(table.Create());
    long id = 1;
    for (const auto& t : tournaments) {
        ASSERT_TRUE(table.New_Record());
        table.ID = static_cast<int32_t>(id);
        table.Status = static_cast<int32_t>(t.first);
        // The id is raised here, after it has been stored in the record, so id and credits of one
        // record belong together: id 3 has 300 credits.
        table.TotCredits = static_cast<int32_t>(100 * id++);
        std::snprintf(table.Name, sizeof table.Name, "%s", t.second.c_str());
        ASSERT_TRUE(table.Write_Record());
    }
}

TEST_F(BooksScreens, TournamentBooksListRunningThenEndedThenClosedNewestFirstUpToTwelve)
{
    MakeFolders(MachinePath(machine::kTournamentDatabaseFolder));
    // Four tournaments come first and get the ids 1 to 4, so the running ones R1 to R14 get 5 to
    // 18. R14 is the newest, with 1800 credits.
    std::vector<std::pair<long, std::string>> seeded = {{TOURN_STATUS_ENDED, "E1"}, {TOURN_STATUS_CLOSED, "C1"},
        {TOURN_STATUS_SCHEDULED, "S1"}, {TOURN_STATUS_ENDED, "E2"}};
    for (int i = 1; i <= 14; ++i) seeded.push_back({TOURN_STATUS_RUNNING, "R" + std::to_string(i)});
    SeedTournaments(seeded);
    {
        OpenedMenu<BSM_BD_Rallyvanta> books(&KGlob, nullptr);
        // Fourteen are running but the list holds twelve, so it goes from R14 down to R3 and has
        // no room for the ended and closed ones.
        ASSERT_EQ(12, books.Count());
        EXPECT_STREQ("R14", books.Name(0));
        EXPECT_EQ(1800u, books.Credits(0));
        EXPECT_STREQ("R3", books.Name(11));
    }
    // The first list has been closed by the end of its block before the table is replaced. This
    // seeding mixes the order on purpose: status comes first, then the newer id, so R2 stands
    // before R1 although E2 lies between them in the table. The deleted D1 is left out.
    SeedTournaments({{TOURN_STATUS_ENDED, "E1"}, {TOURN_STATUS_CLOSED, "C1"}, {TOURN_STATUS_RUNNING, "R1"},
        {TOURN_STATUS_ENDED, "E2"}, {TOURN_STATUS_DELETED, "D1"}, {TOURN_STATUS_RUNNING, "R2"}});
    OpenedMenu<BSM_BD_Rallyvanta> books(&KGlob, nullptr);
    const char* order[] = {"R2", "R1", "E2", "E1", "C1"};
    ASSERT_EQ(5, books.Count());
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(order[i], books.Name(i)) << i;
    // 4202 scrolls up and 4203 down, one entry at a time. Up at the top stays at 0. With five
    // entries the first shown goes no further than 4, so the second touch at the end changes
    // nothing, and one touch up then gives 3.
    const struct {
        int touch, first;
    } scrolls[] = {{4202, 0}, {4203, 1}, {4203, 2}, {4203, 3}, {4203, 4}, {4203, 4}, {4202, 3}};
    for (const auto& s : scrolls) {
        Touch(books, LAYER_SUBSCREEN, s.touch);
        EXPECT_EQ(s.first, books.FirstShown()) << s.touch;
    }
}

TEST_F(BooksScreens, WithoutATournamentTableTheListIsEmptyAndScrollingStaysAtTheTop)
{
    // With the table gone the list has to open empty, and a touch down must not move the first
    // entry shown below a list that has none.
    std::remove((MachinePath(machine::kTournamentDatabaseFolder) + "tourney.dbf").c_str());
    OpenedMenu<BSM_BD_Rallyvanta> books(&KGlob, nullptr);
    EXPECT_EQ(0, books.Count());
    Touch(books, LAYER_SUBSCREEN, 4203);
    EXPECT_EQ(0, books.FirstShown());
}

TEST_F(BooksScreens, SettlementSplitsTheRevenueAtThePercentagesLessTheFees)
{
    // Four games with 25 credits each make 100 credits, at 0.25 each 25.00. The location gets 40
    // percent of that, 10.00, and the operator the other 15.00.
    for (int g = 0; g < 4; ++g) Game(g, 3, 25, 0);
    Game(5, 0, 400, 0); // off: not in the revenue
    NVRAMData.ValueOfCredit = 0.25f;
    NVRAMData.AMOpPercent = 40;
    std::strcpy(NVRAMData.CurrencyFormat, "$%d");
    Settlement s = ComputeSettlement();
    EXPECT_FLOAT_EQ(25.0f, s.amusementRevenue);
    EXPECT_FLOAT_EQ(10.0f, s.amusementShare);
    EXPECT_FLOAT_EQ(10.0f, s.toLocation);
    EXPECT_FLOAT_EQ(15.0f, s.toOperator);

    NVRAMData.Options[OptTournament] = 1;
    {
        NT_SysSetup record;
        record.IncCurrentCredits(40);
    }
    // With tournaments on, the 40 credits of the record add 10.00. The percentage of 250 is held
    // at 100, so all of it is the location's share.
    NVRAMData.RVOpPercent = 250; // damaged: taken as 100
    // A fee counts as switched on with all 32 bits set. The fee of 3.00 moves from the location to
    // the operator: 10 + 10 - 3 = 17 and 15 + 0 + 3 = 18, which together are still the 35.00
    // taken.
    NVRAMData.FeeEnabled[2] = 0xFFFFFFFFu;
    NVRAMData.OperatorFeeValue[2] = 3.0f;
    s = ComputeSettlement();
    EXPECT_FLOAT_EQ(10.0f, s.tournamentRevenue);
    EXPECT_FLOAT_EQ(10.0f, s.tournamentShare);
    EXPECT_FLOAT_EQ(3.0f, s.fees);
    EXPECT_FLOAT_EQ(17.0f, s.toLocation);
    EXPECT_FLOAT_EQ(18.0f, s.toOperator);
}

TEST_F(BooksScreens, MoneyIsPrintedWithTwoDecimalsInAValidatedFormat)
{
    // A format is used only if it has exactly one %d and no other conversion; %% is allowed and
    // prints one percent sign. The others, with %s, with two numbers or with none, fall back to
    // the dollar format, so a damaged setting is never passed on to the printing. The minus sign
    // goes before the whole format, ahead of the currency sign.
    const struct {
        const char* format;
        float amount;
        bool negative;
        const char* text;
    } cases[] = {{"$%d", 25.0f, false, "$25.00"}, {"&#36;%d", 10.0f, true, "-&#36;10.00"},
        {"%dFr", 0.5f, false, "0.50Fr"}, {"%s%d", 1.0f, false, "$1.00"}, {"%d%d", 1.0f, false, "$1.00"},
        {"nothing", 2.0f, false, "$2.00"}, {"100%% %d", 2.0f, false, "100% 2.00"}};
    for (const auto& c : cases) {
        std::memset(NVRAMData.CurrencyFormat, 0, sizeof NVRAMData.CurrencyFormat);
        std::strcpy(NVRAMData.CurrencyFormat, c.format);
        char text[128];
        MoneyText(text, sizeof text, c.amount, c.negative);
        EXPECT_STREQ(c.text, text) << c.format;
    }
    // Fills the field to its last byte, so there is no terminating zero in it. The reader has to
    // stop at the field's size and use the fallback.
    std::memset(NVRAMData.CurrencyFormat, 'x', sizeof NVRAMData.CurrencyFormat);
    char text[128];
    MoneyText(text, sizeof text, 1.0f);
    EXPECT_STREQ("$1.00", text) << "a format without its end";
}

// The fees screen with the amount dialog answered by the test.
class Fees : public BSM_CS_Fees {
public:
    Fees() : BSM_CS_Fees(&KGlob, nullptr) { }
    double answer = 12.5;

protected:
    double AskAmount() override { return answer; }
};

TEST_F(BooksScreens, FeesArePagedByFourAndTheContentFeeIsNotEntered)
{
    // Five fees that are not next to each other: the rows count enabled fees only, so page 0 shows
    // 0, 1, 5 and 7, and page 1 shows 9 alone.
    for (int f : {0, 1, 5, 7, 9}) NVRAMData.FeeEnabled[f] = 0xFFFFFFFFu;
    OpenedMenu<Fees> fees;
    const int firstPage[] = {0, 1, 5, 7};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(firstPage[r], fees.GetOperatorFeeIndex(r)) << r;
    // Row ids are ten apart, so 4112 is the second row and 4122 the third. Both touches would get
    // the same answer of 12.5 from the dialog, so the zero left in fee 1 shows that its touch
    // stored nothing.
    Touch(fees, LAYER_SUBSCREEN, 4112); // fee 1: computed, not entered
    Touch(fees, LAYER_SUBSCREEN, 4122); // fee 5
    EXPECT_FLOAT_EQ(0.0f, NVRAMData.OperatorFeeValue[1]);
    EXPECT_FLOAT_EQ(12.5f, NVRAMData.OperatorFeeValue[5]);
    // 4201 goes forward and 4200 back. With two pages both wrap round: forward from page 1 and
    // back from page 1 end at page 0, and back from page 0 ends at page 1.
    const struct {
        int touch, page, firstFee;
    } pages[] = {{4201, 1, 9}, {4201, 0, 0}, {4200, 1, 9}, {4200, 0, 0}};
    for (const auto& p : pages) {
        Touch(fees, LAYER_SUBSCREEN, p.touch);
        EXPECT_EQ(p.page, fees.Page()) << p.touch;
        EXPECT_EQ(p.firstFee, fees.GetOperatorFeeIndex(0));
    }
    Touch(fees, LAYER_SUBSCREEN, 4201);
    EXPECT_EQ(-1, fees.GetOperatorFeeIndex(1)) << "five fees: no sixth";
}

TEST_F(BooksScreens, SwitchingAFeeOffAndOnResetsItsAmount)
{
    // The amount of 7 is left over from a time when the fee was on. Switching the fee on must not
    // bring it back.
    NVRAMData.FeeEnabled[8] = 0;
    NVRAMData.OperatorFeeValue[8] = 7.0f;
    OpenedMenu<BSM_CS_SelectFees> select(&KGlob);
    Touch(select, LAYER_DIALOG, 9502); // page 1: fees 6..10
    Touch(select, LAYER_DIALOG, 9422); // row 2: fee 8
    EXPECT_EQ(0xFFFFFFFFu, NVRAMData.FeeEnabled[8]);
    EXPECT_FLOAT_EQ(0.0f, NVRAMData.OperatorFeeValue[8]);
    // A new amount is set while the fee is on, so that the zero checked after the next touch comes
    // from switching off.
    NVRAMData.OperatorFeeValue[8] = 4.0f;
    Touch(select, LAYER_DIALOG, 9422);
    EXPECT_EQ(0u, NVRAMData.FeeEnabled[8]);
    EXPECT_FLOAT_EQ(0.0f, NVRAMData.OperatorFeeValue[8]);
    // The dialog shows six fees a page, so row 5 of page 1 is 6 + 5 = 11, one past the last fee,
    // 10. The touch must write nothing.
    Touch(select, LAYER_DIALOG, 9452); // row 5 of page 1 would be fee 11: none
    for (uint32_t f : NVRAMData.FeeEnabled) EXPECT_EQ(0u, f);
    Touch(select, LAYER_DIALOG, 9501);
    EXPECT_TRUE(select.IsExiting());
}

// The coin area names a quiz game's question categories while its detail
// is open, through the machine's own phrase table: names in each language,
// never the keys they are looked up by.
class QuizLabels : public BSM_BD_Main {
public:
    QuizLabels() : BSM_BD_Main(&KGlob, nullptr) { }
    std::vector<std::string> labels;

protected:
    // Called at the point where the detail would open, which is when the coin rows carry the
    // category names. They are read here because they belong to the open detail only.
    void ShowGameDetail(int) override
    {
        using BooksDisplayMain::FIRST_COIN_ROW;
        // A row takes three ids, hence the step of 3 over six rows. An item that is missing or is
        // not a text gives a question mark, so the list always has six entries to compare.
        for (int id = FIRST_COIN_ROW; id < FIRST_COIN_ROW + 3 * 6; id += 3) {
            _LayoutItem* item = GetItem(LAYER_SUBSCREEN, id);
            auto* text = item ? dynamic_cast<TTFText*>(item->control) : nullptr;
            labels.push_back(text ? text->GetText() : "?");
        }
    }
};

TEST_F(BooksScreens, AQuizGamesCategoriesAreNamedInTheLanguage)
{
    ASSERT_NE(MachineRoot(), "") << "the table would go to the host's own folders";
    // The tool is run as a program of its own and learns the test's folder from KORBA_ROOT;
    // without it the phrase table would not be made where this test reads it.
    const std::string cmd = "KORBA_ROOT='" + MachineRoot() + "' '" MAKE_COREDATA "' >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    Game(3, 3, 1, 1);
    const struct {
        uint32_t language;
        std::vector<std::string> labels;
    } cases[] = {
        {1, {"ART", "HISTORY", "SPORT", "SCIENCE", "FILM", "GEOGRAPHY"}},
        {2, {"KUNST", "GESCHICHTE", "SPORT", "WISSENSCHAFT", "FILM", "GEOGRAPHIE"}},
        {8, {"ART", "HISTOIRE", "SPORT", "SCIENCE", "CINEMA", "GEOGRAPHIE"}},
    };
    for (const auto& c : cases) {
        // The language is set both in the image and in the phrase system, and before the display
        // opens. Each language gets a new display, so no label can be left from the one before.
        NVRAMData.CurrentLanguage = c.language;
        KGlob.Phrases.SetupTransSys("korba", 2, c.language);
        OpenedMenu<QuizLabels> display;
        Touch(display, LAYER_SUBSCREEN, 4351); // the only row: game 3, a quiz game
        EXPECT_EQ(c.labels, display.labels) << "language " << c.language;
    }
    // The phrase system is global and outlives the test, so it is released for the tests that
    // follow.
    KGlob.Phrases.ReleaseTransSys();
}

} // namespace
