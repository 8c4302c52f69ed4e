#include "SafeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenNoFollow(const std::string& path, int flags, unsigned mode, bool forceMode)
{
    // A FIFO planted at the path would block the open of a plain file.
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (!(flags & O_NONBLOCK) && fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    // A file made just now has the umask's mode; one made by someone else
    // keeps its own.
    const bool madeNow = (flags & O_CREAT) && st.st_uid == geteuid() && st.st_size == 0 && st.st_nlink == 1;
    if ((forceMode || madeNow) && (st.st_mode & 07777) != mode && fchmod(fd, mode) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

namespace {

// A short write is not an error by itself; a write that makes no progress is.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t w = write(fd, p + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        done += size_t(w);
    }
    return true;
}

} // namespace

bool ReplaceWholeFile(const std::string& target, const void* data, size_t size, unsigned mode, bool durable)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    // mkstemp makes a new file of its own (O_EXCL): nothing planted is used.
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && WriteAll(fd, data, size);
    ok = ok && fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int e = errno;
        unlink(temp.c_str());
        errno = e;
        return false;
    }
    if (durable) {
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return true;
}

FILE* OpenStreamNoFollow(const std::string& path, int flags, unsigned mode, const char* streamMode)
{
    const int fd = OpenNoFollow(path, flags, mode);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, streamMode);
    if (!f) close(fd);
    return f;
}

bool AppendToFile(const std::string& path, const std::string& text, unsigned mode)
{
    const int fd = OpenNoFollow(path, O_WRONLY | O_CREAT | O_APPEND, mode);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text.data(), text.size());
    const int e = errno;
    ok = close(fd) == 0 && ok;
    if (!ok && errno == 0) errno = e;
    return ok;
}
