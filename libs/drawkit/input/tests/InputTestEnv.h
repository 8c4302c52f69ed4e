// Shared set-up of the touch input tests: a machine root of their own, an
// Allegro without a screen, a keyboard the tests type on, and a reset of the
// input state between tests.
#pragma once
#include <string>
#include <vector>

#include "TestFiles.h"

namespace input_test {

std::string Root();
// A fresh folder under the root.
std::string TempDir();
using testsupport::ReadText;
void WriteText(const std::string& path, const std::string& text);
// The audio call log of this process (KORBA_AUDIO_LOG), emptied by Reset.
std::vector<std::string> AudioLog();

// Queue, zones, modes and the typed keys back to a known state: the queue
// path of the full-screen mode, no simulation, no recording, no coins.
void Reset();

// Keys the tests type; the core's key readers see them through the
// keyboard source. Codes as Allegro's readkey gives them.
void TypeKey(int code);
int KeysWaiting();
// How often a key reader has asked whether a key is waiting.
int KeyLooks();

} // namespace input_test
