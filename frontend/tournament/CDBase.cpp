#include "CDBase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "RecordCipher.h"
#include "SafeFiles.h"
#include "TableDebug.h"

namespace {

const char* const kDatabaseFolder = machine::kTournamentDatabaseFolder;

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t GetU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Reads a number the way the stored text forms were always read: blanks,
// an optional sign, digits up to the first other character; no digits is 0.
// Blanks and digits of the "C" locale, tested in place: whole-table passes
// read millions of these.
inline bool StoredBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool StoredDigit(char c)
{
    return c >= '0' && c <= '9';
}

long ParseStoredNumber(const char* p, size_t width)
{
    size_t i = 0;
    while (i < width && StoredBlank(p[i])) i++;
    bool negative = false;
    if (i < width && (p[i] == '-' || p[i] == '+')) {
        negative = p[i] == '-';
        i++;
    }
    long long v = 0; // at most 11 digits: no overflow
    while (i < width && StoredDigit(p[i])) v = v * 10 + (p[i++] - '0');
    return static_cast<long>(negative ? -v : v);
}

// Table objects live on the front end's main thread only.
int s_SyncDeferrals = 0;

// Noted under a lock: a failure is rare, and a table read by another thread
// may fail beside the call.
std::mutex s_FaultLock;
TableWriteFault s_CallFault;
std::atomic<bool> s_CallFailed{false};

} // namespace

TableSyncDeferral::TableSyncDeferral()
{
    if (s_SyncDeferrals++ == 0) {
        std::lock_guard<std::mutex> hold(s_FaultLock);
        s_CallFault = TableWriteFault{};
        s_CallFailed = false;
    }
}

TableSyncDeferral::~TableSyncDeferral()
{
    s_SyncDeferrals--;
}

bool CDBase::SyncsDeferred()
{
    return s_SyncDeferrals > 0;
}

TableWriteFault CDBase::CallWriteFault()
{
    std::lock_guard<std::mutex> hold(s_FaultLock);
    return s_CallFault;
}

bool CDBase::CallWriteFailed()
{
    return s_CallFailed;
}

void CDBase::NoteCallWriteFault(const char* path, int error)
{
    if (!SyncsDeferred()) return;
    std::lock_guard<std::mutex> hold(s_FaultLock);
    if (s_CallFault.Failed) return;
    s_CallFailed = true;
    s_CallFault.Failed = true;
    s_CallFault.Error = error;
    snprintf(s_CallFault.Path, sizeof s_CallFault.Path, "%s", path ? path : "");
}

bool CDBase::SyncData()
{
    if (!File) return false;
    if (fflush(File) != 0 || fdatasync(fileno(File)) != 0) {
        NoteCallWriteFault(Path, errno);
        return false;
    }
    return true;
}

const char* CDBase::DatabaseFolder()
{
    static thread_local std::string folder;
    folder = MachinePath(kDatabaseFolder);
    return folder.c_str();
}

CDBase::CDBase(const char* name)
    : AtEnd(1), Header{}, CurrentRecord(0), FirstDeleted(0), Path{}, FieldCount(0), File(nullptr)
{
    if (name) snprintf(Path, sizeof Path, "%s%s", DatabaseFolder(), name);
}

CDBase::~CDBase()
{
    Fields.clear();
    CloseFile();
    Buffer.clear();
}

void CDBase::SetTablePath(const char* name, const char* defaultName)
{
    snprintf(Path, sizeof Path, "%s%s", DatabaseFolder(), name ? name : defaultName);
}

void CDBase::CloseFile()
{
    if (!File) return;
    // A call's writes were only flushed: this sync is where they reach the
    // disk, so its failure is the call's too.
    if (fflush(File) != 0 || fdatasync(fileno(File)) != 0) NoteCallWriteFault(Path, errno);
    if (fclose(File) != 0) NoteCallWriteFault(Path, errno);
    File = nullptr;
}

void CDBase::AllocateBuffer()
{
    size_t n = Header.RecordLength > KnownRecordLength ? Header.RecordLength : KnownRecordLength;
    Buffer.assign(n, 0);
}

