// The dial-in record's files: the live dialinfo.dat and the installed
// regional defaults. What is read from a file is cleaned before anyone uses
// it: every text field ends inside its width, whatever the file held.
#include "DialInfo.h"

#include "ErrorLog.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "hostkit.h"
#include "kglob.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const char DIALINFO_DEFAULT_MODEM_INIT[] = "WJ&II6J7&G2&X5K60=19Y4=96P70=0L48=4";

namespace {

const char* const kLiveFile = machine::kDialInFile;
const char* const kFolder = machine::kRallyvantaRoot;
const char* const kCountryFile = machine::kCountryFile;

// The keystream is only meant to keep the account texts from being read
// straight off the disk; the stored files depend on these exact values.
const uint8_t kScrambleTable[10] = {0x3B, 0x91, 0x17, 0xC4, 0x6E, 0x05, 0xA8, 0x72, 0xDF, 0x4C};
const uint8_t kScrambleAddend = 0x29;

template <size_t N> void Terminate(char (&field)[N])
{
    field[N - 1] = 0;
}

void TerminateTexts(_DIALINFO* r)
{
    Terminate(r->DialPrefix);
    Terminate(r->AccessNumber);
    Terminate(r->UserName);
    Terminate(r->Password);
    Terminate(r->ServerAddress);
    Terminate(r->MachineId);
    Terminate(r->ModemInit);
}

template <size_t N> void SetText(char (&field)[N], const char* text)
{
    memset(field, 0, N);
    // strnlen may look at all N - 1 bytes, past the end of a shorter text
    // (" " is two bytes); this stops at its terminator.
    size_t length = 0;
    while (length < N - 1 && text[length] != 0) length++;
    memcpy(field, text, length);
}

void RefillFiller(_DIALINFO* r)
{
    for (uint8_t& b : r->Filler) b = uint8_t(Random(100));
}

// Paths reach us in the machine's own spelling ("/var/orvel/...");
// callers that already put the machine root in front are taken as they are.
std::string Resolve(const char* path)
{
    std::string root = MachineRoot();
    if (!root.empty() && strncmp(path, root.c_str(), root.size()) == 0 && path[root.size()] == '/') return path;
    return MachinePath(path);
}

bool IsLiveFile(const char* path)
{
    const char* slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, "dialinfo.dat") == 0;
}

// Reads up to one record; *got says how much the file held.
bool ReadRecordFile(const std::string& path, _DIALINFO* into, size_t* got)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    *got = fread(into, 1, sizeof *into, f);
    fclose(f);
    return true;
}

bool StartsWithAT(const char* text)
{
    return toupper((unsigned char)text[0]) == 'A' && toupper((unsigned char)text[1]) == 'T';
}

void TakeSerialNumber(const _DIALINFO& r)
{
    if (NVRAMData.GameSerialNo[0] != 0 || r.MachineId[0] == 0) return;
    // The serial number fills all 15 bytes without a NUL when it is that long.
    memset(NVRAMData.GameSerialNo, 0, sizeof NVRAMData.GameSerialNo);
    memcpy(NVRAMData.GameSerialNo, r.MachineId, strnlen(r.MachineId, sizeof NVRAMData.GameSerialNo));
    PutNVRAM();
}

std::string SerialNumberText()
{
    return std::string(NVRAMData.GameSerialNo, strnlen(NVRAMData.GameSerialNo, sizeof NVRAMData.GameSerialNo));
}

} // namespace

void DeOrEncrypt(char* data, int length, unsigned char seed)
{
    for (int j = 0; data && j < length; j++)
        data[j] = char(uint8_t(data[j]) ^ uint8_t(seed + kScrambleTable[j % 10] + kScrambleAddend));
}

void DoDialInfoEncryption(_DIALINFO* record, unsigned char seed)
{
    if (!record) return;
    DeOrEncrypt(record->AccessNumber, sizeof record->AccessNumber, seed);
    DeOrEncrypt(record->UserName, sizeof record->UserName, seed);
    DeOrEncrypt(record->Password, sizeof record->Password, seed);
    DeOrEncrypt(record->ServerAddress, sizeof record->ServerAddress, seed);
    DeOrEncrypt(record->MachineId, sizeof record->MachineId, seed);
    DeOrEncrypt(record->ModemInit, sizeof record->ModemInit, seed);
}

const char* DialInfoRegionFile(unsigned char code)
{
    switch (code) {
    case 0:
        return "dialinfo.us";
    case 1:
        return "dialinfo.ca";
    case 2:
        return "dialinfo.mx";
    case 3:
    case 4:
        return "dialinfo.uk";
    case 5:
    case 6:
    case 7:
    case 12:
    case 13:
        return "dialinfo.fr";
    case 11:
        return "dialinfo.ge";
    case 120:
        return "dialinfo.gk";
    default:
        return "dialinfo.ic";
    }
}

