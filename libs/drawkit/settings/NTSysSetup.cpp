// The tournament setup record and its file. The record is small and every
// change is a bookkeeping event, so each change rewrites and syncs it whole.
#include "NTSysSetup.h"

#include "DialInfo.h"
#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"
#include "kglob.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const char* const kSetupFile = machine::kTournamentSetupFile;

// Stores the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. GetU32
// is its exact inverse.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// Loads the record from its file, or creates the file when there is none. The record is cleared
// first, so it is valid on every path, including the one where no file can be opened.
NT_SysSetup::NT_SysSetup() : File(nullptr)
{
    ClearRecord();
    std::string path = MachinePath(kSetupFile);
    // The record holds the location and the machine's call books: readable
    // by root alone, and never reached through a planted link.
    int fd = OpenNoFollow(path, O_RDWR, 0600, true);
    if (fd >= 0) {
        // On success the stream owns fd and fclose closes it; on failure fd is still ours to
        // close.
        File = fdopen(fd, "rb+");
        if (!File) close(fd);
        if (File) {
            Read();
            return;
        }
    }
    bool made = false;
    // Only a missing file is created. After another open error, such as a refused permission, the
    // existing file is left alone and the failure reported.
    if (fd < 0 && errno == ENOENT) {
        size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) MakeFolders(path.substr(0, slash), 0700);
        // O_EXCL makes this fail if a file has appeared since the first attempt, rather than
        // overwrite it.
        fd = OpenNoFollow(path, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            File = fdopen(fd, "wb+");
            if (!File) close(fd);
            made = File != nullptr;
        }
        if (made)
            ReportDamagedFile(
                kSetupFile, "missing", "the machine makes a new one: location, call books and play counts start empty");
    }
    if (!made) {
        // Without the record the machine loses its call books and counts:
        // the operator must hear of it.
        const char* why = strerror(errno);
        fprintf(stderr, "Tournament setup file %s cannot be opened: %s\n", path.c_str(), why);
        KGlob.System.FileDebug("Tournament setup file %s cannot be opened: %s\n", path.c_str(), why);
        // File stays null, so Read and Write return at once: the object still works, but its
        // changes last only as long as it does.
        return;
    }
    // Gives the new file its full size, so the next start does not report it as cut short.
    Write();
}

NT_SysSetup::~NT_SysSetup()
{
    if (!File) return;
    fflush(File);
    fsync(fileno(File));
    fclose(File);
}

// Changes memory only; a caller that wants the file cleared too must call Write afterwards, as
// Reset does.
void NT_SysSetup::ClearRecord()
{
    memset(LocationInfo, 0, sizeof LocationInfo);
    LifeTimePlayedCount = CurrentPlayedCount = 0;
    LifeTimeCreditsCount = CurrentCreditsCount = 0;
    LastAttemptTime = LastSuccessTime = 0;
    LastAttemptErr = 0;
    memset(Skipable, 0, sizeof Skipable);
    LogIndex = 0;
    memset(CallLog, 0, sizeof CallLog);
    CreditsMonth = 0;
    memset(MonthlyCredits, 0, sizeof MonthlyCredits);
    LastRebootTime = 0;
    SetLinks();
}

// The dial settings belong to KGlob and are not part of the file image, so they are attached again
// after each clear or load.
void NT_SysSetup::SetLinks()
{
    DialNumbers[0] = KGlob.DialIn.AccessNumber;
    DialNumbers[1] = KGlob.DialIn.UserName;
    DialNumbers[2] = KGlob.DialIn.Password;
    DialNumbers[3] = KGlob.DialIn.ServerAddress;
    UpdateHours = KGlob.DialIn.UpdateHours;
}

