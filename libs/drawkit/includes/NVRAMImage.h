// The machine's settings and books image (`NVRAMData`) and the settings file
// that holds it.
//
// The image is a file format: it is stored byte for byte at the start of
// /var/config/nvram.dat, so every field below keeps its offset, width and
// little-endian order, and the whole record is exactly 54,780 bytes (layout
// version 10). Ranges named UnusedNNN are never read or written by the
// system; they carry whatever the file holds.
//
// The I/O board library adds coin credits to NVRAMData.Credits from its own
// thread. Code that changes Credits goes through the board library's credit
// lock (CabTakeCredits / CabAddCredits / CabCreditsGuard in cabkit.h), or a
// coin arriving meanwhile is lost; loads into the image take that lock too.
//
// Callers must not keep pointers into the image across a GetNVRAM/NVRead:
// a load replaces the whole record in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The stored image is 32-bit: times are 32-bit calendar seconds.
typedef int32_t nvtime32_t;

#pragma pack(push, 1)

// Play statistics of one game for one book (14 bytes).
struct GameStats {
    // Seconds per player: shortest, average and longest game.
    uint32_t MinTime : 10;
    uint32_t AvgTime : 10;
    uint32_t MaxTime : 12;
    uint16_t LinkPlays;
    uint16_t PlayerPlays[4];
};

// One game's record in the image (40 bytes). Price bits 4-7 and CurrCredits
// bits 12-15 belong to nobody here; every writer keeps them.
struct GMenu {
    uint8_t Status;       // 0 off, 2 enabled, 3 enabled and shown
    uint8_t Price;        // bits 0-3 credits per player
    uint16_t CurrCredits; // bits 0-11 current book, counts modulo 4,096
    uint32_t LifeCredits;
    uint8_t Unused8;
    GameStats CurrStats;
    GameStats LifeStats;
    uint8_t Unused37[3];
};

// One entry of a high-score table (28 bytes). A table is HScores[10], best
// first, and is passed around as a pointer to its first entry.
struct HScores {
    char Name[16];
    uint32_t Score;
    nvtime32_t Date;
    uint8_t LangIndex;
    uint8_t Unused25[3];
};

enum {
    HISCORE_ENTRIES = 10,
    NVRAM_GAME_SLOTS = 128,
    NVRAM_CATEGORIES = 12,
    NVRAM_CATEGORY_SLOTS = 30,
    NVRAM_OPTIONS = 88,
    NVRAM_COIN_CHANNELS = 6,
    NVRAM_QUIZ_CATEGORIES = 7,
};

