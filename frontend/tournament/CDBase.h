// CDBase: the table file engine under every tournament table (locations,
// tournaments, players, scores and the per-tournament score tables).
//
// A table file is a 32-byte header, one 32-byte descriptor per field, then
// fixed-length records numbered from 1. Byte 0 of a record is the deletion
// flag (' ' live, '*' deleted) and stays in the clear; the rest of the
// record is enciphered as one block (RecordCipher.h). Deleted records keep
// their place and number and stay counted.
//
// The engine knows nothing of the fields' meaning: a table class loads its
// field list, and converts between the record buffer (plaintext, flag first)
// and its typed fields in Raw_To_Real / Real_To_Raw.
//
// Promises: every header and record write is flushed and synced before it
// returns, except while a tool laying out a new table has cleared
// SyncEachWrite or a call to the tournament service holds a
// TableSyncDeferral (both sync once instead: when the table closes, or at
// SyncData); nothing is cached; a header whose lengths do not add up, a record
// count beyond the file, a record longer than the cipher takes or more
// fields than the header can count make the open, create or write fail
// without touching the file. Failures are reported by a false result and,
// while a TableSyncDeferral lives, noted for the call (CallWriteFault).
//
// Owns its file, its field table and its record buffer. Not thread-safe:
// tables share the cipher's state, so no two table operations may overlap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class RecordDecipher;

// The file image of the 32-byte header and of one field descriptor. Numbers
// are little-endian byte arrays, so the image is the same on any host.
#pragma pack(push, 1)
struct DbfHeaderImage {
    uint8_t Version; // always 4
    uint8_t Year;    // see CDBase::HeaderDate
    uint8_t Month;
    uint8_t Day;
    uint8_t NumRecords[4];   // u32, deleted records included
    uint8_t HeaderLength[2]; // u16, 32 + 32 x fields
    uint8_t RecordLength[2]; // u16, 1 + sum of the field lengths
    uint8_t Reserved[20];
};
struct DbfFieldImage {
    char Name[11];     // upper-case letters and digits, NUL-padded
    char Type;         // 'N', 'C' or 'D'
    uint8_t Offset[4]; // u32 offset inside the record (first field at 1)
    uint8_t Length;
    uint8_t Decimals;
    uint8_t Reserved[14];
};
#pragma pack(pop)
static_assert(sizeof(DbfHeaderImage) == 32, "table header is 32 bytes");
static_assert(offsetof(DbfHeaderImage, NumRecords) == 4, "record count at 4");
static_assert(offsetof(DbfHeaderImage, HeaderLength) == 8, "header length at 8");
static_assert(offsetof(DbfHeaderImage, RecordLength) == 10, "record length at 10");
static_assert(sizeof(DbfFieldImage) == 32, "field descriptor is 32 bytes");
static_assert(offsetof(DbfFieldImage, Type) == 11, "field type at 11");
static_assert(offsetof(DbfFieldImage, Offset) == 12, "field offset at 12");
static_assert(offsetof(DbfFieldImage, Length) == 16, "field length at 16");
static_assert(offsetof(DbfFieldImage, Decimals) == 17, "decimal count at 17");

constexpr uint8_t kDbfVersion = 4;
constexpr char kDbfLive = ' ';
constexpr char kDbfDeleted = '*';
constexpr int kDbfMaxFields = 255; // the field count is one byte
constexpr int kDbfMaxFieldLength = 127;
constexpr int kDbfMaxRecordLength = 1 + 2048; // flag + the cipher's largest block
constexpr int kDbfNumberWidth = 8;            // "%8ld"
constexpr long kDbfNumberFieldMax = 99999999; // the most 8 characters hold
constexpr long kDbfNumberFieldMin = -9999999;
constexpr int kDbfLongWidth = 11; // "%ld", NUL-padded
constexpr int kDbfPathMax = 254;

// The header as the object keeps it.
struct DbfHeader {
    uint8_t Version;
    uint8_t Year;
    uint8_t Month;
    uint8_t Day;
    uint32_t NumRecords;
    uint16_t HeaderLength;
    uint16_t RecordLength;
};

struct DbfField {
    char Name[12];
    char Type;
    uint32_t Offset;
    uint8_t Length;
    uint8_t Decimals;
};

// One entry of a table class's field list.
struct DbfFieldDef {
    const char* Name;
    char Type;
    uint8_t Length;
};

// While one lives, the record and header writes of every table are flushed
// but not synced. Only a call to the tournament service holds one: the call
// keeps copies of the tables, made and synced before it starts one, and puts
// them back when the call fails, so a record need not reach the disk before
// the next is written; the call syncs the tables once where it commits
// (CDBase::SyncData, and closing a table always syncs). Outside a call a
// booked play is synced as it is written.
//
// The deferral is also where the call learns whether its tables are whole:
// while one lives, every table write, sync or close that fails is noted
// (CDBase::CallWriteFault), the first one kept, and a new deferral starts
// with none. A call whose tables are not whole must not commit.
class TableSyncDeferral {
public:
    TableSyncDeferral();
    ~TableSyncDeferral();
    TableSyncDeferral(const TableSyncDeferral&) = delete;
    TableSyncDeferral& operator=(const TableSyncDeferral&) = delete;
};

