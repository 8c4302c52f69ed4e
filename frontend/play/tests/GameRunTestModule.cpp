// A module for the game-run tests. Each entry appends one line to the file
// named by KORBA_TEST_MODULE_LOG: what the front end handed over (players,
// launch block, credits as the module sees them after reading the settings
// file the way the operator plug-ins do). It leaves KORBA_TEST_MODULE_SCORE
// in the first player's score, sets GameQuit with KORBA_TEST_MODULE_QUIT
// and returns KORBA_TEST_MODULE_RESULT.
// Built without an entry (NO_ENTRY) it is a module the loader must refuse
// to call.
#include <cstdio>
#include <cstdlib>

#include "NVRAMImage.h"
#include "kglob.h"

#ifndef NO_ENTRY
extern "C" int __EntryPoint()
{
#ifdef READS_SETTINGS
    NVRead(nullptr, 0);
#endif
    const char* log = getenv("KORBA_TEST_MODULE_LOG");
    if (log && *log) {
        if (FILE* f = fopen(log, "a")) {
            fprintf(f, "%s players=%d game=%d top=%u low=%u name=%s credits=%u\n", MODULE_TAG, KGlob.NumPlayers,
                KGlob.CurrentGame, static_cast<unsigned>(KGlob.TopScore), static_cast<unsigned>(KGlob.LowScore),
                KGlob.PlayerName ? KGlob.PlayerName : "(null)", static_cast<unsigned>(NVRAMData.Credits));
            fclose(f);
        }
    }
    const char* score = getenv("KORBA_TEST_MODULE_SCORE");
    PlrScore[0] = score ? static_cast<uint32_t>(strtoul(score, nullptr, 10)) : 0;
    // The player left through the exit confirmation.
    if (getenv("KORBA_TEST_MODULE_QUIT")) KGlob.GameQuit = 1;
    const char* result = getenv("KORBA_TEST_MODULE_RESULT");
    return result ? atoi(result) : 0;
}
#else
extern "C" int NotTheEntry()
{
    return 1;
}
#endif
