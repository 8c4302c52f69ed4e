// The credits screens on the sprite tests' world with their real layouts:
// the credit counter's limit, the coin channels as shown and as left (a
// channel not fully set up is cleared), the factory defaults' value codes,
// the value of credit's digits and the currencies it offers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "CSM_CoinIn.h"
#include "CSM_Options.h"
#include "CSM_SetValueOfCredit.h"
#include "CreditsMenu.h"
#include "FactoryConfig.h"
#include "MachineRoot.h"
#include "MoneyScreens.h"
#include "NVRAMImage.h"
#include "OptionModel.h"
#include "Security.h"
#include "ToolkitWorld.h"
#include "cabkit.h"
#include "kglob.h"

using namespace toolkit_test;

namespace {

// Gives each test the credits category's world plus helpers to fill a channel and to find or touch
// controls on the screen layer.
class CreditsScreens : public money_test::CategoryWorld {
protected:
    CreditsScreens() : CategoryWorld("credits") { }
    void TearDown() override
    {
        // The file goes first and the reload second, so that the configuration one test wrote is
        // not still in memory for the next.
        std::remove(MachinePath("/usr/local/share/orvel/config/factory.cfg").c_str());
        ReloadFactoryConfig();
        CategoryWorld::TearDown();
    }
    // Writes a channel straight into the settings, past the screen's own checks. A format may fill
    // all eight bytes, which leaves the field without a NUL; a longer one would run into the next
    // field. The counts come in the order coins, credits, pulses.
    static void Channel(int c, const char* format, uint16_t code, uint8_t coins, uint8_t credits, uint8_t pulses)
    {
        std::memset(NVRAMData.ChannelCurrencyType[c], 0, 8);
        std::memcpy(NVRAMData.ChannelCurrencyType[c], format, std::strlen(format));
        NVRAMData.ChannelCurrencyValue[c] = code;
        NVRAMData.ChannelCoins[c] = coins;
        NVRAMData.ChannelCredits[c] = credits;
        NVRAMData.ChannelMeterPulses[c] = pulses;
    }
    // Null both when the control is absent and when it is no spinner, so tests assert it before
    // the first use.
    static Spinner* SpinnerOf(MenuSystem& screen, int id)
    {
        _LayoutItem* item = screen.GetItem(LAYER_SCREEN, id);
        return item ? dynamic_cast<Spinner*>(item->control) : nullptr;
    }
    static void Touch(MenuSystem& screen, int id) { CategoryWorld::Touch(screen, LAYER_SCREEN, id); }
    static bool Shown(MenuSystem& screen, int id)
    {
        _LayoutItem* item = screen.GetItem(LAYER_SCREEN, id);
        Sprite* sprite = item ? item->control->GetSprite() : nullptr;
        // A control counts as shown when it has a sprite that is not disabled.
        return sprite && !(sprite->Flags & SF_DISABLED);
    }
    // A touch on a toggle as the toggle takes it: its state flips first.
    static void Flip(MenuSystem& screen, int id, bool pressed)
    {
        _LayoutItem* item = screen.GetItem(LAYER_SCREEN, id);
        auto* toggle = item ? dynamic_cast<ToggleButton*>(item->control) : nullptr;
        ASSERT_NE(nullptr, toggle) << id;
        toggle->SetPressed(pressed ? TK_TRUE : TK_FALSE);
        Touch(screen, id);
    }
};

// The three cases lie at the start, one below the limit and on it. At 65,535 a touch must leave
// the counter as it is and book nothing, so both books stay at 10.
TEST_F(CreditsScreens, AddingACreditStopsAtTheCounterLimitAndBooksWhatItAdds)
{
    const struct {
        uint16_t before, after;
        uint32_t added;
    } cases[] = {{0, 1, 1}, {65534, 65535, 1}, {65535, 65535, 0}};
    for (const auto& c : cases) {
        NVRAMData.Credits = c.before;
        NVRAMData.AddedCreditsCurrent = NVRAMData.AddedCreditsLifetime = 10;
        // Each case opens its own screen, after the settings are written.
        OpenedMenu<CSM_Main> screen(&KGlob, nullptr);
        Touch(screen, 3301);
        EXPECT_EQ(c.after, NVRAMData.Credits) << c.before;
        EXPECT_EQ(10 + c.added, NVRAMData.AddedCreditsCurrent) << c.before;
        EXPECT_EQ(10 + c.added, NVRAMData.AddedCreditsLifetime) << c.before;
    }
    OpenedMenu<CSM_Main> screen(&KGlob, nullptr);
    // 3300 is the clear button; the counter stands at 65,535 from the last case, so a zero proves
    // the clearing.
    Touch(screen, 3300);
    EXPECT_EQ(0, NVRAMData.Credits);
}

// With a base of 9, 34 reads 25 and 10 reads 1, while 9 is still 0.9. Zero prints without a
// decimal. The last case hands in a %s, which must never meet an integer argument; the dollar
// format takes its place.
TEST(ChannelValue, CodesBelowTenAreTenthsTheRestWholeUnitsFromTen)
{
    const struct {
        const char* format;
        int code;
        const char* text;
    } cases[] = {{"&#36;%d", 34, "&#36;25"}, {"&#36;%d", 5, "&#36;0.5"}, {"&#36;%d", 0, "&#36;0"},
        {"%d&#162;", 10, "1&#162;"}, {"%d&#162;", 9, "0.9&#162;"}, {"%s", 34, "$25"}};
    for (const auto& c : cases) {
        char text[64];
        ChannelValueText(text, sizeof text, c.format, c.code);
        EXPECT_STREQ(c.text, text) << c.format << " " << c.code;
    }
}

// Five channels, each with a different flaw or none, are shown, changed and then left, and the
// settings are compared before and after.
TEST_F(CreditsScreens, CoinChannelsShowMoneyAndNAAndLeavingClearsChannelsNotFullySetUp)
{
    Channel(0, "$%d", 34, 1, 1, 1);
    Channel(1, "%d\xA2", 5, 2, 0, 3);                      // no credits
    Channel(2, "XX%s%s", 12, 1, 1, 1);                     // not a format of the list
    Channel(3, "DM%d", 14, 1, 2, 0);                       // no meter pulses
    Channel(4, "\x06%d\x06\x06\x06\x06\x06", 11, 1, 1, 1); // a full field, no NUL
    {
        // The inner block matters: clearing happens in the screen's destructor, so the checks
        // after it see the channels as left.
        OpenedMenu<CSM_CoinIn> coinIn(&KGlob, nullptr);
        // Channel 0's value spinner: 3300 plus offset 5. Later ids add 100 for each channel, so
        // 3413 is the credits of channel 1.
        ASSERT_NE(nullptr, SpinnerOf(coinIn, 3305));
        EXPECT_EQ("&#36;25", SpinnerOf(coinIn, 3305)->ValueText());
        EXPECT_EQ(34, SpinnerOf(coinIn, 3305)->GetValue());
        EXPECT_EQ("0.5&#162;", SpinnerOf(coinIn, 3405)->ValueText());
        EXPECT_EQ("N/A", SpinnerOf(coinIn, 3413)->ValueText());
        EXPECT_EQ("2", SpinnerOf(coinIn, 3409)->ValueText());
        EXPECT_EQ("&#36;3", SpinnerOf(coinIn, 3505)->ValueText()) << "an unknown format reads as the first one";
        // The repair is stored, not just displayed: code 12 reads 3 units, now in the first
        // format.
        EXPECT_STREQ("$%d", NVRAMData.ChannelCurrencyType[2]);
        // All eight bytes of channel 4's field are in use, so reading it needs the extra NUL. The
        // text is no listed format and falls back to the first, with code 11 giving 2.
        EXPECT_EQ("&#36;2", SpinnerOf(coinIn, 3705)->ValueText());

        Touch(coinIn, 3602); // DM -> Fr
        EXPECT_STREQ("%dFr", NVRAMData.ChannelCurrencyType[3]);
        // The currency button changes the format alone: code 14 is still 5 units.
        EXPECT_EQ("5Fr", SpinnerOf(coinIn, 3605)->ValueText());
        Touch(coinIn, 3302);
        EXPECT_STREQ("%d\xA2", NVRAMData.ChannelCurrencyType[0]);
    }
    const struct {
        int channel;
        bool kept;
    } left[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}};
    // Channel 3 had its currency changed on the screen but has no meter pulses, so it is cleared
    // all the same. Channel 2 started with an unknown format, yet its counts are complete and it
    // stays.
    for (const auto& l : left) {
        const bool empty = NVRAMData.ChannelCurrencyType[l.channel][0] == 0
            && NVRAMData.ChannelCurrencyValue[l.channel] == 0 && NVRAMData.ChannelCoins[l.channel] == 0
            && NVRAMData.ChannelCredits[l.channel] == 0 && NVRAMData.ChannelMeterPulses[l.channel] == 0;
        EXPECT_EQ(!l.kept, empty) << l.channel;
    }
    // Channel 0 went from dollars to cents by a touch; its value code must come through both that
    // and the leaving.
    EXPECT_EQ(34, NVRAMData.ChannelCurrencyValue[0]);
}

