// Sprites in the frame loop: touches, hiding, members, drawing, deletion and
// the ownership of what a sprite holds.
#include <allegro.h>

#include <cstring>

#include "Compositor.h"
#include "Events.h"
#include "SpriteTestWorld.h"
#include "SpriteText.h"
#include "kglob.h"

namespace sprite_test {
namespace {

using Sprites = SpriteWorld;

// A touchable button: 50 x 20 (a 49 x 19 picture), one click event.
ProbeSprite* Button(SpriteWorld* t, Bitmap* pic, float x, float y, float z)
{
    ProbeSprite* s = new ProbeSprite(pic, SF_ONSCREEN | SF_CLICKABLE);
    s->SetCord(x, y, z, 0);
    (void)t;
    return s;
}

struct ReachCase {
    int x, y;
    bool reached;
};

TEST_F(Sprites, TouchReachesUpToTheSlackOutsideTheRectangle)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF);
    ProbeSprite* b = Button(this, pic, 100, 100, 0); // 100..150 x 100..120
    const ReachCase cases[] = {
        {125, 110, true},
        {100, 100, true},
        {150, 120, true}, // edges count
        {162, 110, true},
        {163, 110, false}, // 12 reaches, 13 does not
        {88, 108, true},
        {87, 108, false},
        {125, 132, true},
        {125, 133, false},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        b->Clicks = 0;
        Press(c.x, c.y);
        Frame();
        Release();
        Frame();
        EXPECT_EQ(b->Clicks, c.reached ? 1 : 0);
    }
}

TEST_F(Sprites, OverlapIsDecidedByDepthThenListOrderAndContainmentBeatsNearness)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF);
    // The screen list takes new sprites at the front: later made = earlier listed.
    ProbeSprite* low = Button(this, pic, 100, 100, 1);
    ProbeSprite* high = Button(this, pic, 110, 105, 5);
    Press(120, 110);
    Frame();
    EXPECT_EQ(high->Clicks, 1);
    EXPECT_EQ(low->Clicks, 0);
    Release();
    Frame();

    high->SetCord(110, 105, 1, 0); // equal depth: the earlier in the list
    Press(120, 110);
    Frame();
    EXPECT_EQ(high->Clicks, 2);
    EXPECT_EQ(low->Clicks, 0);
    Release();
    Frame();

    // A sprite merely near the point loses to one containing it, whatever
    // its depth and place.
    ProbeSprite* nearFront = Button(this, pic, 155, 100, 50);
    Press(152, 110); // inside low (100..150)? no: 2 right of it; inside nearFront? 3 left
    Frame();
    Release();
    Frame();
    EXPECT_EQ(nearFront->Clicks, 0);
    EXPECT_EQ(high->Clicks, 3); // high spans 110..160 and contains 152
}

TEST_F(Sprites, HeldTouchRepeatsOnlyWithRepeatFlag)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF);
    ProbeSprite* once = Button(this, pic, 0, 0, 0);
    ProbeSprite* again = Button(this, pic, 300, 0, 0);
    again->Flags |= SF_REPEAT;
    Press(10, 10);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(once->Clicks, 1);
    Release();
    Frame();
    Press(310, 10);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(again->Clicks, 4);
}

TEST_F(Sprites, ClicksEnabledGatesEveryTouch)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF);
    ProbeSprite* b = Button(this, pic, 0, 0, 0);
    Sprite::ClicksEnabled = 0;
    Press(10, 10);
    Frame();
    Release();
    Frame();
    EXPECT_EQ(b->Clicks, 0);
    Sprite::ClicksEnabled = 1;
    Press(10, 10);
    Frame();
    EXPECT_EQ(b->Clicks, 1);
}

