// Login, registration, score booking and handle checks of the tournament
// player.
#include "NTPlayerRecord.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "FoulNames.h"
#include "NTInputBox.h"
#include "NTRanking.h"
#include "NTSysSetup.h"
#include "hostkit.h"
#include "kglob.h"

// Logs tournament players in, registers them and books their scores, joining a player.dbf row to
// one scores.dbf record per tournament. The trees in NT_Info[slot] are the index between them: a
// ranking node holds rank, total and score record number, a player node holds ID, player.dbf row
// and score record number. A login matches handle and PIN, then finds or creates the score record
// and gives it a rank in each group in use. Registration writes both rows before the trees learn
// of them, and booking updates the totals first and then moves the player up. One CDBPlayerScores
// object is reused for several players' records, so its fields belong to whichever record was read
// last.
NT_RECORD NT_CurRecord = {};

namespace {

struct FailedLogins {
    int Count;
    time_t LockedUntil;
};
// Keyed by the cleaned handle, so trailing blanks or characters past the tenth don't open a second
// count. It lives in memory only and is empty again after a restart.
std::map<std::string, FailedLogins> g_failedLogins;

// Handles are compared cut to 10 characters without trailing blanks.
std::string CleanHandle(const char* handle)
{
    // The length is bounded before the copy, so a field filled to its tenth character without a
    // NUL is still read correctly. Null gives an empty handle.
    std::string h(handle ? handle : "", handle ? strnlen(handle, 10) : 0);
    while (!h.empty() && h.back() == ' ') h.pop_back();
    return h;
}

// Cuts to four characters but, unlike CleanHandle, keeps trailing blanks, so they count in the
// comparison.
std::string CleanPin(const char* pin)
{
    return std::string(pin ? pin : "", pin ? strnlen(pin, 4) : 0);
}

// A group is in use when its text in the slot is not empty. The other groups keep rank and total
// -1 and get no tree node.
bool GroupInUse(unsigned char slot, int g)
{
    return NT_Info[slot].Groups[g][0] != 0;
}

// player.dbf, opened and checked; the database-failure box otherwise.
bool OpenSoundPlayers(CDBPlayer& players)
{
    if (players.Open() && players.RecordCount() >= KGlob.PlayerDBStatus) return true;
    NT_Display_Database_Panic();
    KGlob.System.FileDebug("ERROR - Could not open Player database!\n");
    return false;
}

bool OpenScores(CDBPlayerScores& scores)
{
    if (scores.Open()) return true;
    NT_Display_Database_Panic();
    KGlob.System.FileDebug("ERROR - Could not open Scores database!\n");
    return false;
}

// Both conditions are needed: the count stays at NT_PIN_TRIES after the time has run out, and only
// the clock tells that the lock is over.
bool LockedOut(const std::string& handle)
{
    auto it = g_failedLogins.find(handle);
    return it != g_failedLogins.end() && it->second.Count >= NT_PIN_TRIES && NT_Now() < it->second.LockedUntil;
}

// Called only after LockedOut has let the handle through, so a full count found here belongs to a
// lock that has run out. The fifth failure sets the lock; the first failure after it ends counts
// as 1, not 6.
void CountFailure(const std::string& handle)
{
    FailedLogins& f = g_failedLogins[handle];
    if (f.Count >= NT_PIN_TRIES) f.Count = 0; // an expired lock starts over
    if (++f.Count >= NT_PIN_TRIES) {
        f.LockedUntil = NT_Now() + NT_PIN_LOCK_SECONDS;
        KGlob.System.FileDebug(
            "Tournament login: %d failed PINs for one handle, refused for %ld s\n", NT_PIN_TRIES, NT_PIN_LOCK_SECONDS);
    }
}

// The first score record of a player in a tournament: every score empty,
// the groups in use unranked until their rank is given.
void FillNewScoreRecord(CDBPlayerScores& s, unsigned char slot, long id, const NT_RECORD* r)
{
    s.Dirty = 1;
    s.TournID = NT_Info[slot].TournID;
    s.PlayerID = static_cast<int32_t>(id);
    s.NewPlays = 0;
    s.NumPlays = 0;
    s.Language = r->language;
    NT_CopyCut(s.Handle, 10, r->handle);
    NT_CopyCut(s.City, 16, r->city);
    NT_CopyCut(s.State, 16, r->state);
    {
        // The inner block ends the setup object's life as soon as the location has been copied.
        NT_SysSetup setup;
        NT_CopyCut(s.Location, sizeof s.Location - 1, setup.GetLocationInfo(0));
    }
    for (int g = 0; g < NT_GROUPS; ++g) {
        for (uint32_t& v : s.Score[g]) v = 0;
        const bool used = GroupInUse(slot, g);
        // -1 marks a group without a total, and NT_VerifyRecord leaves such groups out when it
        // judges whether a score counts. 0 means the player takes part but has not scored.
        s.Total[g] = used ? 0 : -1;
        // NT_FoundRecord looks for this -1 at later logins to notice a group that has come into
        // use since the record was made.
        s.Rank[g] = -1;
    }
    for (time_t& t : s.ScDate) t = 0;
}

// Ranks the current score record last in a group and gives it a tree node.
void RankLast(CDBPlayerScores& s, unsigned char slot, int g)
{
    // Flag 1 makes Find_Max_Rank count players with a zero total too. With 41 as the highest rank
    // the player gets 42; an empty tree gives 0 and so rank 1. Only the object and the tree change
    // here: the caller still has to write the record, and CurrentRecord must already be its
    // number.
    s.Rank[g] = static_cast<int32_t>(Find_Max_Rank(NT_Info[slot].RankTrees[g], 1) + 1);
    Add_Tree_Node(NT_Info[slot].RankTrees[g], s.Rank[g], 0, static_cast<long>(s.CurrentRecord));
}

// Zero and negative numbers mean "no record" and fail without touching the file. A successful read
// replaces the fields of s, so values still needed must be copied or written first.
bool ReadScore(CDBPlayerScores& s, long record)
{
    return record > 0 && s.Read_Record(static_cast<unsigned long>(record));
}

// The nearest held rank above `key` (rank 1 only from rank 2).
SIndex* NextAbove(SIndex* tree, long key)
{
    // Held ranks may have gaps, hence the search downwards. From rank 5 with 3 the next one held,
    // 4 is tried in vain and the node of 3 is returned.
    if (key == 2) return Find_Rank_Struct(tree, 1);
    for (long k = key - 1; k >= 2; --k)
        if (SIndex* n = Find_Rank_Struct(tree, k)) return n;
    return nullptr;
}

// Moves the player of node `me` up the group tree past every player with
// a strictly lower total; ties keep their places.
bool MoveUp(CDBPlayerScores& s, SIndex* tree, SIndex* me, int g)
{
    // Players trade nodes instead of nodes being relinked, so the tree keeps its shape. With
    // totals 500, 300 and a new 700 at ranks 1 to 3, the 300 is written as rank 3 and moves into
    // the third node, the 500 as rank 2 into the second, and the 700 ends in the first node. The
    // moving player's own record is written once, after the loop.
    bool ok = true;
    SIndex* above = NextAbove(tree, me->key);
    while (me->key > 1 && above && above->value < me->value) {
        if (ReadScore(s, above->record)) {
            s.Rank[g] += 1;
            ok = s.Write_Record() && ok;
        }
        std::swap(me->value, above->value);
        std::swap(me->record, above->record);
        // The node left behind takes the displaced player's new rank, which may close a gap:
        // passing rank 3 from rank 5 gives that player 4, and the node's key drops from 5 to 4.
        // Since no rank between was held, the tree's order is kept.
        me->key = s.Rank[g];
        me = above;
        above = NextAbove(tree, me->key);
    }
    if (ReadScore(s, me->record)) {
        s.Rank[g] = me->key;
        ok = s.Write_Record() && ok;
    }
    return ok;
}

} // namespace

