// Text bitmaps, thousands separators, the loading animation's frame order,
// the paired-pixel fade and the wipes, drawn onto memory screens (Allegro is
// started without a display).
#include <gtest/gtest.h>

#include <allegro.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "MenuDefs.h"
#include "MenuWorld.h"
#include "OfflineRootEnvironment.h"
#include "ProgramReport.h"
#include "ReportLog.h"
#include "Sprite.h"
#include "TextBitmaps.h"
#include "TextSystem.h"
#include "World.h"
#include "kglob.h"

namespace {

// Runs during static initialisation, so the environment is registered before the tests start. The
// test framework takes ownership of it; the pointer only gives the call a place at namespace
// scope.
const auto* const env
    = ::testing::AddGlobalTestEnvironment(new testsupport::OfflineRootEnvironment("korba-textbitmaps"));

// --- format_comma -----------------------------------------------------------

TEST(FormatComma, GroupsOfThreeDigits)
{
    // The rows sit where grouping can go wrong: 999 and 1000 on either side of the first comma,
    // and 1,000,010, whose inner groups must keep their leading zeros. The last row picks its text
    // by the width of unsigned long, 32 or 64 bits.
    const struct {
        unsigned long n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {1234567, "1,234,567"},
        {1000000, "1,000,000"},
        {1000010, "1,000,010"},
        {ULONG_MAX, ULONG_MAX == 4294967295ul ? "4,294,967,295" : "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.text, format_comma(c.n)) << c.n;
}

// --- loader -------------------------------------------------------------------

std::vector<std::string> shownNames;
// Entry i belongs to the name at i while both lists are cleared together. The second half of the
// loader test clears only the names and does not look at places.
std::vector<std::pair<int, int>> shownPlaces;
// Takes the place of LoaderShow. The name is copied into a std::string, so the record stays right
// if the caller reuses its buffer for the next frame.
void RecordFrame(const char* name, int x, int y)
{
    shownNames.push_back(name);
    shownPlaces.push_back({x, y});
}

TEST(Loader, RunsThroughTheFramesAndStaysOnTheLast)
{
    // LoaderShow is global, so the hook found here is put back at the end; the next test depends
    // on the default one.
    auto* saved = LoaderShow;
    LoaderShow = RecordFrame;
    shownNames.clear();
    shownPlaces.clear();
    // One start call and 29 further calls make 30 frames. Frames 0 to 26 are shown once by calls 0
    // to 26, and calls 27 to 29 must repeat frame 26.
    loader(1, 190, 360);
    for (int i = 1; i < 30; ++i) loader(0, 190, 360);
    ASSERT_EQ(30u, shownNames.size());
    for (int i = 0; i < 30; ++i) {
        char want[32];
        std::snprintf(want, sizeof want, "load/load%04d", i <= 26 ? i : 26);
        EXPECT_EQ(want, shownNames[i]) << "call " << i;
        EXPECT_EQ(std::make_pair(190, 360), shownPlaces[i]);
    }
    // Mode 1 starts again at 0; mode 2 jumps to the last frame.
    shownNames.clear();
    // The calls show 0, then 1, then jump to 26. The mode 0 call after the jump must stay on 26,
    // and the last mode 1 call must return to 0.
    loader(1, 0, 0);
    loader(0, 0, 0);
    loader(2, 0, 0);
    loader(0, 0, 0);
    loader(1, 0, 0);
    const std::vector<std::string> want
        = {"load/load0000", "load/load0001", "load/load0026", "load/load0026", "load/load0000"};
    EXPECT_EQ(want, shownNames);
    LoaderShow = saved;
}

TEST(Loader, WithoutAWorldOrPictureShowsNothingAndGoesOn)
{
    // Checks the precondition first: a world left behind by another test would make this one
    // exercise a different path. There is no result to compare, so coming back from both calls is
    // the whole test.
    ASSERT_EQ(nullptr, KGlob.World);
    loader(1, 10, 10); // the default way: through the world, which is absent
    loader(0, 10, 10);
}

// --- Fade16 ----------------------------------------------------------------------

// One 5-6-5 pixel scaled field by field, the plain way.
uint16_t FadeRef(uint16_t p, int level)
{
    // Each field is multiplied before the shift, so level 32 gives it back unchanged and 16 halves
    // it rounding down. For 0xFFFF at 16, red and blue go from 31 to 15 and green from 63 to 31,
    // which packs to 0x7BEF. Levels above 32 could push a field into its neighbour.
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return static_cast<uint16_t>(((r * level >> 5) << 11) | ((g * level >> 5) << 5) | (b * level >> 5));
}

// Builds a bitmap one row high by writing the raw 16-bit values straight into its line memory. The
// caller must destroy it.
BITMAP* Row(const std::vector<uint16_t>& pixels)
{
    BITMAP* b = create_bitmap_ex(16, static_cast<int>(pixels.size()), 1);
    for (size_t i = 0; i < pixels.size(); ++i) reinterpret_cast<uint16_t*>(b->line[0])[i] = pixels[i];
    return b;
}

TEST(Fade16, ScalesEveryFieldOfBothPixelsOfAPair)
{
    // Neighbours with opposite fields set show any carry between the halves.
    const std::vector<uint16_t> pixels
        = {0xFFFF, 0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410, 0x7BEF, 0x0821, 0xF7DE};
    // The expected values are written out by hand and compared with FadeRef as well as with the
    // drawn pixels. That proves the reference itself, which later tests use alone.
    const struct {
        int level;
        std::vector<uint16_t> want;
    } cases[] = {
        {0, std::vector<uint16_t>(pixels.size(), 0)},
        {16, {0x7BEF, 0x0000, 0x7800, 0x03E0, 0x000F, 0x7BEF, 0x4208, 0x39E7, 0x0000, 0x7BEF}},
        {32, pixels},
    };
    BITMAP* src = Row(pixels);
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The destination is larger than the row on every side. Placed at 5,1, the ten pixels fill
        // x 5 to 14, so x 4, x 15 and row 0 must keep the fill colour.
        BITMAP* dst = create_bitmap_ex(16, 20, 3);
        clear_to_color(dst, 0x1111);
        Fade16To(dst, src, c.level, 5, 1);
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(c.want[i], FadeRef(pixels[i], c.level)) << "table row " << i;
            EXPECT_EQ(c.want[i], static_cast<uint16_t>(getpixel(dst, 5 + static_cast<int>(i), 1))) << "pixel " << i;
        }
        EXPECT_EQ(0x1111, getpixel(dst, 4, 1)); // nothing outside src's place
        EXPECT_EQ(0x1111, getpixel(dst, 15, 1));
        EXPECT_EQ(0x1111, getpixel(dst, 5, 0));
        destroy_bitmap(dst);
    }
    destroy_bitmap(src);
}

TEST(Fade16, OddWidthFadesTheLastPixelToo)
{
    // Three pixels make one pair and one left over. At level 8 the last one, 0x07FF, has green 63
    // going to 15 and blue 31 going to 7, so it must read 0x01E7; the destination starts at 0, so
    // a skipped pixel shows.
    BITMAP* src = Row({0xFFFF, 0xF800, 0x07FF});
    BITMAP* dst = create_bitmap_ex(16, 3, 1);
    clear_to_color(dst, 0);
    Fade16To(dst, src, 8, 0, 0);
    EXPECT_EQ(FadeRef(0x07FF, 8), static_cast<uint16_t>(getpixel(dst, 2, 0)));
    destroy_bitmap(src);
    destroy_bitmap(dst);
}

// --- Wipes ----------------------------------------------------------------------------

constexpr uint16_t kOld = 0x1111;

// The top bit keeps each value apart from both kOld and black, so an undrawn or blackened pixel
// cannot pass for a drawn one. One step right adds 1 and one step down adds 3, so a picture
// shifted by 16 rows is off by 48. The largest sum on a 640 x 480 picture is 2076, well inside the
// mask.
uint16_t Pattern(int x, int y)
{
    return static_cast<uint16_t>(((x + 3 * y) & 0x7FFF) | 0x8000);
}

// A full-screen picture of Pattern values, written row by row through the line pointers. The
// caller destroys it.
BITMAP* PatternPicture()
{
    BITMAP* b = create_bitmap_ex(16, 640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) reinterpret_cast<uint16_t*>(b->line[y])[x] = Pattern(x, y);
    return b;
}

// What a pixel must be after the wipe: a value, or -1 for "not checked".
using Expect = std::function<int(int x, int y)>;

// Widens the pattern to int to suit Expect. The values start at 32768, so none can be taken for
// the -1 that switches a check off.
int Src(int x, int y)
{
    return Pattern(x, y);
}

// One wipe with the screen it must leave behind; the text only labels failures.
struct WipeCase {
    int type;
    const char* what;
    Expect want;
};

// Stops at the first wrong pixel and describes it in why, so a broken wipe gives one message
// instead of up to 307200. On success why is left as it was.
bool CheckScreen(BITMAP* shot, const Expect& want, std::string& why)
{
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int w = want(x, y);
            const int got = getpixel(shot, x, y);
            if (w >= 0 && got != w) {
                why = "first difference at " + std::to_string(x) + "," + std::to_string(y) + ": got "
                    + std::to_string(got) + ", want " + std::to_string(w);
                return false;
            }
        }
    return true;
}

