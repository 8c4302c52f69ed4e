// The call's progress screen on a real display: rallycall makes one call under
// a private Xvfb on a machine laid out by tools/make-machine; the stand-in
// service holds each step long enough for a screenshot to see the strip of
// stages, the status box and, on a failure, the failure mark over the stage
// that failed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NVRAMImage.h"
#include "PicturePixels.h"
#include "RallyvantaSocket.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace {

using testsupport::ReadText;

// The strip stands at (110, 180); its fifth lamp is at (344, 108) of it, and
// the failure mark of a failed connection at (434, 268) covers that lamp.
const int kLampX = 110 + 344, kLampY = 180 + 108;

class ProgressScreen : public ::testing::Test {
protected:
    // One machine for the suite: laying it out takes longer than a call.
    static void SetUpTestSuite() { machine_ = new testsupport::TestMachine("korba-progress-x"); }
    static void TearDownTestSuite()
    {
        delete machine_;
        machine_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(machine_ && machine_->Ok());
        root_ = machine_->Root();
        art_ = root_ + "/usr/local/share/orvel/menugraphics/ralvo/update/";
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
    }
    void TearDown() override { x_.reset(); }
    uint16_t ArtPixel(const char* name, int x, int y)
    {
        return testsupport::PicturePixel565(art_ + name + ".pcx", x, y);
    }
    bool WaitForPixel(testsupport::Screenshot& shot, int x, int y, uint16_t colour, int ms)
    {
        return testsupport::WaitForScreen(
            *x_, shot, [&](const testsupport::Screenshot& s) { return testsupport::Near565(s.Pixel565(x, y), colour); },
            ms);
    }

    static testsupport::TestMachine* machine_;
    std::unique_ptr<testsupport::XServer> x_;
    std::string root_, art_;
};

testsupport::TestMachine* ProgressScreen::machine_ = nullptr;

TEST_F(ProgressScreen, StepsLightTheStripAndTheBoxSaysWhatHappens)
{
    const uint16_t lit1 = ArtPixel("12345on1", 344, 108);
    const uint16_t lit2 = ArtPixel("12345on2", 344, 108);
    const uint16_t off = ArtPixel("12345off", 344, 108);
    ASSERT_NE(0, lit1) << "the strip pictures are part of the machine";
    ASSERT_FALSE(testsupport::Near565(lit1, lit2));
    ASSERT_FALSE(testsupport::Near565(lit1, off));

    ScriptedService service;
    ASSERT_TRUE(service.Listening());
    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\nsleep 3000\n";
    s += ScriptedService::Packet(PKT_LIST_REQUEST, {}) + "expect 66 142\nsleep 3000\n";
    const char bye[] = "COMPLETE.";
    s += ScriptedService::Packet(PKT_GOODBYE, std::vector<uint8_t>(bye, bye + sizeof bye)) + "expect 65282 4\n";
    bool served = false;
    std::thread t([&] { served = service.Run(s, 60000); });

    const std::string report = root_ + "/report.txt";
    testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service.Port()), "-o", report},
        {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());

    // Connected and logged in: every stage lit; the box with its border.
    testsupport::Screenshot shot;
    EXPECT_TRUE(WaitForPixel(shot, kLampX, kLampY, lit1, 30000)) << ReadText(root_ + "/output.txt");
    EXPECT_EQ(0x07FF, shot.Pixel565(120, 400));
    EXPECT_EQ(0x07FF, shot.Pixel565(519, 459));
    int written = 0;
    for (int y = 401; y < 459; y++)
        for (int x = 121; x < 519; x++) written += shot.Pixel565(x, y) != 0;
    EXPECT_GT(written, 50) << "the status box holds text";
    // The tournament information: the last stage's second picture.
    EXPECT_TRUE(WaitForPixel(shot, kLampX, kLampY, lit2, 15000));

    EXPECT_EQ(0, host.Wait(30000)) << ReadText(root_ + "/output.txt");
    t.join();
    EXPECT_TRUE(served);
    for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
    EXPECT_NE(std::string::npos, ReadText(report).find("error=0")) << ReadText(report);
}

