/*
 * Runs the operator's high score editor: a paged list of active games leads to a screen with one
 * game's table, where the whole table or a single entry can be cleared. The outer menu's Run opens
 * one sub menu at a time, calls its Initialize before its Run, and lets the id it leaves behind
 * choose the next one. The chosen game number travels between the two in a local variable. Sub
 * menus are shut down after use, so the list's page position lives in static members. Both screens
 * change NVRAMData directly.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Categories.h"
#include "HiScoresControls.h"
#include "HiScoresMenu.h"
#include "KGSupport.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "kglob.h"

// Static because Run opens a new HSM_ES_Main for each visit to the list. After a page is filled,
// ag_index is where the next page's search starts and save_ag_index is where the page on show
// started.
int HSM_ES_Main::ag_index = 0;
int HSM_ES_Main::save_ag_index = 0;

namespace {

constexpr const char* EDIT_LAYOUT = "hiscores.editscores.layout";
constexpr const char* LIST_LAYOUT = HiScoresEditList::LAYOUT;
constexpr const char* GAME_LAYOUT = HiScoresEditGame::LAYOUT;

using HiScoresEditList::CLEAR_ALL;
using HiScoresEditList::FIRST_GAME_BUTTON;
using HiScoresEditList::NEXT_PAGE;

using namespace HiScoresEditGame;
constexpr int ENTRY_GROUP = 4499;
// A game's name on its list button: the layout's size, kept off the face's
// bevel (two pixels) by two more, drawn smaller where a long name needs it.
constexpr int GAME_CAPTION_SIZE = 16;
constexpr int GAME_CAPTION_INSET = 4;
constexpr int LOGO = 4299;
// Table 4 of the quiz games is never shown: the category buttons step over it.
constexpr int SKIPPED_CATEGORY = 4;
constexpr int LAST_CATEGORY = NVRAM_QUIZ_CATEGORIES - 1;

// Category 4 passes this test too; only the previous and next steps avoid it.
bool ValidCategory(int c)
{
    return c >= 0 && c <= LAST_CATEGORY;
}

// The first active game from `game` on, or -1.
int NextActiveGame(int game)
{
    const int found = KG_GetNextActiveGame(game);
    return found >= 0 && found <= HISCORE_LAST_GAME ? found : -1;
}

// Gives null when the layout has no such group or the group is of another type, so callers must
// test the result.
ToggleGroup* EntryGroup(const Layout& screen)
{
    _LayoutGroupList* g = screen.GetGroup(LAYER_SUBSCREEN, ENTRY_GROUP);
    return g ? dynamic_cast<ToggleGroup*>(g->group) : nullptr;
}

} // namespace

HSM_EditScores::HSM_EditScores(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

// This layout sits on LAYER_SCREEN and stays up while the list and game screens swap theirs on
// LAYER_SUBSCREEN.
void HSM_EditScores::Open()
{
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_SCREEN, HISCORES_DIR, EDIT_LAYOUT);
}

HSM_EditScores::~HSM_EditScores()
{
    RemoveLayout(LAYER_SCREEN);
}

MenuSystem* HSM_EditScores::StartupSubMenu(int id)
{
    switch (id) {
    case EDITSCORES_LIST:
        return OpenMenu<HSM_ES_Main>(mGlobals, this);
    case EDITSCORES_GAME:
        return OpenMenu<HSM_ES_Game>(mGlobals, this);
    default:
        SetExit(0, 0);
        return nullptr;
    }
}

int HSM_EditScores::Run()
{
    // Zero only for the first list, which then starts at game 0; later visits ask for the page the
    // operator left.
    int restore = 0;
    int game = 0;
    int id = EDITSCORES_LIST;
    while (id != 0 && !mExit) {
        MenuSystem* sub = StartupSubMenu(id);
        SetSubMenu(sub, id, EDITSCORES_LIST);
        if (!sub) continue;
        if (id == EDITSCORES_GAME) static_cast<HSM_ES_Game*>(sub)->Initialize(game);
        if (id == EDITSCORES_LIST) static_cast<HSM_ES_Main*>(sub)->Initialize(restore);
        sub->Run();
        if (id == EDITSCORES_LIST) game = static_cast<HSM_ES_Main*>(sub)->GetSelectedGame();
        restore = TK_TRUE;
        // The selected game and the next id are read while the sub menu still exists. mSubMenu is
        // emptied before the shutdown so that it does not point at a menu being taken down.
        id = sub->GetNextMenu();
        mSubMenu = nullptr;
        ShutdownSubMenu(sub);
    }
    return mExitCode;
}

HSM_ES_Main::HSM_ES_Main(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void HSM_ES_Main::Open()
{
    // The id range is inclusive, hence the -1. The offset from FIRST_GAME_BUTTON indexes
    // mButtonGames, which UpdateGameButtons fills in the same order as the buttons.
    AddCommands({
        OnClick(LAYER_SUBSCREEN, FIRST_GAME_BUTTON, FIRST_GAME_BUTTON + HISCORE_GAME_BUTTONS - 1,
            [this](int ctrlId) {
                mSelectedGame = mButtonGames[ctrlId - FIRST_GAME_BUTTON];
                SetExit(TK_TRUE, EDITSCORES_GAME);
            }),
        OnClick(LAYER_SUBSCREEN, NEXT_PAGE, [this] { UpdateGameButtons(0, 0); }),
        OnClick(LAYER_SUBSCREEN, CLEAR_ALL, [this] { ClearHighScores(); }),
    });
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_SUBSCREEN, HISCORES_DIR, LIST_LAYOUT);
}

HSM_ES_Main::~HSM_ES_Main()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

void HSM_ES_Main::Initialize(int restore)
{
    if (restore == 0)
        UpdateGameButtons(TK_TRUE, 0);
    else
        UpdateGameButtons(0, restore);
}

// Fills one page of buttons with active games. With both arguments 0 it carries on from ag_index,
// which is how the next-page button works. With games 2 and 5 active and a start at 0, the first
// button gets 2, the search resumes at 3, the second gets 5, and the remaining buttons are
// blanked.
void HSM_ES_Main::UpdateGameButtons(int reset, int restore)
{
    // The start over at 0 is tested first, so it wins over restore when no active game is left
    // from ag_index on.
    if (NextActiveGame(ag_index) < 0 || reset)
        ag_index = 0;
    else if (restore)
        ag_index = save_ag_index;
    // Saved before the loop moves ag_index forward; afterwards the start of this page would be
    // lost.
    save_ag_index = ag_index;

    for (int i = 0; i < HISCORE_GAME_BUTTONS; ++i) {
        const int game = ag_index >= 0 && ag_index <= HISCORE_LAST_GAME ? NextActiveGame(ag_index) : -1;
        _LayoutItem* item = GetItem(LAYER_SUBSCREEN, FIRST_GAME_BUTTON + i);
        Button* button = item ? dynamic_cast<Button*>(item->control) : nullptr;
        if (game < 0) {
            // Past the last game the search must not start over for the
            // remaining buttons of this page.
            ag_index = HISCORE_LAST_GAME + 1;
            if (button) {
                button->SetText(const_cast<char*>(""), nullptr, GAME_CAPTION_SIZE, TEXT_WHITE);
                button->ShowState(1);
            }
            mButtonGames[i] = 0;
            continue;
        }
        if (button) {
            char title[sizeof mGlobals->Games[0].Title + 1] = {};
            if (mGlobals) std::snprintf(title, sizeof title, "%s", mGlobals->Games[game].Title);
            button->SetCaptionInset(GAME_CAPTION_INSET);
            button->SetText(title, nullptr, GAME_CAPTION_SIZE, TEXT_WHITE);
            button->ShowState(0);
        }
        mButtonGames[i] = game;
        ag_index = game + 1;
    }
    // Wraps round, so the next page after the last one begins at game 0 again.
    if (ag_index < 0 || ag_index > HISCORE_LAST_GAME) ag_index = 0;
}

// Games 3 and 33 keep a table per quiz category besides their HiScores slot, so three sets are
// cleared, including the category that is never shown.
int HSM_ES_Main::ClearHighScores()
{
    for (int game = 0; game <= HISCORE_LAST_GAME; ++game) ClearGameHighScores(NVRAMData.HiScores[game]);
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) ClearGameHighScores(NVRAMData.CatHiScores3[c]);
    for (int c = 0; c < NVRAM_QUIZ_CATEGORIES; ++c) ClearGameHighScores(NVRAMData.CatHiScores33[c]);
    return TK_TRUE;
}

HSM_ES_Game::HSM_ES_Game(KorbaGlobals* globals, MenuSystem* parent) : MenuSystem(globals, parent)
{
}

void HSM_ES_Game::Open()
{
    AddCommands({
        OnClick(LAYER_SUBSCREEN, CLEAR_TABLE, [this] { ClearCurrent(); }),
        OnClick(LAYER_SUBSCREEN, CLEAR_ENTRY, [this] { ClearOne(); }),
        OnClick(LAYER_SUBSCREEN, PREV_CATEGORY, [this] { PrevGameCategory(); }),
        OnClick(LAYER_SUBSCREEN, NEXT_CATEGORY, [this] { NextGameCategory(); }),
    });
    MenuSystem::Open();
    LoadMenuLayout(*this, LAYER_SUBSCREEN, HISCORES_DIR, GAME_LAYOUT);
}

HSM_ES_Game::~HSM_ES_Game()
{
    RemoveLayout(LAYER_SUBSCREEN);
}

// mGame must be set before the command goes out, because the CMD_UPDATE handler draws from it.
void HSM_ES_Game::Initialize(int game)
{
    mGame = game;
    SendCommand(this, CMD_UPDATE);
}

int HSM_ES_Game::ProcessCommand(int layer, int ctrlId, int command)
{
    if (command == CMD_UPDATE) {
        if (ValidGame()) {
            UpdateAllScores();
            UpdateGameCategory();
            LoadGameLogo();
        }
        return TK_TRUE;
    }
    return MenuSystem::ProcessCommand(layer, ctrlId, command);
}

// Games 3 and 33 show the table of the current category; other games show their HiScores slot.
// Null means a game or category out of range.
HScores* HSM_ES_Game::GetHighScorePtr() const
{
    if (mGame == 3) return ValidCategory(mCategory) ? NVRAMData.CatHiScores3[mCategory] : nullptr;
    if (mGame == 33) return ValidCategory(mCategory) ? NVRAMData.CatHiScores33[mCategory] : nullptr;
    return ValidGame() ? NVRAMData.HiScores[mGame] : nullptr;
}

void HSM_ES_Game::UpdateSingleScore(int row)
{
    const HScores* table = GetHighScorePtr();
    if (!table || row < 0 || row >= HISCORE_ENTRIES) return;
    const HScores& e = table[row];
    // The stored name may fill its field without a NUL; the zeroed buffer is one byte longer, so
    // the copy is always terminated.
    char name[sizeof e.Name + 1] = {};
    std::memcpy(name, e.Name, sizeof e.Name);
    SetItemText(LAYER_SUBSCREEN, NAME_TEXT + row, name, 2);
    char score[KG_NUMBER_TEXT] = {};
    KG_FormatNumber(static_cast<int>(e.Score), score);
    SetItemText(LAYER_SUBSCREEN, SCORE_TEXT + row, score, 4);
    char date[KG_TEXT_CLEAR] = {};
    // A date of 0 means no date and leaves the text blank, as in a cleared entry.
    if (e.Date != 0) KG_FormatDate(static_cast<long>(e.Date), date, 0);
    SetItemText(LAYER_SUBSCREEN, DATE_TEXT + row, date, 8);
}

void HSM_ES_Game::UpdateAllScores()
{
    if (!ValidGame()) return;
    for (int row = 0; row < HISCORE_ENTRIES; ++row) UpdateSingleScore(row);
}

void HSM_ES_Game::UpdateGameCategory()
{
    if (!ValidGame()) return;
    const bool has = HasCategories();
    std::string title;
    if (ValidCategory(mCategory) && mGlobals) {
        char phrase[16];
        // Phrase keys count from 1: category 0 looks up "cat1", category 5 "cat6".
        std::snprintf(phrase, sizeof phrase, "cat%d", mCategory + 1);
        char translated[PHRASE_FIELD_WIDTH + 1] = {};
        mGlobals->Phrases.Trans(translated, phrase);
        title = translated;
        // The text control reads markup: a bare ampersand would start an entity.
        const size_t amp = title.find('&');
        if (amp != std::string::npos) title.replace(amp, 1, "&amp;");
    }
    // In ShowItem 0 shows and 1 hides, so games without categories lose the title and both arrows.
    ShowItem(LAYER_SUBSCREEN, CATEGORY_TITLE, has ? 0 : 1);
    SetItemText(LAYER_SUBSCREEN, CATEGORY_TITLE, title.c_str(), 4);
    ShowItem(LAYER_SUBSCREEN, PREV_CATEGORY, has ? 0 : 1);
    ShowItem(LAYER_SUBSCREEN, NEXT_CATEGORY, has ? 0 : 1);
}

// From category 3 the step lands on 4 and moves on to 5; past the last it wraps to 0. Without
// categories the highest is 0, so mCategory stays 0.
void HSM_ES_Game::NextGameCategory()
{
    const int highest = HasCategories() ? LAST_CATEGORY : 0;
    ++mCategory;
    if (mCategory == SKIPPED_CATEGORY) ++mCategory;
    if (mCategory > highest) mCategory = 0;
    UpdateAllScores();
    UpdateGameCategory();
}

void HSM_ES_Game::PrevGameCategory()
{
    const int highest = HasCategories() ? LAST_CATEGORY : 0;
    --mCategory;
    // Stepping down from 5 skips to 3; from 0 the result is -1, which wraps to the highest.
    if (mCategory == SKIPPED_CATEGORY) --mCategory;
    if (mCategory < 0) mCategory = highest;
    UpdateAllScores();
    UpdateGameCategory();
}

void HSM_ES_Game::LoadGameLogo()
{
    if (!ValidGame()) return;
    // The art name field need not end in a NUL: read it through a bound.
    char art[sizeof(GameData::ArtName) + 1] = {};
    std::snprintf(art, sizeof art, "%.*s", static_cast<int>(sizeof(GameData::ArtName)),
        ActNameStringForGame(static_cast<unsigned char>(mGame), nullptr));
    // 4299 is LOGO written as text. LP_FILE carries just the art name; the directory goes into
    // FileLoc before CreateItem is called. The parameters stay owned here and are freed on return.
    auto params = std::make_unique<_LayoutItemParam>();
    params->Set(LP_CTRLID, "4299");
    params->Set(LP_X, "15");
    params->Set(LP_Y, "125");
    params->Set(LP_FILE, art);
    params->Set(LP_VISIBLE, "1");
    const std::string loc = MachinePath(std::string(LAYOUT_BASE) + "../menugraphics/game/logos/");
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", loc.c_str());
    CreateItem(LAYER_SUBSCREEN, LIT_IMAGE, params.get());
}

void HSM_ES_Game::UnSelectGame()
{
    ToggleGroup* group = EntryGroup(*this);
    if (group && group->GetSelection()) group->SetSelection(group->GetSelection());
}

void HSM_ES_Game::ClearCurrent()
{
    if (!ValidGame()) return;
    if (mGame == 3 && ValidCategory(mCategory)) ClearGameHighScores(NVRAMData.CatHiScores3[mCategory]);
    if (mGame == 33 && ValidCategory(mCategory)) ClearGameHighScores(NVRAMData.CatHiScores33[mCategory]);
    // Also runs for games 3 and 33, whose HiScores slot is cleared along with the category on
    // show.
    ClearGameHighScores(NVRAMData.HiScores[mGame]);
    UpdateAllScores();
    UnSelectGame();
}

void HSM_ES_Game::ClearOne()
{
    ToggleGroup* group = EntryGroup(*this);
    if (!ValidGame() || !group) return;
    // The selection is a control id; a value outside the entry rows gives a row out of range and
    // nothing is cleared.
    const int row = group->GetSelection() - FIRST_ENTRY;
    HScores* table = GetHighScorePtr();
    if (row < 0 || row >= HISCORE_ENTRIES || !table) return;
    // Closes the gap: removing row 2 copies row 3 into 2, row 4 into 3 and so on. The last row is
    // then still a duplicate of the one above, so it is zeroed and given the cleared name.
    for (int i = row; i < HISCORE_ENTRIES - 1; ++i) table[i] = table[i + 1];
    HScores& last = table[HISCORE_ENTRIES - 1];
    std::memset(&last, 0, sizeof last);
    std::snprintf(last.Name, sizeof last.Name, "%s", HISCORE_CLEARED_NAME);
    UpdateAllScores();
    UnSelectGame();
}
