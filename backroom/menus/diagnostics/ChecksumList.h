// The checksum list: one record a line, a digest token, then (after any
// characters that are not '/') an absolute path, then a line feed:
//
//     d41d8cd98f00b204e9800998ecf8427e  /usr/local/lib/orvel/demo.so
//     d41d8cd98f00b204e9800998ecf8427e */usr/local/lib/orvel/idle.so
//
// The reader trusts nothing in the file: lines of any length are read
// whole but only kept up to LINE_KEEP bytes, and a record whose token or
// path would have been cut is reported invalid rather than naming another
// file.
#pragma once
#include <cstdio>
#include <string>

class ChecksumList {
public:
    // Longest line kept; a longer line is read past and is invalid.
    static constexpr size_t LINE_KEEP = 4096;

    enum Record { End, Invalid, Valid };

    ChecksumList() = default;
    ~ChecksumList() { Close(); }
    ChecksumList(const ChecksumList&) = delete;
    ChecksumList& operator=(const ChecksumList&) = delete;

    // Opens a regular file (a FIFO or a device is refused without waiting
    // on it). False when it cannot be opened.
    bool Open(const std::string& path);
    // Takes an open stream (closed by this object).
    void Adopt(FILE* file);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

    // The number of line feeds in the whole list; the read position stays.
    int CountRecords();
    // The next line: End at the end (digest and path empty), Invalid for a
    // line without a token or a path, else Valid with both filled.
    Record LoadNextRecord(std::string& digest, std::string& path);

    // One line's record, as LoadNextRecord reads it (without its line feed).
    static Record ParseLine(const std::string& line, std::string& digest, std::string& path);

private:
    FILE* mFile = nullptr;
};

// A regular file opened with flags (O_NONBLOCK added, so that a FIFO or a
// device is never waited on), or -1 for anything else.
int OpenRegularFile(const char* path, int flags);

// The MD5 digest of a whole regular file as 32 lower-case hexadecimal
// digits, in one text every call reuses; empty when the file cannot be read
// or is not a regular file.
const char* CalculateFileMD5(const char* path);
