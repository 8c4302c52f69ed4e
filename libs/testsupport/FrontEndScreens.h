// The front end's full-screen backdrops as a test finds them in screenshots,
// and the answer to the first-start touch calibration, for tests that run
// the real program under Xvfb.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MachinePaths.h"
#include "PicturePixels.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "WaitFor.h"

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

// Screen points that must show given points of installed pictures.
struct PicturePoints {
    std::vector<std::pair<int, int>> screen;
    std::vector<uint16_t> values;

    // The picture's pixel (px, py) is expected at screen (sx, sy).
    void Add(const std::string& picture, int px, int py, int sx, int sy)
    {
        screen.push_back({sx, sy});
        values.push_back(PicturePixel565(picture, px, py));
    }
    bool Shown(const Screenshot& s) const
    {
        for (size_t i = 0; i < screen.size(); ++i)
            if (!Near565(s.Pixel565(screen[i].first, screen[i].second), values[i])) return false;
        return !screen.empty();
    }
    // Which points differ, for a failure message.
    std::string Differences(const Screenshot& s) const
    {
        std::string out;
        char line[96];
        for (size_t i = 0; i < screen.size(); ++i) {
            const uint16_t got = s.Pixel565(screen[i].first, screen[i].second);
            if (Near565(got, values[i])) continue;
            std::snprintf(line, sizeof line, "at %d,%d: 0x%04x, picture 0x%04x\n", screen[i].first, screen[i].second,
                got, values[i]);
            out += line;
        }
        return out;
    }
};

// The calibration's and the main menu's backdrops of a machine laid out by
// tools/make-machine under root.
inline bool LoadCalibrationBackdrop(Backdrop& b, const std::string& root)
{
    return b.Load(root + machine::kCalibrationArtFolder + "touchbkg.pcx", {{320, 470}, {10, 200}, {630, 300}});
}
inline bool LoadMainMenuBackdrop(Backdrop& b, const std::string& root)
{
    return b.Load(root + machine::kMenuGraphicsFolder + "main/mainbkg.pcx", {{20, 300}, {620, 300}, {40, 420}});
}

// How long a touch is pressed again while the program says nothing took
// it: only a safety net, far past what a loaded host needs to read a press.
constexpr int kTouchSafetyNetMs = 120000;

// Presses (x, y) for ms, and again while the report says no take by `by`
// since the first press: a press the program's frames did not read is lost,
// and only its word says whether one was read. Each press waits several
// seconds for that word first, so a slow frame's take is not pressed twice.
// A press the program says it read ("touch <x>,<y> read") while nothing
// took it (no control, no dialog holding it off) is a screen that drops a
// press: that is not pressed again but answered false, with the reason in
// `why` when given.
inline bool PressUntilTaken(const XServer& x, const ReportLog& report, int px, int py, int ms, const std::string& by,
    std::string* why = nullptr)
{
    const size_t mark = report.Mark();
    const std::string read = "touch " + std::to_string(px) + "," + std::to_string(py) + " read";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTouchSafetyNetMs);
    do {
        const size_t pressed = report.Mark();
        if (!Press(x, px, py, ms)) return false;
        if (!report.WaitFor(" taken by " + by, 8000, mark).empty()) return true;
        if (!report.Find(read, pressed).empty() && report.Find(" taken by ", pressed).empty()
            && report.Find(" held by ", pressed).empty()) {
            if (why != nullptr)
                *why = "the program read the press at " + std::to_string(px) + "," + std::to_string(py)
                    + " and nothing took it";
            return false;
        }
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Answers the calibration standing on the screen: a long press on each of
// the two targets, then the exit corner of the test screen. In the window
// modes the pointer is the touch, so the stored calibration is 1, 0, 1, 0;
// touched (dx, dy) beside each target it is 1, dx, 1, dy, and the exit
// corner is touched as far beside. A target takes a touch only after
// counting enough samples of it, and a loaded host samples slowly, so each
// target is touched again until the calibration sounds that it took the
// touch (the program's sound call log, KORBA_AUDIO_LOG, given as audioLog;
// sounds of earlier calibrations in it are not counted).
inline bool AnswerCalibration(const XServer& x, const std::string& audioLog, int dx = 0, int dy = 0)
{
    struct Target {
        int x, y;
    };
    const Target targets[2] = {{80, 420}, {560, 60}};
    const int before = Count(ReadText(audioLog), "PlayWave cow3 ");
    for (int t = 0; t < 2; ++t) {
        const auto taken = [&] { return Count(ReadText(audioLog), "PlayWave cow3 ") > before + t; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTouchSafetyNetMs);
        while (!taken() && std::chrono::steady_clock::now() < end) {
            if (!Press(x, targets[t].x + dx, targets[t].y + dy, 1000)) return false;
            WaitFor(taken, 5000);
        }
        if (!taken()) return false;
    }
    return Press(x, 600 + dx, 30 + dy, 200);
}

// The same, waiting on the program's report (KORBA_REPORT) instead of its
// sounds: each target is touched once its screen stands and again until the
// calibration took the touch, and the exit until the calibration let go.
// Lines before `from` (an earlier calibration) are not counted.
inline bool AnswerCalibration(const XServer& x, const ReportLog& report, size_t from, int dx = 0, int dy = 0)
{
    struct Target {
        int x, y;
        const char* name;
    };
    const Target targets[2] = {{80, 420, "calibration.target1"}, {560, 60, "calibration.target2"}};
    for (const Target& t : targets) {
        if (report.WaitFor("screen " + std::string(t.name) + " stands", 60000, from).empty()) return false;
        const std::string taken = std::string(" taken by ") + t.name;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTouchSafetyNetMs);
        while (report.Find(taken, from).empty() && std::chrono::steady_clock::now() < end) {
            if (!Press(x, t.x + dx, t.y + dy, 1000)) return false;
            report.WaitFor(taken, 5000, from);
        }
        if (report.Find(taken, from).empty()) return false;
    }
    if (report.WaitFor("screen calibration.cursor stands", 60000, from).empty()) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTouchSafetyNetMs);
    do {
        if (!Press(x, 600 + dx, 30 + dy, 200)) return false;
        if (!report.WaitFor(" taken by calibration.exit", 5000, from).empty()) return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

} // namespace testsupport
