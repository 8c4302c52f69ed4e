// A game module that holds the check's load in its constructor (or its
// unload in its destructor) until the test lets it go, so a stop request can
// be sent at that very step: the file "hold" in the machine folder says
// "load" or "unload", the module says "held" there and waits for "go".
// Every load and the entry are noted in the machine folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
std::string InRoot(const char* name)
{
    const char* root = std::getenv("KORBA_ROOT");
    return std::string(root ? root : "") + "/" + name;
}

void Note(const char* name, const char* line)
{
    if (FILE* f = std::fopen(InRoot(name).c_str(), "a")) {
        std::fputs(line, f);
        std::fclose(f);
    }
}

// Says it is held, then waits for the test's word.
void Hold(const char* step)
{
    char hold[16] = "";
    if (FILE* f = std::fopen(InRoot("hold").c_str(), "r")) {
        if (std::fgets(hold, sizeof hold, f) == nullptr) hold[0] = '\0';
        std::fclose(f);
    }
    if (std::strcmp(hold, step) != 0) return;
    Note("held", step);
    struct stat st;
    while (stat(InRoot("go").c_str(), &st) != 0) usleep(2000);
}

__attribute__((constructor)) void Loaded()
{
    Note("loads", "load\n");
    Hold("load");
}

__attribute__((destructor)) void Unloaded()
{
    Hold("unload");
}
} // namespace

extern "C" int __EntryPoint()
{
    Note("entered", "entered\n");
    return 0;
}
