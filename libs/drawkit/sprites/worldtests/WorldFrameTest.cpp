/*
 * Runs a world frame by frame on the fixture's scripted clock and touch, and checks what a frame
 * does to time, clicks, deletion and attached objects. The pacing tests call PlayMovie or
 * WaitOnFrame and compare the sleep counters in vclock with the world clock. The click and object
 * tests go through Frame and Tap, which store a touch and then run NextFrame once per frame.
 * Results come back through click counters, deleted flags and list membership, so a deletion can
 * be checked without reading the deleted object.
 */
#include <csignal>
#include <functional>
#include <vector>

#include "WorldTestSupport.h"
#include "Events.h"
#include "StopRequest.h"
#include "kglob.h"

using namespace world_test;

namespace {

// A probe without a picture.
class ClickProbe : public sprite_test::ProbeSprite {
public:
    explicit ClickProbe(unsigned short flags, bool* deleted = nullptr) : ProbeSprite(nullptr, flags, deleted) { }
};

// Runs a callback as a frame event of its sprite.
class CallEvent : public EventO {
public:
    explicit CallEvent(std::function<void(Sprite*)> fn) : EventO(0, 0xFFFFFFFFu), Fn(std::move(fn)) { }
    int DoIt(Sprite* s, int) override
    {
        Fn(s);
        return 1;
    }
    std::function<void(Sprite*)> Fn;
};

class WorldFrame : public WorldTest {
protected:
    // One frame of the loop with the touch as given.
    void Frame(int x, int y, int buttons, unsigned char withObjects = 0)
    {
        touch = {x, y, buttons};
        KGlob.NextFrameDue = world->Now + 33;
        world->NextFrame(withObjects);
    }
    // The frame with the button up comes first, so the second one counts as a new press even if
    // the previous frame left the touch held down.
    void Tap(int x, int y)
    {
        Frame(x, y, 0);
        Frame(x, y, 1);
    }
};

// Drawing that costs no virtual time, so in the tests using it the clock moves only by what the
// wait sleeps.
void NoDraw(unsigned char)
{
}

} // namespace

TEST_F(WorldFrame, FramesCountedOutWhileAskedToStopTakeNoTime)
{
    StopRequest::Make(SIGTERM);
    const uint32_t slept = vclock.slept;
    EXPECT_EQ(world->PlayMovie(500, 0, NoDraw, 0), 500);
    EXPECT_EQ(KGlob.FrameCount, 500u);
    EXPECT_EQ(vclock.slept, slept);
    // Withdraws the request so that it does not reach later tests in the same process. EXPECT does
    // not return on failure, so a failed check above still gets here.
    StopRequest::Forget();
}

TEST_F(WorldFrame, PacedFramesAdvanceTheWorldClockByExactlyOneFrameEach)
{
    const uint32_t start = world->Now;
    EXPECT_EQ(world->PlayMovie(100, 0, NoDraw, 0), 100);
    EXPECT_EQ(world->Now - start, 3300u);
    EXPECT_EQ(world->Now - world->PrevTime, 33u);
    EXPECT_EQ(KGlob.FrameCount, 100u);
    // The wait slept the frames away, once per frame, instead of spinning.
    EXPECT_GE(vclock.slept, 3200u);
    EXPECT_LE(vclock.sleeps, 100u);
}

TEST_F(WorldFrame, LateFramesSlowTheWorldClockInsteadOfSkipping)
{
    const uint32_t start = world->Now;
    const uint32_t wallStart = vclock.now;
    // Static, so the drawing lambda can reach it without a capture.
    static uint32_t* wall = &vclock.now;
    // Every frame's drawing costs 50 ms, more than a frame at 30 per second.
    world->PlayMovie(
        100, 30, [](unsigned char) { *wall += 50; }, 0);
    // The world clock gets 100 x 33 = 3300 ms while the timer moves at least 100 x 50 = 5000 ms.
    // Each frame overruns its due time by 17 ms, so there is never anything left to sleep.
    EXPECT_EQ(world->Now - start, 3300u);
    EXPECT_GE(vclock.now - wallStart, 5000u);
    EXPECT_EQ(vclock.sleeps, 0u);
}

