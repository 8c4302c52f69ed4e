// A module whose entry never returns, as a game stuck in a loop of its own.
// It sees a stop request and still holds on; that it saw one it notes in
// the machine folder, so a test knows when the request reached the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "StopRequest.h"

extern "C" int __EntryPoint()
{
    bool noted = false;
    for (;;) {
        if (!noted && StopRequest::Pending()) {
            const char* root = std::getenv("KORBA_ROOT");
            if (FILE* f = std::fopen((std::string(root ? root : "") + "/stop-seen").c_str(), "w")) std::fclose(f);
            noted = true;
        }
        usleep(10000);
    }
}
