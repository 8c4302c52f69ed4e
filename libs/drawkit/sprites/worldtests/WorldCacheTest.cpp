/*
 * Exercises the world's picture list and the text boxes of its objects against real sprite files
 * in a test cache folder. The fixture writes compressed frame chains to disk, loads them back
 * through LoadBmp and counts the world's BmpList, so tests can follow a chain as it is listed,
 * copied and deleted. Text tests pass a measuring font that logs the rendered strings, which shows
 * what a format became without reading pixels. The last tests build a second world, point
 * KGlob.World at it, and restore the fixture's world before teardown.
 */
#include <allegro.h>

#include <cstring>
#include <string>

#include "CData.h"
#include "Fonts.h"
#include "MachineRoot.h"
#include "SpriteFile.h"
#include "WorldTestSupport.h"
#include "kglob.h"

using namespace world_test;

namespace {

// Shared by the font and the tests. It grows with each measurement, so a test clears it before the
// call it checks and reads back() for the text rendered last.
std::vector<std::string> g_measured;

// A stand-in font that measures (and records what it measured) and draws
// an empty box.
class MeasuringFont : public BmpFont {
public:
    MeasuringFont() : BmpFont(8, 10, &KGlob.Video, 0) { }
    int StringLength(const char* text) const override
    {
        // A fixed 8 pixels per character makes alignment predictable: "77" is 16 wide, whatever
        // glyphs a real font would have.
        g_measured.push_back(text);
        return static_cast<int>(std::strlen(text)) * 8;
    }
    int Height() const override { return 10; }
    Bitmap* DisplayWithSmackedFont(const char*, int, int, unsigned short w, unsigned short h, signed char,
        unsigned long, unsigned char, unsigned char) override
    {
        return new Bitmap(w, h, 1, &KGlob.Video, 16);
    }
};

class WorldCache : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        folder = MachinePath("/usr/local/share/orvel/menugraphics/cache/");
        MakeFolders(folder);
        // FileLoc is global and outlives the fixture, so TearDown empties it again. SetUp fills it
        // after the base SetUp and once the folder has been made.
        std::snprintf(FileLoc, sizeof FileLoc, "%s", folder.c_str());
        g_measured.clear();
    }
    void TearDown() override
    {
        FileLoc[0] = 0;
        WorldTest::TearDown();
    }
    // Writes name.spr holding n frames and loads it through the world.
    Bitmap* LoadFrames(const char* name, int n)
    {
        // Frame i of the chain, counted from 0, is i + 1 pixels wide, so a test can recognise a
        // frame by its Width.
        Bitmap* chain = CompressedChain(n);
        EXPECT_TRUE(SaveCompAnim(const_cast<char*>(name), chain));
        // The source chain is gone before the load, so what a test receives was read from the file
        // and shares nothing with the chain that was saved.
        worldinternalFree(chain);
        return world->LoadBmp(const_cast<char*>(name), 1, 1.0f);
    }
    static void worldinternalFree(Bitmap* b)
    {
        while (b) {
            // The link must be read before the delete, because it lives inside the frame being
            // freed.
            Bitmap* next = b->NextFrame;
            delete b;
            b = next;
        }
    }
    int Listed() const { return List(static_cast<ListObj*>(world->BmpList)).Count(); }
    std::string folder;
    MeasuringFont measuring;
    BmpFont* const kFont = &measuring;
};

} // namespace

TEST_F(WorldCache, MissingPictureLeavesTheListAlone)
{
    // The checks compare with a count taken beforehand, so they hold whether or not the world
    // already lists pictures.
    const int before = Listed();
    EXPECT_EQ(world->LoadBmp(const_cast<char*>("absent"), 1, 1.0f), nullptr);
    EXPECT_EQ(Listed(), before);
}

TEST_F(WorldCache, LoadedPicturesGoToTheFrontOfTheList)
{
    Bitmap* a = LoadFrames("a", 1);
    Bitmap* b = LoadFrames("b", 2);
    ASSERT_TRUE(a && b);
    List walk(static_cast<ListObj*>(world->BmpList));
    EXPECT_EQ(walk.Current, b);
    // One step leads from b to a although b has two frames: a chain takes a single list entry, its
    // first frame.
    walk.Advance(1);
    EXPECT_EQ(walk.Current, a);
    EXPECT_EQ(WorldClass::AnimationFrames(b), 2);
}

