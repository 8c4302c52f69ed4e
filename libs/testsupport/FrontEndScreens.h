// The front end's full-screen backdrops as a test finds them in screenshots,
// and the answer to the first-start touch calibration, for tests that run
// the real program under Xvfb.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PicturePixels.h"
#include "ScreenTest.h"

namespace testsupport {

// A full-screen picture sampled at places no sprite of its screen covers.
struct Backdrop {
    std::vector<std::pair<int, int>> points;
    std::vector<uint16_t> values;

    // False when the picture could not be read.
    bool Load(const std::string& path, std::vector<std::pair<int, int>> at)
    {
        points = std::move(at);
        values.clear();
        for (auto& p : points) values.push_back(PicturePixel565(path, p.first, p.second));
        for (uint16_t v : values)
            if (v == 0) return false;
        return !points.empty();
    }
    bool Shown(const Screenshot& s) const
    {
        for (size_t i = 0; i < points.size(); ++i)
            if (!Near565(s.Pixel565(points[i].first, points[i].second), values[i])) return false;
        return !points.empty();
    }
};

// The calibration's and the main menu's backdrops of a machine laid out by
// tools/make-machine under root.
inline bool LoadCalibrationBackdrop(Backdrop& b, const std::string& root)
{
    return b.Load(root + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", {{320, 470}, {10, 200}, {630, 300}});
}
inline bool LoadMainMenuBackdrop(Backdrop& b, const std::string& root)
{
    return b.Load(root + "/usr/local/share/orvel/menugraphics/main/mainbkg.pcx", {{20, 300}, {620, 300}, {40, 420}});
}

// Answers the calibration standing on the screen: a long press on each of
// the two targets, then the exit corner of the test screen. In the window
// modes the pointer is the touch, so the stored calibration is 1, 0, 1, 0.
inline bool AnswerCalibration(const XServer& x)
{
    SleepMs(500);
    if (!Press(x, 80, 420, 800)) return false;
    SleepMs(400);
    if (!Press(x, 560, 60, 800)) return false;
    SleepMs(600);
    return Press(x, 600, 30, 200);
}

}  // namespace testsupport
