// Phrase tables: loading, lookup with fallbacks, reload on a language change,
// concatenation, damaged tables, the path routines and the module reader.
#include <cstring>
#include <string>

#include "CoreMachine.h"
#include "DbfWriter.h"
#include "MachineRoot.h"
#include "NVRAMImage.h"
#include "kglob.h"
#include "langtran.h"

namespace {

// Checks the phrase translator from table file to finished text. A test writes a small table into
// the machine's folders, SetupTransSys loads it by bare name, and Trans, Translate or
// TranslateConcatenate look phrases up by their English text. Most lookups go through the shared
// KGlob.Phrases, and Trans also follows NVRAMData.CurrentLanguage, so a test sets that before
// calling it. Languages are single bits: 1 English, 2 German, 0x10 Spanish, 0x20000 Latin
// American. The later tests cover the folder and help file routines, which use the same
// substitutes, and the record reader DBFClass.
class TranslatorTest : public CoreMachine {
protected:
    // Gives the file that SetupTransSys opens for a bare table name, so name carries neither
    // folder nor extension.
    std::string TablePath(const char* name) const
    {
        return Path("/usr/local/share/orvel/gamegraphics/misc/") + name + ".dbf";
    }

    // ASSERT_TRUE leaves only this helper, not the calling test, and needs a function returning
    // void.
    void WriteTable(const char* name, const PhraseTable& t) const { ASSERT_TRUE(WritePhraseTable(TablePath(name), t)); }