TEST_F(CreditsScreens, FactoryDefaultsStoreWholeUnitsAsValueCodes)
{
    const std::string folder = MachinePath("/usr/local/share/orvel/config/");
    MakeFolders(folder);
    // The doubled backslash puts the escape itself into the file, as four characters, for the
    // configuration reader to decode.
    std::ofstream(folder + "factory.cfg") << "[factory]\n"
                                             "coin0 = 1 1 1 25\\xA2\n"
                                             "coin1 = 1 4 4 $1\n"
                                             "coin2 = 2 1 0 DM\n"
                                             "coin3 = 1 1 1 $1.00\n";
    ReloadFactoryConfig();
    ASSERT_TRUE(TheFactoryConfig().Available());
    OpenedMenu<CSM_CoinIn> coinIn(&KGlob, nullptr);
    // 3950 is the Factory Defaults button.
    Touch(coinIn, 3950);
    EXPECT_STREQ("%d\xA2", NVRAMData.ChannelCurrencyType[0]);
    EXPECT_EQ(34, NVRAMData.ChannelCurrencyValue[0]) << "a quarter reads 25 cents here as everywhere";
    EXPECT_EQ("25&#162;", SpinnerOf(coinIn, 3305)->ValueText());
    EXPECT_STREQ("$%d", NVRAMData.ChannelCurrencyType[1]);
    // One dollar is 1 + 9 = 10, just as the quarter above is 25 + 9 = 34.
    EXPECT_EQ(10, NVRAMData.ChannelCurrencyValue[1]);
    EXPECT_EQ(4, NVRAMData.ChannelCredits[1]);
    EXPECT_STREQ("$%d", NVRAMData.ChannelCurrencyType[2]) << "no format of the list: shown as the first one";
    EXPECT_EQ(0, NVRAMData.ChannelCurrencyValue[2]);
    // The counts are taken even where the description gives no value. This has to be checked while
    // the screen is open, since leaving it would clear channel 2 for its zero pulses.
    EXPECT_EQ(2, NVRAMData.ChannelCoins[2]);
    EXPECT_STREQ("$%d", NVRAMData.ChannelCurrencyType[3]);
    EXPECT_EQ(10, NVRAMData.ChannelCurrencyValue[3]) << "one dollar, as the factory re-initialisation reads it";
}