TEST_F(Sprites, ClickEventsRunAfterSpriteClickAndOnReleaseAgain)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF);
    ProbeSprite* b = new ProbeSprite(pic, SF_ONSCREEN | SF_CLICKONRELEASE);
    // A click event alone makes the sprite touchable.
    b->ClickEvents->Push(new seSetAlpha(77, 0));
    Press(10, 10);
    Frame();
    EXPECT_EQ(b->Clicks, 1);
    EXPECT_EQ(b->Alpha, 77);
    EXPECT_EQ(CORSprite, b);
    b->Alpha = 0;
    Frame(); // still held
    EXPECT_EQ(b->Clicks, 1);
    Release();
    Frame();
    EXPECT_EQ(b->Clicks, 2);
    EXPECT_EQ(b->Alpha, 77);
    EXPECT_EQ(CORSprite, nullptr);

    // Deleting the waiting sprite ends the wait: nothing is delivered to it.
    Press(10, 10);
    Frame();
    delete b;
    EXPECT_EQ(CORSprite, nullptr);
    Release();
    Frame();
}

TEST_F(Sprites, HiddenAndDisabledSpritesTakeNoTouchesButKeepTheirEvents)
{
    Bitmap* pic = Solid(49, 19, 0xF800);
    ProbeSprite* b = Button(this, pic, 20, 20, 0);
    Draw();
    EXPECT_EQ(Pixel(25, 25), 0xF800);

    b->SetCord(SPRITE_HIDDEN_X, 20, 0, 0);
    b->SetAlpha(9, 100);
    Draw();
    EXPECT_EQ(Pixel(25, 25), 0);
    Press(25, 25);
    Frame();
    Release();
    Frame();
    EXPECT_EQ(b->Clicks, 0);

    b->Disable(0, false);
    b->SetCord(20, 20, 0, 0);
    Draw();
    EXPECT_EQ(Pixel(25, 25), 0);
    EXPECT_EQ(b->CompEntry, 0u);
    Press(25, 25);
    Frame();
    Release();
    Frame();
    Frame();
    EXPECT_EQ(b->Clicks, 0);
    EXPECT_EQ(b->Alpha, 9); // the timed event ran while hidden

    b->Enable(0);
    b->SetAlpha(0, 0);
    Draw();
    EXPECT_EQ(Pixel(25, 25), 0xF800);
    Press(25, 25);
    Frame();
    EXPECT_EQ(b->Clicks, 1);
}

TEST_F(Sprites, MembersMoveDrawAndTouchRelativeToTheirParent)
{
    Bitmap* pic = Solid(9, 9, 0x07E0);
    Sprite* parent = new Sprite(nullptr, SF_ONSCREEN);
    parent->SetCord(100, 50, 0, 0);
    parent->Members = new List();
    ProbeSprite* child = new ProbeSprite(pic, SF_CLICKABLE);
    child->SetCord(10, 5, 0, 0);
    parent->Members->Push(child);
    Draw();
    EXPECT_EQ(Pixel(110, 55), 0x07E0);
    EXPECT_EQ(Pixel(109, 55), 0);
    Press(112, 57);
    Frame();
    EXPECT_EQ(child->Clicks, 1);

    // Parent alpha 200 and member alpha 100 clamp to 255: not drawn.
    parent->Alpha = 200;
    child->Alpha = 100;
    parent->Flags |= SF_DIRTY;
    Draw();
    EXPECT_EQ(child->CompEntry, 0u);
    EXPECT_EQ(Pixel(110, 55), 0);
    delete parent; // takes the member with it
}

TEST_F(Sprites, DepthAndPositionsSaturateInsteadOfWrapping)
{
    Bitmap* red = Solid(20, 20, 0xF800);
    Bitmap* blue = Solid(20, 20, 0x001F);
    ProbeSprite* front = Button(this, red, 0, 0, 1e30f);
    ProbeSprite* back = Button(this, blue, 0, 0, 0);
    Draw();
    EXPECT_EQ(Pixel(5, 5), 0xF800);
    Press(5, 5);
    Frame();
    EXPECT_EQ(front->Clicks, 1);
    EXPECT_EQ(back->Clicks, 0);
    Release();
    Frame();

    // Far off the screen in every direction: nothing drawn, nothing touched.
    for (float far : {1e12f, -1e12f}) {
        front->SetCord(far, far, 0, 0);
        back->SetCord(far, 0, 0, 0);
        Draw();
        EXPECT_EQ(Pixel(5, 5), 0);
        Press(5, 5);
        Frame();
        Release();
        Frame();
    }
    EXPECT_EQ(front->Clicks + back->Clicks, 1);

    // A huge scale covers the point instead of wrapping round to nothing.
    front->SetCord(0, 0, 0, 0);
    front->ScaleX = front->ScaleY = 0x7FFFFFFF;
    EXPECT_EQ(front->InClickArea(), 1);
}

