/*
 * Checks the picture loaders and savers against an independent reader, ImageMagick, and against
 * bytes written out by hand. The fixture gives each test a fresh folder, points FileLoc at it and
 * empties the library table. Make then creates a picture with convert, a loader reads it into a
 * Bitmap, and ToolPixels asks convert for the same pixels to compare. Later tests cover file
 * naming, messages for missing files, damaged input, and pictures held inside an Allegro data file
 * that Library builds in memory. The tests need the convert command on the path.
 */
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "Bitmap.h"
#include "GraphicsTestEnv.h"
#include "ImageFiles.h"
#include "VideoClass.h"
#include "kglob.h"

using graphics_test::Shell;
using graphics_test::TempDir;

namespace {

struct Rgba {
    int r, g, b, a;
};

// Packs 8-bit channels into 5-6-5 by dropping low bits, without rounding: 16, 32, 48 become 2, 8,
// 6, which pack to 0x1106.
uint16_t C565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The pixels ImageMagick says a file holds ("convert file txt:-").
std::map<std::pair<int, int>, Rgba> ToolPixels(const std::string& file)
{
    std::map<std::pair<int, int>, Rgba> out;
    FILE* p = popen(("convert '" + file + "' -auto-orient txt:-").c_str(), "r");
    if (!p) return out;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        // Alpha starts at 255 because convert may print only three channels; five matched fields
        // are then enough. The heading line matches none and is dropped.
        int x, y, r, g, b, a = 255;
        if (std::sscanf(line, "%d,%d: (%d,%d,%d,%d)", &x, &y, &r, &g, &b, &a) >= 5) out[{x, y}] = {r, g, b, a};
    }
    pclose(p);
    return out;
}

class ImageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TempDir();
        // FileLoc is put straight in front of relative names, so it has to end in a slash.
        std::strcpy(FileLoc, (dir + "/").c_str());
        KGlob.Video.ClearAll();
        KGlob.Video.CloseVB();
        // With every slot empty, the library test can count on OpenLibrary returning 0.
        for (int i = 0; i < LIB_FILE_ENTRIES; ++i) LibFileName[i][0] = 0;
    }
    void TearDown() override { FileLoc[0] = 0; }
    // Convert takes the format from the extension of the name. A failure is recorded with EXPECT
    // because ASSERT cannot be used in a function that returns a value; the path comes back either
    // way.
    std::string Make(const std::string& name, const std::string& args)
    {
        std::string path = dir + "/" + name;
        EXPECT_EQ(Shell("convert " + args + " '" + path + "'"), 0) << args;
        return path;
    }
    std::string dir;
};

// With tolerance 0 each pixel must equal the 5-6-5 form of the tool's colour. Otherwise the
// largest error of a single channel counts. Widening by shifts leaves low bits at zero, so a
// perfect red of 255 comes back as 31 << 3 = 248, already 7 off. A failed ASSERT leaves only this
// helper, not the calling test.
void ExpectMatchesTool(Bitmap& b, const std::string& file, int tolerance)
{
    auto tool = ToolPixels(file);
    // This also catches an empty map from a convert that failed, which would otherwise pass with
    // nothing compared.
    ASSERT_EQ(tool.size(), static_cast<size_t>(b.Width) * b.Height) << file;
    int worst = 0;
    for (const auto& [xy, c] : tool) {
        uint16_t p = static_cast<uint16_t>(b.GetPixel(xy.first, xy.second));
        if (tolerance == 0) {
            ASSERT_EQ(p, C565(c.r, c.g, c.b)) << file << " at " << xy.first << "," << xy.second;
            continue;
        }
        worst = std::max({worst, std::abs(((p >> 11) << 3) - c.r), std::abs((((p >> 5) & 63) << 2) - c.g),
            std::abs(((p & 31) << 3) - c.b)});
    }
    EXPECT_LE(worst, tolerance) << file;
}

} // namespace

TEST_F(ImageFilesTest, PcxFilesFromImageMagick)
{
    const std::string files[] = {
        Make("few.pcx", "-size 7x5 xc:'rgb(200,40,16)' -fill 'rgb(0,255,0)' -draw 'point 2,3'"),
        Make("true.pcx", "-size 33x9 gradient:'rgb(255,0,0)'-'rgb(0,0,255)' -type TrueColor"),
        Make("mono.pcx", "-size 9x4 pattern:checkerboard -monochrome"),
        Make("pal.pcx", "-size 20x10 plasma:fractal -seed 3 -colors 200 -type Palette"),
    };
    for (const std::string& f : files) {
        Bitmap b(0, 0, 1, nullptr, 16);
        // Library number -1 reads a plain file from disk. PCX loses nothing, so the match has to
        // be exact.
        ASSERT_EQ(b.LoadPCX(f.c_str(), -1), 1) << f;
        ExpectMatchesTool(b, f, 0);
    }
}