// The first table write that failed while a TableSyncDeferral lived: the
// file and the system's error number (0 when the engine refused the write
// itself, a table that was not open for instance).
struct TableWriteFault {
    bool Failed = false;
    int Error = 0;
    char Path[kDbfPathMax + 1] = {};
};

// What stands at a table's path, as looked at without writing to it or
// following a link (CDBase::LookAt).
enum class TableFile {
    Missing,    // nothing there
    Table,      // a table of the class's own fields, whole, that may be written
    OtherTable, // a whole table, but of other fields (another table's file)
    NoTable,    // a plain file that is no table (emptied, cut short, garbage)
    Link,       // a link, dangling or not
    Folder,     // a folder
    NotPlain,   // a device, a pipe or a socket
    Unwritable, // a whole table of its own fields the machine may only read
    Unreadable, // a plain file that cannot be opened even to be read
};

// A table file is renamed or removed only as the plain file it was looked
// at as: `path` is opened without following a link or waiting on a FIFO,
// `accept` (where given) reads the opened file and may refuse it, and `act`
// runs while the file is still open and once its name is seen still leading
// to it. Returns act's result. Where act did not run: false, errno ENOENT
// (nothing there) or EEXIST. *stood (where given) is what stood there:
// Missing, Link, Folder, NotPlain, Unreadable, or NoTable for a plain file
// (whose contents are not looked at here).
bool ActOnLookedAtPlainFile(const std::string& path, const std::function<bool()>& act, TableFile* stood = nullptr,
    const std::function<bool(FILE*)>& accept = nullptr);

class CDBase {
public:
    // name: file name inside the database folder; null leaves the path empty
    // (table classes set it themselves).
    explicit CDBase(const char* name = nullptr);
    virtual ~CDBase();
    CDBase(const CDBase&) = delete;
    CDBase& operator=(const CDBase&) = delete;

    virtual bool Open();
    virtual bool Create();
    // Base body: reads and deciphers record n (1-based), live or deleted,
    // without converting it. Table classes call it as CDBase::Read_Record.
    virtual bool Read_Record(unsigned long n) = 0;
    // Base body: the next live record after the current one, not converted.
    virtual bool Read_Next_Record();
    // Base body: enciphers a copy of the buffer and writes it as the current
    // record, appending (and growing the count) when it lies past the end.
    virtual bool Write_Record() = 0;
    // Selects the record a following Write_Record fills: a deleted record met
    // since the last reuse, else a new one at the end. Writes nothing.
    virtual bool New_Record();
    virtual bool Real_To_Raw() = 0;
    virtual bool Raw_To_Real() = 0;

    bool Read_Header();
    bool Write_Header();
    bool Read_First_Record();
    bool Read_Last_Record();
    bool Read_Prev_Record();
    bool Delete();
    // Takes record n off the end of the table again, as if it had never been
    // appended (an operation that wrote it could not be completed). Only the
    // last record: no other record's number may change. Afterwards there is
    // no current record.
    virtual bool Remove_Last_Record(unsigned long n);
    bool Find_Deleted_Record(unsigned char fromCurrent);
    // Every live record from record 1 on, in order, for whole-table passes:
    // the file is read in large blocks and each record deciphered once, but
    // only its first clearBytes bytes (the flag counts; the cipher runs from
    // a record's start, so a prefix deciphers on its own). visit(n, record)
    // sees that prefix in the clear; the rest of the record is not. The
    // current record and the buffer are left as they were. False when the
    // table is not open or a read fails part way (the records before it
    // have been visited). With a decipher of its own the pass touches
    // nothing shared (only the file's descriptor, read at its offsets), so
    // the thread that owns this object may run it beside the main thread.
    using RecordVisitor = std::function<void(unsigned long n, const uint8_t* record)>;
    bool ScanLiveRecords(size_t clearBytes, const RecordVisitor& visit, const RecordDecipher* decipher = nullptr);
    bool SetLeakID(int, int) { return true; }
    // A tool that lays out a new table whole clears this: its header and
    // record writes are then flushed as always but synced once, when the
    // table closes, instead of after each record. The machine never clears it.
    bool SyncEachWrite = true;
    // Flushes the file and syncs its data now, writes left unsynced by a
    // deferral included. False without an open file or when the sync fails.
    bool SyncData();
    // True while a TableSyncDeferral lives.
    static bool SyncsDeferred();
    // The first failed write noted since the latest deferral began (Failed
    // false when none). The engine notes its own failures; a caller notes
    // one the engine cannot see (a table it could not make or remove) with
    // NoteCallWriteFault. Outside a deferral nothing is noted: callers look
    // at each result themselves.
    static TableWriteFault CallWriteFault();
    static bool CallWriteFailed(); // CallWriteFault().Failed, without a copy
    static void NoteCallWriteFault(const char* path, int error);

