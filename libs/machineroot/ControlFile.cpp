/*
 * Reads small line-based files in steps that can be chained: ReadWhole fetches the bytes,
 * ForEachLine checks and walks them, and its callback can take a line apart with SplitWord and
 * ParseNumber. Nothing is kept between calls.
 */
#include "ControlFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace controlfile {

Read ReadWhole(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error)
{
    bytes.clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return Read::Missing;
        error = strerror(errno);
        return Read::Failed;
    }
    // With maxBytes 100, a file of 101 bytes or more fills all 101 and still returns Ok;
    // ForEachLine, given the same limit, refuses it.
    bytes.assign(maxBytes + 1, '\0');
    size_t n = fread(&bytes[0], 1, bytes.size(), f);
    bool bad = ferror(f) != 0;
    fclose(f);
    bytes.resize(n);
    if (bad) {
        error = "read error";
        return Read::Failed;
    }
    return Read::Ok;
}

bool ForEachLine(const char* data, size_t size, size_t maxBytes, size_t maxLine,
    const std::function<bool(const std::string& line, std::string& why)>& take, std::string& error)
{
    error.clear();
    if (size > maxBytes) {
        error = "file larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    size_t pos = 0;
    int lineNo = 0;
    while (pos < size) {
        const char* nl = static_cast<const char*>(memchr(data + pos, '\n', size - pos));
        // For "a\nb" the first line has length 1 and pos moves to 2; the last has no line feed, so
        // pos ends at 3 and the walk stops.
        size_t len = nl ? (size_t)(nl - (data + pos)) : size - pos;
        std::string line(data + pos, len);
        pos += len + (nl ? 1 : 0);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string why;
        // The length and NUL checks come before the '#' test, so they hold for skipped lines too.
        if (line.size() > maxLine)
            why = "line longer than " + std::to_string(maxLine) + " bytes";
        else if (line.find('\0') != std::string::npos)
            why = "NUL byte in line";
        else if (line.empty() || line[0] == '#' || take(line, why))
            continue;
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    }
    return true;
}

void SplitWord(const std::string& line, std::string& word, std::string& rest)
{
    size_t sp = line.find(' ');
    word = line.substr(0, sp);
    rest = sp == std::string::npos ? std::string() : line.substr(sp + 1);
}

bool ParseNumber(const std::string& word, long min, long max, long& out)
{
    if (word.empty() || word.size() > 12) return false;
    const char* s = word.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would refuse a good
    // number. "12x" stops at the x and fails on *end; out changes only on success.
    errno = 0;
    long v = strtol(s, &end, 10);
    if (errno || *end || end == s || v < min || v > max) return false;
    out = v;
    return true;
}

} // namespace controlfile