struct NVRAMImage {
    uint8_t Initialized;
    char SystemPartNo[8];
    uint8_t LayoutVersion;
    char GameSerialNo[15];
    uint8_t Unused25[7];
    uint16_t Credits;
    uint8_t Unused34[2];
    uint32_t CoinCreditsCurrent;
    uint32_t CoinCreditsLifetime;
    uint32_t AddedCreditsCurrent;
    uint32_t AddedCreditsLifetime;
    uint32_t FreePlayCreditsCurrent;
    uint32_t FreePlayCreditsLifetime;
    uint16_t CatCreditsCurrentA[7];
    uint16_t CatCreditsLifetimeA[7];
    uint16_t CatCreditsCurrentB[7];
    uint16_t CatCreditsLifetimeB[7];
    uint16_t ModuleWord;
    uint8_t ModuleBlock[732];
    uint8_t Unused850[2];
    float CoinCountCurrent[6];
    float CoinCountLifetime[6];
    char SystemPartRev[4];
    uint32_t QuickopPIN;
    char ChannelCurrencyType[6][8];
    uint16_t ChannelCurrencyValue[6];
    uint8_t ChannelCoins[6];
    uint8_t ChannelCredits[6];
    uint8_t ChannelMeterPulses[6];
    uint8_t Options[88];
    uint8_t Unused1074[2];
    GMenu Games[128];
    uint8_t Categories[12][30];
    union {
        uint16_t EroticTimes;
        struct {
            uint16_t EroticStartHour : 5;
            uint16_t EroticEndHour : 5;
            uint16_t AutoClearHiScoresWeek : 3;
            uint16_t EroticTimesUnused : 3;
        };
    };
    uint8_t Unused6558[2];
    uint32_t SecurityLocks;
    char SecurityPIN[5];
    char TheftDetPIN[9];
    uint8_t Unused6578[2];
    nvtime32_t TheftDetTime;
    uint32_t TheftDetWeek;
    uint8_t Unused6588[4];
    uint32_t CurrentLanguage;
    uint32_t DefaultLanguage;
    uint32_t PlrSelLanguages[8];
    HScores HiScores[128][10];
    HScores CatHiScores3[7][10];
    HScores CatHiScores33[7][10];
    uint8_t HiScoreMark;
    uint8_t Unused46393[723];
    int32_t SystemVolume;
    uint8_t Unused47120[228];
    uint8_t ContinueCost;
    uint8_t Unused47349[6963];
    uint16_t JukeboxCreditsCurrent;
    uint8_t Unused54314[2];
    uint32_t JukeboxCreditsLifetime;
    uint32_t JukeboxSetting;
    uint8_t Unused54324[6];
    uint16_t DDCCurrPlays83[11];
    uint16_t DDCLifePlays83[11];
    uint16_t DDCServerPlays83[11];
    uint16_t DDCCurrPlays69[2];
    uint16_t DDCLifePlays69[2];
    uint16_t DDCServerPlays69[2];
    uint16_t DDCCurrPlays52;
    uint16_t DDCLifePlays52;
    uint16_t DDCServerPlays52;
    uint16_t DDCCurrPlays53;
    uint16_t DDCLifePlays53;
    uint16_t DDCServerPlays53;
    uint32_t CurrencyType;
    char CurrencyFormat[28];
    float ValueOfCredit;
    char CCISPPhone[41];
    char CCISPLogin[41];
    char CCISPPassword[41];
    char CCMerchantLogin[41];
    char CCMerchantPassword[41];
    uint8_t Unused54661[3];
    uint32_t AMOpPercent;
    uint32_t RVOpPercent;
    uint32_t FeeEnabled[11];
    float OperatorFeeValue[11];
    nvtime32_t ErrorLogLastCleared;
    // The books and the operator screens know these two pairs under two
    // names each; both name the same stored words.
    union {
        uint32_t ExtraCreditsCurrent;
        uint32_t OtherCreditsCurrent;
    };
    union {
        uint32_t ExtraCreditsLifetime;
        uint32_t OtherCreditsLifetime;
    };
    union {
        uint32_t Extra2CreditsCurrent;
        uint32_t ExtraBookCurrent;
    };
    union {
        uint32_t Extra2CreditsLifetime;
        uint32_t ExtraBookLifetime;
    };
};

#pragma pack(pop)

static_assert(sizeof(GameStats) == 14, "GameStats is 14 bytes");
static_assert(sizeof(GMenu) == 40, "GMenu is 40 bytes");
static_assert(offsetof(GMenu, CurrCredits) == 2 && offsetof(GMenu, LifeCredits) == 4 && offsetof(GMenu, CurrStats) == 9
        && offsetof(GMenu, LifeStats) == 23,
    "GMenu layout");
static_assert(sizeof(HScores) == 28, "high-score entry is 28 bytes");
static_assert(offsetof(HScores, Score) == 16 && offsetof(HScores, Date) == 20 && offsetof(HScores, LangIndex) == 24,
    "high-score entry layout");
static_assert(sizeof(float) == 4, "stored floats are 32-bit");

