/*
 * Checks the screen test helpers at two levels. Parsing is tested on a hand-built two-pixel xwd
 * image, so its tests need no X server; the others start real servers, take a picture, move the
 * pointer and run a program on them. For servers started in parallel, the kernel's own tables
 * under /proc show which process holds each display's socket, independently of what the helper
 * reports.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ScreenTest.h"

using namespace testsupport;

namespace {

// Stores v with its highest byte first, whatever the host's order; the caller makes sure that at +
// 3 lies inside d.
void Be32(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) d[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}

// A minimal xwd image: 100-byte header, no name, no colours, 2 x 1 pixels.
std::vector<uint8_t> TwoPixelXwd(int byteOrder, uint16_t a, uint16_t b)
{
    std::vector<uint8_t> d(100 + 4, 0);
    Be32(d, 0, 100);
    Be32(d, 4, 7);
    Be32(d, 16, 2);
    Be32(d, 20, 1);
    Be32(d, 28, byteOrder);
    Be32(d, 44, 16);
    Be32(d, 48, 4);
    Be32(d, 56, 0xF800);
    Be32(d, 60, 0x07E0);
    Be32(d, 64, 0x001F);
    for (int i = 0; i < 2; ++i) {
        uint16_t v = i ? b : a;
        // Order 0 puts the low byte first: 0xF800 is stored as 00 F8, and as F8 00 for order 1.
        d[100 + 2 * i] = byteOrder == 0 ? (v & 0xFF) : (v >> 8);
        d[101 + 2 * i] = byteOrder == 0 ? (v >> 8) : (v & 0xFF);
    }
    return d;
}

// Whether process pid holds a socket listening for display :n (its path
// or the abstract name beside it).
bool Listens(pid_t pid, int n)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    std::set<std::string> sockets;
    std::ifstream table("/proc/net/unix");
    std::string line;
    // The table's first line holds column titles, not a socket.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, name;
        fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> name;
        // A socket without a name leaves name empty and so matches neither form. The inode is kept
        // in the spelling that /proc uses for a descriptor's link target, so the loop below can
        // compare text.
        if (name == path || name == "@" + path) sockets.insert("socket:[" + inode + "]");
    }
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (dir == nullptr) return false;
    bool held = false;
    while (dirent* e = ::readdir(dir)) {
        char target[64];
        // readlink adds no terminator; one byte is held back for it.
        const ssize_t len = ::readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (len <= 0) continue;
        target[len] = 0;
        held = held || sockets.count(target) > 0;
    }
    ::closedir(dir);
    return held;
}

} // namespace

TEST(Screenshot, ParsesBothByteOrders)
{
    for (int order : {0, 1}) {
        Screenshot s;
        ASSERT_TRUE(s.Parse(TwoPixelXwd(order, 0xF800, 0x07FF))) << order;
        EXPECT_EQ(s.Width(), 2);
        EXPECT_EQ(s.Height(), 1);
        EXPECT_EQ(s.Pixel565(0, 0), 0xF800);
        EXPECT_EQ(s.Pixel565(1, 0), 0x07FF);
        EXPECT_EQ(s.At(0, 0), (Rgb{248, 0, 0}));
        // 0x07FF has green 63 and blue 31, widened by shifts alone: 63 * 4 = 252 and 31 * 8 = 248,
        // not 255.
        EXPECT_EQ(s.At(1, 0), (Rgb{0, 252, 248}));
        // A point outside the picture reads as black.
        EXPECT_EQ(s.At(5, 5), (Rgb{0, 0, 0}));
    }
}

TEST(Screenshot, RejectsTruncatedImage)
{
    auto d = TwoPixelXwd(0, 1, 2);
    d.resize(d.size() - 1);
    Screenshot s;
    EXPECT_FALSE(s.Parse(d));
    EXPECT_FALSE(s.Parse({}));
}

TEST(XServer, TwoServersGetTheirOwnDisplaysAndAnswer)
{
    XServer a, b;
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_NE(a.Number(), b.Number());
    Screenshot s;
    ASSERT_TRUE(s.Take(a));
    EXPECT_EQ(s.Width(), 640);
    EXPECT_EQ(s.Height(), 480);
    EXPECT_TRUE(MovePointer(a, 10, 20));
    EXPECT_TRUE(Click(a));
    EXPECT_EQ(RunProgram(a, {"sh", "-c", "test \"$DISPLAY\" = " + a.Display()}), 0);
}

// Servers started at the same moment, as parallel tests start them: each
// must be the process that listens on its display, or a test runs on
// another test's server and loses it when that test ends.
TEST(XServer, ServersStartedTogetherEachHoldTheirOwnDisplay)
{
    constexpr int kServers = 8;
    std::vector<std::unique_ptr<XServer>> servers(kServers);
    std::vector<std::thread> starts;
    // Each thread fills only its own slot of a vector that no longer grows, so no lock is needed;
    // the slots are read after every join.
    for (auto& s : servers) starts.emplace_back([&s] { s.reset(new XServer()); });
    for (auto& t : starts) t.join();
    std::set<int> numbers;
    for (const auto& s : servers) {
        ASSERT_TRUE(s->Ok());
        numbers.insert(s->Number());
        EXPECT_TRUE(Listens(s->Pid(), s->Number())) << "display " << s->Display() << " is held by another server";
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kServers));
}
