#include "InputTestEnv.h"
#include <memory>
#include "CoreGlobals.h"
#include "OfflineRoot.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Graphics.h"
#include "MouseManager.h"
#include "TouchInput.h"
#include "audiokit.h"
#include "cabkit.h"
#include "kglob.h"

namespace input_test {

namespace {

std::unique_ptr<testsupport::OfflineRoot> offline;
std::string root;
std::mutex keyLock;
std::vector<int> keys;
std::atomic<int> keyLooks{0};

int FakePressed()
{
    keyLooks++;
    std::lock_guard<std::mutex> g(keyLock);
    return keys.empty() ? 0 : 1;
}
int FakeRead()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> g(keyLock);
            if (!keys.empty()) {
                const int k = keys.front();
                keys.erase(keys.begin());
                return k;
            }
        }
        usleep(1000);
    }
}
void FakeClear()
{
    std::lock_guard<std::mutex> g(keyLock);
    keys.clear();
}
const KeyboardSource kFake = {FakePressed, FakeRead, FakeClear};

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        offline.reset(new testsupport::OfflineRoot("korba-input"));
        root = offline->Path();
        setenv("KORBA_AUDIO_LOG", (root + "/audio.log").c_str(), 1);
        if (!MouseData) MouseData = static_cast<uint8_t*>(calloc(1, MOUSE_DATA_BYTES));
        InitWaveStruc();
        AddPreWave("coin3", 0x4002);
        AddPreWave("menunot", 0x4002);
        SetKeyboardSource(&kFake);
    }
    void TearDown() override
    {
        SetKeyboardSource(nullptr);
        FreeMouse();
        offline.reset();
    }
};

const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

} // namespace

std::string Root()
{
    return root;
}

std::string TempDir()
{
    static int n = 0;
    const std::string d = root + "/t" + std::to_string(++n);
    const std::string cmd = "mkdir -p '" + d + "'";
    return system(cmd.c_str()) == 0 ? d : root;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::vector<std::string> AudioLog()
{
    std::vector<std::string> lines;
    std::istringstream in(ReadText(root + "/audio.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void Reset()
{
    GlobalJamFlag = 0;
    SetCoinJamHold(nullptr);
    CoinsBuffered = 0;
    testsupport::ResetCoreGlobals();
    KGlob.KeyboardEnabled = 1;
    glob_video_mode = GFX_XDGA2;
    TouchScreenType = 0;
    Mouse_Que_Size = 8;
    const float identity[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    SetTouchCalibration(identity);
    // Lift any finger the last test left down, so the callback's own memory
    // starts from "not touched".
    MouseReport(0, 0, 0);
    // Nor may a button change it kept reach the next test's window-mode read.
    QueFlush();
    KGlob.Mouse.Layer = 0;
    KGlob.Mouse.RemoveAll(0);
    MouseRemoveAllNoFlush();
    memset(MouseData, 0, MOUSE_DATA_BYTES);
    // Two empty reads: the flush's own and one more, so no test starts on a
    // press edge left from the one before.
    KGlob.Mouse.CheckLoc(0);
    KGlob.Mouse.CheckLoc(0);
    FakeClear();
    // The key reader's memory of the button lasts from call to call: one
    // look at the flushed queue lets go of a press the last test left.
    char text[32];
    getkeystr(text, 0);
    unlink((root + "/audio.log").c_str());
}

void TypeKey(int code)
{
    std::lock_guard<std::mutex> g(keyLock);
    keys.push_back(code);
}

int KeyLooks()
{
    return keyLooks.load();
}

int KeysWaiting()
{
    std::lock_guard<std::mutex> g(keyLock);
    return static_cast<int>(keys.size());
}

} // namespace input_test
