// A world for sprite tests: real frame loop, virtual clock, scripted touch,
// and the compositor drawing into a 640 x 480 memory frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Sprite.h"
#include "SpriteProbes.h"
#include "World.h"
#include "WorldHooks.h"

namespace sprite_test {

extern Touch touch;

class SpriteWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame ending at world time now + ms (the frame loop's due time).
    void Frame(uint32_t ms = 33);
    // Frames until the world time reaches t (the last frame ends at t).
    void FrameTo(uint32_t t);
    void Press(int x, int y) { touch = {x, y, 1}; }
    void Release() { touch.buttons = 0; }
    // Every screen sprite draws; the compositor paints the frame.
    void Draw();
    uint16_t Pixel(int x, int y) const { return frame[static_cast<size_t>(y) * 640 + x]; }

    // A w x h bitmap of one colour (5-6-5), owned by the test.
    Bitmap* Solid(int w, int h, uint16_t colour);
    // A frame chain of n bitmaps, frame i of size (i + 1) x 1.
    Bitmap* Chain(int n);
    int TimedCount(Sprite* s) const;

    DOSLinuxWorld* world = nullptr;
    std::vector<uint16_t> frame;
    std::vector<Bitmap*> bitmaps;

private:
    testsupport::WorldGlobalsGuard globals_;
};

} // namespace sprite_test
