/*
 * Gives each test a fresh world whose time moves only as the test asks. A shared environment opens
 * the offline root before the first test runs; SetUp then builds the world, fixes its clock at
 * 10000 and points the compositor at a memory frame. Frame and FrameTo choose the due time and run
 * the world up to it, while Draw is a separate step that must come before a test reads pixels.
 * TearDown removes leftover sprites, then the world, then the bitmaps.
 */
#include "SpriteTestWorld.h"
#include <memory>
#include "OfflineRoot.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Compositor.h"
#include "kglob.h"

namespace sprite_test {

Touch touch;

namespace {

void ScriptedTouch()
{
    SampleTouch(touch);
}

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        offline.reset(new testsupport::OfflineRoot("korba-sprites"));
        root = offline->Path();
    }
    void TearDown() override { offline.reset(); }
    std::unique_ptr<testsupport::OfflineRoot> offline;
    std::string root;
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

} // namespace

void SpriteWorld::SetUp()
{
    touch = Touch();
    WorldSetTouchSample(ScriptedTouch);
    world = new DOSLinuxWorld;
    KGlob.World = world;
    // Without a display the world reports that it found no background; the
    // tests install their own below.
    testing::internal::CaptureStdout();
    world->Init(0);
    testing::internal::GetCapturedStdout();
    world->Now = world->PrevTime = 10000;
    KGlob.NextFrameDue = world->Now;
    KGlob.Mouse.LastButtons = 0;
    KGlob.EngineMode = 2;
    // The world found no display background; the tests give the compositor
    // a plain frame over a black background.
    frame.assign(640 * 480, 0);
    CompositorSetBackground(nullptr, 640);
    DGAInitGraph();
    CompositorSetFrame(frame.data(), 640);
}

void SpriteWorld::TearDown()
{
    // Sprites still listed belong to the test; the menus' world leaves them.
    if (world->ScreenList) {
        // The list is read afresh each round because deleting a sprite is what takes it off the
        // list and brings the loop to its end.
        while (world->ScreenList->First() != world->ScreenList->EndMarker())
            delete static_cast<Sprite*>(static_cast<Group*>(world->ScreenList->First()->Data));
    }
    world->Kill();
    delete world;
    KGlob.World = nullptr;
    // Bitmaps go last, since sprites deleted above may still have pointed at them.
    for (Bitmap* b : bitmaps) delete b;
}

void SpriteWorld::Frame(uint32_t ms)
{
    KGlob.NextFrameDue = world->Now + ms;
    world->NextFrame(0);
}

// From 10000 to 10100 this runs three frames of 33 and a last one of 1. A time already reached
// runs no frame.
void SpriteWorld::FrameTo(uint32_t t)
{
    while (world->Now + 33 < t) Frame(33);
    if (world->Now < t) Frame(t - world->Now);
}

void SpriteWorld::Draw()
{
    ListObj* n = world->ScreenList->First();
    // The end marker is the node without a Next, so it is never drawn.
    while (n->Next) {
        static_cast<Sprite*>(static_cast<Group*>(n->Data))->DoDraw();
        n = n->Next;
    }
    DrawSpriteScreen();
}

Bitmap* SpriteWorld::Solid(int w, int h, uint16_t colour)
{
    Bitmap* b = new Bitmap(w, h, 1, &KGlob.Video, 16);
    clear_to_color(b->AllegBmp, colour);
    bitmaps.push_back(b);
    return b;
}

Bitmap* SpriteWorld::Chain(int n)
{
    Bitmap* first = nullptr;
    Bitmap* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        Bitmap* b = Solid(i + 1, 1, 0xFFFF);
        if (!first) first = b;
        if (prev) prev->NextFrame = b;
        b->PrevFrame = prev;
        prev = b;
    }
    return first;
}

int SpriteWorld::TimedCount(Sprite* s) const
{
    return s->TimedEvents ? s->TimedEvents->Count() : 0;
}

} // namespace sprite_test
