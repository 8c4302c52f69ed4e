// One private machine root for the whole fuzz run, removed at exit.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzroot {
// A plain buffer: the exit handler runs after static strings are gone.
inline char Folder[64];
inline void Remove()
{
    std::string rm = std::string("rm -rf '") + Folder + "'";
    if (system(rm.c_str()) != 0) fprintf(stderr, "fuzz: could not remove %s\n", Folder);
}
} // namespace fuzzroot

inline std::string FuzzRoot()
{
    if (!fuzzroot::Folder[0]) {
        snprintf(fuzzroot::Folder, sizeof fuzzroot::Folder, "/tmp/korba-fuzz-XXXXXX");
        if (!mkdtemp(fuzzroot::Folder)) abort();
        setenv("KORBA_ROOT", fuzzroot::Folder, 1);
        std::string r = fuzzroot::Folder;
        std::string cmd
            = "mkdir -p '" + r + "/var/config' '" + r + "/var/orvel/rallyvanta' '" + r + "/home/zolt/var.bak/config'";
        if (system(cmd.c_str()) != 0) fprintf(stderr, "fuzz: could not lay out %s\n", r.c_str());
        atexit(fuzzroot::Remove);
    }
    return fuzzroot::Folder;
}

inline void PutFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}
