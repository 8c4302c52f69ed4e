// The dial-in record: everything the machine needs to reach the tournament
// service (dial-up account, server address, DNS, modem init string, call-in
// hours). The same 432-byte layout lives in memory and in every file; the
// account texts, the machine id and the modem init string are stored
// scrambled with a keystream of our own, so the stored files are only
// readable by this program.
//
// In memory the records of the globals object (KGlob.DialIn, the live one,
// and KGlob.DialInDefault, the region's defaults) are always held plain;
// WriteDialInSetup scrambles a copy on its way to the file.
//
// The tournament setup record points into KGlob.DialIn; callers must not
// move or copy that record over another while such a view is alive.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct _DIALINFO {
    char DialPrefix[11];
    char AccessNumber[41];
    char UserName[41];
    char Password[41];
    char ServerAddress[41];
    uint8_t UpdateHours[24];
    uint8_t DialingMethod;
    uint8_t WaitForDialTone;
    uint8_t IncludeAreaCode;
    uint8_t Scrambled;
    uint8_t LastSessionOk;
    uint8_t ServiceAccount;
    uint8_t Reserved205[3];
    uint32_t Dns1; // network byte order, 0 = none
    uint32_t Dns2;
    char MachineId[16];
    char ModemInit[100];
    uint32_t Reserved332;
    uint32_t Reserved336;
    uint8_t Speed;
    uint8_t Speaker;
    uint8_t Filler[90]; // random 0..99, refreshed on every read
};
#pragma pack(pop)

static_assert(sizeof(_DIALINFO) == 432, "_DIALINFO is 432 bytes");
static_assert(offsetof(_DIALINFO, AccessNumber) == 11, "AccessNumber offset");
static_assert(offsetof(_DIALINFO, UserName) == 52, "UserName offset");
static_assert(offsetof(_DIALINFO, Password) == 93, "Password offset");
static_assert(offsetof(_DIALINFO, ServerAddress) == 134, "ServerAddress offset");
static_assert(offsetof(_DIALINFO, UpdateHours) == 175, "UpdateHours offset");
static_assert(offsetof(_DIALINFO, DialingMethod) == 199, "DialingMethod offset");
static_assert(offsetof(_DIALINFO, Scrambled) == 202, "Scrambled offset");
static_assert(offsetof(_DIALINFO, ServiceAccount) == 204, "ServiceAccount offset");
static_assert(offsetof(_DIALINFO, Dns1) == 208, "Dns1 offset");
static_assert(offsetof(_DIALINFO, Dns2) == 212, "Dns2 offset");
static_assert(offsetof(_DIALINFO, MachineId) == 216, "MachineId offset");
static_assert(offsetof(_DIALINFO, ModemInit) == 232, "ModemInit offset");
static_assert(offsetof(_DIALINFO, Reserved332) == 332, "reserved word offset");
static_assert(offsetof(_DIALINFO, Speed) == 340, "Speed offset");
static_assert(offsetof(_DIALINFO, Filler) == 342, "Filler offset");

enum { DIALINFO_SIZE = 432 };

// Seeds of the two kinds of stored record. The front end reads
// dialinfo.dat passing the literal 0, so the live seed stays 0.
enum : uint8_t {
    DIALINFO_LIVE_SEED = 0,      // dialinfo.dat
    DIALINFO_REGION_SEED = 0xC3, // the installed regional defaults
};

// The modem init string a machine uses when its region gives none.
extern const char DIALINFO_DEFAULT_MODEM_INIT[];

// Scrambles or unscrambles `length` bytes in place (its own inverse).
void DeOrEncrypt(char* data, int length, unsigned char seed);
// DeOrEncrypt with `seed` over every scrambled field of the record.
void DoDialInfoEncryption(_DIALINFO* record, unsigned char seed);

// The regional defaults file of a country code ("dialinfo.us", ...).
const char* DialInfoRegionFile(unsigned char countryCode);
// The machine's country code: the first number in /var/config/country.cfg,
// 0 (United States) when that is missing or unreadable.
unsigned char MachineCountryCode();

// Loads the region's default record into KGlob.DialInDefault (a missing or
// short file leaves it as it was) and clears its machine id.
void ReadInitConnect();
// Reads one record from `path` into `record`. dialinfo.dat that is short is
// repaired and rewritten; missing with `create` set it is made from the
// region defaults. A file that is neither (an installed file that is short)
// leaves `record` untouched and says so.
void ReadDialInSetup(_DIALINFO* record, const char* path, unsigned char create, unsigned char seed);
// Writes KGlob.DialIn, scrambled with the live seed, to dialinfo.dat
// (mode 0600, through a temporary file renamed over the old one).
void WriteDialInSetup();
