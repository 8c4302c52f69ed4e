/*
 * Edits which games fill the slots of one category, and their prices, writing straight into
 * NVRAMData. Initialize() picks the category, gathers the games on offer into mAvailable and asks
 * for the first drawing; until then the screen's own layer ignores commands. A left click is first
 * offered to MoveGame(), which acts when a slot and a game are both selected; other commands go on
 * to the handlers registered in Open(). Both lists are paged, so mSlotPage and mAvailablePage turn
 * a button's position into a table index. The Update methods redraw from the tables after a
 * change.
 */
#include "GSM_GM_Category.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "Categories.h"
#include "FactoryConfig.h"
#include "GamesControls.h"
#include "GamesMenu.h"
#include "KGSupport.h"
#include "NVRAMImage.h"

namespace {

using namespace GamesCategory;
constexpr int SLOTS_SHOWN = 10;
// Three pages of ten buttons reach slots 0 to 29; ShownGameInSlot() answers NO_GAME for positions
// past CATEGORY_SLOTS.
constexpr int SLOT_PAGES = 3;
constexpr int SLOT_GROUP = 4319;
// Price spinner of slot button i: FIRST_PRICE + PRICE_STRIDE * i; its value
// is printed in text box PRICE_DISPLAY + i.
constexpr int PRICE_STRIDE = 3;
constexpr int GAMES_SHOWN = 12;
constexpr int AVAILABLE_PAGES = 9;
constexpr int GAME_GROUP = 4419;

// The status a game must have for its title and price to appear in a slot, see ShownGameInSlot().
constexpr uint8_t PLACED = 3;
constexpr uint8_t ENABLED = 2;
// The price is the low four bits of a game's Price byte, 0 to 15. The upper four bits must survive
// a price change.
constexpr int PRICE_BITS = 0x0F;
constexpr int CAPTION_SIZE = 18;
constexpr int WHITE = 0xFFFFFF;
constexpr int RED = 0xFF0000;

// Games that never go into "New Games": link-only, content and adult ones.
const uint8_t NOT_NEW[] = {9, 52, 53, 60, 69, 73, 74, 75, 76, 77, 78, 79, 80, 82, 83};

bool NeverNew(int game)
{
    for (uint8_t g : NOT_NEW)
        if (g == game) return true;
    return false;
}

// The game's title, ended even when the table's field fills its room.
void GameTitle(int game, char (&out)[sizeof GameData::Title + 1])
{
    std::memcpy(out, KGlob.Games[game].Title, sizeof GameData::Title);
    out[sizeof GameData::Title] = 0;
}

} // namespace

GSM_GM_Category::GSM_GM_Category(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
    std::memset(mAvailable, NO_GAME, sizeof mAvailable);
}

void GSM_GM_Category::Open()
{
    AddCommands({
        OnCommand(LAYER_SUBSCREEN, CMD_UPDATE, 0,
            [this] {
                UpdateCategoryText();
                UpdateCategoryGames(0);
                UpdateSelectedGames(0);
            }),
        OnCommand(LAYER_SUBSCREEN, CMD_SPINNER_CHANGE, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
            [this](int ctrlId) {
                // The command is registered for every control id, so price spinners are picked out
                // here. With a stride of 3, offset 6 is the spinner of button 2, offset 7 is
                // ignored, and offset 30 would be button 10, past the last one.
                const int offset = ctrlId - FIRST_PRICE;
                if (offset >= 0 && offset % PRICE_STRIDE == 0 && offset / PRICE_STRIDE < SLOTS_SHOWN)
                    SetGameCost(offset / PRICE_STRIDE);
            }),
        OnClick(LAYER_SUBSCREEN, NEXT_SLOT_PAGE, [this] { UpdateSelectedGames((mSlotPage + 1) % SLOT_PAGES); }),
        OnClick(LAYER_SUBSCREEN, PREV_GAMES, [this] { StepAvailablePage(-1); }),
        OnClick(LAYER_SUBSCREEN, NEXT_GAMES, [this] { StepAvailablePage(1); }),
        OnClick(LAYER_SUBSCREEN, DEFAULT_GAMES, [this] { SetCategoryGames(KGlob.CategoryDefaults); }),
        OnClick(LAYER_SUBSCREEN, CLEAR_ONE,
            [this] {
                // With no slot selected the index is -1 and nothing is cleared.
                const int i = SelectedIndex(SLOT_GROUP, FIRST_SLOT, SLOTS_SHOWN);
                if (i >= 0) ClearOneGame(i);
            }),
        OnClick(LAYER_SUBSCREEN, CLEAR_ALL, [this] { ClearGames(); }),
        OnClick(LAYER_SUBSCREEN, ELIGIBLE_GAMES, [this] { SetCategoryGames(KGlob.CategoryEligible); }),
        OnClick(LAYER_SUBSCREEN, DONE, [this] { SetExit(TK_TRUE, MENU_MAIN); }),
    });
    MenuSystem::Open();
    LoadGamesLayout(*this, LAYER_SUBSCREEN, LAYOUT);
}

