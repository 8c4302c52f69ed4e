// The control FIFO's text protocol: bytes are cut into lines and each line
// is parsed into one board command. Kept free of files and threads.
#pragma once
#include <string>
#include <vector>

struct CabCommand {
    enum Kind { Invalid, Unknown, Coin, Jam, Input, Dip, Card };
    Kind kind = Invalid;
    int a = 0;        // coin channel, jam value, input number, DIP bank
    int b = 0;        // input state, DIP value
    std::string text; // Card: the track data; Invalid/Unknown: why / the word
};

// Parses one line (without its newline). "setup" and "calibrate" come back
// as inputs 1 and 2.
CabCommand ParseCabLine(const std::string& line);

// Collects bytes from the FIFO and hands out whole lines. A line longer than
// the limit is dropped whole (Overlong counts them) rather than cut into
// pieces that might parse as something else.
class CabLineSplitter {
public:
    enum { LINE_MAX = 1024 };
    void Feed(const char* data, size_t n, std::vector<std::string>& lines);
    int Overlong = 0;

private:
    std::string partial_;
    bool skipping_ = false;
};

// What the heartbeat does with one control line from the FIFO (without its
// line end): the command carried out, or the line reported. Heartbeat thread
// only, or a process whose heartbeat is not running (the fuzz target).
void CabApplyControlLine(const std::string& line);
