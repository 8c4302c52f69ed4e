// A throw-away machine root for one test: a fresh folder named by
// KORBA_ROOT, and the core's globals (the settings image and the dial-in
// records among them) as a process starts with them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreGlobals.h"
#include "TempMachineRoot.h"

class TestMachine : public ::testing::Test {
protected:
    void SetUp() override;

    // The machine path of an absolute machine path.
    std::string Path(const char* absolute) const;
    static std::vector<uint8_t> ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    static bool Exists(const std::string& path);
    static unsigned Mode(const std::string& path);
    static long Size(const std::string& path);

private:
    testsupport::CoreGlobalsGuard globals_;
    testsupport::TempMachineRoot machine_{"korba-settings"};

protected:
    const std::string& Root = machine_.Path();
};

// The settings file's checksum, computed independently of the library.
uint16_t ReferenceChecksum(const std::vector<uint8_t>& file);
// The text of the backup's check file vouching for `copies` (their length
// and CRC-32, one line each), made independently of the library.
std::string ReferenceBackupCheck(const std::vector<std::vector<uint8_t>>& copies);
