#include "MachineRoot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

std::string MachineRoot()
{
    const char* root = getenv("KORBA_ROOT");
    if (!root || !*root) return std::string();
    std::string r(root);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    if (r == "/") return std::string();
    return r;
}

std::string MachinePath(const char* absolute)
{
    if (!absolute) return std::string();
    if (absolute[0] != '/') return std::string(absolute);
    return MachineRoot() + absolute;
}

std::string MachinePath(const std::string& absolute)
{
    return MachinePath(absolute.c_str());
}

bool MachinePathInto(const char* absolute, char* out, size_t size)
{
    if (!out || size == 0) return false;
    std::string p = MachinePath(absolute);
    size_t n = p.size() < size - 1 ? p.size() : size - 1;
    memcpy(out, p.data(), n);
    out[n] = 0;
    return n == p.size();
}

bool MakeFolders(const std::string& path, unsigned mode)
{
    if (path.empty()) return false;
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') end--;
    for (size_t i = 1; i <= end; i++) {
        if (i == end || path[i] == '/') {
            std::string part = path.substr(0, i);
            // Made without the umask's say: the folder gets the mode it is
            // meant to have, whatever the process was started with. Parents
            // made on the way are plain folders; only the folder asked for
            // may be closed to others.
            const unsigned want = i == end ? mode : 0755;
            if (mkdir(part.c_str(), 0700) == 0) {
                if (chmod(part.c_str(), want) != 0) return false;
            } else if (errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
