#include "CDBLocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// A plain file at path (not a link, not a folder) that opens but does not
// read as a location table. Its open names it in the error log, once.
bool HoldsNoTable(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!plain) return false;
    const char* folder = CDBase::DatabaseFolder();
    const size_t n = strlen(folder);
    if (strncmp(path, folder, n) != 0) return false;
    CDBLocation probe(path + n);
    return !probe.Open();
}

} // namespace

CDBLocation::CDBLocation(const char* name)
{
    SetTablePath(name, "location.dbf");
    KnownRecordLength = kRecordLength;
}

CDBLocation::~CDBLocation() = default;

bool CDBLocation::Open()
{
    return CDBase::Open();
}

// The service sends the locations again at every call, so a location file
// that is there but no table (emptied, cut short, garbage) is made new as a
// missing one is: nothing in it could be read, and the call fills it again.
// A table that opens is never overwritten.
bool CDBLocation::Create()
{
    if (!LoadFieldList(kLocationFields, kFieldCount)) return false;
    errno = 0;
    if (CDBase::Create()) return true;
    if (errno != EEXIST || !HoldsNoTable(Path)) return false;
    if (unlink(Path) != 0) {
        NoteCallWriteFault(Path, errno);
        return false;
    }
    return CDBase::Create();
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
