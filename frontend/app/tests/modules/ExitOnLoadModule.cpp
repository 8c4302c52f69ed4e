// A module whose constructor ends the process, as a module that calls exit()
// when something it wants is missing.
#include <cstdlib>

namespace {
__attribute__((constructor)) void LeaveAsLoaded()
{
    std::exit(3);
}
} // namespace

extern "C" int __EntryPoint()
{
    return 0;
}
