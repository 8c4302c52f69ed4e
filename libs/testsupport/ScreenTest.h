// Support for tests that drive the real screen: a private Xvfb server, a
// program run against it, the X pointer moved and clicked with xdotool, and
// the root window read back from an xwd screenshot.
//
// Each XServer starts "Xvfb -displayfd ... -screen 0 640x480x16 -nolisten
// tcp", which takes a display number no other server on the host holds
// (tests run in parallel) and says it once it accepts connections; its
// destructor stops it. Nothing here touches a display the test did not
// start.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class XServer {
public:
    // Starts the server; Ok() says whether it said its display within the
    // timeout.
    explicit XServer(const std::string& screen = "640x480x16", int timeoutMs = 60000);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ok() const { return pid_ > 0; }
    int Number() const { return number_; }
    // The server's own process (what its display's lock file names).
    pid_t Pid() const { return pid_; }
    std::string Display() const { return ":" + std::to_string(number_); }

private:
    pid_t pid_ = -1;
    int number_ = -1;
};

// A program started in the background with DISPLAY set to the server (and
// any further NAME=value pairs in env). The destructor stops it if it still
// runs.
class Program {
public:
    Program(const XServer& x, const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& outputFile = "");
    // The same against any display name; an empty one leaves DISPLAY unset.
    Program(const std::string& display, const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::string& outputFile = "");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return pid_ > 0; }
    // The started program's own process (what a measurement reads in /proc).
    pid_t Pid() const { return pid_; }
    // Waits for the exit; the exit status, or -1 on timeout (the program is
    // then still running) or when it died from a signal.
    int Wait(int timeoutMs);
    bool Running();
    void Stop();
    // Sends sig to the running program.
    bool Signal(int sig);
    // The signal that ended the program, 0 when it exited (or still runs).
    int EndSignal() const { return endSignal_; }
    // Each thread's call stack while the program runs (through gdb; empty
    // without it).
    std::string Threads();

private:
    void Ended(int status);

    pid_t pid_ = -1;
    int status_ = -1;
    int endSignal_ = 0;
    bool done_ = false;
};

// Runs a program to its end against the server; its exit status, -1 on
// timeout (the program is stopped) or failure to start.
int RunProgram(const XServer& x, const std::vector<std::string>& argv, int timeoutMs = 30000,
    const std::vector<std::string>& env = {});

// Pointer control through xdotool. True when xdotool succeeded.
bool MovePointer(const XServer& x, int px, int py);
bool Click(const XServer& x, int button = 1);
bool ClickAt(const XServer& x, int px, int py, int button = 1);
// A finger on the touch screen: the pointer moved to px, py, then after
// 100 ms button 1 held there for ms milliseconds (the window modes read the
// pointer at each frame, so a touch must outlast a frame or two).
bool Press(const XServer& x, int px, int py, int ms);

// A screenshot of the root window.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

class Screenshot {
public:
    // Takes the shot (xwd -root); false when xwd failed or its file could not
    // be read.
    bool Take(const XServer& x);
    // Parses an xwd file image.
    bool Parse(const std::vector<uint8_t>& xwd);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Channel values scaled to 8 bits the way the system does it: a 5-bit
    // value v reads as v << 3, a 6-bit one as v << 2. Outside: black.
    Rgb At(int x, int y) const;
    // The same pixel as a 16-bit 5-6-5 value (red in bits 15-11).
    uint16_t Pixel565(int x, int y) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
    std::vector<uint16_t> raw565_;
};

// A solid square of `colour` (at least 21 pixels a side) below row `top`:
// its centre, found on a 4-pixel grid; false when there is none.
bool FindSolidSquare(const Screenshot& shot, uint16_t colour, int top, int& x, int& y);

// The first pixel of `colour` in reading order (a window's top-left corner
// found by its background); false when there is none.
bool FindFirstPixel(const Screenshot& shot, uint16_t colour, int& x, int& y);

// Polls Screenshot until pred holds or the timeout passes; the last shot
// is left in shot.
template <class Pred> bool WaitForScreen(const XServer& x, Screenshot& shot, Pred pred, int timeoutMs = 10000);

void SleepMs(int ms);

} // namespace testsupport

#include <chrono>
#include <thread>

template <class Pred> bool testsupport::WaitForScreen(const XServer& x, Screenshot& shot, Pred pred, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (shot.Take(x) && pred(shot)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}