long long CDBase::FileSize() const
{
    if (!File) return -1;
    struct stat st;
    if (fstat(fileno(File), &st) != 0) return -1;
    return st.st_size;
}

bool CDBase::LoadFieldList(const DbfFieldDef* defs, int count)
{
    if (FieldCount != 0 || !Fields.empty()) return false;
    if (count < 1 || count > kDbfMaxFields) return false;
    Fields.clear();
    for (int i = 0; i < count; i++) {
        DbfField f{};
        snprintf(f.Name, sizeof f.Name, "%s", defs[i].Name);
        f.Type = defs[i].Type;
        f.Length = defs[i].Length;
        Fields.push_back(f);
    }
    FieldCount = static_cast<uint8_t>(count);
    return true;
}

bool CDBase::Open()
{
    return OpenTable(true);
}

namespace {

// Reads a header and nothing else; the object behind CDBase::LookAt.
class ProbeTable : public CDBase {
public:
    bool Read_Record(unsigned long) override { return false; }
    bool Write_Record() override { return false; }
    bool Real_To_Raw() override { return false; }
    bool Raw_To_Real() override { return false; }
    void Let(FILE* f) { File = f; }
    void Forget()
    {
        // Opened to be read only: nothing to flush or sync.
        if (File) fclose(File);
        File = nullptr;
    }
    using CDBase::FileSize;
    using CDBase::HasKnownFields;
    void Know(const DbfFieldDef* fields, int count)
    {
        KnownFields = fields;
        KnownFieldCount = count;
    }
};

} // namespace

TableFile CDBase::WhatFileHolds(FILE* f) const
{
    ProbeTable probe;
    probe.Let(f);
    probe.Know(KnownFields, KnownFieldCount);
    bool whole = probe.Read_Header();
    if (whole && CountMustFit)
        whole = probe.FileSize()
            >= probe.Header.HeaderLength + (long long)probe.Header.NumRecords * probe.Header.RecordLength;
    const bool own = whole && probe.HasKnownFields();
    probe.Let(nullptr);
    return !whole ? TableFile::NoTable : own ? TableFile::Table : TableFile::OtherTable;
}

TableFile CDBase::LookAt(int* error) const
{
    int ignored = 0;
    int& e = error ? *error : ignored;
    e = 0;
    // Decided from the opened descriptor, never from a look at the name
    // before it: what is read is what was looked at. O_NONBLOCK keeps a
    // FIFO's open from waiting for a writer; read only, since a table the
    // machine may not write is still a table.
    const int fd = open(Path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        e = errno;
        if (e == ENOENT) return TableFile::Missing;
        if (e == ELOOP) return TableFile::Link;
        // Only named here: a socket, or a device that refuses the open.
        struct stat st;
        if (e == ENXIO || (fstatat(AT_FDCWD, Path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)))
            return TableFile::NotPlain;
        return TableFile::Unreadable;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        e = errno;
        close(fd);
        return TableFile::Unreadable;
    }
    if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        close(fd);
        return S_ISDIR(st.st_mode) ? TableFile::Folder : TableFile::NotPlain;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        e = errno;
        close(fd);
        return TableFile::Unreadable;
    }
    const TableFile holds = WhatFileHolds(f);
    if (holds != TableFile::Table) {
        fclose(f);
        return holds;
    }
    // The very file read: reopened through its descriptor, never by name.
    const int writable = open(("/proc/self/fd/" + std::to_string(fileno(f))).c_str(), O_WRONLY | O_CLOEXEC);
    if (writable < 0)
        e = errno;
    else
        close(writable);
    fclose(f);
    return writable < 0 ? TableFile::Unwritable : TableFile::Table;
}

bool CDBase::HasKnownFields() const
{
    if (!KnownFields) return true;
    if (Fields.size() != size_t(KnownFieldCount)) return false;
    for (int i = 0; i < KnownFieldCount; i++) {
        const DbfField& f = Fields[size_t(i)];
        if (strncmp(f.Name, KnownFields[i].Name, 11) != 0 || f.Type != KnownFields[i].Type
            || f.Length != KnownFields[i].Length)
            return false;
    }
    return true;
}

