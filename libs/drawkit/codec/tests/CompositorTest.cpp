#include <gtest/gtest.h>

#include <random>
#include <set>

#include "CDataTestUtil.h"
#include "Compositor.h"

namespace {

constexpr uint16_t Guard = 0xDEAD;
constexpr uint16_t Stale = 0x1234; // what the screen held before: must survive where nothing changed
constexpr uint16_t Back = 0x0842;  // the static background
constexpr int W = COMP_SCREEN_W, H = COMP_SCREEN_H;
constexpr int Margin = 8; // guard pixels around the frame, on every side

std::set<int> g_linesVisited;
uint16_t* g_frameOrigin = nullptr;
int g_pitch = 0;

void RecordingSetLine()
{
    g_linesVisited.insert(AllegAsmLine);
    AllegAsmPointer = g_frameOrigin + size_t(AllegAsmLine) * g_pitch;
}

int g_debugCalls = 0;
void DebugHook()
{
    g_debugCalls++;
}

// A 640 x 480 screen inside a larger buffer of guard pixels, a background
// frame, and a compositor pool of the size the world uses.
class CompositorTest : public ::testing::Test {
protected:
    std::vector<uint16_t> screen_, back_;
    std::vector<uint8_t> pool_;

    void SetUp() override
    {
        g_pitch = W + 2 * Margin;
        screen_.assign(size_t(g_pitch) * (H + 2 * Margin), Guard);
        g_frameOrigin = screen_.data() + size_t(Margin) * g_pitch + Margin;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) g_frameOrigin[y * g_pitch + x] = Stale;
        back_.assign(size_t(W) * H, Back);
        pool_.assign(2000100 + 10, 0);
        UsePool(2000100);
        CompositorSetBackground(back_.data(), W);
        AllegAsmSetLine = RecordingSetLine;
        g_linesVisited.clear();
        g_debugCalls = 0;
        CDebugPointer = DebugHook;
    }

    void TearDown() override
    {
        EXPECT_TRUE(GuardsIntact());
        ClearSpriteScreen();
        DGMem = nullptr;
        DGSize = 0;
        DGAInitGraph();
        CDebugPointer = nullptr;
        AllegAsmSetLine = nullptr;
    }

    void UsePool(uint32_t size)
    {
        DGMem = pool_.data();
        DGSize = size;
        DGAInitGraph();
        ClearSpriteScreen();
    }

    uint16_t At(int x, int y) const { return g_frameOrigin[y * g_pitch + x]; }

    void RunRandomScene(unsigned seed, int frames);

    bool GuardsIntact() const
    {
        for (int y = 0; y < H + 2 * Margin; y++)
            for (int x = 0; x < g_pitch; x++) {
                bool inside = y >= Margin && y < Margin + H && x >= Margin && x < Margin + W;
                if (!inside && screen_[size_t(y) * g_pitch + x] != Guard) return false;
            }
        return true;
    }

    // Every pixel outside the given rectangles still holds `Stale`.
    ::testing::AssertionResult UntouchedOutside(std::vector<std::array<int, 4>> rects) const
    {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                bool in = false;
                for (auto& r : rects) in |= x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
                if (!in && At(x, y) != Stale)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " changed to " << At(x, y);
            }
        return ::testing::AssertionSuccess();
    }
};

// A w x h block of one colour.
std::vector<uint8_t> Block(int w, int h, uint16_t colour)
{
    return Encode(std::vector<uint16_t>(size_t(w) * h, colour), w, h);
}

// A w x h block whose pixels share one translucency level.
std::vector<uint8_t> Glass(int w, int h, uint16_t colour, int alpha)
{
    std::vector<uint16_t> a(size_t(w) * h, uint16_t(alpha));
    return Encode(std::vector<uint16_t>(size_t(w) * h, colour), w, h, 4, &a);
}

SpanHandle Add(uintptr_t id, const std::vector<uint8_t>& c, int x, int y, int w, int depth, int fade = 0,
    int xs = 65536, int ys = 65536)
{
    return DrawCompBitmapToVBZ(id, c.data(), x, y, W, H, xs, ys, 0, w, fade, depth, 2);
}

