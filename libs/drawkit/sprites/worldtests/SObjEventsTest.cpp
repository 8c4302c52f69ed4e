// The frame-counted events of SObj, run by the world's frame loop.
#include <vector>

#include "WorldTestSupport.h"
#include "kglob.h"

using namespace world_test;

namespace {

// Events here are timed by KGlob.FrameCount, not by milliseconds, so one call of Frame is one step
// of an event. The 33 ms only give the world a due time to run to.
class SObjEvents : public WorldTest {
protected:
    void Frame()
    {
        KGlob.NextFrameDue = world->Now + 33;
        world->NextFrame(1);
    }
    // A chain of n frames whose frame k (from 1) is k pixels wide.
    Bitmap* Chain(int n)
    {
        Bitmap* first = CompressedChain(n);
        for (Bitmap* b = first; b; b = b->NextFrame) owned.push_back(b);
        return first;
    }
    SObj* Obj() { return world->AllocSprite(nullptr, SF_ONSCREEN); }
    static int EventCount(SObj* o)
    {
        int n = 0;
        // The last node is the end marker and is not counted, so an empty list gives 0.
        for (ListObj* p = o->Events->First(); p && p->Next; p = p->Next) ++n;
        return n;
    }
    // New events go to the front of the list. Call this only when the object has an event, because
    // the front of an empty list is the end marker.
    static Event* Newest(SObj* o) { return static_cast<Event*>(o->Events->First()->Data); }
};

// Both ends of the window count, so ten frames run from now to now + 9. The first frame already
// moves the object: without easing it covers 100 / 10 = 10. Each ease may take its own path but
// has to finish on the target.
TEST_F(SObjEvents, MoveRunsTenFramesFromNowAndEndsOnTheTargetForEveryEase)
{
    for (unsigned char ease : {0, 1, 2, 3}) {
        SObj* o = Obj();
        const uint32_t now = KGlob.FrameCount;
        o->MoveSprite(0, 0, 0, 100, -50, 20, 10, 0, ease);
        EXPECT_EQ(o->X, 0.0f) << "placed at the start at once";
        EXPECT_EQ(Newest(o)->StartFrame, now);
        EXPECT_EQ(Newest(o)->EndFrame, now + 9);
        std::vector<float> xs;
        for (int i = 0; i < 10; ++i) {
            Frame();
            xs.push_back(o->X);
        }
        EXPECT_NEAR(o->X, 100.0f, 1e-3) << "ease " << int(ease);
        EXPECT_NEAR(o->Y, -50.0f, 1e-3);
        EXPECT_NEAR(o->Z, 20.0f, 1e-3);
        if (ease == 0) {
            EXPECT_FLOAT_EQ(xs[0], 10.0f);
        } else if (ease == 2) {
            EXPECT_GT(xs[0], 10.0f) << "fast start";
        } else if (ease == 3) {
            EXPECT_LT(xs[0], 10.0f) << "slow start";
        }
        Frame();
        EXPECT_NEAR(o->X, 100.0f, 1e-3) << "the window is over";
        delete o;
    }
}

TEST_F(SObjEvents, RunAnimShowsEachFrameOfEachLoopAndThenDeletes)
{
    Bitmap* chain = Chain(6);
    SObj* o = Obj();
    // Frames 3 to 5 played twice make six shown frames, and the final 1 asks for deletion
    // afterwards.
    o->RunAnim(chain, 3, 5, 2, 0, 1);
    std::vector<int> shown;
    int frames = 0;
    // Membership is tested before the object is read, since the animation may have deleted it
    // during the frame. The limit of 20 ends the loop if the deletion never comes.
    while (IsInList(world->ObjList, o) && frames < 20) {
        Frame();
        ++frames;
        if (IsInList(world->ObjList, o) && frames <= 6) shown.push_back(o->Bmp->Width);
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 3, 4, 5}));
    EXPECT_EQ(frames, 7) << "deleted in the frame after the last one shown";
}

TEST_F(SObjEvents, HalfSpeedKeepsEveryAnimationFrameForTwoWorldFrames)
{
    Bitmap* chain = Chain(4);
    SObj* o = Obj();
    // Full speed is 0x10000, so this is half. Going from frame 1 to 4 takes 3 steps, and 3 / 0.5 =
    // 6 is the distance between start and end. The frame shown is 1 plus half the elapsed frames,
    // rounded up, which is why frame 1 appears once and the others twice.
    o->AnimSpeed = 0x8000;
    o->RunAnim(chain, 1, 4, 1, 0, 0);
    EXPECT_EQ(Newest(o)->EndFrame - Newest(o)->StartFrame, 6u);
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) {
        Frame();
        shown.push_back(o->FrameNo);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 3, 3, 4, 4}));
    delete o;
}

