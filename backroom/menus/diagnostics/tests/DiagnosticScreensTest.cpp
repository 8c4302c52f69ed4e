// The diagnostics screens on the sprite tests' world with the installed
// layouts: the error log window, its scrolling and clearing and its bad
// logs; the checksum list reader, MD5, and the checksum test with and
// without questions; the processor line; the I/O test's counts, switches,
// lockouts and meter through the simulated board's log; the video test's
// nine touches.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "DGM_CheckSumTest.h"
#include "DGM_IOTest.h"
#include "DGM_SystemInfo.h"
#include "DGM_VideoTest.h"
#include "DGM_ViewErrorLog.h"
#include "DiagnosticsMenu.h"
#include "FactoryConfig.h"
#include "InstalledLayouts.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "TestFiles.h"
#include "ToolkitWorld.h"
#include "cabkit.h"
#include "kglob.h"

using namespace toolkit_test;

namespace {

// The screen a Run() test plays is told to leave after this many frames.
MenuSystem* gScreen = nullptr;
// The frame number from which LeaveLater asks the screen to exit. RunFor sets it before the run,
// and a hook may lower it while the run goes on.
size_t gLeaveAt = 0;
// A test's own work for a frame, run beside LeaveLater. It is a plain function pointer and cannot
// capture anything, so what a hook needs has to be in a global such as gCoinTest.
void (*gEachFrameToo)(size_t frame) = nullptr;

// RunFor installs this as the world's frame hook. The comparison is >= and not ==, so a limit
// lowered to 0 in the middle of a run still takes effect.
void LeaveLater(size_t frame)
{
    // The test's hook goes first: when it lowers gLeaveAt, the check below sees the new value in
    // the same frame.
    if (gEachFrameToo) gEachFrameToo(frame);
    if (gScreen && frame >= gLeaveAt) gScreen->SetExit(TK_TRUE, MENU_MAIN);
}

// Replaces the file's whole content. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file before a screen opens it. It creates no folders, which
// is why SetUp makes them first.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Builds lines of nine bytes as long as the number has at most three digits, so line n starts at
// byte 9 * (n - 1). The scroll tests can then tell from a position which line it belongs to.
std::string Numbered(int lines)
{
    std::string log;
    char line[32];
    for (int i = 1; i <= lines; ++i) {
        std::snprintf(line, sizeof line, "line %03d\n", i);
        log += line;
    }
    return log;
}

// The number of the line a viewer's window starts with.
int TopLine(const DGM_ViewErrorLog& viewer)
{
    // Gives -1 when the window starts inside a line, so a scroll that stops between line starts
    // fails its comparison. The text must not be null, so a cleared log is checked through
    // GetPosition() instead.
    int n = 0;
    return std::sscanf(viewer.GetText() + viewer.GetPosition(), "line %d", &n) == 1 ? n : -1;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Common ground for the screen tests: the installed diagnostics layouts, the machine folders the
// screens read, and static state put back to its start, so that no test sees what an earlier one
// left behind.
class DiagnosticScreens : public ToolkitWorld {
protected:
    void SetUp() override
    {
        ToolkitWorld::SetUp();
        // These members are static and outlive the screen that set them. A scroll count or
        // direction left from another test would change the size of the first step here.
        DGM_CheckSumTest::ProgressBar = nullptr;
        DGM_ViewErrorLog::scroll_cnt = 0;
        DGM_ViewErrorLog::last_time = 0;
        DGM_ViewErrorLog::scroll_dir = 0;
        std::string why;
        ASSERT_TRUE(operator_test::InstallCategoryLayouts("diagnostics", 101, &why)) << why;
        // The folders have to be there before a test writes a log, a list or a configuration, as
        // WriteFile neither makes folders nor reports a failed open.
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/")));
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config/")));
        ASSERT_TRUE(MakeFolders(MachinePath("/root/")));
        logPath = MachinePath(machine::kErrorLogFile);
        // What the screens print is held back until TearDown fetches it. gtest allows one capture
        // of a stream at a time, so each capture begun here has to be ended there before the next
        // test.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        UseScriptedTouches(false);
        // The hooks' pointers are cleared before the world goes, so that no later frame calls into
        // a screen or a hook of this test.
        gScreen = nullptr;
        gEachFrameToo = nullptr;
        DGM_CheckSumTest::ProgressBar = nullptr;
        ToolkitWorld::TearDown();
    }
    // Run() of a screen with scripted touches, told to leave after `frames`.
    void RunFor(MenuSystem& screen, size_t frames, std::vector<std::pair<int, int>> touches = {})
    {
        // The script, its position and the button state are set before Run(), so the run reads the
        // touches from their first entry and does not take over a button held in an earlier one.
        UseScriptedTouches(true);
        gScript = touches;
        gFrame = 0;
        KGlob.Mouse.LastButtons = 0;
        gScreen = &screen;
        gLeaveAt = frames;
        gEachFrame = LeaveLater;
        screen.Run();
        // The screen belongs to the caller and may be destroyed right after this call, so the hook
        // must not keep its address.
        gScreen = nullptr;
        UseScriptedTouches(false);
    }
    std::string logPath;
};

TEST_F(DiagnosticScreens, LogWindowSkipsBlanksAndEmptyLinesAndCutsLongLines)
{
    // 250 characters make two full items of 99 and one of 52, and the line after them moves down
    // to the fourth item.
    const std::string longLine(250, 'x');
    const struct {
        std::string log;
        std::vector<std::string> lines;
    } cases[] = {
        {"first\n\n\nsecond\n\nthird\n", {"first", "second", "third"}},
        {"   indented\nnext\n", {"indented", "next"}},
        {longLine + "\nafter\n", {std::string(99, 'x'), std::string(99, 'x'), std::string(52, 'x'), "after"}},
        {"no line feed at the end", {"no line feed at the en"}},
    };
    for (const auto& c : cases) {
        // As the viewer holds a log: its last byte replaced by a NUL.
        std::string text = c.log;
        // For a log that ends in a line feed this costs nothing visible. The last case has none,
        // so its final "d" is overwritten and "en" is what remains.
        text.back() = 0;
        char lines[DGM_ViewErrorLog::LINES][DGM_ViewErrorLog::LINE_MAX + 1];
        DGM_ViewErrorLog::WindowLines(text.data(), static_cast<int>(text.size()), 0, lines);
        for (int i = 0; i < DGM_ViewErrorLog::LINES; ++i) {
            // Items beyond the expected ones must be empty strings, so WindowLines has to fill the
            // unused rows as well and not leave them as they were.
            const std::string expected = i < static_cast<int>(c.lines.size()) ? c.lines[i] : "";
            EXPECT_EQ(expected, lines[i]) << c.log.substr(0, 20) << " item " << i;
        }
    }
}

// A log line of 99 capitals runs wider than its 550-pixel item: shown as
// the plain cut gives it, the item cannot hold it at a readable size. The
// viewer breaks it between words into pieces each item shows whole.
TEST_F(DiagnosticScreens, LongLogLinesBreakBetweenWordsIntoPiecesTheirItemsShowWhole)
{
    const std::string line = "2026-12-15 10:00:00 /USR/LOCAL/SHARE/ORVEL/GAMES/QUIZMORA/DATA/QUESTIONS/ENGLISH/"
                             "CATEGORY-HISTORY.DAT: DAMAGED; THE MACHINE LEAVES THE QUIZ OUT OF THE GAME MENU "
                             "UNTIL IT IS INSTALLED AGAIN";
    WriteFile(logPath, line + "\n");
    OpenedMenu<DGM_ViewErrorLog> viewer(&KGlob, nullptr);
    ASSERT_FALSE(viewer.IsExiting());
    // Run() is not called here, so the create command is passed by hand before the items are read.
    viewer.ProcessCommand(LAYER_SCREEN, 0, CMD_CREATE);
    std::string joined;
    int pieces = 0;
    for (int i = 0; i < DGM_ViewErrorLog::LINES; ++i) {
        auto* item = dynamic_cast<TTFText*>(viewer.GetItem(LAYER_SCREEN, 3200 + i)->control);
        ASSERT_NE(item, nullptr);
        const std::string piece = item->GetText();
        if (piece.empty()) continue;
        ++pieces;
        // FittingLength measures how much of the piece the item can show. If it is shorter than
        // the piece, the viewer put more into the item than its width holds.
        EXPECT_EQ(item->FittingLength(piece.c_str(), DGM_ViewErrorLog::LINE_MAX), static_cast<int>(piece.size()))
            << "item " << i << " holds more than it shows: " << piece;
        joined += piece;
    }
    // The line has 188 characters. A cut at 99 would need just two items, so a third one shows
    // that the drawn width decides where the line breaks.
    EXPECT_GE(pieces, 3);
    // A blank at a break may be dropped or kept, so blanks are taken out on both sides and the
    // comparison covers the other characters and their order.
    std::string unbroken = line;
    unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), ' '), unbroken.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, unbroken) << "no character of the line is lost";
    std::string first = dynamic_cast<TTFText*>(viewer.GetItem(LAYER_SCREEN, 3200)->control)->GetText();
    while (!first.empty() && first.back() == ' ') first.pop_back();
    EXPECT_EQ(first, "2026-12-15 10:00:00") << "the path without blanks starts a piece of its own";
}