void NT_ForgetPlayer(NT_RECORD* record)
{
    if (!record) return;
    // Writing through a volatile pointer keeps the compiler from dropping the clearing as dead
    // stores when the record is not read again, as with a local about to go out of scope.
    volatile unsigned char* p = reinterpret_cast<volatile unsigned char*>(record);
    for (size_t i = 0; i < sizeof *record; ++i) p[i] = 0;
}

void NT_ResetLoginLimits()
{
    g_failedLogins.clear();
}

// Moves a player with a zero total to the front of the zero totals by trading places with whoever
// stands there. The table must hold that player's record on entry, and the tree is the one of
// tourn_channel. If ranks 4 to 6 have zero totals and rank 3 has 250, a player at 7 goes to 4 and
// the one at 4 goes to 7; ranks 5 and 6 stay.
bool Adjust_Zero_Score(CDBPlayerScores* table, short group)
{
    if (!table || group < 0 || group >= NT_GROUPS || tourn_channel >= NT_SLOTS) return false;
    SIndex* tree = NT_Info[tourn_channel].RankTrees[group];
    const long r = table->Rank[group];
    const long mine = static_cast<long>(table->CurrentRecord);
    SIndex* me = Find_Rank_Struct(tree, r);
    long k = r - 1;
    // Nothing to move is no failure: false is kept for a write that failed.
    if (!me || k < 1) return true;
    bool found = false;
    for (;;) {
        // An unheld rank is passed over like a zero total; only a node with a total ends the walk.
        // If none is found, k stops at 1 and the front place is rank 1 itself.
        SIndex* n = Find_Rank_Struct(tree, k);
        if (n && n->value != 0) {
            found = true;
            break;
        }
        if (k < 2) break;
        --k;
    }
    const long t = found ? k + 1 : k;
    SIndex* target = Find_Rank_Struct(tree, t);
    // With a scoring player directly above, the target is the player's own node and nothing is
    // written.
    if (!target || target == me) return true;
    // Only the record numbers change places: the keys belong to the nodes, and both totals are
    // zero.
    std::swap(target->record, me->record);
    bool ok = true;
    if (ReadScore(*table, me->record)) {
        table->Rank[group] = static_cast<int32_t>(r);
        ok = table->Write_Record() && ok;
    }
    // The player's own record is handled last so that the table holds it again afterwards;
    // NT_FoundRecord goes on reading its ranks and totals from the same object.
    if (ReadScore(*table, mine)) {
        table->Rank[group] = static_cast<int32_t>(t);
        ok = table->Write_Record() && ok;
    }
    return ok;
}

