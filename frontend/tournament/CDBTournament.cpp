/*
 * Maps tournament rows between the fixed-width text of the raw record buffer and typed members.
 * CDBase does the file work, ciphering and stepping over deleted records; the code here supplies
 * the layout and both conversions. Reading fills the buffer and then the members, while writing
 * rebuilds the buffer from the members. A new row therefore needs New_Record first, which resets
 * the members, then the assignments, then Write_Record. Searches compare stored text in the buffer
 * and leave the found row current.
 */
#include "CDBTournament.h"

namespace {

const DbfFieldDef kTournamentFields[] = {
    {"ID", 'N', 8},
    {"GAME", 'N', 8},
    {"NAME", 'C', 50},
    {"DESC", 'C', 100},
    {"STATUS", 'N', 8},
    {"LASTUPDT", 'D', 8},
    {"START", 'N', 8},
    {"END", 'N', 8},
    {"CREDITS", 'N', 8},
    {"TOTPLAYS", 'N', 8},
    {"TOTCREDITS", 'N', 8},
    {"GAMEOPTS", 'N', 8},
    {"RANDSEED", 'N', 8},
    {"SEEDINC", 'N', 8},
    {"PRIZE1", 'C', 50},
    {"PRIZE2", 'C', 50},
    {"PRIZE3", 'C', 50},
    {"GROUP1", 'C', 50},
    {"GROUP2", 'C', 50},
    {"GROUP3", 'C', 50},
    {"SHOWDATE", 'C', 8},
    {"DUMMY", 'C', 24},
};
static_assert(sizeof kTournamentFields / sizeof kTournamentFields[0] == CDBTournament::kFieldCount, "field count");

// Byte 0 is the deletion flag, so fields start at 1 and each offset is the previous one plus its
// width: DESC is at 17 + 50 = 67. These must change together with the field list above.
enum : uint32_t {
    kId = 1,
    kGame = 9,
    kName = 17,
    kDesc = 67,
    kStatus = 167,
    kLastUpdt = 175,
    kStart = 183,
    kEnd = 191,
    kCredits = 199,
    kTotPlays = 207,
    kTotCredits = 215,
    kGameOpts = 223,
    kRandSeed = 231,
    kSeedInc = 239,
    kPrize1 = 247,
    kGroup1 = 397,
    kShowDate = 547,
    kDummy = 555,
};
static_assert(kDummy + 24 == CDBTournament::kRecordLength, "tournament record length");

} // namespace

CDBTournament::CDBTournament(const char* name)
{
    SetTablePath(name, "tourney.dbf");
    KnownRecordLength = kRecordLength;
    KnownFields = kTournamentFields;
    KnownFieldCount = kFieldCount;
}

CDBTournament::~CDBTournament() = default;

long CDBTournament::TimeToStored(time_t t)
{
    // Example: 930000119 gives 119 / 60 = 1, which reads back as 930000060.
    return static_cast<long>((t - DBF_TIME_BASE) / 60);
}

time_t CDBTournament::StoredToTime(long minutes)
{
    // The 64-bit factor matters where long has 32 bits: 99999999 minutes are 5999999940 seconds.
    return static_cast<time_t>(minutes * 60LL + DBF_TIME_BASE);
}

bool CDBTournament::Open()
{
    if (!CDBase::Open()) return false;
    // The base has already loaded record 1, deleted or not. In an empty table the zeroed buffer
    // gives empty texts, zero numbers and times equal to DBF_TIME_BASE.
    Raw_To_Real();
    return true;
}

bool CDBTournament::Create()
{
    // Fails when the object already holds a field list, for example from a table it has open.
    if (!LoadFieldList(kTournamentFields, kFieldCount)) return false;
    if (!CreateInPlaceOfNoTable()) return false;
    Raw_To_Real();
    return true;
}

std::string CDBTournament::DamagedInstead(TableFile what) const
{
    // Only these two states are ones Create replaces; for the rest the base's wording holds.
    if (what != TableFile::NoTable && what != TableFile::OtherTable) return CDBase::DamagedInstead(what);
    return "the machine offers no tournament from it until the next call to the tournament service, which makes it "
           "new and fills it again";
}

bool CDBTournament::Read_Record(unsigned long n)
{
    // For a deleted record the base has already changed Buffer and CurrentRecord, while the
    // members keep their earlier values.
    if (!CDBase::Read_Record(n) || Buffer[0] == kDbfDeleted) return false;
    return Raw_To_Real();
}