// What the window's items hold for one log line, from the first on.
std::vector<std::string> ItemTexts(DGM_ViewErrorLog& viewer)
{
    std::vector<std::string> pieces;
    // Empty items are left out, so the result has one entry for each piece shown and its size is
    // the number of items the line takes.
    for (int i = 0; i < DGM_ViewErrorLog::LINES; ++i)
        if (auto* item = dynamic_cast<TTFText*>(viewer.GetItem(LAYER_SCREEN, 3200 + i)->control))
            if (*item->GetText() != 0) pieces.push_back(item->GetText());
    return pieces;
}

// A path runs on without blanks: its pieces end at a '/', never inside a
// name. A word longer than the line is drawn smaller, whole, in one item,
// and one too long even for the smallest size goes on in the next item
// only where that size ends: it takes fewer items than cut at full size.
TEST_F(DiagnosticScreens, LongLogWordsBreakAtTheirSlashesOrShrinkBeforeTheyAreCut)
{
    const std::string path = "/USR/LOCAL/SHARE/ORVEL/GAMES/QUIZMORA/DATA/QUESTIONS/ENGLISH/CATEGORY/HISTORY/"
                             "ANCIENT/ROME/EMPERORS/VOLUME-TWO/QUESTIONS.DAT";
    // 45 capital W stand on a line at the item's own size.
    const std::string word(52, 'W');
    // 99 characters are within the limit of one item, so it is the width that forces a break. At
    // 45 to a line the full size would need three items (45 + 45 + 9), and the limit of two below
    // proves the shrinking.
    const std::string huge(99, 'W');
    const struct {
        const char* what;
        std::string line;
        int mostItems;           // the items the line may take
        bool breaksAtSeparators; // every piece but the last ends at a '/' or blank
    } cases[] = {
        {"a path", "READ FAILED " + path, 4, true},
        {"one word too wide for the line", word, 1, false},
        {"one word too wide even when small", huge, 2, false},
    };
    for (const auto& c : cases) {
        // The viewer reads the log as it opens, so the file has to be rewritten before each viewer
        // is made.
        WriteFile(logPath, c.line + "\n");
        OpenedMenu<DGM_ViewErrorLog> viewer(&KGlob, nullptr);
        ASSERT_FALSE(viewer.IsExiting());
        viewer.ProcessCommand(LAYER_SCREEN, 0, CMD_CREATE);
        const std::vector<std::string> pieces = ItemTexts(viewer);
        std::string joined, shown;
        for (size_t i = 0; i < pieces.size(); ++i) {
            joined += pieces[i];
            shown += "[" + pieces[i] + "]";
            // The last piece ends where the line ends and is exempt: "QUESTIONS.DAT" has no
            // separator after it.
            if (c.breaksAtSeparators && i + 1 < pieces.size()) {
                EXPECT_TRUE(pieces[i].back() == '/' || pieces[i].back() == ' ')
                    << c.what << ": piece " << i << " ends inside a name: " << shown;
            }
        }
        // Blanks count here, unlike in the test above: the pieces put together must give the line
        // back exactly, with the separators at the breaks included.
        EXPECT_EQ(joined, c.line) << c.what << ": " << shown;
        EXPECT_LE(static_cast<int>(pieces.size()), c.mostItems) << c.what << ": " << shown;
    }
}

