// What the whole-program benchmarks share: the middle of several runs, the
// CPU their child processes used, and a shell step that says whether it
// went through.
#pragma once
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// The median; `none` when there was no run to count.
inline double Median(std::vector<double> v, double none = -1)
{
    if (v.empty()) return none;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// User and system seconds of every child waited for so far.
inline double ChildrenCpu()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

inline bool Shell(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
}

} // namespace bench
