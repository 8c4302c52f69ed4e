/*
 * Keeps tournament players' totals, ranks, best scores and score times in a DBF table and works
 * out places within a tournament. A search leaves the record it finds in Buffer and in the
 * members; Write_Record rebuilds Buffer from the members before handing it to CDBase. There is one
 * current record, and the next search replaces it, so the ranking methods copy what they need
 * beforehand and read their own record again before the final write. A tournament's records can
 * also be moved out into a table of their own.
 */
#include "CDBPlayerScores.h"

#include <cstring>

namespace {

// Order and widths fix the byte offsets listed below. Byte 0 holds the deletion mark, so DIRTY
// starts at 1 and the widths add up to 424 of the record's 425 bytes. A change here must be
// matched there, and tables already on disk keep the old layout.
const DbfFieldDef kScoreFields[] = {
    {"DIRTY", 'C', 1},
    {"TOURNID", 'N', 8},
    {"PLAYERID", 'N', 8},
    {"NEWPLAYS", 'N', 8},
    {"NUMPLAYS", 'N', 8},
    {"LANGUAGE", 'N', 8},
    {"HANDLE", 'C', 12},
    {"CITY", 'C', 30},
    {"STATE", 'C', 35},
    {"LOCATION", 'C', 51},
    {"TOTAL1", 'N', 8},
    {"TOTAL2", 'N', 8},
    {"TOTAL3", 'N', 8},
    {"RANK1", 'N', 8},
    {"RANK2", 'N', 8},
    {"RANK3", 'N', 8},
    {"SCORE11", 'N', 8},
    {"SCORE12", 'N', 8},
    {"SCORE13", 'N', 8},
    {"SCORE14", 'N', 8},
    {"SCORE15", 'N', 8},
    {"SCORE21", 'N', 8},
    {"SCORE22", 'N', 8},
    {"SCORE23", 'N', 8},
    {"SCORE24", 'N', 8},
    {"SCORE25", 'N', 8},
    {"SCORE31", 'N', 8},
    {"SCORE32", 'N', 8},
    {"SCORE33", 'N', 8},
    {"SCORE34", 'N', 8},
    {"SCORE35", 'N', 8},
    {"SCDATE1", 'C', 11},
    {"SCDATE2", 'C', 11},
    {"SCDATE3", 'C', 11},
    {"SCDATE4", 'C', 11},
    {"SCDATE5", 'C', 11},
    {"DUMMY", 'C', 32},
};
static_assert(sizeof kScoreFields / sizeof kScoreFields[0] == CDBPlayerScores::kFieldCount, "field count");

// Where a field is one of a run, the offset is that of the first. Score[g][k] lies at kScore11 +
// 40 * g + 8 * k, so Score[1][2] is at 218 + 40 + 16 = 274, which is SCORE23.
enum : uint32_t {
    kDirty = 1,
    kTournId = 2,
    kPlayerId = 10,
    kNewPlays = 18,
    kNumPlays = 26,
    kLanguage = 34,
    kHandle = 42,
    kCity = 54,
    kState = 84,
    kLocation = 119,
    kTotal1 = 170,
    kRank1 = 194,
    kScore11 = 218,
    kScDate1 = 338,
    kDummy = 393,
};
static_assert(kScore11 + 15 * 8 == kScDate1, "score dates follow the scores");
static_assert(kDummy + 32 == CDBPlayerScores::kRecordLength, "scores record length");
// The ranking fields (TOURNID to RANK3) end here.
constexpr uint32_t kRankFieldsEnd = kRank1 + 8 * CDBPlayerScores::kGroups;
static_assert(kRankFieldsEnd == kScore11, "the scores follow the ranks");

// Decodes from the bytes it is given instead of from Buffer, so a scan can use it without going
// through the members.
int32_t StoredNumber(const uint8_t* record, uint32_t offset)
{
    long v;
    CDBase::ConvertFromNumberField(reinterpret_cast<const char*>(record + offset), v);
    return int32_t(v);
}

} // namespace

CDBPlayerScores::CDBPlayerScores(const char* name)
{
    SetTablePath(name, "scores.dbf");
    KnownRecordLength = kRecordLength;
    KnownFields = kScoreFields;
    KnownFieldCount = kFieldCount;
}

// Compares the whole path, folder included. The answer decides whether a file may be replaced by
// an empty table.
bool CDBPlayerScores::IsScoresTable() const
{
    return std::string(DatabaseFolder()) + "scores.dbf" == Path;
}

CDBPlayerScores::~CDBPlayerScores() = default;