bool NT_FoundRecord(unsigned char slot, NT_RECORD* record)
{
    if (!record || slot >= NT_SLOTS) return false;
    const std::string handle = CleanHandle(record->handle);
    const std::string pin = CleanPin(record->PIN);
    // Checked before the table is opened, so a locked handle is refused even with the right PIN,
    // and the attempt does not lengthen the lock.
    if (LockedOut(handle)) return false;

    CDBPlayer players;
    if (!OpenSoundPlayers(players)) return false;
    // The remembered row number is only a shortcut. It counts if handle and PIN in that row still
    // match; otherwise the whole table is searched.
    bool found = record->record != 0 && players.Read_Record(record->record) && CleanHandle(players.Handle) == handle
        && CleanPin(players.PIN) == pin;
    if (!found) found = players.Find_Handle_And_Pin(handle.c_str(), pin.c_str());
    if (!found) {
        CountFailure(handle);
        return false;
    }
    g_failedLogins.erase(handle);

    // An ID of 0 means the player has no confirmed one yet, and the temporary ID serves as the key
    // in the trees and score records.
    const long id = players.ID != 0 ? players.ID : players.TempID;
    record->record = players.CurrentRecord;
    record->id = static_cast<int32_t>(id);
    record->language = static_cast<uint8_t>(players.Language & 0xFF);
    NT_CopyCut(record->firstName, 20, players.FirstName);
    NT_CopyCut(record->lastName, 20, players.LastName);
    NT_CopyCut(record->address, 28, players.Address);
    NT_CopyCut(record->city, 16, players.City);
    NT_CopyCut(record->state, 16, players.State);
    NT_CopyCut(record->postalCode, 16, players.PostalCode);
    NT_CopyCut(record->country, 16, players.Country);
    NT_CopyCut(record->phone, 20, players.Phone);
    NT_CopyCut(record->email, 45, players.Email);

    CDBPlayerScores scores;
    if (!OpenScores(scores)) return false;
    NT_GameSetting& s = NT_Info[slot];
    SIndex* node = Find_Player_Scores_Struct(s.PlayerTree, id);
    bool haveScores = false;
    if (node) node->value = static_cast<int32_t>(record->record);
    if (node && node->record) haveScores = ReadScore(scores, node->record);
    if (!haveScores) {
        // Reached when the player tree has no node, no score record number, or one that cannot be
        // read. What the search finds is put into the tree, so the next login can go straight to
        // the record.
        haveScores = scores.Find_Tournament_Player(s.TournID, id, 0);
        if (!node) {
            Add_Player_Records_Node(s.PlayerTree, id, record->record, haveScores ? long(scores.CurrentRecord) : 0);
            node = Find_Player_Scores_Struct(s.PlayerTree, id);
        } else if (haveScores) {
            node->record = scores.CurrentRecord;
        }
    }

    if (!haveScores) {
        if (!scores.New_Record()) return false;
        FillNewScoreRecord(scores, slot, id, record);
        for (int g = 0; g < NT_GROUPS; ++g)
            if (GroupInUse(slot, g)) RankLast(scores, slot, g);
        if (!scores.Write_Record()) {
            KGlob.System.FileDebug("ERROR - Could not write the Scores database!\n");
            return false;
        }
        if (node) node->record = scores.CurrentRecord;
    } else {
        bool grown = false;
        for (int g = 0; g < NT_GROUPS; ++g) {
            // Covers a group put into use after this record was made: it starts at zero and is
            // ranked last. Groups that already have a rank are left alone.
            if (!GroupInUse(slot, g) || scores.Rank[g] != -1) continue;
            for (uint32_t& v : scores.Score[g]) v = 0;
            scores.Total[g] = 0;
            RankLast(scores, slot, g);
            grown = true;
        }
        if (grown && !scores.Write_Record()) {
            KGlob.System.FileDebug("ERROR - Could not write the Scores database!\n");
            return false;
        }
    }

    for (int g = 0; g < NT_GROUPS; ++g) {
        // A player without points is moved to the front of the zero totals at each login. Rank 1
        // has nowhere to go.
        if (scores.Total[g] == 0 && scores.Rank[g] > 1) Adjust_Zero_Score(&scores, static_cast<short>(g));
        record->ranks[slot][g] = scores.Rank[g];
        // The indexes change order here: the score record is group first, NT_RECORD is place
        // first.
        if (GroupInUse(slot, g))
            for (int k = 0; k < 5; ++k) record->scores[slot][k][g] = scores.Score[g][k];
    }
    record->plays[slot] = static_cast<uint32_t>(scores.NumPlays);
    record->language = static_cast<uint8_t>(scores.Language & 0xFF);
    return true;
}

