// The touch calibration's arithmetic and its file, offline.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Calibration.h"
#include "Graphics.h"
#include "MachineRoot.h"
#include "OfflineRoot.h"
#include "TouchInput.h"
#include "TestFiles.h"

namespace {

using testsupport::ReadText;

// Counts the entries whose names do not start with a dot, which leaves out "." and "..".
// Subfolders count like files. A folder that cannot be opened gives 0, the same answer as an empty
// one.
int FilesIn(const std::string& folder)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Sets up the offline root that MachinePath points into for the whole run. The config folder is
// made here because the writer does not make a missing one, as
// AFolderThatIsNotThereLeavesNothingBehind shows.
class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        offline.reset(new testsupport::OfflineRoot("korba-calibration"));
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    }
    void TearDown() override { offline.reset(); }
    std::unique_ptr<testsupport::OfflineRoot> offline;
};

// The initializer runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

struct EloCase {
    const char* what;
    int raX, raY, rbX, rbY; // raw at target A (80, h-60) and B (w-80, 60)
    int width, height;
    TouchCalibration expected;
};

TEST(EloCalibration, SlopesAndOffsetsFromTwoTargets)
{
    // For "raw controller units" the x slope is (3500 - 500) / 480 = 6.25, cut to 6. The
    // displacements are then 500 - 6 * 80 = 20 and 3500 - 6 * 560 = 140, and their mean of 80 is
    // the offset. In y, 3300 / 360 gives 9, and the mean of -80 and -140 is -110.
    const EloCase cases[] = {
        {"pointer in screen pixels, touched exactly", 80, 420, 560, 60, 640, 480, {1, 0, 1, 0}},
        // Slopes come out 1 (480/480, 360/360), offsets the mean displacement.
        {"pointer in screen pixels, touched off centre", 84, 423, 566, 61, 640, 480, {1, 5, 1, 2}},
        {"mean displacement truncated toward zero", 79, 419, 560, 60, 640, 480, {1, 0, 1, 0}},
        {"negative mean displacement", 70, 410, 550, 51, 640, 480, {1, -10, 1, -9}},
        // A quotient below one is 0 and becomes 1.
        {"touches closer than the targets", 200, 300, 400, 200, 640, 480, {1, -20, 1, 10}},
        // The usual raw touch range: several units per pixel.
        {"raw controller units", 500, 3700, 3500, 400, 640, 480, {6, 80, 9, -110}},
        // Slopes truncate toward zero, also when negative (mirrored axes).
        {"mirrored axes", 3500, 400, 500, 3700, 640, 480, {-6, 3920, -9, 4210}},
        // A screen no larger than the two insets puts target B at (600, 60) and
        // target A at (80, 400), so nothing divides by zero.
        {"degenerate width and height", 80, 400, 600, 60, 160, 120, {1, 0, 1, 0}},
    };
    for (const EloCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TouchCalibration got = EloCalibrationFromTargets(c.raX, c.raY, c.rbX, c.rbY, c.width, c.height);
        EXPECT_EQ(c.expected.SlopeX, got.SlopeX);
        EXPECT_EQ(c.expected.OffsetX, got.OffsetX);
        EXPECT_EQ(c.expected.SlopeY, got.SlopeY);
        EXPECT_EQ(c.expected.OffsetY, got.OffsetY);
        // The correction divides by the slope, so zero must not come out for any pair of touches.
        EXPECT_NE(0, got.SlopeX);
        EXPECT_NE(0, got.SlopeY);
    }
}

TEST(EloCalibration, TheCorrectionMapsTheTargetsBackOntoThemselves)
{
    // Raw = 5 * screen + 300 in x, 7 * screen + 150 in y.
    const TouchCalibration c
        = EloCalibrationFromTargets(5 * 80 + 300, 7 * 420 + 150, 5 * 560 + 300, 7 * 60 + 150, 640, 480);
    // Slope and offset come back exactly: (3100 - 700) / 480 = 5 and 700 - 5 * 80 = 300, so target
    // A is (700 - 300) / 5 = 80.
    EXPECT_EQ(80, (5 * 80 + 300 - c.OffsetX) / c.SlopeX);
    EXPECT_EQ(560, (5 * 560 + 300 - c.OffsetX) / c.SlopeX);
    EXPECT_EQ(60, (7 * 60 + 150 - c.OffsetY) / c.SlopeY);
    EXPECT_EQ(420, (7 * 420 + 150 - c.OffsetY) / c.SlopeY);
}

struct FileCase {
    TouchCalibration c;
    const char* text;
};

