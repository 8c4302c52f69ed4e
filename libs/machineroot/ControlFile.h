// The stand-ins' control files in the machine folder (var/config/*.ctl):
// small text files of one setting a line, read whole and checked before use.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace controlfile {

enum class Read { Ok, Missing, Failed };

// Reads at most maxBytes + 1 bytes of path into bytes (one byte more tells an
// oversized file from a full one); a missing file is told apart from an
// unreadable one, whose reason goes to error.
Read ReadWhole(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error);

// Hands every line but blank and '#' lines to take, without its line feed
// and carriage return. A file over maxBytes, a line over maxLine bytes or
// holding a NUL, or a line take refuses (with its reason in why) stops the
// walk: false, with "file larger than N bytes" or "line N: why" in error.
bool ForEachLine(const char* data, size_t size, size_t maxBytes, size_t maxLine,
    const std::function<bool(const std::string& line, std::string& why)>& take, std::string& error);

// Splits off the first blank-separated word; rest starts after one blank.
void SplitWord(const std::string& line, std::string& word, std::string& rest);

// Decimal only, the whole word (at most 12 characters), inside [min, max].
bool ParseNumber(const std::string& word, long min, long max, long& out);

} // namespace controlfile
