/*
 * Gives the settings tests a private machine root, file helpers and two reference calculations.
 * Path maps a machine path under the root, and its result is what the file helpers expect. The
 * reference functions work on bytes alone, so a test can compare the library's files with them.
 */
#include "TestMachine.h"

#include "DialInfo.h"
#include "NVRAMImage.h"
#include "TestFiles.h"
#include "kglob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

void TestMachine::SetUp()
{
    ASSERT_TRUE(machine_.Ok());
}

std::string TestMachine::Path(const char* absolute) const
{
    // Plain joining, so the argument must bring its own leading slash.
    return Root + absolute;
}

std::vector<uint8_t> TestMachine::ReadFile(const std::string& path)
{
    return testsupport::ReadBytes(path);
}

void TestMachine::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string folder = path.substr(0, path.rfind('/'));
    std::string cmd = "mkdir -p '" + folder + "'";
    // A failed assertion returns from this helper only; the calling test carries on unless it
    // checks.
    ASSERT_EQ(system(cmd.c_str()), 0);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

bool TestMachine::Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

unsigned TestMachine::Mode(const std::string& path)
{
    struct stat st;
    // A missing file also gives 0, so use Exists to tell it from a file with no permission bits.
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

long TestMachine::Size(const std::string& path)
{
    struct stat st;
    // -1 marks a missing file, as 0 is a valid size.
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1L;
}

uint16_t ReferenceChecksum(const std::vector<uint8_t>& file)
{
    int sum = 0;
    // Bytes count as signed, so 0xFF adds -1. Byte 0 and everything from offset 65534 on stay out
    // of the sum.
    for (size_t i = 1; i < 65534 && i < file.size(); i++) sum += int(int8_t(file[i]));
    return uint16_t(sum & 0xFFFF);
}

std::string ReferenceBackupCheck(const std::vector<std::vector<uint8_t>>& copies)
{
    std::string text = "korba backup check 1\n";
    for (const std::vector<uint8_t>& copy : copies) {
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t byte : copy) {
            crc ^= byte;
            // The subtraction turns the low bit into a mask of all ones or all zeros, applying the
            // polynomial only when a 1 is shifted out.
            for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        char line[40];
        // An empty copy gives "0 00000000", because the initial value and the final inversion
        // cancel.
        snprintf(line, sizeof line, "%zu %08x\n", copy.size(), crc ^ 0xFFFFFFFFu);
        text += line;
    }
    return text;
}
