// The generated machine content (game list, factory configuration, phrase
// tables) read by the core-data start-up: the sample machine starts with
// filled categories, a playable "demo" and translated phrases.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Categories.h"
#include "CoreMachine.h"
#include "FactoryConfig.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

class MachineContentTest : public CoreMachine { };

TEST_F(MachineContentTest, GeneratedMachineStartsWithGamesCategoriesAndPhrases)
{
    const std::string cmd = std::string("KORBA_ROOT='") + Root + "' '" MAKE_COREDATA "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    MakeLanguageFolder("english");
    ReloadFactoryConfig();
    ASSERT_TRUE(TheFactoryConfig().Available());

    CaptureOutput out(1);
    EXPECT_TRUE(RunCoreDataStartup());
    EXPECT_EQ(out.Text().find("More than MAX_GAMES"), std::string::npos);

    EXPECT_EQ(KGlob.GameCount, 101);
    EXPECT_STREQ(KGlob.Games[0].ArtName, "demo");
    EXPECT_STREQ(KGlob.Games[0].ModuleName, "demo");
    EXPECT_EQ(NVRAMData.Games[0].Status, 3);
    EXPECT_GT(KGlob.Games[0].Price, 0);
    EXPECT_EQ(NVRAMData.Categories[1][5], 0); // demo in the card games' defaults
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11}) {
        int filled = 0;
        for (int s = 0; s < CATEGORY_SLOTS; s++) filled += NVRAMData.Categories[c][s] != EMPTY_SLOT;
        EXPECT_GE(filled, 2) << "category " << c;
    }
    EXPECT_EQ(NVRAMData.QuickopPIN, 2651u);
    EXPECT_STREQ(NVRAMData.ChannelCurrencyType[1], "$%d");
    EXPECT_EQ(NVRAMData.ChannelCurrencyValue[1], 10); // "$1": one whole dollar

    char text[128];
    NVRAMData.CurrentLanguage = 2;
    EXPECT_TRUE(KGlob.Phrases.Trans(text, "ARE YOU SURE?"));
    EXPECT_STREQ(text, "SIND SIE SICHER?");
    EXPECT_TRUE(KGlob.TournamentPhrases.Trans(text, "LOGIN"));
    EXPECT_STREQ(text, "ANMELDEN");
    NVRAMData.CurrentLanguage = 0x20000; // Latin American: the Spanish column serves
    EXPECT_TRUE(KGlob.Phrases.Trans(text, "QUIT"));
    EXPECT_STREQ(text, "SALIR");

    // A second layout leaves an edited factory configuration alone.
    const std::string cfg = Path("/usr/local/share/orvel/config/factory.cfg");
    WriteFile(cfg, "[factory]\nedition = zolt\n");
    ASSERT_EQ(system(cmd.c_str()), 0);
    const std::vector<uint8_t> kept = ReadFile(cfg);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "[factory]\nedition = zolt\n");
}

} // namespace