bool NT_AddRecord(unsigned char slot, NT_RECORD* record)
{
    if (!record || slot >= NT_SLOTS) return false;
    CDBPlayer players;
    if (!OpenSoundPlayers(players)) return false;
    // Both tables are open before either is written: a registration is the
    // player row and its first score record, or nothing.
    CDBPlayerScores scores;
    if (!OpenScores(scores)) return false;
    const uint32_t before = players.RecordCount();
    if (!players.New_Record()) {
        NT_Display_Database_Panic();
        return false;
    }
    // Temporary IDs count down from the top as the table grows: with 120 rows before the
    // registration the ID is 9999879.
    const long tempId = 9999999L - static_cast<long>(before);
    // The floor for later soundness checks is the count without the new row, so the table still
    // passes after an undo has taken that row off.
    KGlob.PlayerDBStatus = before;
    const std::string handle = CleanHandle(record->handle);
    const std::string pin = CleanPin(record->PIN);
    players.ID = 0;
    players.TempID = static_cast<int32_t>(tempId);
    players.Language = record->language;
    NT_CopyCut(players.Handle, 10, handle.c_str());
    NT_CopyCut(players.PIN, 4, pin.c_str());
    NT_CopyCut(players.FirstName, 20, record->firstName);
    NT_CopyCut(players.LastName, 20, record->lastName);
    NT_CopyCut(players.Address, 28, record->address);
    NT_CopyCut(players.City, 16, record->city);
    NT_CopyCut(players.State, 16, record->state);
    NT_CopyCut(players.PostalCode, 16, record->postalCode);
    NT_CopyCut(players.Country, 16, record->country);
    NT_CopyCut(players.Phone, 20, record->phone);
    NT_CopyCut(players.Email, 45, record->email);
    NT_CopyCut(players.Sex, 1, record->sex);
    NT_CopyCut(players.Optional, 45, record->optional);
    int day = 0, month = 0, year = 0;
    players.Birthday[0] = 0;
    // Day, month and year are turned round into a sortable form: "7/3/1985" becomes "19850307".
    // The limits hold the result to eight digits, and text that doesn't fit them leaves the
    // birthday empty.
    if (std::sscanf(record->birthday, "%d/%d/%d", &day, &month, &year) == 3 && year >= 0 && year <= 9999 && month >= 0
        && month <= 99 && day >= 0 && day <= 99)
        std::snprintf(players.Birthday, sizeof players.Birthday, "%04d%02d%02d", year, month, day);
    if (!players.Write_Record()) {
        KGlob.System.FileDebug("ERROR - Could not write the Player database!\n");
        return false;
    }
    const uint32_t playerRecord = players.CurrentRecord;
    const uint32_t scoresBefore = scores.RecordCount();

    // The score record is written whole once, ranked last in every group in
    // use; only then does it join the trees and move up among the zero
    // totals. A failure on the way takes the player row off again.
    auto undo = [&](bool scoreWritten, bool treesTouched) {
        KGlob.System.FileDebug("ERROR - Could not write the Scores database!\n");
        // A number above the earlier count means the row was added at the end and can be cut off
        // there. Otherwise an existing row was taken over, and it is deleted in place so that the
        // rows after it keep their numbers.
        const bool appended = scores.CurrentRecord > scoresBefore;
        if (scoreWritten && !(appended ? scores.Remove_Last_Record(scores.CurrentRecord) : scores.Delete()))
            KGlob.System.FileDebug("ERROR - a half-made registration is left in the Scores database!\n");
        if (!players.Remove_Last_Record(playerRecord))
            KGlob.System.FileDebug("ERROR - a half-made registration is left in the Player database!\n");
        if (treesTouched) {
            // The rebuild comes after the rows are gone, or it would read the failed registration
            // back in. The old trees go first because Build_Ranking_Tree adds to whatever a tree
            // already holds.
            Delete_Ranking_Tree(NT_Info[slot].RankTrees);
            Build_Ranking_Tree(NT_Info[slot].TournID, NT_Info[slot].RankTrees, nullptr);
        }
        return false;
    };
    if (!scores.New_Record()) return undo(false, false);
    FillNewScoreRecord(scores, slot, tempId, record);
    for (int g = 0; g < NT_GROUPS; ++g)
        if (GroupInUse(slot, g))
            scores.Rank[g] = static_cast<int32_t>(Find_Max_Rank(NT_Info[slot].RankTrees[g], 1) + 1);
    if (!scores.Write_Record()) return undo(false, false);
    const long scoreRecord = static_cast<long>(scores.CurrentRecord);
    bool ok = true;
    for (int g = 0; g < NT_GROUPS && ok; ++g) {
        if (!GroupInUse(slot, g)) continue;
        Add_Tree_Node(NT_Info[slot].RankTrees[g], scores.Rank[g], 0, scoreRecord);
        ok = Adjust_Zero_Score(&scores, static_cast<short>(g)) && ReadScore(scores, scoreRecord);
    }
    if (!ok) {
        // The move among the zero totals rewrote other players' ranks too:
        // the last record is ours, the trees come again from the file.
        scores.CurrentRecord = static_cast<uint32_t>(scoreRecord);
        return undo(true, true);
    }

    record->record = playerRecord;
    record->id = static_cast<int32_t>(tempId);
    record->plays[slot] = 0;
    for (int k = 0; k < 5; ++k)
        for (int g = 0; g < NT_GROUPS; ++g) record->scores[slot][k][g] = 0;
    for (int g = 0; g < NT_GROUPS; ++g) record->ranks[slot][g] = GroupInUse(slot, g) ? scores.Rank[g] : -1;
    // The player tree is touched only once nothing can fail any more, which is why the undo has no
    // player node to remove.
    Add_Player_Records_Node(NT_Info[slot].PlayerTree, tempId, playerRecord, scoreRecord);
    return true;
}

