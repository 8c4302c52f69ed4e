// CDBPlayer: player.dbf, the registered tournament players, with its
// companion index player.idx (one 25-byte entry per record, in record
// order: record number, mark, ID, TEMPID, handle) so that a login reads one
// record instead of deciphering the whole table.
//
// Promises: every read through Read_Record / Read_Next_Record checks the
// record's index entry and repairs it; Open repairs a header whose record
// count disagrees with the file and rebuilds a missing or mis-sized index;
// an index entry is written before its record, so an interruption leaves
// an entry that the next read repairs. New records are always appended:
// registrations number their temporary IDs from the record count, so a
// reused slot would hand out a temporary ID that is already taken.
//
// Owns the index file besides what CDBase owns. Repair messages go to the
// core's debug output; nothing else is printed.
#pragma once
#include "CDBase.h"

#pragma pack(push, 1)
struct PlayerIndexImage {
    uint8_t RecordNumber[4]; // u32
    char Mark;               // ' ' live, '*' deleted
    uint8_t ID[4];           // u32
    uint8_t TempID[4];       // u32
    char Handle[12];         // NUL-padded when shorter
};
#pragma pack(pop)
static_assert(sizeof(PlayerIndexImage) == 25, "player index entry is 25 bytes");
static_assert(offsetof(PlayerIndexImage, Mark) == 4, "mark at 4");
static_assert(offsetof(PlayerIndexImage, ID) == 5, "ID at 5");
static_assert(offsetof(PlayerIndexImage, TempID) == 9, "TEMPID at 9");
static_assert(offsetof(PlayerIndexImage, Handle) == 13, "handle at 13");

struct PlayerIndexEntry {
    uint32_t RecordNumber;
    char Mark;
    uint32_t ID;
    uint32_t TempID;
    char Handle[12];
};

class CDBPlayer : public CDBase {
public:
    static constexpr uint16_t kRecordLength = 415;
    static constexpr uint16_t kHeaderLength = 736;
    static constexpr int kFieldCount = 22;
    static constexpr int kIndexEntrySize = 25;
    static constexpr int kIndexBlockEntries = 5;

    // name inside the database folder; null = "player.dbf".
    explicit CDBPlayer(const char* name = nullptr);
    ~CDBPlayer() override;

    bool Open() override;
    bool Create() override; // the table and an empty index
    std::string DamagedInstead(TableFile what) const override;
    // Set by the start before it opens the table: switches tournament play
    // off, once, as the table proves unusable, and says what was done, so
    // that the table's line tells it. Without it (a table found damaged
    // after the start) the line says what the next start does.
    std::function<std::string()> SwitchTournamentsOff;
    // What switching tournament play off did, switching first if not yet.
    std::string TournamentsOff() const;
    bool Read_Record(unsigned long n) override; // false for a deleted record
    bool Read_Next_Record() override;
    bool Write_Record() override; // stamps LASTUPDATE; index entry first
    bool New_Record() override;   // appends; stamps DATEADDED
    bool Real_To_Raw() override;
    bool Raw_To_Real() override;
    bool Delete();
    bool Remove_Last_Record(unsigned long n) override; // the index entry too

    // mode 0 handle, 1 handle and PIN (checked on the record), 2 ID or
    // TEMPID; the record number of the first live match, 0 when none.
    unsigned long Search_Index_File(unsigned char mode, const char* handle, const char* pin, long id);
    bool Find_Handle(const char* handle, unsigned char unused = 0);
    bool Find_Handle_And_Pin(const char* handle, const char* pin, unsigned char unused = 0);
    bool Find_ID(long id, unsigned char unused = 0);
    bool Find_New_Player(unsigned char mode);
    long Find_Max_ID();

    bool Verify_Index();
    bool Rebuild_Index_File();
    bool Rebuild_Header(unsigned long unused = 0);

    int32_t ID = 0;
    int32_t TempID = 0;
    char Handle[13] = {};
    char PIN[5] = {};
    int32_t Location = 0;
    int32_t Modify = 0;
    char FirstName[21] = {};
    char LastName[21] = {};
    char Address[31] = {};
    char City[31] = {};
    char State[36] = {};
    char PostalCode[17] = {};
    char Country[31] = {};
    char Phone[21] = {};
    char Birthday[9] = {};
    char Email[51] = {};
    char DateAdded[9] = {};
    char LastUpdate[9] = {};
    char Optional[51] = {};
    char Sex[2] = {};
    int32_t Language = 0;

    PlayerIndexEntry IndexEntry = {};
    char IndexPath[kDbfPathMax + 1] = {};
    FILE* IndexFile = nullptr;

private:
    mutable bool switchedOff_ = false;
    mutable std::string switchedOffSaid_;

    void CloseIndex();
    void DeriveIndexPath();
    // The index opened read-write, unbuffered; null for a link or a missing file.
    FILE* OpenIndex();
    bool WriteIndexEntry(uint32_t record, char mark, uint32_t id, uint32_t tempId, const char* handle);
    bool StoredHandleIs(const char* handle) const;
    bool StoredPinIs(const char* pin) const;
    bool FindThroughIndex(unsigned long start, const std::function<bool()>& match);
};
