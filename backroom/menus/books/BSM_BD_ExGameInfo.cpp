/*
 * Runs the modal dialog with one game's plays and playing times, one column for the current book
 * and one for the lifetime book. ExGameInfo opens it, runs it until it is closed and deletes it.
 * Open registers the handlers before it loads the layout; the dialog's create command then fills
 * the texts through UpdateGameInfo, straight from NVRAMData and KGlob.Games. The books are only
 * read here, and mGame has to be a valid index before the Update methods run.
 */
#include "BSM_BD_ExGameInfo.h"
#include "BooksControls.h"

#include <cstdio>
#include <cstring>

#include "BSM_BD_Main.h"
#include "BooksMenu.h"
#include "KGSupport.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

using namespace BooksExGameInfo;
constexpr int MAX_PLAYERS = 4;
constexpr int TEXT_CENTRE = 4;

} // namespace

void FormatGameTime(char* out, size_t size, unsigned seconds, bool withHours)
{
    // Without hours, whole hours are dropped and not carried into the minutes: 3725 seconds give
    // 01:02:05 with hours and 00:02:05 without.
    const unsigned hours = withHours ? seconds / 3600 : 0;
    std::snprintf(out, size, "%02u:%02u:%02u", hours, (seconds % 3600) / 60, seconds % 60);
}

BSM_BD_ExGameInfo::BSM_BD_ExGameInfo(KorbaGlobals* globals, int game) : MenuSystem(globals, nullptr), mGame(game)
{
}

void BSM_BD_ExGameInfo::Open()
{
    AddCommands({
        OnCommand(LAYER_DIALOG, CMD_CREATE, 0, [this] { UpdateGameInfo(); }),
        OnClick(LAYER_DIALOG, CLOSE, [this] { SetExit(TK_TRUE, 0); }),
    });
    MenuSystem::Open();
    // A game number outside the books ends the dialog before its layout is loaded; mLoaded stays
    // false, so the destructor removes nothing.
    if (mGame < 0 || mGame >= BOOK_GAMES) {
        SetExit(TK_TRUE, 0);
        return;
    }
    mLoaded = LoadBooksLayout(*this, LAYER_DIALOG, BooksExGameInfo::LAYOUT);
    if (!mLoaded) SetExit(TK_TRUE, 0);
}

BSM_BD_ExGameInfo::~BSM_BD_ExGameInfo()
{
    if (mLoaded) RemoveLayout(LAYER_DIALOG);
}

// A modal dialog: back and help do not reach it.
int BSM_BD_ExGameInfo::ProcessCommand(int layer, int ctrlId, int command)
{
    return DispatchCommand(layer, ctrlId, command);
}

// Keeps the count within 0 to 4, so that the loop in UpdateTotalInfo adds up just the players that
// have a row.
int BSM_BD_ExGameInfo::Players() const
{
    const int players = KG_GetNumberPlayers(mGame);
    if (players < 0) return 0;
    return players > MAX_PLAYERS ? MAX_PLAYERS : players;
}

bool BSM_BD_ExGameInfo::HasLink() const
{
    return KGlob.Games[mGame].LinkPlayers != 0;
}

void BSM_BD_ExGameInfo::UpdateGameInfo()
{
    // The copy is one byte longer than the title field and zeroed first, so a title that fills its
    // field still ends in a zero.
    char title[sizeof KGlob.Games[0].Title + 1] = {};
    std::memcpy(title, KGlob.Games[mGame].Title, sizeof KGlob.Games[0].Title);
    SetItemText(LAYER_DIALOG, TITLE, title, TEXT_CENTRE);
    UpdatePlayerInfo();
    UpdateLinkInfo();
    UpdateTotalInfo();
    UpdateTimeInfo();
}

void BSM_BD_ExGameInfo::UpdatePlayerInfo()
{
    const GMenu& record = NVRAMData.Games[mGame];
    const int players = KG_GetNumberPlayers(mGame);
    char text[16];
    for (int p = 1; p <= MAX_PLAYERS; ++p) {
        const int row = FIRST_PLAYER_ROW + 10 * (p - 1);
        // Players above the game's number have their row's three items hidden. The rows' ids lie
        // ten apart: player 3 starts at FIRST_PLAYER_ROW + 20, and the plays are read from index
        // 2.
        if (players < p) {
            for (int k = 0; k < 3; ++k) ShowItem(LAYER_DIALOG, row + k, 1);
            continue;
        }
        std::snprintf(text, sizeof text, "%d", record.CurrStats.PlayerPlays[p - 1]);
        SetItemText(LAYER_DIALOG, row + 1, text, TEXT_CENTRE);
        std::snprintf(text, sizeof text, "%d", record.LifeStats.PlayerPlays[p - 1]);
        SetItemText(LAYER_DIALOG, row + 2, text, TEXT_CENTRE);
    }
}

void BSM_BD_ExGameInfo::UpdateLinkInfo()
{
    if (!HasLink()) {
        for (int k = 0; k < 3; ++k) ShowItem(LAYER_DIALOG, LINK_ROW + k, 1);
        return;
    }
    const GMenu& record = NVRAMData.Games[mGame];
    char text[16];
    std::snprintf(text, sizeof text, "%d", record.CurrStats.LinkPlays);
    SetItemText(LAYER_DIALOG, LINK_ROW + 1, text, TEXT_CENTRE);
    std::snprintf(text, sizeof text, "%d", record.LifeStats.LinkPlays);
    SetItemText(LAYER_DIALOG, LINK_ROW + 2, text, TEXT_CENTRE);
}

void BSM_BD_ExGameInfo::UpdateTotalInfo()
{
    const GMenu& record = NVRAMData.Games[mGame];
    unsigned current = 0, lifetime = 0;
    // Adds the same entries that the player and link rows show, so the total matches the rows
    // above it.
    for (int p = 0; p < Players(); ++p) {
        current += record.CurrStats.PlayerPlays[p];
        lifetime += record.LifeStats.PlayerPlays[p];
    }
    if (HasLink()) {
        current += record.CurrStats.LinkPlays;
        lifetime += record.LifeStats.LinkPlays;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%u", current);
    SetItemText(LAYER_DIALOG, TOTAL_ROW + 1, text, TEXT_CENTRE);
    std::snprintf(text, sizeof text, "%u", lifetime);
    SetItemText(LAYER_DIALOG, TOTAL_ROW + 2, text, TEXT_CENTRE);
}

void BSM_BD_ExGameInfo::UpdateTimeInfo()
{
    const GMenu& record = NVRAMData.Games[mGame];
    const GameStats* books[2] = {&record.CurrStats, &record.LifeStats};
    char text[32];
    // Index 0 is the current book and 1 the lifetime book; it also picks the column, as the text's
    // id is the row's plus 1 + b.
    for (int b = 0; b < 2; ++b) {
        FormatGameTime(text, sizeof text, books[b]->MinTime, false);
        SetItemText(LAYER_DIALOG, SHORTEST_ROW + 1 + b, text, TEXT_CENTRE);
        FormatGameTime(text, sizeof text, books[b]->AvgTime, false);
        SetItemText(LAYER_DIALOG, AVERAGE_ROW + 1 + b, text, TEXT_CENTRE);
        FormatGameTime(text, sizeof text, books[b]->MaxTime, true);
        SetItemText(LAYER_DIALOG, LONGEST_ROW + 1 + b, text, TEXT_CENTRE);
    }
}

void ExGameInfo(KorbaGlobals* globals, int game)
{
    BSM_BD_ExGameInfo* screen = OpenMenu<BSM_BD_ExGameInfo>(globals, game);
    screen->Run();
    delete screen;
}
