// A small host of one tournament call for the screen test: starts the core
// library in a window, points the dial-in record at the stand-in service on
// loopback and makes the call with its progress screen and status box.
//   service_call_host REPORT PORT
// REPORT receives "error=N" (the call's error code) when the call is over.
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
    if (argc < 3) {
        fprintf(stderr, "usage: %s REPORT PORT\n", argv[0]);
        return 2;
    }
    char windowed[] = "W";
    velastart(windowed);
    {
        // A machine laid out fresh has no player table yet; a call needs one.
        CDBPlayer players;
        if (!players.Open() && !players.Create())
            fprintf(stderr, "service_call_host: no player table\n");
    }
    memset(&KGlob.DialIn, 0, sizeof KGlob.DialIn);
    strcpy(KGlob.DialIn.ServerAddress, "127.0.0.1");
    NT_Connect_To_Server(1, atol(argv[2]));
    FILE* out = fopen(argv[1], "w");
    if (out) {
        fprintf(out, "error=%d\n", NT_last_attempt_error);
        fclose(out);
    }
    velaend();
    return 0;
}