std::string CDBase::DamagedFault(TableFile what, int error)
{
    switch (what) {
    case TableFile::Link:
        return "a link, not a table";
    case TableFile::Folder:
        return "a folder, not a table";
    case TableFile::NotPlain:
        return "not a plain file";
    case TableFile::NoTable:
        return "not a table that can be read (its header is damaged or it is cut short)";
    case TableFile::OtherTable:
        return "holds another table (its fields are not those of this table)";
    case TableFile::Unwritable:
        return std::string("a table the machine may only read, not write (") + strerror(error) + ")";
    default:
        return std::string("cannot be opened (") + strerror(error) + ")";
    }
}

std::string CDBase::DamagedInstead(TableFile what) const
{
    switch (what) {
    case TableFile::Link:
    case TableFile::Folder:
    case TableFile::NotPlain:
        return "the machine neither writes through it nor removes it, so no call to the tournament service can "
               "mend it: the operator must remove it by hand";
    case TableFile::Unwritable:
        return "the machine leaves it as it is, and no call to the tournament service can change it: the operator "
               "must make it writable";
    case TableFile::NoTable:
    case TableFile::OtherTable:
        return "the machine leaves the table unused";
    default:
        return "the machine leaves it unused, and no call to the tournament service can mend it: the operator must "
               "make it readable and writable, or remove it";
    }
}

bool ActOnLookedAtPlainFile(const std::string& path, const std::function<bool()>& act, TableFile* stood,
    const std::function<bool(FILE*)>& accept)
{
    TableFile ignored;
    TableFile& what = stood ? *stood : ignored;
    // O_PATH needs no permission to read and opens a link itself, which
    // fstat then names; a file to be read must be open to read.
    const int fd = open(path.c_str(), (accept ? O_RDONLY : O_PATH) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        what = e == ENOENT ? TableFile::Missing : e == ELOOP ? TableFile::Link : TableFile::Unreadable;
        errno = e == ENOENT ? ENOENT : EEXIST;
        return false;
    }
    struct stat opened, named;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        what = S_ISLNK(opened.st_mode) ? TableFile::Link
            : S_ISDIR(opened.st_mode)  ? TableFile::Folder
                                       : TableFile::NotPlain;
        close(fd);
        errno = EEXIST;
        return false;
    }
    what = TableFile::NoTable;
    FILE* f = nullptr;
    bool ok = true;
    if (accept) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f = fdopen(fd, "rb");
        ok = f && accept(f);
    }
    ok = ok && fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino;
    int e = EEXIST;
    if (ok) {
        ok = act();
        e = errno;
    }
    if (f)
        fclose(f);
    else
        close(fd);
    errno = e;
    return ok;
}

namespace {

// Removes the plain file at path, and only that (ActOnLookedAtPlainFile);
// `accept` decides on the opened file. True when it is gone or was never
// there; false (errno set, EEXIST for anything refused) otherwise.
bool RemoveLookedAtFile(const char* path, const std::function<bool(FILE*)>& accept)
{
    TableFile stood;
    if (ActOnLookedAtPlainFile(
            path, [&] { return unlink(path) == 0; }, &stood, accept))
        return true;
    return stood == TableFile::Missing;
}

} // namespace

bool CDBase::CreateInPlace(bool anyTable)
{
    errno = 0;
    if (CDBase::Create()) return true;
    if (errno != EEXIST) return false;
    // Nothing in such a file could be read as this table: the caller fills
    // the new one. Anything else at the path stays as it is.
    const bool gone
        = RemoveLookedAtFile(Path, [&](FILE* f) { return anyTable || WhatFileHolds(f) != TableFile::Table; });
    if (!gone) {
        if (errno != EEXIST) NoteCallWriteFault(Path, errno);
        return false;
    }
    return CDBase::Create();
}

bool CDBase::CreateInPlaceOfNoTable()
{
    return CreateInPlace(false);
}

bool CDBase::CreateInPlaceOfPlainFile()
{
    return CreateInPlace(true);
}

