// The card-reader screens: the accounts typed and stored in the settings
// image as typed, the login that must differ from the tournament account,
// the dialing options with their own title, and the test transaction that
// takes the swipe from the I/O board and wipes it.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "ControlLine.h"
#include "CreditCardMenu.h"
#include "OperatorScreenFixture.h"
#include "cabkit.h"

using namespace operator_test;

namespace {

int CardKey(char c)
{
    if (c == ' ') return 4400 + 49;
    return 4400 + static_cast<int>(std::strchr(CCM_CreditCardSetup::KBCharCode, c) - CCM_CreditCardSetup::KBCharCode);
}

class CardScreens : public OperatorScreens {
protected:
    void Type(MenuSystem& screen, const std::string& keys)
    {
        for (char c : keys) Click(screen, LAYER_SCREEN, CardKey(c));
    }
    void Enter(MenuSystem& screen) { Click(screen, LAYER_SCREEN, 4450); }
    void Delete(MenuSystem& screen) { Click(screen, LAYER_SCREEN, 4448); }
};

TEST_F(CardScreens, AccountsAreStoredAsTypedAndPasswordsShownAsStars)
{
    std::strcpy(NVRAMData.CCISPPhone, "555-0000");
    std::strcpy(NVRAMData.CCMerchantPassword, "m3rch");
    std::strcpy(KGlob.DialIn.UserName, "TOURN");
    OpenedMenu<CCM_CreditCardSetup> screen(&KGlob, nullptr);
    EXPECT_EQ("Enter ISP Phone #", Text(screen, LAYER_SCREEN, 4312));
    EXPECT_EQ("*****", Text(screen, LAYER_SCREEN, 4309));
    // Enter on a fresh non-password value stores it unchanged.
    Enter(screen);
    EXPECT_STREQ("555-0000", NVRAMData.CCISPPhone);
    // The tournament account's login is refused; an empty one is taken.
    Type(screen, "TOURN");
    Answer(true);
    Enter(screen);
    EXPECT_EQ(1u, BoxesShown());
    EXPECT_EQ("Enter ISP Login", Text(screen, LAYER_SCREEN, 4312));
    Type(screen, "X");
    for (int i = 0; i < 7; ++i) Delete(screen);
    Enter(screen);
    EXPECT_STREQ("", NVRAMData.CCISPLogin);
    // The password: one star per typed character, stored as typed.
    Type(screen, "P&W");
    EXPECT_EQ("***", Text(screen, LAYER_SCREEN, 4313).substr(0, 3));
    EXPECT_EQ(4u, Text(screen, LAYER_SCREEN, 4313).size());
    Enter(screen);
    EXPECT_STREQ("P&W", NVRAMData.CCISPPassword);
    Type(screen, "ME & CO");
    Enter(screen);
    EXPECT_STREQ("ME & CO", NVRAMData.CCMerchantLogin);
    EXPECT_EQ("ME &amp; CO", Text(screen, LAYER_SCREEN, 4307));
    // Enter on the untouched merchant password keeps it and leaves.
    Enter(screen);
    EXPECT_STREQ("m3rch", NVRAMData.CCMerchantPassword);
    EXPECT_EQ(MENU_MAIN, screen.GetNextMenu());
}

TEST_F(CardScreens, TheValueTakesThirtyNineCharacters)
{
    OpenedMenu<CCM_CreditCardSetup> screen(&KGlob, nullptr);
    Type(screen, std::string(38, 'A') + "&&B");
    Enter(screen);
    EXPECT_EQ(std::string(38, 'A') + "&", NVRAMData.CCISPPhone);
    EXPECT_EQ(0, NVRAMData.CCISPPhone[39]);
}

TEST_F(CardScreens, TheDialingOptionsCarryTheCardReaderTitle)
{
    OpenedMenu<CCM_DialInSetup> screen(&KGlob, nullptr);
    EXPECT_EQ("CREDIT CARD MENU:  Dial-In Setup", Text(screen, LAYER_SUBSCREEN, 4000));
}

TEST_F(CardScreens, ATestSwipeIsSentOnceAndWipedEverywhere)
{
    MakeFolders(MachinePath("/var/config/"));
    std::ofstream(MachinePath("/var/config/tenderkit.ctl")) << "answer decline\nmerchant SHOP\n";
    std::strcpy(NVRAMData.CCMerchantLogin, "SHOP");
    USBIO board;
    KGlob.IOBoard = &board;
    CabApplyControlLine("card %B4111111111111111^DOE/JOHN^2512101?;4111111111111111=2512101?");
    ASSERT_TRUE(board.CardSwipeWaiting);
    OpenedMenu<CCM_CreditCardTest> test(&KGlob, nullptr);
    Answer(true);
    test.Run();
    KGlob.IOBoard = nullptr;
    EXPECT_TRUE(test.IsExiting());
    const std::string log = testsupport::ReadText(MachinePath("/var/config/tenderkit.log"));
    EXPECT_EQ(1u, std::count(log.begin(), log.end(), '\n')) << "one sale: " << log;
    EXPECT_NE(std::string::npos, log.find("test")) << "a test sale: " << log;
    EXPECT_NE(std::string::npos, log.find("************1111")) << log;
    EXPECT_EQ(std::string::npos, log.find("4111111111111111"));
    EXPECT_EQ(std::string::npos, stderr_.find("4111111111111111"));
    EXPECT_EQ(0, board.CardSwipeData[0]);
    EXPECT_EQ(std::string::npos, std::string(board.CardSwipeData, sizeof board.CardSwipeData).find("4111"));
}

} // namespace
