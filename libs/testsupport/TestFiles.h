// Small file helpers shared by the tests: whole files read or written as text
// or bytes, existence, counting a marker in a program's output, and waiting
// for one to appear.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WaitFor.h"

namespace testsupport {

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes the file whole (its folder must be there); true when every byte went.
inline bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); !what.empty() && at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Waits until the file holds `text` or the time runs out.
inline bool WaitForText(const std::string& path, const std::string& text, int ms)
{
    return WaitFor([&] { return ReadText(path).find(text) != std::string::npos; }, ms);
}

} // namespace testsupport
