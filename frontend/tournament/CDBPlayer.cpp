/*
 * Keeps the players' table and, beside it, an index with one small entry per record, so that a
 * search by handle or ID need not read whole records. Typed members pass through Real_To_Raw()
 * into the record buffer and come back through Raw_To_Real(). Entry n stands for record n, deleted
 * or not, and every player read or write also checks or renews the entry. The table is the
 * authority: an index that disagrees is repaired or built again from it. Open() or Create() must
 * succeed before records are written, since writing needs both files.
 */
#include "CDBPlayer.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ErrorLog.h"
#include "SafeFiles.h"
#include "TableDebug.h"

namespace {

// The order and the lengths are the layout on disk, so moving or resizing a row shifts every field
// after it in tables that already exist.
constexpr DbfFieldDef kPlayerFields[] = {
    {"ID", 'N', 8},
    {"TEMPID", 'N', 8},
    {"HANDLE", 'C', 12},
    {"PIN", 'C', 4},
    {"LOCATION", 'N', 8},
    {"MODIFY", 'N', 8},
    {"FIRSTNAME", 'C', 20},
    {"LASTNAME", 'C', 20},
    {"ADDRESS", 'C', 30},
    {"CITY", 'C', 30},
    {"STATE", 'C', 35},
    {"POSTALCODE", 'C', 16},
    {"COUNTRY", 'C', 30},
    {"PHONE", 'C', 20},
    {"BIRTHDAY", 'D', 8},
    {"EMAIL", 'C', 50},
    {"DATEADDED", 'D', 8},
    {"LASTUPDATE", 'D', 8},
    {"OPTIONAL", 'C', 50},
    {"SEX", 'C', 1},
    {"LANGUAGE", 'N', 8},
    {"DUMMY", 'C', 32},
};
static_assert(sizeof kPlayerFields / sizeof kPlayerFields[0] == CDBPlayer::kFieldCount, "field count");

// A field's place in the record, found in the field list by name: the
// record's layout is the list's order and lengths, and nothing else.
struct PlayerField {
    uint32_t Offset; // the deletion mark is byte 0, so the first field is at 1
    uint8_t Length;
};

// Runs at compile time. The loop stops at the first difference or at the end of a, and the last
// test then needs both to stand on the same character, so "ID" does not equal "IDX".
constexpr bool SameName(const char* a, const char* b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

// Adds up the lengths of the fields before the one sought. For PIN that is 1 + 8 + 8 + 12 = 29.
constexpr PlayerField FieldNamed(const char* name)
{
    uint32_t offset = 1;
    for (const DbfFieldDef& f : kPlayerFields) {
        if (SameName(f.Name, name)) return {offset, f.Length};
        offset += f.Length;
    }
    return {0, 0};
}

// These places are worked out while compiling, so no list is searched when a record is read or
// written.
constexpr PlayerField kId = FieldNamed("ID");
constexpr PlayerField kTempId = FieldNamed("TEMPID");
constexpr PlayerField kHandle = FieldNamed("HANDLE");
constexpr PlayerField kPin = FieldNamed("PIN");
constexpr PlayerField kLocation = FieldNamed("LOCATION");
constexpr PlayerField kModify = FieldNamed("MODIFY");
constexpr PlayerField kFirstName = FieldNamed("FIRSTNAME");
constexpr PlayerField kLastName = FieldNamed("LASTNAME");
constexpr PlayerField kAddress = FieldNamed("ADDRESS");
constexpr PlayerField kCity = FieldNamed("CITY");
constexpr PlayerField kState = FieldNamed("STATE");
constexpr PlayerField kPostalCode = FieldNamed("POSTALCODE");
constexpr PlayerField kCountry = FieldNamed("COUNTRY");
constexpr PlayerField kPhone = FieldNamed("PHONE");
constexpr PlayerField kBirthday = FieldNamed("BIRTHDAY");
constexpr PlayerField kEmail = FieldNamed("EMAIL");
constexpr PlayerField kDateAdded = FieldNamed("DATEADDED");
constexpr PlayerField kLastUpdate = FieldNamed("LASTUPDATE");
constexpr PlayerField kOptional = FieldNamed("OPTIONAL");
constexpr PlayerField kSex = FieldNamed("SEX");
constexpr PlayerField kLanguage = FieldNamed("LANGUAGE");
constexpr PlayerField kDummy = FieldNamed("DUMMY");
// A misspelt name finds no field.
static_assert(kId.Length && kTempId.Length && kHandle.Length && kPin.Length && kLocation.Length && kModify.Length
        && kFirstName.Length && kLastName.Length && kAddress.Length && kCity.Length && kState.Length
        && kPostalCode.Length && kCountry.Length && kPhone.Length && kBirthday.Length && kEmail.Length
        && kDateAdded.Length && kLastUpdate.Length && kOptional.Length && kSex.Length && kLanguage.Length
        && kDummy.Length,
    "every player field is in the field list");
// The typed members are as wide as their fields (and a NUL).
static_assert(sizeof CDBPlayer::Handle == kHandle.Length + 1u && sizeof CDBPlayer::PIN == kPin.Length + 1u
        && sizeof CDBPlayer::FirstName == kFirstName.Length + 1u && sizeof CDBPlayer::State == kState.Length + 1u
        && sizeof CDBPlayer::Optional == kOptional.Length + 1u && sizeof CDBPlayer::Sex == kSex.Length + 1u,
    "members hold their fields");
// DUMMY is the last field: it starts at 383 and 383 + 32 = 415, the whole record with its deletion
// mark.
static_assert(kDummy.Offset + kDummy.Length == CDBPlayer::kRecordLength, "player record length");
// 32 bytes of file header and 32 for each of the 22 fields make 736.
static_assert(32 + 32 * CDBPlayer::kFieldCount == CDBPlayer::kHeaderLength, "player header length");

// Stores the low byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
// GetU32() must stay its exact reverse.
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Handle is copied as bare bytes and has no NUL when it fills its field, so readers must bound its
// length with strnlen.
PlayerIndexEntry Decode(const PlayerIndexImage& img)
{
    PlayerIndexEntry e{};
    e.RecordNumber = GetU32(img.RecordNumber);
    e.Mark = img.Mark;
    e.ID = GetU32(img.ID);
    e.TempID = GetU32(img.TempID);
    memcpy(e.Handle, img.Handle, sizeof e.Handle);
    return e;
}

} // namespace

// Open() below compares the record count with the file size itself and repairs a mismatch.
CDBPlayer::CDBPlayer(const char* name)
{
    SetTablePath(name, "player.dbf");
    KnownRecordLength = kRecordLength;
    CountMustFit = false;
}

// Runs the SwitchTournamentsOff hook at most once for this object and keeps its answer for later
// reports. Without a hook nothing is kept, so one that is set afterwards still runs.
std::string CDBPlayer::TournamentsOff() const
{
    if (!SwitchTournamentsOff)
        return "the next start switches tournament play off (it sets tourney.dbf aside as tourney.off)";
    if (!switchedOff_) {
        // Set before the hook runs, so a damage report made from inside the hook does not start it
        // a second time.
        switchedOff_ = true;
        switchedOffSaid_ = SwitchTournamentsOff();
    }
    return switchedOffSaid_;
}

// A player table that does not open switches tournament play off (the start
// sets the tournament table aside), and every call stops on it before the
// login: nothing but the operator can mend it.
std::string CDBPlayer::DamagedInstead(TableFile what) const
{
    // Asking for this text is not free of effects: it is what runs the hook that switches
    // tournament play off.
    const std::string off = TournamentsOff();
    if (what != TableFile::NoTable && what != TableFile::OtherTable) return off + "; " + CDBase::DamagedInstead(what);
    return off
        + ", and no call to the tournament service can mend it (each ends with error 38 before its login): the "
          "operator must delete player.dbf and player.idx, the players then register again and the next call "
          "brings the tournaments back";
}

CDBPlayer::~CDBPlayer()
{
    CloseIndex();
}

// Does nothing when no index is open, so Open(), Create(), the rebuild and the destructor can all
// call it first. Faults are only noted, and the pointer is cleared even when fclose fails, because
// the stream may not be used again after it.
void CDBPlayer::CloseIndex()
{
    if (!IndexFile) return;
    if (fflush(IndexFile) != 0 || fdatasync(fileno(IndexFile)) != 0) NoteCallWriteFault(IndexPath, errno);
    if (fclose(IndexFile) != 0) NoteCallWriteFault(IndexPath, errno);
    IndexFile = nullptr;
}

// Never creates the file: a missing index gives null, which makes Open() build one.
FILE* CDBPlayer::OpenIndex()
{
    FILE* f = OpenStreamNoFollow(IndexPath, O_RDWR, 0600, "r+b");
    // This must come before the first read or write on the stream. Without a buffer each fwrite
    // goes straight to the file, and the ftruncate in Remove_Last_Record() has no pending bytes to
    // fear.
    if (f) setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// Swaps the table's extension for ".idx": "db/player.dbf" gives "db/player.idx". A dot before the
// last slash belongs to a folder, so "my.db/player" keeps its whole name and gives
// "my.db/player.idx".
void CDBPlayer::DeriveIndexPath()
{
    snprintf(IndexPath, sizeof IndexPath, "%s", Path);
    char* slash = strrchr(IndexPath, '/');
    char* dot = strrchr(IndexPath, '.');
    size_t keep = (dot && (!slash || dot > slash)) ? size_t(dot - IndexPath) : strlen(IndexPath);
    IndexPath[keep] = 0;
    if (keep + 4 > kDbfPathMax) { // no room: never let the index land on the table itself
        // The empty path is the sign of failure that Open(), Create() and Rebuild_Index_File()
        // test for.
        IndexPath[0] = 0;
        return;
    }
    strcat(IndexPath, ".idx");
}

// Opens the table, mends its header and length where it can, and only then opens the index, since
// the index is judged by the mended record count. A failure after the table has opened closes it
// again, so no table stays open without its index.
bool CDBPlayer::Open()
{
    CloseIndex();
    if (!OpenTable(false)) return false;
    long long size = FileSize();
    // Three records need exactly 736 + 3 * 415 = 1981 bytes. The product is taken in long long so
    // that a large count in a damaged header cannot overflow 32 bits.
    if (Header.RecordLength != kRecordLength
        || size != Header.HeaderLength + (long long)Header.NumRecords * Header.RecordLength) {
        TableDebugInfo("ERROR - Corrupt Player Database Header!\n");
        // The repair lays a player header over the first 736 bytes; on a file
        // whose header has another length that would cut into its records.
        if (Header.HeaderLength != kHeaderLength) {
            ReportDamagedFile(Path, "its header does not describe a player table", DamagedInstead(TableFile::NoTable));
            CloseFile();
            return false;
        }
        // A file of 1900 bytes with a 736 byte header holds 1164 / 415 = 2 whole records and 334
        // bytes of a third. A file shorter than its header counts as none.
        const long long whole = size < Header.HeaderLength ? 0 : (size - Header.HeaderLength) / kRecordLength;
        const long long cut = size < Header.HeaderLength ? 0 : (size - Header.HeaderLength) % kRecordLength;
        const std::string count = std::to_string(whole) + " whole record" + (whole == 1 ? "" : "s");
        // A wrong record length or count is reported first. What is left for the other branch is a
        // right count followed by extra bytes, such as a header saying 2 for the 1900 byte file
        // above.
        if (Header.RecordLength != kRecordLength || whole != (long long)Header.NumRecords)
            ReportDamagedFile(Path,
                "cut short or its record count is wrong (" + std::to_string(Header.NumRecords)
                    + " records in the header, " + count + " in the file)",
                "the machine rebuilds its header from the whole records and keeps those players");
        else
            ReportDamagedFile(Path,
                "ends in a record cut short (" + std::to_string(cut) + " bytes after its " + count + ")",
                "the machine keeps the whole records' players and drops the cut record");
        // Sets Header.NumRecords from the file's size, so it must run before the length to keep is
        // worked out from that count.
        Rebuild_Header();
        // The cut record's bytes are no player, and left in place they would
        // make every later open see a file that does not fit its header.
        const long long fits = (long long)Header.HeaderLength + (long long)Header.NumRecords * kRecordLength;
        // If the cut fails it is noted as a write fault and the open still goes on with the whole
        // records.
        if (FileSize() > fits && (ftruncate(fileno(File), fits) != 0 || fdatasync(fileno(File)) != 0))
            NoteCallWriteFault(Path, errno);
    }
    // The base read is used because the index is not open yet for Verify_Index(). Its result is
    // not tested, so a table without records still opens.
    CDBase::Read_Record(1);

    DeriveIndexPath();
    if (IndexPath[0] == 0) {
        CloseFile();
        return false;
    }
    IndexFile = OpenIndex();
    bool rebuild = true;
    if (IndexFile) {
        // Only the length is compared here, one entry for each record. Wrong contents in an index
        // of the right length are found record by record in Verify_Index().
        struct stat st;
        rebuild = fstat(fileno(IndexFile), &st) != 0
            || (long long)st.st_size != (long long)Header.NumRecords * kIndexEntrySize;
    }
    if (rebuild && !Rebuild_Index_File()) {
        // The index is made whole and renamed into place, which replaces a
        // link there; what still stops it (a folder at its name, a folder
        // the machine may not write) only the operator can clear.
        const int e = errno;
        ReportDamagedFile(IndexPath, std::string("cannot be made again from player.dbf (") + strerror(e) + ")",
            TournamentsOff()
                + ", and no call to the tournament service can mend it: the operator must remove what stands at its "
                  "name");
        CloseFile();
        // Closing the table may change errno, so the caller gets back the reason the rebuild
        // failed.
        errno = e;
        return false;
    }
    return true;
}

// Makes the table first and then an empty index, which is the right length for a table of no
// records. If the index step fails the new table stays on disk.
bool CDBPlayer::Create()
{
    if (!LoadFieldList(kPlayerFields, kFieldCount)) return false;
    if (!CDBase::Create()) return false;
    CloseIndex();
    DeriveIndexPath();
    if (IndexPath[0] == 0 || !ReplaceWholeFile(IndexPath, "", 0, 0600, true)) {
        NoteCallWriteFault(IndexPath, errno);
        return false;
    }
    IndexFile = OpenIndex();
    return IndexFile != nullptr;
}

// Lays a fresh player header over the file and counts the records from the file's size, ignoring
// its argument. The old field list is cleared first, and the offsets are summed again from the
// known lengths.
bool CDBPlayer::Rebuild_Header(unsigned long)
{
    TableDebugInfo("Rebuilding Player database header information.\n");
    Fields.clear();
    FieldCount = 0;
    LoadFieldList(kPlayerFields, kFieldCount);
    uint32_t offset = 1;
    for (DbfField& f : Fields) {
        f.Offset = offset;
        offset += f.Length;
    }
    Header.Version = kDbfVersion;
    HeaderDate(time(nullptr), Header.Year, Header.Month, Header.Day);
    Header.HeaderLength = kHeaderLength;
    Header.RecordLength = kRecordLength;
    long long size = FileSize();
    // Division drops a record cut short: (1900 - 736) / 415 = 2. A file no longer than the header
    // counts 0, which also keeps a negative difference out of the unsigned count.
    Header.NumRecords = size > kHeaderLength ? uint32_t((size - kHeaderLength) / kRecordLength) : 0;
    AllocateBuffer();
    return Write_Header();
}

// Reads every record in order and gives deleted ones an entry too, because an entry's position is
// its record number. On return the typed members hold the last record read, not the one that was
// current before.
bool CDBPlayer::Rebuild_Index_File()
{
    CloseIndex();
    if (IndexPath[0] == 0) return false;
    // The new index is built whole and renamed over the old one: a link
    // planted at player.idx is replaced, never truncated or written through,
    // and a cut leaves the old index or the new one.
    std::string index;
    // The base read is needed: the override reports a deleted record as a failure, which would end
    // the loop there and leave the later players out.
    for (unsigned long n = 1; CDBase::Read_Record(n); n++) {
        Raw_To_Real();
        PlayerIndexImage img{};
        PutU32(img.RecordNumber, uint32_t(n));
        img.Mark = static_cast<char>(Buffer[0]);
        PutU32(img.ID, uint32_t(ID));
        PutU32(img.TempID, uint32_t(TempID));
        // The image starts zeroed, so a short handle is padded with NULs and a full one is stored
        // without any.
        memcpy(img.Handle, Handle, strnlen(Handle, sizeof img.Handle));
        index.append(reinterpret_cast<const char*>(&img), sizeof img);
    }
    if (!ReplaceWholeFile(IndexPath, index.data(), index.size(), 0600, true)) {
        NoteCallWriteFault(IndexPath, errno);
        return false;
    }
    // The renamed file is a new one, so the stream closed at the top could not have served it.
    IndexFile = OpenIndex();
    if (!IndexFile) return false;
    TableDebugInfo("Generated Player Index file\n");
    return true;
}

// Overwrites one entry in place, at a position counted from record 1: record 5 goes after four
// entries. Record 0 is refused, since subtracting 1 from it would wrap round to a huge position.
// IndexEntry takes the new values before the write, so it holds them even when the write fails.
bool CDBPlayer::WriteIndexEntry(uint32_t record, char mark, uint32_t id, uint32_t tempId, const char* handle)
{
    if (!IndexFile || record == 0) {
        NoteCallWriteFault(IndexPath, 0);
        return false;
    }
    PlayerIndexImage img{};
    PutU32(img.RecordNumber, record);
    img.Mark = mark;
    PutU32(img.ID, id);
    PutU32(img.TempID, tempId);
    memcpy(img.Handle, handle, strnlen(handle, sizeof img.Handle));
    IndexEntry = Decode(img);
    off_t pos = off_t(record - 1) * kIndexEntrySize;
    if (fseeko(IndexFile, pos, SEEK_SET) != 0 || fwrite(&img, 1, sizeof img, IndexFile) != sizeof img
        || fflush(IndexFile) != 0) {
        NoteCallWriteFault(IndexPath, errno);
        return false;
    }
    return true;
}

// Compares the current record, which must be in Buffer, with its index entry and rewrites the
// entry when they differ. False means no check could be made; a repaired entry counts as true.
bool CDBPlayer::Verify_Index()
{
    if (!IndexFile || CurrentRecord == 0) return false;
    off_t pos = off_t(CurrentRecord - 1) * kIndexEntrySize;
    if (fseeko(IndexFile, pos, SEEK_SET) != 0) return false;
    // Compared with the record's own stored fields: a deleted record is not
    // converted, so the typed fields may still hold another record.
    uint32_t id = uint32_t(GetNumber(kId.Offset));
    uint32_t tempId = uint32_t(GetNumber(kTempId.Offset));
    char mark = static_cast<char>(Buffer[0]);
    PlayerIndexImage img{};
    // A read past the end of the index comes back short and counts as a difference, so the missing
    // entry is written. WriteIndexEntry() seeks again first, which a stream needs between a read
    // and a write.
    bool whole = fread(&img, 1, sizeof img, IndexFile) == sizeof img;
    PlayerIndexEntry e = Decode(img);
    if (whole && e.ID == id && e.TempID == tempId && e.Mark == mark) return true;
    // Room for the 12 stored characters and a NUL.
    char handle[13];
    GetText(kHandle.Offset, kHandle.Length, handle);
    WriteIndexEntry(CurrentRecord, mark, id, tempId, handle);
    TableDebugInfo("Repaired Player Index file record %d\n", int(CurrentRecord));
    return true;
}

// Returns false for a deleted record, yet the record is then current and in Buffer while the typed
// members keep their earlier values. Its entry is checked all the same, so the index learns of the
// deletion.
bool CDBPlayer::Read_Record(unsigned long n)
{
    if (!CDBase::Read_Record(n)) return false;
    if (Buffer[0] == kDbfDeleted) {
        Verify_Index();
        return false;
    }
    Raw_To_Real();
    Verify_Index();
    return true;
}

// Makes no test of its own for the deletion mark, so it relies on the base call to pass over
// deleted records.
bool CDBPlayer::Read_Next_Record()
{
    if (!CDBase::Read_Next_Record()) return false;
    Raw_To_Real();
    Verify_Index();
    return true;
}

// Stores the typed members over the current record, so a record must have been read or added
// first. It always marks the record live.
bool CDBPlayer::Write_Record()
{
    if (!File || !IndexFile || CurrentRecord == 0 || Buffer.size() < kRecordLength) {
        NoteCallWriteFault(Path, 0);
        return false;
    }
    TodayText(LastUpdate);
    // The entry goes first: if the record write never happens, the next read
    // of that record repairs the entry.
    WriteIndexEntry(CurrentRecord, kDbfLive, uint32_t(ID), uint32_t(TempID), Handle);
    // Real_To_Raw() leaves DUMMY alone, so clearing the buffer is what fills that field with NULs
    // and keeps an earlier record's bytes out of it.
    std::fill(Buffer.begin(), Buffer.end(), 0);
    Buffer[0] = kDbfLive;
    Real_To_Raw();
    return CDBase::Write_Record();
}

// Fills in only the date. The caller sets the other members and then calls Write_Record(), which
// stores them and the index entry.
bool CDBPlayer::New_Record()
{
    FirstDeleted = 0;
    if (!CDBase::New_Record()) return false;
    TodayText(DateAdded);
    return true;
}

// The entry is built from the typed members, so they must hold the current record. It is marked
// before the table is, and if the table's turn never comes the next read of the record sets the
// entry live again.
bool CDBPlayer::Delete()
{
    if (!File || !IndexFile || CurrentRecord == 0) {
        NoteCallWriteFault(Path, 0);
        return false;
    }
    WriteIndexEntry(CurrentRecord, kDbfDeleted, uint32_t(ID), uint32_t(TempID), Handle);
    return CDBase::Delete();
}

// The table is shortened first, then the index: removing record 5 leaves 5 - 1 = 4 entries.
bool CDBPlayer::Remove_Last_Record(unsigned long n)
{
    if (!IndexFile || !CDBase::Remove_Last_Record(n)) return false;
    // An index longer than the table is rebuilt at the next open; cut here
    // it needs no repair.
    if (ftruncate(fileno(IndexFile), off_t(n - 1) * kIndexEntrySize) != 0) {
        NoteCallWriteFault(IndexPath, errno);
        return false;
    }
    fdatasync(fileno(IndexFile));
    return true;
}

// Each text goes in with its member's size as a bound. The deletion mark is not touched, so
// Write_Record() sets it before calling this.
bool CDBPlayer::Real_To_Raw()
{
    if (Buffer.size() < kRecordLength) return false;
    PutNumber(kId.Offset, ID);
    PutNumber(kTempId.Offset, TempID);
    PutText(kHandle.Offset, kHandle.Length, Handle, sizeof Handle);
    PutText(kPin.Offset, kPin.Length, PIN, sizeof PIN);
    PutNumber(kLocation.Offset, Location);
    PutNumber(kModify.Offset, Modify);
    PutText(kFirstName.Offset, kFirstName.Length, FirstName, sizeof FirstName);
    PutText(kLastName.Offset, kLastName.Length, LastName, sizeof LastName);
    PutText(kAddress.Offset, kAddress.Length, Address, sizeof Address);
    PutText(kCity.Offset, kCity.Length, City, sizeof City);
    PutText(kState.Offset, kState.Length, State, sizeof State);
    PutText(kPostalCode.Offset, kPostalCode.Length, PostalCode, sizeof PostalCode);
    PutText(kCountry.Offset, kCountry.Length, Country, sizeof Country);
    PutText(kPhone.Offset, kPhone.Length, Phone, sizeof Phone);
    PutText(kBirthday.Offset, kBirthday.Length, Birthday, sizeof Birthday);
    PutText(kEmail.Offset, kEmail.Length, Email, sizeof Email);
    PutText(kDateAdded.Offset, kDateAdded.Length, DateAdded, sizeof DateAdded);
    PutText(kLastUpdate.Offset, kLastUpdate.Length, LastUpdate, sizeof LastUpdate);
    PutText(kOptional.Offset, kOptional.Length, Optional, sizeof Optional);
    PutText(kSex.Offset, kSex.Length, Sex, sizeof Sex);
    PutNumber(kLanguage.Offset, Language);
    return true;
}

// A stored number has at most 8 characters, so its largest value, 99999999, fits in 32 bits. Each
// text member needs one byte more than its field for the NUL.
bool CDBPlayer::Raw_To_Real()
{
    if (Buffer.size() < kRecordLength) return false;
    ID = int32_t(GetNumber(kId.Offset));
    TempID = int32_t(GetNumber(kTempId.Offset));
    GetText(kHandle.Offset, kHandle.Length, Handle);
    GetText(kPin.Offset, kPin.Length, PIN);
    Location = int32_t(GetNumber(kLocation.Offset));
    Modify = int32_t(GetNumber(kModify.Offset));
    GetText(kFirstName.Offset, kFirstName.Length, FirstName);
    GetText(kLastName.Offset, kLastName.Length, LastName);
    GetText(kAddress.Offset, kAddress.Length, Address);
    GetText(kCity.Offset, kCity.Length, City);
    GetText(kState.Offset, kState.Length, State);
    GetText(kPostalCode.Offset, kPostalCode.Length, PostalCode);
    GetText(kCountry.Offset, kCountry.Length, Country);
    GetText(kPhone.Offset, kPhone.Length, Phone);
    GetText(kBirthday.Offset, kBirthday.Length, Birthday);
    GetText(kEmail.Offset, kEmail.Length, Email);
    GetText(kDateAdded.Offset, kDateAdded.Length, DateAdded);
    GetText(kLastUpdate.Offset, kLastUpdate.Length, LastUpdate);
    GetText(kOptional.Offset, kOptional.Length, Optional);
    GetText(kSex.Offset, kSex.Length, Sex);
    Language = int32_t(GetNumber(kLanguage.Offset));
    return true;
}

// A handle of the full 12 characters is stored without a NUL, so the length is bounded by the
// field. Lengths must agree, so "ANN" does not match a stored "ANNA".
bool CDBPlayer::StoredHandleIs(const char* handle) const
{
    size_t len = strnlen(reinterpret_cast<const char*>(&Buffer[kHandle.Offset]), kHandle.Length);
    return strlen(handle) == len && memcmp(&Buffer[kHandle.Offset], handle, len) == 0;
}

bool CDBPlayer::StoredPinIs(const char* pin) const
{
    char want[kPin.Length] = {};
    memcpy(want, pin, strnlen(pin, sizeof want)); // a short PIN is NUL-padded like the field
    return memcmp(&Buffer[kPin.Offset], want, sizeof want) == 0;
}

// Returns the record number of the first live entry that matches, or 0 for none, as records count
// from 1. Mode 0 compares the handle, mode 1 the handle and PIN, mode 2 the ID or the temporary
// ID.
unsigned long CDBPlayer::Search_Index_File(unsigned char mode, const char* handle, const char* pin, long id)
{
    if (!IndexFile || mode > 2 || (mode <= 1 && !handle) || (mode == 1 && !pin)) return 0;
    size_t handleLen = mode <= 1 ? strlen(handle) : 0;
    // The stream has no buffer, so reading many entries at once saves a read of the file for each.
    PlayerIndexImage block[kIndexBlockEntries];
    for (off_t pos = 0;; pos += sizeof block) {
        if (fseeko(IndexFile, pos, SEEK_SET) != 0) return 0;
        size_t got = fread(block, 1, sizeof block, IndexFile);
        size_t whole = got / kIndexEntrySize;
        for (size_t i = 0; i < whole; i++) {
            PlayerIndexEntry e = Decode(block[i]);
            if (e.Mark != kDbfLive) continue;
            if (mode == 2) {
                // A temporary ID may match ahead of the real ID sought. Find_ID() then scans on
                // from that record, and it cannot have passed the real one, since entries are
                // searched in order.
                if (e.ID == uint32_t(id) || e.TempID == uint32_t(id)) return e.RecordNumber;
                continue;
            }
            if (strnlen(e.Handle, sizeof e.Handle) != handleLen || memcmp(e.Handle, handle, handleLen) != 0) continue;
            if (mode == 0) return e.RecordNumber;
            // The index holds no PIN, so the record itself is read, which also moves the current
            // record. A record that cannot be read ends the search.
            if (!CDBase::Read_Record(e.RecordNumber)) return 0;
            if (StoredPinIs(pin)) return e.RecordNumber;
        }
        // A short block is the end of the index; an incomplete last entry has already been left
        // out by the division.
        if (got < sizeof block) return 0;
    }
}

// Takes the index's answer only as a place to start and tests the record itself. If the entry says
// 7 but the player is at 9, records 7, 8 and 9 are read. A start of 0 fails at once, without a
// scan of the table.
bool CDBPlayer::FindThroughIndex(unsigned long start, const std::function<bool()>& match)
{
    if (start == 0 || !CDBase::Read_Record(start)) return false;
    // A stale entry still finds a matching record that lies after it.
    bool found = Buffer[0] != kDbfDeleted && match();
    while (!found) {
        if (!CDBase::Read_Next_Record()) return false;
        found = match();
    }
    // Converted only after a match, so a failed search leaves the typed members as they were.
    Raw_To_Real();
    return true;
}

// The mode is ignored: the search starts from the first index entry at each call, so repeating it
// finds the same player.
bool CDBPlayer::Find_Handle(const char* handle, unsigned char)
{
    if (!handle) return false;
    return FindThroughIndex(Search_Index_File(0, handle, nullptr, 0), [&] { return StoredHandleIs(handle); });
}

bool CDBPlayer::Find_Handle_And_Pin(const char* handle, const char* pin, unsigned char)
{
    if (!handle || !pin) return false;
    return FindThroughIndex(
        Search_Index_File(1, handle, pin, 0), [&] { return StoredHandleIs(handle) && StoredPinIs(pin); });
}

bool CDBPlayer::Find_ID(long id, unsigned char)
{
    return FindThroughIndex(Search_Index_File(2, nullptr, nullptr, id), [&] { return NumberEquals(kId.Offset, id); });
}

// Goes through the table and not the index, looking for a temporary ID other than 0. Mode 0 starts
// at record 1, other modes after the current record.
bool CDBPlayer::Find_New_Player(unsigned char mode)
{
    return SearchRecords(mode, [&] { return GetNumber(kTempId.Offset) != 0; });
}

// Reads every record with the base call, which leaves the typed members and the index alone.
// Deleted records do not count, and a table without live players gives 0.
long CDBPlayer::Find_Max_ID()
{
    uint32_t before = CurrentRecord;
    long best = 0;
    for (unsigned long n = 1; CDBase::Read_Record(n); n++) {
        if (Buffer[0] == kDbfDeleted) continue;
        long id = int32_t(GetNumber(kId.Offset));
        if (id > best) best = id;
    }
    // Makes the earlier record current again. This read also converts it, so changes in the typed
    // members that were not yet written are lost.
    if (before != 0) Read_Record(before);
    return best;
}
