/*
 * Reads the transfer limits and the login text from the installation, decides whether a path may
 * be touched, and sets the clock with Allegro's handlers paused. A path check reads the limits
 * afresh, then takes both the path and each allowed folder through MachinePath and realpath, so
 * that two resolved host paths are compared. The clock hooks share two static flags: the stop hook
 * records what was running and the start hook restores just that, so they work as a pair.
 */
#include "ServiceConfig.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Credits.h"
#include "FactoryConfig.h"
#include "MachineClock.h"
#include "MachinePaths.h"
#include "MachineRoot.h"

namespace {

const char* const kDefaultFolders[] = {
    machine::kRallyvantaRoot,
    machine::kAdvertsRoot,
    machine::kTournamentGraphicsRoot,
    machine::kMachineUpdatesRoot,
};

// realpath of an existing folder, "" when it does not resolve.
std::string RealFolder(const std::string& path)
{
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return std::string();
    return buf;
}

} // namespace

ServiceTransferSettings ReadServiceTransferSettings()
{
    ServiceTransferSettings s;
    FactoryConfig config;
    config.Load();
    std::string value = config.TransferFolders;
    if (!value.empty()) {
        char* save = nullptr;
        // strtok_r cuts `value` up in place, and push_back copies each piece. The defaults stand
        // in only for an empty setting: one whose entries are all refused leaves the list empty,
        // and then no path is allowed.
        for (char* t = strtok_r(&value[0], " \t,", &save); t; t = strtok_r(nullptr, " \t,", &save))
            if (t[0] == '/')
                s.Folders.push_back(t);
            else
                fprintf(
                    stderr, "factory.cfg: [tournament] transfer_folders: '%s' is not an absolute folder; ignored\n", t);
    } else {
        for (const char* f : kDefaultFolders) s.Folders.push_back(f);
    }
    value = config.TransferMaxBytes;
    if (!value.empty()) {
        char* end = nullptr;
        unsigned long long v = strtoull(value.c_str(), &end, 10);
        // The whole value must be a number: "16M" stops at the M and keeps the default, as do 0
        // and 2147483648.
        if (!value.empty() && *end == 0 && v > 0 && v <= 0x7FFFFFFFull)
            s.MaxFileBytes = uint32_t(v);
        else
            fprintf(stderr, "factory.cfg: [tournament] transfer_max_bytes must be 1..2147483647; using %u\n",
                s.MaxFileBytes);
    }
    return s;
}

bool ConfineServicePath(const char* path, std::string& hostPath, std::string& why)
{
    why.clear();
    if (!path || path[0] != '/') {
        why = "not a full path";
        return false;
    }
    std::string host = MachinePath(path);
    size_t slash = host.rfind('/');
    std::string parent = host.substr(0, slash == 0 ? 1 : slash);
    std::string base = host.substr(slash + 1);
    // Only the parent gets resolved below, so a last part of ".." would stay in the joined path
    // and could pass the prefix test while meaning a folder higher up.
    if (base.empty() || base == "." || base == "..") {
        why = "names no file";
        return false;
    }
    // The parent must exist but the file need not, so a file about to be created can be checked
    // too.
    std::string real = RealFolder(parent);
    if (real.empty()) {
        why = "folder does not exist";
        return false;
    }
    std::string full = real + (real == "/" ? "" : "/") + base;
    struct stat st;
    if (lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link may point anywhere: it is judged by what it points at.
        std::string target = RealFolder(full);
        if (target.empty()) {
            why = "dangling link";
            return false;
        }
        full = target;
    }
    for (const std::string& folder : ReadServiceTransferSettings().Folders) {
        std::string allowed = RealFolder(MachinePath(folder));
        if (allowed.empty()) continue;
        // The slash after the prefix keeps neighbours apart: with /x/ads allowed, /x/ads/a.pcx
        // passes and /x/ads2/a.pcx does not. The folder itself is refused as well.
        if (full.size() > allowed.size() + 1 && full.compare(0, allowed.size(), allowed) == 0
            && full[allowed.size()] == '/') {
            hostPath = full;
            return true;
        }
    }
    why = "outside the allowed folders";
    return false;
}

bool ReadServiceLoginText(char* out, size_t size)
{
    memset(out, 0, size);
    std::string path = MachinePath(machine::kServiceLoginFile);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "Rallyvanta: no service login file %s\n", path.c_str());
        return false;
    }
    struct stat st;
    // Room for the 24 letters, one byte more and a closing zero. The extra byte takes a line end,
    // or exposes a 25th letter, which makes n 25 and the text refused.
    char text[kLoginTextLength + 2] = {};
    // The checks use the open descriptor, so they apply to the very file that is read. Mode 0600
    // passes, 0640 does not.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0
        && (st.st_uid == 0 || st.st_uid == geteuid());
    ssize_t n = ok ? read(fd, text, sizeof text - 1) : 0;
    close(fd);
    if (!ok) {
        fprintf(stderr, "Rallyvanta: %s must be a file readable by its owner alone; not used\n", path.c_str());
        return false;
    }
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = 0;
    // A failed read leaves n at -1 and is refused here too.
    bool letters = n == kLoginTextLength;
    for (ssize_t i = 0; letters && i < n; i++) letters = text[i] >= 'a' && text[i] <= 'z';
    if (!letters || size < size_t(kLoginTextLength)) {
        fprintf(
            stderr, "Rallyvanta: %s does not hold %d lower-case letters; not used\n", path.c_str(), kLoginTextLength);
        return false;
    }
    // No terminator is added: `out` ends in a zero only when `size` is above 24.
    memcpy(out, text, kLoginTextLength);
    return true;
}

namespace {

// Allegro's timer thread measures its ticks by the wall clock: a jump would
// deliver hours of ticks at once. The timer and the mouse (which runs on it)
// stop around the change and start again after it. A tool without Allegro's
// timer (rallycall) has nothing to stop.
bool s_TimerWasOn = false, s_MouseWasOn = false;

void StopTimeHandlers()
{
    // Noted before the removal, which clears Allegro's driver pointers.
    s_TimerWasOn = timer_driver != nullptr;
    s_MouseWasOn = mouse_driver != nullptr;
    if (s_MouseWasOn) remove_mouse();
    if (s_TimerWasOn) remove_timer();
}

void StartTimeHandlers()
{
    if (s_TimerWasOn) install_timer();
    if (s_MouseWasOn) install_mouse();
    // Removing the timer dropped its registered callbacks, so the credits one must be put back.
    if (s_TimerWasOn) ReinstallPartialCreditsTimer();
}

void BatteryClockFailed(int error)
{
    printf("RTC set failed with error %d - '%s'\n", error, strerror(error));
}

} // namespace

bool SetMachineClock(time_t when)
{
    // The battery clock follows the system time, so the change survives a
    // restart.
    return ApplyMachineClock(when, MachineClockHooks{StopTimeHandlers, StartTimeHandlers, BatteryClockFailed});
}
