#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "CData.h"
#include "FlcWriter.h"
#include "ImageFiles.h"
#include "MachineRoot.h"
#include "SpriteFile.h"
#include "WorldTestSupport.h"
#include "kglob.h"

using namespace world_test;

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t at)
{
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}

// A compressed frame of w x 2 pixels in one colour.
std::vector<uint8_t> FrameData(int w, uint16_t colour)
{
    std::vector<uint16_t> px(static_cast<size_t>(w) * 2, colour);
    std::vector<uint8_t> out(CompressBitmapBound(w, 2));
    uint32_t size = 0;
    CompressBitmap(out.data(), px.data(), &size, w, 2, CDATA_TOPDOWN, nullptr);
    out.resize(size);
    return out;
}

// A version-2 file of n frames, frame i being (i + 1) x 2.
std::vector<uint8_t> SpriteFileBytes(int n, bool version = true, bool trailer = true)
{
    std::vector<uint8_t> out;
    if (version) Put32(out, 2);
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> d = FrameData(i + 1, static_cast<uint16_t>(0x0841 * (i + 1)));
        Put32(out, static_cast<uint32_t>(d.size()));
        Put32(out, static_cast<uint32_t>(i + 1));
        Put32(out, 2);
        out.insert(out.end(), d.begin(), d.end());
    }
    if (trailer) {
        Put32(out, 0);
        Put32(out, 0);
    }
    return out;
}

std::vector<int> Widths(Bitmap* first)
{
    std::vector<int> w;
    for (Bitmap* b = first; b; b = b->NextFrame) w.push_back(b->Width);
    return w;
}

void FreeChain(Bitmap* first)
{
    while (first) {
        Bitmap* next = first->NextFrame;
        delete first;
        first = next;
    }
}

bool SavePcx(const std::string& path, int w, int h, int colour)
{
    BITMAP* b = create_bitmap_ex(16, w, h);
    clear_to_color(b, colour);
    const bool ok = save_pcx(path.c_str(), b, nullptr) == 0;
    destroy_bitmap(b);
    return ok;
}

class SpriteFiles : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        static int serial = 0;
        folder = MachinePath("/usr/local/share/orvel/menugraphics/t" + std::to_string(++serial) + "/");
        MakeFolders(folder);
        std::snprintf(FileLoc, sizeof FileLoc, "%s", folder.c_str());
    }
    void TearDown() override
    {
        FileLoc[0] = 0;
        WorldTest::TearDown();
    }
    Bitmap* Empty(unsigned char trans = 1) { return new Bitmap(0, 0, trans, &KGlob.Video, 16); }
    int Load(const char* name, std::vector<int>& widths, float thin = 1.0f, unsigned char trans = 1)
    {
        Bitmap* b = Empty(trans);
        const int r = LoadSpritexx(const_cast<char*>(name), trans, thin, b);
        widths = r ? Widths(b) : std::vector<int>{};
        FreeChain(b);
        return r;
    }
    std::string folder;
};

} // namespace

TEST_F(SpriteFiles, NameRules)
{
    EXPECT_EQ(SpriteFileOf("/p/title.pcx"), "/p/title.spr");
    EXPECT_EQ(SpriteFileOf("/p/title"), "/p/title.spr");
    EXPECT_EQ(SpriteSourceOf("/p/title", ".pcx"), "/p/title.pcx");
    EXPECT_EQ(SpriteSourceOf("/p/title.pcx", ".pcx"), "/p/title.pcx");
    EXPECT_EQ(SpriteSourceOf("/p/title.pcx", ".jpg"), "/p/title.pcx.jpg");
    EXPECT_EQ(SpriteBasePath("pic"), folder + "pic");
    EXPECT_EQ(SpriteBasePath("/abs/pic"), "/abs/pic");
    struct Case {
        const char* first;
        int n;
        const char* expect;
    } cases[] = {
        {"/p/walk000.pcx", 1, "/p/walk001.pcx"},
        {"/p/walk000.pcx", 12, "/p/walk012.pcx"},
        {"/p/walk000.pcx", 999, "/p/walk999.pcx"},
        {"/p/walk000.pcx", 1000, ""},
        {"/p/logo.jpg", 1, ""},
        {"/p/a0.pcx", 9, "/p/a9.pcx"},
        {"/p/a0.pcx", 10, ""},
        {"0.pcx", 1, "1.pcx"},
        {"0.pcx", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SpriteFrameName(c.first, c.n), c.expect) << c.first << " " << c.n;
}

TEST_F(SpriteFiles, WrittenFileIsByteExactAndReadsBack)
{
    Bitmap* chain = CompressedChain(3);
    ASSERT_TRUE(SaveCompAnim(const_cast<char*>("anim"), chain));
    const std::vector<uint8_t> file = ReadFile(folder + "anim.spr");
    size_t expect = 4 + 8;
    for (Bitmap* b = chain; b; b = b->NextFrame) expect += 12 + b->CDataSize;
    ASSERT_EQ(file.size(), expect);
    EXPECT_EQ(Get32(file, 0), 2u);
    size_t at = 4;
    for (Bitmap* b = chain; b; b = b->NextFrame) {
        EXPECT_EQ(Get32(file, at), b->CDataSize);
        EXPECT_EQ(Get32(file, at + 4), static_cast<uint32_t>(b->Width));
        EXPECT_EQ(Get32(file, at + 8), static_cast<uint32_t>(b->Height));
        EXPECT_EQ(0, std::memcmp(&file[at + 12], b->CData, b->CDataSize));
        at += 12 + b->CDataSize;
    }
    EXPECT_EQ(Get32(file, at), 0u);
    EXPECT_EQ(Get32(file, at + 4), 0u);
    EXPECT_FALSE(Exists(folder + "anim.spr.tmp"));

    Bitmap* back = Empty();
    EXPECT_EQ(LoadCompAnim(const_cast<char*>("anim"), 1, back, 1.0f), 3);
    Bitmap* a = chain;
    for (Bitmap* b = back; b || a; b = b->NextFrame, a = a->NextFrame) {
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->CDataSize, a->CDataSize);
        EXPECT_EQ(0, std::memcmp(b->CData, a->CData, a->CDataSize));
        EXPECT_EQ(b->PrevFrame ? b->PrevFrame->NextFrame : b, b);
    }
    FreeChain(back);
    FreeChain(chain);
}

