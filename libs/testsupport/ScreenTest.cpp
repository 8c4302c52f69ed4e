/*
 * Runs child processes against a private X display, moves the pointer and turns screen dumps into
 * pixels that can be compared. Spawn starts the X server, the programs under test and the short
 * pointer commands; WaitPid polls for their end and StopPid ends them, while presses, dumps and
 * stack traces go through a shell. A child can be reaped only once, so Program keeps the outcome
 * in its own fields and stops using the pid after that. The XServer must outlive whatever uses its
 * display. Screenshots are reduced to 5-6-5 values, so the pixel searches work the same at each
 * accepted depth.
 */
#include "ScreenTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> EnvWith(const std::string& display, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // The inherited DISPLAY is dropped even when display is empty, so a child cannot fall back
        // to the desktop the tests were started from.
        if (std::strncmp(*e, "DISPLAY=", 8) == 0) continue;
        bool replaced = false;
        for (const auto& x : extra) {
            size_t eq = x.find('=');
            // The comparison includes the equals sign, so an extra "KORBA_ROOT=/a" replaces
            // "KORBA_ROOT=/b" but leaves "KORBA_ROOT2=/b" alone.
            if (eq != std::string::npos && std::strncmp(*e, x.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) env.push_back(*e);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    for (const auto& x : extra) env.push_back(x);
    return env;
}

// Starts argv with the given environment; output to outputFile or /dev/null.
// A `pass` of {from, to} hands the caller's descriptor `from` to the program
// as its descriptor `to`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
    std::pair<int, int> pass = {-1, -1})
{
    if (argv.empty()) return -1;
    // These arrays only borrow the characters of argv and env, which therefore have to stay
    // unchanged until the spawn call returns. Both end in a null pointer, as exec expects.
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const char* target = out.empty() ? "/dev/null" : out.c_str();
    // The actions run in the child in the order added: descriptor 1 must be open before 2 is made
    // a copy of it. Appending keeps what an earlier program wrote to the same file.
    posix_spawn_file_actions_addopen(&fa, 1, target, O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (pass.first >= 0) posix_spawn_file_actions_adddup2(&fa, pass.first, pass.second);
    pid_t pid = -1;
    // The result is an error number, not -1 with errno. The program is looked up in PATH.
    int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// Waits for pid up to timeoutMs; true with *status when it ended.
bool WaitPid(pid_t pid, int timeoutMs, int* status)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        // An error, such as a child already reaped, ends the wait too, and *status keeps the value
        // the caller gave it.
        if (r < 0) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void StopPid(pid_t pid)
{
    // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so a
    // pid from a failed start must not get through.
    if (pid <= 0) return;
    int status;
    ::kill(pid, SIGTERM);
    if (!WaitPid(pid, 3000, &status)) {
        ::kill(pid, SIGKILL);
        // SIGKILL alone would leave a zombie; this second wait reaps the child.
        WaitPid(pid, 3000, &status);
    }
}

int RunQuiet(const std::string& display, const std::vector<std::string>& argv, int timeoutMs)
{
    pid_t pid = Spawn(argv, EnvWith(display, {}), "");
    if (pid < 0) return -1;
    int status = 0;
    if (!WaitPid(pid, timeoutMs, &status)) {
        StopPid(pid);
        return -1;
    }
    // -1 stands for a failed start, a timeout and death by a signal alike; callers here only
    // compare the result with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The position of the mask's lowest set bit: 0xF800 gives 11. An empty mask gives 0 instead of
// looping for ever.
int Shift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// The number of set bits, which is the channel's width for an unbroken mask: 0x07E0 gives 6.
int Bits(uint32_t mask)
{
    int n = 0;
    for (; mask; mask >>= 1) n += mask & 1;
    return n;
}

} // namespace

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

XServer::XServer(const std::string& screen, int timeoutMs)
{
    // The server takes a display number itself, under its own lock, and
    // writes it to the pipe once it accepts connections: choosing a free
    // number here by looking for lock files races with every other server
    // the host starts, and a server that loses that race leaves its test on
    // the winner's display, which ends with the winner's test.
    int fds[2];
    // Close-on-exec keeps both pipe ends out of other children. The copy that Spawn makes for the
    // server with dup2 has the flag cleared, which needs a number different from the original: a
    // pipe on 3 and 4 gives 5.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // The server's end of the pipe: a descriptor above the three standard
    // ones that the pipe itself does not hold.
    int theirs = 3;
    while (theirs == fds[0] || theirs == fds[1]) ++theirs;
    const pid_t pid
        = Spawn({"Xvfb", "-displayfd", std::to_string(theirs), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
            EnvWith("", {}), "", {fds[1], theirs});
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }
    // Our copy of the write end is closed by now, so a server that dies makes read return 0 at
    // once instead of using up the whole timeout.
    std::string said;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (said.find('\n') == std::string::npos) {
        // The time left is worked out anew each round, so interrupted polls and partial reads do
        // not extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p = {fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break; // the server ended without a display
        said.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    const size_t eol = said.find('\n');
    // The first line must be digits only: "12" and a newline puts both positions at 2. A timeout,
    // an empty line or other text stops the server and leaves pid_ at -1, so Ok() is false.
    if (eol == std::string::npos || eol == 0 || said.find_first_not_of("0123456789") != eol) {
        StopPid(pid);
        return;
    }
    pid_ = pid;
    number_ = std::stoi(said.substr(0, eol));
}

XServer::~XServer()
{
    StopPid(pid_);
}

Program::Program(const XServer& x, const std::vector<std::string>& argv, const std::vector<std::string>& env,
    const std::string& outputFile)
    : Program(x.Display(), argv, env, outputFile)
{
}

Program::Program(const std::string& display, const std::vector<std::string>& argv, const std::vector<std::string>& env,
    const std::string& outputFile)
{
    pid_ = Spawn(argv, EnvWith(display, env), outputFile);
}

Program::~Program()
{
    // A program still running when its test failed may be stuck: where each
    // of its threads stands says more than its output.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The stacks have to be read before Stop() ends the program. The test pointer is null when no
    // test is running.
    if (test != nullptr && test->result()->Failed() && Running()) std::fputs(Threads().c_str(), stderr);
    Stop();
}

std::string Program::Threads()
{
    if (!Running()) return "";
    const std::string cmd = "gdb -p " + std::to_string(pid_) + " -batch -ex 'thread apply all bt 20' 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out = "threads of the running program " + std::to_string(pid_) + ":\n";
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr)
        if (line[0] == '#' || std::strncmp(line, "Thread ", 7) == 0) out += line;
    ::pclose(p);
    return out;
}

int Program::Wait(int timeoutMs)
{
    // Once the end is recorded, further calls return the stored status without waiting. On -1,
    // EndSignal() tells a death by signal from a timeout.
    if (pid_ <= 0) return -1;
    if (!done_) {
        int status = 0;
        if (!WaitPid(pid_, timeoutMs, &status)) return -1;
        Ended(status);
    }
    return status_;
}

// Keeps the one result waitpid gives: exit 3 is stored as status 3 and signal 0, an abort as
// status -1 and signal SIGABRT.
void Program::Ended(int status)
{
    done_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool Program::Signal(int sig)
{
    // After the child is reaped the system may give its pid to another process, so done_ is
    // checked before signalling.
    return pid_ > 0 && !done_ && ::kill(pid_, sig) == 0;
}

bool Program::Running()
{
    if (pid_ <= 0 || done_) return false;
    int status = 0;
    // This check may itself reap the child, so the status is saved here for a later Wait() or
    // EndSignal().
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        Ended(status);
        return false;
    }
    return true;
}

void Program::Stop()
{
    if (pid_ > 0 && !done_) {
        StopPid(pid_);
        // status_ keeps its initial -1 here, so a Wait() after Stop() returns -1 at once.
        done_ = true;
    }
}

int RunProgram(
    const XServer& x, const std::vector<std::string>& argv, int timeoutMs, const std::vector<std::string>& env)
{
    Program p(x, argv, env);
    if (!p.Started()) return -1;
    int rc = p.Wait(timeoutMs);
    // -1 may also mean the program died from a signal; done_ is then set and Stop() does nothing.
    if (rc == -1) p.Stop();
    return rc;
}

bool MovePointer(const XServer& x, int px, int py)
{
    return RunQuiet(x.Display(), {"xdotool", "mousemove", std::to_string(px), std::to_string(py)}, 10000) == 0;
}

bool Click(const XServer& x, int button)
{
    return RunQuiet(x.Display(), {"xdotool", "click", std::to_string(button)}, 10000) == 0;
}

bool ClickAt(const XServer& x, int px, int py, int button)
{
    // The click lands wherever the pointer stands, so it is left out when the move failed.
    return MovePointer(x, px, py) && Click(x, button);
}

bool FindSolidSquare(const Screenshot& shot, uint16_t colour, int top, int& x, int& y)
{
    // Two samples 20 pixels apart on the diagonal decide a match, and the second is returned: a
    // hit at 100,60 gives 120,80. Without a match x and y stay as they were.
    for (int py = top; py < shot.Height(); py += 4)
        for (int px = 0; px < shot.Width(); px += 4)
            if (shot.Pixel565(px, py) == colour && shot.Pixel565(px + 20, py + 20) == colour) {
                x = px + 20;
                y = py + 20;
                return true;
            }
    return false;
}

bool FindFirstPixel(const Screenshot& shot, uint16_t colour, int& x, int& y)
{
    for (int py = 0; py < shot.Height(); ++py)
        for (int px = 0; px < shot.Width(); ++px)
            if (shot.Pixel565(px, py) == colour) {
                x = px;
                y = py;
                return true;
            }
    return false;
}

bool Press(const XServer& x, int px, int py, int ms)
{
    char sleep[32];
    // xdotool takes seconds, so 250 ms becomes "0.250". Move, press and release share one xdotool
    // run, which keeps process start-up time out of the hold.
    snprintf(sleep, sizeof sleep, "%.3f", ms / 1000.0);
    const std::string cmd = "DISPLAY=" + x.Display() + " xdotool mousemove " + std::to_string(px) + " "
        + std::to_string(py) + " sleep 0.1 mousedown 1 sleep " + sleep + " mouseup 1";
    return system(cmd.c_str()) == 0;
}

bool Screenshot::Take(const XServer& x)
{
    const std::string cmd = "xwd -root -silent -display " + x.Display();
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) data.insert(data.end(), buf, buf + n);
    // pclose gives the command's exit status; a failed dump returns before Parse, so the previous
    // picture stays in place.
    if (::pclose(p) != 0) return false;
    return Parse(data);
}

bool Screenshot::Parse(const std::vector<uint8_t>& d)
{
    // Clearing first means a rejected dump leaves an empty 0 x 0 picture, not the previous one.
    width_ = height_ = 0;
    pixels_.clear();
    raw565_.clear();
    if (d.size() < 100) return false;
    const uint32_t headerSize = Be32(&d[0]);
    const uint32_t width = Be32(&d[16]), height = Be32(&d[20]);
    const uint32_t byteOrder = Be32(&d[28]);
    const uint32_t bpp = Be32(&d[44]), bytesPerLine = Be32(&d[48]);
    const uint32_t rmask = Be32(&d[56]), gmask = Be32(&d[60]), bmask = Be32(&d[64]);
    const uint32_t ncolors = Be32(&d[76]);
    // The size limit also keeps the 32-bit row arithmetic below from overflowing: 8192 pixels of 4
    // bytes are 32768.
    if (headerSize < 100 || width == 0 || height == 0 || width > 8192 || height > 8192) return false;
    if (bpp != 16 && bpp != 24 && bpp != 32) return false;
    // Pixels follow the header and a colour map of 12 bytes an entry: a 107-byte header with 256
    // entries puts them at 3179.
    const size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(ncolors) * 12;
    // start is compared with the file size before the subtraction, which is unsigned and would
    // wrap. Rows may be longer than their pixels because of padding, so bytesPerLine is the step
    // between them.
    if (bytesPerLine < width * (bpp / 8) || start > d.size()
        || d.size() - start < static_cast<size_t>(bytesPerLine) * height)
        return false;
    const int rs = Shift(rmask), gs = Shift(gmask), bs = Shift(bmask);
    const int rb = Bits(rmask), gb = Bits(gmask), bb = Bits(bmask);
    pixels_.resize(static_cast<size_t>(width) * height);
    raw565_.resize(pixels_.size());
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[start + static_cast<size_t>(y) * bytesPerLine + x * (bpp / 8)];
            uint32_t v = 0;
            for (uint32_t i = 0; i < bpp / 8; ++i) {
                const uint32_t byte = p[i];
                // Byte order 0 means least significant first: bytes 34 12 (hex) make 0x1234, and
                // with the other order 0x3412.
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bpp / 8 - 1 - i));
            }
            uint32_t r = (v & rmask) >> rs, g = (v & gmask) >> gs, b = (v & bmask) >> bs;
            // Reduce every visual to 5-6-5 first so that all shots compare
            // the same way.
            uint32_t r5 = rb >= 5 ? r >> (rb - 5) : r << (5 - rb);
            // Wider channels lose their low bits and narrower ones are shifted up: 8-bit 255
            // becomes 63, 5-bit 31 becomes 62.
            uint32_t g6 = gb >= 6 ? g >> (gb - 6) : g << (6 - gb);
            uint32_t b5 = bb >= 5 ? b >> (bb - 5) : b << (5 - bb);
            const size_t i = static_cast<size_t>(y) * width + x;
            raw565_[i] = static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
            pixels_[i]
                = Rgb{static_cast<uint8_t>(r5 << 3), static_cast<uint8_t>(g6 << 2), static_cast<uint8_t>(b5 << 3)};
        }
    // The size is set only after both pixel arrays are filled, since At() and Pixel565() check
    // their bounds against it alone.
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    return true;
}

Rgb Screenshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{0, 0, 0};
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

uint16_t Screenshot::Pixel565(int x, int y) const
{
    // A point outside reads as 0, the same as a black pixel, so callers that must tell them apart
    // check the size first.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return raw565_[static_cast<size_t>(y) * width_ + x];
}

} // namespace testsupport
