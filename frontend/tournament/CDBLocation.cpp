#include "CDBLocation.h"

namespace {

const DbfFieldDef kLocationFields[] = {
    {"ID", 'N', 8},
    {"NAME", 'C', 51},
    {"CITY", 'C', 30},
    {"STATE", 'C', 35},
    {"COUNTRY", 'C', 30},
    {"DUMMY", 'C', 32},
};
static_assert(sizeof kLocationFields / sizeof kLocationFields[0] == CDBLocation::kFieldCount, "field count");

enum : uint32_t { kId = 1, kName = 9, kCity = 60, kState = 90, kCountry = 125, kDummy = 155 };
static_assert(kDummy + 32 == CDBLocation::kRecordLength, "location record length");

} // namespace

CDBLocation::CDBLocation(const char* name)
{
    SetTablePath(name, "location.dbf");
    KnownRecordLength = kRecordLength;
    KnownFields = kLocationFields;
    KnownFieldCount = kFieldCount;
}

CDBLocation::~CDBLocation() = default;

bool CDBLocation::Open()
{
    return CDBase::Open();
}

// The service sends the locations again at every call, so a location file
// that is there but no location table (emptied, cut short, garbage, another
// table's file) is made new as a missing one is: nothing in it could be read,
// and the call fills it again. A table that opens is never overwritten.
bool CDBLocation::Create()
{
    if (!LoadFieldList(kLocationFields, kFieldCount)) return false;
    return CreateInPlaceOfNoTable();
}

std::string CDBLocation::DamagedInstead(TableFile what) const
{
    if (what != TableFile::NoTable && what != TableFile::OtherTable) return CDBase::DamagedInstead(what);
    return "the machine makes it new at the next call to the tournament service, which fills it again";
}

bool CDBLocation::Read_Record(unsigned long n)
{
    if (!CDBase::Read_Record(n) || Buffer[0] == kDbfDeleted) return false;
    return Raw_To_Real();
}

bool CDBLocation::Read_Next_Record()
{
    if (!CDBase::Read_Next_Record()) return false;
    return Raw_To_Real();
}

bool CDBLocation::Write_Record()
{
    if (Buffer.empty()) return false;
    std::fill(Buffer.begin(), Buffer.end(), 0);
    Buffer[0] = kDbfLive;
    Real_To_Raw();
    return CDBase::Write_Record();
}

bool CDBLocation::Real_To_Raw()
{
    if (Buffer.size() < kRecordLength) return false;
    PutNumber(kId, ID);
    PutText(kName, 51, Name, sizeof Name);
    PutText(kCity, 30, City, sizeof City);
    PutText(kState, 35, State, sizeof State);
    PutText(kCountry, 30, Country, sizeof Country);
    return true;
}

bool CDBLocation::Raw_To_Real()
{
    if (Buffer.size() < kRecordLength) return false;
    ID = static_cast<int32_t>(GetNumber(kId));
    GetText(kName, 51, Name);
    GetText(kCity, 30, City);
    GetText(kState, 35, State);
    GetText(kCountry, 30, Country);
    return true;
}

bool CDBLocation::Find_ID(long id, unsigned char mode)
{
    return SearchRecords(mode, [&] { return NumberEquals(kId, id); });
}
