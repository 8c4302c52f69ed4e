// Shared set-up of the graphics tests: Allegro without a display, a memory
// bitmap standing in for the 640 x 480 screen, and a private machine root.
// Files are read and written with TestFiles.h.
#pragma once
#include <string>

#include "TestFiles.h"

struct BITMAP;

namespace graphics_test {

// The memory screen installed for every test (640 x 480, 16-bit).
BITMAP* Screen();
// A fresh folder under the test's machine root.
std::string TempDir();
// Runs a shell command; its exit status.
int Shell(const std::string& cmd);

} // namespace graphics_test
