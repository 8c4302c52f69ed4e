/*
 * Sums user and system time from getrusage with the text-fit counters and the rchar count of
 * /proc/self/io into a single report line, written on the first call made while the report is on.
 */
#include "StartWork.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "ProgramReport.h"
#include "TextFitCache.h"

namespace {

// The bytes this process asked of read() and its kind so far.
unsigned long long BytesRead()
{
    std::ifstream in("/proc/self/io");
    for (std::string name; in >> name;) {
        unsigned long long value = 0;
        in >> value;
        if (name == "rchar:") return value;
    }
    return 0;
}

} // namespace

void ReportStartWork()
{
    static bool told = false;
    // A call made while the report is off leaves told unset, so a later one can still write the
    // line.
    if (told || !ProgramReportOn()) return;
    told = true;
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    const long long cpuUs
        = (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    const TextFitWork fit = TextFitWorkSoFar();
    ProgramReport("start cpu %lld.%03lld ms, %lu texts fitted (%lu measured, %lu kept), %lu measures, %llu bytes read, "
                  "%ld page faults",
        cpuUs / 1000, cpuUs % 1000, fit.texts, fit.fitted, fit.kept, fit.measures, BytesRead(),
        r.ru_minflt + r.ru_majflt);
}