TEST_F(ProgressScreen, RefusedConnectionMarksTheConnectStage)
{
    const uint16_t mark = ArtPixel("badx", 20, 20);
    ASSERT_NE(0, mark);
    int port;
    {
        ScriptedService closed;
        port = closed.Port();
    }
    const std::string report = root_ + "/refused.txt";
    testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(port), "-o", report},
        {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());
    testsupport::Screenshot shot;
    EXPECT_TRUE(WaitForPixel(shot, 434 + 20, 268 + 20, mark, 30000)) << ReadText(root_ + "/output.txt");
    EXPECT_EQ(0, host.Wait(30000)) << ReadText(root_ + "/output.txt");
    EXPECT_NE(std::string::npos, ReadText(report).find("error=12")) << ReadText(report);
}

// The machine's settings image as it stands on disk.
bool ReadImage(const std::string& root, NVRAMImage& image)
{
    std::ifstream in(root + "/var/config/nvram.dat", std::ios::binary);
    in.read(reinterpret_cast<char*>(&image), sizeof image);
    return in.gcount() == static_cast<std::streamsize>(sizeof image);
}

// The machine's language as the language dialog leaves it.
bool SetLanguage(const std::string& root, uint32_t bit)
{
    const std::string path = root + "/var/config/nvram.dat";
    NVRAMImage image;
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        if (in.gcount() != static_cast<std::streamsize>(sizeof image)) return false;
    }
    image.CurrentLanguage = bit;
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    const bool ok = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
    NVUpdtChecksum(f);
    return std::fclose(f) == 0 && ok;
}

// Every pixel of a picture in 5-6-5, row by row (read with ImageMagick).
std::vector<uint16_t> Picture565(const std::string& path)
{
    std::vector<uint16_t> pixels;
    FILE* p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (!p) return pixels;
    unsigned char rgb[3];
    while (fread(rgb, 1, 3, p) == 3)
        pixels.push_back(static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3)));
    pclose(p);
    return pixels;
}