TEST_F(ImageFilesTest, TgaFilesFromImageMagickKeepAlpha)
{
    const std::string files[] = {
        Make("plain.tga", "-size 6x4 gradient:'rgb(255,255,0)'-'rgb(0,64,255)'"),
        Make("alpha.tga", "-size 5x3 xc:'rgba(10,200,30,0.5)' -fill 'rgba(255,0,0,1)' -draw 'point 4,2'"),
        Make("rle.tga", "-size 40x4 gradient:red-blue -compress RLE"),
        Make("topdown.tga", "-size 8x6 gradient:white-black -orient TopLeft"),
    };
    for (const std::string& f : files) {
        Bitmap b(0, 0, 1, nullptr, 16);
        ASSERT_EQ(b.LoadTGA_32(f.c_str()), 1) << f;
        // The loader replaces the 16-bit depth given above with 32, so channels and alpha can be
        // compared in full rather than after 5-6-5 packing.
        ASSERT_EQ(b.Depth, 32);
        for (const auto& [xy, c] : ToolPixels(f)) {
            int p = getpixel(b.AllegBmp, xy.first, xy.second);
            ASSERT_EQ(getr32(p), c.r) << f << " " << xy.first << "," << xy.second;
            ASSERT_EQ(getg32(p), c.g) << f;
            ASSERT_EQ(getb32(p), c.b) << f;
            ASSERT_EQ(geta32(p), c.a) << f;
        }
    }
}

TEST_F(ImageFilesTest, JpegFilesFromImageMagickWithinTolerance)
{
    const std::string files[] = {
        Make("grey.jpg", "-size 16x8 gradient: -quality 95"),
        Make("colour.jpg",
            "-size 48x32 xc:'rgb(40,160,220)' -fill 'rgb(240,200,20)' -draw 'rectangle 24,0 47,31' -quality 95"),
        Make("prog.jpg", "-size 48x32 gradient:orange-purple -interlace Plane -quality 90"),
    };
    for (const std::string& f : files) {
        Bitmap b(0, 0, 1, nullptr, 16);
        ASSERT_EQ(b.LoadJPEG(f.c_str(), -1), 1) << f;
        // Of the 12 allowed, up to 7 go to the 5-6-5 packing; the remainder is for differences
        // between two decoders of a lossy format.
        ExpectMatchesTool(b, f, 12);
    }
}

TEST_F(ImageFilesTest, LoadTgaKeepsOnlyTranslucentCData)
{
    std::string f = Make("t.tga", "-size 4x2 xc:none -fill 'rgba(200,100,50,1)' -draw 'rectangle 1,0 3,1'");
    Bitmap b(0, 0, 1, nullptr, 16);
    ASSERT_EQ(b.LoadTGA(f.c_str()), 1);
    EXPECT_EQ(b.AllegBmp, nullptr);
    ASSERT_NE(b.CData, nullptr);
    // LoadTGA leaves only the compressed form in CData, with no bitmap, so the pixels must be
    // rebuilt before GetPixel is used.
    b.DeCompress();
    // The fully transparent column comes back as colour 0.
    EXPECT_EQ(b.GetPixel(0, 0), 0);
    uint16_t p = static_cast<uint16_t>(b.GetPixel(1, 0));
    EXPECT_NEAR((p >> 11) << 3, 200, 12);
    EXPECT_NEAR(((p >> 5) & 63) << 2, 100, 8);

    std::string clear = Make("clear.tga", "-size 3x3 xc:'rgba(0,0,0,0)'");
    Bitmap c(0, 0, 1, nullptr, 16);
    EXPECT_EQ(c.LoadTGA(clear.c_str()), 1); // an empty image still compresses
    EXPECT_NE(c.CData, nullptr);
}