TEST_F(SObjEvents, LoopObjAnimPlaysTheLeadInOnceThenLoopsTheRest)
{
    Bitmap* chain = Chain(5);
    SObj* o = Obj();
    // Frames 1 and 2 are the lead-in, 3 is where the loop starts and 5 is the last: 2 + 2 x 3 = 8
    // frames in all.
    o->LoopObjAnim(chain, 1, 3, 5, 2, 0, 0);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        Frame();
        shown.push_back(o->FrameNo);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 3, 4, 5}));
    delete o;
}

TEST_F(SObjEvents, CurveNumWritesEachWidthAndEndsOnTheEndValue)
{
    SObj* o = Obj();
    int i32 = -1;
    short i16 = -1;
    signed char i8 = -1;
    unsigned char u8 = 7;
    o->CurveNum(&i32, 100000, 100000, -100000, -100000, 4, 0, 0);
    o->CurveNum(&i16, -300, -300, 300, 300, 4, 0, 1);
    o->CurveNum(&i8, 10, 10, -100, -100, 4, 0, 2);
    o->CurveNum(&u8, 0, 0, 255, 255, 4, 0, 0);
    // The start values are written by the calls themselves, before any frame has run.
    EXPECT_EQ(i32, 100000);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(i8, 10);
    EXPECT_EQ(u8, 0);
    Frame();
    // Each control equals its own end value, so the blend is 0.75 x 100000 + 0.25 x -100000 =
    // 50000.
    EXPECT_EQ(i32, 50000) << "a quarter of the way, controls on the line";
    for (int k = 0; k < 3; ++k) Frame();
    EXPECT_EQ(i32, -100000);
    EXPECT_EQ(i16, 300);
    EXPECT_EQ(i8, -100);
    EXPECT_EQ(u8, 255);
    delete o;
}

// The points are passed as start, its control, end, its control, so the end comes third, not last.
// Swapping the last two would land the sprite on y = 60.
TEST_F(SObjEvents, CurveSpriteBendsTowardsTheControlPointsAndLandsOnTheEnd)
{
    SObj* o = Obj();
    // Both control points 40 above the straight line: the middle of the path
    // rises above it, the ends stay where they were asked to be.
    o->CurveSprite(0, 100, 0, 0, 60, 0, 100, 100, 0, 100, 60, 0, 10, 0, 0);
    for (int k = 0; k < 5; ++k) Frame();
    EXPECT_FLOAT_EQ(o->X, 50.0f);
    // f = 5 of 10: 0.5 x (100 + 5 x -4) + 0.5 x (100 + 5 x -4) = 80.
    EXPECT_FLOAT_EQ(o->Y, 80.0f);
    for (int k = 0; k < 5; ++k) Frame();
    EXPECT_FLOAT_EQ(o->X, 100.0f);
    EXPECT_FLOAT_EQ(o->Y, 100.0f);
    delete o;
}

// After a delay of 2 the move covers now + 2 to now + 11, so the hide falls on now + 12. Counting
// the current frame as well, 13 frames are left. The sound is a single frame inside that span.
TEST_F(SObjEvents, HideAfterLastFallsOnTheFrameAfterTheMove)
{
    SObj* o = Obj();
    const uint32_t now = KGlob.FrameCount;
    o->MoveSprite(0, 0, 0, 10, 0, 0, 10, 2, 0);
    o->HideAfterLast(0);
    EXPECT_EQ(Newest(o)->StartFrame, now + 12);
    EXPECT_EQ(o->FramesLeft(), 13);
    o->PlaySound(const_cast<char*>("coin"), 64, 3);
    EXPECT_EQ(Newest(o)->Type, SEV_SOUND);
    EXPECT_EQ(Newest(o)->StartFrame, now + 3);
    EXPECT_EQ(Newest(o)->EndFrame, now + 3);
    std::vector<int> visible;
    for (int k = 0; k < 14; ++k) {
        Frame();
        visible.push_back(o->Visible);
    }
    // Index 11 is the move's last frame, with the sprite still visible; index 12 is the frame of
    // the hide.
    EXPECT_EQ(visible[11], 2);
    EXPECT_EQ(visible[12], 0);
    Frame();
    EXPECT_EQ(o->FramesLeft(), 0) << "every window is over and dropped";
    EXPECT_EQ(EventCount(o), 0);
    delete o;
}

// Carries what a callback needs. The callbacks are lambdas without captures and receive only a
// pointer, so the object or the counter has to travel in the event's data.
struct Probe : public Group {
    SObj* obj = nullptr;
    int* runs = nullptr;
};

