/*
 * Tests downloadable content packs: which are present, how their plays are counted and what a play
 * costs. A test lays out pack folders and index files under the machine's root before it makes a
 * DownloadableContent, because the constructor already removes the index files of empty packs.
 * Play counts live in the global NVRAMData, which the tests set and inspect directly.
 */
#include "DownloadableContent.h"
#include "NVRAMImage.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

class ContentPacks : public TestMachine {
protected:
    void SetUp() override
    {
        TestMachine::SetUp();
        NVClear();
        // Language 1 is English, the only one in which packs count as active.
        NVRAMData.CurrentLanguage = 1;
    }
    // A pack with one content file and its index file.
    void Install(const char* folder, const char* index)
    {
        WriteFile(Path((std::string("/var/orvel/ddc/") + folder + "/english/q001.dat").c_str()), {1, 2, 3});
        WriteFile(Path((std::string("/var/orvel/ddc/") + index).c_str()), {0});
    }
};

} // namespace

TEST_F(ContentPacks, PresenceFollowsTheIndexFilesAndEnglish)
{
    Install("cluewhirl", "cwddc.dat");
    Install("wordknot", "wkddc.dat");
    DownloadableContent ddc;
    // This asks about the game number alone: 69 is a content game although no pack for it is
    // installed here.
    EXPECT_TRUE(ddc.IsDDCGame(69) && ddc.IsDDCGame(83) && ddc.IsDDCGame(52) && ddc.IsDDCGame(53));
    EXPECT_FALSE(ddc.IsDDCGame(10));
    char date[12] = "x";
    EXPECT_TRUE(ddc.DDCGameActive(83, date));
    int m, d, y;
    // The date is month, day and year with slashes, and the year has all four digits.
    EXPECT_EQ(sscanf(date, "%d/%d/%d", &m, &d, &y), 3) << date;
    EXPECT_GE(y, 2000);
    EXPECT_FALSE(ddc.DDCGameActive(69, date));
    // An inactive game must empty the buffer, which still holds the date of game 83 from the call
    // before.
    EXPECT_STREQ(date, "");
    EXPECT_TRUE(ddc.AnyDDCActive());

    NVRAMData.CurrentLanguage = 2; // German: packs exist in English only
    EXPECT_FALSE(ddc.AnyDDCActive());
    EXPECT_FALSE(ddc.DDCFeatureActive());
    // One counted play is enough to keep the feature active while the language hides every pack,
    // so the counts stay reachable.
    NVRAMData.DDCCurrPlays52 = 1; // the books still show a counted pack
    EXPECT_TRUE(ddc.DDCFeatureActive());
}

TEST_F(ContentPacks, StartUpRemovesIndexFilesOfEmptyPacks)
{
    Install("brainbout", "bbddc.dat");
    WriteFile(Path("/var/orvel/ddc/wkddc.dat"), {0});
    TestMachine::WriteFile(Path("/var/orvel/ddc/wordknot/english/.keep"), {});
    // Creating a file and deleting it again leaves an existing but empty english folder.
    unlink(Path("/var/orvel/ddc/wordknot/english/.keep").c_str());
    WriteFile(Path("/var/orvel/ddc/llddc.dat"), {0});
    WriteFile(Path("/var/orvel/ddc/letterloop/english/a.dat"), {0}); // main folder holds no file
    DownloadableContent ddc;
    EXPECT_TRUE(Exists(Path("/var/orvel/ddc/bbddc.dat")));
    EXPECT_FALSE(Exists(Path("/var/orvel/ddc/wkddc.dat")));
    EXPECT_FALSE(Exists(Path("/var/orvel/ddc/llddc.dat")));
    // The date buffer may be null when only the answer is wanted.
    EXPECT_TRUE(ddc.DDCGameActive(69, nullptr));
    EXPECT_FALSE(ddc.DDCGameActive(52, nullptr));
}

