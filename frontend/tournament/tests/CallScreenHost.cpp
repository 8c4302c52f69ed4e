// A host of one call with its status box for the lost display's cases: as
// rallycall makes the operator's call, with a change of its own to the
// settings image and, when asked, a status box whose drawing holds.
//   KORBA_ROOT=MACHINE call_screen_host PORT [hold-box]
// Before the call it books one credit more in the second game's lifetime
// book (not money) without saving it, as a game's step leaves its books for
// the frame's save, and says "callhost booked <n>" in the program report.
// With hold-box the status box's font holds inside its drawing once the
// file "hold-box" stands in the machine folder: it says "callhost box held"
// and draws nothing more, as a drawing the X server holds (the display's
// end takes the program from there).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CDBPlayer.h"
#include "DialInfo.h"
#include "Fonts.h"
#include "Graphics.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "ProgramReport.h"
#include "RallyvantaSocket.h"
#include "ServiceConnection.h"
#include "kglob.h"
#include "velastart.h"

namespace {

// The status font as the start-up loads it (the shared set's slot 9), but
// holding its drawing once the test asks.
class HoldingFont : public BmpFont {
public:
    HoldingFont() : BmpFont(0, 0, &KGlob.Video, 214)
    {
        char name[] = "16x16w";
        LoadSmackedFont(name, nullptr, 0);
        SmackKernOn();
    }
    Bitmap* DisplayWithSmackedFont(const char* text, int x, int y, unsigned short w, unsigned short h,
        signed char spacing, unsigned long language, unsigned char opaque, unsigned char show) override
    {
        if (access(MachinePath("/hold-box").c_str(), F_OK) == 0) {
            ProgramReport("callhost box held");
            for (;;) pause();
        }
        return BmpFont::DisplayWithSmackedFont(text, x, y, w, h, spacing, language, opaque, show);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || atol(argv[1]) <= 0) {
        fprintf(stderr, "usage: call_screen_host PORT [hold-box]\n");
        return 2;
    }
    const long port = atol(argv[1]);
    const bool hold = argc > 2 && strcmp(argv[2], "hold-box") == 0;
    char windowed[] = "W";
    velastart(windowed);
    {
        CDBPlayer players;
        if (!players.Open() && !players.Create()) fprintf(stderr, "call_screen_host: no player table\n");
    }
    memset(KGlob.DialIn.ServerAddress, 0, sizeof KGlob.DialIn.ServerAddress);
    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
    if (hold) KGraphics::TextFont = new HoldingFont;
    const unsigned booked = ++NVRAMData.Games[1].LifeCredits;
    ProgramReport("callhost booked %u", booked);
    NT_Connect_To_Server(1, port);
    printf("error=%d\n", NT_last_attempt_error);
    velaend();
    return 0;
}