TEST_F(DiagnosticScreens, LogOpensOnTheSixthLineFromTheEndAndScrollsByLines)
{
    WriteFile(logPath, Numbered(10));
    OpenedMenu<DGM_ViewErrorLog> viewer(&KGlob, nullptr);
    ASSERT_FALSE(viewer.IsExiting());
    EXPECT_EQ(5, TopLine(viewer));
    // Lets more than 100 ms pass, since a scroll that comes sooner after the last one is ignored.
    Frame(150);
    viewer.ProcessCommand(LAYER_SCREEN, 3302, CMD_CLICK_LEFT);
    EXPECT_EQ(4, TopLine(viewer)) << "one touch up";
    Frame(150);
    viewer.ProcessCommand(LAYER_SCREEN, 3303, CMD_CLICK_LEFT);
    EXPECT_EQ(5, TopLine(viewer)) << "one touch down";
    int x = 0, y = 0, z = 0;
    viewer.GetItem(LAYER_SCREEN, 3104)->control->GetLoc(&x, &y, &z);
    EXPECT_EQ(static_cast<int>(viewer.GetPosition() / static_cast<double>(viewer.GetSize()) * 155.0) + 150, y);
}

// The scroll area gets a click on every frame while it is held, and the viewer counts them in its
// static members. The gaps of 120 ms are long enough for a step and short enough to count as one
// hold.
TEST_F(DiagnosticScreens, HoldingAScrollAreaGoesFromLinesToPagesAndStartsOverOnTurning)
{
    WriteFile(logPath, Numbered(100));
    OpenedMenu<DGM_ViewErrorLog> viewer(&KGlob, nullptr);
    ASSERT_EQ(95, TopLine(viewer));
    std::vector<int> tops;
    for (int i = 0; i < 6; ++i) {
        Frame(120);
        viewer.ProcessCommand(LAYER_SCREEN, 3302, CMD_CLICK_LEFT);
        tops.push_back(TopLine(viewer));
    }
    // Four steps of one line lead from 95 to 91, then the steps grow to 17 lines: 91 - 17 = 74 and
    // 74 - 17 = 57.
    EXPECT_EQ((std::vector<int>{94, 93, 92, 91, 74, 57}), tops);
    Frame(120);
    viewer.ProcessCommand(LAYER_SCREEN, 3303, CMD_CLICK_LEFT);
    // The turn drops the count of the old direction: 57 + 1 is 58, where a page step would have
    // given 74.
    EXPECT_EQ(58, TopLine(viewer)) << "a new direction starts with one line";
    Frame(20);
    viewer.ProcessCommand(LAYER_SCREEN, 3303, CMD_CLICK_LEFT);
    EXPECT_EQ(58, TopLine(viewer)) << "no step within 100 ms of the last";
}