// The buffer must hold NT_SYSSETUP_SIZE bytes. It is zeroed first so that the gaps between fields
// are written as zeros.
void NT_SysSetup::ToImage(uint8_t* out) const
{
    memset(out, 0, NT_SYSSETUP_SIZE);
    memcpy(out + NT_SYSSETUP_OFS_LOCATION, LocationInfo, sizeof LocationInfo);
    PutU32(out + NT_SYSSETUP_OFS_COUNTERS + 0, LifeTimePlayedCount);
    PutU32(out + NT_SYSSETUP_OFS_COUNTERS + 4, CurrentPlayedCount);
    PutU32(out + NT_SYSSETUP_OFS_COUNTERS + 8, LifeTimeCreditsCount);
    PutU32(out + NT_SYSSETUP_OFS_COUNTERS + 12, CurrentCreditsCount);
    PutU32(out + NT_SYSSETUP_OFS_ATTEMPT, uint32_t(LastAttemptTime));
    PutU32(out + NT_SYSSETUP_OFS_SUCCESS, uint32_t(LastSuccessTime));
    out[NT_SYSSETUP_OFS_ERR] = uint8_t(LastAttemptErr);
    memcpy(out + NT_SYSSETUP_OFS_SKIPABLE, Skipable, sizeof Skipable);
    out[NT_SYSSETUP_OFS_LOGINDEX] = uint8_t(LogIndex);
    for (int i = 0; i < NT_CALL_LOG_ENTRIES; i++) {
        // An entry takes 16 bytes: attempt time at 0, success time at 4, retries at 8, error at 9,
        // two zero bytes, info at 12. Entry 2 thus starts 32 bytes into the log. FromImage must
        // use the same layout.
        uint8_t* e = out + NT_SYSSETUP_OFS_CALLLOG + 16 * i;
        PutU32(e, uint32_t(CallLog[i].AttemptTime));
        PutU32(e + 4, uint32_t(CallLog[i].SuccessTime));
        e[8] = CallLog[i].RetryCount;
        e[9] = uint8_t(CallLog[i].ErrorCode);
        PutU32(e + 12, CallLog[i].Info);
    }
    out[NT_SYSSETUP_OFS_MONTH] = CreditsMonth;
    for (int m = 0; m < 12; m++) PutU32(out + NT_SYSSETUP_OFS_MONTHLY + 4 * m, MonthlyCredits[m]);
    PutU32(out + NT_SYSSETUP_OFS_REBOOT, uint32_t(LastRebootTime));
}

void NT_SysSetup::FromImage(const uint8_t* in, size_t length)
{
    // A short file leaves the rest of the record as it was.
    uint8_t image[NT_SYSSETUP_SIZE];
    // Starting from the current record is what keeps the missing fields: with a length of 100,
    // only the first 100 bytes are replaced. During construction the record has just been cleared,
    // so the rest reads as empty.
    ToImage(image);
    memcpy(image, in, length < sizeof image ? length : sizeof image);

    memcpy(LocationInfo, image + NT_SYSSETUP_OFS_LOCATION, sizeof LocationInfo);
    // The file may fill a line to its last byte, and GetLocationInfo hands the lines out as C
    // strings.
    for (auto& line : LocationInfo) line[sizeof line - 1] = 0;
    LifeTimePlayedCount = GetU32(image + NT_SYSSETUP_OFS_COUNTERS + 0);
    CurrentPlayedCount = GetU32(image + NT_SYSSETUP_OFS_COUNTERS + 4);
    LifeTimeCreditsCount = GetU32(image + NT_SYSSETUP_OFS_COUNTERS + 8);
    CurrentCreditsCount = GetU32(image + NT_SYSSETUP_OFS_COUNTERS + 12);
    LastAttemptTime = int32_t(GetU32(image + NT_SYSSETUP_OFS_ATTEMPT));
    LastSuccessTime = int32_t(GetU32(image + NT_SYSSETUP_OFS_SUCCESS));
    LastAttemptErr = int8_t(image[NT_SYSSETUP_OFS_ERR]);
    memcpy(Skipable, image + NT_SYSSETUP_OFS_SKIPABLE, sizeof Skipable);
    LogIndex = int8_t(image[NT_SYSSETUP_OFS_LOGINDEX]);
    // The ring index comes from a file: keep it inside the ring.
    if (LogIndex < 0 || LogIndex >= NT_CALL_LOG_ENTRIES) LogIndex = 0;
    for (int i = 0; i < NT_CALL_LOG_ENTRIES; i++) {
        const uint8_t* e = image + NT_SYSSETUP_OFS_CALLLOG + 16 * i;
        CallLog[i].AttemptTime = int32_t(GetU32(e));
        CallLog[i].SuccessTime = int32_t(GetU32(e + 4));
        CallLog[i].RetryCount = e[8];
        CallLog[i].ErrorCode = int8_t(e[9]);
        CallLog[i].Zero[0] = CallLog[i].Zero[1] = 0;
        CallLog[i].Info = GetU32(e + 12);
    }
    // Needs no range check here: IncMonthlyCredits only compares it with the present month, so an
    // odd value just starts that month afresh.
    CreditsMonth = image[NT_SYSSETUP_OFS_MONTH];
    for (int m = 0; m < 12; m++) MonthlyCredits[m] = GetU32(image + NT_SYSSETUP_OFS_MONTHLY + 4 * m);
    LastRebootTime = int32_t(GetU32(image + NT_SYSSETUP_OFS_REBOOT));
    SetLinks();
}