bool NT_VerifyRecord(unsigned long score, unsigned char slot, NT_RECORD* record)
{
    if (!record || slot >= NT_SLOTS) return false;
    NT_GameSetting& s = NT_Info[slot];
    CDBPlayer players;
    if (!OpenSoundPlayers(players)) return false;
    const std::string handle = CleanHandle(record->handle);
    const std::string pin = CleanPin(record->PIN);
    SIndex* node = Find_Player_Scores_Struct(s.PlayerTree, record->id);
    // The node's value is the player.dbf row, and the number in the record is the fallback when
    // the ID is not in the tree.
    const unsigned long at = node ? static_cast<unsigned long>(node->value) : record->record;
    bool verified
        = at != 0 && players.Read_Record(at) && CleanHandle(players.Handle) == handle && CleanPin(players.PIN) == pin;
    if (!verified) verified = players.Find_Handle_And_Pin(handle.c_str(), pin.c_str());
    if (!verified) return false;
    const long id = players.ID != 0 ? players.ID : players.TempID;
    if (!node) {
        // Record 0 says the score record is not known yet; the search below fills it in.
        Add_Player_Records_Node(s.PlayerTree, id, players.CurrentRecord, 0);
        node = Find_Player_Scores_Struct(s.PlayerTree, id);
    }

    CDBPlayerScores scores;
    if (!OpenScores(scores)) return false;
    bool found = node && node->record && ReadScore(scores, node->record);
    if (!found) {
        found = scores.Find_Tournament_Player(s.TournID, id, 0);
        if (found && node) node->record = scores.CurrentRecord;
    }
    // The player is verified but has no score record in this tournament, so there is nothing to
    // book and that is no failure.
    if (!found) return true;
    const long mine = static_cast<long>(scores.CurrentRecord);
    if (score != 0) {
        // Worked out before Check_Score, whose false can mean either "not good enough" or "not
        // stored". With a fifth score of 1000, a 900 or another 1000 changes nothing and false is
        // fine; with 1200 a false is reported as a write failure.
        bool wouldChange = false;
        for (int g = 0; g < NT_GROUPS; ++g)
            wouldChange = wouldChange || (scores.Total[g] != -1 && scores.Score[g][4] < score);
        if (scores.Check_Score(score)) {
            int32_t ranks[NT_GROUPS];
            int32_t totals[NT_GROUPS];
            // MoveUp reads other players' records into the same object, so this player's ranks and
            // totals are copied out before the first move.
            std::memcpy(ranks, scores.Rank, sizeof ranks);
            std::memcpy(totals, scores.Total, sizeof totals);
            bool ok = true;
            for (int g = 0; g < NT_GROUPS; ++g) {
                if (ranks[g] <= 0) continue;
                SIndex* me = Find_Rank_Struct(s.RankTrees[g], ranks[g]);
                if (!me) continue;
                // The node must carry the new total before MoveUp compares it with the players
                // above.
                me->value = totals[g];
                ok = MoveUp(scores, s.RankTrees[g], me, g) && ok;
            }
            if (!ok) {
                KGlob.System.FileDebug("ERROR - Could not write the Scores database!\n");
                return false;
            }
        } else if (wouldChange) {
            KGlob.System.FileDebug("ERROR - Could not write the Scores database!\n");
            return false;
        }
    }
    // The moves change ranks, not record numbers, so the player's record is still found under the
    // same number and now holds the final rank of each group.
    if (ReadScore(scores, mine))
        for (int g = 0; g < NT_GROUPS; ++g) record->ranks[slot][g] = scores.Rank[g];
    return true;
}

