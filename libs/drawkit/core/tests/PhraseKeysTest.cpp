// A phrase key on the screen is told apart from a translation by what the
// table gives for the language, not by the text: a key with no entry in
// the language (nor its substitute's nor English) is shown as it stands.
#include <string>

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

} // namespace