// Installed as KGlob.EditionCheck. With false, Wipes plays only when its last argument is true,
// and the fade ends at the level the table expects for type 8.
bool ZoltEdition()
{
    return false;
}
// The opposite answer: with true, Wipes plays without being asked to always.
bool DunroEdition()
{
    return true;
}

TEST(Wipes, FinalScreenShowsSrcWhereTheEffectCoversIt)
{
    // The expectations describe the last step drawn, which need not be a complete picture. Types 3
    // and 13 end 16 rows low, so row 16 shows source row 0 and the top 16 rows stay old. For the
    // blinds, row 463 has remainder 15 and 463 is below 465, so it is drawn; row 464 has remainder
    // 16, and 464 is not below 464, so it stays old. The zoom is checked only in its untouched
    // border.
    const WipeCase cases[] = {
        {0, "halves from both sides", Src},
        {1, "slide from the left", Src},
        {2, "stretch from the middle", Src},
        {3, "rise from the bottom", [](int x, int y) { return y >= 16 ? Src(x, y - 16) : kOld; }},
        {4, "blinds", [](int x, int y) { return y < 480 - (y % 32) ? Src(x, y) : kOld; }},
        {5, "drop from the top", [](int x, int y) { return y < 464 ? Src(x, y + 16) : kOld; }},
        {6, "slide from the right", Src},
        {7, "every other row", [](int x, int y) { return y % 2 == 0 ? Src(x, y) : kOld; }},
        {8, "fade through black (Zolt steps)",
            [](int x, int y) { return static_cast<int>(FadeRef(Pattern(x, y), 28)); }},
        {9, "push left", Src},
        {10, "push right", Src},
        {11, "zoom in", [](int x, int y) { return (x < 16 || x >= 624 || y < 12 || y >= 468) ? kOld : -1; }},
        {12, "push down", [](int x, int y) { return y < 464 ? Src(x, y + 16) : kOld; }},
        {13, "push up", [](int x, int y) { return y >= 16 ? Src(x, y - 16) : kOld; }},
        {14, "interlaced halves below the bar", [](int x, int y) { return y >= 107 ? Src(x, y) : kOld; }},
        {18, "the same for the linked-play screens", [](int x, int y) { return y >= 107 ? Src(x, y) : kOld; }},
        {45, "the same after the main menu", [](int x, int y) { return y >= 107 ? Src(x, y) : kOld; }},
        {15, "doors open onto black", [](int, int) { return 0; }},
        {99, "no such effect", [](int, int) { return kOld; }},
    };
    // Set before the loop because the fade row expects level 28 as its last step, the one for this
    // edition.
    KGlob.EditionCheck = ZoltEdition;
    BITMAP* src = PatternPicture();
    BITMAP* shot = create_bitmap_ex(16, 640, 480);
    for (const WipeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.what);
        // Each wipe starts from a fresh screen. Types 0, 1 and 2 all end on the full picture, so
        // without this a wipe that drew nothing would pass on the previous one's pixels.
        clear_to_color(shot, kOld);
        WipeOnto(shot, static_cast<unsigned char>(c.type), src);
        std::string why;
        EXPECT_TRUE(CheckScreen(shot, c.want, why)) << why;
    }
    destroy_bitmap(shot);
    destroy_bitmap(src);
    // The check is global; clearing it keeps later tests from inheriting this edition.
    KGlob.EditionCheck = nullptr;
}

