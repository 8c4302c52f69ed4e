// The machine's factory configuration: the defaults a factory
// re-initialisation writes into the settings image (part number, option
// defaults, prices, coin channels, default language), the edition and the
// quick-menu access code. It is data of the installation, kept in the text
// file /usr/local/share/orvel/config/factory.cfg (section [factory], Allegro
// configuration syntax; other sections belong to other parts).
//
// Promises: every value is range-checked on load; a bad value is reported
// with the valid range and replaced by the built-in default, so a
// configuration object is always usable. Available() tells whether a file was
// read at all (the operator screens must say "no configuration" otherwise).
// Owns its values; safe to copy.
#pragma once
#include <cstdint>
#include <string>

constexpr int FACTORY_OPTIONS = 88;
constexpr int FACTORY_CHANNELS = 6;
constexpr int FACTORY_MAX_EXCEPTIONS = 128;
constexpr int FACTORY_COIN_DESC = 8; // at most 8 characters of a coin description
constexpr int FACTORY_WEB_ADDRESS = 63;

struct FactoryGameException {
    uint8_t Game;     // 0..127
    uint8_t Disabled; // 1: the game starts disabled
    uint8_t Price;    // 0..15 when not disabled
};

struct FactoryCoinChannel {
    uint8_t Coins;
    uint8_t Credits;
    uint8_t MeterPulses;
    char Description[FACTORY_COIN_DESC + 1];
};

class FactoryConfig {
public:
    FactoryConfig(); // the built-in defaults, Available() false

    // Reads the installation's file; false (defaults kept, message printed)
    // when it is missing.
    bool Load();
    bool LoadFrom(const char* path);
    bool Available() const { return Loaded; }

    // Operator-screen interface: -1 when given, 0 when no configuration is
    // available (nothing written then). Any output pointer may be null.
    int GetChannelDefaults(int channel, char* name, int* coins, int* credits, int* pulses) const;
    int GetLockoutValue() const;

    bool Loaded;
    bool Dunro;             // edition: Dunro (true) or Zolt
    uint32_t QuickMenuCode; // the quick operator menu's access code
    char PartNumber[9];     // 8 characters used
    char Revision[5];       // 4 characters used
    uint8_t OptionDefaults[FACTORY_OPTIONS];
    uint8_t ContinueCost;
    uint8_t DefaultPrice; // 0..15
    int ExceptionCount;
    FactoryGameException Exceptions[FACTORY_MAX_EXCEPTIONS];
    FactoryCoinChannel Channels[FACTORY_CHANNELS];
    uint8_t DefaultLanguageIndex; // 0..24
    uint32_t LanguageSet;         // bit k: language index k + 1 is offered
    int LockoutValue;             // coin-lockout credit threshold, 0..255
    // maker_web_address: the address the maker information pop-up shows;
    // printable characters without blanks, at most FACTORY_WEB_ADDRESS.
    char MakerWebAddress[FACTORY_WEB_ADDRESS + 1];
    // [tournament] record_key: the tournament tables' cipher key as written
    // (its length -1 when not given; checked by the tournament client).
    char RecordKey[64];
    int RecordKeyLength;
    // [tournament] transfer_folders and transfer_max_bytes as written (empty
    // when not given), checked by the tournament service's file transfers.
    std::string TransferFolders;
    std::string TransferMaxBytes;
};

// The configuration the core uses, read on first use.
const FactoryConfig& TheFactoryConfig();
// The same object without reading it: for an alias bound while a library
// loads, before the program has set its machine root (the core reads it in
// velastart, before any plug-in runs).
const FactoryConfig& FactoryConfigObject();
// Reads the file again (after the machine root or the file changed).
void ReloadFactoryConfig();
// The edition predicate of KGlob.EditionCheck: true for Dunro.
bool FactoryEditionIsDunro();
// The configured quick-menu access code (2651 unless configured otherwise).
uint32_t FactoryQuickMenuCode();

// --- Factory re-initialisation of the settings image -------------------------
// Start-up runs PreserveImportantVars(2), NVClear(), PreserveImportantVars(1),
// ReinitNVRAM(), PutNVRAM() when the image is new or of another layout.
struct GMenu;

// The image as it was before a clear (54,780 bytes), made on first use.
extern uint8_t* NVRAMPreserved;

// Bit 2: keep a copy of the image. Otherwise re-read the file and restore
// the kept fields; bit 8 skips the lifetime statistics and books, bit 4 the
// books only.
void PreserveImportantVars(unsigned char flags);
// Writes every factory default into the image; the caller saves it.
void ReinitNVRAM();
void SetupOptionDefaults(unsigned char* options);
void SetGamePriceAndStatus(unsigned char game, GMenu* games);
void LoadGameDefaults(GMenu* games);
void SetupGameDefaults();
void SetupCoinDefaults();
void SetDefaultCoinDescValues();
void SetDefaultCurrencyValues();
// games: one flag per game number (MAX_GAMES entries); category: one of the
// question-category tables of games 3 and 33 (below NVRAM_QUIZ_CATEGORIES),
// or HISCORE_ALL_CATEGORIES for all of them. The caller saves.
constexpr int HISCORE_ALL_CATEGORIES = 255;
void ClearHighScores(unsigned char* games, int category);
// A coin description ("25c", "$1.00") as a display format (at most 7
// characters) and a value code.
void CoinDescriptionToValue(const char* desc, char* format, uint16_t* valueCode);
