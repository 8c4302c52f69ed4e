// Small file helpers shared by the tests: whole files as text, existence,
// and counting a marker in a program's output.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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

}  // namespace testsupport