// Every currency of the table, the euro sign (the fonts' byte 0x06) after
// the amount and before it among them, and a description of the full eight
// characters whose last one is the sign: the first start and the coin-in
// page's Factory Defaults store the same format and value code, the page
// shows the coin as labelled, and nothing is refused.
TEST_F(CreditsScreens, TheFirstStartAndFactoryDefaultsAgreeOnEveryCurrencyOfTheTable)
{
    // Whole amounts are stored 9 higher, so 100 is 109 and 1000.00 is 1009; 0.5 is stored as 5
    // tenths.
    const struct {
        const char* line; // as factory.cfg spells it
        const char* format;
        uint16_t code;
        const char* shown;
    } cases[] = {
        {"$1", "$%d", 10, "&#36;1"},
        {"25\\xA2", "%d\xA2", 34, "25&#162;"},
        {"DM2", "DM%d", 11, "DM2"},
        {"5Fr", "%dFr", 14, "5Fr"},
        {"\\xA31", "\xA3%d", 10, "&#163;1"},
        {"10P", "%dP", 19, "10P"},
        {"100L", "%dL", 109, "100L"},
        {"50Dr", "%dDr", 59, "50Dr"},
        {"2\\x06", "%d\x06", 11, "2&#8364;"},
        {"\\x062", "\x06%d", 11, "&#8364;2"},
        {"0.5\\x06", "%d\x06", 5, "0.5&#8364;"},
        {"1000.00\\x06", "%d\x06", 1009, "1000&#8364;"},
    };
    const std::string folder = MachinePath("/usr/local/share/orvel/config/");
    MakeFolders(folder);
    const std::string log = MachinePath("/var/orvel/log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Removing the log for each case makes the check at the end of the loop speak for this
        // description alone.
        std::remove(log.c_str());
        std::ofstream(folder + "factory.cfg") << "[factory]\ncoin5 = 1 8 8 " << c.line << "\n";
        // As installed: the file holds the machine's secrets, so only its owner reads it.
        chmod((folder + "factory.cfg").c_str(), 0600);
        ReloadFactoryConfig();
        ASSERT_TRUE(TheFactoryConfig().Available());

        // The channel is emptied before each of the two routes, so that a match cannot be left
        // over from the one before.
        Channel(5, "", 0, 0, 0, 0);
        SetDefaultCoinDescValues();
        EXPECT_STREQ(c.format, NVRAMData.ChannelCurrencyType[5]) << "first start";
        EXPECT_EQ(c.code, NVRAMData.ChannelCurrencyValue[5]) << "first start";

        Channel(5, "", 0, 0, 0, 0);
        OpenedMenu<CSM_CoinIn> coinIn(&KGlob, nullptr);
        Touch(coinIn, 3950);
        EXPECT_STREQ(c.format, NVRAMData.ChannelCurrencyType[5]) << "Factory Defaults";
        EXPECT_EQ(c.code, NVRAMData.ChannelCurrencyValue[5]) << "Factory Defaults";
        EXPECT_EQ(8, NVRAMData.ChannelCredits[5]);
        ASSERT_NE(nullptr, SpinnerOf(coinIn, 3805));
        // 3805 is the value spinner of channel 5: 3300 + 500 + 5.
        EXPECT_EQ(c.shown, SpinnerOf(coinIn, 3805)->ValueText());

        std::ifstream said(log);
        const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("factory.cfg"), std::string::npos) << text;
    }
}

