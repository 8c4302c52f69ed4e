// A module whose constructor takes its time, as one that builds a large
// table as it loads: nothing in it can see a stop request. That it has begun
// it notes in the machine folder, so a test knows the load is under way.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
__attribute__((constructor)) void BuildAsLoaded()
{
    const char* root = std::getenv("KORBA_ROOT");
    if (FILE* f = std::fopen((std::string(root ? root : "") + "/loading").c_str(), "w")) std::fclose(f);
    for (int i = 0; i < 6000; ++i) usleep(10000);
}
} // namespace

extern "C" int __EntryPoint()
{
    return 0;
}