TEST_F(CompositorTest, DrawsOnlyTheSpriteAndItsLines)
{
    auto red = Block(10, 5, 0xF800);
    SpanHandle h = Add(1, red, 100, 50, 10, 1000);
    ASSERT_NE(h, 0u);
    DrawSpriteScreen();
    EXPECT_EQ(At(100, 50), 0xF800);
    EXPECT_EQ(At(109, 54), 0xF800);
    EXPECT_TRUE(UntouchedOutside({{100, 50, 10, 5}}));
    EXPECT_EQ(g_linesVisited, (std::set<int>{50, 51, 52, 53, 54}));

    // Nothing changed: the next frame visits no line at all.
    g_linesVisited.clear();
    DrawSpriteScreen();
    EXPECT_TRUE(g_linesVisited.empty());
}

TEST_F(CompositorTest, MovedSpriteRestoresTheBackgroundItLeft)
{
    auto red = Block(4, 4, 0xF800);
    SpanHandle h = Add(1, red, 10, 10, 4, 1000);
    DrawSpriteScreen();
    g_linesVisited.clear();
    RemoveCompBitmapFromVBZ(h);
    h = Add(1, red, 11, 11, 4, 1000);
    DrawSpriteScreen();
    EXPECT_EQ(g_linesVisited, (std::set<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(At(10, 10), Back);
    EXPECT_EQ(At(13, 10), Back);
    EXPECT_EQ(At(10, 13), Back);
    EXPECT_EQ(At(11, 11), 0xF800);
    EXPECT_EQ(At(14, 14), 0xF800);
    EXPECT_TRUE(UntouchedOutside({{10, 10, 5, 5}}));
    EXPECT_EQ(CompositorSpansInUse(), 4);
}

TEST_F(CompositorTest, DepthDecidesWhatIsOnTop)
{
    struct Case {
        const char* name;
        int ax, adepth, bx, bdepth; // a is registered first
        uint16_t expectedAt12;      // in the overlap
    };
    const uint16_t A = 0xF800, B = 0x001F;
    std::vector<Case> cases = {
        {"higher_depth_wins", 10, 1000, 12, 1001, B},
        {"higher_depth_wins_registered_first", 10, 1001, 12, 1000, A},
        {"tie_goes_to_smaller_start", 10, 1000, 12, 1000, A},
        {"tie_goes_to_smaller_start_even_if_newer", 12, 1000, 10, 1000, B},
        {"tie_on_equal_start_goes_to_newer", 12, 1000, 12, 1000, B},
    };
    auto a = Block(4, 1, A), b = Block(4, 1, B);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSpriteScreen();
        Add(1, a, c.ax, 30, 4, c.adepth);
        Add(2, b, c.bx, 30, 4, c.bdepth);
        DrawSpriteScreen();
        EXPECT_EQ(At(12, 30), c.expectedAt12);
        EXPECT_EQ(At(13, 30), c.expectedAt12);
    }
}

// Translucent spans are blended over what lies beneath them in the scene,
// never over whatever the screen happened to hold.
TEST_F(CompositorTest, TranslucentOverOpaqueBlendsInTheLineBuffer)
{
    const uint16_t O = 0x07E0, T = 0xF800;
    auto opaque = Block(6, 1, O);
    auto glass = Glass(6, 1, T, 128); // level 15
    Add(1, opaque, 20, 40, 6, 1000);
    Add(2, glass, 23, 40, 6, 1001);
    DrawSpriteScreen();
    EXPECT_EQ(At(22, 40), O);
    EXPECT_EQ(At(23, 40), RefBlend(T, O, 15));
    EXPECT_EQ(At(25, 40), RefBlend(T, O, 15));
    EXPECT_EQ(At(26, 40), RefBlend(T, Back, 15));
    EXPECT_EQ(At(28, 40), RefBlend(T, Back, 15));
    EXPECT_EQ(At(29, 40), Stale);

    // Taking the opaque one away re-composites the glass over the background.
    ClearSpriteScreen();
    SpanHandle o = Add(1, opaque, 20, 41, 6, 1000);
    Add(2, glass, 23, 41, 6, 1001);
    DrawSpriteScreen();
    RemoveCompBitmapFromVBZ(o);
    DrawSpriteScreen();
    EXPECT_EQ(At(20, 41), Back);
    EXPECT_EQ(At(23, 41), RefBlend(T, Back, 15));
}

TEST_F(CompositorTest, WholeImageFade)
{
    struct Case {
        int fade;
        uint16_t expected;
    };
    const uint16_t S = 0xFFFF;
    std::vector<Case> cases = {
        {0, S},
        {8, RefBlend(S, Back, 1)},
        {128, RefBlend(S, Back, 16)},
        {239, RefBlend(S, Back, 29)},
        {240, Back}, // level 30: not drawn
        {255, Back},
    };
    auto white = Block(2, 1, S);
    int y = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        Add(1, white, 300, y, 2, 1000, c.fade);
        DrawSpriteScreen();
        EXPECT_EQ(At(300, y), c.expected);
        EXPECT_EQ(At(301, y), c.expected);
        y++;
    }
}

