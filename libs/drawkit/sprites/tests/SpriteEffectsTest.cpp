// Ready-made effects: bursts of fading copies, outlines, direction frames.
#include <allegro.h>

#include <cmath>
#include <limits>

#include "SpriteTestWorld.h"
#include "VideoClass.h"
#include "hostkit.h"
#include "kglob.h"

namespace sprite_test {
namespace {

using Effects = SpriteWorld;

// Checks which frame is picked for an angle, then runs the burst and outline effects on sprites
// and inspects what they leave behind. The burst tests find their copies by walking the world's
// screen list and move the virtual clock to points between expected events. A finished burst
// deletes its source too, so the old pointer may then serve only for comparison. The outline test
// looks in the sprite's member list and needs a scrap video buffer.
struct DirectionCase {
    float angle;
    int frames;
    int expected;
};

TEST(BitmapNumberTest, PicksTheDirectionFrame)
{
    const float pi = 3.1415927f;
    // The count is the highest frame number, so 7 means eight directions and a quarter turn is two
    // frames. Growing angles count down: pi / 2 gives 1 - 2 = -1, which wraps to 7.
    const DirectionCase cases[] = {
        {0.0f, 7, 1},
        {pi / 2, 7, 7},
        {pi, 7, 5},
        {0.0f, 15, 3},
        {-pi / 2, 7, 3},
        {2 * pi, 7, 1},
    };
    for (const DirectionCase& c : cases) EXPECT_EQ(BitmapNumber(c.angle, c.frames), c.expected) << c.angle;
    // No particular direction is right for these, so only the range is checked.
    for (float odd : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        int n = BitmapNumber(odd, 7);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 7);
    }
}

// Copies of the source on the screen list, and how many of them are shown.
void CountCopies(WorldClass* w, Sprite* source, int& copies, int& shown)
{
    copies = shown = 0;
    for (ListObj* n = w->ScreenList->First(); n->Next; n = n->Next) {
        Sprite* s = static_cast<Sprite*>(static_cast<Group*>(n->Data));
        // A null source matches nothing, so then the source counts as well.
        if (s == source) continue;
        ++copies;
        if (!(s->Flags & SF_DISABLED)) ++shown;
    }
}

TEST_F(Effects, ExplodeShowsCopiesOneByOneAndClearsUp)
{
    Randomize(7);
    Bitmap* pic = Solid(20, 10, 0xFFFF);
    bool sourceGone = false;
    ProbeSprite* s = new ProbeSprite(pic, SF_ONSCREEN, &sourceGone);
    s->SetCord(300, 200, 5, 0);
    const uint32_t t0 = world->Now;
    s->EffectExplode(5, 100, 800, 0);
    int copies, shown;
    CountCopies(world, s, copies, shown);
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(shown, 1); // the first appears at once
    for (int i = 1; i < 5; ++i) {
        // Copy i is due at t0 + 100 * i; looking 50 ms later keeps clear of the moment of change.
        FrameTo(t0 + 100 * i + 50);
        CountCopies(world, s, copies, shown);
        EXPECT_EQ(shown, i + 1) << i;
    }
    EXPECT_TRUE(sourceGone); // 400 ms after its own (absent) events
    // The last copy starts at 400 and lasts 800 ms, so the checks lie on either side of t0 + 1200.
    FrameTo(t0 + 1190);
    CountCopies(world, nullptr, copies, shown);
    EXPECT_EQ(copies, 1);
    FrameTo(t0 + 1240);
    CountCopies(world, nullptr, copies, shown);
    EXPECT_EQ(copies, 0);
}

TEST_F(Effects, BurstCountsBeyondAScreenfulAreRefused)
{
    Bitmap* pic = Solid(20, 10, 0xFFFF);
    ProbeSprite* s = new ProbeSprite(pic, SF_ONSCREEN);
    for (int count : {0, -3, 1001, 2000000000}) {
        s->EffectExplode(count, 100, 800, 0);
        s->EffectImplode(count, 100, 800, 0);
        int copies, shown;
        CountCopies(world, s, copies, shown);
        EXPECT_EQ(copies, 0) << count;
    }
    EXPECT_EQ(s->Flags & SF_DELETE, 0);
    EXPECT_TRUE(s->TimedEvents == nullptr || s->TimedEvents->IsEmpty()) << "no deletion was scheduled";
    // A refused burst does not delete its source, so the test must.
    delete s;
}

TEST_F(Effects, ImplodeCopiesStayInPlaceBehindEachOther)
{
    Bitmap* pic = new Bitmap(20, 10, 1, &KGlob.Video, 16); // owned by the sprite
    clear_to_color(pic->AllegBmp, 0x07E0);
    Sprite* s = new Sprite(pic, SF_ONSCREEN | SF_OWNBMP);
    s->SetCord(100, 100, 10, 0);
    s->EffectImplode(3, 50, 200, 0);
    std::vector<float> zs;
    int owners = 0;
    for (ListObj* n = world->ScreenList->First(); n->Next; n = n->Next) {
        Sprite* c = static_cast<Sprite*>(static_cast<Group*>(n->Data));
        if (c == s) continue;
        EXPECT_TRUE(c->Flags & SF_CENTRE);
        EXPECT_EQ(c->X, 100.0f + s->W / 2.0f); // moved by half the source size
        // The source frees pic when it goes, so the copies need a picture that can outlive it.
        EXPECT_NE(c->Bmp, pic);
        owners += (c->Flags & SF_OWNBMP) != 0;
        zs.push_back(c->Z);
    }
    EXPECT_EQ(zs, (std::vector<float>{7, 8, 9})); // front of the list: the last made
    EXPECT_EQ(owners, 1);                         // one owner of the shared copy
    FrameTo(world->Now + 600);
    int copies, shown;
    CountCopies(world, nullptr, copies, shown);
    EXPECT_EQ(copies, 0); // source and copies gone, each picture freed once
}

TEST_F(Effects, OutlineIsAMemberBehindTheSprite)
{
    Bitmap* pic = Solid(49, 19, 0xFFFF); // W 50, H 20
    Sprite* s = new Sprite(pic, SF_ONSCREEN);
    s->EffectOutline(3, 255, 0, 0, false);
    EXPECT_TRUE(s->Members == nullptr || s->Members->IsEmpty()); // no scrap buffer: nothing

    const short scrap = KGlob.Video.CreateVB(640, 480);
    ASSERT_GE(scrap, 0);
    const int16_t savedScrap = KGlob.Video.ScrapVB;
    KGlob.Video.ScrapVB = scrap;
    s->EffectOutline(3, 255, 0, 0, true);
    s->EffectOutline(3, 255, 0, 0, false); // a second outline replaces the first
    ASSERT_NE(s->Members, nullptr);
    ASSERT_EQ(s->Members->Count(), 1);
    Sprite* o = static_cast<Sprite*>(static_cast<Group*>(s->Members->Cursor->Next->Data));
    ASSERT_NE(o->Bmp, nullptr);
    // The outline adds 3 on each side: 50 + 2 * 3 = 56 and 20 + 2 * 3 = 26.
    EXPECT_EQ(o->Bmp->Width, 56);
    EXPECT_EQ(o->Bmp->Height, 26);
    EXPECT_EQ(o->X, -3.0f);
    EXPECT_EQ(o->Y, -3.0f);
    EXPECT_EQ(o->Z, -1.0f);
    EXPECT_TRUE(o->Flags & SF_OWNBMP);
    // Restored before the buffer is destroyed, so that the global does not name a dead one.
    KGlob.Video.ScrapVB = savedScrap;
    KGlob.Video.DestroyVB(scrap);
    delete s;
}

} // namespace
} // namespace sprite_test
