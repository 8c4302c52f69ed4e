#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MachineRoot.h"
#include "modemkit.h"
#include "ntmessages.h"

TEST(NtMessages, InstalledTextsReplaceTheLibrarysAndBadLinesAreSkipped)
{
    char dir[] = "/tmp/ntmsg-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    setenv("KORBA_ROOT", dir, 1);
    NT_Translate_Init();
    EXPECT_STREQ(NT_Get_Translation(20), net_error[20]);
    EXPECT_STREQ(NT_Get_Translation(-1), "");
    EXPECT_STREQ(NT_Get_Translation(NET_ERROR_COUNT), "");

    ASSERT_TRUE(MakeFolders(MachinePath("/usr/local/share/orvel/translations")));
    FILE* f = fopen(MachinePath("/usr/local/share/orvel/translations/ntmessages.txt").c_str(), "w");
    ASSERT_TRUE(f);
    fputs("20 VERBUNDEN\n99 OUT OF RANGE\nxx no code\n21\tWAEHLT\r\n", f);
    fclose(f);
    NT_Translate_Init();
    EXPECT_STREQ(NT_Get_Translation(20), "VERBUNDEN");
    EXPECT_STREQ(NT_Get_Translation(21), "WAEHLT");
    EXPECT_STREQ(NT_Get_Translation(22), net_error[22]);
    std::string cmd = std::string("rm -rf ") + dir;
    system(cmd.c_str());
    unsetenv("KORBA_ROOT");
}