// What cannot be a face value is refused with its line, and then the first
// start and Factory Defaults still agree: no format and no value.
TEST_F(CreditsScreens, ADescriptionThatIsNoFaceValueIsRefusedAlikeByBoth)
{
    const std::string folder = MachinePath("/usr/local/share/orvel/config/");
    MakeFolders(folder);
    const std::string log = MachinePath("/var/orvel/log");
    // A description with a conversion and no number, one with an amount beside a byte that is no
    // currency sign, and one with both faults.
    for (const char* line : {"%d\\x06", "2\\x01", "\\x07%d"}) {
        SCOPED_TRACE(line);
        std::remove(log.c_str());
        std::ofstream(folder + "factory.cfg") << "[factory]\ncoin5 = 1 8 8 " << line << "\n";
        ReloadFactoryConfig();
        // Starting from a format and a code of 7 shows that a refusal overwrites the old coin
        // rather than leaving it in place.
        Channel(5, "x", 7, 0, 0, 0);
        SetDefaultCoinDescValues();
        char first[9] = {};
        std::memcpy(first, NVRAMData.ChannelCurrencyType[5], 8);
        const uint16_t firstCode = NVRAMData.ChannelCurrencyValue[5];
        EXPECT_EQ(0, firstCode);
        Channel(5, "x", 7, 0, 0, 0);
        {
            OpenedMenu<CSM_CoinIn> coinIn(&KGlob, nullptr);
            Touch(coinIn, 3950);
            EXPECT_EQ(firstCode, NVRAMData.ChannelCurrencyValue[5]);
            // Just the description is refused; the credits on the same line are still stored.
            EXPECT_EQ(8, NVRAMData.ChannelCredits[5]);
        }
        std::ifstream said(log);
        const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("factory.cfg: line 2: coin5 description"), std::string::npos) << text;
    }
}