TEST_F(CompositorTest, ExactClickReportsIdsUnderThePoint)
{
    auto block = Block(5, 1, 0x1111);
    auto dotted = Encode({0x2222, 0, 0, 0x2222}, 4, 1);
    Add(7, block, 100, 200, 5, 1000);
    Add(8, dotted, 102, 200, 4, 1001);
    Add(0, block, 100, 200, 5, 999); // not touchable
    DrawSpriteScreen();
    struct Case {
        int x, y, max;
        std::vector<uintptr_t> expected;
    };
    std::vector<Case> cases = {
        {99, 200, 100, {}},
        {100, 200, 100, {7}},
        {103, 200, 100, {7, 8}}, // one column right of the dotted sprite's first pixel
        {104, 200, 100, {7}},    // inside the dotted sprite's hole
        {105, 200, 100, {7, 8}}, // one past the block's last column still counts
        {106, 200, 100, {8}},
        {107, 200, 100, {}},
        {103, 200, 1, {7}},
        {103, 201, 100, {}},
        {103, 480, 100, {}},
        {103, -1, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " max " << c.max);
        std::vector<uintptr_t> out(102, 99);
        int n = ExactClick(c.x, c.y, out.data(), c.max);
        ASSERT_EQ(n, int(c.expected.size()));
        std::vector<uintptr_t> got(out.begin(), out.begin() + n);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(out[n], 0u);
        EXPECT_EQ(out[n + 1], 99u);
    }
}

