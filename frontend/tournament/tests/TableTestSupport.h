// A private machine root per test, with the database folder made, and byte
// helpers for looking at table files as stored.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "MachineRoot.h"
#include "RecordCipher.h"

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = ::testing::TempDir() + "korba-tables-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        root_ = buf.data();
        setenv("KORBA_ROOT", root_.c_str(), 1);
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/database")));
        RecordCipherReloadKey();
    }

    void TearDown() override
    {
        nftw(
            root_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
        unsetenv("KORBA_ROOT");
        RecordCipherReloadKey();
    }

    static std::string Db(const std::string& name) { return MachinePath("/var/orvel/rallyvanta/database/") + name; }

    static std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) return bytes;
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        fclose(f);
        return bytes;
    }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) {
            ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        fclose(f);
    }

    static mode_t Mode(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }

    // Record n of a stored table, deciphered (flag byte first).
    static std::vector<uint8_t> PlainRecord(
        const std::vector<uint8_t>& file, unsigned n, unsigned headerLength, unsigned recordLength)
    {
        size_t at = headerLength + size_t(n - 1) * recordLength;
        std::vector<uint8_t> r(file.begin() + at, file.begin() + at + recordLength);
        Decrypt80bit(r.data() + 1, int(recordLength - 1));
        return r;
    }

    static std::string Text(const std::vector<uint8_t>& r, size_t offset, size_t length)
    {
        return std::string(r.begin() + offset, r.begin() + offset + length);
    }

    std::string root_;
};

// Files may not grow past `bytes` while it lives: a full disk, as a write
// meets it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};