TEST_F(SpriteFiles, OlderFormsAreRead)
{
    // Without a version word the file starts with frame 1's size.
    ASSERT_TRUE(WriteFile(folder + "bare.spr", SpriteFileBytes(2, false)));
    // Version 0: one picture in the single-picture form.
    std::vector<uint8_t> single;
    Put32(single, 0);
    std::vector<uint8_t> d = FrameData(5, 0xF800);
    Put32(single, static_cast<uint32_t>(d.size()));
    Put32(single, 5);
    Put32(single, 2);
    single.insert(single.end(), d.begin(), d.end());
    ASSERT_TRUE(WriteFile(folder + "single.spr", single));
    std::vector<int> w;
    EXPECT_EQ(Load("bare", w), 1);
    EXPECT_EQ(w, (std::vector<int>{1, 2}));
    EXPECT_EQ(Load("single", w), 1);
    EXPECT_EQ(w, (std::vector<int>{5}));
}

TEST_F(SpriteFiles, ThinningKeepsTheFirstAndReachesTheLast)
{
    ASSERT_TRUE(WriteFile(folder + "six.spr", SpriteFileBytes(6)));
    struct Case {
        float thin;
        std::vector<int> frames;
    } cases[] = {
        {1.0f, {1, 2, 3, 4, 5, 6}},
        {0.5f, {1, 2, 3, 4, 5, 6}},
        {1.5f, {1, 2, 4, 6}},
        {2.0f, {1}},
        {3.0f, {1, 6}},
    };
    for (const Case& c : cases) {
        std::vector<int> w;
        EXPECT_EQ(Load("six", w, c.thin), 1);
        EXPECT_EQ(w, c.frames) << "thin " << c.thin;
    }
}

TEST_F(SpriteFiles, DarkenBitDarkensEveryFrameAndIsNotATransparencyFlag)
{
    ASSERT_TRUE(WriteFile(folder + "dark.spr", SpriteFileBytes(3)));
    Bitmap* b = Empty(0);
    ASSERT_EQ(LoadSpritexx(const_cast<char*>("dark"), 0x40, 1.0f, b), 1);
    for (Bitmap* f = b; f; f = f->NextFrame) {
        EXPECT_EQ(f->Effect, BME_DARKEN);
        EXPECT_FALSE(f->Flags & BMF_TRANS);
    }
    FreeChain(b);
}

TEST_F(SpriteFiles, NumberedSourcesConvertOnceAndAreRemoved)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SavePcx(folder + "walk00" + std::to_string(i) + ".pcx", 10 + i, 4, 0x07E0));
    std::vector<int> w;
    ASSERT_EQ(Load("walk000", w), 1);
    EXPECT_EQ(w, (std::vector<int>{10, 11, 12}));
    EXPECT_TRUE(Exists(folder + "walk000.spr"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Exists(folder + "walk00" + std::to_string(i) + ".pcx"));
    ASSERT_EQ(Load("walk000", w), 1);
    EXPECT_EQ(w, (std::vector<int>{10, 11, 12}));
}