    // Row order and blanks matter to the tests: "Coins" must stay at index 2, "Quit" has no
    // translation, and "PLAY AGAIN" carries blanks to be trimmed. Cells left off the end of a row
    // count as blank.
    static PhraseTable Sample()
    {
        PhraseTable t;
        t.titles = {"ENGLISH", "GERMAN", "SPANISH", "LATINAMER", "NOTE"};
        t.rows = {
            {"Play", "Spielen", "Jugar", "Juega"},
            {"  PLAY AGAIN  ", "  Nochmal ", "", ""},
            {"Coins", "Muenzen", "Monedas", ""},
            {"Quit", "", "", ""},
            {"Only English", "", "", "", "x"},
        };
        return t;
    }
};

TEST_F(TranslatorTest, LookupFallsBackFromLanguageToSubstituteToEnglish)
{
    WriteTable("korba", Sample());
    UniversalTranslator& t = KGlob.Phrases;
    // Each case is a language, the request, the text expected back and whether the phrase is in
    // the table. A phrase found with no translation still returns true: "Quit" gives true,
    // "Nothing" false, though both come back in English.
    const struct {
        uint32_t language;
        const char* english;
        const char* out;
        bool found;
    } cases[] = {
        {2, "Play", "Spielen", true},
        {2, "play", "Spielen", true},         // the lookup ignores case
        {2, "Play ", "Spielen", true},        // trailing blanks of the request are ignored
        {2, "PLAY AGAIN", "Nochmal", true},   // cells are trimmed
        {2, "Quit", "Quit", true},            // blank cell: English
        {2, "Nothing", "Nothing", false},     // not in the table
        {2, "Nothing  ", "Nothing  ", false}, // returned unchanged, blanks kept
        {0x20000, "Play", "Juega", true},     // Latin American column
        {0x20000, "Coins", "Monedas", true},  // blank: its substitute, Spanish
        {0x20000, "Quit", "Quit", true},      // both blank: English
        {0x8, "Play", "Play", true},          // French has no column: substitute English
        {1, "Play", "Play", true},
    };
    for (const auto& c : cases) {
        // Trans compares this setting with the loaded language, so both must name the same one or
        // the lookup would reload the table.
        NVRAMData.CurrentLanguage = c.language;
        t.SetupTransSys("korba", 2, c.language);
        char out[128];
        EXPECT_EQ(t.Trans(out, c.english), c.found) << c.english << " " << c.language;
        EXPECT_STREQ(out, c.out) << c.english << " " << c.language;
    }
}

TEST_F(TranslatorTest, LanguageChangeReloadsTheTable)
{
    WriteTable("korba", Sample());
    UniversalTranslator& t = KGlob.Phrases;
    NVRAMData.CurrentLanguage = 2;
    t.SetupTransSys("korba", 2, 2);
    char out[128];
    t.Trans(out, "Play");
    EXPECT_STREQ(out, "Spielen");

    // The Spanish column was not loaded for German; a reload brings it.
    NVRAMData.CurrentLanguage = 0x10;
    // No SetupTransSys here: Trans itself notices that the current language is no longer German
    // and loads the table again before looking up.
    t.Trans(out, "Play");
    EXPECT_STREQ(out, "Jugar");
    EXPECT_EQ(t.Language, 0x10u);

    // The reload reads the file again: a changed table shows at once.
    PhraseTable changed = Sample();
    changed.rows[0][1] = "Los";
    WriteTable("korba", changed);
    // Going from Spanish back to German is what triggers the reload; the test does not expect a
    // rewritten file to be noticed by itself.
    NVRAMData.CurrentLanguage = 2;
    t.Trans(out, "Play");
    EXPECT_STREQ(out, "Los");
}

TEST_F(TranslatorTest, OnlyTheWantedColumnsAreLoaded)
{
    WriteTable("korba", Sample());
    UniversalTranslator& t = KGlob.Phrases;
    // Translate is given its language directly, so this test leaves NVRAMData.CurrentLanguage
    // alone.
    t.SetupTransSys("korba", 2, 0x20000);
    ASSERT_EQ(t.Rows, 5);
    ASSERT_EQ(t.Columns, 5u);
    // English, Spanish (substitute) and Latin American: columns 0, 2, 3.
    EXPECT_NE(t.Table[0], nullptr);
    // A column that was not wanted keeps its place as a null pointer, so column numbers still
    // match the file and code using Table must check for null.
    EXPECT_EQ(t.Table[1], nullptr);
    EXPECT_NE(t.Table[2], nullptr);
    EXPECT_NE(t.Table[3], nullptr);
    EXPECT_EQ(t.Table[4], nullptr);
    EXPECT_EQ(t.FindEPhrase("coins"), 2);
    EXPECT_EQ(t.FindEPhrase("missing"), PHRASE_NOT_FOUND);
    EXPECT_EQ(t.Translate("Play", 0x20000), std::string("Juega"));
    EXPECT_EQ(t.Translate("Only English", 0x20000), std::string("Only English"));
    EXPECT_EQ(t.Translate("Play", 1), std::string("Play"));
    // Unlike Trans, which copies the request to the output, Translate answers null for a phrase
    // that is not in the table.
    EXPECT_EQ(t.Translate("Missing", 2), nullptr);
    // ColumnOf is indexed by the language's bit number: Spanish 0x10 is bit 4 and sits in column
    // 2, Latin American 0x20000 is bit 17 and sits in column 3.
    EXPECT_EQ(t.ColumnOf[0], 0);
    EXPECT_EQ(t.ColumnOf[4], 2);
    EXPECT_EQ(t.ColumnOf[17], 3);
    EXPECT_EQ(t.ColumnOf[3], 0); // French: substitute English
}

TEST_F(TranslatorTest, MissingTableRunsInEnglish)
{
    UniversalTranslator& t = KGlob.Phrases;
    CaptureOutput err(2);
    t.SetupTransSys("nosuch", 2, 2);
    EXPECT_NE(err.Text().find("SetupTr: Unable to open DBF file"), std::string::npos);
    NVRAMData.CurrentLanguage = 2;
    char out[128];
    // With no table loaded the request comes back unchanged, its trailing blank included, and the
    // result is false.
    EXPECT_FALSE(t.Trans(out, "Play "));
    EXPECT_STREQ(out, "Play ");
}

TEST_F(TranslatorTest, DamagedTablesNeverCrashAndFallBackToEnglish)
{
    const std::string good = PhraseTableBytes(Sample());
    std::string hugeCount = good;
    // Bytes 4 to 7 of a DBF header hold the record count. The loader must go by the records the
    // file really has, five here.
    hugeCount[4] = hugeCount[5] = hugeCount[6] = hugeCount[7] = '\xFF';
    std::string tinyHeader = good;
    // Bytes 8 and 9 hold the header length, low byte first. 16 is less than even the fixed 32-byte
    // part.
    tinyHeader[8] = 16;
    tinyHeader[9] = 0;
    std::string narrowRecords = good;
    // Bytes 10 and 11 hold the record length. 20 bytes cannot hold the fields that the header
    // describes.
    narrowRecords[10] = 20;
    narrowRecords[11] = 0;
    std::string hugeHeader = good;
    hugeHeader[8] = hugeHeader[9] = '\xFF';
    // The header takes 32 bytes, 32 for each of five fields and one end mark, 193 in all; a record
    // takes 411. The cut file ends 100 bytes into its third record, so two whole rows remain.
    const struct {
        const char* name;
        std::string bytes;
        int rows;
    } cases[] = {
        {"empty", "", 0},
        {"half a header", good.substr(0, 20), 0},
        {"header only", good.substr(0, 32 * 6 + 1), 0},
        {"cut in the third record", good.substr(0, 32 * 6 + 1 + 2 * 411 + 100), 2},
        {"count larger than the file", hugeCount, 5},
        {"header length too small", tinyHeader, 0},
        {"records narrower than fields", narrowRecords, 0},
        {"header longer than the file", hugeHeader, 0},
        {"garbage", std::string(700, '\x9C'), 0},
    };
    UniversalTranslator& t = KGlob.Phrases;
    NVRAMData.CurrentLanguage = 2;
    // The same translator takes every file in turn, so a case expecting 0 rows after one that
    // loaded 5 also shows that the old rows are gone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(TablePath("korba"), c.bytes);
        CaptureOutput err(2);
        t.SetupTransSys("korba", 2, 2);
        EXPECT_EQ(t.Rows, c.rows);
        char out[128];
        t.Trans(out, "Coins");
        // "Coins" is the third row, so it is translated only when at least three rows were loaded.
        EXPECT_STREQ(out, c.rows >= 3 ? "Muenzen" : "Coins");
    }
}