// The game start opens the doors with no picture: they show what the
// screen held, so nothing else is needed.
TEST(Wipes, DoorsOpenWithoutAPicture)
{
    // The screen starts as kOld, so the black expected everywhere must have been drawn by the
    // wipe.
    BITMAP* shot = create_bitmap_ex(16, 640, 480);
    clear_to_color(shot, kOld);
    WipeOnto(shot, 15, nullptr);
    std::string why;
    EXPECT_TRUE(CheckScreen(
        shot, [](int, int) { return 0; }, why))
        << why;
    destroy_bitmap(shot);
}

TEST(Wipes, SmallOrDeepPictureIsRefused)
{
    BITMAP* shot = create_bitmap_ex(16, 640, 480);
    clear_to_color(shot, kOld);
    BITMAP* small = create_bitmap_ex(16, 320, 240);
    // Both unsuitable pictures are filled with white, so even one pixel copied from them would
    // differ from kOld.
    clear_to_color(small, 0xFFFF);
    BITMAP* deep = create_bitmap_ex(32, 640, 480);
    clear_to_color(deep, makecol32(255, 255, 255));
    // The capture spans all three refusals and must be closed before another one starts. Only the
    // small picture's size is looked for in the text.
    testing::internal::CaptureStderr();
    WipeOnto(shot, 1, small);
    WipeOnto(shot, 1, deep);
    WipeOnto(shot, 1, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("320x240"));
    std::string why;
    EXPECT_TRUE(CheckScreen(
        shot, [](int, int) { return kOld; }, why))
        << why;
    destroy_bitmap(small);
    destroy_bitmap(deep);
    destroy_bitmap(shot);
}