TEST_F(SpriteFiles, NameWithAndWithoutExtensionShareOneFile)
{
    ASSERT_TRUE(SavePcx(folder + "title.pcx", 7, 3, 0x001F));
    std::vector<int> w;
    ASSERT_EQ(Load("title.pcx", w), 1);
    EXPECT_TRUE(Exists(folder + "title.spr"));
    EXPECT_FALSE(Exists(folder + "title.pcx"));
    ASSERT_EQ(Load("title", w), 1);
    EXPECT_EQ(w, (std::vector<int>{7}));
}

TEST_F(SpriteFiles, FirstKindFoundWinsAndOtherKindsStay)
{
    ASSERT_TRUE(SavePcx(folder + "both.pcx", 6, 2, 0xFFFF));
    BITMAP* img = create_bitmap_ex(16, 9, 2);
    clear_to_color(img, 0xF800);
    ASSERT_TRUE(SaveIMGFile((folder + "both.img").c_str(), img));
    // A name not ending in '0' has no numbered frames.
    ASSERT_TRUE(SaveIMGFile((folder + "logo.img").c_str(), img));
    ASSERT_TRUE(SaveIMGFile((folder + "logo1.img").c_str(), img));
    destroy_bitmap(img);
    std::vector<int> w;
    ASSERT_EQ(Load("both", w), 1);
    EXPECT_EQ(w, (std::vector<int>{6}));
    EXPECT_TRUE(Exists(folder + "both.img"));
    ASSERT_EQ(Load("logo", w), 1);
    EXPECT_EQ(w, (std::vector<int>{9}));
    EXPECT_TRUE(Exists(folder + "logo1.img"));
}

TEST_F(SpriteFiles, SourcesOutsideThePictureFoldersAreNeverRemoved)
{
    char tmpl[] = "/tmp/korba-outside-XXXXXX";
    const std::string outside = std::string(mkdtemp(tmpl)) + "/";
    ASSERT_TRUE(SavePcx(outside + "abs.pcx", 4, 4, 0xFFFF));
    ASSERT_TRUE(SavePcx(outside + "up.pcx", 4, 4, 0xFFFF));
    ASSERT_TRUE(SavePcx(outside + "linked.pcx", 4, 4, 0xFFFF));
    ASSERT_EQ(symlink(outside.c_str(), (folder + "link").c_str()), 0);
    std::string up;
    for (size_t i = 0, n = std::count(folder.begin(), folder.end(), '/'); i + 1 < n; ++i) up += "../";
    const std::string names[] = {outside + "abs", up + outside.substr(1) + "up", "link/linked"};
    for (const std::string& n : names) {
        std::vector<int> w;
        EXPECT_EQ(Load(n.c_str(), w), 1) << n;
    }
    EXPECT_TRUE(Exists(outside + "abs.pcx"));
    EXPECT_TRUE(Exists(outside + "up.pcx"));
    EXPECT_TRUE(Exists(outside + "linked.pcx"));
    // Nor converted: no sprite file is written beside them.
    EXPECT_FALSE(Exists(outside + "abs.spr"));
    EXPECT_FALSE(Exists(outside + "up.spr"));
    EXPECT_FALSE(Exists(outside + "linked.spr"));
    EXPECT_FALSE(SpriteSourceRemovable(folder + "link/linked.pcx"));
    EXPECT_FALSE(SpriteSourceRemovable(folder + "nothing.pcx"));
    ASSERT_TRUE(SavePcx(folder + "inside.pcx", 2, 2, 0xFFFF));
    ASSERT_TRUE(MakeFolders(folder + "sub"));
    EXPECT_TRUE(SpriteSourceRemovable(folder + "sub/../inside.pcx"));
    // Through the link, ".." is the parent of the outside folder.
    EXPECT_FALSE(SpriteSourceRemovable(folder + "link/../inside.pcx"));
    std::system(("rm -rf '" + outside + "'").c_str());
}

TEST_F(SpriteFiles, KeptCopiesAreNeitherConvertedNorRemoved)
{
    for (const char* kept : {"menu.pcx.bak", "logo.img.bak", "old.pcx.orig"})
        ASSERT_TRUE(SavePcx(folder + kept, 4, 4, 0xFFFF)) << kept;
    for (const char* kept : {"menu.pcx.bak", "logo.img.bak", "old.pcx.orig"}) {
        std::vector<int> w;
        EXPECT_EQ(Load(kept, w), 0) << kept;
        EXPECT_TRUE(Exists(folder + kept)) << kept;
    }
    EXPECT_EQ(SpriteSourceOf("/p/title.pcx.bak", ".pcx"), "/p/title.pcx.bak.pcx");
}

