// Shared set-up of the font tests: Allegro without a display, a memory
// bitmap as the 640 x 480 screen, a private machine root with a fonts
// folder, and small FLC fonts and animations written for the test.
#pragma once
#include <allegro.h>

#include <functional>
#include <string>

namespace font_test {

BITMAP* Screen();
std::string Root();
// The machine's fonts folder under the test root.
std::string FontsDir();
// Writes an FLC of frames w x h: pixel(frame, x, y) gives each pixel
// (frame counted from 1), palette entry i is (i % 64, (i * 2) % 64, 63 - i % 64).
bool WriteFlc(
    const std::string& path, int w, int h, int frames, const std::function<int(int frame, int x, int y)>& pixel);
// The palette WriteFlc stores.
RGB TestPalette(int i);

} // namespace font_test
