/*
 * Shows the books page: credits by source, a paged and sortable list of games, and an area that
 * shows coin counts or a quiz game's categories. On the create command it counts the totals, lists
 * the available games, sorts two copies of that list and then draws everything. The sort mode
 * picks which of the three tables GetSortedGame reads, and the page number turns a touched row
 * into an index in it. Clearing goes through ClearBooks, after which totals, sorted tables and
 * texts have to be made again, since they hold results of the old counts.
 */
#include "BSM_BD_Main.h"
#include "BooksControls.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "BSM_BD_ExGameInfo.h"
#include "BooksMenu.h"
#include "DownloadableContent.h"
#include "NTRunning.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "cabkit.h"
#include "kglob.h"
#include "langtran.h"

namespace {

using namespace BooksDisplayMain;
constexpr int COIN_ROWS = 6;

constexpr int TEXT_LEFT = 2;
constexpr int TEXT_CENTRE = 4;
constexpr int TEXT_RIGHT = 8;
// The sort button's wordings at the size its layout gives it and its
// neighbours: at the toolkit's default size the longest is only shrunk to
// fit, its letters to its face's very edge.
constexpr int SORT_CAPTION_POINTS = 14;

// The content games whose credits are a source of their own.
const int CONTENT_GAMES[] = {69, 83, 52, 53};
// The quiz games: their rows switch the coin area to their categories.
bool IsQuizGame(int game)
{
    return game == 3 || game == 27 || game == 33;
}
// The rows show these categories; the fifth counts only in the totals.
const int SHOWN_CATEGORIES[COIN_ROWS] = {0, 1, 2, 3, 5, 6};

// The count is the low 12 bits of the field, 4095 at most; the upper four bits hold something
// else, which ClearBooks keeps. A field of 0x3005 reads as 5 credits and is 0x3000 after clearing.
uint32_t CurrentCredits(int game)
{
    return NVRAMData.Games[game].CurrCredits & 0xFFF;
}

uint32_t LifetimeCredits(int game)
{
    return NVRAMData.Games[game].LifeCredits;
}

uint32_t TournamentCurrent()
{
    NT_SysSetup record;
    return record.CurrentCredits();
}

uint32_t TournamentLifetime()
{
    NT_SysSetup record;
    return record.LifeTimeCredits();
}

// A coin count of the image as a whole number; a damaged value (negative,
// not a number, too large) is shown at the nearest end of the range.
long CoinCount(float value)
{
    // Written as a negated test because a comparison with not-a-number is false: such a value
    // lands here with the zeros and negatives instead of reaching the cast.
    if (!(value > 0.0f)) return 0;
    // INT_MAX rounds up to 2147483648 as a float, so whatever passes this test is below that and
    // fits a long, even one of 32 bits.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<long>(value);
}

void PrintUnsigned(char* out, size_t size, uint32_t value)
{
    std::snprintf(out, size, "%u", value);
}

} // namespace

// Writes the count and its share in bold, for example 25 of 200 as 25 and 12.5%. An empty book has
// a total of 0 and gives 0.0% instead of a division by zero. The product is formed as a double, so
// a large count times 100 does not overflow 32 bits.
void BookPercentText(char* out, size_t size, uint32_t part, uint32_t total)
{
    const double percent = total == 0 ? 0.0 : static_cast<double>(part) * 100.0 / static_cast<double>(total);
    std::snprintf(out, size, "%u  <b>%.1f%%</b>", part, percent);
}

bool IsBookGame(int game)
{
    // The range is tested before the status is read, so callers may pass the -1 of an unused table
    // slot straight in.
    if (game < 0 || game >= BOOK_GAMES) return false;
    const uint8_t status = NVRAMData.Games[game].Status;
    return status == 3 || status == 2;
}