TEST_F(DiagnosticScreens, ClearingEmptiesTheLogAndStampsTheSettings)
{
    WriteFile(logPath, Numbered(30));
    OpenedMenu<DGM_ViewErrorLog> viewer(&KGlob, nullptr);
    // The times before and after the click enclose the stamp, so the check holds even when the
    // second changes during the call. Both are narrowed to 32 bits like the stored value.
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    viewer.ProcessCommand(LAYER_SCREEN, 3301, CMD_CLICK_LEFT);
    const int32_t after = static_cast<int32_t>(std::time(nullptr));
    EXPECT_EQ("", testsupport::ReadText(logPath));
    EXPECT_GE(NVRAMData.ErrorLogLastCleared, before);
    EXPECT_LE(NVRAMData.ErrorLogLastCleared, after);
    EXPECT_EQ(nullptr, viewer.GetText()) << "an empty log is no text";
    EXPECT_FALSE(viewer.IsExiting());
    int x = 0, y = 0, z = 0;
    viewer.GetItem(LAYER_SCREEN, 3104)->control->GetLoc(&x, &y, &z);
    // 150 is the top of the track, the place for position 0.
    EXPECT_EQ(150, y);
    // Scrolling an empty log moves nothing.
    Frame(150);
    viewer.ProcessCommand(LAYER_SCREEN, 3302, CMD_CLICK_LEFT);
    // The position is read directly because TopLine would read through the null text.
    EXPECT_EQ(0, viewer.GetPosition());
}

TEST_F(DiagnosticScreens, MissingOddAndHugeLogsAreReportedOrCutNeverWaitedOn)
{
    const struct {
        const char* what;
        int kind; // 0 missing, 1 empty, 2 FIFO, 3 folder, 4 sparse 100 MB
        bool exits;
        int size;
    } cases[] = {{"missing", 0, true, 0}, {"empty", 1, false, 0}, {"fifo", 2, true, 0}, {"folder", 3, true, 0},
        {"huge", 4, false, static_cast<int>(DGM_ViewErrorLog::MEMORY_FALLBACK)}};
    for (const auto& c : cases) {
        // Takes away what the previous case left, whether file, FIFO or folder. Where there is
        // nothing to remove the calls fail without harm, so their results are not looked at.
        std::remove(logPath.c_str());
        rmdir(logPath.c_str());
        if (c.kind == 1) WriteFile(logPath, "");
        if (c.kind == 2) {
            // A plain open of a FIFO for reading blocks until a writer comes, and none comes here.
            // The viewer has to turn it down without waiting, or the test would hang.
            ASSERT_EQ(0, mkfifo(logPath.c_str(), 0600));
        }
        if (c.kind == 3) {
            ASSERT_EQ(0, mkdir(logPath.c_str(), 0700));
        }
        if (c.kind == 4) {
            WriteFile(logPath, "x");
            // Extends the one-byte file to 104857600 bytes without writing them, so a huge log
            // costs hardly any disk space. The viewer must keep MEMORY_FALLBACK bytes of it and
            // stay open.
            ASSERT_EQ(0, truncate(logPath.c_str(), 100L << 20));
        }
        OpenedMenu<DGM_ViewErrorLog> viewer(&KGlob, nullptr);
        EXPECT_EQ(c.exits, viewer.IsExiting() != 0) << c.what;
        EXPECT_EQ(c.size, viewer.GetSize()) << c.what;
        if (c.exits) {
            EXPECT_EQ(MENU_MAIN, viewer.GetNextMenu()) << c.what;
        }
    }
    rmdir(logPath.c_str());
}

