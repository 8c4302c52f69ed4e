// A host of the keyboard login for the screen test: starts the core in a
// window on a machine with seeded tournaments, rebuilds the running table,
// runs NT_Login and writes what it left as "key=value" lines.
//   login_screen_host REPORT [quick|birthday|pin]
// "quick" leaves every personal item and the terms out of a registration,
// "birthday" all but the birthday; "pin" runs the PIN recovery by birthday
// for the handle DEMO instead.
#include <cstdio>
#include <cstring>

#include "CDBPlayer.h"
#include "MachineRoot.h"
#include "NTLogin.h"
#include "NTPlayerRecord.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "audiokit.h"
#include "kglob.h"
#include "velastart.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s REPORT [quick|birthday|pin]\n", argv[0]);
        return 2;
    }
    char windowed[] = "W";
    velastart(windowed);
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", MachinePath("/usr/local/share/orvel/menugraphics/").c_str());
    for (const char* sound : {"hskey", "hsdone", "cow3", "menunot"}) AddPreWave(sound, 2);
    const bool birthday = argc > 2 && std::strcmp(argv[2], "birthday") == 0;
    if (birthday || (argc > 2 && std::strcmp(argv[2], "quick") == 0)) {
        NT_SysSetup setup;
        for (unsigned char item = 2; item <= 13; ++item) setup.SetSkipable(item, birthday && item == 5 ? 0 : 2);
        setup.SetSkipable(30, 1);
        setup.Write();
    }
    {
        CDBPlayer players;
        KGlob.PlayerDBStatus = players.Open() ? players.RecordCount() : 0;
    }
    NT_ClearTreeRoots();
    KGlob.TournSettingsChanged = 1;
    NT_UpdateNTSetting();
    tourn_channel = 0;

    if (argc > 2 && std::strcmp(argv[2], "pin") == 0) {
        std::snprintf(NT_LastErrLoginName, sizeof NT_LastErrLoginName, "DEMO");
        NT_ProcessGetPIN();
        if (FILE* out = std::fopen(argv[1], "w")) {
            std::fprintf(out, "recovery=ended\n");
            std::fclose(out);
        }
        velaend();
        return 0;
    }
    const int result = NT_Login();
    FILE* out = std::fopen(argv[1], "w");
    if (out) {
        std::fprintf(out, "result=%d\nhandle=%.10s\nid=%d\nrecord=%u\n", result, NT_CurRecord.handle,
            static_cast<int>(NT_CurRecord.id), NT_CurRecord.record);
        std::fclose(out);
    }
    NT_ForgetPlayer(&NT_CurRecord);
    velaend();
    return 0;
}