TEST_F(SpriteFiles, UnwritableFolderKeepsTheSources)
{
    if (geteuid() == 0) {
        // Root writes anywhere: stand a folder in the way of the file instead.
        ASSERT_EQ(mkdir((folder + "blocked.spr").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((folder + "blocked.spr.tmp").c_str(), 0755), 0);
    } else {
        chmod(folder.c_str(), 0555);
    }
    ASSERT_TRUE(SavePcx(folder + "blocked.pcx", 3, 3, 0xFFFF) || geteuid() != 0);
    std::vector<int> w;
    EXPECT_EQ(Load("blocked", w), geteuid() == 0 ? 1 : 0);
    if (geteuid() == 0) {
        EXPECT_EQ(w, (std::vector<int>{3}));
        EXPECT_TRUE(Exists(folder + "blocked.pcx"));
    }
    chmod(folder.c_str(), 0755);
}

TEST_F(SpriteFiles, MissingPictureLeavesTheBitmapUntouched)
{
    Bitmap* b = Empty();
    EXPECT_EQ(LoadSpritexx(const_cast<char*>("nothing"), 1, 1.0f, b), 0);
    EXPECT_EQ(b->Width, 0);
    EXPECT_EQ(b->CData, nullptr);
    EXPECT_EQ(b->NextFrame, nullptr);
    delete b;
}

TEST_F(SpriteFiles, DamagedFilesEndTheChainWithoutACrash)
{
    const std::vector<uint8_t> good = SpriteFileBytes(3);
    const uint32_t s1 = Get32(good, 4);
    auto with = [&](size_t at, uint32_t v, std::vector<uint8_t> f = {}) {
        if (f.empty()) f = good;
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return f;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    std::vector<uint8_t> garbage = good;
    garbage[4 + 12 + s1 + 12] ^= 0xFF; // frame 2's first span word
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int frames;
    } cases[] = {
        {"empty file", {}, 0},
        {"three bytes", {2, 0, 0}, 0},
        {"version only", cut(4), 0},
        {"frame header cut", cut(10), 0},
        {"frame data cut", cut(4 + 12 + s1 - 1), 0},
        {"size beyond the file", with(4, 0x7FFFFFFF), 0},
        {"width 0", with(8, 0), 0},
        {"width too large", with(8, 0x10000000), 0},
        {"negative height", with(12, 0xFFFFFFFF), 0},
        // Each side allowed, the two together past the pictures' pixel cap.
        {"too many pixels", with(12, 8192, with(8, 8192)), 0},
        {"second frame damaged", garbage, 1},
        {"no trailer", SpriteFileBytes(2, true, false), 2},
        {"second size beyond the file", with(4 + 12 + s1, 0xFFFFFFF0), 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(folder + "bad.spr", c.bytes));
        testing::internal::CaptureStdout();
        Bitmap* b = Empty();
        EXPECT_EQ(LoadCompAnim(const_cast<char*>("bad"), 1, b, 1.0f), c.frames) << c.what;
        EXPECT_EQ(static_cast<int>(Widths(b).size()), c.frames ? c.frames : 1) << c.what;
        FreeChain(b);
        b = Empty();
        EXPECT_EQ(LoadSpritexx(const_cast<char*>("bad"), 1, 1.0f, b), c.frames ? 1 : 0) << c.what;
        if (!c.frames) {
            EXPECT_EQ(b->CData, nullptr) << c.what;
        }
        FreeChain(b);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(SpriteFiles, AnimationSourceConvertsEveryFrame)
{
    FlcWriter w;
    ASSERT_TRUE(w.Open(folder + "spin.flc", 8, 4, 50));
    RGB pal[256] = {};
    pal[1].r = 63;
    for (int f = 0; f < 3; ++f) {
        std::vector<uint8_t> px(8 * 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x <= f; ++x) px[y * 8 + x] = 1;
        ASSERT_TRUE(w.AddFrame(px.data(), 8, pal));
    }
    ASSERT_TRUE(w.Close());
    Bitmap* b = Empty(0);
    ASSERT_EQ(LoadSpritexx(const_cast<char*>("spin"), 0, 1.0f, b), 1);
    EXPECT_EQ(Widths(b), (std::vector<int>{8, 8, 8}));
    EXPECT_FALSE(Exists(folder + "spin.flc"));
    EXPECT_TRUE(Exists(folder + "spin.spr"));
    Bitmap* third = b->NextFrame->NextFrame;
    std::vector<uint16_t> px(8 * 4);
    DrawCompBitmap(px.data(), third->CData, 0, 0, 8, 4);
    EXPECT_EQ(px[2], 0xF800);
    EXPECT_EQ(px[3], 0);
    FreeChain(b);
}
