// The books and credits categories in the real stand-alone setup under
// Xvfb, driven with xdotool, on a machine with seeded tournaments: the
// lifetime clear armed by its hidden area and the current clear zero exactly
// the books fields in nvram.dat and the tournament record; the coin-in
// screen left clears the channels not fully set up, and its factory
// defaults store whole units as value codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FactoryConfig.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "OperatorRun.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"

using testsupport::Screenshot;

namespace {

using Place = testsupport::OperatorRun::Place;
// The main menu's first row and its books button (eight categories with the
// tournaments on, packed and centred as seven are).
const Place kCreditsCategory = {226, 189}, kBooksCategory = {466, 253};
// Buttons are found by the colour their picture has where the test samples it.
const Place kBooksFirstEdge = {70, 145}, kCreditsFirstEdge = {70, 125};
// The second place of each pair is where the next screen's button appears: its colour there shows
// that the touch on the first place has worked.
const Place kBooksDisplay = {160, 145}, kDisplayButtonEdge = {440, 256};
const Place kLifetimeArm = {614, 390}, kClearBooks = {505, 344};
const Place kCoinIn = {160, 125}, kCoinKey = {246, 125}, kFactoryDefaults = {320, 396};
const Place kCategoryBack = {580, 66};
// The yes button is touched at its middle but sampled near its edge.
const Place kExitButton = {580, 447}, kYesButton = {240, 285}, kYesEdge = {240, 302};

const std::string kSettings = "/var/config/nvram.dat";
const std::string kTournamentRecord = "/var/orvel/rallyvanta/ntnvram.dat";

// Drives the real program through its screen and checks the files it leaves. A test seeds the
// machine, edits the files while nothing runs, starts the program, touches its way to a screen,
// leaves through the exit question, and only then reads the files back.
class MoneyOnScreen : public testsupport::OperatorRun {
protected:
    MoneyOnScreen() : OperatorRun("korba-money") { }
    void SetUp() override
    {
        OperatorRun::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so it has to be
        // looked up here before going on.
        if (HasFatalFailure()) return;
        // The colours come from the art files and not from constants, so the tests follow the
        // pictures. A colour of zero ends the set-up.
        booksButton_ = ArtPixel("cats/books/button.pcx", 10, 18);
        key_ = ArtPixel("cats/credits/key.pcx", 4, 13);
        ASSERT_NE(0, booksButton_);
        ASSERT_NE(0, key_);
    }
    void Start() { OperatorRun::Start(BACKROOM_STANDALONE, {"W"}); }
    // The machine's settings image, made by the tournament seeding (which
    // also turns the tournaments on).
    void SeedTournaments()
    {
        const std::string seed = std::string(KORBA_BINARY_DIR) + "/bin/tourneyseed";
        ASSERT_EQ(0, std::system(("KORBA_ROOT='" + root_ + "' '" + seed + "' > /dev/null 2>&1").c_str()));
    }
    // Touches exit until the question shows, then yes until it has gone, and waits up to 30
    // seconds for the program to end with 0. The files are read after this, when the program can
    // no longer write to them.
    void ExitAndWait()
    {
        ASSERT_TRUE(TouchUntil(kExitButton, kYesEdge, yes_)) << "no exit question\n" << Said();
        ASSERT_TRUE(TouchUntil(kYesButton, kYesEdge, yes_, false));
        ASSERT_EQ(0, program_->Wait(30000)) << Said();
    }