// The widest run of columns with ink, in rows top..top+h-1 inside the status
// box: a letter alone is narrower than its row is high, letters run into one
// another make one run of a whole word.
int WidestInkRun(const testsupport::Screenshot& shot, int top, int h)
{
    int widest = 0, run = 0;
    for (int x = 121; x < 519; x++) {
        bool ink = false;
        for (int y = top; y < top + h && !ink; y++) ink = shot.Pixel565(x, y) != 0;
        run = ink ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// A call the service refuses: its screen stands with the failure mark over
// the last stage and the status box saying that the server at 127.0.0.1 does
// not respond. The backdrop's gold title shows whole (no part of the screen
// lies over it), every letter of the box stands apart, and the text check
// finds nothing.
TEST_F(ProgressScreen, TheTitleAndTheStatusBoxReadWholeInEveryLanguage)
{
    const std::vector<uint16_t> back = Picture565(art_ + "ntbigback.pcx");
    ASSERT_EQ(back.size(), 640u * 480u);
    std::vector<int> title;
    for (int i = 0; i < 640 * 480; i++) {
        const uint16_t p = back[i];
        if ((p >> 11) >= 26 && ((p >> 5) & 63) >= 40 && (p & 31) <= 12) title.push_back(i);
    }
    ASSERT_GT(title.size(), 500u) << "the backdrop carries its gold title";
    const uint16_t mark = ArtPixel("badx", 20, 20);
    const struct {
        uint32_t language;
        const char* name;
    } cases[] = {{1, "English"}, {2, "German"}, {8, "French"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A machine laid out fresh gets its settings file at its first
        // start, in English: the English call comes first.
        if (c.language != 1) {
            ASSERT_TRUE(SetLanguage(root_, c.language));
        }
        int port;
        {
            ScriptedService closed;
            port = closed.Port();
        }
        const std::string report = root_ + "/text-report.txt", out = root_ + "/output.txt";
        std::remove(report.c_str());
        testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(port)},
            {"KORBA_ROOT=" + root_, "KORBA_REPORT=" + report, "KORBA_TEXT_OVERLAPS=1", "ASAN_OPTIONS=detect_leaks=0"},
            out);
        ASSERT_TRUE(host.Started());
        testsupport::Screenshot shot;
        ASSERT_TRUE(WaitForPixel(shot, 434 + 20, 268 + 20, mark, 30000)) << ReadText(out);
        int covered = 0;
        for (int i : title) covered += !testsupport::Near565(shot.Pixel565(i % 640, i / 640), back[i]);
        EXPECT_EQ(0, covered) << "pixels of the title covered";
        // The box's two rows: (400 + 20 - 10) and (400 + 40 - 10), 20 high.
        EXPECT_GT(WidestInkRun(shot, 430, 20), 0) << "the box holds its line";
        EXPECT_LE(WidestInkRun(shot, 410, 20), 18) << "letters of the upper row run together";
        EXPECT_LE(WidestInkRun(shot, 430, 20), 18) << "letters of the lower row run together";
        EXPECT_EQ(0, host.Wait(30000)) << ReadText(out);
        const std::string said = ReadText(report);
        EXPECT_EQ(std::string::npos, said.find("text overlap")) << said;
        EXPECT_EQ(std::string::npos, said.find("text untranslated")) << said;
    }
    EXPECT_TRUE(SetLanguage(root_, 1));
}

// The languages every screen of the call is looked at in.
struct CallLanguage {
    uint32_t bit;
    const char* name;
    const char* code; // in the screenshots' names
};
const CallLanguage kCallLanguages[] = {{1, "English", "en"}, {2, "German", "de"}, {8, "French", "fr"}};

// With CENSUS_SHOTS naming a folder, the screenshot goes there as
// <name>.ppm, as the text census keeps its own.
void KeepShot(const std::string& name, const testsupport::Screenshot& shot)
{
    const char* folder = std::getenv("CENSUS_SHOTS");
    if (!folder || !*folder) return;
    std::ofstream ppm(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    ppm << "P6\n" << shot.Width() << " " << shot.Height() << "\n255\n";
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const testsupport::Rgb c = shot.At(x, y);
            const char px[3] = {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
            ppm.write(px, 3);
        }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The frames of an FLC file, as its header counts them.
int FramesOf(const std::string& flc)
{
    std::ifstream in(flc, std::ios::binary);
    unsigned char head[8] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return 0;
    return head[6] | (head[7] << 8);
}

// The progress animation's place on the screen, as a key of its pixels.
std::string AnimationPicture(const testsupport::Screenshot& shot, int w, int h)
{
    std::string key;
    for (int y = 336; y < 336 + h; y++)
        for (int x = 265; x < 265 + w; x++) {
            const uint16_t p = shot.Pixel565(x, y);
            key += static_cast<char>(p & 0xFF);
            key += static_cast<char>(p >> 8);
        }
    return key;
}

std::string Goodbye(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return ScriptedService::Packet(PKT_GOODBYE, bytes);
}

std::string LoggedInThen(const std::string& rest)
{
    return ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n" + rest;
}

// While a silent service holds the call, the progress animation under the
// strip goes through every picture of its file in every language: a still
// picture looks like a machine that hung.
TEST_F(ProgressScreen, TheAnimationStepsWhileASilentServiceHoldsTheCall)
{
    const int frames = FramesOf(art_ + "progress.flc");
    ASSERT_GT(frames, 1) << "the animation's file holds its pictures";
    const uint16_t lit1 = ArtPixel("12345on1", 344, 108);
    for (const CallLanguage& c : kCallLanguages) {
        SCOPED_TRACE(c.name);
        // A machine laid out fresh gets its settings file at its first
        // start, in English.
        if (c.bit != 1 || access((root_ + "/var/config/nvram.dat").c_str(), F_OK) == 0) {
            ASSERT_TRUE(SetLanguage(root_, c.bit));
        }
        ScriptedService service;
        ASSERT_TRUE(service.Listening());
        const std::string s = LoggedInThen("hold\n" + Goodbye("COMPLETE.") + "expect 65282 4\n");
        bool served = false;
        std::thread t([&] { served = service.Run(s, 60000); });
        const std::string out = root_ + "/output.txt";
        testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service.Port())},
            {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, out);
        ASSERT_TRUE(host.Started());
        testsupport::Screenshot shot;
        EXPECT_TRUE(WaitForPixel(shot, kLampX, kLampY, lit1, 30000)) << ReadText(out);
        // The service says nothing now; the screen is looked at until every
        // picture showed (or the service's hold is nearly over).
        std::set<std::string> pictures;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (static_cast<int>(pictures.size()) < frames && std::chrono::steady_clock::now() < end)
            if (shot.Take(*x_)) pictures.insert(AnimationPicture(shot, 110, 24));
        KeepShot(std::string("call-") + c.code + "-progress", shot);
        service.Release();
        EXPECT_GE(static_cast<int>(pictures.size()), frames) << "pictures of the animation seen while the call waited";
        EXPECT_EQ(0, host.Wait(30000)) << ReadText(out);
        t.join();
        EXPECT_TRUE(served);
        for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
    }
    EXPECT_TRUE(SetLanguage(root_, 1));
}

// The service's own goodbye, as long as it may be (199 characters), reads
// whole in every language: the status box breaks it between words (a word
// wider than a row where the row ends), every letter at its own width, and
// shows a text of more than two rows in turns, each of which stands in the
// call's closing pause. The whole of it goes to the error log, where the
// operator reads why the call ended.
TEST_F(ProgressScreen, AGoodbyeLongerThanTheBoxReadsWholeInTurns)
{
    const std::string words86
        = "THE TOURNAMENT SERVICE IS DOWN FOR MAINTENANCE TONIGHT. PLEASE CALL AGAIN AFTER SIX AM";
    const std::string token85 = "ERR-7F3A-" + std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
        + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    const std::string words152 = "YOUR MACHINE IS NOT REGISTERED FOR THE WINTER TOURNAMENT SEASON. ASK YOUR OPERATOR "
                                 "TO RENEW THE LICENCE WITH THE SERVICE DESK AND THEN CALL AGAIN LATER.";
    std::string words199 = words152 + " YOUR SCORES ARE KEPT UNTIL THE NEXT CALL TONIGHT.";
    words199.resize(199);
    ASSERT_EQ(86u, words86.size());
    ASSERT_EQ(85u, token85.size());
    ASSERT_EQ(152u, words152.size());
    const struct {
        const CallLanguage& language;
        const std::string& bye;
        const char* what;
    } cases[] = {
        {kCallLanguages[0], words86, "86"},
        {kCallLanguages[0], token85, "token85"},
        {kCallLanguages[0], words152, "152"},
        {kCallLanguages[0], words199, "199"},
        {kCallLanguages[1], words86, "86"},
        {kCallLanguages[1], token85, "token85"},
        {kCallLanguages[1], words152, "152"},
        {kCallLanguages[2], words86, "86"},
        {kCallLanguages[2], token85, "token85"},
        {kCallLanguages[2], words152, "152"},
    };
    const std::string errorLog = root_ + "/var/orvel/log";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language.name) + ", the goodbye of " + c.what);
        if (c.language.bit != 1 || access((root_ + "/var/config/nvram.dat").c_str(), F_OK) == 0) {
            ASSERT_TRUE(SetLanguage(root_, c.language.bit));
        }
        std::remove(errorLog.c_str());
        ScriptedService service;
        ASSERT_TRUE(service.Listening());
        bool served = false;
        const std::string s = LoggedInThen(Goodbye(c.bye) + "expect 65282 4\n");
        std::thread t([&] { served = service.Run(s, 60000); });
        const std::string report = root_ + "/goodbye-report.txt", out = root_ + "/output.txt";
        std::remove(report.c_str());
        testsupport::Program host(*x_, {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service.Port())},
            {"KORBA_ROOT=" + root_, "KORBA_REPORT=" + report, "KORBA_TEXT_OVERLAPS=1", "ASAN_OPTIONS=detect_leaks=0"},
            out);
        ASSERT_TRUE(host.Started());
        // Each turn of the goodbye's line looked at as it stands.
        std::set<unsigned> looked;
        const std::string goodbyeRow = std::string("\"") + (c.language.bit == 8 ? "SERVEUR" : "SERVER") + ": ";
        unsigned goodbyeLine = 0;
        while (host.Running()) {
            for (const std::string& line : Lines(ReadText(report))) {
                unsigned n = 0, k = 0;
                if (sscanf(line.c_str(), "%*u callbox line %u turn %u", &n, &k) != 2) continue;
                if (goodbyeLine == 0 && line.find(goodbyeRow) != std::string::npos) goodbyeLine = n;
                if (n != goodbyeLine || looked.count(k)) continue;
                looked.insert(k);
                testsupport::Screenshot shot;
                if (!shot.Take(*x_) || !host.Running()) continue;
                EXPECT_GT(WidestInkRun(shot, 430, 20), 0) << "the box holds its line: " << line;
                EXPECT_LE(WidestInkRun(shot, 410, 20), 18) << "letters of the upper row run together: " << line;
                EXPECT_LE(WidestInkRun(shot, 430, 20), 18) << "letters of the lower row run together: " << line;
                KeepShot(
                    std::string("call-") + c.language.code + "-goodbye-" + c.what + "-turn" + std::to_string(k), shot);
            }
            usleep(20 * 1000);
        }
        EXPECT_EQ(0, host.Wait(30000)) << ReadText(out);
        t.join();
        EXPECT_TRUE(served);
        for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
        const std::string said = ReadText(report);
        EXPECT_EQ(std::string::npos, said.find("text overlap")) << said;
        // The goodbye's line: the last the box showed, turn by turn.
        unsigned last = 0;
        for (const std::string& line : Lines(said)) sscanf(line.c_str(), "%*u callbox line %u", &last);
        const std::string mark = " callbox line " + std::to_string(last) + " turn ";
        std::vector<std::string> rows;
        std::set<unsigned> turns;
        unsigned of = 0;
        for (const std::string& line : Lines(said)) {
            const size_t at = line.find(mark);
            if (at == std::string::npos || last == 0) continue;
            unsigned k = 0;
            char upper[512] = "", lower[512] = "";
            if (sscanf(line.c_str() + at + mark.size(), "%u of %u \"%511[^\"]\" \"%511[^\"]\"", &k, &of, upper, lower)
                < 3)
                continue;
            if (turns.count(k)) continue;
            turns.insert(k);
            for (const char* row : {upper, lower})
                if (*row && (rows.empty() || rows.back() != row)) rows.push_back(row);
        }
        EXPECT_GT(of, 1u) << "a goodbye longer than the box in one turn\n" << said;
        EXPECT_EQ(of, turns.size()) << "turns of the goodbye shown\n" << said;
        std::string shown, whole = c.bye;
        for (const std::string& r : rows) shown += r;
        shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
        whole.erase(std::remove(whole.begin(), whole.end(), ' '), whole.end());
        EXPECT_TRUE(
            shown.size() >= whole.size() && shown.compare(shown.size() - whole.size(), whole.size(), whole) == 0)
            << "the goodbye's rows: " << shown;
        const std::string log = ReadText(errorLog);
        EXPECT_NE(std::string::npos, log.find("\"" + c.bye + "\"")) << log;
    }
    EXPECT_TRUE(SetLanguage(root_, 1));
}

