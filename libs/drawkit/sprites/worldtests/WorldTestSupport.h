// A world on a virtual clock for the world's tests: the timer, the 1 ms
// sleep, the platform button state and the touch sample are scripted; the
// machine root is a temporary folder; the screen is a 640 x 480 memory
// bitmap over a static background buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "SObj.h"
#include "Sprite.h"
#include "SpriteProbes.h"
#include "World.h"
#include "WorldHooks.h"

struct BITMAP;

namespace world_test {

struct Clock {
    uint32_t now = 50000;
    uint32_t sleeps = 0;      // sleeps taken by the frame wait
    uint32_t slept = 0;       // ms they lasted together
    uint32_t reads = 0;       // timer reads
    uint32_t costPerRead = 0; // ms that pass on every read (drawing cost)
    int buttons = 0;          // the platform's button state seen by the wait
    int pressAfterMs = -1;    // the platform button goes down after n ms of
                              // sleep, ending the sleep as a report does
};
extern Clock vclock;

using sprite_test::Touch;
extern Touch touch;

// The machine root of the test process.
const std::string& MachineRootDir();
// Writes a file (creating folders); true on success.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
bool Exists(const std::string& path);

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A w x h bitmap of one 5-6-5 colour with a surface, owned by the test.
    Bitmap* Solid(int w, int h, uint16_t colour, bool transparent = true);
    // A chain of n compressed frames, frame i of (i + 1) x 2 pixels, owned by
    // the caller (or handed to the world's list).
    Bitmap* CompressedChain(int n);
    uint16_t ScreenPixel(int x, int y) const;

    DOSLinuxWorld* world = nullptr;
    BITMAP* screen = nullptr;
    short staticVB = -1;
    std::vector<Bitmap*> owned;

private:
    testsupport::WorldGlobalsGuard globals_;
};

} // namespace world_test