    std::vector<uint8_t> ReadFile(const std::string& path) const
    {
        std::ifstream in(root_ + path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    bool ReadImage(NVRAMImage& image) const
    {
        const std::vector<uint8_t> file = ReadFile(kSettings);
        // A file shorter than the image is refused before the copy, which would otherwise read
        // past its end. Anything after the image is ignored.
        if (file.size() < sizeof image) return false;
        std::memcpy(&image, file.data(), sizeof image);
        return true;
    }
    // The image written back whole, with its checksum.
    bool WriteImage(const NVRAMImage& image) const
    {
        // Opened for update, so that the image is replaced in place and whatever follows it in the
        // file stays. This mode does not create a file, so the machine must have been seeded
        // before.
        FILE* f = std::fopen((root_ + kSettings).c_str(), "r+b");
        if (!f) return false;
        const bool ok = std::fwrite(&image, sizeof image, 1, f) == 1;
        // The checksum is renewed on the same open file after the image is written. With the old
        // one the edited image would not match its checksum.
        NVUpdtChecksum(f);
        std::fclose(f);
        return ok;
    }

    uint16_t booksButton_ = 0, key_ = 0;
};

// Lowest byte first, whatever the order of the host: 80 becomes the bytes 80, 0, 0, 0. The four
// bytes from the position on must lie within the vector.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

TEST_F(MoneyOnScreen, ArmedClearZeroesBothBooksAndNothingElse)
{
    SeedTournaments();
    NVRAMImage before;
    ASSERT_TRUE(ReadImage(before));
    for (int g = 0; g < 102; ++g) {
        GMenu& game = before.Games[g];
        // The bits above the 12-bit count are kept from the seeded image, because the clear must
        // keep them too. The counts go from 0 to 505.
        game.CurrCredits = static_cast<uint16_t>((game.CurrCredits & 0xF000) | (g * 5 % 4096));
        game.LifeCredits = static_cast<uint32_t>(1000 + g);
        game.CurrStats.PlayerPlays[0] = static_cast<uint16_t>(g + 1);
        game.CurrStats.MaxTime = 3725 % 4096;
        game.LifeStats.PlayerPlays[1] = static_cast<uint16_t>(g + 2);
        game.LifeStats.AvgTime = 75;
    }
    before.Credits = 7;
    before.JukeboxCreditsCurrent = 50;
    before.JukeboxCreditsLifetime = 500;
    before.CoinCreditsCurrent = 11, before.CoinCreditsLifetime = 111;
    before.AddedCreditsCurrent = 12, before.AddedCreditsLifetime = 112;
    before.FreePlayCreditsCurrent = 13, before.FreePlayCreditsLifetime = 113;
    before.OtherCreditsCurrent = 14, before.OtherCreditsLifetime = 114;
    before.ExtraBookCurrent = 15, before.ExtraBookLifetime = 115;
    for (int i = 0; i < 7; ++i) {
        before.CatCreditsCurrentA[i] = before.CatCreditsCurrentB[i] = static_cast<uint16_t>(i + 1);
        before.CatCreditsLifetimeA[i] = before.CatCreditsLifetimeB[i] = static_cast<uint16_t>(i + 10);
    }
    for (int c = 0; c < 6; ++c) {
        // Counts with a fraction, so that the stored bytes are those of real floating point
        // numbers and not of whole ones.
        before.CoinCountCurrent[c] = 2.9f + c;
        before.CoinCountLifetime[c] = 20.5f + c;
    }
    ASSERT_TRUE(WriteImage(before));
    std::vector<uint8_t> record = ReadFile(kTournamentRecord);
    ASSERT_EQ(static_cast<size_t>(NT_SYSSETUP_SIZE), record.size()) << "the seeded machine has a tournament record";
    // The lifetime counter lies 8 bytes into the counters and the current one 12 bytes in. Both
    // get different numbers, 80 and 25, to be found at zero after the clear.
    PutU32(record, NT_SYSSETUP_OFS_COUNTERS + 8, 80);
    PutU32(record, NT_SYSSETUP_OFS_COUNTERS + 12, 25);
    // The stream is a temporary, so the file is closed at the end of the statement and complete
    // before the program starts.
    std::ofstream(root_ + kTournamentRecord, std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));

    Start();
    // Waits up to 60 seconds for the main menu. The place sampled is 90 pixels to the left of the
    // middle of the button.
    ASSERT_TRUE(WaitShown({kBooksCategory.x - 90, kBooksCategory.y}, categoryButton_, true, 60000)) << Said();
    ASSERT_TRUE(TouchUntil(kBooksCategory, kBooksFirstEdge, categoryButton_)) << Said();
    ASSERT_TRUE(TouchUntil(kBooksDisplay, kDisplayButtonEdge, booksButton_)) << Said();
    // Arming and clearing are single touches, directly one after the other, since another touch in
    // between would disarm the lifetime clear and leave that book standing.
    ASSERT_TRUE(Touch(kLifetimeArm));
    ASSERT_TRUE(Touch(kClearBooks));
    ExitAndWait();

    // Built from the image as it was written before the start, so running the program, opening the
    // screens and leaving again must not change any other byte either.
    NVRAMImage expected = before;
    for (int g = 0; g < 102; ++g) {
        GMenu& game = expected.Games[g];
        std::memset(&game.CurrStats, 0, sizeof game.CurrStats);
        std::memset(&game.LifeStats, 0, sizeof game.LifeStats);
        game.CurrCredits &= 0xF000;
        game.LifeCredits = 0;
    }
    expected.Credits = 0;
    expected.JukeboxCreditsCurrent = 0;
    expected.JukeboxCreditsLifetime = 0;
    expected.CoinCreditsCurrent = expected.CoinCreditsLifetime = 0;
    expected.AddedCreditsCurrent = expected.AddedCreditsLifetime = 0;
    expected.FreePlayCreditsCurrent = expected.FreePlayCreditsLifetime = 0;
    expected.OtherCreditsCurrent = expected.OtherCreditsLifetime = 0;
    expected.ExtraBookCurrent = expected.ExtraBookLifetime = 0;
    std::memset(expected.CatCreditsCurrentA, 0, sizeof expected.CatCreditsCurrentA);
    std::memset(expected.CatCreditsCurrentB, 0, sizeof expected.CatCreditsCurrentB);
    std::memset(expected.CatCreditsLifetimeA, 0, sizeof expected.CatCreditsLifetimeA);
    std::memset(expected.CatCreditsLifetimeB, 0, sizeof expected.CatCreditsLifetimeB);
    std::memset(expected.CoinCountCurrent, 0, sizeof expected.CoinCountCurrent);
    std::memset(expected.CoinCountLifetime, 0, sizeof expected.CoinCountLifetime);

    NVRAMImage after;
    ASSERT_TRUE(ReadImage(after));
    const auto* got = reinterpret_cast<const uint8_t*>(&after);
    const auto* want = reinterpret_cast<const uint8_t*>(&expected);
    std::vector<size_t> differing;
    for (size_t i = 0; i < sizeof after; ++i)
        if (got[i] != want[i]) differing.push_back(i);
    // The message is built only when the check fails, and then there is at least one entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(differing.empty()) << differing.size() << " bytes differ, the first at " << differing.front();
    record = ReadFile(kTournamentRecord);
    ASSERT_EQ(static_cast<size_t>(NT_SYSSETUP_SIZE), record.size());
    EXPECT_EQ(0u, GetU32(record, NT_SYSSETUP_OFS_COUNTERS + 8)) << "tournament lifetime credits";
    EXPECT_EQ(0u, GetU32(record, NT_SYSSETUP_OFS_COUNTERS + 12)) << "tournament current credits";
}

// Sets all the parts of one coin channel. The format field is zeroed first and one byte less than
// its size is copied, so it ends with a zero however long the format is, and no rest of an old
// format stays behind it.
void SetChannel(
    NVRAMImage& image, int c, const char* format, uint16_t code, uint8_t coins, uint8_t credits, uint8_t pulses)
{
    std::memset(image.ChannelCurrencyType[c], 0, sizeof image.ChannelCurrencyType[c]);
    std::strncpy(image.ChannelCurrencyType[c], format, sizeof image.ChannelCurrencyType[c] - 1);
    image.ChannelCurrencyValue[c] = code;
    image.ChannelCoins[c] = coins;
    image.ChannelCredits[c] = credits;
    image.ChannelMeterPulses[c] = pulses;
}

TEST_F(MoneyOnScreen, CoinInLeftClearsUnusedChannelsAndFactoryDefaultsStoreValueCodes)
{
    SeedTournaments();
    NVRAMImage image;
    ASSERT_TRUE(ReadImage(image));
    // Channel 4 has coins, credits and pulses and so must survive. Channel 5 has no credits, which
    // makes it incomplete, and leaving the screen has to clear all of it, its format and value
    // code included.
    SetChannel(image, 4, "%dL", 19, 2, 1, 1);
    SetChannel(image, 5, "DM%d", 14, 1, 0, 1);
    ASSERT_TRUE(WriteImage(image));

    Start();
    ASSERT_TRUE(WaitShown({kCreditsCategory.x - 90, kCreditsCategory.y}, categoryButton_, true, 60000)) << Said();
    ASSERT_TRUE(TouchUntil(kCreditsCategory, kCreditsFirstEdge, categoryButton_)) << Said();
    ASSERT_TRUE(TouchUntil(kCoinIn, kCoinKey, key_)) << Said();
    // Nothing is changed on the coin-in screen in this run. Touching back until the key has gone
    // is the leaving that does the clearing.
    ASSERT_TRUE(TouchUntil(kCategoryBack, kCoinKey, key_, false));
    ExitAndWait();

    NVRAMImage after;
    ASSERT_TRUE(ReadImage(after));
    EXPECT_STREQ("%dL", after.ChannelCurrencyType[4]);
    EXPECT_EQ(19, after.ChannelCurrencyValue[4]);
    EXPECT_EQ(2, after.ChannelCoins[4]);
    // Every byte of the format is checked, not just the first, so that no part of the old text
    // remains.
    for (char c : after.ChannelCurrencyType[5]) EXPECT_EQ(0, c);
    EXPECT_EQ(0, after.ChannelCurrencyValue[5]);
    EXPECT_EQ(0, after.ChannelCoins[5] | after.ChannelCredits[5] | after.ChannelMeterPulses[5]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0, std::memcmp(image.ChannelCurrencyType[c], after.ChannelCurrencyType[c], 8)) << c;

    FactoryConfig factory;
    // Read from the same root folder the program runs in, so the expected values come from its
    // configuration and are not repeated here.
    ASSERT_TRUE(factory.LoadFrom((root_ + "/usr/local/share/orvel/config/factory.cfg").c_str()));
    Start();
    ASSERT_TRUE(WaitShown({kCreditsCategory.x - 90, kCreditsCategory.y}, categoryButton_, true, 60000)) << Said();
    ASSERT_TRUE(TouchUntil(kCreditsCategory, kCreditsFirstEdge, categoryButton_)) << Said();
    ASSERT_TRUE(TouchUntil(kCoinIn, kCoinKey, key_)) << Said();
    // A single touch, after the key has shown that the screen is up. The screen is then left and
    // the program ended before the image is read.
    ASSERT_TRUE(Touch(kFactoryDefaults));
    ASSERT_TRUE(TouchUntil(kCategoryBack, kCoinKey, key_, false));
    ExitAndWait();
    ASSERT_TRUE(ReadImage(after));
    for (int c = 0; c < 6; ++c) {
        const FactoryCoinChannel& f = factory.Channels[c];
        // A channel lacking any one of the three numbers counts as not set up, and leaving the
        // screen clears it as a whole, even if the configuration gives it a description.
        if (!f.Coins || !f.Credits || !f.MeterPulses) {
            EXPECT_EQ(0, after.ChannelCoins[c] | after.ChannelCredits[c] | after.ChannelMeterPulses[c]) << c;
            EXPECT_EQ(0, after.ChannelCurrencyValue[c]) << c;
            continue;
        }
        // Read as the factory re-initialisation reads the description.
        char stored[8] = {};
        uint16_t code = 0;
        // Splits the description into a format and a value code, so the expected code is made by
        // the same function and not by a second calculation in the test.
        CoinDescriptionToValue(f.Description, stored, &code);
        std::string format = stored;
        // A format the currency list lacks is shown, and so stored, as its first.
        const char* known[] = {"$%d", "%d\xA2", "DM%d", "%dFr", "\xA3%d", "%dP", "%dL", "%dDr", "%d\x06", "\x06%d"};
        if (std::find(std::begin(known), std::end(known), format) == std::end(known)) format = "$%d";
        EXPECT_EQ(code, after.ChannelCurrencyValue[c]) << c;
        EXPECT_EQ(format, std::string(after.ChannelCurrencyType[c])) << c;
        EXPECT_EQ(f.Coins, after.ChannelCoins[c]);
        EXPECT_EQ(f.Credits, after.ChannelCredits[c]);
        EXPECT_EQ(f.MeterPulses, after.ChannelMeterPulses[c]);
    }
}

} // namespace