void NT_SysSetup::Read()
{
    if (!File) return;
    uint8_t image[NT_SYSSETUP_SIZE];
    rewind(File);
    size_t got = fread(image, 1, sizeof image, File);
    // Drops the end-of-file or error state a short read leaves, since the same stream is used for
    // writing later.
    clearerr(File);
    if (got != sizeof image)
        ReportDamagedFile(kSetupFile,
            got == 0 ? std::string("empty")
                     : "cut short: " + std::to_string(got) + " of " + std::to_string(sizeof image) + " bytes",
            "the machine takes empty values for what is missing");
    FromImage(image, got);
}

// Rewrites the whole image from the start of the file, which also brings a short file up to full
// size. Does nothing without an open file.
void NT_SysSetup::Write()
{
    if (!File) return;
    uint8_t image[NT_SYSSETUP_SIZE];
    ToImage(image);
    // Besides going back to the start, this is the repositioning C requires between reading and
    // writing on one stream.
    rewind(File);
    fwrite(image, 1, sizeof image, File);
    // The flush must precede fsync: it hands the buffered bytes to the system, and fsync can only
    // put on disk what the system already has.
    fflush(File);
    fsync(fileno(File));
}

NT_CallLogEntry& NT_SysSetup::Newest()
{
    return CallLog[LogIndex];
}

// Counts back from the newest entry: 0 is the newest, 1 the call before it. With LogIndex 0, n = 1
// wraps to the last slot. A negative n is folded into the ring as well, so -1 gives the oldest
// slot.
const NT_CallLogEntry& NT_SysSetup::Indexed(char n) const
{
    int k = int(n) % NT_CALL_LOG_ENTRIES;
    if (k < 0) k += NT_CALL_LOG_ENTRIES;
    return CallLog[(LogIndex - k + NT_CALL_LOG_ENTRIES) % NT_CALL_LOG_ENTRIES];
}

// Starts the log entry of a new call and must come before the other setters for that call, because
// they all write to the newest entry.
void NT_SysSetup::SetLastAttemptTime(long when, unsigned char error, unsigned char retries)
{
    LastAttemptTime = int32_t(when);
    // Moving on before filling overwrites the oldest entry once the ring is full.
    LogIndex = int8_t((LogIndex + 1) % NT_CALL_LOG_ENTRIES);
    NT_CallLogEntry& e = Newest();
    e.AttemptTime = int32_t(when);
    // The slot may hold an older call, so its success time and info are cleared.
    e.SuccessTime = 0;
    e.RetryCount = retries;
    e.Info = 0;
    // Also saves the record, so the whole entry reaches the file in one write.
    SetLastAttemptErr(char(error));
}

void NT_SysSetup::SetLastAttemptErr(char error)
{
    LastAttemptErr = int8_t(error);
    Newest().ErrorCode = int8_t(error);
    Write();
}

// Marks the newest entry as successful; passing error 0 clears the attempt's error and does the
// saving.
void NT_SysSetup::SetLastSuccessTime(long when)
{
    LastSuccessTime = int32_t(when);
    Newest().SuccessTime = int32_t(when);
    SetLastAttemptErr(0);
}

void NT_SysSetup::SetLastAttemptInfo(long info)
{
    Newest().Info = uint32_t(info);
    Write();
}

// Read from the newest log entry, not from LastAttemptErr; SetLastAttemptErr sets both.
char NT_SysSetup::GetLastAttemptErr() const
{
    return char(CallLog[LogIndex].ErrorCode);
}
long NT_SysSetup::GetIndexedAttemptTime(char n) const
{
    return Indexed(n).AttemptTime;
}
long NT_SysSetup::GetIndexedSuccessTime(char n) const
{
    return Indexed(n).SuccessTime;
}
unsigned char NT_SysSetup::GetIndexedRetryCount(char n) const
{
    return Indexed(n).RetryCount;
}
char NT_SysSetup::GetIndexedAttemptErr(char n) const
{
    return char(Indexed(n).ErrorCode);
}
long NT_SysSetup::GetIndexedAttemptInfo(char n) const
{
    return long(Indexed(n).Info);
}

void NT_SysSetup::SetLastRebootTime(long when)
{
    LastRebootTime = int32_t(when);
    Write();
}

