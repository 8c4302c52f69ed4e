// layoutcheck [--required TABLE] PATH...
// Checks layout files (or every *.layout under a folder) and prints each
// problem as "file:line: reason". Exit status 0 when every file is clean,
// 1 when a problem was found, 2 on wrong use.
#include <cstdio>
#include <cstring>
#include <string>

#include "LayoutCheck.h"

int main(int argc, char** argv)
{
    RequiredControls required;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--required") == 0 && i + 1 < argc) {
            std::string error;
            if (!ReadRequiredControls(argv[++i], required, error)) {
                std::fprintf(stderr, "layoutcheck: %s\n", error.c_str());
                return 2;
            }
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: layoutcheck [--required TABLE] PATH...\n");
        return 2;
    }
    int files = 0, problems = 0;
    for (const std::string& path : paths) {
        std::vector<std::string> found = FindLayoutFiles(path);
        if (found.empty()) {
            std::fprintf(stderr, "layoutcheck: no layout file in %s\n", path.c_str());
            return 2;
        }
        for (const std::string& file : found) {
            ++files;
            const std::string base = file.substr(file.rfind('/') + 1);
            auto need = required.find(base);
            for (const LayoutFinding& f : CheckLayoutFile(file, need == required.end() ? nullptr : &need->second)) {
                std::printf("%s:%d: %s\n", f.file.c_str(), f.line, f.reason.c_str());
                ++problems;
            }
        }
    }
    std::fprintf(stderr, "layoutcheck: %d files, %d problems\n", files, problems);
    return problems ? 1 : 0;
}
