// A private machine root per test, with the database folder made, and byte
// helpers for looking at table files as stored.
#pragma once
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MachineRoot.h"
#include "RecordCipher.h"
#include "TempMachineRoot.h"
#include "TestFiles.h"

using testsupport::ReadBytes;

#ifdef DBFDUMP_PATH
// What dbfdump prints for a table file, its errors included.
inline std::string DbfDump(const std::string& table)
{
    const std::string command = std::string(DBFDUMP_PATH) + " " + table + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    pclose(p);
    return out;
}
#endif

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TempMachineRoot("korba-tables"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Path();
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/database")));
        RecordCipherReloadKey();
    }

    void TearDown() override
    {
        machine_.reset();
        RecordCipherReloadKey();
    }

    static std::string Db(const std::string& name) { return MachinePath("/var/orvel/rallyvanta/database/") + name; }

    // A file written whole, as a failed test when it cannot be.
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(testsupport::WriteBytes(path, bytes)) << path;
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

private:
    std::unique_ptr<testsupport::TempMachineRoot> machine_;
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