TEST_F(CompositorTest, ClippedAtEveryEdgeWithoutWritingOutside)
{
    auto big = Block(30, 20, 0xABCD);
    struct Case {
        const char* name;
        int x, y;
        int clip[4];
        std::array<int, 4> visible; // x, y, w, h on screen
    };
    std::vector<Case> cases = {
        {"left", -10, 100, {0, 639, 0, 479}, {0, 100, 20, 20}},
        {"right", 630, 100, {0, 639, 0, 479}, {630, 100, 10, 20}},
        {"top", 100, -5, {0, 639, 0, 479}, {100, 0, 30, 15}},
        {"bottom", 100, 470, {0, 639, 0, 479}, {100, 470, 30, 10}},
        {"corner", 625, 470, {0, 639, 0, 479}, {625, 470, 15, 10}},
        {"clip_rect", 100, 100, {105, 110, 103, 104}, {105, 103, 6, 2}},
        {"wild_clip", 100, 100, {-100, 9000, -100, 9000}, {100, 100, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SpriteClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        Add(1, big, c.x, c.y, 30, 1000);
        SpriteClip(0, 639, 0, 479);
        DrawSpriteScreen();
        auto v = c.visible;
        EXPECT_EQ(At(v[0], v[1]), 0xABCD);
        EXPECT_EQ(At(v[0] + v[2] - 1, v[1] + v[3] - 1), 0xABCD);
        EXPECT_TRUE(UntouchedOutside({v}));
        EXPECT_TRUE(GuardsIntact());
    }
}

TEST_F(CompositorTest, LeftClippedShrunkSpriteShowsTheRightPixels)
{
    std::vector<uint16_t> px(8);
    for (int i = 0; i < 8; i++) px[i] = uint16_t(i + 1);
    auto row = Encode(px, 8, 1);
    // Half width: the odd source pixels 2, 4, 6, 8 cover columns -2 .. 1.
    Add(1, row, -2, 10, 8, 1000, 0, 32768);
    Add(1, row, 50, 10, 8, 1000, 0, 32768);
    DrawSpriteScreen();
    EXPECT_EQ(At(0, 10), 6);
    EXPECT_EQ(At(1, 10), 8);
    EXPECT_EQ(At(2, 10), Stale);
    EXPECT_EQ(At(50, 10), 2);
    EXPECT_EQ(At(53, 10), 8);
    EXPECT_EQ(At(54, 10), Stale);
    // Below the smallest scale nothing registers.
    EXPECT_EQ(Add(1, row, 0, 20, 8, 1000, 0, 204), 0u);
    EXPECT_EQ(Add(1, row, 0, 20, 8, 1000, 0, 65536, 273), 0u);
}

// An image taken away before it was ever drawn must not appear later, and
// its records go straight back to the pool.
TEST_F(CompositorTest, RemovedBeforeDrawnNeverAppears)
{
    auto red = Block(3, 3, 0xF800);
    SpanHandle h = Add(1, red, 5, 5, 3, 1000);
    EXPECT_EQ(CompositorSpansInUse(), 3);
    RemoveCompBitmapFromVBZ(h);
    EXPECT_EQ(CompositorSpansInUse(), 0);
    DrawSpriteScreen();
    EXPECT_TRUE(UntouchedOutside({}));
}

// Removing twice before the next frame is the same as removing once.
TEST_F(CompositorTest, DoubleRemovalIsHarmless)
{
    auto red = Block(3, 1, 0xF800);
    SpanHandle h = Add(1, red, 5, 5, 3, 1000);
    DrawSpriteScreen();
    RemoveCompBitmapFromVBZ(h);
    RemoveCompBitmapFromVBZ(h);
    DrawSpriteScreen();
    EXPECT_EQ(At(5, 5), Back);
    EXPECT_EQ(CompositorSpansInUse(), 0);
    RemoveCompBitmapFromVBZ(12345); // not a handle
}

// Screen sprites keep their handles across a screen clear; removing such a
// stale handle must leave the image that now uses the same records alone.
TEST_F(CompositorTest, StaleHandleNeverRemovesANewerImage)
{
    auto red = Block(3, 2, 0xF800), blue = Block(3, 2, 0x001F);
    SpanHandle old = Add(1, red, 5, 5, 3, 1000);
    DrawSpriteScreen();
    ClearSpriteScreen();
    SpanHandle now = Add(2, blue, 5, 5, 3, 1000);
    DrawSpriteScreen();
    RemoveCompBitmapFromVBZ(old);
    DrawSpriteScreen();
    EXPECT_EQ(At(5, 5), 0x001F);
    EXPECT_EQ(At(7, 6), 0x001F);
    EXPECT_EQ(CompositorSpansInUse(), 2);
    RemoveCompBitmapFromVBZ(now);
    DrawSpriteScreen();
    EXPECT_EQ(At(5, 5), Back);
}

// However low its depth, a removed sprite's background is restored, and a
// removed sprite never covers a live one.
TEST_F(CompositorTest, LowDepthsStillRestoreTheBackground)
{
    auto red = Block(4, 1, 0xF800), blue = Block(4, 1, 0x001F);
    SpanHandle low = Add(1, red, 10, 7, 4, -30000);
    SpanHandle high = Add(2, blue, 12, 7, 4, 32767);
    Add(3, blue, 30, 7, 4, -32768);
    DrawSpriteScreen();
    EXPECT_EQ(At(10, 7), 0xF800);
    EXPECT_EQ(At(30, 7), 0x001F);
    RemoveCompBitmapFromVBZ(high);
    DrawSpriteScreen();
    EXPECT_EQ(At(12, 7), 0xF800);
    EXPECT_EQ(At(15, 7), Back);
    RemoveCompBitmapFromVBZ(low);
    DrawSpriteScreen();
    EXPECT_EQ(At(10, 7), Back);
    EXPECT_EQ(At(13, 7), Back);
    EXPECT_EQ(At(30, 7), 0x001F);
}

// A sprite that appears beneath an unchanged translucent one shows through.
TEST_F(CompositorTest, NewSpriteUnderTranslucentOneShowsThrough)
{
    const uint16_t T = 0xF800, O = 0x07E0;
    auto glass = Glass(6, 1, T, 128);
    Add(1, glass, 40, 9, 6, 1100);
    DrawSpriteScreen();
    EXPECT_EQ(At(42, 9), RefBlend(T, Back, 15));
    auto opaque = Block(2, 1, O);
    Add(2, opaque, 42, 9, 2, 1000);
    DrawSpriteScreen();
    EXPECT_EQ(At(42, 9), RefBlend(T, O, 15));
    EXPECT_EQ(At(41, 9), RefBlend(T, Back, 15));
}

TEST_F(CompositorTest, StackedTranslucentLayersCompositeBottomToTop)
{
    const uint16_t T1 = 0xF800, T2 = 0x001F, O = 0x07E0;
    auto g1 = Glass(4, 1, T1, 128); // level 15
    auto g2 = Glass(4, 1, T2, 200); // level 6
    auto o = Block(4, 1, O);
    Add(1, o, 10, 3, 4, 1000);
    Add(2, g1, 10, 3, 4, 1002);
    Add(3, g2, 10, 3, 4, 1001);
    DrawSpriteScreen();
    EXPECT_EQ(At(11, 3), RefBlend(T1, RefBlend(T2, O, 6), 15));
}

// Frame after frame of moves, removals and returns, the incrementally
// repainted screen must equal the whole scene drawn again from nothing.
// Depths are unique and levels stay inside 2..29, where drawing by depth
// order with the codec gives the reference picture.
TEST_F(CompositorTest, IncrementalFramesMatchAFullRedraw)
{
    // Seeds 6 and 15 once caught a translucent span whose stacked part was cut
    // short by a higher span and never drawn beyond it.
    for (unsigned seed : {6u, 15u, 30u, 20261214u}) {
        SCOPED_TRACE(seed);
        SetUp();
        RunRandomScene(seed, 100);
    }
}

void CompositorTest::RunRandomScene(unsigned seed, int frames)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    struct Image {
        std::vector<uint8_t> cdata;
        int w, h, x, y, depth, fade;
        SpanHandle handle;
        bool shown;
    };
    std::vector<Image> images;
    std::vector<int> depths(14);
    for (size_t i = 0; i < depths.size(); i++) depths[i] = 1000 + int(i) * 3;
    std::shuffle(depths.begin(), depths.end(), rng);
    for (size_t i = 0; i < depths.size(); i++) {
        int w = pick(4, 60), h = pick(2, 40);
        std::vector<uint16_t> px(size_t(w) * h), alpha(size_t(w) * h);
        bool glass = i % 3 == 0;
        int level = pick(40, 200);
        for (int k = 0; k < w * h; k++) {
            int x = k % w, y = k / w;
            px[size_t(k)] = uint16_t(pick(1, 0xFFFF));
            bool hole = !glass && (x * 7 + y * 3) % 11 == 0;
            alpha[size_t(k)] = uint16_t(glass ? level : hole ? 0 : 255);
        }
        Image im{Encode(px, w, h, 4, &alpha), w, h, 0, 0, depths[i], glass ? 0 : pick(0, 2) * 64, 0, false};
        images.push_back(im);
    }
    auto place = [&](Image& im) {
        im.x = pick(-30, 630);
        im.y = pick(-20, 470);
        im.handle = Add(uintptr_t(&im), im.cdata, im.x, im.y, im.w, im.depth, im.fade);
        im.shown = true;
    };
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) g_frameOrigin[y * g_pitch + x] = Back;
    for (Image& im : images) place(im);

    std::vector<uint16_t> expected(size_t(W) * H);
    for (int frame = 0; frame < frames; frame++) {
        SCOPED_TRACE(frame);
        DrawSpriteScreen();
        std::fill(expected.begin(), expected.end(), Back);
        std::vector<const Image*> order;
        for (const Image& im : images)
            if (im.shown) order.push_back(&im);
        std::sort(order.begin(), order.end(), [](const Image* a, const Image* b) { return a->depth < b->depth; });
        for (const Image* im : order)
            DrawCompBitmapToVB(expected.data(), im->cdata.data(), im->x, im->y, W, H, 65536, 65536, 0, im->w, im->fade);
        int wrong = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (At(x, y) != expected[size_t(y) * W + x] && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << At(x, y) << ", expected "
                                  << expected[size_t(y) * W + x];
        if (wrong) break;
        for (int changes = pick(1, 3); changes > 0; changes--) {
            Image& im = images[size_t(pick(0, int(images.size()) - 1))];
            if (im.shown) {
                RemoveCompBitmapFromVBZ(im.handle);
                im.shown = false;
                if (pick(0, 2)) place(im); // moved (in the same frame as its removal)
            } else {
                place(im);
            }
        }
    }
}

TEST_F(CompositorTest, PoolExhaustionIsReportedNotFatal)
{
    UsePool(COMP_ALPHA_TABLE_BYTES + 16 + 5 * 64);
    int capacity = CompositorPoolCapacity();
    ASSERT_GT(capacity, 0);
    ASSERT_LT(capacity, 10);
    auto tall = Block(2, 20, 0x7777);
    SpanHandle h = Add(1, tall, 0, 0, 2, 1000);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(CDebugVal, uint32_t(COMP_POOL_EXHAUSTED));
    EXPECT_EQ(g_debugCalls, 1);
    EXPECT_EQ(CompositorSpansInUse(), capacity);
    DrawSpriteScreen();
    EXPECT_EQ(At(0, 0), 0x7777);
    // Freed records are used again.
    RemoveCompBitmapFromVBZ(h);
    DrawSpriteScreen();
    EXPECT_EQ(CompositorSpansInUse(), 0);
    EXPECT_NE(Add(1, tall, 0, 0, 2, 1000), 0u);
}

// The world may clear or reuse the pool memory between screens; blending
// must not depend on what an earlier initialisation left in it.
TEST_F(CompositorTest, PoolClearedInPlaceStillBlends)
{
    std::fill(pool_.begin(), pool_.end(), 0);
    UsePool(2000100);
    auto glass = Glass(2, 1, 0xF800, 128);
    Add(1, glass, 5, 5, 2, 1000);
    DrawSpriteScreen();
    EXPECT_EQ(At(5, 5), RefBlend(0xF800, Back, 15));
}

// More translucent layers on one spot than the deferral stack holds: the
// extra ones are blended at once; nothing is written outside the line.
TEST_F(CompositorTest, DeepTranslucentPileStaysInsideTheScreen)
{
    auto glass = Glass(3, 1, 0x001F, 200);
    for (int i = 0; i < COMP_DSSTACK + 40; i++) Add(uintptr_t(i + 1), glass, 637, 479, 3, 1000 + i);
    DrawSpriteScreen();
    EXPECT_TRUE(UntouchedOutside({{637, 479, 3, 1}}));
    EXPECT_NE(At(638, 479), Stale);
    std::vector<uintptr_t> ids(101);
    EXPECT_EQ(ExactClick(638, 479, ids.data(), 100), 100);
}

TEST_F(CompositorTest, NoPoolMeansNothingRegisters)
{
    DGMem = nullptr;
    DGAInitGraph();
    auto red = Block(2, 2, 0xF800);
    EXPECT_EQ(Add(1, red, 0, 0, 2, 1000), 0u);
    DrawSpriteScreen();
}

TEST_F(CompositorTest, PlainFrameTarget)
{
    std::vector<uint16_t> frame(size_t(W) * H, 0);
    CompositorSetFrame(frame.data(), W);
    auto red = Block(2, 2, 0xF800);
    Add(1, red, 638, 478, 2, 1000);
    DrawSpriteScreen();
    EXPECT_EQ(frame[size_t(479) * W + 639], 0xF800);
    EXPECT_EQ(frame[size_t(478) * W + 637], 0);
    AllegAsmSetLine = RecordingSetLine;
}

} // namespace