TEST_F(WorldFrame, WaitSleepsOnlyForADueTimeWithinReach)
{
    // A due time up to one frame (33 ms) ahead is slept out in full. At 40 or 70 ms ahead the wait
    // does not sleep at all and the offset takes up the difference.
    struct Case {
        uint32_t ahead, slept;
    } cases[] = {{0, 0}, {20, 20}, {33, 33}, {40, 0}, {70, 0}};
    for (const Case& c : cases) {
        // Only the counters start afresh for each case. The timer runs on from the case before,
        // which is why the due time is taken relative to it.
        vclock.sleeps = 0;
        vclock.slept = 0;
        RealTimeOffset = 0;
        LastFrameSpeed = 33;
        KGlob.NextFrameDue = vclock.now + c.ahead;
        const uint32_t due = KGlob.NextFrameDue;
        world->WaitOnFrame(33, false);
        EXPECT_EQ(vclock.slept, c.slept) << "due " << c.ahead << " ms ahead";
        EXPECT_EQ(vclock.sleeps, c.slept ? 1u : 0u) << "due " << c.ahead << " ms ahead: one sleep";
        EXPECT_EQ(KGlob.NextFrameDue, due + 33) << "due " << c.ahead << " ms ahead";
        // In the 40 ms case the timer has not moved, so the offset has to become -40, wrapped in
        // unsigned arithmetic, for the difference to equal the due time.
        EXPECT_EQ(vclock.now - RealTimeOffset, due) << "the world vclock stands at the due time";
    }
}

TEST_F(WorldFrame, NewTouchStartsTheFrameAtOnceAndThePaybackIsThreeMsPerFrame)
{
    // The world clock starts 10000 ms behind the timer, which leaves room for a speed-up. With the
    // timer at 50000 the frame is due at world time 40033.
    RealTimeOffset = 10000;
    LastFrameSpeed = 33;
    KGlob.NextFrameDue = vclock.now - RealTimeOffset + 33;
    InternalButton = 1;
    vclock.pressAfterMs = 10;
    world->WaitOnFrame(33, true);
    EXPECT_EQ(vclock.slept, 10u);
    EXPECT_EQ(vclock.sleeps, 1u);
    // The press cuts the 33 ms wait after 10 ms and the other 23 ms are owed. A world clock at
    // 40033 with the timer at 50010 means an offset of 9977, which is 23 less than before.
    EXPECT_EQ(FudgeTime, 23u);
    std::vector<uint32_t> owed;
    vclock.pressAfterMs = -1;
    vclock.buttons = 0;
    for (int i = 0; i < 9; ++i) {
        world->WaitOnFrame(33, true);
        owed.push_back(FudgeTime);
    }
    // From 23 each wait pays back 3 ms until 2 is left. That is less than one payment, so it stays
    // owed.
    EXPECT_EQ(owed, (std::vector<uint32_t>{20, 17, 14, 11, 8, 5, 2, 2, 2}));
}

TEST_F(WorldFrame, PaybackMovesTheOffsetByThreeMs)
{
    // Of the 7 ms owed, 3 are paid in this frame. The offset grows from 0 to 3, so the world clock
    // reaches the due time only when the timer has run 33 + 3 = 36 ms.
    FudgeTime = 7;
    LastFrameSpeed = 33;
    KGlob.NextFrameDue = vclock.now + 33;
    RealTimeOffset = 0;
    world->WaitOnFrame(33, false);
    EXPECT_EQ(FudgeTime, 4u);
    // The vclock ran 3 ms slower: the frame waited 36 ms of the system timer.
    EXPECT_EQ(vclock.slept, 36u);
    EXPECT_EQ(vclock.sleeps, 1u);
}