class CountingEvent : public EventO {
public:
    explicit CountingEvent(int* n) : N(n) { }
    int DoIt(Sprite*, int) override
    {
        ++*N;
        return 1;
    }
    int* N;
};

// Deletes one sprite outright and makes another, once.
class DeleteAndMakeEvent : public EventO {
public:
    DeleteAndMakeEvent(Sprite** doomed, Sprite** made) : Doomed(doomed), Made(made) { }
    int DoIt(Sprite*, int) override
    {
        if (!*Doomed) return 0;
        delete *Doomed;
        *Doomed = nullptr;
        *Made = new Sprite(nullptr, SF_ONSCREEN);
        return 1;
    }
    Sprite** Doomed;
    Sprite** Made;
};

TEST_F(Sprites, SpritesDeletedOrMadeByAnEarlierSpritesEventSitOutTheFrame)
{
    // The frame walks the screen list as it stood when the frame began; a
    // sprite deleted on the way must not run (a freed sprite would), and
    // one made on the way waits for the next frame.
    int laterRuns = 0, madeRuns = 0;
    Sprite* made = nullptr;
    // A new sprite joins the front of the screen list.
    Sprite* later = new Sprite(nullptr, SF_ONSCREEN);
    Sprite* first = new Sprite(nullptr, SF_ONSCREEN);
    later->FrameEvents->Push(new CountingEvent(&laterRuns));
    first->FrameEvents->Push(new DeleteAndMakeEvent(&later, &made));
    Frame();
    EXPECT_EQ(later, nullptr);
    EXPECT_EQ(laterRuns, 0);
    ASSERT_NE(made, nullptr);
    made->FrameEvents->Push(new CountingEvent(&madeRuns));
    Frame();
    EXPECT_EQ(madeRuns, 1);
    delete made;
    delete first;
}

TEST_F(Sprites, SpriteFlaggedForDeletionStillGetsThisFramesClick)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF);
    bool deleted = false;
    int clicks = 0;
    ProbeSprite* b = new ProbeSprite(pic, SF_ONSCREEN, &deleted);
    b->ClickEvents->Push(new CountingEvent(&clicks));
    b->AddEvent(new seDeleteAfterLast(world->Now));
    Press(10, 10);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(deleted);
}

TEST_F(Sprites, DeletingASpriteFreesMembersAndEventsButNotABorrowedBitmap)
{
    Bitmap* pic = Solid(8, 8, 0xFFFF);
    bool memberGone = false;
    Sprite* s = new Sprite(pic, SF_ONSCREEN);
    s->Members = new List();
    s->Members->Push(new ProbeSprite(pic, 0, &memberGone));
    s->Move(0, 0, 0, 5, 5, 5, 1000, 0, 0);
    s->FrameEvents->Push(new seSetAlpha(1, 0));
    Draw();
    delete s;
    EXPECT_TRUE(memberGone);
    EXPECT_EQ(pic->Width, 8); // still alive and untouched
    ProbeSprite again(pic, SF_ONSCREEN);
    Draw();
    EXPECT_EQ(Pixel(1, 1), 0xFFFF);
}

TEST_F(Sprites, ListsAreFreedOnceWhateverTheWorldSwitchSaysLater)
{
    world->EventLists = 0;
    Sprite* without = new Sprite(nullptr, SF_ONSCREEN);
    EXPECT_EQ(without->TimedEvents, nullptr);
    without->SetCord(1, 1, 1, 50); // an event still has a home
    Frame(60);
    EXPECT_EQ(without->X, 1.0f);
    world->EventLists = 1;
    Sprite* with = new Sprite(nullptr, SF_ONSCREEN);
    world->EventLists = 0;
    with->Move(0, 0, 0, 1, 1, 1, 500, 0, 0);
    delete with;
    delete without;
    world->EventLists = 1;
}