#define NVRAM_ASSERT_AT(field, off) static_assert(offsetof(NVRAMImage, field) == (off), #field " offset")
NVRAM_ASSERT_AT(SystemPartNo, 1);
NVRAM_ASSERT_AT(LayoutVersion, 9);
NVRAM_ASSERT_AT(GameSerialNo, 10);
NVRAM_ASSERT_AT(Credits, 32);
NVRAM_ASSERT_AT(CoinCreditsCurrent, 36);
NVRAM_ASSERT_AT(FreePlayCreditsLifetime, 56);
NVRAM_ASSERT_AT(CatCreditsCurrentA, 60);
NVRAM_ASSERT_AT(CatCreditsLifetimeB, 102);
NVRAM_ASSERT_AT(ModuleWord, 116);
NVRAM_ASSERT_AT(ModuleBlock, 118);
NVRAM_ASSERT_AT(CoinCountCurrent, 852);
NVRAM_ASSERT_AT(CoinCountLifetime, 876);
NVRAM_ASSERT_AT(SystemPartRev, 900);
NVRAM_ASSERT_AT(QuickopPIN, 904);
NVRAM_ASSERT_AT(ChannelCurrencyType, 908);
NVRAM_ASSERT_AT(ChannelCurrencyValue, 956);
NVRAM_ASSERT_AT(ChannelCoins, 968);
NVRAM_ASSERT_AT(ChannelCredits, 974);
NVRAM_ASSERT_AT(ChannelMeterPulses, 980);
NVRAM_ASSERT_AT(Options, 986);
NVRAM_ASSERT_AT(Games, 1076);
NVRAM_ASSERT_AT(Categories, 6196);
NVRAM_ASSERT_AT(EroticTimes, 6556);
NVRAM_ASSERT_AT(SecurityLocks, 6560);
NVRAM_ASSERT_AT(SecurityPIN, 6564);
NVRAM_ASSERT_AT(TheftDetPIN, 6569);
NVRAM_ASSERT_AT(TheftDetTime, 6580);
NVRAM_ASSERT_AT(TheftDetWeek, 6584);
NVRAM_ASSERT_AT(CurrentLanguage, 6592);
NVRAM_ASSERT_AT(DefaultLanguage, 6596);
NVRAM_ASSERT_AT(PlrSelLanguages, 6600);
NVRAM_ASSERT_AT(HiScores, 6632);
NVRAM_ASSERT_AT(CatHiScores3, 42472);
NVRAM_ASSERT_AT(CatHiScores33, 44432);
NVRAM_ASSERT_AT(HiScoreMark, 46392);
NVRAM_ASSERT_AT(SystemVolume, 47116);
NVRAM_ASSERT_AT(ContinueCost, 47348);
NVRAM_ASSERT_AT(JukeboxCreditsCurrent, 54312);
NVRAM_ASSERT_AT(JukeboxCreditsLifetime, 54316);
NVRAM_ASSERT_AT(JukeboxSetting, 54320);
NVRAM_ASSERT_AT(DDCCurrPlays83, 54330);
NVRAM_ASSERT_AT(DDCLifePlays83, 54352);
NVRAM_ASSERT_AT(DDCServerPlays83, 54374);
NVRAM_ASSERT_AT(DDCCurrPlays69, 54396);
NVRAM_ASSERT_AT(DDCLifePlays69, 54400);
NVRAM_ASSERT_AT(DDCServerPlays69, 54404);
NVRAM_ASSERT_AT(DDCCurrPlays52, 54408);
NVRAM_ASSERT_AT(DDCServerPlays53, 54418);
NVRAM_ASSERT_AT(CurrencyType, 54420);
NVRAM_ASSERT_AT(CurrencyFormat, 54424);
NVRAM_ASSERT_AT(ValueOfCredit, 54452);
NVRAM_ASSERT_AT(CCISPPhone, 54456);
NVRAM_ASSERT_AT(CCISPLogin, 54497);
NVRAM_ASSERT_AT(CCISPPassword, 54538);
NVRAM_ASSERT_AT(CCMerchantLogin, 54579);
NVRAM_ASSERT_AT(CCMerchantPassword, 54620);
NVRAM_ASSERT_AT(AMOpPercent, 54664);
NVRAM_ASSERT_AT(RVOpPercent, 54668);
NVRAM_ASSERT_AT(FeeEnabled, 54672);
NVRAM_ASSERT_AT(OperatorFeeValue, 54716);
NVRAM_ASSERT_AT(ErrorLogLastCleared, 54760);
NVRAM_ASSERT_AT(ExtraCreditsCurrent, 54764);
NVRAM_ASSERT_AT(OtherCreditsCurrent, 54764);
NVRAM_ASSERT_AT(ExtraCreditsLifetime, 54768);
NVRAM_ASSERT_AT(OtherCreditsLifetime, 54768);
NVRAM_ASSERT_AT(Extra2CreditsCurrent, 54772);
NVRAM_ASSERT_AT(ExtraBookCurrent, 54772);
NVRAM_ASSERT_AT(Extra2CreditsLifetime, 54776);
NVRAM_ASSERT_AT(ExtraBookLifetime, 54776);
#undef NVRAM_ASSERT_AT

