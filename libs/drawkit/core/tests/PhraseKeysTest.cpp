// A phrase key on the screen is told apart from a translation by what the
// table gives for the language, not by the text: a key with no entry in
// the language (nor its substitute's nor English) is shown as it stands.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CoreMachine.h"
#include "DbfWriter.h"
#include "PhraseKeys.h"
#include "ProgramReport.h"
#include "TextFit.h"
#include "kglob.h"
#include "langtran.h"

namespace {

class PhraseKeysTest : public CoreMachine {
protected:
    void Load(const PhraseTable& t, uint32_t language)
    {
        ASSERT_TRUE(WritePhraseTable(Path("/usr/local/share/orvel/gamegraphics/misc/korba.dbf"), t));
        KGlob.Phrases.SetupTransSys("korba", 2, language);
        ASSERT_NE(KGlob.Phrases.Table, nullptr);
    }
};

constexpr uint32_t kEnglish = 1, kGerman = 2, kFrench = 8, kLatinAmerican = 0x20000;

TEST_F(PhraseKeysTest, AKeyIsShownAsItStandsOnlyWhereTheTableGivesNoEntry)
{
    PhraseTable keyed;
    keyed.titles = {"PHRASE", "ENGLISH", "GERMAN", "SPANISH", "LATINAMER", "NOTE"};
    keyed.rows = {
        {"CAT1", "ART", "KUNST", "", ""},
        {"CAT6", "FILM", "FILM", "CINE", ""},
        {"CAT9", "", "NEUN", "", ""},
        {"PLAY", "PLAY", "", "JUGAR", ""},
    };
    // The key column titled as English: English reads the keys themselves.
    PhraseTable englishKeys;
    englishKeys.titles = {"ENGLISH", "GERMAN", "NOTE"};
    englishKeys.rows = {{"CAT1", "KUNST"}};
    const struct {
        const PhraseTable* table;
        uint32_t language;
        const char* text;
        bool untranslated;
    } cases[] = {
        {&keyed, kEnglish, "CAT1", false},       // its English name
        {&keyed, kEnglish, "cat1", false},       // the lookup ignores case
        {&keyed, kGerman, "FILM", false},        // not a key: a translation
        {&keyed, kGerman, "CAT6", false},        // German "FILM", the same as English, is an entry
        {&keyed, kEnglish, "CAT9", true},        // no English name
        {&keyed, kGerman, "CAT9", false},        // German has one
        {&keyed, kFrench, "CAT9", true},         // French: its substitute English, blank
        {&keyed, kLatinAmerican, "CAT9", true},  // its own, Spanish and English blank
        {&keyed, kLatinAmerican, "CAT1", false}, // blank there and in Spanish: English
        {&keyed, kGerman, "PLAY", false},        // blank in German: the English entry
        {&keyed, kEnglish, "Nothing", false},    // no key at all
        {&keyed, kEnglish, "", false},
        {&englishKeys, kEnglish, "CAT1", true},
        {&englishKeys, kGerman, "CAT1", false},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Load(*c.table, c.language));
        EXPECT_EQ(PhraseKeyUntranslated(KGlob.Phrases, c.text, c.language), c.untranslated)
            << "\"" << c.text << "\" in " << GetDBFFieldTitle(c.language) << " of the table headed "
            << c.table->titles[0];
    }
}

