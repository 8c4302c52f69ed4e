// A small host of the core library for the start-up tests: starts the
// library in the mode given, writes what stands afterwards as "key=value"
// lines, shuts it down and writes what is left. The test reads the file.
//   startup_host MODE REPORT [HOLD]
// With HOLD the host waits after the start (at most 60 s) until the file
// HOLD exists, so a test can look at the screen the start-up left.
#include <allegro.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "DownloadableContent.h"
#include "FactoryConfig.h"
#include "Fonts.h"
#include "Graphics.h"
#include "NVRAMImage.h"
#include "TextSystem.h"
#include "World.h"
#include "cabkit.h"
#include "kglob.h"
#include "velastart.h"

namespace {

// Counts the filled slots of the font table. The null test comes first, so Loaded() is not called
// on an empty slot; with loadedOnly false, a font that is present but not yet loaded counts too.
int FontCount(bool loadedOnly)
{
    int n = 0;
    for (BmpFont* f : KGraphics::Fonts) n += f != nullptr && (!loadedOnly || f->Loaded());
    return n;
}

// Compares pointers, not font contents: alias 1 must be the very object in Fonts[3], alias 7 the
// one in Fonts[1]. An alias and its font that are both null also match, so a cleared table still
// gives 1.
bool AliasesMatch()
{
    static const int kAliasOf[9] = {0, 3, 4, 5, 6, 7, 9, 1, 2};
    for (int i = 0; i < 9; ++i)
        if (KGraphics::FontAliases[i] != KGraphics::Fonts[kAliasOf[i]]) return false;
    return true;
}

// Counts the entries that are not zero and does not add them up: values 0, 3, 1 give 2.
int BuffersInUse()
{
    int n = 0;
    for (uint16_t used : KGlob.Video.VBInUse) n += used != 0;
    return n;
}

// Runs once after the start and once after the shutdown, so pointers are only tested against null
// here and what they point to is left alone.
void WriteCommon(FILE* out)
{
    fprintf(out, "world=%d\n", KGlob.World != nullptr);
    fprintf(out, "io_board=%d\n", KGlob.IOBoard != nullptr);
    fprintf(out, "ddc=%d\n", KGlob.DDC != nullptr);
    fprintf(out, "text_system=%d\n", textSystem != nullptr);
    fprintf(out, "preserved=%d\n", NVRAMPreserved != nullptr);
    fprintf(out, "pending=%d\n", KGraphics::PendingImage != nullptr);
    fprintf(out, "fonts=%d\n", FontCount(false));
    fprintf(out, "aliases_match=%d\n", AliasesMatch());
    fprintf(out, "screen=%d\n", screen != nullptr);
    fprintf(out, "buffers=%d\n", BuffersInUse());
    fprintf(out, "phrase_rows=%d\n", KGlob.Phrases.Rows);
    fprintf(out, "mouse_bmp=%d\n", MouseBmp != nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s MODE REPORT\n", argv[0]);
        return 2;
    }
    // Opened before the library starts, so a bad path ends with 2 and nothing to shut down. Mode
    // "w" empties an earlier report.
    FILE* out = fopen(argv[2], "w");
    if (!out) {
        perror(argv[2]);
        return 2;
    }

    velastart(argv[1]);

    fprintf(out, "[started]\n");
    WriteCommon(out);
    fprintf(out, "graphics=%u\n", static_cast<unsigned>(KGlob.GraphicsResult));
    fprintf(out, "windowed=%d\n", screen && gfx_driver && gfx_driver->windowed);
    fprintf(out, "screen_size=%dx%d\n", screen ? SCREEN_W : 0, screen ? SCREEN_H : 0);
    // bitmap_color_depth reads the bitmap it is given, so a start that left no screen reports 0
    // instead.
    fprintf(out, "depth=%d\n", screen ? bitmap_color_depth(screen) : 0);
    fprintf(out, "version=%s\n", ProgramVer ? ProgramVer : "");
    fprintf(out, "calibrate=%d\n", KGlob.CalibrateOnStart);
    fprintf(out, "layout=%d\n", NVRAMData.LayoutVersion);
    fprintf(out, "initialized=%d\n", NVRAMData.Initialized);
    // At most 15 characters are read, so a serial that fills 15 bytes needs no terminator.
    fprintf(out, "serial=%.15s\n", NVRAMData.GameSerialNo);
    fprintf(out, "systype=%d\n", KGlob.SysType);
    fprintf(out, "nvramkind=%d\n", KGlob.NVRAMKind);
    fprintf(out, "partial_credit_time=%08X\n", static_cast<unsigned>(KGlob.PartialCreditTime));
    fprintf(out, "hiscore_player=%d\n", KGlob.HiScorePlayer);
    fprintf(out, "edition_check=%d\n", KGlob.EditionCheck != nullptr);
    // Gives 1 only if all three System pointers lead to KGlob's own members.
    fprintf(out, "classes=%d\n",
        KGlob.System.Video == &KGlob.Video && KGlob.System.Mouse == &KGlob.Mouse
            && KGlob.System.Phrases == &KGlob.Phrases);
    fprintf(out, "substitutes=%u,%u,%u,%u\n", static_cast<unsigned>(KGlob.SubstituteLanguage[0]),
        static_cast<unsigned>(KGlob.SubstituteLanguage[3]), static_cast<unsigned>(KGlob.SubstituteLanguage[4]),
        static_cast<unsigned>(KGlob.SubstituteLanguage[17]));
    fprintf(out, "coin_modes=");
    for (int c = 0; c < COIN_CHANNELS; ++c) fprintf(out, "%s%d", c ? "," : "", KGlob.CoinInputMode[c]);
    fprintf(out, "\n");
    int digi = -1, midi = -1;
    get_volume(&digi, &midi);
    fprintf(out, "volume=%d\n", digi);
    fprintf(out, "fonts_loaded=%d\n", FontCount(true));
    fprintf(out, "russian_lower=%d\n", KGraphics::Fonts[7] && KGraphics::Fonts[7]->LowerRussianSupport());
    fprintf(out, "tournament_rows=%d\n", KGlob.TournamentPhrases.Rows);
    // Pushes the first section out of the stdio buffer, so a test can read it during the hold.
    fflush(out);

    if (argc > 3) {
        struct stat st;
        // At most 3000 sleeps of 20 ms; when they run out, the shutdown goes ahead without the
        // file.
        for (int waited = 0; waited < 60000 && stat(argv[3], &st) != 0; waited += 20) usleep(20000);
    }

    velaend();

    // The same keys follow again, so this heading is what tells the two sections apart.
    fprintf(out, "[ended]\n");
    WriteCommon(out);
    fclose(out);
    return 0;
}
