// rallycall: makes one call of a machine to the tournament service, with the
// call's progress screen, as the machine's own entries do.
//   KORBA_ROOT=MACHINE rallycall [-a ADDRESS] [-p PORT] [-o REPORT]
// Without -p it is the attract module's idle call (NT_Idle_Connect_To_Server,
// port 17751, no status box); with -p the call shows its status box, as the
// operator's calls do. -a sets the service's address in the dial-in record
// for this call (it is kept when the call writes the record). The call's
// error code is printed as "error=N" on standard output and, with -o, written
// to REPORT, with "autoplay=N", the autoplay test mode the call left. Like
// the operator's call screen, the screen under the progress picture offers
// the touch zones EXIT (top right corner) and, for the hidden autoplay
// sequence, AutoplayZone1..3 (top left, bottom left, bottom right corners,
// 60 x 60 each). The program starts the core library in window mode: stop
// the front end on the same machine first.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CDBPlayer.h"
#include "DialInfo.h"
#include "RallyvantaSocket.h"
#include "ServiceConnection.h"
#include "kglob.h"
#include "velastart.h"

int main(int argc, char** argv)
{
    const char* address = nullptr;
    const char* report = nullptr;
    long port = 0;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-a") && i + 1 < argc)
            address = argv[++i];
        else if (!strcmp(argv[i], "-p") && i + 1 < argc)
            port = atol(argv[++i]);
        else if (!strcmp(argv[i], "-o") && i + 1 < argc)
            report = argv[++i];
        else {
            fprintf(stderr, "usage: rallycall [-a ADDRESS] [-p PORT] [-o REPORT]\n");
            return 2;
        }
    }
    if (address && strlen(address) >= sizeof KGlob.DialIn.ServerAddress) {
        fprintf(stderr, "rallycall: address too long\n");
        return 2;
    }
    char windowed[] = "W";
    velastart(windowed);
    {
        // A machine laid out fresh has no player table yet; a call needs one.
        CDBPlayer players;
        if (!players.Open() && !players.Create()) fprintf(stderr, "rallycall: no player table\n");
    }
    if (address) {
        memset(KGlob.DialIn.ServerAddress, 0, sizeof KGlob.DialIn.ServerAddress);
        strcpy(KGlob.DialIn.ServerAddress, address);
    }
    KGlob.Mouse.AddZone("EXIT", 580, 0, 60, 60);
    KGlob.Mouse.AddZone("AutoplayZone1", 0, 0, 60, 60);
    KGlob.Mouse.AddZone("AutoplayZone2", 0, 420, 60, 60);
    KGlob.Mouse.AddZone("AutoplayZone3", 580, 420, 60, 60);
    if (port > 0)
        NT_Connect_To_Server(1, port);
    else
        NT_Idle_Connect_To_Server();
    printf("error=%d\nautoplay=%d\n", NT_last_attempt_error, KGlob.Autoplay);
    if (report) {
        if (FILE* out = fopen(report, "w")) {
            fprintf(out, "error=%d\nautoplay=%d\n", NT_last_attempt_error, KGlob.Autoplay);
            fclose(out);
        }
    }
    velaend();
    return 0;
}