// The X server going away during a call: the program says where the main
// thread stood, ends once with the lost display's line and no crash, and
// saves as a frame would when it stood between calls to the display (the
// call's host's own unsaved booking on disk), only the money when it was
// inside one. A status box whose drawing the display holds is inside one; a
// call waiting on a silent service takes the end at its next step.
TEST_F(ProgressScreen, ALostDisplayEndsTheCallAtOnce)
{
    const struct {
        const char* what;
        bool holdBox;     // the status box's drawing holds (call_screen_host hold-box)
        const char* lost; // where the program says the display went; null: wherever the call stood
    } cases[] = {
        {"the status box held in its drawing", true, "in a call"},
        {"a call waiting on a silent service", false, nullptr},
    };
    const uint16_t lit1 = ArtPixel("12345on1", 344, 108);
    const std::string hold = root_ + "/hold-box", errorLog = root_ + "/var/orvel/log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(hold.c_str());
        std::remove(errorLog.c_str());
        ScriptedService service;
        ASSERT_TRUE(service.Listening());
        const std::string s = LoggedInThen("hold\n" + Goodbye("COMPLETE.") + "maybe 65282 4\n");
        std::thread t([&] { service.Run(s, 60000); });
        const std::string report = root_ + "/lost-report.txt", out = root_ + "/lost-output.txt";
        std::remove(report.c_str());
        std::remove(out.c_str());
        std::vector<std::string> argv = {CALL_SCREEN_HOST, std::to_string(service.Port())};
        if (c.holdBox) argv.push_back("hold-box");
        testsupport::Program host(
            *x_, argv, {"KORBA_ROOT=" + root_, "KORBA_REPORT=" + report, "ASAN_OPTIONS=detect_leaks=0"}, out);
        ASSERT_TRUE(host.Started());
        testsupport::Screenshot shot;
        EXPECT_TRUE(WaitForPixel(shot, kLampX, kLampY, lit1, 30000)) << ReadText(out);
        unsigned booked = 0;
        for (const std::string& line : Lines(ReadText(report))) sscanf(line.c_str(), "%*u callhost booked %u", &booked);
        ASSERT_GT(booked, 0u) << ReadText(report);
        if (c.holdBox) {
            if (FILE* f = fopen(hold.c_str(), "w")) fclose(f);
            service.Release();
            EXPECT_TRUE(testsupport::WaitFor(
                [&] { return ReadText(report).find("callhost box held") != std::string::npos; }, 30000))
                << ReadText(out);
        }
        x_.reset();
        EXPECT_EQ(1, host.Wait(60000)) << ReadText(out);
        EXPECT_EQ(0, host.EndSignal());
        service.Release();
        t.join();
        const std::string said = ReadText(out);
        EXPECT_EQ(1, testsupport::Count(said, "Display lost; stopping.")) << said;
        for (const char* crash : {"due to signal", "AddressSanitizer", "runtime error", "XIO:"})
            EXPECT_EQ(std::string::npos, said.find(crash)) << crash << "\n" << said;
        EXPECT_EQ(1, testsupport::Count(ReadText(errorLog), "Display lost; stopping.")) << ReadText(errorLog);
        std::string where;
        for (const std::string& line : Lines(ReadText(report)))
            if (line.find(" display lost ") != std::string::npos) where = line.substr(line.find("display lost "));
        ASSERT_NE("", where) << "the program did not say where the display was lost\n" << ReadText(report);
        if (c.lost) {
            EXPECT_EQ(std::string("display lost ") + c.lost, where);
        }
        NVRAMImage after;
        ASSERT_TRUE(ReadImage(root_, after));
        if (where == "display lost between calls")
            EXPECT_EQ(booked, after.Games[1].LifeCredits) << "the end did not save as a frame saves";
        else
            EXPECT_LT(after.Games[1].LifeCredits, booked) << "an end from a call to the display saved a booking";
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start again";
    }
    std::remove(hold.c_str());
}

