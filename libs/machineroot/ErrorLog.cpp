/*
 * Tells the operator of faults on standard error and in a log file. ReportDamagedFile builds the
 * line and drops repeats, using a mutex-guarded set that lasts as long as the process, then hands
 * it to ReportToErrorLog for writing.
 */
#include "ErrorLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "SafeFiles.h"

void ReportToErrorLog(const std::string& text)
{
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    line += '\n';
    // Goes out before the log is touched, so it does not depend on the log's folder or file being
    // usable.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);

    const std::string log = MachinePath(machine::kErrorLogFile);
    const size_t slash = log.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeFolders(log.substr(0, slash), 0755);
    char stamp[32] = "";
    const time_t now = time(nullptr);
    struct tm tmNow;
    if (localtime_r(&now, &tmNow)) strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tmNow);
    AppendToFile(log, stamp + line, 0644);
}

void ReportDamagedFile(const std::string& file, const std::string& fault, const std::string& instead, bool once)
{
    static std::mutex lock;
    static std::set<std::string> said;
    // The operator knows the machine's files by their own names, not by the
    // folder a test or a second machine keeps them under.
    const std::string root = MachineRoot();
    std::string name = file;
    if (!root.empty() && name.compare(0, root.size(), root) == 0 && name.size() > root.size()
        && name[root.size()] == '/')
        name.erase(0, root.size());
    const std::string line = name + ": " + fault + "; " + instead;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The insert runs whatever `once` says, so a report made with false also silences a later
        // once-only one. The root is in the key: after a switch of roots the same fault is said
        // again.
        if (!said.insert(MachineRoot() + "\n" + file + "\n" + fault).second && once) return;
    }
    ReportToErrorLog(line);
}