enum : size_t {
    NVRAM_IMAGE_SIZE = 54780,
    NVRAM_FILE_SIZE = 65536,
    NVRAM_CHECKSUM_OFFSET = 65534,
    NVRAM_BLOCK_SIZE = 4096,
};
enum : uint8_t { NVRAM_LAYOUT_VERSION = 10 };
static_assert(sizeof(NVRAMImage) == NVRAM_IMAGE_SIZE, "NVRAMImage is 54,780 bytes");

// Operator options: NVRAMData.Options[n]; 0 off, anything else on.
enum NVRAMOption {
    OptFreeGameG0 = 0,
    OptGameContinue = 1,
    OptLicensedContent = 3,
    OptBonusReplay = 4,
    OptPriceInCredits = 5,
    OptSplitColumnG16 = 7,
    OptEroticGames = 8,
    OptShowCorrectAnswer = 9,
    OptQuizRoundsG3 = 10,
    OptTournamentInFreePlay = 11,
    OptNoTournamentPrices = 12,
    OptEnableQuickops = 13,
    OptFreeGameG16 = 14,
    OptWomenPlayersG21 = 17,
    OptHintsG18 = 18,
    OptAdult19 = 19,
    OptTournament = 20,
    OptPlrSelLanguage = 22,
    OptAutoClearHiScores = 23,
    OptMoanSoundsG9 = 25,
    OptQuickopHiScores = 26,
    OptQuickopVBB = 27,
    OptQuickopVolume = 28,
    OptAddCredits = 29,
    OptAllowNudity = 30,
    OptAdult31 = 31,
    OptShowDeckCards = 32,
    OptFanTimeLong = 34,
    OptLangFlags = 35,
    OptQuickopCalibration = 37,
    OptFaceUpCardsG6 = 38,
    OptRewindsG9 = 39,
    OptFreePlay = 41,
    OptEasyMode = 42,
    OptCategorySameG33 = 43,
    OptConsolationG33 = 44,
    OptContBonusRound = 46,
    OptTheftDeterrent = 48,
    OptQuickopUpdate = 50,
    OptLinkedGames = 52,
    OptNoNamesInHiScores = 53,
};

// The one live image, shared with the game modules and the I/O library.
extern NVRAMImage NVRAMData;

// --- The settings file ----------------------------------------------------
// Layout of /var/config/nvram.dat: the image at 0, zero filler up to 65,534,
// then a u16 checksum: the sum of bytes 1..65,533 taken as signed bytes.
// The backup /home/zolt/var.bak/config/nvram.dat is the image alone.
//
// Every write of either file goes whole to a temporary file in the same
// folder, is synced and then renamed over the old file: at every instant the
// disk holds the old file or the new one, never a mix. Neither follows a
// symbolic link; both are created 0600 (the image holds the PINs).

// Makes the settings file 65,536 zero bytes and zeroes the image. When the
// file cannot be made, says so and leaves the image as it was.
void NVClear();
// Null buffer: reads the image from the file into NVRAMData. Otherwise reads
// `size` bytes of the file into buffer. A missing file is created zeroed
// first. A file too short for the request leaves the target untouched and
// says so: half an image is worse than the one already in memory.
void NVRead(char* buffer, int size);
// Saves NVRAMData: the whole file, its checksum computed from the image in
// memory, synced before it replaces the old file; then the same image as the
// backup. Every save syncs. The arguments do not change what is saved.
void NVWrite(char* buffer, int size);
// Recomputes the checksum of the open file (counting bytes the file lacks
// as zero) and writes it at 65,534.
void NVUpdtChecksum(FILE* f);
// True when the file's stored checksum matches its contents.
bool NVCheckOK();
// Writes the image to the backup file, whole or not at all, with its check
// file (length and CRC-32) written first.
void NVBackup();

