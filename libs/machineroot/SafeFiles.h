// Writing the machine's files without being led elsewhere. The front end
// runs as root: a symbolic link planted where one of its files belongs
// would otherwise make it write over any file of the host, and a mode left
// to the umask may leave a file writable by everyone.
//
// OpenNoFollow never follows a final symbolic link (the open fails with
// ELOOP instead) and refuses anything but a plain file. ReplaceWholeFile
// writes a fresh temporary file beside the target and renames it over it, so
// a link at the target is replaced, never followed, and a reader meets the
// old file or the new one, never a part. Both give a file they create
// exactly the mode asked for, whatever the umask.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// open(2) with O_NOFOLLOW and O_CLOEXEC added. A file this call creates gets
// `mode`; a file that was there keeps its mode unless `forceMode` (then it
// gets `mode` too, for files whose mode matters more than what an earlier
// version left). Returns the descriptor or -1 with errno set (EINVAL for a
// path that is not a plain file).
int OpenNoFollow(const std::string& path, int flags, unsigned mode, bool forceMode = false);

// The same as a stdio stream (fdopen with `streamMode`); null when either
// step fails, with nothing left open.
FILE* OpenStreamNoFollow(const std::string& path, int flags, unsigned mode, const char* streamMode);

// Replaces `target` by exactly `size` bytes of `data`, synced before the
// rename; with `durable` the rename is synced too. False (errno set) when it
// could not; the target is then as it was.
bool ReplaceWholeFile(const std::string& target, const void* data, size_t size, unsigned mode, bool durable = false);

// Appends `text` to the log at `path` in one write (O_APPEND), creating it
// with `mode`; a link or anything but a plain file there is refused. False
// (errno set) when nothing or only part was written.
bool AppendToFile(const std::string& path, const std::string& text, unsigned mode = 0644);
