/*
 * Tests the shared system object's logging, timing, keyboard, screen dump and waiting calls
 * without a real display or keyboard. A memory bitmap stands in for the screen, and a locked key
 * queue feeds the code under test through a table of three functions. Tests put codes into that
 * queue, call the system object, then check its fields, the globals or the files written. The
 * bitmap and key source last for the whole suite, while the globals, the queue and the working
 * directory are set up again for each test.
 */
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CoreGlobals.h"
#include "Graphics.h"
#include "MouseManager.h"
#include "StopRequest.h"
#include "SystemClass.h"
#include "TempMachineRoot.h"
#include "TestFiles.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "WaitFor.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

std::mutex keyLock;
std::vector<int> keys;
// Atomic because the waiting thread raises it while a helper thread watches it without taking the
// lock.
std::atomic<int> keyLooks{0}; // how often a reader asked whether a key waits

int Pressed()
{
    keyLooks++;
    std::lock_guard<std::mutex> g(keyLock);
    return keys.empty() ? 0 : 1;
}
// Takes the oldest key, so keys come out in the order typed. An empty queue gives 0 at once
// instead of blocking.
int Read()
{
    std::lock_guard<std::mutex> g(keyLock);
    if (keys.empty()) return 0;
    const int k = keys.front();
    keys.erase(keys.begin());
    return k;
}
void Clear()
{
    std::lock_guard<std::mutex> g(keyLock);
    keys.clear();
}
const KeyboardSource kKeys = {Pressed, Read, Clear};

// The low byte of a code is the character and the next byte the scancode: 'x' | (KEY_X << 8) is
// read back as LastKey 'x' and LastScancode KEY_X. The lock lets a helper thread type while the
// main thread polls.
void Type(int code)
{
    std::lock_guard<std::mutex> g(keyLock);
    keys.push_back(code);
}

class Services : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        set_color_depth(16);
        canvas = create_bitmap_ex(16, 640, 480);
        clear_to_color(canvas, makecol16(0, 0, 255));
        VideoClass::SetScreenOverride(canvas);
        SetKeyboardSource(&kKeys);
    }
    static void TearDownTestSuite()
    {
        // Both overrides are removed before the bitmap is destroyed, so the video class is not
        // left pointing at freed memory.
        SetKeyboardSource(nullptr);
        VideoClass::SetScreenOverride(nullptr);
        destroy_bitmap(canvas);
    }
    void SetUp() override
    {
        ASSERT_TRUE(machine.Ok());
        ASSERT_EQ(getcwd(cwd, sizeof cwd), cwd);
        // Screen dumps are looked for under relative names, so each test works inside its own
        // temporary directory and starts with no grab files.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        Clear();
        testsupport::ResetCoreGlobals();
        KGlob.KeyboardEnabled = 1;
        glob_video_mode = GFX_XDGA2;
        CheckGrab(0);
        GEnable = 0;
    }
    void TearDown() override
    {
        CheckGrab(0);
        // Leaves the temporary directory before the machine member, which is destroyed after this
        // call, goes away.
        ASSERT_EQ(chdir(cwd), 0);
    }

    static BITMAP* canvas;
    testsupport::TempMachineRoot machine{"korba-system"};
    // Refers into machine, so it must stay declared after it: members are initialised in order of
    // declaration.
    const std::string& dir = machine.Path();
    char cwd[4096];
    SystemClass& S() { return KGlob.System; }
};

BITMAP* Services::canvas = nullptr;

} // namespace

TEST_F(Services, DebugLogIsCutAt255Characters)
{
    testing::internal::CaptureStderr();
    S().FileDebug("%s", std::string(300, 'x').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(255, 'x'));
    testing::internal::CaptureStdout();
    WriteDebugInfo("%s", std::string(300, 'y').c_str());
    // This log keeps 200 characters of the text, not 255, and adds its own prefix and newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WriteDebugInfo: " + std::string(200, 'y') + "\n");
}

TEST_F(Services, TimeMarkAndDelay)
{
    const uint32_t t = S().GetTime();
    EXPECT_EQ(S().TimeMark, t);
    S().Delay(60);
    const uint32_t elapsed = S().GetElapsedTime();
    EXPECT_GE(elapsed, 60u);
    EXPECT_EQ(S().TimeMark, t + elapsed) << "the mark moved to the moment measured";
    EXPECT_EQ(S().MemAvail(), 0xFFFFFFFFu);
    EXPECT_FALSE(S().Is486());
}

