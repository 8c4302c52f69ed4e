// The card-reader category in the real stand-alone setup under Xvfb, with
// the simulated card processor present: the accounts typed on the screen's
// keyboard are shown (passwords as stars) and stored in the settings image
// as typed; the dialing options carry the card reader's title and their
// change reaches dialinfo.dat; a card swiped through the I/O board's
// control FIFO makes one test sale, whose answer the operator reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "CategoryRun.h"
#include "DialInfo.h"
#include "WaitFor.h"

namespace {

using namespace category_run;

// Tournaments off, no jukebox: the card reader is the main menu's seventh.
const Place kCardReader = MainButton(6);
// The category's screen: accounts, dialing options, card test.
const Place kAccounts = CatButton(0), kDialing = CatButton(1), kCardTest = CatButton(2);

// The accounts keyboard, from (8, 225).
constexpr int KEYS_TOP = 225;
Place Key(int k)
{
    return KeyboardKey(KEYS_TOP, k);
}
Place KeyEdge(int k)
{
    return KeyboardKeyEdge(KEYS_TOP, k);
}

// The stored accounts, one text a row, and the prompt of the item typed.
Box StoredRow(int item)
{
    return {196, 84 + 21 * item, 496, 104 + 21 * item};
}
const Box kPrompt = {20, 195, 310, 219};
// The card test's instruction, and the dialing options' title.
const Box kSwipeText = {20, 150, 620, 180};
const Box kDialingTitle = {20, 78, 620, 104};
// The dialing method's pair: tone, pulse.
const Place kPulse = {470 + 60, 190 + 16}, kPulseEdge = {470 + 6, 190 + 16};

class CardReaderRun : public CategoryRun {
protected:
    CardReaderRun() : CategoryRun("korba-cardreader") { }
    void SetUp() override
    {
        CategoryRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string art = root_ + "/usr/local/share/orvel/backroom/cats/";
        key_ = testsupport::PicturePixel565(art + "creditcard/smallkey.pcx", 6, 17);
        optionOn_ = testsupport::PicturePixel565(art + "rallyvanta/option_dn.pcx", 6, 16);
        ASSERT_NE(0, key_);
    }

    uint16_t key_ = 0, optionOn_ = 0;
};

TEST_F(CardReaderRun, AccountsAreStoredTheDialingOptionsChangeAndASwipeMakesOneTestSale)
{
    std::ofstream(root_ + "/var/config/tenderkit.ctl") << "answer approve\nmerchant OPX\n";
    Start(BACKROOM_STANDALONE, {"W"});
    ASSERT_TRUE(WaitShown(kCardReader, button_, true, 60000)) << Said();
    ASSERT_TRUE(TouchUntil(kCardReader, kCatEdge, button_)) << Said();

    ASSERT_TRUE(TouchUntil(kAccounts, KeyEdge(0), key_)) << "no keyboard\n" << Said();
    ASSERT_TRUE(WaitText(kPrompt)) << "no prompt";
    const char* const typed[] = {"5550123", "ISP&1", "PW7XYZ", "OPX", "SECRET"};
    for (int item = 0; item < 5; ++item) {
        ASSERT_TRUE(WaitText(StoredRow(item), false)) << "a fresh machine stores no item " << item;
        ASSERT_TRUE(TypeOn(KEYS_TOP, typed[item])) << "a key of item " << item << " was not taken";
        ASSERT_TRUE(TouchUntilTaken(Key(KEYBOARD_ENTER))) << "enter not taken on item " << item;
        if (item < 4) {
            ASSERT_TRUE(WaitText(StoredRow(item))) << "item " << item << " not shown";
        }
    }
    // Enter on the last item leaves the screen.
    ASSERT_TRUE(WaitShown(KeyEdge(0), key_, false)) << "the keyboard stayed";
    ASSERT_TRUE(WaitShown(kCatEdge, button_));

    // The dialing options under the card reader's title: pulse dialing.
    ASSERT_TRUE(TouchUntil(kDialing, kCatEdge, button_, false));
    ASSERT_TRUE(WaitText(kDialingTitle)) << "no title";
    ASSERT_TRUE(TouchUntil(kPulse, kPulseEdge, optionOn_)) << "pulse not chosen";
    ASSERT_TRUE(TouchUntil(kBack, kCatEdge, button_));

    // The card test: one swipe through the board, one sale in test mode.
    ASSERT_TRUE(TouchUntil(kCardTest, kCatEdge, button_, false));
    ASSERT_TRUE(WaitText(kSwipeText)) << "no instruction";
    const std::string cabctl = std::string(KORBA_SOURCE_DIR) + "/tools/cabctl -r '" + root_ + "' ";
    ASSERT_EQ(0, std::system((cabctl + "card '%B4111111111111111^TEST/CARD^2512101?'").c_str()));
    ASSERT_TRUE(WaitShown(kOkEdge, yes_)) << "no answer of the sale\n" << Said();
    ASSERT_TRUE(TouchUntil(kOk, kOkEdge, yes_, false));
    ASSERT_TRUE(WaitShown(kCatEdge, button_)) << "the category's screen did not come back";
    const std::string sales = testsupport::ReadText(root_ + "/var/config/tenderkit.log");
    EXPECT_EQ(1, testsupport::Count(sales, "sale ")) << sales;
    EXPECT_NE(std::string::npos, sales.find("************1111")) << sales;
    EXPECT_NE(std::string::npos, sales.find("test")) << sales;
    EXPECT_EQ(std::string::npos, Said().find("4111111111111111")) << "the card number was shown";

    ExitOperatorMenus();
    if (HasFatalFailure()) return;
    NVRAMImage image;
    ASSERT_TRUE(ReadSettings(image));
    EXPECT_STREQ("5550123", image.CCISPPhone);
    EXPECT_STREQ("ISP&1", image.CCISPLogin);
    EXPECT_STREQ("PW7XYZ", image.CCISPPassword);
    EXPECT_STREQ("OPX", image.CCMerchantLogin);
    EXPECT_STREQ("SECRET", image.CCMerchantPassword);

    const std::string bytes = testsupport::ReadText(root_ + "/var/orvel/rallyvanta/dialinfo.dat");
    ASSERT_EQ(sizeof(_DIALINFO), bytes.size());
    _DIALINFO stored;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    DoDialInfoEncryption(&stored, DIALINFO_LIVE_SEED);
    EXPECT_NE(0, stored.DialingMethod) << "pulse dialing not stored";
}

} // namespace