// A player of another language reading a phrase in English: the text is
// what English has for a phrase of the table, and the table gives the
// language no words that read the same.
TEST_F(PhraseKeysTest, APhraseReadInEnglishWhereTheLanguageHasNoSuchWordsIsUntranslated)
{
    constexpr uint32_t kFrenchCanadian = 0x200000;
    PhraseTable t;
    t.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "NOTE"};
    t.rows = {
        {"RANKINGS", "RANKINGS", "RANGLISTE", "CLASSEMENT", ""},
        {"NEW PLAYER", "NEW PLAYER", "", "", ""},
        {"CAT3", "SPORT", "SPORT", "SPORT", ""},
        {"ENDS", "ENDS", "ENDET", "FIN", ""},
        {"Jan", "Jan", "Jan", "Janv", ""},
        {"F", "F", "W", "F", ""},
        {"EXIT", "EXIT", "ENDE", "FIN", ""},
        {"END", "END", "ENDE", "", ""},
    };
    const struct {
        uint32_t language;
        const char* text;
        bool english;
        const char* entry; // what the language has, when told
    } cases[] = {
        {kGerman, "RANKINGS", true, "RANGLISTE"}, // the table has the words, the screen did not ask
        {kFrench, "RANKINGS", true, "CLASSEMENT"},
        {kGerman, "RANGLISTE", false, nullptr},
        {kEnglish, "RANKINGS", false, nullptr},
        {kGerman, "NEW PLAYER", true, nullptr},            // no German words at all
        {kFrenchCanadian, "NEW PLAYER", true, nullptr},    // nor in French, its substitute
        {kFrenchCanadian, "RANKINGS", true, "CLASSEMENT"}, // French serves it
        {kFrenchCanadian, "CLASSEMENT", false, nullptr},
        {kGerman, "SPORT", false, nullptr}, // the same word is an entry
        {kFrench, "SPORT", false, nullptr},
        {kGerman, "Jan", false, nullptr},
        {kFrench, "Jan", true, "Janv"},
        {kGerman, "Ends", false, nullptr}, // not the phrase as English writes it
        {kGerman, "ends", false, nullptr},
        {kGerman, "F", false, nullptr},    // a letter alone is a key
        {kFrench, "FIN", false, nullptr},  // French for EXIT and ENDS
        {kGerman, "ENDE", false, nullptr}, // German for EXIT, though English for nothing
        {kFrench, "END", true, nullptr},   // no French words for it
        {kGerman, "", false, nullptr},
        {kGerman, "Nothing here", false, nullptr},
    };
    // French Canadian borrows the French column, as start-up pairs them.
    KGlob.SubstituteLanguage[LangToInx(kFrenchCanadian)] = kFrench;
    KGlob.SubstituteLanguage[LangToInx(kFrench)] = kFrenchCanadian;
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Load(t, c.language));
        const char* entry = "unset";
        EXPECT_EQ(PhraseShownInEnglish(KGlob.Phrases, c.text, c.language, &entry), c.english)
            << "\"" << c.text << "\" in " << GetDBFFieldTitle(c.language);
        if (c.english) {
            EXPECT_STREQ(entry, c.entry) << "\"" << c.text << "\" in " << GetDBFFieldTitle(c.language);
        }
    }
}