TEST(TouchCalibrationFile, AlwaysFourIntegerLinesTheDriverReads)
{
    const FileCase cases[] = {
        {{1, 0, 1, 0}, "1\n0\n1\n0\n"},
        {{6, 20, 9, -144}, "6\n20\n9\n-144\n"},
        {{-6, 3980, -9, 4210}, "-6\n3980\n-9\n4210\n"},
        {{INT_MAX, INT_MIN, 1, -1}, "2147483647\n-2147483648\n1\n-1\n"},
    };
    // The writer's default path when it is called without one.
    const std::string path = MachinePath("/var/config/touch.dat");
    for (const FileCase& fc : cases) {
        SCOPED_TRACE(fc.text);
        ASSERT_TRUE(WriteTouchCalibration(fc.c));
        const std::string text = ReadText(path);
        // The text comparison is the exact one. INT_MAX has no exact float, so the checks on the
        // parsed values round both sides alike.
        EXPECT_EQ(fc.text, text);
        float values[4];
        EXPECT_TRUE(ParseTouchCalibration(text.data(), text.size(), values));
        EXPECT_FLOAT_EQ(static_cast<float>(fc.c.SlopeX), values[0]);
        EXPECT_FLOAT_EQ(static_cast<float>(fc.c.OffsetX), values[1]);
        EXPECT_FLOAT_EQ(static_cast<float>(fc.c.SlopeY), values[2]);
        EXPECT_FLOAT_EQ(static_cast<float>(fc.c.OffsetY), values[3]);
    }
}

TEST(TouchCalibrationFile, ReplacesALongerOldFileWholeAndLeavesNoTemporary)
{
    const std::string folder = MachinePath("/var/config/replace");
    ASSERT_TRUE(MakeFolders(folder));
    const std::string path = folder + "/touch.dat";
    // The old text is longer than the new, so overwriting it in place without cutting it would
    // leave a tail behind the four lines.
    std::ofstream(path) << "123456789\n-123456789\n987654321\n-987654321\nleftover text of an old file\n";
    ASSERT_TRUE(WriteTouchCalibration({2, -3, 4, -5}, path));
    EXPECT_EQ("2\n-3\n4\n-5\n", ReadText(path));
    // Only touch.dat may remain. A temporary left beside it under a visible name would make this
    // 2.
    EXPECT_EQ(1, FilesIn(folder));
}

TEST(TouchCalibrationFile, AFolderThatIsNotThereLeavesNothingBehind)
{
    const std::string folder = MachinePath("/var/config/missing");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WriteTouchCalibration({1, 0, 1, 0}, folder + "/touch.dat"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Cannot write the touch calibration"));
    // The writer must not have made the folder itself.
    struct stat st;
    EXPECT_NE(0, stat(folder.c_str(), &st));
}

TEST(TouchCalibrationFile, TheOldFileStaysWhenTheNewOneCannotTakeItsPlace)
{
    // A folder in the file's place: the rename fails, the temporary goes.
    const std::string folder = MachinePath("/var/config/blocked");
    // Making "inside" turns touch.dat into a folder that is not empty, which a rename of a plain
    // file cannot replace.
    ASSERT_TRUE(MakeFolders(folder + "/touch.dat/inside"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(WriteTouchCalibration({1, 0, 1, 0}, folder + "/touch.dat"));
    testing::internal::GetCapturedStdout();
    // The one entry is the touch.dat folder itself, and the next check finds "inside" still in it.
    EXPECT_EQ(1, FilesIn(folder));
    EXPECT_EQ(1, FilesIn(folder + "/touch.dat"));
}

TEST(TouchCalibrationFile, StaysDueUntilAWholeFileIsWritten)
{
    // A power cut during the first-start calibration must not leave the
    // machine on the built-in values: until touch.dat holds four values the
    // calibration is asked for at every start.
    const std::string path = MachinePath("/var/config/touch.dat");
    struct Case {
        const char* what;
        const char* text; // null: no file
        int controller;
        bool due;
    } cases[] = {
        {"never written", nullptr, 0, true},
        {"empty", "", 0, true},
        {"cut short", "1\n0\n", 0, true},
        {"whole", "1\n0\n1\n0\n", 0, false},
        {"MicroTouch calibrates itself", nullptr, 1, false},
    };
    const int type = TouchScreenType;
    for (const Case& c : cases) {
        // Each case starts without a file, so the null cases do not see the text of the case
        // before.
        std::remove(path.c_str());
        if (c.text) std::ofstream(path) << c.text;
        TouchScreenType = c.controller;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.due, TouchCalibrationDue()) << c.what;
        testing::internal::GetCapturedStdout();
    }
    // The controller type is a global shared with the other tests, so it is put back before the
    // writer's own output is checked.
    TouchScreenType = type;
    ASSERT_TRUE(WriteTouchCalibration({1, 0, 1, 0}));
    EXPECT_FALSE(TouchCalibrationDue());
    std::remove(path.c_str());
}

} // namespace
