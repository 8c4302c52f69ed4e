// The machine's own tournament bookkeeping: the log of the last 15 calls to
// the tournament service, tournament play and credit counters (lifetime,
// current book, per month), four lines of location text and the skip flags
// of the registration items.
//
// The record lives whole in /var/orvel/rallyvanta/ntnvram.dat (632 bytes,
// little-endian, see NT_SYSSETUP_* below). Each object is a short-lived view:
// it reads the file when constructed, every change rewrites and syncs the
// whole record, and the destructor closes the file. Two objects alive at once
// do not see each other's changes; the one written last wins.
//
// DialNumbers and UpdateHours point into KGlob.DialIn (the live dial-in
// record); they have 4-byte slots in the file that always hold zero and are
// set anew after every read. When the file can be neither opened nor made,
// the object works on its cleared record alone and stores nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// One entry of the call log (16 bytes, same layout in memory and file;
// naturally aligned, so no packing is needed).
struct NT_CallLogEntry {
    int32_t AttemptTime;
    int32_t SuccessTime; // 0 until the call succeeds
    uint8_t RetryCount;
    int8_t ErrorCode;
    uint8_t Zero[2];
    uint32_t Info;
};
static_assert(sizeof(NT_CallLogEntry) == 16, "call-log entry is 16 bytes");

enum {
    NT_SYSSETUP_SIZE = 632,
    NT_CALL_LOG_ENTRIES = 15,
    // Offsets of the stored record.
    NT_SYSSETUP_OFS_LOCATION = 16,
    NT_SYSSETUP_OFS_COUNTERS = 272,
    NT_SYSSETUP_OFS_HOURLINK = 288,
    NT_SYSSETUP_OFS_ATTEMPT = 292,
    NT_SYSSETUP_OFS_SUCCESS = 296,
    NT_SYSSETUP_OFS_ERR = 300,
    NT_SYSSETUP_OFS_SKIPABLE = 301,
    NT_SYSSETUP_OFS_LOGINDEX = 333,
    NT_SYSSETUP_OFS_CALLLOG = 336,
    NT_SYSSETUP_OFS_MONTH = 576,
    NT_SYSSETUP_OFS_MONTHLY = 580,
    NT_SYSSETUP_OFS_REBOOT = 628,
};

class NT_SysSetup {
public:
    NT_SysSetup();
    ~NT_SysSetup();
    NT_SysSetup(const NT_SysSetup&) = delete;
    NT_SysSetup& operator=(const NT_SysSetup&) = delete;

    void Read();
    void Write();

    // Call log.
    void SetLastAttemptTime(long when, unsigned char error, unsigned char retries);
    void SetLastAttemptErr(char error);
    void SetLastSuccessTime(long when);
    void SetLastAttemptInfo(long info);
    long GetLastAttemptTime() const { return LastAttemptTime; }
    long GetLastSuccessTime() const { return LastSuccessTime; }
    char GetLastAttemptErr() const;
    // n = 0 the newest entry, up to 14 the oldest.
    long GetIndexedAttemptTime(char n) const;
    long GetIndexedSuccessTime(char n) const;
    unsigned char GetIndexedRetryCount(char n) const;
    char GetIndexedAttemptErr(char n) const;
    long GetIndexedAttemptInfo(char n) const;
    void SetLastRebootTime(long when);
    long GetLastRebootTime() const { return LastRebootTime; }

    // Books.
    void IncLifeTimePlayed(unsigned long n);
    void IncCurrentPlayed(unsigned long n);
    void IncLifeTimeCredits(unsigned long n);
    void IncCurrentCredits(unsigned long n);
    void IncMonthlyCredits(unsigned long n);
    uint32_t LifeTimePlayed() const { return LifeTimePlayedCount; }
    uint32_t CurrentPlayed() const { return CurrentPlayedCount; }
    uint32_t LifeTimeCredits() const { return LifeTimeCreditsCount; }
    uint32_t CurrentCredits() const { return CurrentCreditsCount; }
    uint32_t GetMonthlyCredits(unsigned char month) const;
    void ClrCurrentBook();
    void ClrLifeTimeBook();
    // keep == 0: location lines, skip flags, credits month and monthly
    // credits survive; anything else clears the whole record.
    void Reset(unsigned char keep);

    // Location and registration.
    const char* GetLocationInfo(unsigned char line) const;
    void UpdLocationInfo(unsigned char line, const char* text);
    unsigned char ItemSkipable(unsigned char item) const;
    void SetSkipable(unsigned char item, unsigned char flag);
    unsigned char IsUpdHour(unsigned char hour) const;

    // Whether the record is backed by its file.
    bool HasFile() const { return File != nullptr; }

    // The stored form (632 bytes) and back; the link slots are ignored on
    // input and written as zero.
    void ToImage(uint8_t* out) const;
    void FromImage(const uint8_t* in, size_t length);

    // Record fields, in file order.
    char* DialNumbers[4];
    char LocationInfo[4][64];
    uint32_t LifeTimePlayedCount;
    uint32_t CurrentPlayedCount;
    uint32_t LifeTimeCreditsCount;
    uint32_t CurrentCreditsCount;
    uint8_t* UpdateHours;
    int32_t LastAttemptTime;
    int32_t LastSuccessTime;
    int8_t LastAttemptErr;
    uint8_t Skipable[32];
    int8_t LogIndex;
    NT_CallLogEntry CallLog[NT_CALL_LOG_ENTRIES];
    uint8_t CreditsMonth;
    uint32_t MonthlyCredits[12];
    int32_t LastRebootTime;

private:
    void ClearRecord();
    void SetLinks();
    const NT_CallLogEntry& Indexed(char n) const;
    NT_CallLogEntry& Newest();

    FILE* File;
};

// Resets the tournament setup file, keeping its lifetime counters.
void NTNVClear(unsigned char full);