bool CDBase::OpenTable(bool checkCount)
{
    CloseFile();
    Fields.clear();
    FieldCount = 0;
    Buffer.clear();
    CurrentRecord = 0;
    FirstDeleted = 0;
    AtEnd = 1;
    if (Path[0] == 0) return false;
    // The tables are opened read-write at every start: a link planted in
    // their place is refused, never written through.
    File = OpenStreamNoFollow(Path, O_RDWR, 0600, "r+b");
    if (!File) {
        // A table not there yet is the usual state of a machine before its
        // first call; anything else is a fault the operator must hear of,
        // told as what stands there.
        const int failed = errno;
        if (failed != ENOENT) {
            int error = 0;
            TableFile what = LookAt(&error);
            if (what == TableFile::Table || what == TableFile::Missing) {
                what = TableFile::Unreadable;
                error = failed;
            }
            ReportDamagedFile(Path, DamagedFault(what, error), DamagedInstead(what));
        }
        errno = failed;
        return false;
    }
    setvbuf(File, nullptr, _IONBF, 0); // every read goes to the file
    bool ok = Read_Header();
    if (ok && checkCount) {
        long long need = Header.HeaderLength + (long long)Header.NumRecords * Header.RecordLength;
        ok = FileSize() >= need;
    }
    const bool other = ok && RefuseOtherFields && !HasKnownFields();
    if (!ok || other) {
        const TableFile what = other ? TableFile::OtherTable : TableFile::NoTable;
        ReportDamagedFile(Path, DamagedFault(what, 0), DamagedInstead(what));
        fclose(File); // nothing was written: no sync needed
        File = nullptr;
        Fields.clear();
        FieldCount = 0;
        Header = DbfHeader{};
        return false;
    }
    AllocateBuffer();
    if (Header.NumRecords >= 1)
        CDBase::Read_Record(1);
    else
        AtEnd = 1;
    return true;
}

bool CDBase::Read_Header()
{
    if (!File || fseeko(File, 0, SEEK_SET) != 0) return false;
    DbfHeaderImage image;
    if (fread(&image, 1, sizeof image, File) != sizeof image) return false;
    DbfHeader h;
    h.Version = image.Version;
    h.Year = image.Year;
    h.Month = image.Month;
    h.Day = image.Day;
    h.NumRecords = GetU32(image.NumRecords);
    h.HeaderLength = GetU16(image.HeaderLength);
    h.RecordLength = GetU16(image.RecordLength);

    // Lengths that cannot describe a table are refused here, before any of
    // them sizes a buffer or places a record.
    if (h.HeaderLength < sizeof(DbfHeaderImage) + sizeof(DbfFieldImage)) return false;
    int count = (h.HeaderLength - 32) / 32;
    if (count > kDbfMaxFields) return false;
    if (h.RecordLength < 2 || h.RecordLength > kDbfMaxRecordLength) return false;

    std::vector<DbfField> fields;
    uint32_t sum = 0;
    for (int i = 0; i < count; i++) {
        DbfFieldImage fi;
        if (fread(&fi, 1, sizeof fi, File) != sizeof fi) return false;
        DbfField f{};
        memcpy(f.Name, fi.Name, sizeof fi.Name);
        f.Name[11] = 0;
        f.Type = fi.Type;
        f.Offset = GetU32(fi.Offset);
        f.Length = fi.Length;
        f.Decimals = fi.Decimals;
        if (f.Length == 0 || f.Offset == 0 || uint64_t(f.Offset) + f.Length > h.RecordLength) return false;
        sum += f.Length;
        fields.push_back(f);
    }
    if (sum + 1 != h.RecordLength) return false;
    Header = h;
    Fields = std::move(fields);
    FieldCount = static_cast<uint8_t>(count);
    return true;
}

