// The front-end tests' world: the menus' DOSLinuxWorld made current, the
// core's globals and the world's hooks reset around each test, and on the
// way out the sprites the screens retired (they wait for a frame that never
// comes), the world and the controller's screen pointers cleared.
//
// A fixture derives from MenuWorld. Hooks the world must see from its start
// (timer, delay, touch sample) are set before MenuWorld::SetUp(); whatever
// the test owns that refers to listed sprites is dropped before
// MenuWorld::TearDown().
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Compositor.h"

#include "MenuClass.h"
#include "Sprite.h"
#include "World.h"
#include "WorldHooks.h"
#include "kglob.h"

class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = new DOSLinuxWorld;
        KGlob.World = world;
        // Without a display the world reports that it found no background.
        testing::internal::CaptureStdout();
        world->Init(0);
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override
    {
        if (world->ScreenList) {
            while (world->ScreenList->First() != world->ScreenList->EndMarker())
                delete static_cast<Sprite*>(static_cast<Group*>(world->ScreenList->First()->Data));
        }
        MenuClass* menu = MenuClass::GetInstance();
        menu->CurrentScreen = nullptr;
        menu->PendingScreen = nullptr;
        world->Kill();
        delete world;
        world = nullptr;
        KGlob.World = nullptr;
    }

    // The compositor paints the frames into `frame` (640 x 480, 5-6-5) over
    // a black background instead of onto a display.
    void PaintIntoMemory()
    {
        KGlob.EngineMode = 2;
        frame.assign(640 * 480, 0);
        CompositorSetBackground(nullptr, 640);
        DGAInitGraph();
        CompositorSetFrame(frame.data(), 640);
    }

    DOSLinuxWorld* world = nullptr;
    std::vector<uint16_t> frame;

private:
    testsupport::WorldGlobalsGuard globals_;
};