    // Little-endian numbers of the service protocol and the header.
    static void ConvertFromDBF(const char* p, unsigned long& v);
    static void ConvertFromDBF(const char* p, unsigned short& v);
    static void ConvertToDBF(char* p, unsigned long& v);
    static void ConvertToDBF(char* p, unsigned short& v);
    // The 8-character number field ("%8ld", first 8 characters kept).
    static void ConvertToNumberField(char* p, long v);
    static void ConvertFromNumberField(const char* p, long& v);
    // The 11-character long text number ("%ld", NUL-padded).
    static void ConvertToDBLong(char* p, long v);
    static void ConvertFromDBLong(const char* p, long& v);

    // Year, month and day bytes of a header made at time t (local time): the
    // year is years since 1900, less 100 when above 100 (2000 = 100, 2001 = 1).
    static void HeaderDate(time_t t, uint8_t& year, uint8_t& month, uint8_t& day);
    // Today's date as "%Y%m%d" (9 bytes with the NUL).
    static void TodayText(char out[9]);

    // The database folder under the machine root, with its trailing '/'.
    static const char* DatabaseFolder();

    // What stands at this table's path, and the system's error number where
    // it could not be opened (Unreadable, Unwritable). Nothing is written, no
    // link followed, and this object's own state is left alone.
    TableFile LookAt(int* error = nullptr) const;
    // What the machine does without this table, and what the operator must do
    // where no call to the tournament service can mend it, for the error
    // log's line about a file of the given kind at its path.
    virtual std::string DamagedInstead(TableFile what) const;
    // The error log's name for a fault of the given kind.
    static std::string DamagedFault(TableFile what, int error);
    // Set by the callers that keep a table up to date (the start's checks and
    // a call to the tournament service): a file of another table's fields is
    // then refused and named as not this table, where by default a class
    // opens it and reads its own fields at the offsets it knows.
    bool RefuseOtherFields = false;

    uint32_t RecordCount() const { return Header.NumRecords; }
    bool IsOpen() const { return File != nullptr; }

    uint8_t AtEnd; // 1: no current record, or a read ran past an end
    DbfHeader Header;
    uint32_t CurrentRecord; // 0 before any
    uint32_t FirstDeleted;  // a deleted record met and not yet reused; 0 = none
    char Path[kDbfPathMax + 1];
    uint8_t FieldCount;
    FILE* File;
    std::vector<DbfField> Fields;
    std::vector<uint8_t> Buffer; // the current record in the clear, flag first

protected:
    // name, or defaultName when name is null, inside the database folder.
    void SetTablePath(const char* name, const char* defaultName);
    // Loads a class's field list (offsets follow at Create). Fails when a
    // field table is already loaded.
    bool LoadFieldList(const DbfFieldDef* defs, int count);
    // Open with or without the check that the header's record count fits the
    // file (the player table repairs that count itself).
    bool OpenTable(bool checkCount);
    void CloseFile();
    void AllocateBuffer();
    // Walks live records from record 1 (fromCurrent 0) or after the current
    // one, until match() accepts the buffer; then converts it.
    bool SearchRecords(unsigned char fromCurrent, const std::function<bool()>& match);
    // Size of the file on disk, -1 when unknown.
    long long FileSize() const;

    // Typed-field access at the offsets a class knows. The buffer is never
    // shorter than KnownRecordLength, so these stay inside it even when the
    // file's own field table is shorter.
    long GetNumber(uint32_t offset) const;
    void PutNumber(uint32_t offset, long v);
    bool NumberEquals(uint32_t offset, long v) const;
    long GetLong(uint32_t offset) const;
    void PutLong(uint32_t offset, long v);
    void GetText(uint32_t offset, uint8_t length, char* out) const; // out: length + 1
    void PutText(uint32_t offset, uint8_t length, const char* text, size_t capacity);

    uint16_t KnownRecordLength = 0;
    // The class's own field list, which a whole table of this kind has; null
    // where the class does not tell its files from others.
    const DbfFieldDef* KnownFields = nullptr;
    int KnownFieldCount = 0;
    // False for a class that repairs a record count that does not fit its
    // file (the player table) instead of refusing the file.
    bool CountMustFit = true;
    // Create, or where a file stands at the path that holds no table of this
    // kind (emptied, cut short, garbage, another table's file), remove it and
    // create. A link, a folder, a table of this kind or one that cannot be
    // read is never touched. The field list must be loaded.
    bool CreateInPlaceOfNoTable();
    // The same for any plain file at the path, a whole table of this kind
    // included (a table the caller replaces whole).
    bool CreateInPlaceOfPlainFile();
    // The header's fields are the class's own (true where the class has none).
    bool HasKnownFields() const;

private:
    bool CreateInPlace(bool anyTable);
    // What the open file `f` holds: this table whole (Table), another
    // table's whole file (OtherTable) or no table (NoTable). `f` stays open.
    TableFile WhatFileHolds(FILE* f) const;
    bool ReadRecordInto(unsigned long n, std::vector<uint8_t>& into);
    bool SeekRecord(unsigned long n);
};