bool CDBTournament::Read_Next_Record()
{
    if (!CDBase::Read_Next_Record()) return false;
    return Raw_To_Real();
}

bool CDBTournament::Write_Record()
{
    if (Buffer.empty()) return false;
    // Everything is rebuilt from the members and the row is marked live, so writing over a deleted
    // current record revives it. Delete uses the base's write and so keeps its mark.
    std::fill(Buffer.begin(), Buffer.end(), 0);
    Buffer[0] = kDbfLive;
    Real_To_Raw();
    return CDBase::Write_Record();
}

bool CDBTournament::Real_To_Raw()
{
    if (Buffer.size() < kRecordLength) return false;
    PutNumber(kId, ID);
    PutNumber(kGame, Game);
    PutText(kName, 50, Name, sizeof Name);
    PutText(kDesc, 100, Desc, sizeof Desc);
    PutNumber(kStatus, Status);
    PutText(kLastUpdt, 8, LastUpdt, sizeof LastUpdt);
    PutNumber(kStart, TimeToStored(Start));
    PutNumber(kEnd, TimeToStored(End));
    PutNumber(kCredits, Credits);
    PutNumber(kTotPlays, TotPlays);
    PutNumber(kTotCredits, TotCredits);
    // The signed cast lets all bits set be stored as -1, which reads back as the same unsigned
    // value.
    PutNumber(kGameOpts, static_cast<int32_t>(GameOpts));
    PutNumber(kRandSeed, static_cast<int32_t>(RandSeed));
    PutNumber(kSeedInc, static_cast<int32_t>(SeedInc));
    for (int i = 0; i < 3; i++) {
        PutText(kPrize1 + 50 * i, 50, Prize[i], sizeof Prize[i]);
        PutText(kGroup1 + 50 * i, 50, Group[i], sizeof Group[i]);
    }
    PutNumber(kShowDate, TimeToStored(ShowDate));
    return true;
}

bool CDBTournament::Raw_To_Real()
{
    if (Buffer.size() < kRecordLength) return false;
    ID = static_cast<int32_t>(GetNumber(kId));
    Game = static_cast<int32_t>(GetNumber(kGame));
    GetText(kName, 50, Name);
    GetText(kDesc, 100, Desc);
    Status = static_cast<int32_t>(GetNumber(kStatus));
    GetText(kLastUpdt, 8, LastUpdt);
    Start = StoredToTime(GetNumber(kStart));
    End = StoredToTime(GetNumber(kEnd));
    Credits = static_cast<int32_t>(GetNumber(kCredits));
    TotPlays = static_cast<int32_t>(GetNumber(kTotPlays));
    TotCredits = static_cast<int32_t>(GetNumber(kTotCredits));
    GameOpts = static_cast<uint32_t>(GetNumber(kGameOpts));
    RandSeed = static_cast<uint32_t>(GetNumber(kRandSeed));
    SeedInc = static_cast<uint32_t>(GetNumber(kSeedInc));
    for (int i = 0; i < 3; i++) {
        GetText(kPrize1 + 50 * i, 50, Prize[i]);
        GetText(kGroup1 + 50 * i, 50, Group[i]);
    }
    ShowDate = StoredToTime(GetNumber(kShowDate));
    return true;
}

bool CDBTournament::Find_ID(long id, unsigned char mode)
{
    // Rows that do not match leave the members untouched, since conversion happens only on a hit.
    return SearchRecords(mode, [&] { return NumberEquals(kId, id); });
}

bool CDBTournament::Find_Status(long status, unsigned char mode)
{
    bool forward;
    bool found;
    switch (mode) {
    case FIND_FIRST:
        forward = true;
        found = Read_First_Record();
        break;
    case FIND_NEXT:
        if (CurrentRecord >= Header.NumRecords) return false;
        forward = true;
        // The base version skips deleted rows without converting each one passed; the members are
        // filled at the match below.
        found = CDBase::Read_Next_Record();
        break;
    case FIND_LAST:
        forward = false;
        found = Read_Last_Record();
        break;
    case FIND_PREV:
        if (CurrentRecord <= 1) return false;
        forward = false;
        found = Read_Prev_Record();
        break;
    default:
        return false;
    }
    while (found) {
        if (NumberEquals(kStatus, status)) {
            Raw_To_Real();
            return true;
        }
        // When the walk runs out, CurrentRecord stays on the last row read, so the members may
        // belong to a different row.
        found = forward ? CDBase::Read_Next_Record() : Read_Prev_Record();
    }
    return false;
}

bool CDBTournament::Update_Status()
{
    Read_Record(1);
    return false;
}