TEST_F(TranslatorTest, LoadingOverALoadedTableReplacesIt)
{
    WriteTable("korba", Sample());
    UniversalTranslator& t = KGlob.Phrases;
    t.SetupTransSys("korba", 2, 2);
    ASSERT_EQ(t.Columns, 5u);
    PhraseTable narrow;
    narrow.titles = {"ENGLISH", "GERMAN", "NOTE"};
    narrow.rows = {{"Quit", "Ende"}};
    const std::string path = Root + "/narrow.dbf";
    ASSERT_TRUE(WritePhraseTable(path, narrow));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The mask 3 asks for English and German. The caller opens the file and also closes it.
    t.LoadInfoFromDBF(f, 3);
    fclose(f);
    EXPECT_EQ(t.Columns, 3u);
    EXPECT_EQ(t.Rows, 1);
    EXPECT_EQ(t.Translate("Quit", 2), std::string("Ende"));
    // "Play" was in the first table only; finding it now would mean that old rows survived.
    EXPECT_EQ(t.Translate("Play", 2), nullptr);
}

TEST_F(TranslatorTest, ConcatenationTranslatesAndStopsAtTheLength)
{
    WriteTable("korba", Sample());
    UniversalTranslator& t = KGlob.Phrases;
    NVRAMData.CurrentLanguage = 2;
    t.SetupTransSys("korba", 2, 2);
    char play[] = "Play", newline[] = "\n", coins[] = "Coins", missing[] = "Missing";
    char* msgs[] = {play, newline, coins, missing, nullptr};
    char dest[64];
    // The list ends at the null pointer. The newline is not in the table yet passes through, while
    // the unknown word "Missing" is left out.
    t.TranslateConcatenate(dest, sizeof dest, msgs);
    EXPECT_STREQ(dest, "Spielen\nMuenzen");

    char small[10];
    char* longOnes[] = {coins, play, coins, nullptr};
    t.TranslateConcatenate(small, sizeof small, longOnes);
    // The length includes the terminator: 7 letters of "Muenzen" and 2 of "Spielen" fill 9 of the
    // 10 bytes, and the third phrase gets no room.
    EXPECT_STREQ(small, "MuenzenSp");

    // Each call breaks one precondition, which must be reported on the error output without a
    // crash.
    CaptureOutput err(2);
    t.TranslateConcatenate(nullptr, 10, msgs);
    t.TranslateConcatenate(dest, 0, msgs);
    t.TranslateConcatenate(dest, 10, nullptr);
    const std::string text = err.Text();
    EXPECT_NE(text.find("PRECONDITION: dest != NULL failed at line"), std::string::npos);
    EXPECT_NE(text.find("PRECONDITION: destLength > 0 failed at line"), std::string::npos);
    EXPECT_NE(text.find("PRECONDITION: msgs != NULL failed at line"), std::string::npos);
    EXPECT_NE(text.find(" in langtran\n"), std::string::npos);
}

TEST_F(TranslatorTest, SetLanguageKeepsOnlyRealLanguages)
{
    UniversalTranslator t;
    t.SetLanguage(0);
    EXPECT_EQ(t.Language, 1u);
    t.SetLanguage(0x80000000ul);
    EXPECT_EQ(t.Language, 1u);
    t.SetLanguage(0x400000);
    EXPECT_EQ(t.Language, 0x400000u);
}