// Besides ordinary values, the table holds a value far too large, a negative one and a NaN; they
// come out as all nines, zeros and zeros. 9999.99f is not exact as a float and must still round to
// six nines.
TEST(CreditValue, DigitsOfTheValueAndTheValueOfTheDigits)
{
    const struct {
        float value;
        int digits[CREDIT_VALUE_DIGITS];
    } cases[] = {{0.25f, {0, 0, 0, 0, 2, 5}}, {1.0f, {0, 0, 0, 1, 0, 0}}, {9999.99f, {9, 9, 9, 9, 9, 9}},
        {1e9f, {9, 9, 9, 9, 9, 9}}, {-3.0f, {0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        int digits[CREDIT_VALUE_DIGITS];
        CreditValueDigits(c.value, digits);
        for (int d = 0; d < CREDIT_VALUE_DIGITS; ++d) EXPECT_EQ(c.digits[d], digits[d]) << c.value << " digit " << d;
    }
    const int one[CREDIT_VALUE_DIGITS] = {0, 0, 0, 1, 0, 0};
    EXPECT_FLOAT_EQ(1.0f, CreditValueOf(one));
    const int most[CREDIT_VALUE_DIGITS] = {9, 9, 9, 9, 9, 9};
    EXPECT_FLOAT_EQ(9999.99f, CreditValueOf(most));
}

TEST_F(CreditsScreens, ValueOfCreditSpinnersAndTheCurrenciesOffered)
{
    NVRAMData.ValueOfCredit = 0.25f;
    NVRAMData.CurrencyType = 77; // damaged: the last of the list
    OpenedMenu<CSM_SetValueOfCredit> screen(&KGlob, nullptr);
    // Opening the screen already corrects the stored index, before anything is touched.
    EXPECT_EQ(9u, NVRAMData.CurrencyType);
    const int shown[] = {0, 0, 0, 0, 2, 5};
    for (int d = 0; d < CREDIT_VALUE_DIGITS; ++d) {
        ASSERT_NE(nullptr, SpinnerOf(screen, 3303 + 10 * d));
        EXPECT_EQ(shown[d], SpinnerOf(screen, 3303 + 10 * d)->GetValue()) << d;
    }
    // The digits were 0 0 0 0 2 5; clearing digit 4 and setting digit 3 makes them 0 0 0 1 0 5.
    SpinnerOf(screen, 3343)->SetValue(0);
    SpinnerOf(screen, 3333)->SetValue(1);
    // One command is enough for both changes, because the handler reads all six spinners again.
    screen.ProcessCommand(LAYER_SCREEN, 3333, CMD_SPINNER_CHANGE);
    EXPECT_FLOAT_EQ(1.05f, NVRAMData.ValueOfCredit);

    // The steps start from the shown type, 0, and not from the stored 9. They miss 1 and 9, the
    // coin-only formats, so 2 follows 0 and 0 follows 8.
    const uint32_t offered[] = {2, 3, 4, 5, 6, 7, 8, 0, 2};
    for (uint32_t type : offered) {
        Touch(screen, 3251);
        EXPECT_EQ(type, NVRAMData.CurrencyType);
    }
    // From type 2, seven touches go through 3 to 8 and end on 0.
    for (int k = 0; k < 7; ++k) Touch(screen, 3251);
    EXPECT_EQ(0u, NVRAMData.CurrencyType);
    EXPECT_STREQ("&#36;%d", NVRAMData.CurrencyFormat);
    Touch(screen, 3251);
    Touch(screen, 3251);
    // Two more touches pass 2 and reach 3, whose format puts the amount first.
    EXPECT_STREQ("%dFr", NVRAMData.CurrencyFormat);
}

} // namespace

// Each language starts with prices in credits and free play off, then both options are switched
// over and back. An option is stored as 255 for on and 0 for off.
TEST_F(CreditsScreens, OptionsShowAndStoreThePriceDisplayAndFreePlayWithHelpOnlyInEnglish)
{
    const struct {
        uint32_t language;
        bool helpShown;
    } languages[] = {{1, true}, {2, false}};
    for (const auto& l : languages) {
        NVRAMData.CurrentLanguage = l.language;
        NVRAMData.Options[OptPriceInCredits] = 255;
        NVRAMData.Options[OptFreePlay] = 0;
        OpenedMenu<CSM_Options> options(&KGlob, nullptr);
        ASSERT_FALSE(options.IsExiting());
        // 3300 and 3301 are the help buttons of the two option rows; they must follow the language
        // together with HelpEnabled.
        EXPECT_EQ(l.helpShown, Shown(options, 3300)) << l.language;
        EXPECT_EQ(l.helpShown, Shown(options, 3301)) << l.language;
        EXPECT_EQ(l.helpShown ? TK_TRUE : TK_FALSE, options.HelpEnabled()) << l.language;
        _LayoutGroupList* pair = options.GetGroup(LAYER_SCREEN, 3209);
        ASSERT_NE(nullptr, pair);
        EXPECT_EQ(3202, dynamic_cast<ToggleGroup*>(pair->group)->GetSelection()) << "prices in credits";

        // The money button leaves the credits button unpressed.
        dynamic_cast<ToggleGroup*>(pair->group)->SetSelection(3203);
        // Touch sends the click but does not move the selection, so the group is set first, as a
        // real touch would leave it.
        Touch(options, 3203);
        EXPECT_EQ(0, NVRAMData.Options[OptPriceInCredits]);
        dynamic_cast<ToggleGroup*>(pair->group)->SetSelection(3202);
        Touch(options, 3202);
        EXPECT_EQ(255, NVRAMData.Options[OptPriceInCredits]);
        // Free play is a single toggle without a group, so Flip sets its state before the click.
        Flip(options, 3212, true);
        EXPECT_EQ(255, NVRAMData.Options[OptFreePlay]);
        Flip(options, 3212, false);
        EXPECT_EQ(0, NVRAMData.Options[OptFreePlay]);
    }
}