bool NT_CheckDuplicateName(char* handle)
{
    CDBPlayer players;
    // A table that can't be used counts as "handle taken", so no new name is accepted unchecked.
    if (!OpenSoundPlayers(players)) return true;
    return players.Find_Handle(CleanHandle(handle).c_str());
}

bool NT_CheckBadName(char* name)
{
    return HiScr_CheckFoulName(name, 1);
}

bool NT_GetPINFromDBF(char*, char*, char*)
{
    return false;
}

// Fills exactly n characters, letters or digits, and adds no NUL; the caller needs a zero byte
// behind them.
void Generate_Fake_Data(char* place, unsigned char n, unsigned char letters)
{
    if (!place) return;
    for (unsigned char i = 0; i < n; ++i)
        place[i] = letters ? static_cast<char>('A' + Random(26)) : static_cast<char>('0' + Random(10));
}

void Generate_Test_Data(unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i) {
        NT_RECORD r;
        // The local record starts with undefined contents. Clearing it supplies the NUL after each
        // filled field and leaves sex, birthday and language empty.
        NT_ForgetPlayer(&r);
        Generate_Fake_Data(r.handle, 10, 1);
        Generate_Fake_Data(r.PIN, 4, 0);
        Generate_Fake_Data(r.firstName, 20, 1);
        Generate_Fake_Data(r.lastName, 20, 1);
        Generate_Fake_Data(r.address, 28, 1);
        Generate_Fake_Data(r.city, 16, 1);
        Generate_Fake_Data(r.state, 16, 1);
        Generate_Fake_Data(r.country, 16, 1);
        Generate_Fake_Data(r.postalCode, 16, 0);
        Generate_Fake_Data(r.phone, 20, 0);
        Generate_Fake_Data(r.email, 45, 1);
        Generate_Fake_Data(r.optional, 45, 1);
        NT_AddRecord(0, &r);
    }
}
