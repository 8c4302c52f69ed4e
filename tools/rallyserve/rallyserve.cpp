// rallyserve: a stand-in tournament service on loopback.
//   rallyserve [-p PORT] [SCRIPT]
// Plays SCRIPT (see ScriptedService.h) for one call, or a whole call when no
// script is given; exits 0 when every reply of the machine was as expected.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ScriptedService.h"

int main(int argc, char** argv)
{
    int port = 17751;
    const char* file = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-p") && i + 1 < argc)
            port = atoi(argv[++i]);
        else if (argv[i][0] == '-') {
            fprintf(stderr, "usage: rallyserve [-p PORT] [SCRIPT]\n");
            return 2;
        } else
            file = argv[i];
    }
    std::string script = WholeCallScript();
    if (file) {
        std::ifstream f(file);
        if (!f) {
            fprintf(stderr, "rallyserve: cannot read %s\n", file);
            return 2;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        script = ss.str();
    }
    ScriptedService service(port);
    if (!service.Listening()) {
        fprintf(stderr, "rallyserve: cannot listen on 127.0.0.1:%d\n", port);
        return 2;
    }
    printf("rallyserve: waiting for a call on 127.0.0.1:%d\n", service.Port());
    fflush(stdout);
    bool ok = service.Run(script, 600000);
    for (const std::string& f : service.Failures()) fprintf(stderr, "rallyserve: %s\n", f.c_str());
    printf("rallyserve: call %s, %zu packets from the machine\n", ok ? "passed" : "failed", service.Received().size());
    return ok ? 0 : 1;
}
