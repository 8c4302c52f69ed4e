// Any bytes as a machine information file (/proc/cpuinfo and its kind), with
// a key the input chooses and the keys the diagnostics ask for. The value is
// written into exactly the cleared bytes, terminated, and is text of one line
// of a file that holds the key; a miss leaves the value empty.
// Input: one byte key length K, K bytes of key, the rest the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "KGSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    size_t k = data[0];
    if (k > size - 1) k = size - 1;
    const std::string chosen(reinterpret_cast<const char*>(data + 1), k);
    const std::string file(reinterpret_cast<const char*>(data + 1 + k), size - 1 - k);
    // The file lives in memory; the reader opens it by its name.
    static const int fd = memfd_create("system-info", MFD_CLOEXEC);
    static std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, file.data(), file.size(), 0) != ssize_t(file.size()))
        std::abort();

    for (std::string key : {chosen, std::string("model name"), std::string("cpu MHz"), std::string("MemTotal")}) {
        std::unique_ptr<char[]> out(new char[KG_SYSINFO_CLEAR]);
        const int found = KG_GetSystemInfo(&path[0], &key[0], out.get());
        const size_t n = strnlen(out.get(), KG_SYSINFO_CLEAR);
        if (n == size_t(KG_SYSINFO_CLEAR)) std::abort();
        if (found == 0) {
            if (n != 0) std::abort();
            continue;
        }
        if (found != -1 || file.find(key.c_str()) == std::string::npos) std::abort();
        // The value is text of one line of the file (cut at the cleared
        // bytes or at a zero byte).
        const std::string value(out.get(), n);
        if (value.find('\n') != std::string::npos || file.find(value) == std::string::npos) std::abort();
    }
    return 0;
}
