// The globals object, the exported globals that travel with it, the reset of
// the game status and the coin mapping file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "SafeFiles.h"
#include "hostkit.h"
#include "kglob.h"

KorbaGlobals KGlob;

uint32_t PlrScore[4];
uint8_t BonusPlay;
uint8_t PlrCat[4];
uint8_t PlayGame;
char ActiveGame[32];
char FileLoc[FILE_LOC_SIZE];
uint32_t Ralvo_meter_on_cnt;
char Dashes[11] = "          ";
TextSystem* textSystem = nullptr;

bool EditionIsDunro(const KorbaGlobals& globals)
{
    return globals.EditionCheck && globals.EditionCheck();
}

bool EditionIsDunro()
{
    return EditionIsDunro(KGlob);
}

// Only the embedded service objects are built here (the members' order gives
// System, Mouse, Video, Phrases, TournamentPhrases); every plain field keeps
// the zero of static storage until its owner writes it.
KorbaGlobals::KorbaGlobals()
{
}

// The members' destructors run in reverse order: TournamentPhrases, Phrases,
// then Video; the rest need no clean-up.
KorbaGlobals::~KorbaGlobals()
{
}

void ZeroOutGameStatus()
{
    KGlob.LinkedUnits = 0;
    KGlob.NumPlayers = 0;
    KGlob.StatusSpare = 0;
    memset(PlrScore, 0, sizeof PlrScore);
    for (int g = 0; g < MAX_GAMES; g++) {
        GameData& d = KGlob.Games[g];
        d.Extra4 = 0;
        d.MaxPlayers = 0;
        d.LinkPlayers = 0;
        d.ReplayScore = 0;
        d.Extra11 = 0;
        d.Extra12 = 0;
        d.Extra10 = 20;
    }
    KGlob.GameCount = 0;
    KGlob.GameQuit = 0;
    KGlob.CurrentGame = NO_GAME;
    KGlob.PlayerName = NVRAMData.Options[OptNoNamesInHiScores] ? Dashes : NVRAMData.HiScores[0][0].Name;
    KGlob.PlayerLanguage = 0;
    KGlob.TopScore = 0;
    KGlob.GameStartTick = SystemTimer();
    KGlob.TournamentGame = 0;
    KGlob.PlayModeFlag = 0;
}

namespace {

const char* const kCoinMappingPath = machine::kCoinMappingFile;

// The input bits of the cabinet's ten coin inputs, in input order.
const uint16_t kCoinInputBits[10] = {4, 8, 16, 32, 256, 512, 1024, 2048, 4096, 8192};

bool IsCoinInputBit(uint16_t v)
{
    for (uint16_t b : kCoinInputBits)
        if (b == v) return true;
    return false;
}

} // namespace

void ResetCoinMapping()
{
    for (int c = 0; c < COIN_CHANNELS; c++) KGlob.CoinMapping[c] = kCoinInputBits[c];
}

void SaveCoinMapping()
{
    const std::string path = MachinePath(kCoinMappingPath);
    unsigned char bytes[2 * COIN_CHANNELS];
    for (int c = 0; c < COIN_CHANNELS; c++) {
        bytes[2 * c] = static_cast<unsigned char>(KGlob.CoinMapping[c] & 0xFF);
        bytes[2 * c + 1] = static_cast<unsigned char>(KGlob.CoinMapping[c] >> 8);
    }
    // Whole or not at all: the old mapping stays when the new one cannot be
    // written, and a link at the path is replaced, never written through.
    if (!ReplaceWholeFile(path, bytes, sizeof bytes, 0644))
        printf("Cannot write the coin mapping %s: %s\n", path.c_str(), strerror(errno));
}

void LoadCoinMapping()
{
    const std::string path = MachinePath(kCoinMappingPath);
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        ResetCoinMapping();
        SaveCoinMapping();
        return;
    }
    unsigned char bytes[2 * COIN_CHANNELS];
    const size_t got = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    if (got != sizeof bytes) {
        // The file is left alone: it may be an operator's half-written edit,
        // and the factory mapping in memory serves until it is fixed.
        fprintf(stderr, "%s: %zu of %zu bytes; using the factory coin mapping\n", path.c_str(), got, sizeof bytes);
        ResetCoinMapping();
        return;
    }
    for (int c = 0; c < COIN_CHANNELS; c++) {
        const uint16_t v = static_cast<uint16_t>(bytes[2 * c] | (bytes[2 * c + 1] << 8));
        if (IsCoinInputBit(v)) {
            KGlob.CoinMapping[c] = v;
        } else {
            fprintf(stderr,
                "%s: coin channel %d maps to %u, which is no coin input (valid: 4 8 16 32 256 512 "
                "1024 2048 4096 8192); using input %d\n",
                path.c_str(), c, v, c);
            KGlob.CoinMapping[c] = kCoinInputBits[c];
        }
    }
}
