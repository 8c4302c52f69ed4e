// Category lists, game status bytes, prices and the adult-category window.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "Categories.h"
#include "CoreMachine.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

// The fixed default table, restated: per category the games in order, and
// the games that are only made eligible.
struct CategoryRow {
    int category;
    // Order counts: the tests compare it slot by slot with the list built.
    std::vector<int> defaults;
    std::vector<int> eligibleOnly;
};

// Only category 6 depends on the edition. With dunro, game 82 is a default and 74 is merely
// eligible; otherwise 74 takes that place and 82 is in neither list. Categories 9 and 10 have no
// row because they must stay empty.
std::vector<CategoryRow> FixedTable(bool dunro)
{
    return {
        {4, {36, 34, 85, 84, 93}, {}},
        {1, {6, 10, 25, 16, 71, 0, 1, 63, 13, 88, 100, 87, 91, 72, 56, 48, 57}, {62, 19, 2, 35, 47}},
        {3, {29, 59, 43, 70, 51, 64, 81, 66, 61, 92, 14, 65, 50, 32, 54, 37}, {46, 8, 5}},
        {6, {77, 60, 9, 79, 75, 73, 76, 80, dunro ? 82 : 74, 78}, dunro ? std::vector<int>{74} : std::vector<int>{}},
        {2, {3, 18, 58, 55, 11, 33, 67, 86, 98, 97, 89, 99, 41}, {}},
        {0, {20, 30, 15, 28, 31, 38, 39, 40, 42, 7, 98, 97, 4, 17}, {}},
        {11, {69, 83, 52, 53}, {}},
        {8, {6, 29, 10, 25, 22, 14, 23, 15, 31, 28, 38, 39, 30, 13, 33, 12}, {16, 0, 1, 56, 57, 62, 48, 50}},
        {5, {88, 100, 89, 99, 98, 97, 86, 92, 87, 91, 72, 68, 84, 85, 94, 95, 96, 93, 90}, {}},
        {7, {96, 93, 95, 94, 12, 44, 22, 49, 21, 68, 45, 23}, {}},
    };
}

// Empty slots are skipped wherever they are, so a comparison checks the games and their order but
// not whether the slots are packed without gaps.
std::vector<int> List(const uint8_t* slots)
{
    std::vector<int> games;
    for (int s = 0; s < CATEGORY_SLOTS; s++)
        if (slots[s] != EMPTY_SLOT) games.push_back(slots[s]);
    return games;
}

// Tests fill the table first and then switch off what they look at. Calling LoadFullTable again
// restores the status and player counts of games 0 to 100 but leaves DefaultFlag as it was.
class CategoriesTest : public CoreMachine {
protected:
    // 101 playable games (1 player, 2 linked machines), all enabled.
    void LoadFullTable()
    {
        KGlob.GameCount = 101;
        for (int g = 0; g < 101; g++) {
            KGlob.Games[g].MaxPlayers = 1;
            KGlob.Games[g].LinkPlayers = 2;
            NVRAMData.Games[g].Status = 3;
        }
    }
};

TEST_F(CategoriesTest, DefaultListsFollowTheFixedTableForBothEditions)
{
    // The second pass also shows that the lists are rebuilt: game 82, a default in the first, must
    // be gone from category 6.
    for (bool dunro : {true, false}) {
        SCOPED_TRACE(dunro ? "Dunro" : "Zolt");
        WriteFactory(dunro ? "edition = dunro\n" : "edition = zolt\n");
        LoadFullTable();
        Menu_InitCatDefaults();
        for (const CategoryRow& row : FixedTable(dunro)) {
            SCOPED_TRACE(row.category);
            EXPECT_EQ(List(KGlob.CategoryDefaults[row.category]), row.defaults);
            // The eligible list must start with the defaults in their order, followed by the games
            // that are only eligible.
            std::vector<int> eligible = row.defaults;
            eligible.insert(eligible.end(), row.eligibleOnly.begin(), row.eligibleOnly.end());
            EXPECT_EQ(List(KGlob.CategoryEligible[row.category]), eligible);
        }
        for (int c : {9, 10}) {
            EXPECT_TRUE(List(KGlob.CategoryDefaults[c]).empty());
            EXPECT_TRUE(List(KGlob.CategoryEligible[c]).empty());
        }
        // The lists kept in the settings image must equal the defaults, without the games that are
        // only eligible.
        Menu_InitCategories();
        for (const CategoryRow& row : FixedTable(dunro))
            EXPECT_EQ(List(NVRAMData.Categories[row.category]), row.defaults);
    }
}

