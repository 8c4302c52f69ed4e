/*
 * Reads a checksum list line by line and computes the MD5 digests its records are compared with.
 * Open and CalculateFileMD5 both go through OpenRegularFile, so neither reads from a FIFO or a
 * device. The reader's state is the stream in mFile: LoadNextRecord moves it on by a line and
 * hands the text to ParseLine, while CountRecords scans it all and then puts the position back.
 */
#include "ChecksumList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cstring>

namespace {

constexpr size_t MD5_BLOCK = 8192;
constexpr int DIGEST_TEXT = 34;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

int OpenRegularFile(const char* path, int flags)
{
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    // The type is checked on the open descriptor rather than the path, so the answer holds for the
    // very file the caller goes on to read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool ChecksumList::Open(const std::string& path)
{
    Close();
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    mFile = fdopen(fd, "rb");
    // After a successful fdopen the descriptor is closed by fclose; only a failure leaves it to be
    // closed here.
    if (!mFile) close(fd);
    return mFile != nullptr;
}

void ChecksumList::Adopt(FILE* file)
{
    Close();
    mFile = file;
}

void ChecksumList::Close()
{
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

int ChecksumList::CountRecords()
{
    if (!mFile) return 0;
    const long at = std::ftell(mFile);
    std::rewind(mFile);
    int count = 0;
    char block[MD5_BLOCK];
    for (size_t n; (n = std::fread(block, 1, sizeof block, mFile)) > 0;)
        for (size_t i = 0; i < n; ++i)
            if (block[i] == '\n') ++count;
    std::clearerr(mFile);
    std::fseek(mFile, at < 0 ? 0 : at, SEEK_SET);
    return count;
}

ChecksumList::Record ChecksumList::ParseLine(const std::string& line, std::string& digest, std::string& path)
{
    digest.clear();
    path.clear();
    size_t p = 0;
    while (p < line.size() && IsBlank(line[p])) ++p;
    const size_t token = p;
    while (p < line.size() && !IsBlank(line[p])) ++p;
    digest.assign(line, token, p - token);
    const size_t slash = line.find('/', p);
    if (slash != std::string::npos) path.assign(line, slash, std::string::npos);
    return !digest.empty() && !path.empty() ? Valid : Invalid;
}

ChecksumList::Record ChecksumList::LoadNextRecord(std::string& digest, std::string& path)
{
    digest.clear();
    path.clear();
    if (!mFile) return End;
    std::string line;
    bool cut = false;
    int c = std::fgetc(mFile);
    if (c == EOF) return End;
    for (; c != EOF && c != '\n'; c = std::fgetc(mFile)) {
        // Byte 4097 sets cut, but reading goes on to the line feed so that the next call starts on
        // a fresh line.
        if (line.size() < LINE_KEEP)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    if (cut) return Invalid;
    return ParseLine(line, digest, path);
}

const char* CalculateFileMD5(const char* path)
{
    static char digestText[DIGEST_TEXT];
    // Emptied first, so a failure returns "" and not the digest of the file before.
    digestText[0] = 0;
    const int fd = path ? OpenRegularFile(path, O_RDONLY) : -1;
    if (fd < 0) return digestText;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
    unsigned char block[MD5_BLOCK];
    while (ok) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = EVP_DigestUpdate(ctx, block, static_cast<size_t>(n)) == 1;
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (ok) ok = EVP_DigestFinal_ex(ctx, md, &length) == 1 && length == 16;
    EVP_MD_CTX_free(ctx);
    close(fd);
    if (!ok) return digestText;
    // Each turn writes two digits and a terminator, which the next turn overwrites; the last, i =
    // 15, fills bytes 30 to 32.
    for (unsigned i = 0; i < length; ++i) std::snprintf(digestText + 2 * i, 3, "%02x", md[i]);
    return digestText;
}