TEST_F(DiagnosticScreens, ChecksumLinesNameTheirDigestAndPath)
{
    const struct {
        const char* line;
        ChecksumList::Record record;
        const char* digest;
        const char* path;
    } cases[] = {
        {"0123abcd  /usr/lib/a.so", ChecksumList::Valid, "0123abcd", "/usr/lib/a.so"},
        {"0123abcd */usr/lib/a.so", ChecksumList::Valid, "0123abcd", "/usr/lib/a.so"},
        {"  0123abcd\t/a b/c", ChecksumList::Valid, "0123abcd", "/a b/c"},
        {"0123abcd relative/path", ChecksumList::Valid, "0123abcd", "/path"},
        {"0123abcd no-path", ChecksumList::Invalid, "0123abcd", ""},
        {"", ChecksumList::Invalid, "", ""},
        {"   ", ChecksumList::Invalid, "", ""},
        {"/only/a/path", ChecksumList::Invalid, "/only/a/path", ""},
    };
    // The first run of non-blanks is the digest, with no check of its length or digits, and the
    // path starts at the first '/' after it. This drops a '*' and also turns "relative/path" into
    // "/path". A line with no path is invalid but still hands back its digest.
    for (const auto& c : cases) {
        std::string digest, path;
        EXPECT_EQ(c.record, ChecksumList::ParseLine(c.line, digest, path)) << c.line;
        EXPECT_EQ(c.digest, digest) << c.line;
        EXPECT_EQ(c.path, path) << c.line;
    }

    // Read from a file: the count is the number of line feeds, an overlong
    // line is invalid rather than cut, and a last line without a line feed
    // keeps its whole path.
    const std::string list = MachinePath("/root/list");
    // Four lines with three line feeds: a good one, one longer than the reader keeps, an empty
    // one, and a good one that ends with the file. The count is therefore one less than the
    // records read.
    WriteFile(list, "aa /x\n" + std::string(ChecksumList::LINE_KEEP + 10, 'b') + " /y\n\ncc /last");
    ChecksumList reader;
    ASSERT_TRUE(reader.Open(list));
    EXPECT_EQ(3, reader.CountRecords());
    std::string digest, path;
    EXPECT_EQ(ChecksumList::Valid, reader.LoadNextRecord(digest, path));
    EXPECT_EQ(3, reader.CountRecords()) << "counting keeps the read position";
    // This is the overlong line and the next is the empty one. The reader must skip the rest of
    // the overlong line, or that rest would come back as a record and shift those after it.
    EXPECT_EQ(ChecksumList::Invalid, reader.LoadNextRecord(digest, path));
    EXPECT_EQ(ChecksumList::Invalid, reader.LoadNextRecord(digest, path));
    EXPECT_EQ(ChecksumList::Valid, reader.LoadNextRecord(digest, path));
    EXPECT_EQ("/last", path);
    EXPECT_EQ(ChecksumList::End, reader.LoadNextRecord(digest, path));
}

TEST_F(DiagnosticScreens, Md5OfFilesAndOfWhatIsNoFile)
{
    const std::string folder = MachinePath("/root/");
    WriteFile(folder + "empty", "");
    WriteFile(folder + "abc", "abc");
    // MD5 works on blocks of 64 bytes. This file has 312 whole blocks and 32 bytes more, so it
    // covers both the running sum and the padding of a part block.
    WriteFile(folder + "long", std::string(20000, 'a'));
    ASSERT_EQ(0, mkfifo((folder + "fifo").c_str(), 0600));
    const struct {
        std::string path;
        const char* digest;
    } cases[] = {{folder + "empty", "d41d8cd98f00b204e9800998ecf8427e"},
        {folder + "abc", "900150983cd24fb0d6963f7d28e17f72"}, {folder + "long", "9bb57f821953f3c232116e38badc8e96"},
        {folder + "missing", ""}, {folder + "fifo", ""}, {folder, ""}};
    // An empty string means that no digest could be made. It differs from the digest of an empty
    // file, so a missing file cannot pass for an empty one.
    for (const auto& c : cases) EXPECT_STREQ(c.digest, CalculateFileMD5(c.path.c_str())) << c.path;
}

// Adds a small set of files to check: "a" holds "abc" and "b" is empty, so their digests are
// known. The list has to be written before the screen is made, as a screen that finds no list
// exits on opening.
class ChecksumRuns : public DiagnosticScreens {
protected:
    void SetUp() override
    {
        DiagnosticScreens::SetUp();
        // The list names machine paths.
        folder = "/root/files/";
        ASSERT_TRUE(MakeFolders(MachinePath(folder)));
        WriteFile(MachinePath(folder + "a"), "abc");
        WriteFile(MachinePath(folder + "b"), "");
    }
    void WriteList(const std::string& text) { WriteFile(MachinePath("/root/checksum"), text); }
    // The yes/no message box: yes at (10, 10), no at (60, 10).
    void WriteQuestion()
    {
        WriteLayout("../backroom/util/", "utility.messagebox.yesno.layout",
            "TEXT: \"CTRLID=9400\" \"TEXT=|\" \"WIDTH=100\" \"HEIGHT=20\" \"Y=100\"\n"
            "ACTIVEAREA: \"CTRLID=9501\" \"WIDTH=40\" \"HEIGHT=40\"\n"
            "ACTIVEAREA: \"CTRLID=9502\" \"X=50\" \"WIDTH=40\" \"HEIGHT=40\"\n");
    }
    // A list line that is right for a file holding "abc". With the name of another file it makes a
    // fault.
    std::string Good(const char* name) const { return "900150983cd24fb0d6963f7d28e17f72  " + folder + name + "\n"; }
    std::string folder;
};