TEST_F(CategoriesTest, EligibilityFollowsStatusAndPlayerCounts)
{
    LoadFullTable();
    NVRAMData.Games[36].Status = 0; // disabled: in neither list
    KGlob.Games[34].MaxPlayers = 0; // neither local nor linked play
    KGlob.Games[34].LinkPlayers = 0;
    KGlob.Games[10].LinkPlayers = 0; // no linked play: out of category 8 only
    KGlob.Games[88].DefaultFlag = 1; // (already a default entry)
    KGlob.Games[62].DefaultFlag = 1; // eligible-only entry promoted
    Menu_InitCatDefaults();
    // Games 36 and 34 drop out of both lists for different reasons, and the rest keep their order.
    EXPECT_EQ(List(KGlob.CategoryDefaults[4]), (std::vector<int>{85, 84, 93}));
    EXPECT_EQ(List(KGlob.CategoryEligible[4]), (std::vector<int>{85, 84, 93}));
    std::vector<int> linked = List(KGlob.CategoryDefaults[8]);
    EXPECT_EQ(std::count(linked.begin(), linked.end(), 10), 0);
    std::vector<int> cards = List(KGlob.CategoryDefaults[1]);
    EXPECT_EQ(cards.front(), 6);
    // Game 10 keeps its second place here, so losing linked play affects only the linked category.
    EXPECT_EQ(cards[1], 10);
    EXPECT_EQ(cards.back(), 62); // its flag puts it into the default list too
}

// With every default entry of a category switched off, the eligible list
// still holds every eligible entry, and only those.
TEST_F(CategoriesTest, EligibleListIsWholeWhenEveryDefaultIsOff)
{
    LoadFullTable();
    for (int g : {6, 10, 25, 16, 71, 0, 1, 63, 13, 88, 100, 87, 91, 72, 56, 48, 57}) NVRAMData.Games[g].Status = 0;
    Menu_InitCatDefaults();
    EXPECT_TRUE(List(KGlob.CategoryDefaults[1]).empty());
    EXPECT_EQ(List(KGlob.CategoryEligible[1]), (std::vector<int>{62, 19, 2, 35, 47}));

    // The first half switched off 0, 1, 48, 56 and 57, which category 8 needs as eligible games,
    // so the table is filled again.
    LoadFullTable();
    for (int g : {6, 29, 10, 25, 22, 14, 23, 15, 31, 28, 38, 39, 30, 13, 33, 12}) NVRAMData.Games[g].Status = 0;
    KGlob.Games[50].LinkPlayers = 0; // the last entry cannot be played linked
    KGlob.Games[0].LinkPlayers = 0;
    Menu_InitCatDefaults();
    EXPECT_TRUE(List(KGlob.CategoryDefaults[8]).empty());
    EXPECT_EQ(List(KGlob.CategoryEligible[8]), (std::vector<int>{16, 1, 56, 57, 62, 48}));
}

TEST_F(CategoriesTest, StatusBytesFollowPlacementAndGame101IsNeverOn)
{
    // A count of 110 puts games 101 and 105 inside the loaded table and game 120 outside it.
    KGlob.GameCount = 110;
    memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
    // Either of the two low bits in the old status means enabled. An enabled game ends at 3 when a
    // visible category lists it and at 2 when none does; a disabled one ends at 0. Other bits are
    // dropped, so 0x41 in no list becomes 2.
    const struct {
        int game;
        uint8_t before;
        int category; // -1: in no list
        uint8_t after;
    } cases[] = {
        {1, 2, 0, 3}, // enabled and shown
        {2, 3, 9, 2}, // only in a hidden category
        {3, 3, 10, 2},
        {4, 0, 0, 0},    // disabled stays off even when listed
        {5, 0x80, 1, 0}, // bit 7 alone does not enable
        {6, 0x41, -1, 2},
        {101, 3, 0, 0},
        {105, 1, 11, 3},
    };
    // The slot number runs on across categories, so most games sit behind empty slots. Game 105 is
    // in slot 6 of category 11 with nothing before it, and is found only if the search does not
    // stop at the first empty slot.
    int slot = 0;
    for (const auto& c : cases) {
        NVRAMData.Games[c.game].Status = c.before;
        if (c.category >= 0) NVRAMData.Categories[c.category][slot++] = static_cast<uint8_t>(c.game);
    }
    NVRAMData.Categories[2][0] = 200; // out of the table: ignored
    NVRAMData.Games[120].Status = 7;  // not loaded: left alone
    SetActiveFlags();
    for (const auto& c : cases) EXPECT_EQ(NVRAMData.Games[c.game].Status, c.after) << "game " << c.game;
    EXPECT_EQ(NVRAMData.Games[120].Status, 7);
}

TEST_F(CategoriesTest, LinkOnlyGamesShowOnlyWithTwoLinkedMachines)
{
    KGlob.GameCount = 30;
    // No local players but linked play makes 23 a link-only game; 22 can be played both ways and
    // must show whatever the number of units.
    KGlob.Games[23].MaxPlayers = 0;
    KGlob.Games[23].LinkPlayers = 4;
    KGlob.Games[22].MaxPlayers = 2;
    KGlob.Games[22].LinkPlayers = 2;
    memset(NVRAMData.Categories, EMPTY_SLOT, sizeof NVRAMData.Categories);
    NVRAMData.Categories[7][0] = 22;
    NVRAMData.Categories[7][1] = 23;
    // Game 22 is playable throughout, so category 9 coming out empty is due to the category and
    // not to the game.
    NVRAMData.Categories[9][0] = 22;
    for (uint8_t units : {0, 1, 2}) {
        KGlob.LinkedUnits = units;
        Menu_LoadGameList();
        EXPECT_EQ(List(KGlob.CategoryGames[7]), units < 2 ? std::vector<int>{22} : (std::vector<int>{22, 23}));
        EXPECT_TRUE(List(KGlob.CategoryGames[9]).empty());
    }
    EXPECT_TRUE(LinkOnlyGame(23));
    EXPECT_FALSE(LinkOnlyGame(22));
}

