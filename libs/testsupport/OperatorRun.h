// What the operator plug-ins' screen runs share: a machine laid out by
// make-machine, a private X server, one program at a time on it, and
// touches that are repeated until the screen answers. A run's fixture
// derives from it and reads the pictures it looks for in its SetUp, before
// a program's first load converts them.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "NVRAMImage.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

namespace testsupport {

class OperatorRun : public ::testing::Test {
public:
    struct Place {
        int x, y;
    };

protected:
    explicit OperatorRun(const char* prefix) : prefix_(prefix) { }

    void SetUp() override
    {
        machine_.reset(new TestMachine(prefix_));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        x_.reset(new XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        program_.reset();
        x_.reset();
        machine_.reset();
    }

    void Start(const char* program, std::vector<std::string> argv = {})
    {
        argv.insert(argv.begin(), program);
        program_.reset(new Program(*x_, argv,
            {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"},
            Output()));
        ASSERT_TRUE(program_->Started());
    }
    std::string Output() const { return root_ + "/output.txt"; }
    std::string Said() const { return ReadText(Output()); }

    bool Shows(const Screenshot& s, Place p, uint16_t colour) const { return Near565(s.Pixel565(p.x, p.y), colour); }
    bool WaitShown(Place p, uint16_t colour, bool shown = true, int timeoutMs = 30000)
    {
        return WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return Shows(s, p, colour) == shown; }, timeoutMs);
    }
    // Held for several frames: the window mode reads the pointer once a frame.
    bool Touch(Place p) { return Press(*x_, p.x, p.y, 400) && (SleepMs(300), true); }
    // A loaded host may draw a frame too late for a touch: touched again
    // until the screen answers (the colour at `at` shown or gone).
    bool TouchUntil(Place p, Place at, uint16_t colour, bool shown = true)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!Touch(p)) return false;
            if (WaitShown(at, colour, shown, 8000)) return true;
        }
        return false;
    }

    std::string SettingsFile() const { return root_ + "/var/config/nvram.dat"; }
    bool ReadSettings(NVRAMImage& image)
    {
        std::ifstream in(SettingsFile(), std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        return in.gcount() == static_cast<std::streamsize>(sizeof image);
    }

    std::unique_ptr<TestMachine> machine_;
    std::string root_;
    std::unique_ptr<XServer> x_;
    std::unique_ptr<Program> program_;
    Screenshot shot_;

private:
    const char* prefix_;
};

} // namespace testsupport