TEST_F(WorldFrame, HeldTouchDuringTheWaitDoesNotSpin)
{
    // The world vclock equals the system timer, so a speed-up cannot be paid
    // for; a touch held down all through the wait must still let it sleep.
    LastFrameSpeed = 33;
    KGlob.NextFrameDue = vclock.now + 33;
    RealTimeOffset = 0;
    InternalButton = 1;
    vclock.buttons = 1;
    // The refused speed-up shows in the message on stdout, so the output is captured. The check
    // wants the message at position 0, with nothing printed ahead of it.
    testing::internal::CaptureStdout();
    world->WaitOnFrame(33, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Can't fudge touch time speedup"), 0u);
    EXPECT_LT(vclock.reads, 200u);
    EXPECT_EQ(vclock.slept, 33u);
    EXPECT_EQ(vclock.sleeps, 1u);
}

TEST_F(WorldFrame, HitTestSlackAndTieRule)
{
    struct Rect {
        float x, y, w, h, z;
    };
    // The slack is 12 px: a box from 100 to 150 is still hit at 162 but not at 163. At 148 the
    // touch is inside that box and 12 px left of the one at 160, and containing wins despite the
    // other's depth of 9. At 119 the distances are 9 and 6, so the second box wins. At 115 both
    // are 5 and the later one wins, the opposite of the rule for equal depth inside.
    struct Case {
        const char* what;
        std::vector<Rect> list; // in screen-list order
        int tx, ty;
        int winner; // index into list, -1 none
    } cases[] = {
        {"12 px right of the edge reaches it", {{100, 100, 50, 20, 0}}, 162, 110, 0},
        {"13 px right of the edge does not", {{100, 100, 50, 20, 0}}, 163, 110, -1},
        {"edges count as inside", {{100, 100, 50, 20, 0}}, 150, 120, 0},
        {"higher depth wins inside", {{100, 100, 50, 50, 1}, {100, 100, 50, 50, 5}}, 120, 120, 1},
        {"equal depth: earlier in the list", {{100, 100, 50, 50, 3}, {100, 100, 50, 50, 3}}, 120, 120, 0},
        {"containing beats near, near first", {{160, 100, 50, 50, 9}, {100, 100, 50, 50, 0}}, 148, 120, 1},
        {"containing beats near, near last", {{100, 100, 50, 50, 0}, {160, 100, 50, 50, 9}}, 148, 120, 0},
        {"nearest of the near ones", {{100, 100, 10, 10, 0}, {125, 100, 10, 10, 0}}, 119, 105, 1},
        {"equal distance: the later one", {{100, 100, 10, 10, 0}, {120, 100, 10, 10, 0}}, 115, 105, 1},
        {"zero size is never near", {{100, 100, 0, 0, 0}}, 100, 100, -1},
    };
    for (const Case& c : cases) {
        std::vector<ClickProbe*> sprites(c.list.size());
        // Each new sprite goes to the front of the screen list: build backwards.
        for (size_t i = c.list.size(); i-- > 0;) {
            ClickProbe* s = new ClickProbe(SF_ONSCREEN | SF_CLICKABLE);
            s->X = c.list[i].x;
            s->Y = c.list[i].y;
            s->SetSize(static_cast<int>(c.list[i].w), static_cast<int>(c.list[i].h));
            s->Z = c.list[i].z;
            sprites[i] = s;
        }
        Tap(c.tx, c.ty);
        for (size_t i = 0; i < sprites.size(); ++i)
            EXPECT_EQ(sprites[i]->Clicks, static_cast<int>(i) == c.winner ? 1 : 0) << c.what << ", sprite " << i;
        // The next case needs a screen list without these sprites, or they would compete for its
        // touch.
        for (ClickProbe* s : sprites) delete s;
    }
}

TEST_F(WorldFrame, ClickDeliveryFollowsPressHoldAndRelease)
{
    // The counts add up over the whole sequence. SF_REPEAT adds a click for the held frame,
    // SF_CLICKONRELEASE adds one on release to the one from the press, and a second frame with the
    // button up adds nothing.
    struct Case {
        unsigned short flags;
        int afterPress, afterHold, afterRelease;
    } cases[] = {
        {SF_CLICKABLE, 1, 1, 1},
        {SF_CLICKABLE | SF_REPEAT, 1, 2, 2},
        {SF_CLICKABLE | SF_CLICKONRELEASE, 1, 1, 2},
    };
    for (const Case& c : cases) {
        ClickProbe* s = new ClickProbe(SF_ONSCREEN | c.flags);
        s->X = 10;
        s->Y = 10;
        s->SetSize(40, 40);
        Frame(20, 20, 0);
        Frame(20, 20, 1);
        EXPECT_EQ(s->Clicks, c.afterPress) << "flags " << c.flags;
        Frame(20, 20, 1);
        EXPECT_EQ(s->Clicks, c.afterHold) << "flags " << c.flags;
        Frame(20, 20, 0);
        EXPECT_EQ(s->Clicks, c.afterRelease) << "flags " << c.flags;
        Frame(20, 20, 0);
        EXPECT_EQ(s->Clicks, c.afterRelease) << "flags " << c.flags;
        delete s;
    }
}

TEST_F(WorldFrame, ClicksDisabledReachNobody)
{
    ClickProbe* s = new ClickProbe(SF_ONSCREEN | SF_CLICKABLE);
    s->SetSize(40, 40);
    Sprite::ClicksEnabled = 0;
    Tap(5, 5);
    EXPECT_EQ(s->Clicks, 0);
    delete s;
}

TEST_F(WorldFrame, DeletionWaitsForEveryEventAndTheClick)
{
    bool aDeleted = false;
    ClickProbe* a = new ClickProbe(SF_CLICKABLE, &aDeleted);
    a->SetSize(40, 40);
    bool aliveWhenBRan = false;
    // b runs its events after a (a is first in the screen list).
    ClickProbe* b = new ClickProbe(SF_ONSCREEN);
    // A new on-screen sprite goes to the front of the list. So a is made without SF_ONSCREEN and
    // linked by hand once b exists, which puts it ahead of b.
    LinkIntoList(world->ScreenList, a, 1);
    a->FrameEvents->Push(new CallEvent([](Sprite* self) { self->Flags |= SF_DELETE; }));
    b->FrameEvents->Push(new CallEvent([&](Sprite*) { aliveWhenBRan = !aDeleted; }));
    Frame(5, 5, 0);
    EXPECT_TRUE(aDeleted);
    EXPECT_TRUE(aliveWhenBRan);
    EXPECT_FALSE(IsInList(world->ScreenList, a));
    delete b;
}

TEST_F(WorldFrame, FlaggedSpriteStillTakesThisFramesClick)
{
    bool deleted = false;
    ClickProbe* a = new ClickProbe(SF_ONSCREEN | SF_CLICKABLE, &deleted);
    a->SetSize(40, 40);
    Frame(5, 5, 0);
    a->Flags |= SF_DELETE;
    // Records when the watcher's event ran and is no click count: -1 means it never ran, 0 that it
    // ran while a still existed, -2 that a was already gone.
    int clicksSeen = -1;
    ClickProbe* watcher = new ClickProbe(SF_ONSCREEN);
    watcher->FrameEvents->Push(new CallEvent([&](Sprite*) { clicksSeen = deleted ? -2 : 0; }));
    Frame(5, 5, 1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(clicksSeen, 0);
    delete watcher;
}

TEST_F(WorldFrame, FlaggedObjectsGoWithTheirAttachmentChain)
{
    SObj* parent = world->AllocSprite(nullptr, 0);
    SObj* child = world->AllocSprite(nullptr, 0);
    SObj* other = world->AllocSprite(nullptr, 0);
    parent->Attach(child, 10, 0);
    // A chain of the caller's own, registered with the world.
    ListObj* mine = nullptr;
    ClearList(&mine, 0);
    LinkIntoList(mine, other, 1);

    // The flag outlasts the frame without objects, so the next frame with them still acts on it
    // and takes the attached child along.
    parent->ObjFlags |= OBJ_DELETE;
    Frame(0, 0, 0, 0);
    EXPECT_TRUE(IsInList(world->ObjList, parent)) << "objects are left alone without withObjects";
    Frame(0, 0, 0, 1);
    EXPECT_FALSE(IsInList(world->ObjList, parent));
    EXPECT_FALSE(IsInList(world->ObjList, child));
    EXPECT_TRUE(IsInList(world->ObjList, other));

    // This object sits in two lists, the world's own and the caller's. The flag has to clear it
    // from both.
    other->ObjFlags |= OBJ_DELETE_ALLLISTS;
    Frame(0, 0, 0, 1);
    EXPECT_FALSE(IsInList(world->ObjList, other));
    EXPECT_FALSE(IsInList(mine, other));
    // The header must leave the world's chain before it is deleted, or the chain would keep a
    // pointer to freed memory. Walking by the address of each link treats the first header like
    // any other.
    for (ListObjHeader** p = &world->ListHeaders; *p; p = &(*p)->NextHeader)
        if (*p == mine) {
            *p = (*p)->NextHeader;
            break;
        }
    delete static_cast<ListObjHeader*>(mine);
}

TEST_F(WorldFrame, DeletedChildLeavesNoDanglingAttachment)
{
    SObj* parent = world->AllocSprite(nullptr, 0);
    SObj* a = world->AllocSprite(nullptr, 0);
    SObj* b = world->AllocSprite(nullptr, 0);
    parent->Attach(b, 0, 0);
    parent->Attach(a, 0, 0); // parent -> a -> b
    delete a;
    EXPECT_EQ(parent->NextAttached, b);
    // Deleting the parent now has to reach b over the link that a's deletion closed.
    parent->ObjFlags |= OBJ_DELETE;
    Frame(0, 0, 0, 1);
    EXPECT_FALSE(IsInList(world->ObjList, b));
}

TEST_F(WorldFrame, ObjectDeleteEventRunsAfterTheLastPendingFrame)
{
    SObj* o = world->AllocSprite(nullptr, 2);
    // Frame counts start at 0: the hide falls on count 1, the deletion two
    // counts after the frame following it (count 4), i.e. in the fifth frame.
    o->HideAfterLast(1);
    o->DeleteAfterLast(2, 0);
    std::vector<int> visible;
    int frames = 0;
    // The limit of 10 turns an object that is never deleted into a failed check instead of an
    // endless loop.
    while (IsInList(world->ObjList, o) && frames < 10) {
        Frame(0, 0, 0, 1);
        ++frames;
        if (IsInList(world->ObjList, o)) visible.push_back(o->Visible);
    }
    EXPECT_EQ(frames, 5);
    // Five frames give four entries: 2 at count 0, then 0 at counts 1 to 3. In the fifth frame the
    // object is gone and its Visible is not read.
    EXPECT_EQ(visible, (std::vector<int>{2, 0, 0, 0}));
}

TEST_F(WorldFrame, AttachedChildFollowsAtTheParentsScale)
{
    SObj* parent = world->AllocSprite(nullptr, 2);
    SObj* child = world->AllocSprite(nullptr, 0);
    parent->Attach(child, 10, -4);
    parent->SetCord(100, 50, 0);
    // Scales are 16.16 fixed point, so 0x20000 is 2.0. The offsets double with it: 100 + 10 x 2 =
    // 120 and 50 - 4 x 2 = 42.
    parent->ScaleX = parent->ScaleY = 0x20000;
    Frame(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(child->X, 120.0f);
    EXPECT_FLOAT_EQ(child->Y, 42.0f);
    EXPECT_EQ(child->ScaleX, 0x20000);
}
