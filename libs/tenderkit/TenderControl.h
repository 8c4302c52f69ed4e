// The card payment simulation's control file (format in tenderkit.h),
// parsed into checked settings. Kept apart so that a test or a fuzz target
// can feed it any bytes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct TkControl {
    std::vector<int> answers; // processor codes, in file order
    std::vector<int> choices; // 0 cancel, 1..3 the amount picked
    int rate = 4;             // credits per 1.00
    bool merchantGiven = false;
    std::string merchant;
};

enum : size_t {
    TK_CONTROL_MAX_BYTES = 65536,
    TK_LINE_MAX = 1024,
    TK_MERCHANT_MAX = 40,
    TK_CODE_LIMIT = 99999,
};

// Parses the control text. False on the first bad line, with error holding
// "line N: what is wrong"; out is then the default.
bool ParseTenderControl(const char* data, size_t size, TkControl& out, std::string& error);
