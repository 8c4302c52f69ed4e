/*
 * Checks what the world puts on the screen, mostly by calling ShowAll and reading single pixels
 * back. Solid coloured pictures reach it along two paths: as sprites, which stay until deleted,
 * and as DisplayZ records, which last one frame unless queued again. Compositor handles, span
 * counts and record states show whether unchanged content was reused. Other tests redirect the
 * drawing to the static buffer or to a bitmap, send touches through NextFrame, and copy pixels
 * between bitmaps and plain memory.
 */
#include <allegro.h>

#include "Compositor.h"
#include "Graphics.h"
#include "VideoClass.h"
#include "WorldTestSupport.h"
#include "kglob.h"

using namespace world_test;

namespace {

// 16-bit pixels in 5-6-5 layout: red in the top five bits, green in the middle six, blue in the
// low five.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

class WorldDraw : public WorldTest {
protected:
    // Nothing is drawn until the next ShowAll. The test that calls this deletes the sprite.
    Sprite* Show(Bitmap* b, float x, float y, float z)
    {
        Sprite* s = new Sprite(b, SF_ONSCREEN);
        s->X = x;
        s->Y = y;
        s->Z = z;
        return s;
    }
    int Count(ListObjHeader* h) const { return List(static_cast<ListObj*>(h)).Count(); }
    BitmapData* FirstRecord(ListObjHeader* h) const
    {
        return static_cast<BitmapData*>(List(static_cast<ListObj*>(h)).Current);
    }
};

} // namespace

TEST_F(WorldDraw, SpritesLandAtTheirPlacesInDepthOrder)
{
    // Red covers 100 to 139 and green 120 to 159 on both axes, so (130, 130) lies in both, (105,
    // 105) in red alone and (165, 165) in neither.
    Sprite* back = Show(Solid(40, 40, kRed), 100, 100, 1);
    Sprite* front = Show(Solid(40, 40, kGreen), 120, 120, 2);
    world->ShowAll();
    EXPECT_EQ(ScreenPixel(105, 105), kRed);
    EXPECT_EQ(ScreenPixel(130, 130), kGreen) << "the deeper Z is drawn in front";
    EXPECT_EQ(ScreenPixel(99, 99), 0);
    EXPECT_EQ(ScreenPixel(165, 165), 0);
    // Green now covers 60 to 99. That makes (100, 100) red's own first pixel, gives (130, 130)
    // back to red and leaves (150, 150) to the background.
    front->SetCord(60, 60, 0, 0); // now behind the red one
    world->ShowAll();
    EXPECT_EQ(ScreenPixel(100, 100), kRed);
    EXPECT_EQ(ScreenPixel(61, 61), kGreen);
    EXPECT_EQ(ScreenPixel(130, 130), kRed);
    EXPECT_EQ(ScreenPixel(150, 150), 0) << "the uncovered area shows the background again";
    delete back;
    delete front;
}

TEST_F(WorldDraw, TranslucentSpriteBlendsWithWhatIsBehind)
{
    Sprite* white = Show(Solid(40, 40, kWhite, false), 100, 100, 0);
    Sprite* blue = Show(Solid(40, 40, kBlue, false), 100, 100, 5);
    blue->SetAlpha(128, 0);
    world->ShowAll();
    const uint16_t p = ScreenPixel(110, 110);
    // Alpha 128 leaves about half of white's red, near 15 of 31, and the bounds allow for
    // rounding. Blue is 31 in both pictures, so it must stay 31 at any mix.
    EXPECT_GT(p >> 11, 8);
    EXPECT_LT(p >> 11, 24) << "half of the white shows through";
    EXPECT_EQ(p & 31, 31);
    delete white;
    delete blue;
}

TEST_F(WorldDraw, UnchangedScreenInsertsNothing)
{
    Sprite* s = Show(Solid(30, 30, kRed), 10, 10, 0);
    world->ShowAll();
    // An entry of 0 means the sprite is not in the compositor. The same handle and the same span
    // count after a second ShowAll show that nothing was taken out and inserted again.
    const uintptr_t entry = s->CompEntry;
    const int spans = CompositorSpansInUse();
    ASSERT_NE(entry, 0u);
    world->ShowAll();
    EXPECT_EQ(s->CompEntry, entry);
    EXPECT_EQ(CompositorSpansInUse(), spans);
    delete s;
}

