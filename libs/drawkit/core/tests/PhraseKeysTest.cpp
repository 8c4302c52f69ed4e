// A phrase key on the screen is told apart from a translation by what the
// table gives for the language, not by the text: a key with no entry in
// the language (nor its substitute's nor English) is shown as it stands.
#include <string>
#include <vector>

#include "CoreMachine.h"
#include "DbfWriter.h"
#include "PhraseKeys.h"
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
