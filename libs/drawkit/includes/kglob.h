// KorbaGlobals: the one globals object of the system. Its single instance
// KGlob is exported by the core library and shared by the front end, the
// operator plug-ins, the tournament client and every game module, which all
// run in one process.
//
// Promises: KGlob lives in static storage and is zero before its constructor
// runs; the constructor builds only the embedded service objects (System,
// Mouse, Video, Phrases, TournamentPhrases, in this order), so every other
// field stays zero until its owner writes it. Games holds 128 records
// (GameCount never exceeds that); MAX_GAMES (102) is the number of games the
// menus and the settings image serve.
// Owns its embedded objects. PlayerName, IOBoard, DDC and World point at
// objects owned elsewhere; PlayerName is a view and must not be freed.
// Callers must not copy the object.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "DialInfo.h"
#include "MouseManager.h"
#include "SystemClass.h"
#include "VideoClass.h"
#include "langtran.h"

struct PACKFILE;
class DownloadableContent;
class TextSystem;
class USBIO;
class WorldClass;

constexpr int MAX_GAMES = 102;
constexpr int GAME_TABLE_ROOM = 128;
constexpr int NUM_CATEGORIES = 12;
constexpr int CATEGORY_SLOTS = 30;
constexpr int MENU_CATEGORIES = 10;
constexpr uint8_t EMPTY_SLOT = 255;
constexpr uint8_t NO_GAME = 255;
constexpr uint8_t GAME_IN_MENU = 101;
constexpr int COIN_CHANNELS = 6;
constexpr int GAME_LIST_LINES = 14;

// One game's record of the game list file (not stored anywhere as bytes).
struct GameData {
    char ArtName[20];
    char ModuleName[20];
    char Title[32];
    char GraphicsDir[255];
    uint8_t Extra4;
    uint8_t MaxPlayers;
    uint8_t LinkPlayers;
    char PreviewName[22];
    uint32_t LanguageMask;
    uint32_t ReplayScore;
    uint8_t Extra10;
    uint8_t Extra11;
    uint8_t Extra12;
    uint8_t ButtonFlags; // 1: two-players button only; 2: badge
    uint8_t Unused;
    uint8_t Price;       // credits per player, from the settings image
    uint8_t DefaultFlag; // set only by modules
};
static_assert(sizeof(GameData) == 368, "GameData is 368 bytes");

class KorbaGlobals {
public:
    KorbaGlobals();
    ~KorbaGlobals();
    KorbaGlobals(const KorbaGlobals&) = delete;
    KorbaGlobals& operator=(const KorbaGlobals&) = delete;

    uint8_t CalibrateOnStart;
    DownloadableContent* DDC;
    SystemClass System;
    MouseManager Mouse;
    VideoClass Video;
    uint8_t MotherboardType;
    USBIO* IOBoard;
    GameData Games[GAME_TABLE_ROOM];
    uint8_t LinkGameActive;
    uint8_t LinkedUnits;
    uint8_t NumPlayers;
    uint8_t StatusSpare; // cleared with the game status, not read
    _DIALINFO DialIn;
    _DIALINFO DialInDefault;
    UniversalTranslator Phrases;
    UniversalTranslator TournamentPhrases;
    uint8_t MenuStarted;
    uint8_t CoinInputMode[COIN_CHANNELS];
    bool (*EditionCheck)();
    uint8_t HiScoreCategory;
    uint16_t GameCount;
    uint32_t PlayerDBStatus;
    uint8_t GameQuit;
    uint32_t AvailableLanguages[32];
    uint32_t SubstituteLanguage[32];
    uint32_t FallbackLanguage;
    uint8_t CategoryGames[NUM_CATEGORIES][CATEGORY_SLOTS];
    uint8_t CategoryDefaults[NUM_CATEGORIES][CATEGORY_SLOTS];
    uint8_t CategoryEligible[NUM_CATEGORIES][CATEGORY_SLOTS];
    uint8_t CategoryOrder[MENU_CATEGORIES];
    uint8_t CurrentGame;
    uint8_t MouseVisible;
    uint8_t KeyboardEnabled;
    uint8_t PlayModeFlag;
    uint8_t TournamentGame;
    char* PlayerName;
    uint32_t PlayerLanguage;
    uint32_t TopScore;
    uint32_t LowScore;
    uint32_t TournamentParam;
    uint32_t GameStartTick;
    uint32_t TournamentPlays;
    uint8_t LastConnectResult;
    uint8_t TournSettingsChanged;
    uint8_t HiScoreSpare; // cleared after the high-score pass, not read
    uint8_t HiScorePlayer;
    uint8_t NVRAMKind;
    uint8_t SysType;
    uint8_t NVRAMDirty;
    uint8_t Autoplay;
    uint8_t NetworkUp;
    uint16_t CoinMapping[COIN_CHANNELS];
    uint8_t RecordMode;
    uint32_t RecordPos;
    uint32_t RecordBase;
    FILE* PlaybackFile;
    uint8_t EngineMode;
    uint32_t FrameCount;
    uint32_t NextFrameDue;
    int16_t TgaBrightness;
    uint16_t H2HPacket[5];
    uint16_t H2HX, H2HY;
    uint8_t H2HEnabled;
    uint8_t SimulatedInput;
    WorldClass* World;
    uint8_t WorldNotInit;
    uint8_t DebugLevel;
    uint32_t PartialCreditTime;
    uint32_t GraphicsResult;
};

