// A temporary machine root named in KORBA_ROOT for as long as the object
// lives; the folder and everything under it is removed when it goes, read-only
// folders (tests make them on purpose) included, without a shell and without
// following links planted inside.
//
// Header-only, so that tests of libraries that do not link the test support
// library can use it too.
#pragma once
#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

// Removes a folder and everything under it; true when nothing is left.
inline bool RemoveTree(const std::string& path)
{
    if (path.empty()) return true;
    // Folders first made writable and searchable, from the top down, so
    // that their entries can go.
    nftw(
        path.c_str(),
        [](const char* p, const struct stat* st, int kind, struct FTW*) {
            if (kind == FTW_D || kind == FTW_DNR) chmod(p, (st->st_mode & 07777) | S_IRWXU);
            return 0;
        },
        16, FTW_PHYS);
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
    struct stat st;
    return lstat(path.c_str(), &st) != 0;
}

class TempMachineRoot {
public:
    // prefix names the folder under /tmp ("korba-melvex" → /tmp/korba-melvex-XXXXXX).
    explicit TempMachineRoot(const char* prefix)
    {
        std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        if (!mkdtemp(buf.data())) {
            std::fprintf(stderr, "cannot make a machine root under /tmp\n");
            return;
        }
        root_ = buf.data();
        setenv("KORBA_ROOT", root_.c_str(), 1);
    }
    ~TempMachineRoot()
    {
        if (root_.empty()) return;
        unsetenv("KORBA_ROOT");
        if (!RemoveTree(root_)) std::fprintf(stderr, "could not remove %s\n", root_.c_str());
    }
    TempMachineRoot(const TempMachineRoot&) = delete;
    TempMachineRoot& operator=(const TempMachineRoot&) = delete;

    // False when the folder could not be made (KORBA_ROOT is then left alone).
    bool Ok() const { return !root_.empty(); }
    const std::string& Path() const { return root_; }

private:
    std::string root_;
};

} // namespace testsupport
