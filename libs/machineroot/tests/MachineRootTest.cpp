#include "MachineRoot.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(MachineRoot, PrefixesOnlyAbsolutePaths)
{
    struct Case {
        const char* root;
        const char* in;
        const char* out;
    } cases[] = {
        {nullptr, "/var/config/nvram.dat", "/var/config/nvram.dat"},
        {"", "/var/config/nvram.dat", "/var/config/nvram.dat"},
        {"/tmp/m1", "/var/config/nvram.dat", "/tmp/m1/var/config/nvram.dat"},
        {"/tmp/m1///", "/etc/version", "/tmp/m1/etc/version"},
        {"/", "/etc/version", "/etc/version"},
        {"/tmp/m1", "menugraphics/a.pcx", "menugraphics/a.pcx"},
    };
    for (const Case& c : cases) {
        if (c.root)
            setenv("KORBA_ROOT", c.root, 1);
        else
            unsetenv("KORBA_ROOT");
        EXPECT_EQ(MachinePath(c.in), c.out) << (c.root ? c.root : "(unset)") << " " << c.in;
    }
    unsetenv("KORBA_ROOT");
}

TEST(MachineRoot, IntoBufferReportsTruncation)
{
    setenv("KORBA_ROOT", "/tmp/abc", 1);
    char small[8];
    EXPECT_FALSE(MachinePathInto("/var/config", small, sizeof small));
    EXPECT_STREQ(small, "/tmp/ab");
    char big[64];
    EXPECT_TRUE(MachinePathInto("/var/config", big, sizeof big));
    EXPECT_STREQ(big, "/tmp/abc/var/config");
    unsetenv("KORBA_ROOT");
}

TEST(MachineRoot, MakeFoldersBuildsParents)
{
    char tmpl[] = "/tmp/korba-root-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string deep = std::string(tmpl) + "/a/b/c";
    EXPECT_TRUE(MakeFolders(deep, 0700));
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakeFolders(deep)); // already there
    std::string cmd = std::string("rm -rf ") + tmpl;
    EXPECT_EQ(system(cmd.c_str()), 0);
}