// Which copy the start-up load took the settings from.
enum class NVLoadSource {
    SettingsFile, // the settings file: whole, checksum holds
    Backup,       // the backup: the settings file was missing, short or damaged
    Nothing,      // no good copy: the image is marked uninitialised
};
// The start-up load: the settings file when it is whole and its checksum
// holds; else the backup when it is a whole initialised image of this
// layout, reported on standard error and in the error log, and written back
// to the settings file at once; else it reports, just as loudly, that the
// settings will be re-initialised, and leaves the image with Initialized 0
// (holding the damaged file's image when the file was whole, so that the
// re-initialisation keeps its lifetime books). A backup its check does not
// vouch for is never used, but whenever the start re-initialises (a damaged
// or a zero-filled settings file) it is first kept as it is, 0600, as
// nvram.dat.unvouched beside it, and the report says where; a good backup a
// two-button clear finds is kept as nvram.dat.before-clear.
NVLoadSource NVLoadGoodCopy();

// Keeps a byte copy of the settings file as it is now, beside it
// (nvram.dat.old-layout, 0600, replacing an older copy), before settings of
// another layout are re-initialised. Says on standard error and in the error
// log where the copy is, or that none could be made; false then.
bool NVKeepOldLayoutCopy();

// Keeping the file up with the image wherever the machine is: a coin, a
// credit the operator adds or a setting stored reaches the disk within about
// 100 ms, whoever holds the screen. Once the start-up load (and any factory
// re-initialisation) is done, NVSaveWatchStart lets every world frame save a
// changed image (NVSaveIfChanged, on the main thread, so a change is saved
// between whole steps, never half made) and starts a watcher thread that
// saves the coins and credits not saved yet, laid over the image last saved,
// so they reach the disk even while the main thread runs no frames (a long
// call, a blocking routine, a module that draws without the world). The
// watcher sleeps until NVSaveWatchPoke tells it that money may have changed
// (any thread, any time; cheap), and looks once a second besides.
// NVSaveWatchStop stops the watcher and saves what is still changed; a
// second caller meanwhile waits for that save. NVSaveMoneyNow saves, from any
// thread, the money not saved yet laid over the image last saved, as the
// watcher does: all an end may save that cannot wait for the main thread.
void NVSaveWatchStart();
void NVSaveWatchStop();
void NVSaveMoneyNow();
void NVSaveWatchPoke();
// Saves the image when it differs from what was last saved (at most once
// every few tens of milliseconds); true when it saved. Nothing while the
// watch is not running. Main thread.
bool NVSaveIfChanged();

// Loads the image with its corrections (PIN, volume, free play credit, ...).
void GetNVRAM();
// Saves the image with its corrections.
void PutNVRAM();

// Whether today's date lies between the two "MM-DD-YYYY" dates, inclusive.
bool WithinDateRange(const char* from, const char* to);

void INI_NV_Read();
void INI_NV_Write();

// --- Configuration-file accessors for the modules ---------------------------
// Over Allegro's current configuration. Integer kinds read with base 0
// (decimal, 0x hex, leading-0 octal); arrays store at most `capacity` values
// and return how many were stored.
uint32_t get_config_u32(const char* section, const char* name, uint32_t def);
void set_config_u32(const char* section, const char* name, uint32_t value);
int get_config_array_int(const char* section, const char* name, int* array, int capacity);
int get_config_array_u32(const char* section, const char* name, uint32_t* array, int capacity);
int get_config_array_u16(const char* section, const char* name, uint16_t* array, int capacity);
int get_config_array_u8(const char* section, const char* name, uint8_t* array, int capacity);
int get_config_array_float(const char* section, const char* name, float* array, int capacity);
void set_config_array_int(const char* section, const char* name, const int* array, int count);
void set_config_array_u32(const char* section, const char* name, const uint32_t* array, int count);
void set_config_array_u16(const char* section, const char* name, const uint16_t* array, int count);
void set_config_array_u8(const char* section, const char* name, const uint8_t* array, int count);
void set_config_array_float(const char* section, const char* name, const float* array, int count);