// The start makes scores.dbf new in place of a plain file that holds no
// scores table, before any play is written: logins and plays go on, and a
// call's first ranking makes it new again. A tournament's own score table
// is never brought again.
std::string CDBPlayerScores::DamagedInstead(TableFile what) const
{
    if ((what != TableFile::NoTable && what != TableFile::OtherTable) || !IsScoresTable())
        return CDBase::DamagedInstead(what);
    return "the machine makes it new and empty now: the rankings show empty until a call to the tournament service "
           "brings them";
}

void CDBPlayerScores::TournamentTableName(long tournament, char* out, size_t size)
{
    snprintf(out, size, "SC%06ld.dbf", tournament);
}

bool CDBPlayerScores::Open()
{
    return CDBase::Open();
}

bool CDBPlayerScores::Create()
{
    if (!LoadFieldList(kScoreFields, kFieldCount)) return false;
    // scores.dbf holds nothing a call cannot bring again; a tournament's own
    // score table is the only copy of its records.
    return IsScoresTable() ? CreateInPlaceOfNoTable() : CDBase::Create();
}

bool CDBPlayerScores::CreateAnew()
{
    // Refuses every table but scores.dbf, since the call below puts a new table where a file
    // already stands.
    if (!IsScoresTable() || !LoadFieldList(kScoreFields, kFieldCount)) return false;
    return CreateInPlaceOfPlainFile();
}

bool CDBPlayerScores::Read_Record(unsigned long n)
{
    // For a deleted record Buffer holds the new bytes while the members keep their previous
    // values, because Raw_To_Real is not reached.
    if (!CDBase::Read_Record(n) || Buffer[0] == kDbfDeleted) return false;
    return Raw_To_Real();
}

bool CDBPlayerScores::Read_Next_Record()
{
    if (!CDBase::Read_Next_Record()) return false;
    return Raw_To_Real();
}

bool CDBPlayerScores::Write_Record()
{
    // The length check keeps the subtraction below from wrapping round to a huge size.
    if (Buffer.size() < kRecordLength || Header.RecordLength < 32) return false;
    // DUMMY (the record's last 32 bytes) keeps what was read.
    size_t keep = Header.RecordLength - 32;
    // Clearing comes before Real_To_Raw so that no bytes of an earlier record remain around the
    // new values. With 425-byte records this clears bytes 0 to 392 and leaves DUMMY from 393 on.
    std::fill(Buffer.begin(), Buffer.begin() + keep, 0);
    std::fill(Buffer.begin() + Header.RecordLength, Buffer.end(), 0);
    // Writing a record always marks it live, even if Buffer held a deleted one.
    Buffer[0] = kDbfLive;
    Real_To_Raw();
    return CDBase::Write_Record();
}

bool CDBPlayerScores::Real_To_Raw()
{
    if (Buffer.size() < kRecordLength) return false;
    Buffer[kDirty] = Dirty;
    PutNumber(kTournId, TournID);
    PutNumber(kPlayerId, PlayerID);
    PutNumber(kNewPlays, NewPlays);
    PutNumber(kNumPlays, NumPlays);
    PutNumber(kLanguage, Language);
    PutText(kHandle, 12, Handle, sizeof Handle);
    PutText(kCity, 30, City, sizeof City);
    PutText(kState, 35, State, sizeof State);
    PutText(kLocation, 51, Location, sizeof Location);
    for (int g = 0; g < kGroups; g++) {
        PutNumber(kTotal1 + 8 * g, Total[g]);
        PutNumber(kRank1 + 8 * g, Rank[g]);
        for (int k = 0; k < kScores; k++) PutNumber(kScore11 + 40 * g + 8 * k, int32_t(Score[g][k]));
    }
    // The score times are 11 bytes wide, not 8, and go through PutLong; Raw_To_Real must read them
    // with the matching GetLong and the same step.
    for (int k = 0; k < kScores; k++) PutLong(kScDate1 + 11 * k, long(ScDate[k]));
    return true;
}

bool CDBPlayerScores::Raw_To_Real()
{
    if (Buffer.size() < kRecordLength) return false;
    Dirty = Buffer[kDirty];
    TournID = int32_t(GetNumber(kTournId));
    PlayerID = int32_t(GetNumber(kPlayerId));
    NewPlays = int32_t(GetNumber(kNewPlays));
    NumPlays = int32_t(GetNumber(kNumPlays));
    Language = int32_t(GetNumber(kLanguage));
    GetText(kHandle, 12, Handle);
    GetText(kCity, 30, City);
    GetText(kState, 35, State);
    GetText(kLocation, 51, Location);
    for (int g = 0; g < kGroups; g++) {
        Total[g] = int32_t(GetNumber(kTotal1 + 8 * g));
        Rank[g] = int32_t(GetNumber(kRank1 + 8 * g));
        for (int k = 0; k < kScores; k++) Score[g][k] = uint32_t(GetNumber(kScore11 + 40 * g + 8 * k));
    }
    for (int k = 0; k < kScores; k++) ScDate[k] = time_t(int32_t(GetLong(kScDate1 + 11 * k)));
    return true;
}