TEST_F(WorldDraw, DrawRecordsKeepTheirEntryWhileUnchanged)
{
    Bitmap* b = Solid(20, 20, kBlue);
    b->DisplayZ(50, 60, 3, 0);
    world->ShowAll();
    ASSERT_EQ(Count(world->LastDrawList), 1);
    BitmapData* first = FirstRecord(world->LastDrawList);
    // A record is in state 2 when it is newly inserted. When the next frame queues the same
    // picture at the same place, its record is in state 1 and takes over the handle.
    EXPECT_EQ(first->State, 2);
    const uintptr_t handle = first->Handle;
    EXPECT_EQ(ScreenPixel(55, 65), kBlue);

    b->DisplayZ(50, 60, 3, 0);
    world->ShowAll();
    BitmapData* second = FirstRecord(world->LastDrawList);
    EXPECT_EQ(second->State, 1);
    EXPECT_EQ(second->Handle, handle);

    world->ShowAll(); // not queued again: taken off the screen
    EXPECT_EQ(Count(world->LastDrawList), 0);
    EXPECT_EQ(ScreenPixel(55, 65), 0);
}

TEST_F(WorldDraw, FinishedRecordFreesItsTemporaryPictureOnce)
{
    Bitmap* temp = new Bitmap(8, 8, 1, &KGlob.Video, 16);
    clear_to_color(temp->AllegBmp, kRed);
    // The 1 as last argument hands the picture to the drawing code, so the test must not delete
    // it. With 0, as in the test above, it is kept.
    temp->DisplayZ(0, 0, 0, 1);
    temp->DisplayZ(0, 0, 0, 1); // queued twice in one frame
    world->ShowAll();
    temp->DisplayZ(0, 0, 0, 1);
    temp->DisplayZ(0, 0, 0, 1);
    world->ShowAll();
    world->ShowAll(); // both records finish: one deletion
    EXPECT_EQ(Count(world->LastDrawList), 0);
}

TEST_F(WorldDraw, EqualDepthRecordsInDirectModeDrawTheEarlierOnTop)
{
    // In this mode the records are drawn straight into the static buffer, which has to be open
    // meanwhile. The mode is global, so it is set back at the end for later tests.
    KGlob.EngineMode = 10;
    KGlob.Video.OpenVB(staticVB);
    Bitmap* a = Solid(10, 10, kRed);
    Bitmap* b = Solid(10, 10, kGreen);
    a->DisplayZ(0, 0, 5, 0);
    b->DisplayZ(0, 0, 5, 0);
    world->DisplayAllZ(0);
    BITMAP* vb = KGlob.Video.VBBitmap[staticVB];
    // Both squares cover the same pixels at depth 5, so the colour found here tells which was
    // drawn last: the one queued first.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(vb->line[5])[5], kRed);
    KGlob.Video.CloseVB();
    KGlob.EngineMode = 2;
}

TEST_F(WorldDraw, ClearScreenDropsObjectEventsAndMarksPendingDeletions)
{
    SObj* dying = world->AllocSprite(nullptr, 0);
    SObj* hiding = world->AllocSprite(nullptr, 0);
    SObj* idle = world->AllocSprite(nullptr, 0);
    // Both events are still 50 frames away, so the state checked below comes from ClearScreen and
    // not from their running out.
    dying->DeleteAfterLast(50, 0);
    hiding->HideAfterLast(50);
    Sprite* s = Show(Solid(10, 10, kRed), 0, 0, 0);
    world->ShowAll();
    ASSERT_NE(s->CompEntry, 0u);
    world->ClearScreen();
    EXPECT_EQ(dying->Visible, 0);
    EXPECT_TRUE(dying->ObjFlags & OBJ_DELETE);
    EXPECT_EQ(dying->FramesLeft(), 0);
    EXPECT_EQ(hiding->Visible, 0);
    EXPECT_FALSE(hiding->ObjFlags & OBJ_DELETE);
    EXPECT_EQ(idle->Visible, 2);
    EXPECT_EQ(s->CompEntry, 0u) << "no handle into the old compositor state survives";
    // The sprite itself outlives the clearing. Moved to (1, 1), it gets drawn again by the next
    // ShowAll.
    s->SetCord(1, 1, 0, 0);
    world->ShowAll();
    EXPECT_EQ(ScreenPixel(2, 2), kRed);
    delete s;
}

TEST_F(WorldDraw, BackgroundPictureTilesTheStaticBuffer)
{
    Bitmap* tile = Solid(300, 200, kBlue, false);
    world->SetBack(tile, 1);
    BITMAP* vb = KGlob.Video.VBBitmap[staticVB];
    // A 300 by 200 tile needs three columns and three rows to fill 640 by 480. The last pixel
    // falls in the third of each, at (39, 79) within the tile.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(vb->line[479])[639], kBlue);
    EXPECT_EQ(ScreenPixel(10, 10), 0) << "kept: not shown";
    world->SetBack(tile, 0);
    EXPECT_EQ(ScreenPixel(639, 479), kBlue);
    // What a removed sprite uncovers is the new background.
    Sprite* s = Show(Solid(10, 10, kRed), 0, 0, 0);
    world->ShowAll();
    EXPECT_EQ(ScreenPixel(5, 5), kRed);
    // Deleting the sprite does not repaint by itself; the ShowAll that follows fills the uncovered
    // area.
    delete s;
    world->ShowAll();
    EXPECT_EQ(ScreenPixel(5, 5), kBlue);
}

