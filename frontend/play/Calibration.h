// Touch-screen calibration and the touch test screen.
//
// A MicroTouch controller calibrates itself on two touched targets; any
// other screen is measured here (two long touches on two targets), and the
// linear correction per axis goes to /var/config/touch.dat, which the touch
// driver applies to every pointer report. Each routine owns the display
// until it returns: the main loop and the world's frames do not run
// meanwhile. Main thread only.
#pragma once
#include <string>

// keep non-zero: the screen is copied first and put back at the end.
int Calibrate_TouchScreen(unsigned char keep);
int ELO_Calibrate();
int MT_Calibrate();
int Test_TouchScreen();

// The correction the driver applies: screen = (raw - offset) / slope.
struct TouchCalibration {
    int SlopeX;
    int OffsetX;
    int SlopeY;
    int OffsetY;
};

// The correction from two measured targets: target A at (80, height - 60)
// touched at raw (raX, raY), target B at (width - 80, 60) at raw (rbX, rbY).
// Slopes are truncated toward zero and never 0.
TouchCalibration EloCalibrationFromTargets(int raX, int raY, int rbX, int rbY, int width, int height);

// Writes the four values as text lines to `path` (touch.dat when empty)
// through a temporary file renamed over the old one, so the file is always
// either the old one or the whole new one. False, with a message, when it
// could not be written.
bool WriteTouchCalibration(const TouchCalibration& c, const std::string& path = std::string());

// True while the touch screen is read through touch.dat and that file does
// not hold a whole calibration: a calibration cut off (by a power cut, say)
// is asked for again at the next start instead of leaving the machine on the
// built-in values.
bool TouchCalibrationDue();