// The operator's touches during a call: the corners of the screen under the
// progress picture (EXIT top right; the hidden autoplay sequence top left,
// bottom left, bottom right). The service logs the machine in and then holds
// the call long enough for them.
class CallTouches : public ProgressScreen {
protected:
    void StartCall(int holdMs)
    {
        ASSERT_TRUE(service_.Listening());
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += "sleep " + std::to_string(holdMs) + "\n";
        const char bye[] = "COMPLETE.";
        s += ScriptedService::Packet(PKT_GOODBYE, std::vector<uint8_t>(bye, bye + sizeof bye)) + "expect 65282 4\n";
        thread_ = std::thread([this, s] { service_.Run(s, 90000); });
        host_.reset(new testsupport::Program(*x_,
            {RALLYCALL, "-a", "127.0.0.1", "-p", std::to_string(service_.Port()), "-o", root_ + "/report.txt"},
            {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + Audio(), "ASAN_OPTIONS=detect_leaks=0"},
            root_ + "/output.txt"));
        ASSERT_TRUE(host_->Started());
        testsupport::Screenshot shot;
        ASSERT_TRUE(WaitForPixel(shot, kLampX, kLampY, ArtPixel("12345on1", 344, 108), 30000))
            << "not logged in\n"
            << ReadText(root_ + "/output.txt");
    }
    void TearDown() override
    {
        host_.reset();
        if (thread_.joinable()) thread_.join();
        std::remove(Audio().c_str());
        std::remove((root_ + "/report.txt").c_str());
        ProgressScreen::TearDown();
    }
    std::string Audio() const { return root_ + "/audio.log"; }
    int Cow3() const { return testsupport::Count(ReadText(Audio()), "PlayPreWave cow3 0x0440"); }
    bool Touch(int x, int y) { return testsupport::Press(*x_, x, y, 400); }

