#include "hostkit.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

uint32_t SystemTimer()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
    return (uint32_t)ms;
}

uint32_t getmillitic()
{
    return SystemTimer();
}

// xorshift32: small, fast and the same everywhere.
static uint32_t g_state = 2463534242u;

void Randomize(uint32_t seed)
{
    g_state = seed ? seed : 2463534242u;
    // Mix a little so that seeds that differ in one bit part company at once.
    for (int i = 0; i < 4; i++) Random(2);
}

int Random(int n)
{
    uint32_t x = g_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_state = x;
    if (n <= 0) return 0;
    return (int)(x % (uint32_t)n);
}

void ErrorDump(const char* text, const char* text2)
{
    fprintf(stderr, "%s%s", text ? text : "", text2 ? text2 : "");
    fflush(stderr);
}

bool CopyFile(const char* from, const char* to, BITMAP*)
{
    if (!from || !to) return false;
    int in = open(from, O_RDONLY);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0) {
        close(in);
        return false;
    }
    // The copy is never written through a link planted at its name, and it
    // gets its source's mode whatever the umask or an older copy had.
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    struct stat made;
    if (out >= 0 && fstat(out, &made) == 0 && !S_ISREG(made.st_mode)) {
        close(out);
        out = -1;
        errno = EINVAL;
    } else if (out >= 0 && fchmod(out, st.st_mode & 0777) != 0) {
        const int e = errno;
        close(out);
        out = -1;
        errno = e;
    }
    if (out < 0) {
        int e = errno;
        close(in);
        errno = e;
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    int e = errno;
    close(in);
    if (ok && fsync(out) != 0) ok = false;
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(to);
        errno = e;
    }
    return ok;
}