// The current books are cleared on each call; the flag adds the lifetime books to them. Game
// status is left alone, so the list of available games stays valid, but tables sorted by credits
// and summed totals do not.
void ClearBooks(bool lifetime)
{
    DownloadableContent* ddc = KGlob.DDC;
    if (lifetime) {
        for (int g = 0; g < BOOK_GAMES; ++g) {
            GMenu& game = NVRAMData.Games[g];
            std::memset(&game.LifeStats, 0, sizeof game.LifeStats);
            game.LifeCredits = 0;
            if (ddc && ddc->IsDDCGame(static_cast<unsigned char>(g)))
                ddc->ClearLifePlays(static_cast<unsigned char>(g));
        }
        NVRAMData.FreePlayCreditsLifetime = 0;
        NVRAMData.AddedCreditsLifetime = 0;
        NVRAMData.CoinCreditsLifetime = 0;
        NVRAMData.OtherCreditsLifetime = 0;
        NVRAMData.ExtraBookLifetime = 0;
        std::memset(NVRAMData.CatCreditsLifetimeA, 0, sizeof NVRAMData.CatCreditsLifetimeA);
        std::memset(NVRAMData.CatCreditsLifetimeB, 0, sizeof NVRAMData.CatCreditsLifetimeB);
        std::memset(NVRAMData.CoinCountLifetime, 0, sizeof NVRAMData.CoinCountLifetime);
        NVRAMData.JukeboxCreditsLifetime = 0;
        if (NTournSupported(1)) {
            NT_SysSetup record;
            record.ClrLifeTimeBook();
        }
    }
    for (int g = 0; g < BOOK_GAMES; ++g) {
        GMenu& game = NVRAMData.Games[g];
        std::memset(&game.CurrStats, 0, sizeof game.CurrStats);
        // Only the 12 count bits go to zero; a plain assignment of 0 would lose the upper four
        // bits as well.
        game.CurrCredits &= 0xF000;
        if (ddc && ddc->IsDDCGame(static_cast<unsigned char>(g))) ddc->ClearCurrPlays(static_cast<unsigned char>(g));
    }
    {
        // The board adds coin credits from its own thread: the counter and
        // the coin books are cleared under its credit lock.
        CabCreditsGuard guard;
        NVRAMData.FreePlayCreditsCurrent = 0;
        NVRAMData.AddedCreditsCurrent = 0;
        NVRAMData.CoinCreditsCurrent = 0;
        // The credit counter goes to zero along with the current books, also when the lifetime
        // books are kept.
        NVRAMData.Credits = 0;
        NVRAMData.OtherCreditsCurrent = 0;
        NVRAMData.ExtraBookCurrent = 0;
        std::memset(NVRAMData.CatCreditsCurrentA, 0, sizeof NVRAMData.CatCreditsCurrentA);
        std::memset(NVRAMData.CatCreditsCurrentB, 0, sizeof NVRAMData.CatCreditsCurrentB);
        std::memset(NVRAMData.CoinCountCurrent, 0, sizeof NVRAMData.CoinCountCurrent);
        NVRAMData.JukeboxCreditsCurrent = 0;
    }
    if (NTournSupported(1)) {
        NT_SysSetup record;
        record.ClrCurrentBook();
    }
    ClearPartialCredits();
}

BSM_BD_Main::BSM_BD_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
    // The value -1 marks an unused slot, so the three tables read as empty until the create
    // command has filled them.
    for (int i = 0; i < BOOK_GAMES; ++i) mAvailable[i] = mCurrentSorted[i] = mLifetimeSorted[i] = -1;
}

void BSM_BD_Main::Open()
{
    // Every touch on the page disarms the clearing of the lifetime books
    // but the arming one's own: the touches' rows pass on to the last row.
    auto passOn = [](auto f) {
        // Returning TK_FALSE lets the touch go on to the OnAnyClick row after its own work is
        // done.
        return [f](int ctrlId) {
            f(ctrlId);
            return TK_FALSE;
        };
    };
    // The order of the rows matters: the clear button's row reads mLifeClearArmed before the last
    // row resets it. Arming and then clearing wipes both books; arming, turning the page and then
    // clearing wipes only the current one.
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_CREATE, 0,
            [this] {
                // Each step needs the ones before it: the sorted tables start as copies of the
                // available table, and the texts divide by the totals and read the tables.
                EnableDisableButtons();
                RefreshTotalPlayCnt();
                CreateAvailableTable();
                CreateCurrentSortedTable();
                CreateLifetimeSortedTable();
                UpdateAllCredits();
            }),
        OnClick(LAYER_SUBSCREEN, FIRST_ROW_BUTTON, FIRST_ROW_BUTTON + BOOK_ROWS - 1,
            passOn([this](int ctrlId) { OpenGameRow(ctrlId - FIRST_ROW_BUTTON); })),
        OnClick(LAYER_SUBSCREEN, NEXT_PAGE, passOn([this](int) { NextPage(); })),
        OnClick(LAYER_SUBSCREEN, SORT_BUTTON, passOn([this](int) { DoNextSort(); })),
        OnClick(LAYER_SUBSCREEN, CLEAR_BUTTON, passOn([this](int) { ClearCurrent(); })),
        OnClick(LAYER_SUBSCREEN, TO_TOURNAMENT, passOn([this](int) { SetExit(TK_TRUE, BOOKS_TOURNAMENT); })),
        OnAnyClick(LAYER_SUBSCREEN, [this](int ctrlId) { mLifeClearArmed = ctrlId == LIFETIME_ARM ? -1 : 0; }),
    });
    MenuSystem::Open();
    if (!LoadBooksLayout(*this, LAYER_SUBSCREEN, BooksDisplayMain::LAYOUT)) SetExit(TK_TRUE, MENU_MAIN);
}