bool CDBPlayerScores::ScanRankFields(
    const std::function<void(unsigned long n, const RankFields&)>& visit, const RecordDecipher* decipher)
{
    const size_t inFile = Header.RecordLength;
    return ScanLiveRecords(
        kRankFieldsEnd,
        [&](unsigned long n, const uint8_t* record) {
            // A file with shorter records reads the missing fields as empty,
            // as Read_Record does.
            uint8_t padded[kRankFieldsEnd];
            if (inFile < kRankFieldsEnd) {
                memset(padded, 0, sizeof padded);
                memcpy(padded, record, inFile);
                record = padded;
            }
            RankFields f;
            f.TournID = StoredNumber(record, kTournId);
            f.PlayerID = StoredNumber(record, kPlayerId);
            for (int g = 0; g < kGroups; g++) {
                f.Total[g] = StoredNumber(record, kTotal1 + 8 * g);
                f.Rank[g] = StoredNumber(record, kRank1 + 8 * g);
            }
            visit(n, f);
        },
        decipher);
}

bool CDBPlayerScores::Find_Tournament_ID(long tournament, unsigned char mode)
{
    return SearchRecords(mode, [&] { return NumberEquals(kTournId, tournament); });
}

bool CDBPlayerScores::Find_Dirty_Tournament_ID(long tournament, unsigned char mode)
{
    return SearchRecords(mode, [&] { return Buffer[kDirty] != 0 && NumberEquals(kTournId, tournament); });
}

bool CDBPlayerScores::Find_Player_ID(long player, unsigned char mode)
{
    return SearchRecords(mode, [&] { return NumberEquals(kPlayerId, player); });
}

bool CDBPlayerScores::Find_Tournament_Player(long tournament, long player, unsigned char mode)
{
    return SearchRecords(mode, [&] { return NumberEquals(kTournId, tournament) && NumberEquals(kPlayerId, player); });
}

// Looks for a holder of the given rank. When a search from the start (mode 0) finds none, rank is
// changed to one more than the highest rank seen below it: with ranks 1, 2 and 5 in use, asking
// for 9 gives 6. RankWalk uses this to jump over gaps.
bool CDBPlayerScores::Find_Tournament_Rank(long tournament, long group, long& rank, unsigned char mode)
{
    if (group < 0 || group >= kGroups) return false;
    const uint32_t rankAt = kRank1 + 8 * uint32_t(group);
    long highestBelow = 0; // ranks start at 1; 0 = none seen
    const long wanted = rank;
    bool found = SearchRecords(mode, [&] {
        if (!NumberEquals(kTournId, tournament)) return false;
        long r = int32_t(GetNumber(rankAt));
        if (r == wanted) return true;
        if (r >= 1 && r < wanted && r > highestBelow) highestBelow = r;
        return false;
    });
    // A continued search has not seen the whole table, so its highestBelow says nothing reliable
    // and rank stays as it was.
    if (!found && mode == 0) rank = highestBelow + 1;
    return found;
}

bool CDBPlayerScores::Update_Player_ID(long newId, long oldId)
{
    // Stops at the first failed write; records changed before that keep the new ID.
    for (bool more = Find_Player_ID(oldId, 0); more; more = Find_Player_ID(oldId, 1)) {
        PlayerID = int32_t(newId);
        if (!Write_Record()) return false;
    }
    return true;
}

// Works on the record already in the members. The score must beat a group's fifth score to enter,
// so an equal one changes nothing, and a group whose total is -1 is passed over.
bool CDBPlayerScores::Check_Score(unsigned long score)
{
    const uint32_t s = uint32_t(score);
    bool changed = false;
    for (int g = 0; g < kGroups; g++) {
        if (Total[g] == -1 || !(Score[g][kScores - 1] < s)) continue;
        // The score times belong to the deepest group in use.
        const bool last = g == kGroups - 1 || Total[g + 1] == -1;
        // Shifts lower scores down from the end until the place is free. With 90, 80, 70, 60, 50
        // and a new 75, the 60 and 70 move down, 75 lands at index 2, and the total becomes 375.
        int k = kScores - 2;
        while (k >= 0 && Score[g][k] < s) {
            Score[g][k + 1] = Score[g][k];
            if (last) ScDate[k + 1] = ScDate[k];
            k--;
        }
        Score[g][k + 1] = s;
        if (last) ScDate[k + 1] = time(nullptr);
        uint32_t sum = 0;
        for (int i = 0; i < kScores; i++) sum += Score[g][i];
        Total[g] = int32_t(sum);
        Dirty = 1;
        changed = true;
    }
    if (!changed) return false;
    return Write_Record();
}