    ScriptedService service_;
    std::thread thread_;
    std::unique_ptr<testsupport::Program> host_;
};

// EXIT leaves the call at once: the operator's error 39, the sound, and the
// short closing pause instead of the service's time.
TEST_F(CallTouches, ExitLeavesTheCallWithTheOperatorsError)
{
    StartCall(30000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Touch(610, 30));
    EXPECT_EQ(0, host_->Wait(20000)) << "the call went on\n" << ReadText(root_ + "/output.txt");
    const std::string report = ReadText(root_ + "/report.txt");
    EXPECT_NE(std::string::npos, report.find("error=39")) << report;
    EXPECT_NE(std::string::npos, report.find("autoplay=0")) << report;
    EXPECT_EQ(1, Cow3()) << ReadText(Audio());
}

// The three corners in order switch the autoplay test mode on (one sound;
// a pass without a new touch completes the sequence); out of order they do
// nothing. The call itself completes either way.
class AutoplayCorners : public CallTouches {
protected:
    void Sequence(const std::vector<std::pair<int, int>>& touches, bool on)
    {
        StartCall(12000);
        if (HasFatalFailure()) return;
        for (const auto& t : touches) ASSERT_TRUE(Touch(t.first, t.second));
        if (on) {
            EXPECT_TRUE(testsupport::WaitFor([&] { return Cow3() == 1; }, 10000)) << ReadText(Audio());
        }
        EXPECT_EQ(0, host_->Wait(60000)) << ReadText(root_ + "/output.txt");
        const std::string report = ReadText(root_ + "/report.txt");
        EXPECT_NE(std::string::npos, report.find("error=0")) << report;
        EXPECT_NE(std::string::npos, report.find(on ? "autoplay=1" : "autoplay=0")) << report;
        EXPECT_EQ(on ? 1 : 0, Cow3()) << ReadText(Audio());
    }
};

TEST_F(AutoplayCorners, InOrderSwitchAutoplayOn)
{
    Sequence({{30, 30}, {30, 450}, {610, 450}}, true);
}

TEST_F(AutoplayCorners, OutOfOrderLeaveItOff)
{
    Sequence({{30, 450}, {30, 30}, {610, 450}}, false);
}

} // namespace
