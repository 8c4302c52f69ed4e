/*
 * Checks how absolute machine paths move under the folder named by KORBA_ROOT, as a string and in
 * a fixed buffer, and how a chain of folders is made. The path tests change the variable between
 * calls in one process, so the path functions have to notice each new value at once. They unset it
 * at the end so that later tests start without a root.
 */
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
    // The joined path has 19 characters. The 8-byte buffer takes the first 7 and the NUL, so a
    // refused call still leaves a terminated string.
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
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/korba-root-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string deep = std::string(tmpl) + "/a/b/c";
    EXPECT_TRUE(MakeFolders(deep, 0700));
    struct stat st;
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No mode is given here, yet the folder must stay 0700: one that exists is accepted and not
    // changed.
    EXPECT_TRUE(MakeFolders(deep)); // already there
    ASSERT_EQ(stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Whatever the umask, a new folder has the mode asked for and its new
    // parents 0755.
    for (mode_t mask : {mode_t(0), mode_t(077), mode_t(022)}) {
        // With mask 077 a plain mkdir of 0755 would end as 0700. The umask belongs to the whole
        // process, so it is put back before the checks.
        const mode_t before = umask(mask);
        const std::string top = std::string(tmpl) + "/m" + std::to_string(mask);
        EXPECT_TRUE(MakeFolders(top + "/x/y/", 0700));
        umask(before);
        ASSERT_EQ(stat((top + "/x/y").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << mask;
        ASSERT_EQ(stat(top.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u) << mask;
    }
    std::string cmd = std::string("rm -rf ") + tmpl;
    EXPECT_EQ(system(cmd.c_str()), 0);
}
