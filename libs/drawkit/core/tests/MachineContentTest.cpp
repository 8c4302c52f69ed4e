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
#include "PhraseKeys.h"
#include "kglob.h"
#include "langtran.h"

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

// The generated phrase tables in the languages a machine offers and those
// that borrow another's column: each phrase reads in the language (its
// substitute's, else English where a cell is blank), the quiz categories by
// their names, and no key of either table is left without an entry.
TEST_F(MachineContentTest, GeneratedPhrasesReadInEveryLanguageAndNoKeyStandsForItself)
{
    const std::string cmd = std::string("KORBA_ROOT='") + Root + "' '" MAKE_COREDATA "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    constexpr uint32_t en = 1, de = 2, it = 4, fr = 8, es = 0x10, uk = 0x100, la = 0x20000, ca = 0x200000;
    const struct {
        bool tournament;
        uint32_t language;
        const char* phrase;
        const char* shown;
    } cases[] = {
        {false, en, "CAT1", "ART"},
        {false, de, "CAT1", "KUNST"},
        {false, fr, "CAT1", "ART"},
        {false, es, "CAT1", "ARTE"},
        {false, en, "CAT2", "HISTORY"},
        {false, en, "CAT3", "SPORT"},
        {false, de, "CAT3", "SPORT"},
        {false, en, "CAT4", "SCIENCE"},
        {false, en, "CAT5", "MUSIC"},
        {false, en, "CAT6", "FILM"},
        {false, fr, "CAT6", "CINEMA"},
        {false, en, "CAT7", "GEOGRAPHY"},
        {false, uk, "CAT4", "SCIENCE"}, // British: no column, English
        {false, it, "CAT2", "HISTORY"}, // Italian: no column, English
        {false, en, "ARE YOU SURE?", "ARE YOU SURE?"},
        {false, de, "ARE YOU SURE?", "SIND SIE SICHER?"},
        {false, fr, "ARE YOU SURE?", "ETES-VOUS SUR ?"},
        {false, es, "ARE YOU SURE?", "ESTA SEGURO?"},
        {false, es, "HIGH SCORES", "HIGH SCORES"}, // blank in Spanish: English
        {false, la, "QUIT", "SALIR"},              // Latin American: Spanish
        {false, ca, "QUIT", "QUITTER"},            // French Canadian: French
        {false, en, "play", "PLAY"},
        {true, en, "LOGIN", "LOGIN"},
        {true, de, "LOGIN", "ANMELDEN"},
        {true, fr, "RULES", "REGLES"},
        {true, es, "RULES", "RULES"}, // no Spanish column: English
        {true, fr, "Connecting to the tournament service", "Connecting to the tournament service"},
    };
    for (const auto& c : cases) {
        UniversalTranslator& t = c.tournament ? KGlob.TournamentPhrases : KGlob.Phrases;
        NVRAMData.CurrentLanguage = c.language;
        t.SetupTransSys(c.tournament ? "nt_data" : "korba", 2, c.language);
        char text[128];
        EXPECT_TRUE(t.Trans(text, c.phrase)) << c.phrase << " in " << GetDBFFieldTitle(c.language);
        EXPECT_STREQ(text, c.shown) << c.phrase << " in " << GetDBFFieldTitle(c.language);
    }

    // Concatenated phrases in English come from the English column too.
    NVRAMData.CurrentLanguage = en;
    KGlob.Phrases.SetupTransSys("korba", 2, en);
    char said[64];
    char yes[] = "YES", feed[] = "\n", cat[] = "CAT7";
    char* msgs[] = {yes, feed, cat, nullptr};
    KGlob.Phrases.TranslateConcatenate(said, sizeof said, msgs);
    EXPECT_STREQ(said, "YES\nGEOGRAPHY");

    for (uint32_t i = 0; i < LANGUAGE_COUNT; ++i) {
        const uint32_t language = static_cast<uint32_t>(InxToLang(i));
        NVRAMData.CurrentLanguage = language;
        for (UniversalTranslator* t : {&KGlob.Phrases, &KGlob.TournamentPhrases}) {
            t->SetupTransSys(t == &KGlob.Phrases ? "korba" : "nt_data", 2, language);
            ASSERT_NE(t->Table, nullptr);
            for (uint16_t r = 0; r < t->Rows; ++r) {
                const char* key = t->Table[static_cast<size_t>(r) * t->Columns];
                EXPECT_FALSE(PhraseKeyUntranslated(*t, key, language))
                    << "\"" << key << "\" of " << t->Name << " stands for itself in " << GetDBFFieldTitle(language);
            }
        }
    }
}

} // namespace
