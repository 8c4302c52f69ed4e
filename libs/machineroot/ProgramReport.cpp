/*
 * Appends time-stamped event lines to a file named by the environment. The first caller opens it
 * under the lock; after that an atomic state answers without locking, and the lock keeps a reopen
 * from replacing the descriptor during a write.
 */
#include "ProgramReport.h"

#include "SafeFiles.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_lock;
int g_fd = -1;
std::atomic<int> g_state{0}; // 0 not read yet, 1 off, 2 on

// Call with g_lock held. A file that cannot be opened counts as off and is not tried again until
// ProgramReportReopen.
void OpenLocked()
{
    if (g_fd >= 0) close(g_fd);
    g_fd = -1;
    const char* path = getenv("KORBA_REPORT");
    // O_APPEND keeps each line whole beside other processes writing the same
    // report (a module, a plug-in's stand-alone start).
    if (path && *path) g_fd = OpenNoFollow(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    g_state = g_fd >= 0 ? 2 : 1;
}

} // namespace

bool ProgramReportOn()
{
    if (g_state.load() == 0) {
        std::lock_guard<std::mutex> hold(g_lock);
        // Looked at again because another thread may have opened the report while this one waited.
        if (g_state.load() == 0) OpenLocked();
    }
    return g_state.load() == 2;
}

void ProgramReportReopen()
{
    std::lock_guard<std::mutex> hold(g_lock);
    OpenLocked();
}

void ProgramReport(const char* format, ...)
{
    if (!ProgramReportOn()) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[1024];
    int n = snprintf(line, sizeof line, "%lld ", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
    va_list args;
    va_start(args, format);
    int m = vsnprintf(line + n, sizeof line - n - 1, format, args);
    va_end(args);
    if (m < 0) return;
    // vsnprintf returns the length it wanted, not what fitted. With a 10-character stamp at most
    // 1012 characters of text are kept, and the newline makes 1023.
    size_t len = (size_t)n + ((size_t)m < sizeof line - n - 1 ? (size_t)m : sizeof line - n - 2);
    line[len++] = '\n';
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_fd >= 0) (void)!write(g_fd, line, len);
}
