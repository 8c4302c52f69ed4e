// A factory-fresh machine's front end calibrates the touch screen first: a
// long touch on each of two targets, then the exit corner of its test
// screen. A target takes a touch only after counting enough samples of it,
// and a loaded host samples slowly, so each target is touched again until
// the calibration sounds that it took the touch (the front end's sound call
// log, KORBA_AUDIO_LOG).
#pragma once
#include <string>

#include "ScreenTest.h"
#include "TestFiles.h"
#include "WaitFor.h"

inline bool CalibrateFirstStart(const testsupport::XServer& x, const std::string& audioLog)
{
    struct Target {
        int x, y;
    };
    const Target targets[2] = {{80, 420}, {560, 60}};
    for (int t = 0; t < 2; ++t) {
        const auto taken = [&] { return testsupport::Count(testsupport::ReadText(audioLog), "PlayWave cow3 ") > t; };
        for (int attempt = 0; attempt < 5 && !taken(); ++attempt) {
            if (!testsupport::Press(x, targets[t].x, targets[t].y, 1000))
                return false;
            testsupport::WaitFor(taken, 5000);
        }
        if (!taken())
            return false;
    }
    return testsupport::Press(x, 600, 30, 200);
}