TEST_F(ContentPacks, PlaysAreCountedInTheTotalsOnly)
{
    DownloadableContent ddc;
    NVRAMData.DDCCurrPlays83[10] = 65535;
    // Index 10 is the total for game 83: 65535 + 2 wraps in sixteen bits to 1, while the lifetime
    // and server totals go from 0 to 2. The ten entries before it stay untouched.
    ddc.IncrementDDCPlays(83, 2);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(NVRAMData.DDCCurrPlays83[i], 0);
        EXPECT_EQ(NVRAMData.DDCLifePlays83[i], 0);
    }
    EXPECT_EQ(NVRAMData.DDCCurrPlays83[10], 1); // 16-bit wrap
    EXPECT_EQ(NVRAMData.DDCLifePlays83[10], 2);
    EXPECT_EQ(NVRAMData.DDCServerPlays83[10], 2);
    ddc.IncrementDDCPlays(69, 3);
    // Game 69 keeps its total at index 1.
    EXPECT_EQ(NVRAMData.DDCCurrPlays69[1], 3);
    EXPECT_EQ(NVRAMData.DDCCurrPlays69[0], 0);
    EXPECT_EQ(ddc.GetCurrPlays(69), 3);
    EXPECT_EQ(ddc.GetLifePlays(83), 2);
    EXPECT_EQ(ddc.GetCurrPlays(10), 0);
    ddc.IncrementDDCPlays(10, 3); // not a content game
    EXPECT_EQ(ddc.GetCurrPlays(10), 0);
}

TEST_F(ContentPacks, ClearingSavesOnlyForContentGames)
{
    DownloadableContent ddc;
    NVRAMData.DDCCurrPlays53 = 9;
    NVRAMData.DDCLifePlays53 = 8;
    // The 5 is a marker set in memory only; byte 32 of the file, the low byte of the credits,
    // shows it once the image has been saved.
    NVRAMData.Credits = 5;
    ddc.ClearCurrPlays(10);
    EXPECT_EQ(ReadFile(Path("/var/config/nvram.dat"))[32], 0) << "no save for another game";
    ddc.ClearCurrPlays(53);
    EXPECT_EQ(NVRAMData.DDCCurrPlays53, 0);
    // Clearing the current count must leave the lifetime count, which has its own call.
    EXPECT_EQ(NVRAMData.DDCLifePlays53, 8);
    EXPECT_EQ(ReadFile(Path("/var/config/nvram.dat"))[32], 5);
    ddc.ClearLifePlays(53);
    EXPECT_EQ(NVRAMData.DDCLifePlays53, 0);
}

// A price file missing, empty or longer than its byte is named in the error
// log with the price used instead.
TEST_F(ContentPacks, PricePerPlayComesFromItsFile)
{
    DownloadableContent ddc;
    const struct {
        std::vector<uint8_t> bytes;
        // Missing and empty files both have no bytes in this table, so the flag tells them apart.
        bool missing;
        int price;
        const char* said;
    } cases[] = {
        {{}, true, 5, "/var/orvel/ddc/nfprice.dat: missing; the machine charges 5 hundredths a content play"},
        {{}, false, 5, "/var/orvel/ddc/nfprice.dat: empty; the machine charges 5 hundredths a content play"},
        {{25, 99}, false, 25,
            "/var/orvel/ddc/nfprice.dat: longer than its one byte; the machine reads its first byte as the price (25 "
            "hundredths)"},
        {{25}, false, 25, nullptr},
    };
    for (const auto& c : cases) {
        unlink(Path("/var/orvel/ddc/nfprice.dat").c_str());
        if (!c.missing) WriteFile(Path("/var/orvel/ddc/nfprice.dat"), c.bytes);
        // The log is removed for each case, so a line from an earlier one can neither satisfy nor
        // spoil the checks.
        unlink(Path("/var/orvel/log").c_str());
        testing::internal::CaptureStderr();
        // The price file is read at this call, not when the object is made, so one object serves
        // all the cases.
        EXPECT_EQ(ddc.GetCostPerPlay(), c.price);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::vector<uint8_t> logBytes = ReadFile(Path("/var/orvel/log"));
        const std::string log(logBytes.begin(), logBytes.end());
        if (c.said) {
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
        } else {
            // A file of exactly one byte is in order and must add nothing to the log.
            EXPECT_EQ(log, "");
        }
    }
}