// The screens pause for seconds at a time; the cabinet's shutdown does not
// wait for the pause. A pause still going long after the request never took
// it.
TEST_F(Services, DelayEndsOnAStopRequest)
{
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "asked before the pause" : "asked during the pause");
        // Kept past the test should the pause never end.
        static std::atomic<bool> returned;
        returned = false;
        if (before) StopRequest::Make(SIGTERM);
        std::thread pause([] {
            KGlob.System.Delay(10 * 60 * 1000);
            returned = true;
        });
        // Made in both rounds; in the first, a request is already standing when the pause starts.
        StopRequest::Make(SIGTERM);
        EXPECT_TRUE(testsupport::WaitFor([&] { return returned.load(); }, 30000)) << "the pause held the request";
        // Joining a pause that never ended would block for up to ten minutes, and destroying a
        // thread still joinable would terminate the program, hence the detach.
        if (returned)
            pause.join();
        else
            pause.detach();
        StopRequest::Forget();
    }
}

TEST_F(Services, CheckKeyReadsOneKeyWithoutWaiting)
{
    S().CheckKey();
    EXPECT_EQ(S().LastKey, 0);
    Type('x' | (KEY_X << 8));
    Type('y' | (KEY_Y << 8));
    S().CheckKey();
    EXPECT_EQ(S().LastKey, 'x');
    EXPECT_EQ(S().LastScancode, KEY_X);
    S().FlushKB();
    // The flush leaves 0xFF as a marker and drops the waiting 'y', so the next check finds nothing
    // and sets 0.
    EXPECT_EQ(S().LastKey, 0xFF);
    S().CheckKey();
    EXPECT_EQ(S().LastKey, 0);
}

TEST_F(Services, DisabledKeyboardLetsOnlyEscapeThroughAndNoServiceKeys)
{
    KGlob.KeyboardEnabled = 0;
    struct Case {
        int code;
        uint8_t key;
    };
    // The function keys carry no character, so the grab flag and the dump file are checked after
    // the loop to show that they had no effect either.
    for (const Case c :
        {Case{'a' | (KEY_A << 8), 0}, Case{KEY_F1 << 8, 0}, Case{KEY_F2 << 8, 0}, Case{27 | (KEY_ESC << 8), 27}}) {
        Type(c.code);
        S().CheckKey();
        EXPECT_EQ(S().LastKey, c.key) << c.code;
    }
    EXPECT_EQ(GEnable, 0);
    EXPECT_FALSE(testsupport::Exists("grab0000.pcx"));
}

TEST_F(Services, ServiceKeysDumpAndGrabTheScreen)
{
    Type(KEY_F1 << 8);
    S().CheckKey();
    EXPECT_TRUE(testsupport::Exists("grab0000.pcx"));
    Type(KEY_F2 << 8);
    S().CheckKey();
    EXPECT_EQ(GEnable, 1);
    Type(KEY_F3 << 8);
    S().CheckKey();
    EXPECT_EQ(GEnable, 0);
}

TEST_F(Services, ScreenDumpTakesTheFirstFreeNameAndKeepsTheVideoBuffer)
{
    // Empty files are enough to occupy the first two names, which makes grab0002.pcx the next free
    // one.
    for (const char* n : {"grab0000.pcx", "grab0001.pcx"}) {
        FILE* f = fopen(n, "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    KGlob.Video.Init(640, 480, 16, 0);
    const short vb = KGlob.Video.CreateVB(640, 480);
    ASSERT_GE(vb, 0);
    KGlob.Video.OpenVB(vb);
    S().HCScreenDump(1, 2, 3, 4);
    EXPECT_TRUE(testsupport::Exists("grab0002.pcx"));
    EXPECT_EQ(KGlob.Video.GetVB(), vb);
    KGlob.Video.CloseVB();
    KGlob.Video.DestroyVB(vb);
}

TEST_F(Services, WaitKeyPollsTheWholeTimeAndKeepsTheLastKey)
{
    // The key is there as the wait begins: the wait reads it at once and
    // still polls to its end, keeping it.
    Type('k');
    const auto start = std::chrono::steady_clock::now();
    S().WaitKey(1000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(995)); // ms clock
    EXPECT_EQ(S().LastKey, 'k');

    // Typed only once the wait has looked for a key and found none a few
    // times over.
    const int looks = keyLooks.load();
    // Types the key even if the three looks are not seen within ten seconds, so the wait below
    // still gets one.
    std::thread late([looks] {
        testsupport::WaitFor([looks] { return keyLooks.load() >= looks + 3; }, 10000);
        Type('z');
    });
    S().WaitKey(0);
    late.join();
    EXPECT_EQ(S().LastKey, 'z');
}

TEST_F(Services, WaitTouchEndsOnATouchOrTheTime)
{
    // Clears earlier touches first, as one left over could end the 150 ms wait early.
    QueFlush();
    KGlob.Mouse.CheckLoc(0);
    auto start = std::chrono::steady_clock::now();
    S().WaitTouch(150);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(145));
    MouseEventType e{10, 10, 1, 0};
    InsertQue(&e);
    start = std::chrono::steady_clock::now();
    S().WaitTouch(5000);
    // Finishing within one second of a possible five shows that the queued touch, not the time
    // limit, ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_STREQ(KGlob.Mouse.Result, "PRESS");
}
