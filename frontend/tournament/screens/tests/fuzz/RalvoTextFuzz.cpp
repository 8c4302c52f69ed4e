// Any bytes as a tournament's rules text, a help text and the login's
// disclaimer, read into buffers sized exactly (the rules and help buffer of a
// size the input chooses), so that a write past them shows. Every answer
// stays terminated inside its buffer and within its cap; the rules keep their
// "<b>" frame whole and no reader counts more lines than the text has.
// Input: u16 little-endian buffer size (0 is tried as well), the rest the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "RalvoText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t cap = data[0] | size_t(data[1]) << 8;
    data += 2;
    size -= 2;
    // The file lives in memory; the readers open it by its name.
    static const int fd = memfd_create("ralvo-text", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();

    std::unique_ptr<char[]> out(new char[cap ? cap : 1]);
    const int lines = ReadRulesText(path.c_str(), out.get(), cap);
    if (cap) {
        const size_t n = strnlen(out.get(), cap);
        if (n == cap || n > RULES_TEXT_MAX) std::abort();
        if (n >= 3 && std::strncmp(out.get(), "<b>", 3) != 0) std::abort();
        // A buffer that holds the frame gets it closed: no line is cut.
        if (cap > 7 && (n < 7 || std::strcmp(out.get() + n - 4, "</b>") != 0)) std::abort();
    }
    size_t feeds = 1;
    for (size_t i = 0; i < size; ++i) feeds += data[i] == '\n';
    // A line longer than the reader's line is read as several.
    if (lines < 0 || size_t(lines) > feeds + size / RULES_LINE_MAX) std::abort();

    const bool opened = ReadHelpText(path.c_str(), out.get(), cap);
    if (cap) {
        if (!opened) std::abort();
        const size_t n = strnlen(out.get(), cap);
        if (n == cap || n > HELP_TEXT_MAX || n > size) std::abort();
    }

    // The disclaimer's line count is the screen's.
    constexpr int kDisclaimerLines = 40;
    std::unique_ptr<char[][80]> shown(new char[kDisclaimerLines][80]);
    const int kept = ReadDisclaimerLines(path.c_str(), shown.get(), kDisclaimerLines);
    if (kept < 0 || kept > kDisclaimerLines || size_t(kept) > feeds + size / 78) std::abort();
    for (int i = 0; i < kept; ++i) {
        const size_t n = strnlen(shown[i], 80);
        if (n == 0 || n == 80 || shown[i][n - 1] != '\n') std::abort();
    }
    return 0;
}
