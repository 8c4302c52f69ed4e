// A small host of the core library for the screen tests of the two modal
// screens: starts the library in a window, covers the screen with colour
// bands the test knows, opens one screen and writes what it answered and
// what it left behind as "key=value" lines, then shuts the library down.
//   system_screen_host REPORT exit X Y
//   system_screen_host REPORT continue X Y PLAYERS [credits=N] [cost=N] [free=1]
// The settings named after PLAYERS are put in place after the start, the
// credits under the board library's lock (coins may arrive meanwhile).
#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NVRAMImage.h"
#include "VideoClass.h"
#include "cabkit.h"
#include "kglob.h"
#include "velastart.h"

namespace {

// Eight bands of 80 pixels; the test draws the same table.
const uint16_t kBands[8] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF, 0xF81F, 0xFFFF, 0xFC00};

void DrawBands()
{
    BITMAP* s = VideoClass::ScreenBitmap();
    if (!s) return;
    scare_mouse();
    for (int i = 0; i < 8; ++i) rectfill(s, i * 80, 0, i * 80 + 79, 479, kBands[i]);
    unscare_mouse();
}

// Every second pixel of every second row is the band it was before. The
// pointer sprite of the window is taken off while the screen is read.
bool BandsStand(FILE* out)
{
    BITMAP* s = VideoClass::ScreenBitmap();
    if (!s) return false;
    scare_mouse();
    bool same = true;
    for (int y = 0; y < 480 && same; y += 2)
        for (int x = 0; x < 640 && same; x += 2)
            if (static_cast<uint16_t>(getpixel(s, x, y)) != kBands[x / 80]) {
                fprintf(out, "first_difference=%d,%d\n", x, y);
                same = false;
            }
    unscare_mouse();
    return same;
}

bool Option(const char* arg, const char* name, int& value)
{
    const size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    value = atoi(arg + n + 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || (strcmp(argv[2], "exit") != 0 && strcmp(argv[2], "continue") != 0)
        || (strcmp(argv[2], "continue") == 0 && argc < 6)) {
        fprintf(stderr, "usage: %s REPORT exit|continue X Y [PLAYERS [credits=N] [cost=N] [free=1]]\n", argv[0]);
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 2;
    }
    const bool exitScreen = strcmp(argv[2], "exit") == 0;
    const int x = atoi(argv[3]), y = atoi(argv[4]);

    char windowed[] = "W";
    velastart(windowed);

    int credits = -1, cost = -1, freePlay = -1;
    for (int i = 6; i < argc; ++i)
        if (!Option(argv[i], "credits", credits) && !Option(argv[i], "cost", cost)
            && !Option(argv[i], "free", freePlay))
            fprintf(stderr, "unknown option %s\n", argv[i]);
    if (cost >= 0) NVRAMData.ContinueCost = static_cast<uint8_t>(cost);
    // Every run states its free play: the machine keeps what an earlier run
    // of the same test left in its settings file.
    NVRAMData.Options[OptFreePlay] = static_cast<uint8_t>(freePlay > 0 ? freePlay : 0);
    if (credits >= 0) {
        CabCreditsGuard guard;
        NVRAMData.Credits = static_cast<uint16_t>(credits);
    }
    for (int i = 0; i < 4; ++i) PlrScore[i] = 100u + static_cast<uint32_t>(i);
    KGlob.GameQuit = 0;
    KGlob.System.GameEndTime = 0;

    DrawBands();
    const int vbBefore = KGlob.Video.GetVB();
    const bool drawn = BandsStand(out);
    fprintf(out, "bands_drawn=%d\n", drawn);
    fflush(out);

    const auto started = std::chrono::steady_clock::now();
    bool answer;
    if (exitScreen)
        answer = KGlob.System.ConfirmExit(static_cast<unsigned short>(x), static_cast<unsigned short>(y));
    else
        answer = KGlob.System.Continue(
            static_cast<short>(x), static_cast<short>(y), nullptr, static_cast<unsigned char>(atoi(argv[5])));
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());

    fprintf(out, "answer=%d\n", answer);
    fprintf(out, "elapsed_ms=%ld\n", ms);
    fprintf(out, "game_quit=%d\n", KGlob.GameQuit);
    fprintf(out, "scores=%u,%u,%u,%u\n", PlrScore[0], PlrScore[1], PlrScore[2], PlrScore[3]);
    {
        CabCreditsGuard guard;
        fprintf(out, "credits=%u\n", static_cast<unsigned>(NVRAMData.Credits));
    }
    fprintf(out, "continue_cost=%u\n", static_cast<unsigned>(NVRAMData.ContinueCost));
    fprintf(out, "game_end_time_set=%d\n", KGlob.System.GameEndTime != 0);
    const bool restored = BandsStand(out);
    fprintf(out, "restored=%d\n", restored);
    fprintf(out, "vb_kept=%d\n", KGlob.Video.GetVB() == vbBefore);
    fflush(out);

    velaend();
    fprintf(out, "ended=1\n");
    fclose(out);
    return 0;
}