TEST_F(SObjEvents, CallbackMayDeleteItsOwnObjectMidWalk)
{
    SObj* o = Obj();
    static int later = 0;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    later = 0;
    // Added first, so walked after the deleting one (newest first).
    Probe* after = new Probe();
    after->runs = &later;
    o->AddFrameEvent(
        99, [](void* d) { ++*static_cast<Probe*>(d)->runs; }, after, 0, 0xFFFFFFFF);
    Probe* p = new Probe();
    p->obj = o;
    // The window 0 to 0xFFFFFFFF makes the event due in the very next frame. Its callback deletes
    // the object whose events are being walked, so the walk must not touch that object or its
    // remaining events afterwards.
    o->AddFrameEvent(
        98, [](void* d) { delete static_cast<Probe*>(d)->obj; }, p, 0, 0xFFFFFFFF);
    Frame();
    EXPECT_FALSE(IsInList(world->ObjList, o));
    EXPECT_FALSE(IsInList(world->ScreenList, o));
    EXPECT_EQ(later, 0) << "nothing of the deleted object runs afterwards";
    // A further frame shows that the world can carry on without the deleted object.
    Frame();
}

TEST_F(SObjEvents, CallbackMayAddAndStripEventsMidWalk)
{
    SObj* o = Obj();
    static int moved = 0;
    moved = 0;
    Probe* keep = new Probe();
    keep->runs = &moved;
    o->AddFrameEvent(
        97, [](void* d) { ++*static_cast<Probe*>(d)->runs; }, keep, 0, 0xFFFFFFFF);
    Probe* p = new Probe();
    p->obj = o;
    o->AddFrameEvent(
        96,
        [](void* d) {
            // The object is taken from the data first, because the callback later strips its own
            // event and must not rely on that data afterwards.
            SObj* self = static_cast<Probe*>(d)->obj;
            self->StripEvents(97);
            // Starts next frame: this frame's walk has passed the front.
            self->MoveSprite(0, 0, 0, 30, 0, 0, 3, 1, 0);
            self->StripEvents(96); // its own record goes too
        },
        p, 0, 0xFFFFFFFF);
    Frame();
    EXPECT_EQ(moved, 0) << "a stripped event does not run";
    // Both callback events are gone and only the new move is left. Its delay of 1 puts it in the
    // next three frames, which end at 30.
    EXPECT_EQ(EventCount(o), 1);
    for (int k = 0; k < 3; ++k) Frame();
    EXPECT_FLOAT_EQ(o->X, 30.0f);
    delete o;
}

// Each call breaks one rule: a first frame below 1, a last frame past the chain's three, a loop
// count of 0 or -2, no chain, a negative delay, zero speed, a length of 0 or less, a number 3
// bytes wide, a null address, or a null sound name. Refused calls also write no start value, so v
// stays 5.
TEST_F(SObjEvents, BadCountsAndWidthsAddNoEvent)
{
    Bitmap* chain = Chain(3);
    SObj* o = Obj();
    int v = 5;
    o->RunAnim(chain, 0, 2, 1, 0, 0);
    o->RunAnim(chain, 1, 4, 1, 0, 0);
    o->RunAnim(chain, 1, 3, 0, 0, 0);
    o->RunAnim(chain, 1, 3, -2, 0, 0);
    o->RunAnim(nullptr, 1, 1, 1, 0, 0);
    o->RunAnim(chain, 1, 3, 1, -5, 0);
    o->AnimSpeed = 0;
    o->RunAnim(chain, 1, 3, 1, 0, 0);
    // Full speed is restored so that the endless animation below is not refused for its speed.
    o->AnimSpeed = 0x10000;
    o->MoveSprite(0, 0, 0, 1, 1, 1, 0, 0, 0);
    o->CurveSprite(0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, -3, 0, 0);
    o->CurveNum(3, reinterpret_cast<unsigned long>(&v), 0, 0, 1, 1, 5, 0, 0);
    o->CurveNum(4, 0, 0, 0, 1, 1, 5, 0, 0);
    o->PlaySound(nullptr, 0, 0);
    EXPECT_EQ(EventCount(o), 0);
    EXPECT_EQ(v, 5);
    // An endless animation keeps a window that fits a frame number.
    o->RunAnim(chain, 1, 3, -1, 0, 0);
    // With both ends counted the window is 30000000 frames, about eleven days at 33 ms each. Of
    // the negative loop counts tried here, -1 means endless while -2 is refused.
    EXPECT_EQ(Newest(o)->EndFrame - Newest(o)->StartFrame, 29999999u);
    delete o;
}

} // namespace
