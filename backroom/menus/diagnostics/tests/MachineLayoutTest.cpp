// The machine tools/make-machine lays out, read the way the machine reads
// it: the service login text its login replies carry, the checksum list the
// checksum test goes through (every record a file of the machine whose
// digest matches), and the hardware description whose lines the system
// information page shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "ChecksumList.h"
#include "KGSupport.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ServiceConfig.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

class LaidOutMachine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        machine_ = new testsupport::TestMachine("korba-layout");
        if (machine_->Ok()) setenv("KORBA_ROOT", machine_->Root().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("KORBA_ROOT");
        delete machine_;
        machine_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(machine_->Ok()); }
    static testsupport::TestMachine* machine_;
};
testsupport::TestMachine* LaidOutMachine::machine_ = nullptr;

TEST_F(LaidOutMachine, CarriesAPrivateStandInServiceLoginThatTheLoginReplyTakes)
{
    char text[28];
    ASSERT_TRUE(ReadServiceLoginText(text, sizeof text)) << "the login reply would carry NUL bytes";
    EXPECT_EQ(static_cast<size_t>(kLoginTextLength), strnlen(text, sizeof text));
    struct stat st;
    ASSERT_EQ(0, stat(MachinePath(machine::kServiceLoginFile).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(LaidOutMachine, ItsChecksumListNamesItsInstalledFilesAndEveryDigestMatches)
{
    ChecksumList list;
    ASSERT_TRUE(list.Open(MachinePath("/root/checksum"))) << "the checksum test would find no list";
    const int records = list.CountRecords();
    std::set<std::string> listed;
    std::string digest, path;
    int valid = 0;
    for (ChecksumList::Record r; (r = list.LoadNextRecord(digest, path)) != ChecksumList::End;) {
        ASSERT_EQ(ChecksumList::Valid, r) << "record " << valid;
        ++valid;
        listed.insert(path);
        EXPECT_EQ(digest, CalculateFileMD5(MachinePath(path).c_str())) << path;
        EXPECT_NE(0u, path.compare(0, 5, "/var/")) << path << ": the machine changes what is under /var";
        EXPECT_EQ(std::string::npos, path.find(".pcx")) << path << ": pictures are converted on first load";
    }
    EXPECT_EQ(records, valid);
    for (const char* file : {"/etc/version", "/usr/local/lib/orvel/demo.so",
             "/usr/local/share/orvel/config/factory.cfg", "/usr/local/share/orvel/config/gamedata.dat"})
        EXPECT_EQ(1u, listed.count(file)) << file << " is not in the list";
    EXPECT_EQ(0u, listed.count(machine::kServiceLoginFile)) << "the login is the operator's to replace";
}

TEST_F(LaidOutMachine, ItsHardwareDescriptionFillsEveryLineOfTheSystemPage)
{
    const std::string cfg = MachinePath(machine::kHardwareConfigFile);
    for (const char* key : {"network", "sound", "video", "touchscreen"}) {
        char value[KG_SYSINFO_CLEAR];
        EXPECT_EQ(-1, KG_GetSystemInfo(const_cast<char*>(cfg.c_str()), const_cast<char*>(key), value)) << key;
        EXPECT_NE('\0', value[0]) << key;
    }
    // The machine has no touch controller: nothing may select its driver.
    EXPECT_EQ(std::string::npos, testsupport::ReadText(cfg).find("microtouch"));
}

} // namespace