// Walks from rank r towards 1 and returns the place that total earns. Holders with a lower total
// move down one rank; the first with an equal or higher total ends the walk, so ties favour the
// earlier holder. Example: starting at 4 with 300 against 500, 250 and 200, the last two become 3
// and 4 and the result is 2. An r below 1 returns 1 without searching. The members are overwritten
// on the way.
long CDBPlayerScores::RankWalk(int32_t tournament, int32_t player, int group, long total, long r)
{
    long n = 1;
    while (r > 0) {
        bool found = Find_Tournament_Rank(tournament, group, r, 0);
        if (found && PlayerID == player) {
            // The player's own record must not block the walk, so another holder of the same rank
            // is looked for behind it.
            found = Find_Tournament_Rank(tournament, group, r, 1);
            if (!found) {
                r--;
                continue;
            }
        }
        if (found) {
            if (Total[group] >= total) return r + 1;
            const long held = r;
            do {
                // The player's own rank is left for the caller to write. A failed write is only
                // noted, and the walk goes on.
                if (PlayerID != player) {
                    Rank[group] = int32_t(held + 1);
                    if (!Write_Record()) RankWriteFailed = true;
                }
            } while (Find_Tournament_Rank(tournament, group, r, 1));
            r = held - 1;
        } else {
            if (r == 1) n = 1;
            // After a failed search r is one above the next rank in use, so this step lands on
            // that rank, or on 0 when none is left.
            r--;
        }
    }
    return n;
}

bool CDBPlayerScores::Rank_Player(short group)
{
    if (group < 0 || group >= kGroups || CurrentRecord == 0) return false;
    // These copies are taken before the walk, which loads other players' records into the same
    // members.
    const uint32_t me = CurrentRecord;
    const int32_t player = PlayerID, tournament = TournID;
    const long total = Total[group];
    RankWriteFailed = false;
    const long n = RankWalk(tournament, player, group, total, Rank[group]);
    if (!Read_Record(me)) return false;
    Rank[group] = int32_t(n);
    return Write_Record() && !RankWriteFailed;
}

bool CDBPlayerScores::Rank_Tournament_Player(long tournament, long player, long* totals)
{
    if (!totals) return false;
    if (!Find_Tournament_Player(tournament, player, 0)) {
        New_Record();
        snprintf(Handle, sizeof Handle, "Player");
        snprintf(City, sizeof City, "Network");
        snprintf(State, sizeof State, "Earth");
        TournID = int32_t(tournament);
        PlayerID = int32_t(player);
        for (int g = 0; g < kGroups; g++) {
            Rank[g] = -1;
            Total[g] = int32_t(totals[g]);
        }
        Write_Record();
    }
    const uint32_t me = CurrentRecord;
    RankWriteFailed = false;
    long result[kGroups] = {1, 1, 1};
    long start[kGroups];
    bool takes[kGroups];
    for (int g = 0; g < kGroups; g++) {
        takes[g] = Total[g] < totals[g];
        // A rank of 0 would skip the walk, so it starts from the record count instead. All three
        // starts are taken now, before the first walk replaces Rank and Total.
        start[g] = Rank[g] == 0 ? long(Header.NumRecords) : Rank[g];
    }
    for (int g = 0; g < kGroups; g++) {
        if (!takes[g]) continue;
        // A rank of -1 stays -1, and no other player is moved for that group.
        result[g] = start[g] == -1 ? -1 : RankWalk(int32_t(tournament), int32_t(player), g, totals[g], start[g]);
    }
    if (!Read_Record(me)) return false;
    for (int g = 0; g < kGroups; g++) {
        Rank[g] = int32_t(result[g]);
        Total[g] = int32_t(totals[g]);
    }
    return Write_Record() && !RankWriteFailed;
}

bool CDBPlayerScores::Delete_Tournament_Records(long tournament)
{
    char name[32];
    TournamentTableName(tournament, name, sizeof name);
    CDBPlayerScores closed(name);
    if (strcmp(closed.Path, Path) == 0) return false;     // copying a table into itself would never end
    // The target table must be ready before anything is deleted here; if it can be neither created
    // nor opened, nothing has changed.
    if (!closed.Create() && !closed.Open()) return false; // these records are the only copy: keep them here
    for (bool more = Find_Tournament_ID(tournament, 0); more; more = Find_Tournament_ID(tournament, 1)) {
        if (!closed.New_Record()) return false;
        // Copies bytes 1 to 392, everything between the deletion mark and DUMMY. Raw_To_Real must
        // follow, because Write_Record clears those bytes and fills them again from the members.
        memcpy(&closed.Buffer[1], &Buffer[1], kDummy - 1);
        closed.Raw_To_Real();
        if (!closed.Write_Record()) return false;
        // Deleted only after the copy is written, so a failure can leave a record in both tables
        // but not in neither.
        if (!Delete()) return false;
    }
    return true;
}