unsigned char MachineCountryCode()
{
    FILE* f = fopen(MachinePath(kCountryFile).c_str(), "r");
    if (!f) {
        ReportDamagedFile(kCountryFile, "missing", "the machine uses country 0 (United States)");
        return 0;
    }
    // One number and nothing else: a file cut short or written over is not
    // taken for the number that happens to stand at its start.
    char text[64] = {};
    const size_t got = fread(text, 1, sizeof text - 1, f);
    const bool longer = fgetc(f) != EOF;
    fclose(f);
    size_t a = 0, b = got;
    while (a < b && isspace(static_cast<unsigned char>(text[a]))) a++;
    while (b > a && isspace(static_cast<unsigned char>(text[b - 1]))) b--;
    long code = a < b && !longer ? 0 : -1;
    for (size_t i = a; i < b && code >= 0; i++)
        code = isdigit(static_cast<unsigned char>(text[i])) && code <= 255 ? code * 10 + (text[i] - '0') : -1;
    if (code < 0 || code > 255) {
        ReportDamagedFile(kCountryFile, got == 0 ? "empty" : "not a country code (a number 0..255)",
            "the machine uses country 0 (United States)");
        return 0;
    }
    return (unsigned char)code;
}

void ReadInitConnect()
{
    std::string path = MachinePath((std::string(kFolder) + "/" + DialInfoRegionFile(MachineCountryCode())).c_str());
    _DIALINFO record = KGlob.DialInDefault;
    size_t got = 0;
    if (ReadRecordFile(path, &record, &got)) {
        if (got == sizeof record) {
            if (record.Scrambled) DoDialInfoEncryption(&record, DIALINFO_REGION_SEED);
            TerminateTexts(&record);
            KGlob.DialInDefault = record;
        } else {
            printf("ReadInitConnect(): <<%s>> holds %zu of %zu bytes; region defaults not taken\n", path.c_str(), got,
                sizeof record);
        }
    }
    KGlob.DialInDefault.MachineId[0] = 0;
}

void ReadDialInSetup(_DIALINFO* record, const char* path, unsigned char create, unsigned char seed)
{
    if (!record || !path) return;
    std::string file = Resolve(path);
    bool live = IsLiveFile(path);
    _DIALINFO work = *record;
    size_t got = 0;
    bool opened = ReadRecordFile(file, &work, &got);
    const _DIALINFO& region = KGlob.DialInDefault;

    if (opened && got == sizeof work) {
        if (work.Scrambled) DoDialInfoEncryption(&work, seed);
        TerminateTexts(&work);
        *record = work;
        TakeSerialNumber(*record);
    } else if (opened && live) {
        printf("ReadDialInSetup(): <<%s>> holds %zu of %zu bytes; repairing it\n", file.c_str(), got, sizeof work);
        // The short record's own id was stored scrambled and may be cut;
        // the settings image's serial number is the sound source.
        std::string keptId = SerialNumberText();
        if (work.Scrambled) DoDialInfoEncryption(&work, seed);
        work.Reserved332 = work.Reserved336 = 0;
        work.Dns1 = work.Dns2 = 0;
        work.Speed = 1;
        work.Speaker = 0;
        if (region.Dns1) work.Dns1 = region.Dns1;
        if (region.Dns2) work.Dns2 = region.Dns2;
        SetText(work.MachineId, keptId.c_str());
        SetText(work.ModemInit, StartsWithAT(region.ModemInit) ? region.ModemInit : DIALINFO_DEFAULT_MODEM_INIT);
        RefillFiller(&work);
        TerminateTexts(&work);
        *record = work;
        if (record == &KGlob.DialIn)
            WriteDialInSetup();
        else
            printf("ReadDialInSetup(): the repaired record is not the live one; <<%s>> left as it is\n", file.c_str());
    } else if (opened) {
        printf("ReadDialInSetup(): <<%s>> holds %zu of %zu bytes; record left as it was\n", file.c_str(), got,
            sizeof work);
    } else if (create) {
        memset(&work, 0, sizeof work);
        SetText(work.DialPrefix, " ");
        SetText(work.AccessNumber, " ");
        SetText(work.UserName, " ");
        SetText(work.Password, " ");
        SetText(work.ServerAddress, region.ServerAddress);
        SetText(work.MachineId, SerialNumberText().c_str());
        work.DialingMethod = region.DialingMethod;
        work.WaitForDialTone = region.WaitForDialTone;
        work.IncludeAreaCode = region.IncludeAreaCode;
        work.Speed = region.Speed;
        work.Speaker = region.Speaker;
        work.Dns1 = region.Dns1;
        work.Dns2 = region.Dns2;
        SetText(work.ModemInit, DIALINFO_DEFAULT_MODEM_INIT);
        RefillFiller(&work);
        *record = work;
        if (record == &KGlob.DialIn) WriteDialInSetup();
    }

    // Line ends in the account texts would break the dial-up scripts.
    char* text = reinterpret_cast<char*>(record);
    for (size_t i = 0; i < offsetof(_DIALINFO, UpdateHours); i++)
        if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
    RefillFiller(record);
}

void WriteDialInSetup()
{
    std::string folder = MachinePath(kFolder);
    MakeFolders(folder, 0755);
    KGlob.DialIn.Scrambled = 1;
    _DIALINFO copy = KGlob.DialIn;
    DoDialInfoEncryption(&copy, DIALINFO_LIVE_SEED);

    std::string name = folder + "/dialinfo.XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) return;
    fchmod(fd, 0600);
    bool ok = write(fd, &copy, sizeof copy) == ssize_t(sizeof copy);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(name.c_str(), MachinePath(kLiveFile).c_str()) != 0) unlink(name.c_str());
}