// Wipes itself draws on Allegro's screen; a memory bitmap stands in for it.
class OnMemoryScreen : public ::testing::Test {
protected:
    // Allegro's global screen is saved before it is replaced, and its substitute starts filled
    // with kOld, the value Changed compares against.
    void SetUp() override
    {
        saved = screen;
        screen = create_bitmap_ex(16, 640, 480);
        clear_to_color(screen, kOld);
        src = PatternPicture();
    }
    // The memory bitmap is destroyed through screen, so this has to happen before the saved
    // pointer goes back.
    void TearDown() override
    {
        destroy_bitmap(screen);
        screen = saved;
        destroy_bitmap(src);
        KGlob.EditionCheck = nullptr;
    }
    // Counts the pixels that no longer hold kOld. Pattern cannot produce that value, so a complete
    // wipe of type 1 gives 640 * 480 = 307200 and a wipe that did not play gives 0.
    int Changed()
    {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (getpixel(screen, x, y) != kOld) ++n;
        return n;
    }
    BITMAP* saved = nullptr;
    BITMAP* src = nullptr;
};

TEST_F(OnMemoryScreen, ZoltPlaysAWipeOnlyWhenAskedToAlways)
{
    // The second row shows that a missing edition check behaves like one answering false. Since
    // Changed must be exactly 0 or the whole screen, a wipe that stops halfway fails in either
    // kind of row.
    const struct {
        bool (*edition)();
        bool always;
        bool plays;
    } cases[] = {
        {ZoltEdition, false, false},
        {nullptr, false, false}, // no edition known yet: the plain presentation
        {ZoltEdition, true, true},
        {DunroEdition, false, true},
    };
    for (const auto& c : cases) {
        clear_to_color(screen, kOld);
        KGlob.EditionCheck = c.edition;
        Wipes(1, src, c.always);
        EXPECT_EQ(c.plays ? 640 * 480 : 0, Changed()) << "always " << c.always;
    }
}

