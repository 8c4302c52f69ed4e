/*
 * Runs the reader under a temporary machine root, one identity file per case, and compares all
 * eight bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MachineHardwareId.h"
#include "MachineRoot.h"
#include "TempMachineRoot.h"

TEST(MachineHardwareId, ReadsSixteenHexDigitsElseZero)
{
    testsupport::TempMachineRoot machine("hwid");
    ASSERT_TRUE(machine.Ok());
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    struct Case {
        const char* text;
        uint8_t want[8];
    } cases[] = {
        {"0011223344aabbCC\n", {0x00, 0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc}},
        {"0011223344aabb\n", {}},
        {"0011223344aabbzz", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        std::string path = MachinePath("/var/config/hardware.id");
        // Removed first so that the nullptr case meets no file, not the one left by the case
        // before.
        remove(path.c_str());
        if (c.text) {
            FILE* f = fopen(path.c_str(), "w");
            fputs(c.text, f);
            fclose(f);
        }
        // Filled with ones so that a reader leaving the output untouched would fail the cases that
        // want zeros.
        uint8_t id[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        MachineHardwareId(id);
        EXPECT_EQ(0, memcmp(id, c.want, 8)) << (c.text ? c.text : "(no file)");
    }
}
