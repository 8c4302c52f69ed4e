// layoutcheck over every installed layout file of a fresh machine, and its
// findings on files written with faults.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "LayoutCheck.h"
#include "LayoutParser.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

const std::string kBin = KORBA_BINARY_DIR "/bin/";
const std::string kTable = KORBA_SOURCE_DIR "/backroom/layouts/required-controls.txt";

// Runs layoutcheck; its exit status, and its standard output in out.
int RunCheck(const std::string& args, std::string& out)
{
    // The tool prints its summary and usage errors on standard error, which is dropped here so
    // that out holds the findings alone.
    FILE* p = popen((kBin + "layoutcheck " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    out.clear();
    while (fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives a wait status, not an exit code. A tool that was killed by a signal yields -1,
    // which matches none of the statuses the tests expect.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the real program on a machine set up for this test, with the table of required controls,
// then looks for the pictures, sounds and translations by name, since a layout check of the text
// alone would not notice a missing file.
TEST(LayoutCheckTool, EveryInstalledLayoutIsCleanAndHasItsPictures)
{
    testsupport::TestMachine machine("korba-layoutcheck");
    ASSERT_TRUE(machine.Ok());
    const std::string installed = machine.Root() + "/usr/local/share/orvel/backroom";
    std::string out;
    EXPECT_EQ(0, RunCheck("--required " + kTable + " " + installed, out)) << out;
    // Every layout of the source tree is installed.
    EXPECT_EQ(
        FindLayoutFiles(std::string(KORBA_SOURCE_DIR) + "/backroom/layouts").size(), FindLayoutFiles(installed).size());
    for (const char* picture : {"mainbkg", "topbar", "bottombar", "opbutton", "opbutton_dn", "catbutton",
             "catbutton_dn", "cats/system/lock", "cats/system/lock_dn", "cats/system/mark", "cats/system/knob"})
        EXPECT_TRUE(testsupport::Exists(installed + "/" + picture + ".pcx")) << picture;
    EXPECT_TRUE(testsupport::Exists(installed + "/cats/system/slider.flc")) << "the volume slider's frame chain";
    EXPECT_TRUE(testsupport::Exists(installed + "/cats/system/volloop.wav"));
    for (const char* picture :
        {"panel", "panelbig", "keypad", "keyboard", "button", "button_dn", "key", "key_dn", "display"})
        EXPECT_TRUE(testsupport::Exists(installed + "/util/" + picture + ".pcx")) << picture;
    EXPECT_TRUE(testsupport::Exists(machine.Root() + "/usr/local/share/orvel/translations/setup.txt"));
    EXPECT_TRUE(testsupport::Exists(machine.Root() + "/usr/local/share/orvel/translations/vbb.txt"));
    // The toolkit's test layouts are held to the same checks.
    EXPECT_EQ(0, RunCheck(std::string(KORBA_SOURCE_DIR) + "/backroom/toolkit/tests/layouts", out)) << out;
}

class Faulty : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korba-layoutfaults-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a local array and not
        // a pointer to a literal.
        ASSERT_NE(nullptr, mkdtemp(name));
        folder = name;
    }
    void TearDown() override { std::system(("rm -rf " + folder).c_str()); }
    std::string Write(const std::string& file, const std::string& text)
    {
        // Binary mode keeps NUL and newline bytes as given. The temporary stream closes at the end
        // of this statement, so the file is complete before a check reads it.
        std::ofstream(folder + "/" + file, std::ios::binary) << text;
        return folder + "/" + file;
    }
    std::string folder;
};

// Control 2 refers forward to control 3 and so is not counted as made: it is reported twice, once
// for the reference and once as missing. Control 3 is made, and 7 appears nowhere. The finding
// with a line comes first, then the missing ids in table order.
TEST_F(Faulty, FindingsNameFileLineAndReasonAndMissingRequiredControls)
{
    const std::string file = Write("a.layout",
        "IMAGE: \"CTRLID=1\"\n"
        "TEXTBOX: \"CTRLID=2\" \"REFA=3\"\n"
        "IMAGE: \"CTRLID=3\"\n");
    // The table can lie in the folder being checked, because the search takes only names ending in
    // .layout.
    Write("table.txt", "# table\na.layout 2 3 7\n");
    std::string out;
    EXPECT_EQ(1, RunCheck("--required " + folder + "/table.txt " + folder, out));
    EXPECT_EQ(file + ":2: REFA=3 refers forward to line 3: references name earlier controls\n" + file
            + ":0: required control 2 is missing\n" + file + ":0: required control 7 is missing\n",
        out);
}

TEST_F(Faulty, OversizedGarbageAndUnreadableTablesAreReported)
{
    // One byte over the limit. Reading fails before any parsing, which is why exactly one finding
    // is expected.
    const std::string big = Write("big.layout", std::string(LAYOUT_MAX_FILE + 1, ' '));
    auto findings = CheckLayoutFile(big, nullptr);
    ASSERT_EQ(1u, findings.size());
    EXPECT_EQ("larger than 65536 bytes", findings[0].reason);
    const std::string huge = Write("huge.layout", "TEXT: \"CTRLID=1\" \"TEXT=5\" \"SIZE=999999\"\n");
    findings = CheckLayoutFile(huge, nullptr);
    ASSERT_EQ(1u, findings.size());
    EXPECT_EQ("SIZE=999999 is larger than 480: drawn at 480", findings[0].reason);
    EXPECT_EQ(1, findings[0].line);
    // The length is given because a plain literal would stop at the first NUL: 17 visible
    // characters, the written NUL and the literal's own end make 19.
    const std::string nul = Write("nul.layout", std::string("TIMER: \"CTRLID=1\"\0", 19));
    findings = CheckLayoutFile(nul, nullptr);
    ASSERT_EQ(1u, findings.size());
    EXPECT_NE(std::string::npos, findings[0].reason.find("NUL"));
    std::string out;
    Write("bad.txt", "a.layout 12x\n");
    // The file big has a finding of its own, yet the status is 2 and not 1, as the table is read
    // before any layout is checked.
    EXPECT_EQ(2, RunCheck("--required " + folder + "/bad.txt " + big, out));
    EXPECT_EQ(2, RunCheck(folder + "/nothing-here", out));
}

} // namespace