// --- Text bitmaps ------------------------------------------------------------------

class WithTextEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine gets its text description before textSystem is pointed at it. The fixture
        // owns the object and the global only borrows it.
        engine.reset(new TextSystem(Coord(640, 480), Coord(12, 10)));
        TextDesc d("menu", 20);
        engine->SetTextDescription(d);
        textSystem = engine.get();
        // Allegro palette entries run from 0 to 63, so the 256 grey levels are divided by 4: index
        // 255 becomes 63, and four neighbouring indices share a shade.
        for (int i = 0; i < 256; ++i) greypal[i].r = greypal[i].g = greypal[i].b = static_cast<unsigned char>(i / 4);
    }
    void TearDown() override
    {
        // The global is cleared before the engine is destroyed, so it never points at a dead
        // object. The test without an engine also needs it null.
        textSystem = nullptr;
        engine.reset();
    }
    std::unique_ptr<TextSystem> engine;
};

TEST_F(WithTextEngine, CreateTextGivesACompressedPictureOfTheBox)
{
    std::unique_ptr<Bitmap> b(CreateText("<b>1,000</b>", 124, 28, true, true));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(124, b->Width);
    EXPECT_EQ(28, b->Height);
    EXPECT_NE(nullptr, b->CData);
}

TEST_F(WithTextEngine, CreateText8DrawsGreyInk)
{
    // The last argument is false here, which leaves an AllegBmp whose pixels can be read. The same
    // call with true, at the end of the test, is checked for CData instead.
    std::unique_ptr<Bitmap> b(CreateText8("<b>MENU</b>", 96, 32, true, false));
    ASSERT_NE(nullptr, b->AllegBmp);
    EXPECT_EQ(96, b->AllegBmp->w);
    int ink = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) {
            const int p = getpixel(b->AllegBmp, x, y);
            // Zero is the empty background. Only ink is counted and tested for greyness.
            if (p == 0) continue;
            ++ink;
            // Grey: red and blue agree; green has one bit more of its own.
            EXPECT_EQ(getr16(p), getb16(p)) << x << "," << y;
            // Red and blue have 5 bits, so one of their steps is about 8 on the 0 to 255 scale;
            // the tolerance allows green to differ by that much.
            EXPECT_NEAR(getr16(p), getg16(p), 8) << x << "," << y;
        }
    // Guards the loop above, whose colour checks would all pass on a blank picture.
    EXPECT_GT(ink, 20);

    std::unique_ptr<Bitmap> packed(CreateText8("<b>MENU</b>", 96, 32, true, true));
    EXPECT_NE(nullptr, packed->CData);
}

// A text a sprite places where the screen's edge cuts it is reported; one
// inside the screen, or parked wholly outside it, is not.
class TextOnScreen : public MenuWorld {
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        engine.reset(new TextSystem(Coord(640, 480), Coord(12, 10)));
        engine->SetTextDescription(TextDesc("menu", 20));
        textSystem = engine.get();
        // A writable array, because mkstemp replaces the X characters in place. It also creates
        // and opens the file; only the name is wanted, so the descriptor is closed at once.
        char path[] = "/tmp/textonscreen-XXXXXX";
        close(mkstemp(path));
        reportPath = path;
        // The variable must hold the new path before the report is reopened.
        setenv("KORBA_REPORT", path, 1);
        ProgramReportReopen();
    }
    void TearDown() override
    {
        // The report is moved off the temporary file before that file is deleted, and the world is
        // torn down while the text engine still exists.
        unsetenv("KORBA_REPORT");
        ProgramReportReopen();
        unlink(reportPath.c_str());
        MenuWorld::TearDown();
        textSystem = nullptr;
        engine.reset();
    }
    // The text box is always 80 x 20, so x alone decides whether the 640-pixel-wide screen cuts
    // it.
    void Place(const char* text, int x, int y)
    {
        auto* s = new Sprite(CreateText(text, 80, 20, true, true), SF_ONSCREEN | SF_OWNBMP);
        s->SetCord(static_cast<float>(x), static_cast<float>(y), 10, 0);
    }
    std::unique_ptr<TextSystem> engine;
    std::string reportPath;
};

