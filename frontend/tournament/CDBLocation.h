// CDBLocation: location.dbf, the locations taking part in tournaments.
// Record length 187: ID (N 8), NAME (C 51), CITY (C 30), STATE (C 35),
// COUNTRY (C 30), DUMMY (C 32, written as NUL bytes).
// Typed texts always end in a NUL; a caller may fill them to their length.
#pragma once
#include "CDBase.h"

class CDBLocation : public CDBase {
public:
    static constexpr uint16_t kRecordLength = 187;
    static constexpr int kFieldCount = 6;

    // name inside the database folder; null = "location.dbf".
    explicit CDBLocation(const char* name = nullptr);
    ~CDBLocation() override;

    bool Open() override;
    // Makes the table new in place of a file that holds none (see
    // CreateInPlaceOfNoTable): the service sends every location in a call.
    bool Create() override;
    std::string DamagedInstead(TableFile what) const override;
    bool Read_Record(unsigned long n) override; // false for a deleted record
    bool Read_Next_Record() override;
    bool Write_Record() override; // DUMMY is written as NULs
    bool Real_To_Raw() override;
    bool Raw_To_Real() override;

    // A live record whose stored ID is "%8ld" of id; from record 1 (mode 0)
    // or after the current record.
    bool Find_ID(long id, unsigned char mode);

    int32_t ID = 0;
    char Name[52] = {};
    char City[31] = {};
    char State[36] = {};
    char Country[31] = {};
};
