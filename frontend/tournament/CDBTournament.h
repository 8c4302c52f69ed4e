// CDBTournament: tourney.dbf, the tournaments with their game, schedule,
// status, prices, counters, prizes and ranking-group names.
// Record length 579, 22 fields. START, END and SHOWDATE are stored as whole
// minutes since DBF_TIME_BASE, so typed times lose their seconds on write.
#pragma once
#include "CDBase.h"

// Stored tournament times are minutes since this calendar time
// (21 June 1999 21:20:00 UTC).
constexpr long long DBF_TIME_BASE = 930000000LL;

enum : long {
    TOURN_STATUS_SCHEDULED = 1,
    TOURN_STATUS_RUNNING = 2,
    TOURN_STATUS_ENDED = 3,
    TOURN_STATUS_CLOSED = 4,
    TOURN_STATUS_DELETED = 5,
};

enum : unsigned char { FIND_FIRST = 0, FIND_NEXT = 1, FIND_LAST = 4, FIND_PREV = 5 };

class CDBTournament : public CDBase {
public:
    static constexpr uint16_t kRecordLength = 579;
    static constexpr int kFieldCount = 22;

    // name inside the database folder; null = "tourney.dbf".
    explicit CDBTournament(const char* name = nullptr);
    ~CDBTournament() override;

    bool Open() override; // also converts the record it read (or the empty buffer)
    // Makes the table new in place of a file that holds none (see
    // CreateInPlaceOfNoTable): the service sends its tournaments in a call.
    bool Create() override;
    std::string DamagedInstead(TableFile what) const override;
    bool Read_Record(unsigned long n) override; // false for a deleted record
    bool Read_Next_Record() override;
    bool Write_Record() override; // DUMMY is written as NULs
    bool Real_To_Raw() override;
    bool Raw_To_Real() override;

    bool Find_ID(long id, unsigned char mode);
    // mode FIND_FIRST / FIND_NEXT walk forward, FIND_LAST / FIND_PREV
    // backward; any other mode fails without reading.
    bool Find_Status(long status, unsigned char mode);
    // Reads record 1 and reports false; kept for callers of the old interface.
    bool Update_Status();

    // Minutes since DBF_TIME_BASE <-> calendar time (remainder dropped
    // towards zero).
    static long TimeToStored(time_t t);
    static time_t StoredToTime(long minutes);

    int32_t ID = 0;
    int32_t Game = 0;
    int32_t Scope = 0; // not stored
    int32_t Status = 0;
    char Name[51] = {};
    char Desc[101] = {};
    char LastUpdt[9] = {};
    time_t Start = 0;
    time_t End = 0;
    int32_t Credits = 0;
    int32_t TotPlays = 0;
    int32_t TotCredits = 0;
    uint32_t GameOpts = 0;
    uint32_t RandSeed = 0;
    uint32_t SeedInc = 0;
    char Prize[3][51] = {};
    char Group[3][51] = {};
    time_t ShowDate = 0;
};
