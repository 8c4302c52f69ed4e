/*
 * Checks how the four text numbers in var/config/touch.dat become the touch calibration, slope
 * then offset for x and the same for y. The parameterised cases write a file, run the reader and
 * compare the globals it sets; the plain tests take a missing file and slopes that overflow the
 * screen. Every test goes through Reset first, because the calibration sits in globals shared by
 * the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "InputTestEnv.h"
#include "TouchInput.h"

using namespace input_test;

namespace {

struct CalibCase {
    const char* what;
    std::string file;
    float values[4];
};

const float kBuiltIn[4] = {0.986364f, 3.363632f, 0.91875f, 23.500002f};

class CalibrationFiles : public ::testing::TestWithParam<CalibCase> {
protected:
    void SetUp() override { Reset(); }
    // A file left behind would be found by the missing-file test, which needs this path to be
    // absent.
    void TearDown() override { unlink((Root() + "/var/config/touch.dat").c_str()); }
};

} // namespace

TEST_P(CalibrationFiles, ReadAsFourNumbers)
{
    const CalibCase& c = GetParam();
    ASSERT_EQ(system(("mkdir -p '" + Root() + "/var/config'").c_str()), 0);
    WriteText(Root() + "/var/config/touch.dat", c.file);
    testing::internal::CaptureStdout();
    Read_Touch_Calib_File();
    testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(touch_calib_slope_x, c.values[0]) << c.what;
    EXPECT_FLOAT_EQ(touch_calib_bx, c.values[1]) << c.what;
    EXPECT_FLOAT_EQ(touch_calib_slope_y, c.values[2]) << c.what;
    EXPECT_FLOAT_EQ(touch_calib_by, c.values[3]) << c.what;
}

// The 19-character case also shows that a long line is used up whole: were its tail "99999" read
// as the next number, the x offset would not be 2. The text -1e999 overflows to minus infinity, so
// it falls back like "inf".
INSTANTIATE_TEST_SUITE_P(Touch, CalibrationFiles,
    ::testing::Values(CalibCase{"four numbers", "1.5\n-2.25\n0.75\n12\n", {1.5f, -2.25f, 0.75f, 12.0f}},
        CalibCase{"slopes of 0 and text become 1", "0\n3\nabc\n4\n", {1.0f, 3.0f, 1.0f, 4.0f}},
        CalibCase{"only the first 19 characters of a line count", "1.2345678901234567899999\n2\n3\n4\n",
            {1.2345678901234567f, 2.0f, 3.0f, 4.0f}},
        CalibCase{"a missing line takes the built-in value", "2\n5\n", {2.0f, 5.0f, kBuiltIn[2], kBuiltIn[3]}},
        CalibCase{"not-a-number and infinity take the built-in values", "nan\ninf\n2\n-1e999\n",
            {kBuiltIn[0], kBuiltIn[1], 2.0f, kBuiltIn[3]}},
        CalibCase{"CR LF lines", "2\r\n1\r\n3\r\n4\r\n", {2.0f, 1.0f, 3.0f, 4.0f}}));

TEST(Calibration, MissingFileReportsAndUsesTheBuiltInValues)
{
    Reset();
    testing::internal::CaptureStdout();
    Read_Touch_Calib_File();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string path = Root() + "/var/config/touch.dat";
    EXPECT_NE(out.find("Touch screen calibration file " + path + " does not exist\nUsing reasonble defaults\n"),
        std::string::npos)
        << out;
    // Bits are compared because EXPECT_FLOAT_EQ allows 4 units in the last place: 23.5 is
    // 0x41BC0000, one step from the value expected here, and would pass.
    uint32_t bits;
    memcpy(&bits, &touch_calib_slope_x, 4);
    EXPECT_EQ(bits, 0x3F7C825Au);
    memcpy(&bits, &touch_calib_bx, 4);
    EXPECT_EQ(bits, 0x405745BFu);
    memcpy(&bits, &touch_calib_slope_y, 4);
    EXPECT_EQ(bits, 0x3F6B3333u);
    memcpy(&bits, &touch_calib_by, 4);
    EXPECT_EQ(bits, 0x41BC0001u);
    // No display here: an empty read right after reports x = 100.
    int x, y, b;
    GetTouchCoord(&x, &y, &b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(our_mouse_x, 100);
}

TEST(Calibration, HugeCalibratedValuesStayOnTheScreen)
{
    Reset();
    // Dividing 300 by these slopes gives about 3e32 and -3e32, far outside an int, so the queued
    // point has to land on the screen's limits, 640 and 0.
    const float tiny[4] = {1e-30f, 0.0f, -1e-30f, 0.0f};
    SetTouchCalibration(tiny);
    MouseReport(300, 300, 1);
    MouseEventType e{};
    ASSERT_EQ(QueGetEvent(&e), 1);
    EXPECT_EQ(e.X, 640);
    EXPECT_EQ(e.Y, 0);
}