TEST_F(TranslatorTest, PathRoutinesUseLanguageFoldersWithSubstitutes)
{
    char path[256];
    // A location number with no folder gives an empty path.
    GetLocation(15, path, 1);
    EXPECT_STREQ(path, "");
    GetLocation(2, path, 1);
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/gamegraphics/misc/"));
    GetLocation(4 | 8, path, 1);
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/fonts/"));

    ASSERT_TRUE(MakeFolders(Path("/usr/local/share/orvel/korba/setup/spanish")));
    GetLocation(8 | 1, path, 0x10);
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/korba/setup/spanish/"));
    strcpy(path, MachinePath("/usr/local/share/orvel/korba/setup/").c_str());
    // The result is false when a substitute's folder was used, although the path is still
    // completed.
    EXPECT_FALSE(AppendLangExt(path, 0x20000)); // no latinam/: Spanish instead
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/korba/setup/spanish/"));

    strcpy(FileLoc, (Root + "//menu\\graphics/").c_str());
    // Location 0 takes the path from FileLoc, with backslashes turned into slashes and doubled
    // slashes reduced to one.
    GetLocation(0, path, 1);
    EXPECT_EQ(std::string(path), Root + "/menu/graphics/");

    NVRAMData.CurrentLanguage = 0;
    strcpy(path, "x/");
    // -1 stands for the current language. That is 0 here, no language at all, so it is set to
    // English in NVRAMData too.
    AppendLangExt(path, static_cast<unsigned long>(-1));
    EXPECT_EQ(NVRAMData.CurrentLanguage, 1u);
    EXPECT_STREQ(path, "x/english/");
    EXPECT_FALSE(LangDirExist("/no/such/dir/"));
    EXPECT_TRUE(LangDirExist((Root + "/var/config/").c_str()));
}

TEST_F(TranslatorTest, HelpFileFallsBackToSubstituteThenFallback)
{
    KGlob.GameCount = 1;
    strcpy(KGlob.Games[0].ArtName, "solit");
    ASSERT_TRUE(MakeFolders(Path("/usr/local/share/orvel/help/spanish")));
    ASSERT_TRUE(MakeFolders(Path("/usr/local/share/orvel/help/latinam")));
    NVRAMData.CurrentLanguage = 0x20000;
    char path[256];
    // Both language folders exist but hold no file yet, so the choice depends on the help file
    // itself and not on its folder.
    GetHelpFileName(path, 0, 0);
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/help/english/solit.txt"));
    WriteFile(Path("/usr/local/share/orvel/help/spanish/solit.txt"), "ayuda");
    GetHelpFileName(path, 0, 0);
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/help/spanish/solit.txt"));
    WriteFile(Path("/usr/local/share/orvel/help/latinam/solit.txt"), "ayuda");
    GetHelpFileName(path, 0, 0);
    EXPECT_EQ(std::string(path), MachinePath("/usr/local/share/orvel/help/latinam/solit.txt"));
}

TEST_F(TranslatorTest, ModuleReaderReadsPlainAndScrambledTables)
{
    const std::string bytes = PhraseTableBytes(Sample());
    const std::string plain = Root + "/plain.dbf";
    WriteFile(plain, bytes);
    DBFClass dbf;
    ASSERT_TRUE(dbf.OpenDBF(plain.c_str()));
    EXPECT_EQ(dbf.GetNumRecords(), 5);
    EXPECT_EQ(dbf.FieldCount, 5);
    // Records and fields count from 0: this is the "Coins" row, and field 1 is its German cell.
    // The reader keeps the padding, so the text is 100 characters long.
    dbf.GetRecord(2);
    char field[128];
    dbf.GetField(1, field);
    EXPECT_EQ(std::string(field).substr(0, 7), "Muenzen");
    EXPECT_EQ(strlen(field), 100u);
    // Field 5 is one past the last of the five fields and yields two blanks.
    dbf.GetField(5, field);
    EXPECT_STREQ(field, "  ");

    // A scrambled copy reads the same through the module's key.
    DBFClass key;
    std::string scrambled = bytes;
    // Decrypt does the scrambling here, which works because applying it a second time restores the
    // bytes. The header is scrambled too, so SetEncryption has to come before OpenDBF.
    key.Decrypt(&scrambled[0], 0, static_cast<int>(scrambled.size()));
    const std::string secret = Root + "/scrambled.dbf";
    WriteFile(secret, scrambled);
    DBFClass s;
    s.SetEncryption(1);
    ASSERT_TRUE(s.OpenDBF(secret.c_str()));
    s.GetRecord(2);
    char other[128];
    s.GetField(1, other);
    // Read again because the request for field 5 overwrote the buffer.
    dbf.GetField(1, field);
    EXPECT_STREQ(other, field);

    DBFClass closed;
    char xs[] = "abcdef";
    // Without an open file GetField writes five X and a terminator, so the buffer needs at least
    // six bytes.
    closed.GetField(0, xs);
    EXPECT_STREQ(xs, "XXXXX");
    CaptureOutput out(1);
    EXPECT_FALSE(closed.OpenDBF((Root + "/none.dbf").c_str()));
    EXPECT_NE(out.Text().find("OpenDBF: Unable to open DBF file: "), std::string::npos);
}

} // namespace