// The counters are 32 bits wide and wrap past their maximum. Each increment is saved at once.
void NT_SysSetup::IncLifeTimePlayed(unsigned long n)
{
    LifeTimePlayedCount += uint32_t(n);
    Write();
}
void NT_SysSetup::IncCurrentPlayed(unsigned long n)
{
    CurrentPlayedCount += uint32_t(n);
    Write();
}
void NT_SysSetup::IncLifeTimeCredits(unsigned long n)
{
    LifeTimeCreditsCount += uint32_t(n);
    Write();
}
void NT_SysSetup::IncCurrentCredits(unsigned long n)
{
    CurrentCreditsCount += uint32_t(n);
    Write();
}

void NT_SysSetup::IncMonthlyCredits(unsigned long n)
{
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    uint8_t month = uint8_t(t.tm_mon);
    // On the first credits of a new month its slot still holds the figure from a year before, so
    // it is zeroed. Going from month 11 to month 0 with n = 5 leaves 5 in slot 0 and slot 11
    // untouched.
    if (CreditsMonth != month) {
        MonthlyCredits[month] = 0;
        CreditsMonth = month;
    }
    MonthlyCredits[month] += uint32_t(n);
    Write();
}

uint32_t NT_SysSetup::GetMonthlyCredits(unsigned char month) const
{
    return month < 12 ? MonthlyCredits[month] : 0;
}

void NT_SysSetup::ClrCurrentBook()
{
    CurrentPlayedCount = 0;
    CurrentCreditsCount = 0;
    Write();
}

void NT_SysSetup::ClrLifeTimeBook()
{
    LifeTimePlayedCount = 0;
    LifeTimeCreditsCount = 0;
    Write();
}

// Despite the parameter's name, 0 keeps the location, skip flags and monthly credits, and any
// other value drops them too. The call log and all play and credit counters are lost either way.
void NT_SysSetup::Reset(unsigned char keep)
{
    uint8_t month = CreditsMonth;
    uint8_t skip[sizeof Skipable];
    char location[4][64];
    uint32_t monthly[12];
    // Copied out before ClearRecord wipes them. The copies' sizes set the byte counts, so they
    // must match the members' dimensions.
    memcpy(skip, Skipable, sizeof skip);
    memcpy(location, LocationInfo, sizeof location);
    memcpy(monthly, MonthlyCredits, sizeof monthly);
    ClearRecord();
    if (keep == 0) {
        CreditsMonth = month;
        memcpy(Skipable, skip, sizeof skip);
        memcpy(LocationInfo, location, sizeof location);
        memcpy(MonthlyCredits, monthly, sizeof monthly);
    }
    LastRebootTime = int32_t(time(nullptr));
    Write();
}

// Lines run from 0 to 3. The pointer leads into the record, so its text changes with the next
// update of that line.
const char* NT_SysSetup::GetLocationInfo(unsigned char line) const
{
    return line < 4 ? LocationInfo[line] : "";
}

void NT_SysSetup::UpdLocationInfo(unsigned char line, const char* text)
{
    if (line >= 4) return;
    memset(LocationInfo[line], 0, sizeof LocationInfo[line]);
    // Copies at most one byte less than the line holds, so the zeroed last byte ends the string. A
    // null text leaves the line empty.
    if (text) strncpy(LocationInfo[line], text, sizeof LocationInfo[line] - 1);
    Write();
}

unsigned char NT_SysSetup::ItemSkipable(unsigned char item) const
{
    return item < sizeof Skipable ? Skipable[item] : 0;
}

void NT_SysSetup::SetSkipable(unsigned char item, unsigned char flag)
{
    // Only flags 0 to 2 are accepted; anything else is ignored without a write.
    if (item >= sizeof Skipable || flag >= 3) return;
    Skipable[item] = flag;
    Write();
}

unsigned char NT_SysSetup::IsUpdHour(unsigned char hour) const
{
    return hour < 24 && UpdateHours ? UpdateHours[hour] : 0;
}

// Resets the record but carries the lifetime totals over. They are read first because Reset zeroes
// them; adding them to 0 then restores them, so 1200 plays become 0 and then 1200 again. A full of
// 0 also keeps what Reset keeps for 0.
void NTNVClear(unsigned char full)
{
    NT_SysSetup setup;
    uint32_t played = setup.LifeTimePlayed();
    uint32_t credits = setup.LifeTimeCredits();
    setup.Reset(full);
    setup.IncLifeTimePlayed(played);
    setup.IncLifeTimeCredits(credits);
}