TEST_F(WorldCache, FrameChainOperations)
{
    Bitmap* chain = LoadFrames("five", 5);
    ASSERT_TRUE(chain);
    Bitmap* third = WorldClass::GetFrame(chain, 2);
    // n is counted from the given frame, not from the start of the chain, and is clamped at both
    // ends. From the third frame, -1 gives the second (width 2) and -9999 the first (width 1);
    // from the first, 99 gives the fifth (width 5).
    struct Case {
        Bitmap* from;
        int n;
        int expectWidth;
    } cases[] = {{chain, 0, 1}, {chain, 2, 3}, {chain, 99, 5}, {third, -1, 2}, {third, -9999, 1}, {third, 1, 4}};
    for (const Case& c : cases) EXPECT_EQ(WorldClass::GetFrame(c.from, c.n)->Width, c.expectWidth) << c.n;
    // FrameNumber counts the frames in front of the given one, while AnimationFrames counts from
    // it to the end: the third of five has 2 before it and 3 from itself on.
    EXPECT_EQ(WorldClass::FrameNumber(third), 2);
    EXPECT_EQ(WorldClass::AnimationFrames(third), 3);
    EXPECT_EQ(WorldClass::AnimationFrames(chain), 5);
}

TEST_F(WorldCache, DeletingAnyFrameDeletesTheWholeChain)
{
    Bitmap* chain = LoadFrames("five", 5);
    ASSERT_TRUE(chain);
    // Taken with the chain already listed. The deletion brings the count to listed - 1 and loading
    // the second chain brings it back to listed, where it must stay when DeleteBmp gets 1 as its
    // second argument.
    const int listed = Listed();
    world->DeleteBmp(WorldClass::GetFrame(chain, 2), 0);
    EXPECT_EQ(Listed(), listed - 1);
    EXPECT_FALSE(IsInList(world->BmpList, chain));

    Bitmap* again = LoadFrames("again", 5);
    ASSERT_TRUE(again);
    world->DeleteBmp(WorldClass::GetFrame(again, 4), 1);
    EXPECT_EQ(Listed(), listed) << "kept listed: the caller takes it off";
    RemoveFromList(world->BmpList, again);
}

