// A small file system laid over one folder for a child of the test alone, to
// see what the machine does when that folder's disk is full. The child
// enters a user and a mount namespace of its own (as `unshare -rm` does),
// so the tmpfs it mounts is seen by no other process and vanishes with it;
// the host's mounts are never touched. The parent sees the folder as it was
// and reads what the child wrote elsewhere.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The exit status of a child that could not have a disk of its own (a host
// that allows no user namespaces): the test is skipped there, and fails
// where it must run (CI).
constexpr int kNoPrivateDisk = 77;

// CI sets KORBA_CI=1: a host there that cannot give a test its private disk
// is a fault of the host to be mended, not a reason to pass unseen.
inline bool PrivateDiskRequired()
{
    const char* ci = getenv("KORBA_CI");
    return ci && *ci && std::string(ci) != "0";
}

inline bool PutProcFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

// In a child process (one thread): this user becomes root of a user
// namespace of its own, with a mount namespace whose mounts stay private.
inline bool EnterPrivateMounts()
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    PutProcFile("/proc/self/setgroups", "deny");
    if (!PutProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return false;
    if (!PutProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The plain files of a folder by name.
inline std::map<std::string, std::string> ReadFolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    DIR* d = opendir(folder.c_str());
    if (!d) return files;
    while (const dirent* e = readdir(d)) {
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string data;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
            fclose(f);
        }
        files[e->d_name] = data;
    }
    closedir(d);
    return files;
}

inline bool WriteFolderFile(const std::string& path, const std::string& data)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t w = write(fd, data.data() + done, data.size() - done);
        ok = w > 0;
        done += ok ? size_t(w) : 0;
    }
    return close(fd) == 0 && ok;
}

// Lays a tmpfs of `kib` KiB over `folder` holding the folder's files.
inline bool MountSmallDisk(const std::string& folder, size_t kib)
{
    const std::map<std::string, std::string> files = ReadFolderFiles(folder);
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return false;
    for (const auto& [name, data] : files)
        if (!WriteFolderFile(folder + "/" + name, data)) return false;
    return true;
}

// The disk's block size and the blocks a file of `bytes` takes on it.
inline size_t DiskBlock(const std::string& folder)
{
    struct statvfs fs;
    return statvfs(folder.c_str(), &fs) == 0 && fs.f_frsize ? size_t(fs.f_frsize) : 4096;
}
inline size_t BlocksOf(size_t bytes, size_t block)
{
    return (bytes + block - 1) / block;
}

// Fills the disk under `folder` with a file `name` until exactly `blocks`
// blocks are free.
inline bool LeaveFreeBlocks(const std::string& folder, const char* name, size_t blocks)
{
    struct statvfs fs;
    if (statvfs(folder.c_str(), &fs) != 0 || fs.f_bavail < blocks) return false;
    const size_t block = size_t(fs.f_frsize);
    return WriteFolderFile(folder + "/" + name, std::string((fs.f_bavail - blocks) * block, 'b'))
        && statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == blocks;
}

// Lets the disk under `folder` (a tmpfs of MountSmallDisk) hold only the
// files it holds now and `files` more: the next new file after those finds
// the disk full (ENOSPC), however many blocks are free.
inline bool LeaveFreeFiles(const std::string& folder, size_t files)
{
    struct statvfs fs;
    if (statvfs(folder.c_str(), &fs) != 0) return false;
    const unsigned long blocks = fs.f_bavail;
    const std::string options = "nr_inodes=" + std::to_string(size_t(fs.f_files - fs.f_ffree) + files);
    return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, options.c_str()) == 0
        && statvfs(folder.c_str(), &fs) == 0 && fs.f_favail == files && fs.f_bavail == blocks;
}

} // namespace testsupport