// The start hour is inside the window and the end hour outside. A start later than the end runs
// over midnight: 22 to 6 is open at 23 and at 5 but closed at 6. Equal hours give a window that
// never opens.
TEST_F(CategoriesTest, AdultWindowByLocalHour)
{
    const struct {
        int start, end, hour;
        bool open;
    } cases[] = {
        {22, 6, 23, true},
        {22, 6, 5, true},
        {22, 6, 6, false},
        {22, 6, 12, false},
        {22, 6, 22, true},
        {8, 8, 8, false},
        {8, 8, 0, false},
        {8, 17, 8, true},
        {8, 17, 16, true},
        {8, 17, 17, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdultWindowOpen(c.hour, c.start, c.end), c.open) << c.start << "-" << c.end << " at " << c.hour;
}

TEST_F(CategoriesTest, AdultOptionDrivesTheEroticFlag)
{
    NVRAMData.Options[OptEroticGames] = 1;
    CheckSexDependencies();
    EXPECT_EQ(SexCanBeOn, 1);
    EXPECT_FALSE(CheckSexTimer()); // only the timed setting has a window
    NVRAMData.Options[OptEroticGames] = 0;
    CheckSexDependencies();
    EXPECT_EQ(SexCanBeOn, 0);

    // The window is set around the present local hour, so the test holds at any time of day. The
    // remainder by 24 carries it over midnight: at 23 the first window is 23 to 1, which is open,
    // and the second is 0 to 2, which is not.
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    NVRAMData.Options[OptEroticGames] = 2;
    NVRAMData.EroticStartHour = static_cast<uint16_t>(local.tm_hour);
    NVRAMData.EroticEndHour = static_cast<uint16_t>((local.tm_hour + 2) % 24);
    // The result tells whether the flag changed, not whether it is on: it is true here because the
    // flag was 0, and true again below when the flag goes back to 0.
    EXPECT_TRUE(CheckSexTimer());
    EXPECT_EQ(SexCanBeOn, 1);
    EXPECT_FALSE(CheckSexTimer()); // no change the second time
    NVRAMData.EroticStartHour = static_cast<uint16_t>((local.tm_hour + 1) % 24);
    NVRAMData.EroticEndHour = static_cast<uint16_t>((local.tm_hour + 3) % 24);
    EXPECT_TRUE(CheckSexTimer());
    EXPECT_EQ(SexCanBeOn, 0);
}

TEST_F(CategoriesTest, PricesNamesAndPlayCounts)
{
    KGlob.GameCount = 3;
    strcpy(KGlob.Games[1].ArtName, "solit");
    // The high bits of the stored price must not reach the game table: 0xA7 arrives as 7.
    NVRAMData.Games[1].Price = 0xA7;
    NVRAMData.Games[5].Price = 0x03; // not loaded
    ApplyPriceInfo();
    EXPECT_EQ(KGlob.Games[1].Price, 7);
    EXPECT_EQ(KGlob.Games[5].Price, 0);

    char buffer[32];
    EXPECT_STREQ(ActNameStringForGame(1, buffer), "solit");
    EXPECT_STREQ(ActNameStringForGame(1, nullptr), "solit");
    // With three games loaded, 3 is the first number out of range.
    EXPECT_STREQ(ActNameStringForGame(3, buffer), "BADGNUM");
    EXPECT_STREQ(ActNameStringForGame(3, nullptr), "BADGNUM");

    GMenu& m = NVRAMData.Games[2];
    const uint16_t current[4] = {5, 4, 3, 2};
    const uint16_t life[4] = {50, 40, 30, 20};
    memcpy(m.CurrStats.PlayerPlays, current, sizeof current);
    memcpy(m.LifeStats.PlayerPlays, life, sizeof life);
    m.CurrStats.LinkPlays = 6;
    m.LifeStats.LinkPlays = 60;
    // Each play counts once per player: 5 * 1 + 4 * 2 + 3 * 3 + 2 * 4 = 30. Bit 1 selects the
    // current counts and bit 2 the lifetime ones, which are ten times as large here.
    EXPECT_EQ(TotalPlays(2, 1), 5u + 8 + 9 + 8);
    EXPECT_EQ(TotalPlays(2, 2), 300u);
    // Bits 4 and 8 add the current and lifetime linked plays, not multiplied by players: 30 + 6 =
    // 36 and 300 + 60 = 360. Bit 8 alone gives just the 60.
    EXPECT_EQ(TotalPlays(2, 1 | 4), 36u);
    EXPECT_EQ(TotalPlays(2, 2 | 8), 360u);
    EXPECT_EQ(TotalPlays(2, 8), 60u);
}

} // namespace