GSM_GM_Category::~GSM_GM_Category()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void GSM_GM_Category::Initialize(int category)
{
    // A category outside the table falls back to 0, so later indexing by mCategory stays in range.
    mCategory = category >= 0 && category < NUM_CATEGORIES ? category : 0;
    // The list must be filled before the update is sent, because the update's handler draws from
    // mAvailable.
    LoadCategoryGames();
    SendCommand(LAYER_SUBSCREEN, 0, CMD_UPDATE);
}

int GSM_GM_Category::ProcessCommand(int layer, int ctrlId, int command)
{
    if (layer == LAYER_SUBSCREEN) {
        // The screen takes nothing before it is told its category; with a
        // slot and a game both chosen, whatever was touched places the game
        // and does nothing more.
        if (mCategory < 0) return TK_FALSE;
        // Other commands, such as CMD_UPDATE or a spinner change, do not try to place a game.
        if (command == CMD_CLICK_LEFT && MoveGame()) return TK_FALSE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

// Packs the games on offer at the front of mAvailable and leaves NO_GAME behind them, which is
// what lets whole pages count as empty. CAT_NEW takes every game with a nonzero status that is not
// in NOT_NEW; other categories follow the order of their CategoryEligible row.
void GSM_GM_Category::LoadCategoryGames()
{
    std::memset(mAvailable, NO_GAME, sizeof mAvailable);
    int n = 0;
    if (mCategory == CAT_NEW) {
        for (int game = 0; game < MAX_GAMES; ++game)
            if (NVRAMData.Games[game].Status != 0 && !NeverNew(game)) mAvailable[n++] = static_cast<uint8_t>(game);
        return;
    }
    for (int s = 0; s < CATEGORY_SLOTS && n < MAX_GAMES; ++s) {
        const uint8_t game = KGlob.CategoryEligible[mCategory][s];
        // Only games the tables have room for can be shown and placed.
        if (game >= MAX_GAMES || NVRAMData.Games[game].Status == 0) continue;
        mAvailable[n++] = game;
    }
}

// A page that starts at or beyond count also counts as empty, since the loop never runs.
bool GSM_GM_Category::IsPageEmpty(const uint8_t* list, int count, int page, int perPage)
{
    for (int i = page * perPage; i < (page + 1) * perPage && i < count; ++i)
        if (list[i] != NO_GAME) return false;
    return true;
}

// Looks through all slots of the category, including those on pages not shown.
bool GSM_GM_Category::GameIsUsed(int game) const
{
    for (int s = 0; s < CATEGORY_SLOTS; ++s)
        if (NVRAMData.Categories[mCategory][s] == game) return true;
    return false;
}

// A slot may hold a game whose status is not PLACED; it is then reported as NO_GAME and drawn like
// an empty slot, though the table entry stays.
int GSM_GM_Category::ShownGameInSlot(int slot) const
{
    if (slot < 0 || slot >= CATEGORY_SLOTS) return NO_GAME;
    const uint8_t game = NVRAMData.Categories[mCategory][slot];
    return game < MAX_GAMES && NVRAMData.Games[game].Status == PLACED ? game : NO_GAME;
}

// Turns the group's selected control id into a button position: with first + 3 selected the result
// is 3. A missing group, one of another type, or a selection outside the range gives -1.
int GSM_GM_Category::SelectedIndex(int group, int first, int count) const
{
    _LayoutGroupList* g = GetGroup(LAYER_SUBSCREEN, group);
    ToggleGroup* toggles = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
    if (!toggles) return -1;
    const int i = toggles->GetSelection() - first;
    return i >= 0 && i < count ? i : -1;
}

void GSM_GM_Category::ReselectSilently(int group, int ctrlId)
{
    _LayoutGroupList* g = GetGroup(LAYER_SUBSCREEN, group);
    if (ToggleGroup* toggles = g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr) toggles->SetSelection(ctrlId);
}

void GSM_GM_Category::UpdateCategoryText()
{
    _LayoutItem* item = GetItem(LAYER_SUBSCREEN, NAME_BOX);
    TextBox* box = item ? dynamic_cast<TextBox*>(item->control) : nullptr;
    if (box) box->SetText(const_cast<char*>(KG_GetCategoryName(mCategory)), 4);
}

void GSM_GM_Category::UpdateCategoryGames(int page)
{
    Bitmap* bmps[3] = {};
    const int ids[3] = {GAME_BMP, GAME_BMP_DOWN, USED_GAME_BMP};
    for (int k = 0; k < 3; ++k) {
        _LayoutItem* item = GetItem(LAYER_SUBSCREEN, ids[k]);
        Image* image = item ? dynamic_cast<Image*>(item->control) : nullptr;
        // Leaving here, before mAvailablePage is set, keeps the page and its buttons as they were
        // when a picture control is missing.
        if (!image) return;
        bmps[k] = image->GetBmp();
    }
    mAvailablePage = page;
    for (int i = 0; i < GAMES_SHOWN; ++i) {
        _LayoutItem* item = GetItem(LAYER_SUBSCREEN, FIRST_GAME + i);
        Button* button = item ? dynamic_cast<Button*>(item->control) : nullptr;
        if (!button) continue;
        // Button 3 on page 2 shows entry 2 * 12 + 3 = 27.
        const int index = page * GAMES_SHOWN + i;
        const int game = index >= 0 && index < MAX_GAMES ? mAvailable[index] : NO_GAME;
        // NO_GAME has to lie at or above MAX_GAMES, as this test is what keeps it from being used
        // as a table index below.
        if (game >= MAX_GAMES) {
            button->ShowState(1);
            continue;
        }
        button->ShowState(0);
        // A game already in the category is drawn in red with its own picture and disabled, so
        // that it is not offered for a second slot.
        const bool used = GameIsUsed(game);
        char title[sizeof GameData::Title + 1];
        GameTitle(game, title);
        button->SetText(title, nullptr, CAPTION_SIZE, used ? RED : WHITE);
        button->SetBmps(used ? bmps[2] : bmps[0], bmps[1]);
        button->Enable(used ? TK_FALSE : TK_TRUE);
    }
}

void GSM_GM_Category::UpdateSelectedGames(int page)
{
    mSlotPage = page;
    for (int i = 0; i < SLOTS_SHOWN; ++i) {
        _LayoutItem* item = GetItem(LAYER_SUBSCREEN, FIRST_SLOT + i);
        Button* button = item ? dynamic_cast<Button*>(item->control) : nullptr;
        if (!button) continue;
        const int game = ShownGameInSlot(page * SLOTS_SHOWN + i);
        char title[sizeof GameData::Title + 1] = {};
        if (game != NO_GAME) GameTitle(game, title);
        button->SetText(title, nullptr, CAPTION_SIZE, WHITE);
    }
    UpdateGamesCost(page);
}

void GSM_GM_Category::UpdateGamesCost(int page)
{
    for (int i = 0; i < SLOTS_SHOWN; ++i) {
        _LayoutItem* item = GetItem(LAYER_SUBSCREEN, FIRST_PRICE + PRICE_STRIDE * i);
        Spinner* spinner = item ? dynamic_cast<Spinner*>(item->control) : nullptr;
        if (!spinner) continue;
        const int game = ShownGameInSlot(page * SLOTS_SHOWN + i);
        // Price 0 and an empty slot are treated alike: both leave the price text blank.
        const int price = game != NO_GAME ? NVRAMData.Games[game].Price & PRICE_BITS : 0;
        if (price < 1) {
            // An empty slot shows no price; the spinner keeps its value.
            spinner->SetValueString(const_cast<char*>(""));
            SetItemText(LAYER_SUBSCREEN, PRICE_DISPLAY + i, "", 4);
        } else {
            spinner->SetValueString(const_cast<char*>("%d CR"));
            spinner->SetValue(price);
        }
    }
}

// Stores the spinner's value as the price of the game in slot i of the shown page. The price
// belongs to the game and not to the slot, so it is the same wherever that game is listed. The
// closing redraw also blanks the price again if the spinner of an empty slot was moved.
void GSM_GM_Category::SetGameCost(int i)
{
    const int slot = mSlotPage * SLOTS_SHOWN + i;
    _LayoutItem* item = GetItem(LAYER_SUBSCREEN, FIRST_PRICE + PRICE_STRIDE * i);
    Spinner* spinner = item ? dynamic_cast<Spinner*>(item->control) : nullptr;
    if (i < 0 || i >= SLOTS_SHOWN || slot >= CATEGORY_SLOTS || !spinner) return;
    const int game = ShownGameInSlot(slot);
    if (game != NO_GAME) {
        uint8_t& price = NVRAMData.Games[game].Price;
        // Price 0x25 with the spinner at 7 becomes 0x27: the upper half is kept, the lower half
        // replaced.
        price = static_cast<uint8_t>((price & ~PRICE_BITS) | (spinner->GetValue() & PRICE_BITS));
    }
    UpdateGamesCost(mSlotPage);
}

// Places the selected game in the selected slot and returns true, which tells ProcessCommand()
// that the click is used up. Any false return leaves the tables untouched and lets the click take
// its normal way.
bool GSM_GM_Category::MoveGame()
{
    const int i = SelectedIndex(SLOT_GROUP, FIRST_SLOT, SLOTS_SHOWN);
    const int j = SelectedIndex(GAME_GROUP, FIRST_GAME, GAMES_SHOWN);
    if (i < 0 || j < 0) return false;
    // Button 4 on slot page 1 is slot 14; button 3 on game page 2 is entry 27 of mAvailable.
    const int slot = mSlotPage * SLOTS_SHOWN + i;
    const int source = mAvailablePage * GAMES_SHOWN + j;
    if (slot >= CATEGORY_SLOTS || source >= MAX_GAMES) return false;
    const uint8_t game = mAvailable[source];
    if (game >= MAX_GAMES) return false;
    NVRAMData.Categories[mCategory][slot] = game;
    // Price and status are set before the redraw at the end, which shows a slot's game when its
    // status is PLACED.
    SetGamePriceAndStatus(game, NVRAMData.Games);
    SetActiveFlags();
    ReselectSilently(SLOT_GROUP, FIRST_SLOT + i);
    ReselectSilently(GAME_GROUP, FIRST_GAME + j);
    RefreshLists();
    return true;
}

void GSM_GM_Category::RefreshLists()
{
    UpdateCategoryGames(mAvailablePage);
    UpdateSelectedGames(mSlotPage);
}

// Moves to the next page that has games, going round at both ends. With 30 games pages 0 to 2 are
// filled: a step forward from 2 passes 3 to 8 and lands on 0, a step back from 0 passes 8 to 3 and
// lands on 2.
void GSM_GM_Category::StepAvailablePage(int step)
{
    int page = mAvailablePage;
    do {
        // Adding AVAILABLE_PAGES keeps the sum from going negative: from page 0 a step of -1 gives
        // 8. Page 0 ends the loop even when empty, so it stops with no games at all.
        page = (page + step + AVAILABLE_PAGES) % AVAILABLE_PAGES;
    } while (page != 0 && IsPageEmpty(mAvailable, MAX_GAMES, page, GAMES_SHOWN));
    UpdateCategoryGames(page);
}

void GSM_GM_Category::ClearOneGame(int i)
{
    const int slot = mSlotPage * SLOTS_SHOWN + i;
    if (slot < CATEGORY_SLOTS) {
        uint8_t& entry = NVRAMData.Categories[mCategory][slot];
        // The slot may already be empty, and its marker must not be used as an index into Games.
        if (entry < MAX_GAMES) NVRAMData.Games[entry].Status = ENABLED;
        entry = EMPTY_SLOT;
    }
    RefreshLists();
    SetActiveFlags();
    ReselectSilently(SLOT_GROUP, FIRST_SLOT + i);
}

void GSM_GM_Category::ClearGames()
{
    std::memset(NVRAMData.Categories[mCategory], EMPTY_SLOT, CATEGORY_SLOTS);
    SetActiveFlags();
    // Both lists go back to their first page, unlike RefreshLists(), which stays on the current
    // ones.
    UpdateCategoryGames(0);
    UpdateSelectedGames(0);
}

// Replaces the category's whole row with the same row of the given table, so earlier choices in it
// are lost. The defaults and the eligible games share this path because their tables have the same
// shape.
void GSM_GM_Category::SetCategoryGames(const uint8_t (&source)[NUM_CATEGORIES][CATEGORY_SLOTS])
{
    std::memcpy(NVRAMData.Categories[mCategory], source[mCategory], CATEGORY_SLOTS);
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
        const uint8_t game = NVRAMData.Categories[mCategory][s];
        // Entries at or above MAX_GAMES are copied as they are but have no record in Games to
        // update.
        if (game < MAX_GAMES) SetGamePriceAndStatus(game, NVRAMData.Games);
    }
    SetActiveFlags();
    UpdateCategoryGames(0);
    UpdateSelectedGames(0);
}
