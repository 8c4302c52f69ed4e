// A throw-away machine root for one test: a fresh folder named by
// KORBA_ROOT, a zeroed settings image and zeroed dial-in records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class TestMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The machine path of an absolute machine path.
    std::string Path(const char* absolute) const;
    static std::vector<uint8_t> ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    static bool Exists(const std::string& path);
    static unsigned Mode(const std::string& path);
    static long Size(const std::string& path);

    std::string Root;
};

// The settings file's checksum, computed independently of the library.
uint16_t ReferenceChecksum(const std::vector<uint8_t>& file);