// A text is weighed against the table its screen translates through: the
// tournament screens' against the tournament table, the player's other
// screens' and the operator's pages' against the interface table. A word
// of the other table read on a screen is no fault of that screen's.
TEST_F(PhraseKeysTest, ATextIsWeighedAgainstTheTableItsScreenTranslatesThrough)
{
    constexpr uint32_t kSpanish = 16;
    PhraseTable face;
    face.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "NOTE"};
    face.rows = {{"YES", "YES", "JA", "OUI", "SI", ""}, {"PLAY", "PLAY", "SPIELEN", "JOUER", "JUGAR", ""},
        {"ARE YOU SURE?", "ARE YOU SURE?", "SIND SIE SICHER?", "ETES-VOUS SUR ?", "ESTA SEGURO?", ""}};
    PhraseTable tourn;
    tourn.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "NOTE"};
    tourn.rows = {{"YES", "YES", "JA", "OUI", ""}, {"EXIT", "EXIT", "ENDE", "SORTIE", ""},
        {"RANKINGS", "RANKINGS", "RANGLISTE", "CLASSEMENT", ""}};
    ASSERT_TRUE(WritePhraseTable(Path("/usr/local/share/orvel/gamegraphics/misc/korba.dbf"), face));
    ASSERT_TRUE(WritePhraseTable(Path("/usr/local/share/orvel/gamegraphics/misc/nt_data.dbf"), tourn));
    const std::string report = Path("/usr/local/share/orvel/gamegraphics/misc/report.txt");
    setenv("KORBA_REPORT", report.c_str(), 1);
    ProgramReportReopen();
    const struct {
        const char* screen;
        uint32_t language;
        const char* text;
        const char* table;      // the table named in the report, null for none
        bool asWritten = false; // a text the program gives in one wording whatever the language
    } cases[] = {
        {"tournlogin", kSpanish, "YES", "nt_data"}, // no Spanish column there: English
        {"tournlogin", kGerman, "JA", nullptr},
        {"tournmenu", kGerman, "RANKINGS", "nt_data"},
        {"mainmenu", kGerman, "RANKINGS", nullptr}, // not a phrase of its table
        {"mainmenu", kGerman, "PLAY", "korba"},
        {"tournmenu", kGerman, "PLAY", nullptr},
        {"backroom.root", kGerman, "EXIT", nullptr}, // the operator's pages: the interface table
        {"hiscores.editscores.main", kFrench, "YES", "korba"},
        {"", kGerman, "EXIT", "nt_data"}, // an unknown screen: either table
        {"", kGerman, "PLAY", "korba"},
        {"tournmenu", kGerman, "RANKINGS\nshow the best players", "nt_data"},
        {"tournmenu", kGerman, "RANKINGS\nshow the best scores", nullptr, true}, // the English help
        // The operator's question before the tournament tables are cleared
        // reads as written on every machine; the same lines unmarked do not.
        {"utility.messagebox.yesno", kGerman, "<b>ARE YOU SURE?\n\nCONTACT ORVEL TECHNICAL SERVICE\n555 0100</b>",
            nullptr, true},
        {"utility.messagebox.yesno", kFrench, "<b>ARE YOU SURE?\n\nCONTACT THE SERVICE\n555 0100</b>", "korba"},
    };
    int n = 0;
    for (const auto& c : cases) {
        KGlob.Phrases.SetupTransSys("korba", 2, c.language);
        KGlob.TournamentPhrases.SetupTransSys("nt_data", 2, c.language);
        // A screen name of its own each time: a text is told once a screen.
        const std::string screen = *c.screen ? std::string(c.screen) + "." + std::to_string(n++) : "";
        SetTextReportScreen(screen.c_str());
        if (c.asWritten) ShownAsWritten(c.text);
        std::ifstream before(report);
        const size_t from
            = std::string(std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()).size();
        CheckPhraseKeyShown(c.text, 10, 10, 100, 20);
        std::ifstream after(report);
        const std::string said
            = std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()).substr(from);
        const std::string what = std::string("\"") + c.text + "\" in " + GetDBFFieldTitle(c.language) + " on "
            + (*c.screen ? c.screen : "an unknown screen") + ": " + said;
        if (c.table) {
            EXPECT_NE(said.find(std::string("the phrase table ") + c.table + " "), std::string::npos) << what;
            EXPECT_NE(said.find("screen " + (screen.empty() ? std::string("unknown") : screen)), std::string::npos)
                << what;
        } else {
            EXPECT_EQ(said.find("text untranslated"), std::string::npos) << what;
        }
    }
    SetTextReportScreen(nullptr);
    unsetenv("KORBA_REPORT");
    ProgramReportReopen();
    KGlob.TournamentPhrases.ReleaseTransSys();
}

// The lines of a text on show that may read a phrase: the plain text of
// its markup, line by line, and a line's label before its colon.
TEST(PhraseCandidates, ReadEachLineAndItsLabelFromTheMarkup)
{
    const struct {
        const char* markup;
        std::vector<std::string> lines;
    } cases[] = {
        {"RANKINGS", {"RANKINGS"}},
        {"<b>NEW PLAYER</b>", {"NEW PLAYER"}},
        {"<span foreground=\"#a0a0ff\">STARTED: 17 Dec, 13:00</span>", {"STARTED: 17 Dec, 13:00", "STARTED"}},
        {"<b>HINT:</b>", {"HINT:", "HINT"}},
        {"<b>WELCOME TO RALLYVANTA&#8482;</b>", {"WELCOME TO RALLYVANTA"}},
        {"<b><span foreground=\"#60C860\">PLEASE ENTER</span>\n<i>IF FIRST,</i></b>",
            {"PLEASE ENTER", "IF FIRST,", "IF FIRST"}},
        {"FISH &amp; CHIPS", {"FISH & CHIPS"}},
        {"  \n ", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(PhraseCandidates(c.markup), c.lines) << c.markup;
}

} // namespace
