// Any bytes as a translation set: loading keeps every entry it takes
// findable and never reads past a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Translations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/korba-fuzz-set-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) abort();
        close(fd);
        path = name;
        atexit([] { unlink(path.c_str()); });
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    glyphkit::Translations set;
    set.LoadFile(path);
    if (set.Count() > size) __builtin_trap(); // every entry takes at least a byte of its line
    set.Find(2, "Exit");
    return 0;
}
