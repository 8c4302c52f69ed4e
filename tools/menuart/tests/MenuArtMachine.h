// A machine laid out once per test process: the core data, then the menu
// content, under a private machine root (KORBA_ROOT) that is removed when
// the tests end. Tests that need no machine never pay for laying it out.
#pragma once
#include <string>

// The machine root; lays the machine out on first use. Empty when that
// failed (the failure is reported to GoogleTest).
const std::string& MenuArtMachine();