extern KorbaGlobals KGlob;

// The four players' scores a game module leaves for the high-score entry.
extern uint32_t PlrScore[4];
// Free replay won: 0 none, 1, or 2 (two players tied); nothing is booked then.
extern uint8_t BonusPlay;
// Each player's question category (0..6), written by the quiz modules.
extern uint8_t PlrCat[4];
// Number and art name of the module just run (the high-score pass reads them).
extern uint8_t PlayGame;
extern char ActiveGame[32];
// Folder against which relative picture and sound names are resolved.
constexpr int FILE_LOC_SIZE = 320;
extern char FileLoc[FILE_LOC_SIZE];
// Tournament credits the USB I/O board's meter still has to count.
extern uint32_t Ralvo_meter_on_cnt;
// The ten-blank name shown while high scores show no names.
extern char Dashes[11];
// The edition test everything asks: true for the Dunro presentation, false
// for Zolt or when no edition check is installed (start-up installs the
// factory configuration's).
bool EditionIsDunro();
// The same test on the globals an operator screen was given.
bool EditionIsDunro(const KorbaGlobals& globals);
// The text engine the core draws its captions and modal screens with; made
// by start-up (or the first world) and shared by all of them.
extern TextSystem* textSystem;

// Game list /usr/local/share/orvel/config/gamedata.dat and coin mapping
// /var/config/coins.cfg. which = -1 loads everything; 0..13 re-reads that
// line of every loaded record.
void LoadKorbaGlobals(signed char which);
// True while the loaded game list (missing, unreadable or empty) offers no
// game: the machine then refuses coins through the board's lockouts
// (CoinEnable 0), the main menu says why and the error log holds the line.
bool NoPlayableGame();
// The data half of start-up: language substitutes, the game table, and the
// settings image (factory re-initialised when new or of another layout).
// True when it re-initialised.
bool LoadGameTableAndSettings();
void ZeroOutGameStatus();
void ResetCoinMapping();
void SaveCoinMapping();
void LoadCoinMapping();

// Reads one text line into buf (512 bytes): LF or CR LF ended, tabs as
// `tabs` blanks (except in Greek), cut at 511 characters. Returns the
// characters stored before the terminating NUL, a final CR included.
int read_line(PACKFILE* f, char* buf, unsigned char tabs);
// Hexadecimal text to number; upper-cases the text in place. Reading stops
// at the first character that is not a hexadecimal digit.
long axtol(char* text);

// The number of loaded game records, never more than the table's room.
inline int LoadedGames()
{
    return KGlob.GameCount < GAME_TABLE_ROOM ? KGlob.GameCount : GAME_TABLE_ROOM;
}