TEST_F(WorldDraw, SmallDrawTargetReceivesOnlyItsOwnArea)
{
    Bitmap* target = Solid(100, 50, 0, false);
    // The sprite reaches from (20, 10) to (219, 209), far past the 100 by 50 target, so the
    // drawing must be clipped to the bitmap's memory.
    Sprite* s = Show(Solid(200, 200, kGreen), 20, 10, 0);
    world->SpriteDrawTarget(target);
    world->ShowAll();
    EXPECT_EQ(reinterpret_cast<uint16_t*>(target->AllegBmp->line[20])[30], kGreen);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(target->AllegBmp->line[5])[5], 0);
    EXPECT_EQ(ScreenPixel(30, 20), 0) << "the screen is not drawn";
    world->SpriteDrawTarget(nullptr);
    world->ShowAll();
    // This point is inside the sprite but outside the small target, which shows that the full
    // screen area is in use again.
    EXPECT_EQ(ScreenPixel(150, 150), kGreen);
    delete s;
}

TEST_F(WorldDraw, DeletedPictureIsNoLongerDrawnFrom)
{
    Bitmap* chain = CompressedChain(2);
    // Taking the chain off before linking it leaves it listed once, even if it was in the list
    // already.
    RemoveFromList(world->BmpList, chain);
    LinkIntoList(world->BmpList, chain, 1);
    Sprite* s = Show(chain, 10, 10, 0);
    world->ShowAll();
    world->DeleteBmp(chain, 0);
    // DeleteBmp clears the pointer in sprites that show the picture, so the next ShowAll does not
    // read freed frames. The sprite remains for the test to delete.
    EXPECT_EQ(s->Bmp, nullptr);
    world->ShowAll();
    EXPECT_EQ(ScreenPixel(10, 10), 0);
    delete s;
}

TEST_F(WorldDraw, ExactClickPicksTheDeepestDrawnSpriteEveryFrame)
{
    struct Probe : Sprite {
        Probe(Bitmap* b) : Sprite(b, SF_ONSCREEN | SF_CLICKABLE) { }
        int SpriteClick() override { return ++Clicks; }
        int Clicks = 0;
    };
    Probe* low = new Probe(Solid(50, 50, kRed));
    Probe* high = new Probe(Solid(50, 50, kGreen));
    low->Z = 1;
    high->Z = 4;
    // Low spans x 0 to 49 and high 30 to 79, so the touch at (40, 20) hits both and depth decides.
    high->X = 30; // the touch point is covered by both
    world->ShowAll();
    world->UseExactClick = 1;
    for (int i = 0; i < 3; ++i) {
        // The last field changes after the first pass, yet a click is expected from all three.
        touch = {40, 20, i == 0 ? 0 : 1};
        KGlob.NextFrameDue = world->Now + 33;
        world->NextFrame(0);
    }
    EXPECT_EQ(low->Clicks, 0);
    EXPECT_EQ(high->Clicks, 3);
    delete low;
    delete high;
}

TEST_F(WorldDraw, PixelCopiesKeepTheRowOrderRule)
{
    BITMAP* src = create_bitmap_ex(16, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) banked_putpixel(src, x, y, y * 10 + x);
    banked_putpixel(src, 3, 0, 99); // outside: ignored
    banked_putpixel(src, -1, 1, 99);
    // With flip set, the buffer starts with the bottom row: 10, 11, 12, 0, 1, 2. Copying back with
    // the same flip must restore the original order, so both directions have to agree on the rule.
    for (unsigned char flip : {0, 1}) {
        short buf[6] = {};
        WorldClass::CopyBITMAPtoPointer(src, buf, 3, 2, flip);
        const short top = flip ? 10 : 0, bottom = flip ? 0 : 10;
        EXPECT_EQ(buf[0], top);
        EXPECT_EQ(buf[2], top + 2);
        EXPECT_EQ(buf[3], bottom);
        BITMAP* dst = create_bitmap_ex(16, 3, 2);
        WorldClass::CopyPointerToBITMAP(buf, dst, 3, 2, flip);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(reinterpret_cast<uint16_t*>(dst->line[y])[x], y * 10 + x) << "round trip, flip " << int(flip);
        destroy_bitmap(dst);
    }
    destroy_bitmap(src);
}
