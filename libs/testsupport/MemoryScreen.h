// A 640 x 480 16-bit memory bitmap standing in for the screen while the
// object lives: the video class draws into it instead of a display. Allegro
// must be installed first (OfflineRoot does it; MemoryScreenEnvironment
// makes both for a whole test program).
//
// Header-only: a test program that includes it links the core's graphics
// part.
#pragma once
#include <allegro.h>

#include <memory>

#include "OfflineRootEnvironment.h"
#include "VideoClass.h"

namespace testsupport {

class MemoryScreen {
public:
    // colour: what the screen is cleared to, as makecol16 gives it.
    explicit MemoryScreen(int colour = 0) : bitmap_(create_bitmap_ex(16, 640, 480))
    {
        clear_to_color(bitmap_, colour);
        VideoClass::SetScreenOverride(bitmap_);
    }
    ~MemoryScreen()
    {
        VideoClass::SetScreenOverride(nullptr);
        destroy_bitmap(bitmap_);
    }
    MemoryScreen(const MemoryScreen&) = delete;
    MemoryScreen& operator=(const MemoryScreen&) = delete;

    BITMAP* Bitmap() const { return bitmap_; }

private:
    BITMAP* bitmap_;
};

// A test program's offline machine root with the memory screen in place for
// all its tests.
class MemoryScreenEnvironment : public OfflineRootEnvironment {
public:
    explicit MemoryScreenEnvironment(const char* prefix) : OfflineRootEnvironment(prefix) { }
    void SetUp() override
    {
        OfflineRootEnvironment::SetUp();
        screen_.reset(new MemoryScreen);
    }
    void TearDown() override
    {
        screen_.reset();
        OfflineRootEnvironment::TearDown();
    }
    BITMAP* Screen() const { return screen_->Bitmap(); }

private:
    std::unique_ptr<MemoryScreen> screen_;
};

} // namespace testsupport
