// Card payments as the operator's card test and the front end's payment
// pop-up use them, scripted through the control file in a machine root of
// the test's own.
#include "tenderkit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "MachineRoot.h"
#include "CabTestHost.h"
#include "TempMachineRoot.h"

namespace {

// What the pop-up's host would hold: the merchant account as the settings
// image keeps it, the board object it names, and how often it was told the
// credits changed.
struct TenderTestHost {
    // Each field holds 40 characters and a terminating NUL. The last test fills all 41 bytes, so a
    // reader has to stop at 40 by itself.
    char login[41];
    char password[41];
    // Null after each reset, which stands for a host that has no board; only the test of the
    // host's board sets it.
    const USBIO* board;
    unsigned told;
} Shop;

// Brings the pop-up's surroundings to a known start for each test. Clearing Shop works in place,
// so the addresses the host struct took from its arrays stay good.
void UseTestHosts()
{
    // Static because TenderSetHost expects the host to outlive the call. The lambdas capture
    // nothing, so they convert to the plain function pointers TenderHost holds.
    static const TenderHost host{
        Shop.login, Shop.password, [] { Shop.told++; }, []() -> const USBIO* { return Shop.board; }};
    UseTestBooks();
    Shop = {};
    TenderSetHost(&host);
}

// Passes the Luhn check of card numbers: the doubled digits give 8 + 7×2, the others 8, together
// 30, a multiple of ten. The same number ending in 2 gives 31 and serves as the bad swipe below.
const char* const kCard = "4111111111111111";
// Both tracks carry kCard, so searching output for that number covers a leak from either one.
const char* const kSwipe = "%B4111111111111111^DOE/JOHN^29121010000000?;4111111111111111=2912?";

// The processor session is a single object for the whole process, so logins and test mode outlive
// a test. What a test relies on must therefore be set by its fixture, its control file or
// CardTest.
class Tenderkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // own folder.
        ASSERT_TRUE(machine_.Ok());
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
        UseTestHosts();
        // Must follow UseTestHosts, which clears Shop.
        strcpy(Shop.login, "shop1");
        strcpy(Shop.password, "hunter2secret");
    }
    void Control(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before the next transaction reads it. Binary mode and a std::string keep NUL bytes,
        // which one malformed case needs.
        std::ofstream(MachinePath("/var/config/tenderkit.ctl"), std::ios::binary) << text;
    }
    // A log that was never written reads as an empty string, so comparing with "" also covers "no
    // file".
    std::string RecordText()
    {
        std::ifstream in(MachinePath("/var/config/tenderkit.log"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The operator's card test, as its screen runs it.
    int CardTest(const char* swipe, const char* user = "shop1", const char* password = "pw")
    {
        CreditCardSystem* cc = CreditCardSystem::Instance();
        // The setters take char*, hence writable copies. They copy the text, so these locals may
        // end with the call.
        std::string u = user, p = password;
        char empty[1] = "";
        cc->SetMerchantUsername(&u[0]);
        cc->SetMerchantPassword(&p[0]);
        cc->SetMerchantSecret(empty);
        // Test mode puts "test" at the end of the sale's log line, which tells these sales from
        // the pop-up's.
        cc->SetTesting(true);
        // The result is ignored on purpose: after a refused swipe there is no card, and
        // ProcessTransaction reports that as CC_BAD_SWIPE.
        cc->ParseSwipe(nullptr, swipe);
        return cc->ProcessTransaction(1);
    }
    testsupport::TempMachineRoot machine_{"tenderkit"};
};

TEST_F(Tenderkit, NoControlFileMeansNoDevice)
{
    // Not zero, so that both an added credit and a cleared counter would show.
    Books.Credits = 3;
    ::testing::internal::CaptureStderr();
    CreditCardSystem* cc = CreditCardSystem::Instance();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(CardTest(kSwipe), CC_NO_DEVICE);
    EXPECT_STREQ(cc->ErrorString(CC_NO_DEVICE), "Card Payments Are Not Available");
    EXPECT_EQ(CreditPopupWithSwipe(5.0f, 10.0f, 20.0f, kSwipe), 0);
    EXPECT_EQ(credit_popup(5.0f, 10.0f, 20.0f, 0, 0), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Books.Credits, 3);
    EXPECT_EQ(RecordText(), "");
    EXPECT_EQ(err.find(kCard), std::string::npos);
}

TEST_F(Tenderkit, MalformedControlFileIsReportedAndMeansNoDevice)
{
    // The first text is a std::string because one case has a NUL inside, given with its length of
    // 8. Several cases lie just past a limit: code 100000 against 99999, a login of 41 bytes
    // against 40.
    const std::pair<std::string, std::string> cases[] = {
        {"answer approve\nanswer maybe\n", "line 2: \"answer\" takes approve"},
        {"answer code 100000\n", "line 1: \"answer\" takes"},
        {"answer code\n", "\"answer\" takes"},
        {"choose 4\n", "\"choose\" takes 1, 2, 3 or cancel"},
        {"rate 0\n", "\"rate\" takes a number from 1 to 1000"},
        {"rate 4.5\n", "\"rate\" takes a number from 1 to 1000"},
        {"merchant \n", "\"merchant\" takes a login of 1 to 40 bytes"},
        {"merchant " + std::string(41, 'm') + "\n", "\"merchant\" takes a login"},
        {"approve\n", "line 1: unknown setting \"approve\""},
        {std::string("rate 4\n\0", 8), "line 2: NUL byte in line"},
        {"answer " + std::string(1100, 'x'), "line 1: line longer than 1024 bytes"},
        {std::string(70000, '#'), "file larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters so that the 70000-byte case does not flood a failure message.
        SCOPED_TRACE(c.first.substr(0, 40));
        Control(c.first);
        ::testing::internal::CaptureStderr();
        int code = CardTest(kSwipe);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, CC_NO_DEVICE);
        EXPECT_NE(err.find("tenderkit.ctl"), std::string::npos) << err;
        EXPECT_NE(err.find(c.second), std::string::npos) << err;
        EXPECT_NE(err.find("card payments are not available"), std::string::npos) << err;
    }
}

TEST_F(Tenderkit, TransactionsAnswerAsScripted)
{
    // One row is one run of CardTest under its own control file. An empty control file still
    // counts as a device and approves.
    struct Case {
        const char* control;
        const char* swipe;
        const char* user;
        const char* password;
        int code;
        const char* text; // null: unknown to the library
    };
    const Case cases[] = {
        {"", kSwipe, "shop1", "pw", CC_APPROVED, "Transaction Approved"},
        {"answer decline\n", kSwipe, "shop1", "pw", CC_DECLINED, "Card Declined"},
        {"answer nocarrier\n", kSwipe, "shop1", "pw", CC_NO_CARRIER, "No Connection To Card Processor"},
        {"answer timeout\n", kSwipe, "shop1", "pw", CC_TIMEOUT, "Card Processor Did Not Answer"},
        {"answer refused\n", kSwipe, "shop1", "pw", CC_MERCHANT_REFUSED, "Merchant Login Refused"},
        {"answer code 77\n", kSwipe, "shop1", "pw", 77, nullptr},
        {"answer code -5\n", kSwipe, "shop1", "pw", -5, nullptr},
        // The library's own checks come before the processor's answer.
        {"answer decline\n", "%B4111111111111112^X^2912?", "shop1", "pw", CC_BAD_SWIPE,
            "Card Could Not Be Read. Please Swipe Again."},
        {"", nullptr, "shop1", "pw", CC_BAD_SWIPE, "Card Could Not Be Read. Please Swipe Again."},
        {"", kSwipe, "", "pw", CC_NO_MERCHANT, "Merchant Account Not Set Up"},
        {"", kSwipe, "shop1", "", CC_NO_MERCHANT, "Merchant Account Not Set Up"},
        {"merchant shop2\n", kSwipe, "shop1", "pw", CC_MERCHANT_REFUSED, "Merchant Login Refused"},
        {"merchant shop1\nanswer decline\n", kSwipe, "shop1", "pw", CC_DECLINED, "Card Declined"},
    };
    for (const Case& c : cases) {
        // A null swipe is a valid case, but a std::string cannot be built from null, so the trace
        // names it instead.
        SCOPED_TRACE(std::string(c.control) + " / " + (c.swipe ? c.swipe : "(null)"));
        Control(c.control);
        EXPECT_EQ(CardTest(c.swipe, c.user, c.password), c.code);
        const char* text = CreditCardSystem::Instance()->ErrorString((ErrorCode)c.code);
        if (c.text)
            EXPECT_STREQ(text, c.text);
        else
            EXPECT_EQ(text, nullptr);
    }
}

TEST_F(Tenderkit, AnswersComeInOrderLastRepeatsAndARewriteStartsOver)
{
    Control("answer decline\nanswer code 12\nanswer approve\n");
    std::vector<int> got;
    // Five transactions against three answers: the fourth and fifth have to repeat the last one,
    // approve.
    for (int i = 0; i < 5; ++i) got.push_back(CardTest(kSwipe));
    EXPECT_EQ(got, (std::vector<int>{CC_DECLINED, 12, CC_APPROVED, CC_APPROVED, CC_APPROVED}));
    // The old queue was used up. Had its place been kept, the first answer would not be timeout,
    // the head of the new file.
    Control("answer timeout\nanswer decline\n");
    EXPECT_EQ(CardTest(kSwipe), CC_TIMEOUT);
    EXPECT_EQ(CardTest(kSwipe), CC_DECLINED);
}

TEST_F(Tenderkit, OneSwipePaysForOneSaleOnly)
{
    Control("");
    EXPECT_EQ(CardTest(kSwipe), CC_APPROVED);
    CreditCardSystem* cc = CreditCardSystem::Instance();
    // The login is still set and the file would approve, so only the missing card can explain this
    // answer.
    EXPECT_EQ(cc->ProcessTransaction(1), CC_BAD_SWIPE);
    EXPECT_TRUE(cc->ParseSwipe("4111 1111 1111 1111", nullptr));
    // A refused amount uses up the card too, which the next call shows by answering CC_BAD_SWIPE
    // for a good amount.
    EXPECT_EQ(cc->ProcessTransaction(0), CC_BAD_AMOUNT);
    EXPECT_EQ(cc->ProcessTransaction(1), CC_BAD_SWIPE);
}

TEST_F(Tenderkit, CardNumberAndSecretsNeverLeaveInTheClear)
{
    // Both kinds of sale draw on one answer queue: the card test takes decline, the pop-up after
    // it takes approve.
    Control("answer decline\nanswer approve\nchoose 1\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CardTest(kSwipe, "shop1", "pw-topsecret"), CC_DECLINED);
    // 5.00 at the default rate of 4 gives 20 credits.
    EXPECT_EQ(CreditPopupWithSwipe(5.0f, 10.0f, 20.0f, kSwipe), 20);
    Books.Credits = 0;
    Control("answer decline\nchoose 1\n");
    EXPECT_EQ(CreditPopupWithSwipe(5.0f, 10.0f, 20.0f, kSwipe), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string rec = RecordText();
    for (const std::string& out : {err, rec}) {
        EXPECT_EQ(out.find(kCard), std::string::npos) << out;
        // The first eight digits alone, so that a partly masked number is caught as well.
        EXPECT_EQ(out.find("41111111"), std::string::npos) << out;
        EXPECT_EQ(out.find("topsecret"), std::string::npos) << out;
        EXPECT_EQ(out.find("hunter2secret"), std::string::npos) << out;
    }
    EXPECT_NE(err.find("card payment not made: 1 - Card Declined"), std::string::npos) << err;
    // A declined sale is recorded too, and each pop-up adds its own line after its sale. Only the
    // first sale, made by CardTest, carries the test mark.
    EXPECT_EQ(rec,
        "sale 1.00 card ************1111 1-Card Declined test\n"
        "sale 5.00 card ************1111 0-Transaction Approved\n"
        "popup credits 20\n"
        "sale 5.00 card ************1111 1-Card Declined\n"
        "popup credits 0\n");
}

TEST_F(Tenderkit, PopupBuysCreditsAsScripted)
{
    struct Case {
        const char* control;
        float a1, a2, a3;
        unsigned creditsBefore;
        int added;
        unsigned creditsAfter;
        const char* record;
    };
    const float nan = std::nanf("");
    // Credits are amount × rate with the fraction dropped: 2.50 at rate 3 is 7.5 and gives 7. The
    // counter ends at 65535: 65515 + 20 just fits, while 65530 + 20 is refused before any sale is
    // recorded.
    const Case cases[] = {
        {"choose 1\n", 5, 10, 20, 7, 20, 27,
            "sale 5.00 card ************1111 0-Transaction Approved\npopup credits 20\n"},
        {"choose 3\nrate 2\n", 5, 10, 20, 0, 40, 40,
            "sale 20.00 card ************1111 0-Transaction Approved\npopup credits 40\n"},
        {"choose 2\nrate 3\n", 5, 2.5f, 20, 0, 7, 7,
            "sale 2.50 card ************1111 0-Transaction Approved\npopup credits 7\n"},
        {"", 5, 10, 20, 7, 0, 7, "popup cancelled\n"},
        {"choose cancel\n", 5, 10, 20, 7, 0, 7, "popup cancelled\n"},
        {"choose 2\nanswer decline\n", 5, 10, 20, 7, 0, 7,
            "sale 10.00 card ************1111 1-Card Declined\npopup credits 0\n"},
        {"choose 1\n", nan, 10, 20, 7, 0, 7, "popup refused amount\n"},
        {"choose 1\n", -5, 10, 20, 7, 0, 7, "popup refused amount\n"},
        // The card is never charged for credits the counter cannot take.
        {"choose 1\n", 5, 10, 20, 65530, 0, 65530, "popup refused full counter\n"},
        {"choose 1\n", 5, 10, 20, 65515, 20, 65535,
            "sale 5.00 card ************1111 0-Transaction Approved\npopup credits 20\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.creditsBefore));
        Control(c.control);
        // The log grows with each sale, so it is removed to let every case compare its whole text.
        remove(MachinePath("/var/config/tenderkit.log").c_str());
        Books.Credits = c.creditsBefore;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(CreditPopupWithSwipe(c.a1, c.a2, c.a3, kSwipe), c.added);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Books.Credits, c.creditsAfter);
        EXPECT_EQ(RecordText(), c.record);
    }
}

TEST_F(Tenderkit, PopupWithoutAReadCardBuysNothing)
{
    // An amount is picked, so the missing card and not a cancel is what stops the purchase.
    Control("choose 1\n");
    Books.Credits = 1;
    ::testing::internal::CaptureStderr();
    // The host names no board object, so there is no swipe.
    EXPECT_EQ(credit_popup(5.0f, 10.0f, 20.0f, 0, 0), 0);
    EXPECT_EQ(CreditPopupWithSwipe(5.0f, 10.0f, 20.0f, ""), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Card Could Not Be Read"), std::string::npos) << err;
    EXPECT_EQ(Books.Credits, 1);
}

// The front end fetches the swipe into the board object its host names and
// opens the pop-up: the card is charged with the host's merchant account and
// the host is told to save the bought credits.
TEST_F(Tenderkit, PopupPaysWithTheSwipeOfTheHostsBoard)
{
    Control("choose 2\nmerchant shop1\n");
    USBIO board;
    strcpy(board.CardSwipeData, kSwipe);
    // The board is a local of this test, so the pointer is good only until the body ends; the next
    // SetUp clears it.
    Shop.board = &board;
    Books.Credits = 5;
    // The second amount at the default rate: 10 × 4 = 40, which takes the counter from 5 to 45.
    EXPECT_EQ(credit_popup(5.0f, 10.0f, 20.0f, 0, 0), 40);
    EXPECT_EQ(Books.Credits, 45);
    EXPECT_EQ(Shop.told, 1u);
    EXPECT_EQ(RecordText(), "sale 10.00 card ************1111 0-Transaction Approved\npopup credits 40\n");

    // Another merchant account is refused by the processor: nothing is paid.
    strcpy(Shop.login, "shop2");
    remove(MachinePath("/var/config/tenderkit.log").c_str());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(credit_popup(5.0f, 10.0f, 20.0f, 0, 0), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Books.Credits, 45);
    // Still one call: without bought credits the host has nothing to save.
    EXPECT_EQ(Shop.told, 1u);
}

TEST_F(Tenderkit, MerchantFieldsWithoutTheirEndAreCutNotOverread)
{
    // The processor accepts exactly 40 times L, the longest login the control file allows.
    Control("choose 1\nmerchant " + std::string(40, 'L') + "\n");
    // All 41 bytes are L with no NUL. Reading even one byte too many gives a login that no longer
    // matches, and running on would reach the password's bytes.
    memset(Shop.login, 'L', sizeof Shop.login);
    memset(Shop.password, 'P', sizeof Shop.password);
    // Getting the 20 credits proves the login was cut to 40 characters, since any other login is
    // refused.
    EXPECT_EQ(CreditPopupWithSwipe(5.0f, 10.0f, 20.0f, kSwipe), 20);
}

} // namespace