// A draw into a narrow buffer narrows only that draw: the compositor, which
// shares the clip, still registers an image far right of it afterwards.
TEST_F(CompositorTest, NarrowBufferDrawLeavesTheClipWhole)
{
    auto red = Block(4, 4, 0xF800);
    std::vector<uint16_t> narrow(size_t(8) * 8, 0);
    DrawCompBitmapToVB(narrow.data(), red.data(), 0, 0, 8, 8, 65536, 65536, 0, 4, 0);
    EXPECT_EQ(narrow[0], 0xF800);
    SpanHandle h = Add(1, red, 300, 200, 4, 1000);
    ASSERT_NE(h, 0u);
    DrawSpriteScreen();
    EXPECT_EQ(At(303, 203), 0xF800);
}

// Whether the compositor still reads pixels from a buffer decides whether
// the buffer's owner may free it.
TEST_F(CompositorTest, KnowsWhichBuffersItStillReads)
{
    auto red = Block(10, 5, 0xF800);
    auto blue = Block(10, 5, 0x001F);
    SpanHandle h = Add(1, red, 100, 50, 10, 1000);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(CompositorReadsFrom(red.data(), red.size()));
    EXPECT_FALSE(CompositorReadsFrom(blue.data(), blue.size()));
    RemoveCompBitmapFromVBZ(h);
    DrawSpriteScreen();
    EXPECT_FALSE(CompositorReadsFrom(red.data(), red.size()));
}