BSM_BD_Main::~BSM_BD_Main()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

// Turns a position in the whole list, counted across pages, into a game number under the present
// sort mode. It can return -1 for an unused slot, or NOT_A_GAME for a position outside the table,
// so callers have to test the result.
int BSM_BD_Main::GetSortedGame(int index) const
{
    if (index < 0 || index >= BOOK_GAMES) return NOT_A_GAME;
    if (mSortMode == 1) return mCurrentSorted[index];
    if (mSortMode == 2) return mLifetimeSorted[index];
    return mAvailable[index];
}

void BSM_BD_Main::ShowGameDetail(int game)
{
    ExGameInfo(mGlobals, game);
}

void BSM_BD_Main::EnableDisableButtons()
{
    ShowItem(LAYER_SUBSCREEN, TO_TOURNAMENT, NTournSupported(14) ? 0 : 1);
}

// Counts the same games that the list shows, those that pass IsBookGame, so the list's percentages
// add up to 100 apart from rounding.
void BSM_BD_Main::CountTotals(uint32_t& current, uint32_t& lifetime) const
{
    current = lifetime = 0;
    for (int g = 0; g < BOOK_GAMES; ++g) {
        if (!IsBookGame(g)) continue;
        current += CurrentCredits(g);
        lifetime += LifetimeCredits(g);
    }
}

void BSM_BD_Main::RefreshTotalPlayCnt()
{
    CountTotals(mAmusementCurrent, mAmusementLifetime);
}

// Packs the available games to the front in order of number and fills the rest with -1. If only
// games 2, 5 and 9 are available, the table is 2, 5, 9, -1 and so on. IsGamePageEmpty and NextPage
// build on there being no gaps.
void BSM_BD_Main::CreateAvailableTable()
{
    int n = 0;
    for (int g = 0; g < BOOK_GAMES; ++g)
        if (IsBookGame(g)) mAvailable[n++] = g;
    while (n < BOOK_GAMES) mAvailable[n++] = -1;
}

// Exchange sort, descending; of equal counts the one met first keeps its place.
void BSM_BD_Main::SortBy(int32_t* table, bool lifetime)
{
    // The size is taken from mAvailable because table is only a pointer here; it has to have room
    // for BOOK_GAMES entries.
    std::memcpy(table, mAvailable, sizeof mAvailable);
    auto credits = [lifetime](int game) { return lifetime ? LifetimeCredits(game) : CurrentCredits(game); };
    for (int i = 0; i < BOOK_GAMES - 1; ++i) {
        for (int j = i; j < BOOK_GAMES; ++j) {
            // Both entries are read again on each step, since a swap changes table[i]. Credits of
            // 5, 9, 7 become 9, 5, 7 in the first pass and 9, 7, 5 in the second.
            const int a = table[i], b = table[j];
            // Unused slots are passed over, so they stay at the end and their -1 never indexes the
            // credits.
            if (a < 0 || a >= BOOK_GAMES || b < 0 || b >= BOOK_GAMES) continue;
            if (credits(b) > credits(a)) {
                table[i] = b;
                table[j] = a;
            }
        }
    }
}