TEST_F(ChecksumRuns, WithoutQuestionsTheTestRunsToTheEndAndCountsEachFault)
{
    const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
    const std::string empty = "d41d8cd98f00b204e9800998ecf8427e";
    // In the first case just the missing file is a fault. The second shows that digests are
    // compared with regard to case. In the last, a device, a FIFO and a folder are faults although
    // the digest given is that of empty content, so none of them is read as an empty file.
    const struct {
        std::string list;
        int errors;
        int done;
    } cases[] = {
        {abc + "  " + folder + "a\n" + abc + "  " + folder + "gone\n" + empty + " *" + folder + "b\n", 1, 3},
        {"900150983CD24FB0D6963F7D28E17F72  " + folder + "a\n", 1, 1},
        {abc + " *" + folder + "a\n" + abc + "  " + folder + "a\n", 0, 2},
        {empty + "  /dev/null\n" + empty + "  " + folder + "fifo\n" + empty + "  " + folder + "\n", 3, 3},
    };
    ASSERT_EQ(0, mkfifo(MachinePath(folder + "fifo").c_str(), 0600));
    for (const auto& c : cases) {
        WriteList(c.list);
        OpenedMenu<DGM_CheckSumTest> test(&KGlob, nullptr);
        ASSERT_FALSE(test.IsExiting());
        // Touching 3402 turns the questions off, so a fault is counted and the test goes on
        // without a message box to answer.
        test.ProcessCommand(LAYER_SCREEN, 3402, CMD_CLICK_LEFT);
        RunFor(test, 10);
        EXPECT_EQ(c.errors, test.ErrorsFound()) << c.list;
        EXPECT_EQ(c.done, test.RecordsDone()) << c.list;
        EXPECT_TRUE(test.IsFinished()) << c.list;
        EXPECT_EQ(100, test.BarFrame()) << c.list;
    }
    // The bar is static and is still set after the screens of the loop are gone. Its 101 frames
    // stand for 0 to 100 percent.
    ASSERT_NE(nullptr, DGM_CheckSumTest::ProgressBar);
    EXPECT_EQ(101, KGlob.World->AnimationFrames(DGM_CheckSumTest::ProgressBar)) << "the bar's whole chain";
}

TEST_F(ChecksumRuns, AnsweringNoStopsTheTestAtThatRecord)
{
    WriteQuestion();
    WriteList(Good("a") + "900150983cd24fb0d6963f7d28e17f72  " + folder + "gone\n" + Good("a"));
    OpenedMenu<DGM_CheckSumTest> test(&KGlob, nullptr);
    // Frame 0 is the test's own; the question's frames follow: "no".
    RunFor(test, 20, {{-50, -50}, {60, 10}});
    // The record that raised the question counts as done and as a fault. The third is not reached,
    // so the bar stays at 2 of 3, or 66.7 percent rounded to 67.
    EXPECT_EQ(1, test.ErrorsFound());
    EXPECT_EQ(2, test.RecordsDone());
    EXPECT_TRUE(test.IsFinished());
    EXPECT_EQ(67, test.BarFrame());
}

TEST_F(ChecksumRuns, WithoutAListTheScreenGoesBack)
{
    std::remove(MachinePath("/root/checksum").c_str());
    OpenedMenu<DGM_CheckSumTest> test(&KGlob, nullptr);
    // The screen gives up while it opens, so the exit is already set before any Run().
    EXPECT_TRUE(test.IsExiting());
    EXPECT_EQ(MENU_MAIN, test.GetNextMenu());
}

// The clock is rounded to the nearest whole number. Text that is no number, a negative value and
// one far beyond the range of an int all give 0, so the line stays well formed.
TEST_F(DiagnosticScreens, ProcessorLineRoundsTheClockAndTakesNoGarbage)
{
    const struct {
        const char* mhz;
        const char* line;
    } cases[] = {{"733.33", "Vendor Model 733 MHz"}, {"733.5", "Vendor Model 734 MHz"}, {"", "Vendor Model 0 MHz"},
        {"fast", "Vendor Model 0 MHz"}, {"1e300", "Vendor Model 0 MHz"}, {"-5", "Vendor Model 0 MHz"}};
    for (const auto& c : cases) {
        char out[64];
        DGM_SystemInfo::FormatProcessor("Vendor", "Model", c.mhz, out, sizeof out);
        EXPECT_STREQ(c.line, out) << c.mhz;
    }
}

// Runs the I/O test on the global input bytes and, where a test makes one, on the simulated board.
// Both are global, so they are reset before and after each test.
class IOTestRuns : public DiagnosticScreens {
protected:
    void SetUp() override
    {
        DiagnosticScreens::SetUp();
        MakeFolders(MachinePath(machine::kConfigFolder));
        WriteFile(MachinePath(machine::kFactoryConfigFile), "[factory]\ncoin_lockout = 40\n");
        // The settings were read before this file was written, so they are loaded again for the
        // lockout limit of 40 to apply.
        ReloadFactoryConfig();
        for (int i = 0; i < 10; ++i) IO[i] = 0;
        std::remove(CabLog().c_str());
    }
    void TearDown() override
    {
        // The board made by a test belongs to KGlob and is freed here. The pointer is cleared so
        // that nothing reaches the freed board afterwards, and deleting null is harmless for tests
        // without one.
        delete KGlob.IOBoard;
        KGlob.IOBoard = nullptr;
        for (int i = 0; i < 10; ++i) IO[i] = 0;
        DiagnosticScreens::TearDown();
    }
    static std::string CabLog() { return MachinePath("/var/config/cabkit.log"); }
    static Image* Picture(const Layout& screen, int id)
    {
        return dynamic_cast<Image*>(screen.GetItem(LAYER_SCREEN, id)->control);
    }
    // The image an item refers to at the moment. Comparing its address with that of a Picture()
    // tells which of the pictures is shown, so no pixels are needed. The id must name an ImageRef.
    static Image* Shown(const Layout& screen, int id)
    {
        return dynamic_cast<ImageRef*>(screen.GetItem(LAYER_SCREEN, id)->control)->GetImage();
    }
};