TEST_F(TextOnScreen, ATextTheScreensEdgeCutsIsReported)
{
    PaintIntoMemory();
    // From x 600 the box reaches 680 and is cut by the right edge. From 100 it ends at 180,
    // inside; from -640 it ends at -560, wholly outside.
    Place("JUKEBOX", 600, 100);
    Place("INSIDE", 100, 100);
    Place("PARKED", -640, 100);
    // Three frames are played but one line is expected, so the report must not be repeated for
    // each frame.
    for (int i = 0; i < 3; ++i) world->PlayMovie(1, 0, nullptr, 0);
    std::vector<std::string> offscreen;
    // Searching backwards from position 0 can match only at the start, so this picks the lines
    // that begin with the words.
    for (const std::string& line : testsupport::ReportLog(reportPath).Lines())
        if (line.rfind("text offscreen", 0) == 0) offscreen.push_back(line);
    ASSERT_EQ(offscreen.size(), 1u);
    EXPECT_EQ(offscreen[0].rfind("text offscreen \"JUKEBOX\" box 80x20 at 600,100", 0), 0u) << offscreen[0];
}

TEST(TextBitmaps, WithoutAnEngineTheCallerStillGetsAPicture)
{
    // Depends on the fixtures above having cleared the global in their TearDown.
    ASSERT_EQ(nullptr, textSystem);
    testing::internal::CaptureStderr();
    std::unique_ptr<Bitmap> b(CreateText("x", 10, 10, true, true));
    std::unique_ptr<Bitmap> c(CreateText8("x", 10, 10, true, true));
    // CreateTextToo takes a non-const pointer, hence the cast. Writing through it would be
    // undefined, as the text is a literal.
    std::unique_ptr<Bitmap> d(CreateTextToo(const_cast<char*>("x"), 10, 10));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(nullptr, b);
    EXPECT_NE(nullptr, c);
    EXPECT_NE(nullptr, d);
}

// --- Shared pictures --------------------------------------------------------------

TEST(TextBitmaps, UnloadReleasesEverySharedPictureOnce)
{
    // The world lives on this test's stack, so KGlob.World must be null again before the test
    // returns.
    DOSLinuxWorld world;
    KGlob.World = &world;
    testing::internal::CaptureStdout();
    world.Init(0);
    testing::internal::GetCapturedStdout();
    // Addresses of the global pointers, so the test can both fill them and see them reset. The
    // logo array is sampled at its first, a middle and its last tested index.
    Bitmap** shared[] = {&MelvexLogo, &ReleaseLogo, &pickbutton, &uparrowBmp, &dnarrowBmp, &button01lit, &VelaMasterBmp,
        &MenuBmp, &MenuBmpWhite, &GameLogos[0], &GameLogos[50], &GameLogos[101]};
    for (Bitmap** p : shared) *p = new Bitmap(4, 4, 0, &KGlob.Video, 16);
    Bitmap* keep = new Bitmap(4, 4, 0, &KGlob.Video, 16);
    button01 = keep; // not among the shared pictures
    unload_global_bitmaps();
    for (Bitmap** p : shared) EXPECT_EQ(nullptr, *p);
    EXPECT_EQ(keep, button01);
    // Reads through the pointer to show that the picture behind button01 is still alive, beyond
    // the pointer being unchanged.
    EXPECT_EQ(4, keep->Width);
    unload_global_bitmaps(); // a second call finds nothing to free
    // Cleared before the delete so that the global does not outlive its picture.
    button01 = nullptr;
    delete keep;
    world.Kill();
    KGlob.World = nullptr;
}

} // namespace
