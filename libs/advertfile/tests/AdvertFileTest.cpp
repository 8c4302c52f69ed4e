// The advert table's one reader and writer: records decode into bounded
// form, a hostile table cannot lead a picture name out of its folder, a
// missing or short table gives default screens without touching the file,
// and writes replace the files whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AdvertTable.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "OfflineRoot.h"
#include "TestFiles.h"

namespace {

// Writes v low byte first whatever the host's byte order. The cast to unsigned makes shifting a
// negative value well defined: -255 is stored as 01 FF FF FF.
void Put32(uint8_t* p, int32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// Element k starts at byte 52 + 120 * k, so element 1 is at 172 and the sixteenth ends exactly at
// 1972. k is not checked and must stay within 0..15.
uint8_t* Element(uint8_t* record, int k)
{
    return record + offsetof(AdvertScreenData, Elements) + k * sizeof(AdvertElementData);
}

// Each test gets its own OfflineRoot before its body runs and drops it afterwards. Table() asks
// for the path on each call, so it is used only once SetUp has run.
class AdvertFile : public ::testing::Test {
protected:
    void SetUp() override { root = std::make_unique<testsupport::OfflineRoot>("korba-advertfile"); }
    void TearDown() override { root.reset(); }
    std::string Table() const { return MachinePath(machine::kAdvertTableFile); }
    // A failed ASSERT returns from this helper only, not from the calling test, which would carry
    // on without the table it expects.
    void WriteTable(const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(MakeFolders(MachinePath(machine::kAdvertEditorFolder)));
        FILE* f = std::fopen(Table().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::unique_ptr<testsupport::OfflineRoot> root;
};

// The raw bytes are checked as well as the round trip, because an encoder and a decoder that
// shared one wrong offset would still agree with each other.
TEST(AdvertRecord, RoundTripsEveryFieldAtItsOffset)
{
    AdvertScreenRecord r;
    DefaultAdvertScreen(&r);
    r.ElementCount = 2;
    r.DisplaySeconds = 15;
    std::snprintf(r.Background, sizeof r.Background, "backc");
    AdvertElementRecord& t = r.Elements[0];
    std::snprintf(t.Name, sizeof t.Name, "A&amp;B");
    std::snprintf(t.FontName, sizeof t.FontName, "Pinus Nigra");
    // Green and Blue sit at the lower limit and Red at the upper, so both ends of the colour range
    // must pass unmended.
    t.Size = 2, t.Justify = 3, t.Red = 0, t.Green = -255, t.Blue = -255, t.Type = 1, t.X = 20, t.Y = 40, t.Depth = 107;
    AdvertElementRecord& c = r.Elements[1];
    std::snprintf(c.Name, sizeof c.Name, "star");
    std::snprintf(c.FontName, sizeof c.FontName, "Bureau");
    // Justify and the colours keep what DefaultAdvertScreen gave them. X is 600 because it needs a
    // second byte: 0x0258 is stored as 58 02.
    c.Size = 1, c.Type = 0, c.X = 600, c.Y = 2, c.Depth = 3;

    // The buffer starts uninitialised, as does the second one below, so the final comparison holds
    // only if EncodeAdvertScreen writes all 1,972 bytes, unused ones included.
    uint8_t rec[sizeof(AdvertScreenData)];
    EncodeAdvertScreen(r, rec);
    const uint8_t* e = Element(rec, 0);
    EXPECT_EQ(rec[0], 2);
    EXPECT_EQ(rec[4], 15);
    EXPECT_STREQ(reinterpret_cast<const char*>(rec + 8), "backc");
    EXPECT_STREQ(reinterpret_cast<const char*>(e), "A&amp;B");
    EXPECT_STREQ(reinterpret_cast<const char*>(e + 41), "Pinus Nigra");
    EXPECT_EQ(e[84], 2);
    EXPECT_EQ(e[88], 3);
    // Byte 96 is Green: Red, Green and Blue follow each other at 92, 96 and 100.
    EXPECT_EQ(e[96] | e[97] << 8, 0xFF01); // -255, little-endian
    EXPECT_EQ(e[104], 1);
    EXPECT_EQ(e[108], 20);
    EXPECT_EQ(e[112], 40);
    EXPECT_EQ(e[116], 107);
    EXPECT_EQ(Element(rec, 1)[108] | Element(rec, 1)[109] << 8, 600);

    AdvertScreenRecord back;
    // True means nothing was mended, so a record made from values in range must decode without a
    // change.
    EXPECT_TRUE(DecodeAdvertScreen(rec, sizeof rec, &back));
    uint8_t again[sizeof rec];
    EncodeAdvertScreen(back, again);
    EXPECT_EQ(std::memcmp(rec, again, sizeof rec), 0);
}

TEST(AdvertRecord, HostileRecordsAreBoundedAndNameNoFolder)
{
    // One table row: the raw values put into a record, then the want fields that the decoded
    // record must show.
    struct Case {
        const char* what;
        int32_t count;
        const char* background;
        int32_t type;
        const char* name;
        int32_t red;
        int wantCount;
        const char* wantBackground;
        const char* wantName;
        int32_t wantRed;
    };
    // In the negative count row the name and colour come back as "" and 0 although "star" and -3
    // were stored: elements past the clamped count are blanked, not decoded.
    const Case cases[] = {
        {"count above 16", 99, "backb", 0, "star", -3, 16, "backb", "star", -3},
        {"negative count", -5, "backb", 0, "star", -3, 0, "backb", "", 0},
        {"background with a folder", 1, "../../etc/passwd", 0, "star", 0, 1, "backa", "star", 0},
        {"background with a slash", 1, "x/y", 0, "star", 0, 1, "backa", "star", 0},
        {"clip art leading up", 1, "backb", 0, "..", 0, 1, "backb", "", 0},
        {"clip art absolute", 1, "backb", 0, "/tmp/x", 0, 1, "backb", "", 0},
        {"clip art naming a data-file object", 1, "backb", 0, "star#obj", 0, 1, "backb", "", 0},
        {"clip art of bytes no plain name holds", 1, "backb", 0, "\xfc\x80\xff", 0, 1, "backb", "", 0},
        {"hidden clip art", 1, "backb", 0, ".star", 0, 1, "backb", "", 0},
        {"background of control bytes", 1, "ba\x01ck", 0, "star", 0, 1, "backa", "star", 0},
        {"plain names with blanks and dots", 1, "back b.2", 0, "big-star_1.v2", 0, 1, "back b.2", "big-star_1.v2", 0},
        {"text may hold a slash", 1, "backb", 1, "1/2 PRICE", 0, 1, "backb", "1/2 PRICE", 0},
        {"colour out of range", 1, "backb", 1, "HI", 300, 1, "backb", "HI", 0},
        {"colour below range", 1, "backb", 1, "HI", -9999, 1, "backb", "HI", -255},
    };
    for (const Case& c : cases) {
        // Fields that no row sets stay zero, so a row differs from an empty record only in what it
        // names.
        uint8_t rec[sizeof(AdvertScreenData)] = {};
        Put32(rec, c.count);
        // Byte 8 is the background's field of 44 bytes. The longest hostile name fits, so it
        // reaches the decoder uncut.
        std::snprintf(reinterpret_cast<char*>(rec + 8), 44, "%s", c.background);
        // All 16 elements are filled alike, so a count of 99 clamped to 16 still finds written
        // elements.
        for (int k = 0; k < 16; ++k) {
            uint8_t* e = Element(rec, k);
            std::snprintf(reinterpret_cast<char*>(e), 41, "%s", c.name);
            Put32(e + 92, c.red);
            Put32(e + 104, c.type);
        }
        AdvertScreenRecord r;
        // The answer is ignored because the rows mix records that need mending with ones that do
        // not.
        DecodeAdvertScreen(rec, sizeof rec, &r);
        EXPECT_EQ(r.ElementCount, c.wantCount) << c.what;
        EXPECT_STREQ(r.Background, c.wantBackground) << c.what;
        EXPECT_STREQ(r.Elements[0].Name, c.wantName) << c.what;
        EXPECT_EQ(r.Elements[0].Red, c.wantRed) << c.what;
    }
}

TEST(AdvertRecord, UnterminatedFieldsAreReadWithinTheirBounds)
{
    // No text field holds a NUL here, so each length must come from the field's size less one: 44,
    // 41 and 43 bytes give 43, 40 and 42 characters. A run of 43 letters is still a plain name, so
    // the background is kept rather than replaced.
    uint8_t rec[sizeof(AdvertScreenData)];
    std::memset(rec, 'x', sizeof rec);
    // Set after the fill, which would otherwise leave a huge count to be clamped to 16.
    Put32(rec, 1);
    AdvertScreenRecord r;
    EXPECT_FALSE(DecodeAdvertScreen(rec, sizeof rec, &r));
    EXPECT_EQ(std::strlen(r.Background), 43u);
    EXPECT_EQ(std::strlen(r.Elements[0].Name), 40u);
    EXPECT_EQ(std::strlen(r.Elements[0].FontName), 42u);
}

TEST_F(AdvertFile, MissingTableGivesDefaultScreensAndNoReason)
{
    uint8_t image[kAdvertTableSize];
    // Starts non-empty to show that the loader clears the reason itself.
    std::string why = "stale";
    EXPECT_FALSE(LoadAdvertTableImage(image, &why));
    EXPECT_EQ(why, "");
    for (int n = 0; n < kAdvertScreens; ++n) {
        AdvertScreenRecord r;
        // The image must be filled even though the load answered false, so callers can decode it
        // either way.
        DecodeAdvertScreen(image + n * sizeof(AdvertScreenData), sizeof(AdvertScreenData), &r);
        EXPECT_EQ(r.ElementCount, 0);
        EXPECT_EQ(r.DisplaySeconds, 0u);
        EXPECT_STREQ(r.Background, "backa");
    }
    EXPECT_FALSE(testsupport::Exists(Table())) << "reading never creates the table";
}

TEST_F(AdvertFile, ShortTableKeepsItsWholeRecordsAndIsLeftAlone)
{
    // 2,072 bytes hold one whole record of 1,972, and the 100 left over must not become part of a
    // second screen.
    std::vector<uint8_t> bytes(sizeof(AdvertScreenData) + 100, 0);
    Put32(bytes.data() + 4, 20);
    std::snprintf(reinterpret_cast<char*>(bytes.data() + 8), 44, "backz");
    WriteTable(bytes);
    uint8_t image[kAdvertTableSize];
    std::string why;
    EXPECT_FALSE(LoadAdvertTableImage(image, &why));
    EXPECT_NE(why.find("1 whole screen records used"), std::string::npos) << why;
    AdvertScreenRecord first, second;
    DecodeAdvertScreen(image, sizeof(AdvertScreenData), &first);
    DecodeAdvertScreen(image + sizeof(AdvertScreenData), sizeof(AdvertScreenData), &second);
    EXPECT_EQ(first.DisplaySeconds, 20u);
    EXPECT_STREQ(first.Background, "backz");
    EXPECT_STREQ(second.Background, "backa");
    struct stat st;
    ASSERT_EQ(stat(Table().c_str(), &st), 0);
    // Still 2,072 bytes: loading neither pads the table nor cuts it to whole records.
    EXPECT_EQ(st.st_size, static_cast<off_t>(bytes.size()));
}

TEST_F(AdvertFile, WritesReplaceTheFilesWholeAndReportFailure)
{
    uint8_t image[kAdvertTableSize];
    // Sevens make no valid record, so reading them back unchanged shows that the table is written
    // as given, without decoding or mending.
    std::memset(image, 7, sizeof image);
    std::string why;
    ASSERT_TRUE(SaveAdvertTableImage(image, &why)) << why;
    EXPECT_EQ(testsupport::ReadText(Table()), std::string(sizeof image, '\7'));

    std::vector<uint16_t> pixels(640 * 480, 0xF800);
    // The last pixel, index 307,199, differs from the rest, so its bytes at the end of the file
    // prove row order and length.
    pixels[640 * 479 + 639] = 0x1234;
    ASSERT_TRUE(SaveAdvertScreenImage(5, pixels.data(), &why)) << why;
    char path[512];
    AdvertScreenPath(5, path, sizeof path);
    const std::string img = testsupport::ReadText(path);
    // Must stop the test on a mismatch, since the checks below index into the picture. The
    // expected size is 8 + 2 * 640 * 480 = 614,408 bytes.
    ASSERT_EQ(img.size(), kAdvertScreenFileSize);
    EXPECT_TRUE(AdvertImageFits(reinterpret_cast<const uint8_t*>(img.data()), img.size()));
    EXPECT_EQ(uint8_t(img[8]), 0x00);
    EXPECT_EQ(uint8_t(img[9]), 0xF8);
    EXPECT_EQ(uint8_t(img[img.size() - 2]), 0x34);
    EXPECT_EQ(uint8_t(img[img.size() - 1]), 0x12);

    // A folder in the table's place: the write fails, says why, and the
    // rendered picture already there stays.
    ASSERT_EQ(std::remove(Table().c_str()), 0);
    // Makes a folder with the table's own name, which a file cannot be renamed over.
    ASSERT_TRUE(MakeFolders(Table()));
    EXPECT_FALSE(SaveAdvertTableImage(image, &why));
    EXPECT_NE(why.find("cannot write"), std::string::npos);
    EXPECT_EQ(testsupport::ReadText(path).size(), kAdvertScreenFileSize);
    // Screens run from 0 to 5, so 6 is the first number to be refused.
    EXPECT_FALSE(SaveAdvertScreenImage(6, pixels.data(), &why));
}

} // namespace