// Input 3 pressed and released twice, DIP switch 1 of bank 2 closed.
void PressInputThreeTwice(size_t frame)
{
    // One value for each frame. Bit 0x04 is set in frames 1 and 2 and again in frame 5, so the
    // press held over two frames must count once and the total is two.
    const unsigned char byte2[] = {0, 0x04, 0x04, 0, 0, 0x04, 0, 0};
    if (frame < sizeof byte2) IO[2] = byte2[frame];
    // The top bit is switch 1. It changes in a frame where input 3 is already off, so its sound
    // comes from the switch alone.
    if (frame == 6) IO[9] = 0x80;
}

TEST_F(IOTestRuns, PressesAreCountedAndSoundedAndSwitchesShown)
{
    OpenedMenu<DGM_IOTest> test(&KGlob, nullptr);
    // Opening the screen turns coin acceptance off, and the lockout test below checks that leaving
    // turns it on again.
    EXPECT_EQ(0, CoinEnable.load());
    gEachFrameToo = PressInputThreeTwice;
    // Twelve frames go past the eight scripted ones, so the last release and the switch are drawn
    // before the screen leaves.
    RunFor(test, 12);
    EXPECT_EQ(2u, test.InputCount(2));
    for (int k : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(0u, test.InputCount(k)) << k;
    // Two presses and one switch: the releases are silent.
    EXPECT_EQ(3, Count(SoundLog(), "select")) << SoundLog();
    EXPECT_EQ(Picture(test, 4002), Shown(test, 4260)) << "switch 1 of bank 2 closed";
    EXPECT_EQ(Picture(test, 4001), Shown(test, 4262));
    EXPECT_EQ(Picture(test, 4001), Shown(test, 4210));
    EXPECT_EQ(Picture(test, 4005), Shown(test, 4102 + 20)) << "input 3 released at the end";
}

// Coins put in while the I/O test runs, on a board whose heartbeat runs:
// the screen leaves once both coin switches were counted and are back off,
// or when the time is up.
const DGM_IOTest* gCoinTest = nullptr;
// Ends the wait when a coin is never counted, so the test fails on its counts and does not hang.
// The steady clock is not moved by changes to the time of day.
std::chrono::steady_clock::time_point gCoinDeadline;
void LeaveOnceBothCoinsCounted(size_t)
{
    // Waiting for both inputs to be off again lets the pulses run out before the screen closes, so
    // no half-seen coin is left for the code that normally credits it.
    const bool counted = gCoinTest->InputCount(2) >= 1 && gCoinTest->InputCount(6) >= 1 && IO[2] == 0 && IO[1] == 0;
    if (counted || std::chrono::steady_clock::now() > gCoinDeadline) gLeaveAt = 0;
}

TEST_F(IOTestRuns, ACoinSeenDuringTheTestIsCountedOnItsInputAndNeverCredited)
{
    KGlob.IOBoard = new USBIO;
    // Both channels take a coin for a credit, so a credit would show.
    for (int c : {0, 4}) {
        NVRAMData.ChannelCoins[c] = 1;
        NVRAMData.ChannelCredits[c] = 1;
        NVRAMData.ChannelMeterPulses[c] = 1;
    }
    NVRAMData.Credits = 0;
    CoinsBuffered = 0;
    io_setup_heartbeat();
    struct Heartbeat {
        // The destructor stops the heartbeat even when an ASSERT returns early. It has to run
        // before TearDown frees the board, which the heartbeat may still be using.
        ~Heartbeat() { io_remove_heartbeat(); }
    } stop;
    {
        OpenedMenu<DGM_IOTest> test(&KGlob, nullptr);
        // A FIFO opened this way fails at once when nobody reads it, where a blocking open would
        // wait. A valid descriptor therefore means that the board is listening.
        const int fifo = open(MachinePath("/var/config/cabkit.ctl").c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fifo, 0);
        const char lines[] = "coin 0\ncoin 4\n";
        // The closing NUL of the array is left out, so the board gets two complete lines and
        // nothing else.
        ASSERT_EQ(static_cast<ssize_t>(sizeof lines - 1), write(fifo, lines, sizeof lines - 1));
        close(fifo);
        gCoinTest = &test;
        gCoinDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        gEachFrameToo = LeaveOnceBothCoinsCounted;
        // The largest size_t is a frame number the run does not reach, so it ends when the hook
        // sets gLeaveAt to 0.
        RunFor(test, static_cast<size_t>(-1));
        gEachFrameToo = nullptr;
        // Cleared while the screen still exists, as the pointer would dangle after this block.
        gCoinTest = nullptr;
        EXPECT_EQ(1u, test.InputCount(2)) << "input 3, the switch of coin channel 0";
        EXPECT_EQ(1u, test.InputCount(6)) << "input 7, the switch of coin channel 4";
        EXPECT_EQ(0u, test.InputCount(0));
    }
    // Checked after the screen has closed but with the heartbeat still running, so a coin merely
    // put off until then would show here as well.
    EXPECT_EQ(0, NVRAMData.Credits);
    EXPECT_EQ(0, CoinsBuffered.load());
}

TEST_F(IOTestRuns, LockoutsAndMeterGoToTheBoardAndBackToTheCreditsOnLeaving)
{
    const struct {
        int credits;
        // The lockouts expected after leaving, with the limit at 40: 40 credits set both bits, 37
        // and 36 leave just the bit of value 2, and 35 clears both.
        const char* last;
    } cases[] = {{40, "lockout mask 3"}, {37, "lockout mask 2"}, {36, "lockout mask 2"}, {35, "lockout mask 0"}};
    for (const auto& c : cases) {
        delete KGlob.IOBoard;
        KGlob.IOBoard = new USBIO;
        NVRAMData.Credits = static_cast<uint16_t>(c.credits);
        // The log starts empty for each case, so the last line looked at below was written by this
        // one.
        std::remove(CabLog().c_str());
        {
            OpenedMenu<DGM_IOTest> test(&KGlob, nullptr);
            // The flag stands while the screen has the lockouts in hand. The end of this block
            // destroys the screen, which clears the flag and sets the lockouts by the credits
            // again.
            EXPECT_EQ(1, TestLockout.load());
            test.ProcessCommand(LAYER_SCREEN, 4300, CMD_CLICK_LEFT);
            EXPECT_EQ(1, test.IsLockedOut());
            EXPECT_EQ(Picture(test, 4006), Shown(test, 4302));
            test.ProcessCommand(LAYER_SCREEN, 4300, CMD_CLICK_LEFT);
            EXPECT_EQ(0, test.IsLockedOut());
            EXPECT_EQ(Picture(test, 4005), Shown(test, 4302));
            test.ProcessCommand(LAYER_SCREEN, 4301, CMD_CLICK_LEFT);
        }
        EXPECT_EQ(0, TestLockout.load());
        EXPECT_EQ(1, CoinEnable.load());
        const std::string log = testsupport::ReadText(CabLog());
        EXPECT_NE(std::string::npos, log.find("lockout mask 3\nlockout mask 0\n")) << log;
        EXPECT_NE(std::string::npos, log.find("meter 1 +1\nmeter 2 +1\n")) << log;
        // With 35 credits the mask is 0, which the second touch had already sent. No new line is
        // required at the end, so the meter lines may be the last.
        if (c.credits != 35) {
            // The text must be the last line of the log: its start lies its own length, plus one
            // for the line feed, before the end.
            EXPECT_EQ(log.size() - std::strlen(c.last) - 1, log.rfind(c.last)) << c.credits << "\n" << log;
        }
    }
}

TEST_F(IOTestRuns, WithoutABoardOrWithItsWordHeldNothingIsWritten)
{
    {
        OpenedMenu<DGM_IOTest> test(&KGlob, nullptr);
        test.ProcessCommand(LAYER_SCREEN, 4300, CMD_CLICK_LEFT);
        test.ProcessCommand(LAYER_SCREEN, 4301, CMD_CLICK_LEFT);
    }
    EXPECT_FALSE(testsupport::Exists(CabLog()));
    KGlob.IOBoard = new USBIO;
    // Marks the board's word as held by someone else, so the screen finds the board busy for as
    // long as it is open.
    In_USB_IO = -1;
    {
        OpenedMenu<DGM_IOTest> test(&KGlob, nullptr);
        test.ProcessCommand(LAYER_SCREEN, 4301, CMD_CLICK_LEFT);
    }
    // Given back after the screen's destructor has run, so that leaving is tested on a busy board
    // too. The word is global and would otherwise block the tests that follow.
    In_USB_IO = 0;
    EXPECT_EQ(std::string::npos, testsupport::ReadText(CabLog()).find("meter")) << "a busy board is not written";
    EXPECT_EQ(0, TestLockout.load()) << "the lockouts are handed back even so";
}

TEST_F(DiagnosticScreens, VideoTestTakesNineTouches)
{
    OpenedMenu<DGM_VideoTest> video(&KGlob, nullptr);
    UseScriptedTouches(true);
    // The screen's own frame samples the first entry; nine touches follow.
    gScript.assign(10, {100, 100});
    // A place outside the screen, so the first sample brings no touch and the first pattern stays
    // up.
    gScript[0] = {-50, -50};
    gFrame = 0;
    KGlob.Mouse.LastButtons = 0;
    // Run() is called directly and not through RunFor: the ninth touch has to end the test by
    // itself, without being told to leave.
    video.Run();
    // Samples are numbered from 0. The ninth touch comes at sample 18, so 19 have been taken when
    // Run() returns.
    const size_t samples = gFrame;
    UseScriptedTouches(false);
    EXPECT_TRUE(video.IsExiting());
    EXPECT_EQ(MENU_MAIN, video.GetNextMenu());
    // Touch i comes at sample 2i: the ninth wait ends on the tenth entry.
    EXPECT_EQ(19u, samples);
}

} // namespace