bool CDBase::Write_Header()
{
    if (!File) {
        NoteCallWriteFault(Path, 0);
        return false;
    }
    DbfHeaderImage image{};
    image.Version = Header.Version;
    image.Year = Header.Year;
    image.Month = Header.Month;
    image.Day = Header.Day;
    PutU32(image.NumRecords, Header.NumRecords);
    PutU16(image.HeaderLength, Header.HeaderLength);
    PutU16(image.RecordLength, Header.RecordLength);
    // The file is unbuffered: the header and its field table go out in one
    // write, not one a descriptor (every appended record rewrites them).
    std::vector<uint8_t> whole(sizeof image + Fields.size() * sizeof(DbfFieldImage));
    memcpy(whole.data(), &image, sizeof image);
    size_t at = sizeof image;
    for (const DbfField& f : Fields) {
        DbfFieldImage fi{};
        memcpy(fi.Name, f.Name, strnlen(f.Name, sizeof fi.Name));
        fi.Type = f.Type;
        PutU32(fi.Offset, f.Offset);
        fi.Length = f.Length;
        fi.Decimals = f.Decimals;
        memcpy(whole.data() + at, &fi, sizeof fi);
        at += sizeof fi;
    }
    if (fseeko(File, 0, SEEK_SET) != 0 || fwrite(whole.data(), 1, whole.size(), File) != whole.size()
        || fflush(File) != 0) {
        NoteCallWriteFault(Path, errno);
        return false;
    }
    if (SyncEachWrite && !SyncsDeferred()) fdatasync(fileno(File));
    return true;
}

void CDBase::HeaderDate(time_t t, uint8_t& year, uint8_t& month, uint8_t& day)
{
    struct tm tmv;
    localtime_r(&t, &tmv);
    int y = tmv.tm_year;
    if (y > 100) y -= 100;
    year = static_cast<uint8_t>(y);
    month = static_cast<uint8_t>(tmv.tm_mon + 1);
    day = static_cast<uint8_t>(tmv.tm_mday);
}

