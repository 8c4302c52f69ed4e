// A module whose constructor takes its time, as one that builds a large
// table as it loads: nothing in it can see a stop request. That it has begun
// it notes in the machine folder, so a test knows the load is under way.
// It takes a minute, or KORBA_TEST_LOAD_MS milliseconds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
__attribute__((constructor)) void BuildAsLoaded()
{
    const char* root = std::getenv("KORBA_ROOT");
    if (FILE* f = std::fopen((std::string(root ? root : "") + "/loading").c_str(), "w")) std::fclose(f);
    const char* ms = std::getenv("KORBA_TEST_LOAD_MS");
    const int steps = ms != nullptr && std::atoi(ms) > 0 ? std::atoi(ms) / 10 : 6000;
    for (int i = 0; i < steps; ++i) usleep(10000);
}
} // namespace

extern "C" int __EntryPoint()
{
    return 0;
}
