// The calibration of touch screens read as the X pointer, kept in
// /var/config/touch.dat as four text lines: slope x, offset x, slope y,
// offset y.
#include <allegro.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "MachinePaths.h"
#include "MachineRoot.h"
#include "TouchInput.h"

namespace {

// The values of the cabinet the machine was built around; used when the
// screen was never calibrated.
constexpr float kBuiltIn[4] = {0.986364f, 3.363632f, 0.91875f, 23.500002f};

constexpr size_t kLineChars = 19;

// The part of the image that counts for line n: its first 19 characters.
// A longer line is one value; its tail must not become the next value.
std::string Line(const char* text, size_t length, int n, bool* present)
{
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        const void* nl = std::memchr(text + pos, '\n', length - pos);
        if (!nl) {
            *present = false;
            return std::string();
        }
        pos = static_cast<size_t>(static_cast<const char*>(nl) - text) + 1;
    }
    if (pos >= length) {
        *present = false;
        return std::string();
    }
    *present = true;
    size_t end = pos;
    while (end < length && text[end] != '\n' && end - pos < kLineChars) ++end;
    return std::string(text + pos, end - pos);
}

} // namespace

float touch_calib_slope_x = kBuiltIn[0];
float touch_calib_bx = kBuiltIn[1];
float touch_calib_slope_y = kBuiltIn[2];
float touch_calib_by = kBuiltIn[3];

bool ParseTouchCalibration(const char* text, size_t length, float values[4])
{
    static const char* const kNames[4] = {"slope x", "offset x", "slope y", "offset y"};
    bool clean = true;
    for (int i = 0; i < 4; ++i) {
        bool present = false;
        const std::string line = Line(text, length, i, &present);
        if (!present) {
            printf("Touch screen calibration: %s is missing, using %g\n", kNames[i], kBuiltIn[i]);
            values[i] = kBuiltIn[i];
            clean = false;
            continue;
        }
        // A NUL inside the line ends it, as it would for the C library.
        float v = static_cast<float>(atof(line.c_str()));
        if (!std::isfinite(v)) {
            printf("Touch screen calibration: %s is not a usable number, using %g\n", kNames[i], kBuiltIn[i]);
            v = kBuiltIn[i];
            clean = false;
        }
        if ((i == 0 || i == 2) && v == 0.0f) v = 1.0f;
        values[i] = v;
    }
    return clean;
}

void Read_Touch_Calib_File()
{
    const std::string path = MachinePath(machine::kTouchCalibrationFile);
    float values[4] = {kBuiltIn[0], kBuiltIn[1], kBuiltIn[2], kBuiltIn[3]};
    FILE* f = fopen(path.c_str(), "r");
    if (f) {
        // Four short lines; anything past a few kilobytes is not a
        // calibration file and is left unread.
        char image[4096];
        const size_t n = fread(image, 1, sizeof image, f);
        fclose(f);
        ParseTouchCalibration(image, n, values);
    } else {
        printf("Touch screen calibration file %s does not exist\n", path.c_str());
        printf("Using reasonble defaults\n");
    }
    fflush(stdout);
    SetTouchCalibration(values);
    old_mouse_x = (screen ? SCREEN_W : 0) + 100;
    our_mouse_x = our_mouse_y = 200;
}
