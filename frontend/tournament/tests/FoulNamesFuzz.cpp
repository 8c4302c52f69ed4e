// Any bytes as a foul-name list, and as a name tested against a fixed list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "FoulNames.h"

namespace {

std::string TempFile(const char* what)
{
    std::string name = std::string("/tmp/korba-fuzz-") + what + "-XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) abort();
    close(fd);
    return name;
}

void Put(const std::string& path, const void* data, size_t size)
{
    // Opening truncates, so a shorter input leaves no bytes of the one before.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both files are made once per process; only this one is rewritten for each input.
    static const std::string list = TempFile("foul");
    static const std::string fixed = [] {
        const std::string p = TempFile("foulfixed");
        Put(p, "BAD\nWORSE\r\n\n  \nX\n", 18);
        return p;
    }();
    Put(list, data, size);
    bool opened = false;
    NameInFoulList("PLAYERBAD", list.c_str(), &opened);
    // Even an empty list must be reported as opened; otherwise the trap stops the fuzzer here.
    if (!opened) __builtin_trap();
    // The bytes may hold zeros, and c_str() ends the name at the first: AB, 0, CD is tested as AB.
    const std::string name(reinterpret_cast<const char*>(data), size);
    NameInFoulList(name.c_str(), fixed.c_str(), &opened);
    return 0;
}