TEST_F(WorldCache, ColourCopyOfAChain)
{
    Bitmap* chain = LoadFrames("src", 3);
    ASSERT_TRUE(chain);
    // The nine factors form a 3 by 3 matrix with 255 on the diagonal, so each channel maps to
    // itself and the copy should look like the source. The last argument limits the number of
    // frames copied; a huge value takes the whole chain.
    Bitmap* same = world->CopyCompBitmap(chain, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9999999);
    ASSERT_TRUE(same);
    EXPECT_EQ(WorldClass::AnimationFrames(same), 3);
    List walk(static_cast<ListObj*>(world->BmpList));
    EXPECT_EQ(walk.Current, same);
    for (Bitmap *a = chain, *b = same; a && b; a = a->NextFrame, b = b->NextFrame) {
        ASSERT_EQ(a->Width, b->Width);
        std::vector<uint16_t> pa(a->Width * a->Height), pb(b->Width * b->Height);
        DrawCompBitmap(pa.data(), a->CData, 0, 0, a->Width, a->Height);
        DrawCompBitmap(pb.data(), b->CData, 0, 0, b->Width, b->Height);
        for (size_t i = 0; i < pa.size(); ++i) {
            // Pixels are 5-6-5, so the channels are compared one by one with a tolerance of one
            // step. Comparing whole values would not work: a single step of red changes the number
            // by 2048.
            EXPECT_NEAR(pa[i] >> 11, pb[i] >> 11, 1);
            EXPECT_NEAR((pa[i] >> 5) & 63, (pb[i] >> 5) & 63, 1);
            EXPECT_NEAR(pa[i] & 31, pb[i] & 31, 1);
        }
    }
    Bitmap* one = world->CopyCompBitmap(chain, 255, 0, 0, 0, 255, 0, 0, 0, 255, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(WorldClass::AnimationFrames(one), 1);
    const int listed = Listed();
    // A null source gives null and must not leave an entry in the list.
    EXPECT_EQ(world->CopyCompBitmap(nullptr, 255, 0, 0, 0, 255, 0, 0, 0, 255, 5), nullptr);
    EXPECT_EQ(Listed(), listed);
}

TEST_F(WorldCache, TextBoxFormatsTheWatchedValues)
{
    int score = 1234;
    SObj* o = world->AllocSprite(nullptr, 0);
    // A single %d is expanded, with zero padding and width, and SCORECOMMASTR groups the digits in
    // threes. Formats with another conversion, a second %d or a length modifier are shown
    // literally, so the one int is never read as something else.
    struct Case {
        const char* format;
        int value;
        const char* shown;
    } cases[] = {
        {"Score %d", 1234, "Score 1234"},
        {"%05d pts", 42, "00042 pts"},
        {"SCORECOMMASTR", 12345678, "12,345,678"},
        {"SCORECOMMASTR", 999, "999"},
        {"SCORECOMMASTR", 1000, "1,000"},
        {"%s%n", 7, "%s%n"},
        {"%d %d", 7, "%d %d"},
        {"%ld", 7, "%ld"},
    };
    for (const Case& c : cases) {
        score = c.value;
        // Without this, a case that measured nothing would still pass the emptiness check on the
        // text of the case before.
        g_measured.clear();
        world->AssignString1(o, const_cast<char*>(c.format), &score, 10, 20, 30, kFont, 200, 40, 0, 0, 0, 0, 0, 0, 0);
        ASSERT_FALSE(g_measured.empty()) << c.format;
        EXPECT_EQ(g_measured.back(), c.shown) << c.format;
        ASSERT_TRUE(o->LiveText);
        // The object keeps the format rather than the rendered text, and the address of the value
        // along with a copy of it. It needs all three to notice a change and render again, so the
        // watched int must stay alive while frames run.
        EXPECT_STREQ(o->LiveText, c.format);
        EXPECT_EQ(o->WatchPtr[0], &score);
        EXPECT_EQ(o->WatchVal[0], c.value);
    }
    // A change of the watched value renders the text again on the next frame.
    world->AssignString1(o, const_cast<char*>("Score %d"), &score, 10, 20, 30, kFont, 200, 40, 0, 0, 0, 0, 0, 0, 0);
    score = 77;
    g_measured.clear();
    o->DoNextFrame();
    ASSERT_FALSE(g_measured.empty());
    EXPECT_EQ(g_measured.back(), "Score 77");
    EXPECT_EQ(o->WatchVal[0], 77);
    delete o;
}

TEST_F(WorldCache, TextBoxJustification)
{
    SObj* o = world->AllocSprite(nullptr, 0);
    // 0 centres the text: (200 - 80) / 2 = 60 across and (40 - 10) / 2 = 15 down. 1 aligns right
    // at 200 - 80 = 120, and 5 aligns left; both stay centred vertically. -2 puts the text in the
    // top left corner.
    struct Case {
        int justify;
        float offX, offY;
    } cases[] = {{0, 60, 15}, {1, 120, 15}, {5, 0, 15}, {-2, 0, 0}};
    for (const Case& c : cases) {
        // "1234567890" measures 80 of 200 pixels; the font is 10 of 40 high.
        world->AssignString(o, const_cast<char*>("1234567890"), 0, 0, 0, kFont, 200, 40, c.justify, 0, 0, 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(o->OffX, c.offX) << c.justify;
        EXPECT_FLOAT_EQ(o->OffY, c.offY) << c.justify;
        // Alignment goes into the offsets alone; the position passed in is left as it was.
        EXPECT_FLOAT_EQ(o->X, 0);
    }
    delete o;
}

TEST_F(WorldCache, LiveScoreKeepsItsAlignmentWhenItsValueChanges)
{
    // A right-aligned or centred score must not jump to the top left of its
    // box the first time the score changes.
    SObj* o = world->AllocSprite(nullptr, 0);
    // The shorter text needs new offsets: (200 - 16) / 2 = 92 when centred and 200 - 16 = 184 when
    // aligned right. Keeping those of "1234" (32 pixels) would give 84 and 168.
    struct Case {
        int justify;
        float offX, offY; // after the value changed to "77" (16 of 200 px)
    } cases[] = {{0, 92, 15}, {1, 184, 15}, {-2, 0, 0}};
    for (const Case& c : cases) {
        // Lives for one pass of the loop. The next pass hands the object a new address before
        // another frame runs.
        int score = 1234;
        world->AssignString1(o, const_cast<char*>("%d"), &score, 0, 0, 0, kFont, 200, 40, c.justify, 0, 0, 0, 0, 0, 0);
        score = 77;
        o->DoNextFrame();
        EXPECT_EQ(o->WatchVal[0], 77) << c.justify;
        EXPECT_EQ(o->LiveJustify, c.justify);
        EXPECT_FLOAT_EQ(o->OffX, c.offX) << c.justify;
        EXPECT_FLOAT_EQ(o->OffY, c.offY) << c.justify;
    }
    delete o;
}

TEST_F(WorldCache, EmptyFormatRemovesTheTextBoxButNotTheObjectsOwnPicture)
{
    SObj* o = world->AllocSprite(nullptr, 0);
    world->AssignString(o, const_cast<char*>("hello"), 5, 6, 7, kFont, 100, 20, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(o->Bmp);
    EXPECT_FLOAT_EQ(o->X, 5);
    EXPECT_FLOAT_EQ(o->Z, 7);
    // A null text removes the box just as the empty string does further down.
    world->AssignString(o, nullptr, 0, 0, 0, kFont, 100, 20, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(o->LiveText, nullptr);
    EXPECT_EQ(o->Bmp, nullptr);
    EXPECT_FLOAT_EQ(o->PrevX, -9999.0f);

    // A picture the module gave the object after the text box is its own.
    world->AssignString(o, const_cast<char*>("hello"), 5, 6, 7, kFont, 100, 20, 0, 0, 0, 0, 0, 0, 0);
    Bitmap* mine = Solid(4, 4, 0xFFFF);
    o->SetBmp(mine);
    world->AssignString(o, const_cast<char*>(""), 0, 0, 0, kFont, 100, 20, 0, 0, 0, 0, 0, 0, 0);
    // The pointer must survive the removal, and the width read after it shows that the picture is
    // still intact.
    EXPECT_EQ(o->Bmp, mine);
    EXPECT_EQ(mine->Width, 4);
    o->SetBmp(nullptr);
    delete o;
}

TEST_F(WorldCache, KilledWorldFreesEachPictureOnce)
{
    // A game module's world deletes its sprites; a sprite owning a cached
    // copy frees it itself, the world frees the rest.
    WorldClass* game = new WorldClass;
    // Sprite's constructor takes no world, so the global has to name this one before sprites are
    // made.
    KGlob.World = game;
    game->Init(0);
    Bitmap* chain = CompressedChain(2);
    Sprite* owner = new Sprite(nullptr, SF_ONSCREEN);
    owner->Bmp = game->CopyCompBitmap(chain, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9999999);
    owner->Flags |= SF_OWNBMP;
    SObj* obj = game->AllocSprite(nullptr, 0);
    // Owner and object each get a copy of their own, so both flagged pictures have exactly one
    // owner. The source chain stays with the test, which frees it at the end.
    obj->SetBmp(game->CopyCompBitmap(chain, 255, 0, 0, 0, 255, 0, 0, 0, 255, 1));
    obj->Flags |= SF_OWNBMP;
    game->Kill();
    delete game;
    KGlob.World = world;
    while (chain) {
        Bitmap* next = chain->NextFrame;
        delete chain;
        chain = next;
    }
}

TEST_F(WorldCache, MenuWorldKillLeavesOwnersNothingToFreeTwice)
{
    DOSLinuxWorld* menus = new DOSLinuxWorld;
    KGlob.World = menus;
    menus->Init(0);
    Bitmap* chain = CompressedChain(1);
    Sprite* owner = new Sprite(nullptr, SF_ONSCREEN);
    owner->Bmp = menus->CopyCompBitmap(chain, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9999999);
    owner->Flags |= SF_OWNBMP;
    Sprite* member = new Sprite(nullptr, 0);
    // The member shares its owner's picture without the owning flag. Kill has to clear this second
    // pointer too, or it would be left pointing at a freed picture.
    member->Bmp = owner->Bmp;
    owner->Members = new List();
    owner->Members->Push(member);
    menus->Kill();
    // The owner still carries SF_OWNBMP when it is deleted below, so the null pointer is what
    // keeps it from freeing the picture again.
    EXPECT_EQ(owner->Bmp, nullptr);
    EXPECT_EQ(member->Bmp, nullptr);
    delete menus;
    KGlob.World = world;
    delete owner; // the screens delete their sprites after the world
    delete chain;
}