TEST_F(ImageFilesTest, ImgSavesAndLoadsByteExact)
{
    Bitmap b(3, 2, 1, nullptr, 16);
    // 0xF81F is Allegro's 16-bit mask colour; a masked copy on the way to the file would lose it.
    // 0x1234 shows the byte order, since its two bytes differ.
    const uint16_t px[6] = {0x0000, 0xFFFF, 0xF81F, 0x1234, 0x0841, 0xABCD};
    for (int i = 0; i < 6; ++i) putpixel(b.AllegBmp, i % 3, i / 3, px[i]);
    ASSERT_TRUE(b.SaveData("pic"));
    std::vector<uint8_t> bytes = testsupport::ReadBytes(dir + "/pic.img");
    // Width and height as 32-bit little-endian numbers, then the pixels row by row with the low
    // byte first: 8 + 6 * 2 = 20 bytes.
    const std::vector<uint8_t> want
        = {3, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF, 0x1F, 0xF8, 0x34, 0x12, 0x41, 0x08, 0xCD, 0xAB};
    EXPECT_EQ(bytes, want);

    Bitmap back(0, 0, 1, nullptr, 16);
    ASSERT_EQ(back.LoadData("pic"), 1);
    ASSERT_TRUE(back.SaveData((dir + "/again.img").c_str()));
    EXPECT_EQ(testsupport::ReadBytes(dir + "/again.img"), want);

    // A bitmap without pixels and a folder that does not exist both have to be reported as false.
    Bitmap none(0, 0, 1, nullptr, 16);
    EXPECT_FALSE(none.SaveData("nothing"));
    EXPECT_FALSE(b.SaveData("/nonexistent-folder/x"));
}