TEST_F(Sprites, CopyOwnsItsOwnBitmapAndName)
{
    Bitmap* owned = new Bitmap(12, 12, 1, &KGlob.Video, 16);
    clear_to_color(owned->AllegBmp, 0x07E0);
    owned->Compress(true);
    Sprite* src = new Sprite(owned, SF_ONSCREEN | SF_OWNBMP);
    src->AssignName("Logo");
    src->SetCord(30, 40, 2, 0);
    src->Alpha = 3;
    Sprite* copy = src->Copy();
    EXPECT_STREQ(copy->Name, "Copy of Logo");
    EXPECT_STREQ(src->Name, "Logo");
    EXPECT_NE(copy->Bmp, owned);
    ASSERT_NE(copy->Bmp, nullptr);
    EXPECT_TRUE(copy->Flags & SF_OWNBMP);
    EXPECT_EQ(copy->X, 30.0f);
    EXPECT_EQ(copy->Z, 2.0f);
    EXPECT_EQ(copy->Alpha, 3);
    EXPECT_FALSE(IsInList(world->ScreenList, copy));
    delete copy;
    src->Alpha = 0;
    Draw();
    EXPECT_EQ(Pixel(31, 41), 0x07E0); // the source still draws its own bitmap

    // A borrowed bitmap is shared, and neither frees it.
    Bitmap* pic = Solid(4, 4, 0xFFFF);
    Sprite borrowed(pic, 0);
    Sprite* c2 = borrowed.Copy();
    EXPECT_EQ(c2->Bmp, pic);
    EXPECT_FALSE(c2->Flags & SF_OWNBMP);
    EXPECT_EQ(c2->Name, nullptr);
    delete c2;
    EXPECT_EQ(pic->Width, 4);
}

TEST_F(Sprites, CaptionRenderingIsFreedOnceOnEveryPath)
{
    Bitmap* pic = Solid(4, 4, 0xFFFF);
    // Caption rendered, then a loaded picture shown instead: replacing the
    // caption must free the rendering, not the picture.
    Sprite s(nullptr, SF_ONSCREEN);
    s.SetSize(60, 30);
    s.AssignString(new String("default", 20, "Hi", 4, 0, 0, 0, 0, 0, 0, 0));
    Draw();
    ASSERT_NE(s.Bmp, nullptr);
    s.SetBmp(pic, 0);
    s.AssignString(new String("default", 20, "Yo", 4, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(s.Bmp, pic);
    Draw();
    EXPECT_EQ(Pixel(1, 1), 0xFFFF);

    // Copies of a captioned sprite render their own caption.
    Sprite* t = new Sprite(nullptr, SF_ONSCREEN | SF_OWNBMP);
    t->SetSize(60, 30);
    t->AssignString(new String("default", 20, "Hi", 4, 0, 0, 0, 0, 0, 0, 0));
    Draw();
    Sprite* c = t->Copy();
    EXPECT_NE(c->Text, t->Text);
    EXPECT_NE(c->Bmp, t->Bmp);
    delete t;
    LinkIntoList(world->ScreenList, static_cast<Group*>(c), 1);
    Draw();
    delete c;
}

TEST(BitmapZ, DisplayZWithoutWorldFinishesAtOnce)
{
    ASSERT_EQ(KGlob.World, nullptr);
    Bitmap* b = new Bitmap(1, 1, 1, nullptr, 16);
    b->DisplayZ(0, 0, 5, 1); // the record asks for the bitmap to go: no leak
    Bitmap keep(1, 1, 1, nullptr, 16);
    keep.DisplayZ(0, 0, 5, 0);
    EXPECT_EQ(keep.Width, 1);
}

} // namespace
} // namespace sprite_test
