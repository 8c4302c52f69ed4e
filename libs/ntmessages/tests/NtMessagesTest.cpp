/*
 * Loads the message table twice under a temporary machine root, before and after a translation
 * file is written, and compares the lookups with net_error and the file's texts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MachineRoot.h"
#include "modemkit.h"
#include "TempMachineRoot.h"
#include "ntmessages.h"

TEST(NtMessages, InstalledTextsReplaceTheLibrarysAndBadLinesAreSkipped)
{
    testsupport::TempMachineRoot machine("ntmsg");
    ASSERT_TRUE(machine.Ok());
    NT_Translate_Init();
    EXPECT_STREQ(NT_Get_Translation(20), net_error[20]);
    EXPECT_STREQ(NT_Get_Translation(-1), "");
    EXPECT_STREQ(NT_Get_Translation(NET_ERROR_COUNT), "");

    ASSERT_TRUE(MakeFolders(MachinePath("/usr/local/share/orvel/translations")));
    FILE* f = fopen(MachinePath("/usr/local/share/orvel/translations/ntmessages.txt").c_str(), "w");
    ASSERT_TRUE(f);
    // The xx line has no number to read; the last one checks that a tab separator and a trailing
    // CR LF are stripped.
    fputs("20 VERBUNDEN\n99 OUT OF RANGE\nxx no code\n21\tWAEHLT\r\n", f);
    fclose(f);
    NT_Translate_Init();
    EXPECT_STREQ(NT_Get_Translation(20), "VERBUNDEN");
    EXPECT_STREQ(NT_Get_Translation(21), "WAEHLT");
    EXPECT_STREQ(NT_Get_Translation(22), net_error[22]);
}