void BSM_BD_Main::CreateCurrentSortedTable()
{
    SortBy(mCurrentSorted, false);
}

void BSM_BD_Main::CreateLifetimeSortedTable()
{
    SortBy(mLifetimeSorted, true);
}

void BSM_BD_Main::UpdateAllCredits()
{
    UpdateAmusementCredits();
    UpdateRallyvantaCredits();
    UpdateMelovendraCredits();
    // This goes back to the first page, so the page the operator was on is not kept.
    UpdateGameCredits(0);
    // Mode 0 selects the coin counts; the game number is not read in that mode.
    UpdateCoinCredits(0, 3);
    UpdateCategoryCredits();
}

// A source's current and lifetime credits, each with its share of all the
// credits taken in that book: games, tournaments and jukebox.
void BSM_BD_Main::ShowSourceShares(int currentId, int lifetimeId, uint32_t current, uint32_t lifetime)
{
    char text[64];
    // Both books use the sum of the three sources as the whole. With 60 game, 30 tournament and 10
    // jukebox credits the games show 60.0%.
    BookPercentText(
        text, sizeof text, current, NVRAMData.JukeboxCreditsCurrent + TournamentCurrent() + mAmusementCurrent);
    SetItemText(LAYER_SUBSCREEN, currentId, text, TEXT_RIGHT);
    BookPercentText(
        text, sizeof text, lifetime, NVRAMData.JukeboxCreditsLifetime + TournamentLifetime() + mAmusementLifetime);
    SetItemText(LAYER_SUBSCREEN, lifetimeId, text, TEXT_RIGHT);
}

void BSM_BD_Main::UpdateAmusementCredits()
{
    ShowSourceShares(AMUSEMENT_CURRENT, AMUSEMENT_LIFETIME, mAmusementCurrent, mAmusementLifetime);
}

void BSM_BD_Main::UpdateRallyvantaCredits()
{
    // Without tournament support the heading and both values are hidden and no text is set for
    // them.
    if (!NTournSupported(0)) {
        for (int id : {TOURNAMENT_HEADING, TOURNAMENT_CURRENT, TOURNAMENT_LIFETIME}) ShowItem(LAYER_SUBSCREEN, id, 1);
        return;
    }
    ShowItem(LAYER_SUBSCREEN, TOURNAMENT_HEADING, 0);
    ShowSourceShares(TOURNAMENT_CURRENT, TOURNAMENT_LIFETIME, TournamentCurrent(), TournamentLifetime());
}

void BSM_BD_Main::UpdateMelovendraCredits()
{
    ShowSourceShares(
        JUKEBOX_CURRENT, JUKEBOX_LIFETIME, NVRAMData.JukeboxCreditsCurrent, NVRAMData.JukeboxCreditsLifetime);
}

void BSM_BD_Main::UpdateGameCredits(int page)
{
    // The page is stored before drawing because OpenGameRow and NextPage work from it; it has to
    // match the rows on the screen.
    mPage = page;
    char text[64];
    for (int r = 0; r < BOOK_ROWS; ++r) {
        const int game = GetSortedGame(page * BOOK_ROWS + r);
        const int first = FIRST_ROW_TEXT + 3 * r;
        // A row without a game has its three texts blanked, as the page before may have left some
        // there, and its button hidden. The status is tested again here, not taken from the table.
        if (!IsBookGame(game)) {
            for (int k = 0; k < 3; ++k) SetItemText(LAYER_SUBSCREEN, first + k, "", TEXT_LEFT);
            ShowItem(LAYER_SUBSCREEN, FIRST_ROW_BUTTON + r, 1);
            continue;
        }
        char title[sizeof KGlob.Games[0].Title + 1] = {};
        std::memcpy(title, KGlob.Games[game].Title, sizeof KGlob.Games[0].Title);
        SetItemText(LAYER_SUBSCREEN, first, title, TEXT_LEFT);
        // The share is of the games' credits alone, not of all sources as in ShowSourceShares.
        BookPercentText(text, sizeof text, CurrentCredits(game), mAmusementCurrent);
        SetItemText(LAYER_SUBSCREEN, first + 1, text, TEXT_RIGHT);
        BookPercentText(text, sizeof text, LifetimeCredits(game), mAmusementLifetime);
        SetItemText(LAYER_SUBSCREEN, first + 2, text, TEXT_RIGHT);
        ShowItem(LAYER_SUBSCREEN, FIRST_ROW_BUTTON + r, 0);
    }
}

