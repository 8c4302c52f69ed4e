/*
 * Sets the time by one of two routes. With a machine root set, the request is only appended to a
 * log and no hook is called; otherwise the system time is set between the two jump hooks, and the
 * battery clock follows only if that worked.
 */
#include "MachineClock.h"

#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ErrorLog.h"
#include "MachineRoot.h"
#include "SafeFiles.h"

namespace {

// 0 when the battery clock took the time, else the error number.
int SetBatteryClock(time_t when)
{
    tm t;
    localtime_r(&when, &t);
    rtc_time rt = {};
    // rtc_time counts as tm does, months from 0 and years from 1900, so the fields go over
    // unchanged: March 2024 is 2 and 124 in both.
    rt.tm_sec = t.tm_sec;
    rt.tm_min = t.tm_min;
    rt.tm_hour = t.tm_hour;
    rt.tm_mday = t.tm_mday;
    rt.tm_mon = t.tm_mon;
    rt.tm_year = t.tm_year;
    rt.tm_wday = t.tm_wday;
    rt.tm_yday = t.tm_yday;
    rt.tm_isdst = t.tm_isdst;
    const int fd = open("/dev/rtc", O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is taken here because close may overwrite it.
    const int error = ioctl(fd, RTC_SET_TIME, &rt) == 0 ? 0 : errno;
    close(fd);
    return error;
}

} // namespace

bool ApplyMachineClock(time_t when, const MachineClockHooks& hooks)
{
    if (!MachineRoot().empty()) {
        const std::string log = MachinePath(MACHINE_CLOCK_LOG);
        MakeFolders(log.substr(0, log.rfind('/')));
        // MakeFolders leaves EEXIST behind when a folder already stands; cleared, it cannot pass
        // for the reason the append failed.
        errno = 0;
        if (AppendToFile(log, std::to_string(static_cast<long long>(when)) + "\n")) return true;
        // Every refused setting is said: the operator asked for it just now.
        ReportDamagedFile(log,
            errno == ELOOP || errno == EINVAL || errno == ENXIO
                ? std::string("cannot be written (a link or not a plain file)")
                : std::string("cannot be written (") + std::strerror(errno) + ")",
            "the machine leaves its clock as it was", false);
        return false;
    }
    if (hooks.beforeJump) hooks.beforeJump();
    timeval tv = {when, 0};
    const bool set = settimeofday(&tv, nullptr) == 0;
    if (!set)
        ReportToErrorLog(std::string("The system clock could not be set (") + std::strerror(errno)
            + "); the machine keeps the time it had");
    if (set) {
        const int error = SetBatteryClock(when);
        if (error && hooks.rtcFailed) hooks.rtcFailed(error);
    }
    // Called even when the time was refused, so that whatever beforeJump stopped is started again.
    if (hooks.afterJump) hooks.afterJump();
    return set;
}
