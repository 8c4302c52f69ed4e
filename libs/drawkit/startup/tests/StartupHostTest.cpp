// The whole start-up and shut-down, run by a host program under a private
// Xvfb on a freshly laid out machine and on one that already holds settings.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NVRAMImage.h"
#include "ScreenTest.h"
#include "MachineOnX.h"
#include "velastart.h"
#include "TestFiles.h"

namespace {

using testsupport::Exists;
using testsupport::ReadText;

using Section = std::map<std::string, std::string>;

// The checksum covers neither byte 0 nor itself; it fills the last two bytes, 65534 and 65535, low
// byte first.
constexpr size_t kSettingsFileSize = 65536;
constexpr size_t kChecksumAt = 65534;

// Starts the host program on a private machine root and makes its report easy to ask. Run launches
// the host, waits for its end and fills sections_ from report.txt; Get then reads one fact by
// section and key. Settings and StoreSettings edit the file the host leaves behind, so a test can
// run again on the changed machine.
class StartupHost : public testsupport::MachineOnX {
protected:
    StartupHost() : MachineOnX("korba-startup") { }

    // Runs the host once; fills sections_ and output_, returns the exit status.
    // whileHeld, when given, runs while the host holds after its start.
    int Run(const char* mode, const std::function<void()>& whileHeld = nullptr)
    {
        // All runs of a test share these paths, so old files go first: a host that dies early must
        // not be judged by the report, output or audio log of the run before.
        const std::string report = root_ + "/report.txt", output = root_ + "/output.txt";
        remove(report.c_str());
        remove(output.c_str());
        remove(AudioLog().c_str());
        // A file left by an earlier held run would release the host too soon;
        // LoadScreenFollowsTheEdition holds two runs on one root.
        const std::string go = root_ + "/go";
        remove(go.c_str());
        std::vector<std::string> argv = {STARTUP_HOST, mode, report};
        if (whileHeld) argv.push_back(go);
        const std::vector<std::string> env
            = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + AudioLog(), "ASAN_OPTIONS=detect_leaks=0"};
        std::unique_ptr<testsupport::Program> host(display_.empty()
                ? new testsupport::Program(*x_, argv, env, output)
                : new testsupport::Program(display_, argv, env, output));
        // The callback starts as soon as the program is launched, not when the host is ready, so
        // it has to wait itself for what it wants to see. Creating the file afterwards lets the
        // host go on.
        if (whileHeld) {
            whileHeld();
            std::ofstream(go).put('\n');
        }
        const int status = host->Wait(60000);
        output_ = ReadText(output);
        sections_.clear();
        std::istringstream lines(ReadText(report));
        std::string line, section;
        // A heading such as [started] selects the section, kept without its brackets. Other lines
        // are split at their first '=', so a value may itself contain one; lines without '=' are
        // dropped.
        while (std::getline(lines, line)) {
            if (line.size() > 2 && line.front() == '[') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const size_t eq = line.find('=');
            if (eq != std::string::npos) sections_[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
        return status;
    }

    std::string Path(const char* absolute) const { return root_ + absolute; }
    // The display the host is started on; empty: the test's own server.
    std::string display_;
    std::string AudioLog() const { return root_ + "/audio.log"; }
    std::string SettingsFile() const { return Path("/var/config/nvram.dat"); }
    // Looking up a missing section or key creates it and gives an empty string. A test that asks
    // whether sections_ is empty must do so before its first Get.
    const std::string& Get(const char* section, const char* key) { return sections_[section][key]; }

    std::vector<uint8_t> Settings() const
    {
        const std::string text = ReadText(SettingsFile());
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // Writes a changed image back with a valid checksum, as the machine's
    // own save would have left it.
    void StoreSettings(std::vector<uint8_t> bytes) const
    {
        ASSERT_EQ(bytes.size(), kSettingsFileSize);
        // The sum runs over bytes 1 to 65533, takes each byte as signed and wraps at 16 bits: a
        // lone 0xFF adds -1 and gives 0xFFFF. A sum of 0x0123 is stored as 23 01.
        uint16_t sum = 0;
        for (size_t i = 1; i < kChecksumAt; ++i) sum = static_cast<uint16_t>(sum + static_cast<int8_t>(bytes[i]));
        bytes[kChecksumAt] = static_cast<uint8_t>(sum & 0xFF);
        bytes[kChecksumAt + 1] = static_cast<uint8_t>(sum >> 8);
        std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static int32_t StoredVolume(const std::vector<uint8_t>& bytes)
    {
        // Builds the value from its highest byte down, so the file is read as little-endian: 28 00
        // 00 00 gives 40.
        int32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = static_cast<int32_t>((static_cast<uint32_t>(v) << 8) | bytes[offsetof(NVRAMImage, SystemVolume) + i]);
        return v;
    }

    // The coin input modes a machine with these coins-needed values reports
    // on the simulated (USB) board.
    static std::string CoinModes(const std::vector<uint8_t>& bytes)
    {
        // Joins one entry for each of the six channels: coins-needed bytes 1, 2, 0, 1, 1, 4 give
        // 239,239,0,239,239,239.
        std::string modes;
        for (int c = 0; c < 6; ++c) {
            if (c) modes += ",";
            modes += bytes[offsetof(NVRAMImage, ChannelCoins) + c] ? "239" : "0";
        }
        return modes;
    }

    // An absent key reads as an empty string and fails like a resource that still stands, so a
    // host that dies before reporting its end does not pass.
    void ExpectEverythingTakenDown()
    {
        for (const char* key : {"world", "io_board", "ddc", "text_system", "preserved", "pending", "fonts", "screen",
                 "buffers", "phrase_rows", "mouse_bmp"})
            EXPECT_EQ(Get("ended", key), "0") << key << " still stands after velaend";
    }

    std::map<std::string, Section> sections_;
    std::string output_;
};

TEST_F(StartupHost, FreshMachineStartsInAWindowAndShutsDown)
{
    ASSERT_FALSE(Exists(SettingsFile()));
    ASSERT_EQ(Run("W"), 0) << output_;

    EXPECT_EQ(Get("started", "windowed"), "1");
    EXPECT_EQ(Get("started", "screen_size"), "640x480");
    EXPECT_EQ(Get("started", "depth"), "16");
    EXPECT_NE(Get("started", "graphics"), "0");
    EXPECT_EQ(Get("started", "version"), "QK7151 V10.02");
    for (const char* key : {"world", "io_board", "ddc", "text_system", "preserved", "pending", "edition_check",
             "classes", "aliases_match"})
        EXPECT_EQ(Get("started", key), "1") << key;
    EXPECT_EQ(Get("started", "systype"), "2");
    EXPECT_EQ(Get("started", "nvramkind"), "0");
    EXPECT_EQ(Get("started", "partial_credit_time"), "EFFFFFFF");
    EXPECT_EQ(Get("started", "hiscore_player"), "255");
    // English for most; the languages of a pair (8 and 0x200000, 16 and
    // 0x20000) stand in for each other.
    EXPECT_EQ(Get("started", "substitutes"), "1,2097152,131072,16");
    EXPECT_NE(Get("started", "phrase_rows"), "0") << "the phrase table of the machine did not open";
    EXPECT_NE(Get("started", "tournament_rows"), "0");
    EXPECT_EQ(Get("started", "fonts"), "23");
    EXPECT_EQ(Get("started", "russian_lower"), "1");
    // The pointer is hidden on a cabinet: a blank picture stands in for it.
    EXPECT_EQ(Get("started", "mouse_bmp"), "1");
    if (Exists(Path("/usr/local/share/orvel/fonts/b28x28.flc"))
        && Exists(Path("/usr/local/share/orvel/fonts/kbfont.flc"))) {
        EXPECT_EQ(Get("started", "fonts_loaded"), "23") << "a shared font installed on the machine did not load";
    }

    // A missing settings file is reported, created, found blank and filled
    // with factory defaults; the touch screen then asks to be calibrated.
    EXPECT_NE(output_.find("NVRAM FILE ("), std::string::npos) << output_;
    // The text is matched letter by letter, spelling included. Other tests check that it is absent
    // and would go on passing unnoticed if the message were reworded.
    EXPECT_NE(output_.find("Two buton clear processed."), std::string::npos);
    EXPECT_NE(output_.find("Linux High Color Prototype V."), std::string::npos);
    EXPECT_EQ(Get("started", "calibrate"), "1");
    EXPECT_EQ(Get("started", "layout"), "10");
    EXPECT_NE(Get("started", "initialized"), "0");
    // Read after the host has ended, so these checks see what was saved. Expected volume and coin
    // modes are worked out from those bytes, not from fixed factory values.
    const std::vector<uint8_t> stored = Settings();
    ASSERT_EQ(stored.size(), kSettingsFileSize);
    EXPECT_EQ(stored[offsetof(NVRAMImage, LayoutVersion)], 10);
    EXPECT_EQ(Get("started", "volume"), std::to_string(DigitalVolume(StoredVolume(stored))));
    EXPECT_EQ(Get("started", "coin_modes"), CoinModes(stored));

    for (const char* folder : {"/var/orvel/ads/vbb/clipart", "/var/orvel/ads/melvex", "/var/orvel/ddc/letterloop",
             "/var/orvel/rallyvanta/updates", "/usr/local/share/orvel/menugraphics/ralvo/update",
             "/home/zolt/var.bak/config"})
        EXPECT_TRUE(Exists(Path(folder))) << folder;
    EXPECT_TRUE(Exists(Path("/var/config/cabkit.ctl"))) << "the I/O board heartbeat did not start";

    ExpectEverythingTakenDown();
}

// The audio log holds one call per line and the whole list is compared, so a missing, extra or
// swapped call fails, as does a preload before InitWaveStruc.
TEST_F(StartupHost, SoundsArePreloadedAfterTheTableIsResetAndClearedAtTheEnd)
{
    ASSERT_EQ(Run("W"), 0) << output_;
    std::vector<std::string> calls;
    std::istringstream log(ReadText(AudioLog()));
    for (std::string line; std::getline(log, line);) calls.push_back(line);

    const std::vector<std::string> startup = {"InitWaveStruc", "AddPreWave coin3 0x4002", "AddPreWave menunot 0x4002",
        "AddPreWave cow3 0x4002", "AddPreWave coinjam 0x4002"};
    const std::vector<std::string> shutdown = {"ClearPreWave", "ClearAPreWave coin3", "ClearAPreWave coin30",
        "ClearAPreWave coin31", "ClearAPreWave coin32", "ClearAPreWave coin33", "ClearAPreWave menunot",
        "ClearAPreWave cow3", "ClearAPreWave coinjam", "ResetWaveStruc 0"};
    std::vector<std::string> expected = startup;
    expected.insert(expected.end(), shutdown.begin(), shutdown.end());
    EXPECT_EQ(calls, expected);
}

// The first run creates a valid settings file, the test edits it, and the second run must accept
// it without blanking or converting it.
TEST_F(StartupHost, StoredSettingsAreKeptAndDriveVolumeAndCoinInputs)
{
    ASSERT_EQ(Run("W"), 0) << output_;
    std::vector<uint8_t> bytes = Settings();
    ASSERT_EQ(bytes.size(), kSettingsFileSize);
    const int32_t volume = 40;
    memcpy(&bytes[offsetof(NVRAMImage, SystemVolume)], &volume, sizeof volume);
    bytes[offsetof(NVRAMImage, ChannelCoins) + 0] = 1;
    bytes[offsetof(NVRAMImage, ChannelCoins) + 1] = 2;
    bytes[offsetof(NVRAMImage, ChannelCoins) + 2] = 0;
    bytes[offsetof(NVRAMImage, ChannelCoins) + 5] = 4;
    StoreSettings(bytes);

    ASSERT_EQ(Run("w"), 0) << output_;
    EXPECT_EQ(output_.find("Two buton clear processed."), std::string::npos) << output_;
    EXPECT_EQ(output_.find("NVRAM version mismatch."), std::string::npos);
    EXPECT_EQ(output_.find("MISSING!"), std::string::npos);
    EXPECT_EQ(Get("started", "calibrate"), "0");
    // 40 percent of 255 is 102.
    EXPECT_EQ(Get("started", "volume"), "102");
    // Channel 2 needs no coins and stays off; the others take coins.
    const std::string modes = Get("started", "coin_modes");
    EXPECT_EQ(modes, CoinModes(bytes));
    EXPECT_EQ(modes.substr(0, 4), "239,") << modes;
    EXPECT_EQ(modes.substr(modes.size() - 4), ",239") << modes;
    // In 239,239,0 the second comma is character 7, so a first match there puts the zero at
    // channel 2 and leaves channel 1 on.
    EXPECT_EQ(modes.find(",0,"), 7u) << modes;
    ExpectEverythingTakenDown();
}

// The layout byte is set back from 10 to 9 and a serial number put in. The checksum is made valid
// again, so the host has to react to the version and not to a damaged file.
TEST_F(StartupHost, OlderLayoutIsReinitialisedButKeepsTheSerialNumber)
{
    ASSERT_EQ(Run("W"), 0) << output_;
    std::vector<uint8_t> bytes = Settings();
    ASSERT_EQ(bytes.size(), kSettingsFileSize);
    bytes[offsetof(NVRAMImage, LayoutVersion)] = 9;
    const char serial[15] = "SN-0042";
    memcpy(&bytes[offsetof(NVRAMImage, GameSerialNo)], serial, sizeof serial);
    StoreSettings(bytes);

    ASSERT_EQ(Run("W"), 0) << output_;
    EXPECT_NE(output_.find("NVRAM version mismatch."), std::string::npos) << output_;
    EXPECT_EQ(output_.find("Two buton clear processed."), std::string::npos);
    EXPECT_EQ(Get("started", "calibrate"), "0");
    EXPECT_EQ(Get("started", "layout"), "10");
    EXPECT_EQ(Get("started", "serial"), "SN-0042");
    const std::vector<uint8_t> stored = Settings();
    ASSERT_EQ(stored.size(), kSettingsFileSize);
    EXPECT_EQ(stored[offsetof(NVRAMImage, LayoutVersion)], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[offsetof(NVRAMImage, GameSerialNo)])), "SN-0042");
}

// A 64 x 48 picture of one colour in the machine's own IMG format.
void WriteIMG(const std::string& path, uint16_t colour)
{
    // Width and height come first, four bytes each, low byte first, then two bytes per pixel in
    // the same order: 64 is written as 40 00 00 00 and 0xF800 as 00 F8. The file has 8 + 64 * 48 *
    // 2 = 6152 bytes.
    const int32_t w = 64, h = 48;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int32_t v : {w, h})
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    for (int i = 0; i < w * h; ++i) {
        out.put(static_cast<char>(colour & 0xFF));
        out.put(static_cast<char>(colour >> 8));
    }
}

// Both pictures are installed, each in its own colour, so the colour on the screen tells which one
// the host chose.
TEST_F(StartupHost, LoadScreenFollowsTheEdition)
{
    struct Case {
        const char* edition;
        uint16_t expected;
    };
    const uint16_t red = 0xF800, blue = 0x001F;
    const Case cases[] = {{"dunro", red}, {"zolt", blue}};
    const std::string misc = Path("/usr/local/share/orvel/gamegraphics/misc");
    ASSERT_EQ(system(("mkdir -p '" + misc + "'").c_str()), 0);
    WriteIMG(misc + "/dloading.img", red);
    WriteIMG(misc + "/loading.img", blue);
    const std::string factory = Path("/usr/local/share/orvel/config/factory.cfg");
    const std::string original = ReadText(factory);
    // Without this text the find in the loop would give npos and replace would throw.
    ASSERT_NE(original.find("edition = dunro"), std::string::npos);

    for (const Case& c : cases) {
        // Each case starts from the original text; 15 is the length of "edition = dunro".
        std::string text = original;
        text.replace(text.find("edition = dunro"), 15, std::string("edition = ") + c.edition);
        std::ofstream(factory, std::ios::trunc) << text;
        bool shown = false;
        uint16_t seen = 0;
        std::vector<uint16_t> corners;
        const int status = Run("W", [&] {
            testsupport::Screenshot shot;
            // Left of and above the centre, clear of the pointer at 320, 240.
            shown = testsupport::WaitForScreen(
                *x_, shot,
                [&](const testsupport::Screenshot& s) {
                    seen = s.Pixel565(300, 225);
                    return seen == c.expected;
                },
                30000);
            // Centred: the corner pixels are the picture's, just outside is black.
            for (const auto& p : std::vector<std::pair<int, int>>{{288, 216}, {351, 263}, {287, 215}, {352, 264}})
                corners.push_back(shot.Pixel565(p.first, p.second));
        });
        EXPECT_EQ(status, 0) << output_;
        EXPECT_TRUE(shown) << c.edition << ": centre shows " << std::hex << seen;
        // A 64 x 48 picture centred on 640 x 480 spans x 288 to 351 and y 216 to 263. The first
        // two points are its opposite corners, the last two lie one pixel outside them.
        EXPECT_EQ(corners, (std::vector<uint16_t>{c.expected, c.expected, 0, 0})) << c.edition;
    }
}

// Empty sections_ show that the host stopped before writing its report; the absent settings file
// shows that the display is opened before settings are created.
TEST_F(StartupHost, DisplayThatCannotOpenStopsBeforeAnythingIsDrawnOrStored)
{
    // The Xvfb server offers no direct-graphics full screen.
    EXPECT_EQ(Run("F"), 1) << output_;
    EXPECT_NE(output_.find("Display could not be opened"), std::string::npos) << output_;
    EXPECT_TRUE(sections_.empty()) << "the host went on after a failed display";
    EXPECT_FALSE(Exists(SettingsFile())) << "settings were touched before the display stood";
}

// The reason a display could not be opened is always given, and a display
// that is there is tried a few times before the start gives up.
TEST_F(StartupHost, StoppingForADisplaySaysWhyAfterAFewTries)
{
    EXPECT_EQ(Run("F"), 1) << output_;
    const size_t at = output_.find("Display could not be opened in mode \"F\"; stopping. (");
    ASSERT_NE(at, std::string::npos) << output_;
    // The search starts at the message because the retry lines have brackets of their own. An
    // empty pair () gives a distance of 1 and fails.
    const size_t open = output_.find('(', at), close = output_.find(')', open);
    ASSERT_NE(close, std::string::npos) << output_;
    EXPECT_GT(close - open, 1u) << "no reason given: " << output_.substr(at, 200);
    EXPECT_NE(output_.find("trying again (5 of 5)"), std::string::npos) << output_;
}

// An X server reached through a door that hangs up on its first callers (a
// server that is there but not answering yet), then passes callers through to
// the test's server. Counted in callers, not time: a loaded host may take
// longer than any fixed moment to make its first call.
class SlowDisplay {
public:
    // Takes the first display number from 60 to 99 whose TCP port, 6000 plus the number, can be
    // bound on loopback: display 60 is port 6060. If none can, number_ stays -1 and no thread
    // starts.
    SlowDisplay(int xNumber, int refuseCallers) : xNumber_(xNumber), refuse_(refuseCallers)
    {
        for (int n = 60; n < 100 && number_ < 0; ++n) {
            listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = {};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 8) == 0)
                number_ = n;
            else
                close(listener_);
        }
        if (number_ >= 0) door_ = std::thread([this] { Serve(); });
    }
    // The order matters: stop_ ends the loops, then door_ is joined first because Serve may still
    // add to pumps_; after that the list can be walked without a lock. The listening socket closes
    // once nobody polls it.
    ~SlowDisplay()
    {
        stop_ = true;
        if (door_.joinable()) door_.join();
        for (std::thread& t : pumps_) t.join();
        if (number_ >= 0) close(listener_);
    }
    bool Ok() const { return number_ >= 0; }
    // A display name with a host part makes the X client connect over TCP, to the door's port,
    // instead of the local socket.
    std::string Display() const { return "127.0.0.1:" + std::to_string(number_); }
    int HungUp() const { return hungUp_; }