void BSM_BD_Main::UpdateCoinCredits(int mode, int game)
{
    // Both views write into the same headings and rows, so each sets all of them; a text left out
    // would remain from the other view.
    if (mode == -1) {
        UpdateQuizmoraInfo(game);
        return;
    }
    SetItemText(LAYER_SUBSCREEN, COIN_HEADING_CURRENT, "Current\nValue", TEXT_CENTRE);
    SetItemText(LAYER_SUBSCREEN, COIN_HEADING_LIFETIME, "Lifetime\nValue", TEXT_CENTRE);
    char text[64];
    for (int r = 0; r < COIN_ROWS; ++r) {
        const int first = FIRST_COIN_ROW + 3 * r;
        // The label is one more than the index: the row for 3 coins shows entry 2 of both count
        // tables.
        std::snprintf(text, sizeof text, "%d Coins", r + 1);
        SetItemText(LAYER_SUBSCREEN, first, text, TEXT_LEFT);
        std::snprintf(text, sizeof text, "%ld", CoinCount(NVRAMData.CoinCountCurrent[r]));
        SetItemText(LAYER_SUBSCREEN, first + 1, text, TEXT_CENTRE);
        std::snprintf(text, sizeof text, "%ld", CoinCount(NVRAMData.CoinCountLifetime[r]));
        SetItemText(LAYER_SUBSCREEN, first + 2, text, TEXT_CENTRE);
    }
}

void BSM_BD_Main::UpdateQuizmoraInfo(int game)
{
    // Games 3 and 27 share one pair of tables; another number, in practice 33, reads the second
    // pair.
    const bool tableA = game == 3 || game == 27;
    const uint16_t* current = tableA ? NVRAMData.CatCreditsCurrentA : NVRAMData.CatCreditsCurrentB;
    const uint16_t* lifetime = tableA ? NVRAMData.CatCreditsLifetimeA : NVRAMData.CatCreditsLifetimeB;
    uint32_t totalCurrent = 0, totalLifetime = 0;
    // The total includes the category that has no row, so the shown shares can add up to less than
    // 100. With 10 credits in each of the first five categories and none elsewhere, four rows show
    // 20.0% and the fifth category's 20 is not seen.
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) {
        totalCurrent += current[c];
        totalLifetime += lifetime[c];
    }
    SetItemText(LAYER_SUBSCREEN, COIN_HEADING_CURRENT, "Current\nCredits", TEXT_CENTRE);
    SetItemText(LAYER_SUBSCREEN, COIN_HEADING_LIFETIME, "Lifetime\nCredits", TEXT_CENTRE);
    char text[64];
    for (int r = 0; r < COIN_ROWS; ++r) {
        const int category = SHOWN_CATEGORIES[r];
        const int first = FIRST_COIN_ROW + 3 * r;
        char phrase[16];
        std::snprintf(phrase, sizeof phrase, "CAT%d", category + 1);
        char translated[512] = {};
        // Without globals or a translation the phrase key itself, such as CAT6 for the fifth row,
        // becomes the label.
        if (!mGlobals || !mGlobals->Phrases.Trans(translated, phrase))
            std::snprintf(translated, sizeof translated, "%s", phrase);
        translated[sizeof translated - 1] = 0;
        char label[sizeof translated + 8];
        const char* amp = std::strchr(translated, '&');
        // The first ampersand is replaced by its markup entity, as these texts can carry tags.
        // That adds four characters, which fit in the eight spare bytes of label.
        if (amp)
            std::snprintf(label, sizeof label, "%.*s&amp;%s", static_cast<int>(amp - translated), translated, amp + 1);
        else
            std::snprintf(label, sizeof label, "%s", translated);
        SetItemText(LAYER_SUBSCREEN, first, label, TEXT_LEFT);
        BookPercentText(text, sizeof text, current[category], totalCurrent);
        SetItemText(LAYER_SUBSCREEN, first + 1, text, TEXT_CENTRE);
        BookPercentText(text, sizeof text, lifetime[category], totalLifetime);
        SetItemText(LAYER_SUBSCREEN, first + 2, text, TEXT_CENTRE);
    }
}