// A local user plants a link where a picture is saved; the front end runs as
// root under whatever umask it was given.
TEST_F(ImageFilesTest, SavedPicturesReplaceALinkAndGetTheirMode)
{
    Bitmap b(2, 2, 1, nullptr, 16);
    putpixel(b.AllegBmp, 1, 1, 0xF800);
    struct Saver {
        const char* name;
        bool (*save)(const char*, BITMAP*);
    } savers[] = {{"linked.img", SaveIMGFile}, {"linked.tga", SaveTGAFile}};
    for (const Saver& s : savers) {
        const std::string victim = dir + "/victim-" + s.name, at = dir + "/" + s.name;
        FILE* f = fopen(victim.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("keep", f);
        fclose(f);
        ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
        // With no umask bits set, a plain fopen would create the file as 0666, so the 0644
        // expected below must come from the saver itself. The old mask is put back at once because
        // it applies to the whole process.
        const mode_t saved = umask(0);
        const bool ok = s.save(at.c_str(), b.AllegBmp);
        umask(saved);
        EXPECT_TRUE(ok) << s.name;
        const std::vector<uint8_t> kept = testsupport::ReadBytes(victim);
        // Writing through the link would have replaced this text.
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep") << s.name;
        struct stat st { };
        // lstat looks at the name itself; stat would follow a remaining link and describe the
        // victim file.
        ASSERT_EQ(lstat(at.c_str(), &st), 0) << s.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << s.name;
        EXPECT_EQ(st.st_mode & 0777, 0644u) << s.name;
        Bitmap back(0, 0, 1, nullptr, 16);
        EXPECT_EQ(s.save == SaveIMGFile ? back.LoadData(at.c_str()) : back.LoadTGA(at.c_str()), 1) << s.name;
    }
}

TEST_F(ImageFilesTest, NameRules)
{
    // name, loader, expected file actually opened
    Bitmap b(1, 1, 0, nullptr, 16);
    ASSERT_TRUE(b.SaveData((dir + "/x.bmp").c_str())); // three-letter extension: no .img
    EXPECT_FALSE(testsupport::ReadBytes(dir + "/x.bmp").empty());
    ASSERT_TRUE(b.SaveData("y"));
    EXPECT_FALSE(testsupport::ReadBytes(dir + "/y.img").empty());

    // Only pic.PCX.pcx exists, so loading "pic.PCX" succeeds only if .pcx is still appended.
    Make("pic.PCX.pcx", "-size 2x2 xc:white");
    Bitmap p(0, 0, 0, nullptr, 16);
    EXPECT_EQ(p.LoadPCX("pic.PCX", -1), 1); // the extension test is case-sensitive

    std::string abs = Make("abs.pcx", "-size 2x2 xc:white");
    // With a useless FileLoc the load can succeed only if an absolute path is used without the
    // prefix.
    std::strcpy(FileLoc, "/nowhere/");
    EXPECT_EQ(p.LoadPCX((dir + "/abs").c_str(), -1), 1);

    // The result is 0 for a file that is there and 1 for one that is missing. Only presence
    // counts: this file is a PCX.
    EXPECT_EQ(p.JPEGExists(abs.c_str(), -1), 0);
    EXPECT_EQ(p.JPEGExists((dir + "/missing.jpg").c_str(), -1), 1);

    // 300 characters are more than the 255 a Linux file name may have; the load must return 0
    // instead of overrunning a path buffer.
    std::string longName(300, 'a');
    testing::internal::CaptureStdout();
    EXPECT_EQ(p.LoadPCX(longName.c_str(), -1), 0);
    testing::internal::GetCapturedStdout();
}

TEST_F(ImageFilesTest, MissingFilesSayWhy)
{
    Bitmap b(2, 2, 0, nullptr, 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(b.LoadPCX("nope", -1), 0);
    EXPECT_EQ(b.AllegBmp, nullptr); // freed before trying
    EXPECT_EQ(b.LoadJPEG("nope", -1), 0);
    // LoadPCX has already emptied the first bitmap, so a second one is needed to show that
    // LoadData and LoadTGA_32 keep the old picture on failure.
    Bitmap keep(2, 2, 0, nullptr, 16);
    EXPECT_EQ(keep.LoadData("nope"), 0);
    EXPECT_EQ(keep.LoadTGA_32("nope"), 0);
    EXPECT_NE(keep.AllegBmp, nullptr); // unchanged
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Bitmap::LoadPCX " + dir + "/nope.pcx does not exist\n"), std::string::npos) << out;
    EXPECT_NE(out.find("LoadJPEG() file not found: " + dir + "/nope.jpg\n"), std::string::npos);
    EXPECT_NE(out.find("Bitmap::LoadData " + dir + "/nope.img does not exist\n"), std::string::npos);
    EXPECT_NE(out.find("Bitmap::LoadTGA_32: " + dir + "/nope.tga does not exist\n"), std::string::npos);
}

TEST_F(ImageFilesTest, TruncatedAndCraftedFilesFailCleanly)
{
    std::string pcx = Make("full.pcx", "-size 30x20 gradient:red-blue -type TrueColor");
    std::string tga = Make("full.tga", "-size 30x20 gradient:red-blue -compress RLE");
    std::string jpg = Make("full.jpg", "-size 30x20 gradient:red-blue");
    const std::vector<uint8_t> pcxBytes = testsupport::ReadBytes(pcx), tgaBytes = testsupport::ReadBytes(tga),
                               jpgBytes = testsupport::ReadBytes(jpg);

    // A PCX header is 128 bytes: 127 stops one short of it and 130 leaves two bytes of pixel data.
    // Even one missing byte at the end must give null.
    for (size_t cut : {size_t(0), size_t(10), size_t(127), size_t(130), pcxBytes.size() - 1}) {
        std::vector<uint8_t> part(pcxBytes.begin(), pcxBytes.begin() + std::min(cut, pcxBytes.size()));
        EXPECT_EQ(DecodePCX(part.data(), part.size()), nullptr) << cut;
    }
    // The TGA header is 18 bytes, so 17 and 19 fall on either side of its end.
    for (size_t cut : {size_t(0), size_t(17), size_t(19), tgaBytes.size() - 1}) {
        std::vector<uint8_t> part(tgaBytes.begin(), tgaBytes.begin() + std::min(cut, tgaBytes.size()));
        EXPECT_EQ(DecodeTGA(part.data(), part.size()), nullptr) << cut;
    }
    // A JPEG cut short decodes as far as it reaches; an empty one not at all.
    EXPECT_EQ(load_memory_jpeg(jpgBytes.data(), 0), nullptr);
    std::vector<uint8_t> half(jpgBytes.begin(), jpgBytes.begin() + jpgBytes.size() / 2);
    // Null is accepted here too, but a bitmap that does come back must have the full width.
    if (BITMAP* b = load_memory_jpeg(half.data(), half.size())) {
        EXPECT_EQ(b->w, 30);
        destroy_bitmap(b);
    }
    std::vector<uint8_t> garbage(200, 0x5A);
    EXPECT_EQ(load_memory_jpeg(garbage.data(), garbage.size()), nullptr);

    // Headers claiming huge pictures in tiny files are refused before any
    // allocation.
    std::vector<uint8_t> img = {0xFF, 0x7F, 0, 0, 0xFF, 0x7F, 0, 0, 1, 2};
    // Both sides are 0x7FFF, or 32767; at two bytes a pixel that claims 2147352578 bytes where two
    // are present.
    EXPECT_EQ(DecodeIMG(img.data(), img.size()), nullptr);
    std::vector<uint8_t> bigPcx(pcxBytes.begin(), pcxBytes.begin() + 140);
    // Bytes 8 to 11 of a PCX header hold the right and bottom edges, now 65535 each, with only 12
    // bytes after the header.
    bigPcx[8] = bigPcx[9] = bigPcx[10] = bigPcx[11] = 0xFF;
    EXPECT_EQ(DecodePCX(bigPcx.data(), bigPcx.size()), nullptr);
    // A 4 x 4 picture needs 32 bytes of pixels; three follow the header.
    std::vector<uint8_t> shortImg = {4, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(DecodeIMG(shortImg.data(), shortImg.size()), nullptr);

    ASSERT_TRUE(testsupport::WriteBytes(dir + "/short.img", shortImg));
    Bitmap b(2, 2, 0, nullptr, 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(b.LoadData("short"), 0);
    testing::internal::GetCapturedStdout();
    // A failed load leaves the old size in place.
    EXPECT_EQ(b.Width, 2);
}

namespace {

// An Allegro data file ("slh." then "ALL.", big-endian counts): one object
// per (name, data), each with a NAME property.
std::vector<uint8_t> Library(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members)
{
    std::vector<uint8_t> out;
    // Highest byte first: 300 is written as 0, 0, 1, 44.
    auto be32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back((v >> (8 * i)) & 0xFF);
    };
    // Exactly four characters are copied, without the closing zero.
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("slh.");
    tag("ALL.");
    be32(static_cast<uint32_t>(members.size()));
    for (const auto& [name, data] : members) {
        tag("prop");
        tag("NAME");
        be32(static_cast<uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        tag("DATA");
        // The size is written twice, as stored and as unpacked; the two are equal because nothing
        // is compressed.
        be32(static_cast<uint32_t>(data.size()));
        be32(static_cast<uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

} // namespace

TEST_F(ImageFilesTest, LibraryMembersLoadAsThePlatformReadsThem)
{
    std::vector<uint8_t> pcx = testsupport::ReadBytes(Make("m.pcx", "-size 5x4 xc:'rgb(16,32,48)'"));
    std::vector<uint8_t> jpg = testsupport::ReadBytes(Make("m.jpg", "-size 5x4 xc:'rgb(200,200,200)'"));
    ASSERT_TRUE(
        testsupport::WriteBytes(dir + "/lib.dat", Library({{"other", {1, 2, 3}}, {"PIC.PCX", pcx}, {"pic.jpg", jpg}})));

    // Allegro's own reader finds the same member bytes.
    PACKFILE* f = pack_fopen((dir + "/lib.dat#PIC.PCX").c_str(), F_READ);
    ASSERT_NE(f, nullptr);
    // Ten spare bytes let a read that runs past the member show up as a longer result.
    std::vector<uint8_t> viaAllegro(pcx.size() + 10);
    long got = pack_fread(viaAllegro.data(), static_cast<long>(viaAllegro.size()), f);
    pack_fclose(f);
    viaAllegro.resize(static_cast<size_t>(got));
    EXPECT_EQ(viaAllegro, pcx);

    ASSERT_EQ(chdir(dir.c_str()), 0);
    char name[] = "lib.dat";
    int lib = KGlob.Video.OpenLibrary(name);
    ASSERT_EQ(lib, 0);
    Bitmap b(0, 0, 0, nullptr, 16);
    // The folder part is dropped and the member is looked up by its last component, PIC.PCX.
    EXPECT_EQ(b.LoadPCX("some/folder/PIC.PCX", lib), 1);
    EXPECT_EQ(b.GetPixel(0, 0), C565(16, 32, 48));
    EXPECT_EQ(b.LoadJPEG("pic.jpg", lib), 1);
    EXPECT_EQ(b.Width, 5);
    EXPECT_EQ(b.JPEGExists("pic.jpg", lib), 0);
    EXPECT_EQ(b.JPEGExists("absent.jpg", lib), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(b.LoadPCX("other", lib), 0); // present but not a picture
    EXPECT_EQ(b.LoadPCX("PIC.PCX", 5), 0); // no such library
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("problem loading pcx"), std::string::npos);

    std::vector<uint8_t> lying = Library({{"PIC.PCX", pcx}});
    // The file ends with two 4-byte sizes and the data, so this index is the top byte of the first
    // size, which becomes at least 0x7F000000.
    lying[lying.size() - pcx.size() - 8] = 0x7F; // the stored size now runs past the file
    std::vector<uint8_t> member;
    // FindLibraryMember expects the image after the "slh." magic, hence the 4 bytes skipped.
    EXPECT_FALSE(FindLibraryMember(lying.data() + 4, lying.size() - 4, "PIC.PCX", member));
}