private:
    // Takes callers one after another. With refuse_ at 2, the first two are closed and counted;
    // the third gets its own connection to the real server and a thread that carries the bytes.
    void Serve()
    {
        while (!stop_) {
            // Waiting at most 50 ms at a time keeps the loop looking at stop_; a bare accept4
            // could block and hang the destructor.
            pollfd p = {listener_, POLLIN, 0};
            if (poll(&p, 1, 50) != 1) continue;
            const int caller = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (caller < 0) continue;
            if (hungUp_ < refuse_) {
                close(caller);
                ++hungUp_;
                continue;
            }
            const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un u = {};
            u.sun_family = AF_UNIX;
            std::snprintf(u.sun_path, sizeof u.sun_path, "/tmp/.X11-unix/X%d", xNumber_);
            if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) {
                close(caller);
                if (server >= 0) close(server);
                continue;
            }
            // Pump owns both sockets from here on and closes them.
            pumps_.emplace_back([this, caller, server] { Pump(caller, server); });
        }
    }
    // Copies bytes both ways in one thread until either side ends, a write falls short or stop_ is
    // set, then closes both sockets.
    void Pump(int a, int b)
    {
        char buf[65536];
        for (bool open = true; open && !stop_;) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) continue;
            for (int i = 0; i < 2 && open; ++i) {
                // A side without an event is skipped, as reading it would block. Hang-ups and
                // errors are read too, so that a failing read clears open.
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = read(p[i].fd, buf, sizeof buf);
                open = n > 0 && write(p[1 - i].fd, buf, size_t(n)) == n;
            }
        }
        close(a);
        close(b);
    }

    int xNumber_;
    int refuse_;
    int number_ = -1;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> hungUp_{0};
    std::thread door_;
    std::vector<std::thread> pumps_;
};

// Two callers are hung up on before the door lets one through, so the start succeeds only if the
// display is tried again. Setting display_ sends Run to the door rather than straight to the
// server.
TEST_F(StartupHost, DisplayNotAnsweringYetIsTriedAgain)
{
    SlowDisplay slow(x_->Number(), 2);
    ASSERT_TRUE(slow.Ok()) << "no free display number for the door";
    display_ = slow.Display();
    EXPECT_EQ(Run("W"), 0) << output_;
    EXPECT_GE(slow.HungUp(), 1) << output_;
    EXPECT_NE(output_.find("Display does not answer yet"), std::string::npos) << output_;
    EXPECT_FALSE(sections_.empty()) << "the host did not start\n" << output_;
}

} // namespace