void BSM_BD_Main::UpdateCategoryCredits()
{
    uint32_t contentCurrent = 0, contentLifetime = 0;
    // These games are added whatever their status, unlike in CountTotals.
    for (int g : CONTENT_GAMES) {
        contentCurrent += CurrentCredits(g);
        contentLifetime += LifetimeCredits(g);
    }
    const uint32_t sources[5][2] = {{NVRAMData.CoinCreditsCurrent, NVRAMData.CoinCreditsLifetime},
        {contentCurrent, contentLifetime}, {NVRAMData.FreePlayCreditsCurrent, NVRAMData.FreePlayCreditsLifetime},
        {NVRAMData.AddedCreditsCurrent, NVRAMData.AddedCreditsLifetime},
        {NVRAMData.OtherCreditsCurrent, NVRAMData.OtherCreditsLifetime}};
    char text[32];
    for (int s = 0; s < 5; ++s) {
        // The ids go in steps of three per source, current first and lifetime next: the third
        // source uses FIRST_SOURCE + 6 and + 7.
        PrintUnsigned(text, sizeof text, sources[s][0]);
        SetItemText(LAYER_SUBSCREEN, FIRST_SOURCE + 3 * s, text, TEXT_CENTRE);
        PrintUnsigned(text, sizeof text, sources[s][1]);
        SetItemText(LAYER_SUBSCREEN, FIRST_SOURCE + 1 + 3 * s, text, TEXT_CENTRE);
    }
}

void BSM_BD_Main::DoNextSort()
{
    // Steps through 0, 1, 2 and back to 0. The tables are kept ready for each mode, so nothing is
    // sorted here. The list returns to its first page, as a position now stands for a different
    // game.
    mSortMode = (mSortMode + 1) % 3;
    static const char* const NAMES[3] = {"Unsorted", "Sorted By Current", "Sorted By Lifetime"};
    if (_LayoutItem* item = GetItem(LAYER_SUBSCREEN, SORT_BUTTON))
        if (auto* button = dynamic_cast<Button*>(item->control))
            button->SetText(const_cast<char*>(NAMES[mSortMode]), nullptr, SORT_CAPTION_POINTS, TEXT_WHITE);
    UpdateGameCredits(0);
}

// Looks only at the game numbers, not at their status, so a page counts as empty when its slots
// are unused or beyond the table.
bool BSM_BD_Main::IsGamePageEmpty(int page) const
{
    for (int r = 0; r < BOOK_ROWS; ++r) {
        const int game = GetSortedGame(page * BOOK_ROWS + r);
        if (game >= 0 && game < BOOK_GAMES) return false;
    }
    return true;
}

void BSM_BD_Main::NextPage()
{
    int page = mPage;
    // Skips empty pages and wraps round after the last. Page 0 ends the loop even when it is
    // empty, so a list without games cannot keep it running. With games on pages 0 to 2 only, the
    // step from page 2 ends on page 0.
    do {
        if (++page > BOOK_PAGES - 1) page = 0;
    } while (IsGamePageEmpty(page) && page != 0);
    UpdateGameCredits(page);
}

void BSM_BD_Main::OpenGameRow(int row)
{
    const int game = GetSortedGame(mPage * BOOK_ROWS + row);
    if (!IsBookGame(game)) return;
    if (IsQuizGame(game)) {
        // The categories are drawn before the detail opens, so they are on the page beneath it.
        // ShowGameDetail returns only when the dialog has closed, and the coin counts are then put
        // back.
        UpdateCoinCredits(-1, game);
        ShowGameDetail(game);
        UpdateCoinCredits(0, 3);
    } else {
        ShowGameDetail(game);
    }
}

void BSM_BD_Main::ClearCurrent()
{
    // An armed lifetime clear wipes both books, otherwise only the current one. The available
    // table is not made again, as clearing changes no status. A cleared book has only zero counts,
    // so its sorted table falls back to the available order.
    ClearBooks(mLifeClearArmed != 0);
    RefreshTotalPlayCnt();
    CreateCurrentSortedTable();
    CreateLifetimeSortedTable();
    UpdateAllCredits();
    EnableDisableButtons();
}
