// A small host of the high-score pass for the screen test: starts the core
// library in a window, puts one player's score after a game of `game` in
// place, runs the whole pass (name entry on the on-screen keyboard) and
// writes what the pass stored as "key=value" lines.
//   hiscore_screen_host REPORT GAME SCORE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "HiScore.h"
#include "MachineRoot.h"
#include "Modules.h"
#include "NVRAMImage.h"
#include "audiokit.h"
#include "kglob.h"
#include "velastart.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s REPORT GAME SCORE\n", argv[0]);
        return 2;
    }
    const int game = atoi(argv[2]);
    const uint32_t score = static_cast<uint32_t>(strtoul(argv[3], nullptr, 10));
    if (game < 0 || game >= NVRAM_GAME_SLOTS) return 2;

    char windowed[] = "W";
    velastart(windowed);
    snprintf(FileLoc, FILE_LOC_SIZE, "%s", MachinePath("/usr/local/share/orvel/menugraphics/").c_str());
    for (const char* sound : {"hskey", "hsdone", "solveit"}) AddPreWave(sound, 2);

    KGlob.CurrentGame = static_cast<uint8_t>(game);
    PlayGame = static_cast<uint8_t>(game);
    snprintf(ActiveGame, sizeof ActiveGame, "%s", KGlob.Games[game].ArtName);
    KGlob.NumPlayers = 1;
    KGlob.System.GameStartTime = time(nullptr) - 60;
    PlrScore[0] = score;
    const unsigned char replay = HiScore(0);

    FILE* out = fopen(argv[1], "w");
    if (out) {
        fprintf(out, "replay=%u\n", replay);
        fprintf(out, "position=%u\n", KGlob.HiScorePlayer);
        fclose(out);
    }
    velaend();
    return 0;
}