void CDBase::TodayText(char out[9])
{
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    char text[32];
    snprintf(text, sizeof text, "%04d%02d%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
    memcpy(out, text, 8);
    out[8] = 0;
}

bool CDBase::Create()
{
    if (FieldCount == 0 || Fields.size() != FieldCount || Path[0] == 0) return false;
    // A record the cipher cannot take, or more fields than the header can
    // count, would be written in the clear or misdescribed: refuse instead.
    uint32_t length = 1;
    for (const DbfField& f : Fields) {
        if (f.Length < 1 || f.Length > kDbfMaxFieldLength) return false;
        length += f.Length;
    }
    if (length > kDbfMaxRecordLength) return false;

    CloseFile();
    // O_EXCL: an existing table is never overwritten. The tables hold the
    // players' PINs, so they are private to the machine's user.
    int fd = OpenNoFollow(Path, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        // A table already there is the caller's to open, not a failed write.
        if (errno != EEXIST) NoteCallWriteFault(Path, errno);
        return false;
    }
    File = fdopen(fd, "r+b");
    if (!File) {
        NoteCallWriteFault(Path, errno);
        close(fd);
        unlink(Path);
        return false;
    }
    setvbuf(File, nullptr, _IONBF, 0);
    Header = DbfHeader{};
    Header.Version = kDbfVersion;
    HeaderDate(time(nullptr), Header.Year, Header.Month, Header.Day);
    Header.NumRecords = 0;
    Header.HeaderLength = static_cast<uint16_t>(32 + 32 * FieldCount);
    uint32_t offset = 1;
    for (DbfField& f : Fields) {
        f.Offset = offset;
        offset += f.Length;
    }
    Header.RecordLength = static_cast<uint16_t>(offset);
    AllocateBuffer();
    if (!Write_Header()) {
        fclose(File);
        File = nullptr;
        unlink(Path);
        return false;
    }
    CurrentRecord = 0;
    FirstDeleted = 0;
    AtEnd = 1;
    return true;
}

bool CDBase::SeekRecord(unsigned long n)
{
    off_t pos = off_t(Header.HeaderLength) + off_t(n - 1) * Header.RecordLength;
    if (fseeko(File, pos, SEEK_SET) == 0 && ftello(File) == pos) return true;
    return fseeko(File, pos, SEEK_SET) == 0 && ftello(File) == pos;
}

bool CDBase::ReadRecordInto(unsigned long n, std::vector<uint8_t>& into)
{
    into.assign(Header.RecordLength, 0);
    if (!SeekRecord(n)) return false;
    return fread(into.data(), 1, into.size(), File) == into.size();
}

bool CDBase::Read_Record(unsigned long n)
{
    if (!File || Buffer.size() < Header.RecordLength || Header.RecordLength < 1) return false;
    if (n < 1 || n > Header.NumRecords) {
        AtEnd = 1;
        return false;
    }
    std::vector<uint8_t> record;
    if (!ReadRecordInto(n, record)) return false; // a short read changes nothing
    if (!Decrypt80bit(record.data() + 1, Header.RecordLength - 1)) return false;
    memcpy(Buffer.data(), record.data(), record.size());
    // Fields a class knows beyond this file's record read as empty, not as
    // whatever an earlier record left there.
    std::fill(Buffer.begin() + record.size(), Buffer.end(), 0);
    if (Buffer[0] == kDbfDeleted && FirstDeleted == 0) FirstDeleted = static_cast<uint32_t>(n);
    CurrentRecord = static_cast<uint32_t>(n);
    AtEnd = 0;
    return true;
}

bool CDBase::Write_Record()
{
    // A class reads another layout's file at the offsets it knows, but adds
    // no record to it: the record would be cut to that layout's length and
    // belong to no table of its kind.
    if (!File || Buffer.size() < Header.RecordLength || CurrentRecord == 0 || Header.RecordLength > kDbfMaxRecordLength
        || (CurrentRecord > Header.NumRecords && !HasKnownFields())) {
        NoteCallWriteFault(Path, 0);
        return false;
    }
    std::vector<uint8_t> copy(Buffer.begin(), Buffer.begin() + Header.RecordLength);
    if (!Encrypt80bit(copy.data() + 1, Header.RecordLength - 1)) {
        NoteCallWriteFault(Path, 0);
        return false;
    }
    // A new record is counted in the header only once it is in the file: a
    // header counting a record that never arrived would make the table
    // look damaged at the next start. Whatever part of a failed new record
    // did arrive is cut off again.
    const uint32_t before = Header.NumRecords;
    const bool grows = CurrentRecord > before;
    const off_t whole = off_t(Header.HeaderLength) + off_t(before) * Header.RecordLength;
    const bool wrote
        = SeekRecord(CurrentRecord) && fwrite(copy.data(), 1, copy.size(), File) == copy.size() && fflush(File) == 0;
    if (!wrote) {
        NoteCallWriteFault(Path, errno);
        if (grows && ftruncate(fileno(File), whole) != 0)
            TableDebugInfo("ERROR - a failed record could not be cut off %s\n", Path);
        return false;
    }
    if (grows) {
        Header.NumRecords = CurrentRecord;
        if (!Write_Header()) {
            Header.NumRecords = before;
            if (ftruncate(fileno(File), whole) != 0)
                TableDebugInfo("ERROR - a failed record could not be cut off %s\n", Path);
            return false;
        }
    }
    if (SyncEachWrite && !SyncsDeferred()) fdatasync(fileno(File));
    if (Buffer[0] == kDbfDeleted && FirstDeleted == 0) FirstDeleted = CurrentRecord;
    return true;
}

bool CDBase::Read_First_Record()
{
    CurrentRecord = 0;
    for (unsigned long n = 1; CDBase::Read_Record(n); n++) {
        if (Buffer[0] != kDbfDeleted) {
            Raw_To_Real();
            return true;
        }
    }
    return false;
}

bool CDBase::Read_Last_Record()
{
    if (Header.NumRecords == 0) return false;
    for (unsigned long n = Header.NumRecords; n >= 1 && CDBase::Read_Record(n); n--) {
        if (Buffer[0] != kDbfDeleted) {
            Raw_To_Real();
            return true;
        }
    }
    return false;
}

bool CDBase::Read_Next_Record()
{
    for (unsigned long n = (unsigned long)CurrentRecord + 1; CDBase::Read_Record(n); n++) {
        if (Buffer[0] != kDbfDeleted) return true;
    }
    return false;
}

bool CDBase::Read_Prev_Record()
{
    for (unsigned long n = CurrentRecord; n-- > 1;) {
        if (!CDBase::Read_Record(n)) return false;
        if (Buffer[0] != kDbfDeleted) return true;
    }
    AtEnd = 1;
    return false;
}

bool CDBase::New_Record()
{
    if (!File || Buffer.size() < Header.RecordLength) return false;
    bool reused = false;
    if (FirstDeleted != 0) {
        uint32_t wanted = FirstDeleted;
        Read_Record(wanted);
        FirstDeleted = 0;
        // Reuse only a record that is still deleted on disk; anything else
        // would overwrite a live record.
        reused = CurrentRecord == wanted && Buffer[0] == kDbfDeleted;
    }
    if (!reused) CurrentRecord = Header.NumRecords + 1;
    std::fill(Buffer.begin(), Buffer.end(), 0);
    Buffer[0] = kDbfLive;
    Raw_To_Real();
    return true;
}

bool CDBase::Delete()
{
    if (!File || CurrentRecord == 0 || Buffer.empty()) {
        NoteCallWriteFault(Path, 0);
        return false;
    }
    uint8_t before = Buffer[0];
    Buffer[0] = kDbfDeleted;
    if (!CDBase::Write_Record()) {
        Buffer[0] = before;
        return false;
    }
    return true;
}

bool CDBase::Remove_Last_Record(unsigned long n)
{
    if (!File || n == 0 || n != Header.NumRecords) return false;
    const off_t whole = off_t(Header.HeaderLength) + off_t(n - 1) * Header.RecordLength;
    // The count goes first: a file longer than its count still opens, a
    // count beyond the file does not.
    Header.NumRecords = static_cast<uint32_t>(n - 1);
    if (!Write_Header()) {
        Header.NumRecords = static_cast<uint32_t>(n);
        return false;
    }
    if (ftruncate(fileno(File), whole) != 0) {
        NoteCallWriteFault(Path, errno);
        TableDebugInfo("ERROR - a removed record could not be cut off %s\n", Path);
        return false;
    }
    if (!SyncsDeferred()) fdatasync(fileno(File));
    if (FirstDeleted == n) FirstDeleted = 0;
    CurrentRecord = 0;
    AtEnd = 1;
    return true;
}

bool CDBase::Find_Deleted_Record(unsigned char fromCurrent)
{
    unsigned long n = fromCurrent ? (unsigned long)CurrentRecord + 1 : 1;
    for (; CDBase::Read_Record(n); n++) {
        if (Buffer[0] == kDbfDeleted) {
            FirstDeleted = static_cast<uint32_t>(n);
            return true;
        }
    }
    return false;
}

bool CDBase::ScanLiveRecords(size_t clearBytes, const RecordVisitor& visit, const RecordDecipher* decipher)
{
    if (!File || Header.RecordLength < 1) return false;
    const size_t length = Header.RecordLength;
    const size_t clear = clearBytes < 1 ? 1 : clearBytes > length ? length : clearBytes;
    // About 64 KiB a read: a few hundred reads for a large table instead
    // of a seek and a read per record.
    const size_t perBlock = (64 * 1024 + length - 1) / length;
    std::vector<uint8_t> block(perBlock * length);
    const int fd = fileno(File);
    for (unsigned long first = 1; first <= Header.NumRecords; first += perBlock) {
        const size_t want = std::min<size_t>(perBlock, Header.NumRecords - first + 1);
        const off_t at = off_t(Header.HeaderLength) + off_t(first - 1) * off_t(length);
        size_t got = 0;
        while (got < want * length) {
            const ssize_t n = pread(fd, block.data() + got, want * length - got, at + off_t(got));
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        const size_t whole = got / length;
        for (size_t i = 0; i < whole; i++) {
            uint8_t* record = block.data() + i * length;
            if (record[0] == kDbfDeleted) continue;
            const int clearLength = static_cast<int>(clear - 1);
            if (decipher ? !decipher->Decipher(record + 1, clearLength) : !Decrypt80bit(record + 1, clearLength))
                return false;
            visit(first + i, record);
        }
        if (whole < want) return false;
    }
    return true;
}

bool CDBase::SearchRecords(unsigned char fromCurrent, const std::function<bool()>& match)
{
    unsigned long n = 1;
    if (fromCurrent) {
        if (CurrentRecord >= Header.NumRecords) return false;
        n = (unsigned long)CurrentRecord + 1;
    }
    for (; CDBase::Read_Record(n); n++) {
        if (Buffer[0] != kDbfDeleted && match()) {
            Raw_To_Real();
            return true;
        }
    }
    return false;
}

// ---- conversions ----

void CDBase::ConvertFromDBF(const char* p, unsigned long& v)
{
    v = GetU32(reinterpret_cast<const uint8_t*>(p));
}
void CDBase::ConvertFromDBF(const char* p, unsigned short& v)
{
    v = GetU16(reinterpret_cast<const uint8_t*>(p));
}
void CDBase::ConvertToDBF(char* p, unsigned long& v)
{
    PutU32(reinterpret_cast<uint8_t*>(p), static_cast<uint32_t>(v));
}
void CDBase::ConvertToDBF(char* p, unsigned short& v)
{
    PutU16(reinterpret_cast<uint8_t*>(p), v);
}

// A number that needs more than the field's 8 characters would keep only its
// first digits (123456789 read back as 12345678): it is stored as the
// nearest number that fits, and the clamp is logged.
void CDBase::ConvertToNumberField(char* p, long v)
{
    if (v > kDbfNumberFieldMax || v < kDbfNumberFieldMin) {
        const long clamped = v > kDbfNumberFieldMax ? kDbfNumberFieldMax : kDbfNumberFieldMin;
        TableDebugInfo("Number %ld does not fit its table field: stored as %ld\n", v, clamped);
        v = clamped;
    }
    char text[32];
    snprintf(text, sizeof text, "%8ld", v);
    memcpy(p, text, kDbfNumberWidth);
}

void CDBase::ConvertFromNumberField(const char* p, long& v)
{
    v = ParseStoredNumber(p, kDbfNumberWidth);
}

void CDBase::ConvertToDBLong(char* p, long v)
{
    char text[32];
    int n = snprintf(text, sizeof text, "%ld", v);
    if (n > kDbfLongWidth) n = kDbfLongWidth;
    memset(p, 0, kDbfLongWidth);
    memcpy(p, text, static_cast<size_t>(n));
}

void CDBase::ConvertFromDBLong(const char* p, long& v)
{
    v = ParseStoredNumber(p, kDbfLongWidth);
}

long CDBase::GetNumber(uint32_t offset) const
{
    long v;
    ConvertFromNumberField(reinterpret_cast<const char*>(&Buffer[offset]), v);
    return v;
}

// Stored numbers are 32-bit, as on the machines that wrote the first tables:
// a u32 of all bits set is "      -1" on every machine.
void CDBase::PutNumber(uint32_t offset, long v)
{
    ConvertToNumberField(reinterpret_cast<char*>(&Buffer[offset]), static_cast<int32_t>(v));
}

bool CDBase::NumberEquals(uint32_t offset, long v) const
{
    // No field holds a number it cannot store.
    if (static_cast<int32_t>(v) > kDbfNumberFieldMax || static_cast<int32_t>(v) < kDbfNumberFieldMin) return false;
    char text[kDbfNumberWidth];
    ConvertToNumberField(text, static_cast<int32_t>(v));
    return memcmp(&Buffer[offset], text, kDbfNumberWidth) == 0;
}

long CDBase::GetLong(uint32_t offset) const
{
    long v;
    ConvertFromDBLong(reinterpret_cast<const char*>(&Buffer[offset]), v);
    return v;
}

void CDBase::PutLong(uint32_t offset, long v)
{
    ConvertToDBLong(reinterpret_cast<char*>(&Buffer[offset]), static_cast<int32_t>(v));
}

void CDBase::GetText(uint32_t offset, uint8_t length, char* out) const
{
    size_t n = 0;
    while (n < length && Buffer[offset + n] != 0) {
        out[n] = static_cast<char>(Buffer[offset + n]);
        n++;
    }
    out[n] = 0;
}

void CDBase::PutText(uint32_t offset, uint8_t length, const char* text, size_t capacity)
{
    size_t n = strnlen(text, capacity < length ? capacity : length);
    memcpy(&Buffer[offset], text, n);
    memset(&Buffer[offset + n], 0, length - n);
}
