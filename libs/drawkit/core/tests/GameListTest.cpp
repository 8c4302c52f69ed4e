// The game list file, the line reader and the coin mapping file.
#include <allegro.h>

#include <cstring>
#include <string>

#include "CoreMachine.h"
#include "GameListReader.h"
#include "NVRAMImage.h"
#include "kglob.h"

using namespace std::string_literals;

namespace {

class GameListTest : public CoreMachine { };

// One row of the read_line table. The input is a whole file, and two reads in a row are checked,
// so a row also shows where the first read left off.
struct LineCase {
    const char* name;
    std::string input;
    unsigned char tabs;
    uint32_t language;
    std::string first;  // text of the first line
    // This is not the length of the text: "abc" ended by CR LF gives 4, because the CR is counted
    // although it is not stored. An expanded tab counts as its blanks, so "a\tb" with tabs 3 gives
    // 5.
    int count;          // read_line's result
    std::string second; // text of the line after it
};

TEST_F(GameListTest, ReadLineHandlesEndingsTabsAndLongLines)
{
    // Longer than the 512-byte buffer below: 511 characters and the terminator fit, and the other
    // 89 must be consumed too, or the second read would return them instead of "next".
    const std::string longLine(600, 'x');
    const LineCase cases[] = {
        {"LF", "abc\ndef\n", 0, 1, "abc", 3, "def"},
        {"CR LF counts the CR", "abc\r\ndef\r\n", 0, 1, "abc", 4, "def"},
        {"last line without LF", "abc", 0, 1, "abc", 3, ""},
        {"empty line", "\nx\n", 0, 1, "", 0, "x"},
        {"tab as blanks", "a\tb\n", 3, 1, "a   b", 5, ""},
        {"tab kept when tabs is 0", "a\tb\n", 0, 1, "a\tb", 3, ""},
        {"tab kept in Greek", "a\tb\n", 3, 0x40, "a\tb", 3, ""},
        {"long line cut, rest dropped", longLine + "\nnext\n", 0, 1, longLine.substr(0, 511), 511, "next"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The language matters to read_line: with tabs at 3 a tab becomes three blanks in language
        // 1 but stays a tab in 0x40.
        NVRAMData.CurrentLanguage = c.language;
        PACKFILE* f = OpenMemoryPackfile(c.input.data(), c.input.size());
        ASSERT_NE(f, nullptr);
        char buf[512];
        // The filler exposes a missing terminator, since the string built from buf would then run
        // on into the '#' characters.
        memset(buf, '#', sizeof buf);
        EXPECT_EQ(read_line(f, buf, c.tabs), c.count);
        EXPECT_EQ(std::string(buf), c.first);
        // At the end of the input this read must leave an empty string. If it left buf alone, the
        // first line would still be there and the rows expecting "" would fail.
        read_line(f, buf, c.tabs);
        EXPECT_EQ(std::string(buf), c.second);
        pack_fclose(f);
    }
}

TEST_F(GameListTest, AxtolReadsHexAndUppercasesInPlace)
{
    const struct {
        const char* text;
        long value;
        const char* after;
    } cases[] = {
        {"FFFF", 0xFFFF, "FFFF"}, {"0000FFFF", 0xFFFF, "0000FFFF"}, {"ffff", 0xFFFF, "FFFF"}, {"1", 1, "1"},
        {"FFFFFFFF", 0xFFFFFFFFl, "FFFFFFFF"},
        {"123456789", 0x12345678, "123456789"}, // only the first 8 characters count
        {"", 0, ""}, {"1f z", 0x1F, "1F Z"},    // a non-digit ends the number
    };
    for (const auto& c : cases) {
        char text[32];
        // axtol writes into its argument, so it gets a copy and not the string literal.
        // Uppercasing goes on past the end of the number: "1f z" gives 0x1F but becomes "1F Z".
        strcpy(text, c.text);
        EXPECT_EQ(axtol(text), c.value) << c.text;
        EXPECT_STREQ(text, c.after);
    }
}

TEST_F(GameListTest, RecordsSkipCommentsAndReadEveryField)
{
    std::string list = "# a comment before the first record\n\n";
    // After the star come 14 lines in a fixed order: four texts, three numbers, the preview name,
    // the hexadecimal language mask, then five decimal numbers. A line's place alone decides its
    // field.
    list += "*\nart0\nmod0.so\nFirst Game\ndir0\n4\n2\n3\n0abc\nFFFF\n45000\n20\n11\n12\n2\n";
    // The record before it is complete after 14 lines, so this text must be skipped until the next
    // line that starts with a star.
    list += "this line is outside any record\n";
    // Text after the star does not matter, the line still opens a record. This one also gives the
    // mask with leading zeros and a preview name of its own.
    list += "* second\nart1\nmod1.so\nSecond\ndir1\n0\n1\n0\nprev1\n0000FFFF\n0\n7\n0\n0\n1\n";
    WriteGameList(list);
    LoadKorbaGlobals(-1);
    ASSERT_EQ(KGlob.GameCount, 2);
    const GameData& a = KGlob.Games[0];
    EXPECT_STREQ(a.ArtName, "art0");
    EXPECT_STREQ(a.ModuleName, "mod0.so");
    EXPECT_STREQ(a.Title, "First Game");
    EXPECT_STREQ(a.GraphicsDir, "dir0");
    EXPECT_EQ(a.Extra4, 4);
    EXPECT_EQ(a.MaxPlayers, 2);
    EXPECT_EQ(a.LinkPlayers, 3);
    EXPECT_STREQ(a.PreviewName, "art0"); // "0abc" means: named after the art
    EXPECT_EQ(a.LanguageMask, 0xFFFFu);
    EXPECT_EQ(a.ReplayScore, 45000u);
    EXPECT_EQ(a.Extra10, 20);
    EXPECT_EQ(a.Extra11, 11);
    EXPECT_EQ(a.Extra12, 12);
    EXPECT_EQ(a.ButtonFlags, 2);
    const GameData& b = KGlob.Games[1];
    EXPECT_STREQ(b.PreviewName, "prev1");
    EXPECT_EQ(b.LanguageMask, 0xFFFFu);
    EXPECT_EQ(b.Extra10, 7);
    EXPECT_EQ(b.ButtonFlags, 1);
    // This value and the next belong to no record; they are the state expected after a full load.
    EXPECT_EQ(KGlob.CurrentGame, 255);
    EXPECT_EQ(KGlob.TournSettingsChanged, 1);
}

TEST_F(GameListTest, CrLfListReadsLikeLfList)
{
    std::string lf = GameRecord("alpha", 2, 0, "Alpha Title") + "# between\n" + GameRecord("beta", 1, 2);
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    WriteGameList(lf);
    LoadKorbaGlobals(-1);
    GameData first[2];
    // The second load fills the same table, so the first result has to be copied out before it.
    memcpy(first, KGlob.Games, sizeof first);
    // Without a reset, records left from the first load could make the comparison pass even if the
    // CR LF list were not read.
    ResetGlobals();
    WriteGameList(crlf);
    LoadKorbaGlobals(-1);
    ASSERT_EQ(KGlob.GameCount, 2);
    // Whole structures are compared, so a CR left at the end of one text field is enough to fail.
    EXPECT_EQ(memcmp(first, KGlob.Games, sizeof first), 0);
    // Equal results could still be equally wrong, so one title is also checked by its value.
    EXPECT_STREQ(KGlob.Games[0].Title, "Alpha Title");
}

TEST_F(GameListTest, LongTextsAreCutToTheirFields)
{
    const std::string longText(300, 'T');
    WriteGameList("*\n" + longText + "\n" + longText + "\n" + longText + "\n" + longText + "\n1\n1\n0\n" + longText
        + "\n1\n0\n0\n0\n0\n0\n");
    LoadKorbaGlobals(-1);
    ASSERT_EQ(KGlob.GameCount, 1);
    // The lengths also prove the terminators: without one, strlen would run on into the memory
    // behind the field. The preview name comes after three numeric lines, so its length shows that
    // the long lines before it did not shift the reading.
    EXPECT_EQ(strlen(KGlob.Games[0].ArtName), 19u);
    EXPECT_EQ(strlen(KGlob.Games[0].ModuleName), 19u);
    EXPECT_EQ(strlen(KGlob.Games[0].Title), 31u);
    EXPECT_EQ(strlen(KGlob.Games[0].GraphicsDir), 254u);
    EXPECT_EQ(strlen(KGlob.Games[0].PreviewName), 21u);
}

TEST_F(GameListTest, MoreThanMaxGamesIsReportedPerExtraRecordAndTableStopsAt128)
{
    const struct {
        int records;
        int loaded;
        int messages;
    } cases[] = {{102, 102, 0}, {103, 103, 1}, {130, 128, 26}};
    // A message is given for each record stored beyond 102, and storing ends at 128. With 130
    // records those numbered 103 to 128 are reported, which makes 26, and the last two add no
    // message.
    for (const auto& c : cases) {
        std::string list;
        for (int i = 0; i < c.records; i++) list += GameRecord("g" + std::to_string(i), 1, 0);
        WriteGameList(list);
        CaptureOutput out(1);
        LoadKorbaGlobals(-1);
        const std::string text = out.Text();
        EXPECT_EQ(KGlob.GameCount, c.loaded) << c.records;
        size_t n = 0;
        for (size_t p = text.find("More than MAX_GAMES"); p != std::string::npos;
             p = text.find("More than MAX_GAMES", p + 1))
            n++;
        EXPECT_EQ(n, static_cast<size_t>(c.messages)) << c.records;
        if (c.records == 103) {
            EXPECT_NE(text.find("More than MAX_GAMES in /usr/local/share/orvel/config/gamedata.dat-- most likely "
                                "that MAX_GAMES in kglob.h is incorrect-- count: 103 MAX_GAMES:102\n"),
                std::string::npos);
        }
        // The last slot must hold the record of its own position, "g127" for 130 records, so the
        // surplus ones have not overwritten it.
        EXPECT_STREQ(KGlob.Games[c.loaded - 1].ArtName, ("g" + std::to_string(c.loaded - 1)).c_str());
    }
}

TEST_F(GameListTest, GraphicsFolderLeadingOutOfTheGraphicsFolderIsRefused)
{
    const struct {
        const char* line;
        const char* kept;
    } cases[] = {
        {"/etc", ""},
        {"..", ""},
        {"../../../../root", ""},
        {"cards/../../x", ""},
        {"a..b", ""},
        {"cards", "cards"},
        {"cards/deck2", "cards/deck2"},
    };
    std::string list;
    // One record for each case, in table order, so that a record can be matched to its case by
    // index. "a..b" is refused although it names no parent folder: two dots in a row are enough.
    for (const auto& c : cases)
        list += "*\nart\nmod.so\nTitle\n" + std::string(c.line) + "\n0\n1\n0\n0\nFFFF\n0\n0\n0\n0\n0\n";
    WriteGameList(list);
    testing::internal::CaptureStdout();
    LoadKorbaGlobals(-1);
    // Fetching the text also ends the capture. It comes before the ASSERT, which would otherwise
    // leave the test with stdout still redirected.
    const std::string said = testing::internal::GetCapturedStdout();
    // A refused folder does not cost the game its record; only the folder field is emptied.
    ASSERT_EQ(KGlob.GameCount, int(sizeof cases / sizeof cases[0]));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        EXPECT_STREQ(KGlob.Games[i].GraphicsDir, cases[i].kept) << cases[i].line;
        if (!*cases[i].kept) {
            EXPECT_NE(said.find("graphics folder \"" + std::string(cases[i].line) + "\""), std::string::npos) << said;
        }
    }
}

TEST_F(GameListTest, RereadingOneLineChangesOnlyThatField)
{
    WriteGameList(GameRecord("a", 2, 1, "Old A") + GameRecord("b", 3, 0, "Old B"));
    LoadKorbaGlobals(-1);
    // Price is not among the lines of a record, so a value set by hand shows whether the partial
    // reload touches more than its field.
    KGlob.Games[0].Price = 9;
    GameData before[2];
    memcpy(before, KGlob.Games, sizeof before);
    WriteGameList(GameRecord("x", 4, 4, "New A") + GameRecord("y", 4, 4, "New B") + GameRecord("z", 1, 1, "New C"));
    // The argument is the line within the record, counted from 0 after the star: 0 is the art
    // name, 1 the module, 2 the title. The value -1 reads them all. The third record in the new
    // file does not raise the count.
    LoadKorbaGlobals(2);
    EXPECT_EQ(KGlob.GameCount, 2);
    EXPECT_STREQ(KGlob.Games[0].Title, "New A");
    EXPECT_STREQ(KGlob.Games[1].Title, "New B");
    EXPECT_EQ(KGlob.Games[2].Title[0], 0); // not a loaded record
    // The snapshot is patched to the expected result. Old and new titles are equally long, so the
    // bytes behind the terminator do not disturb the memcmp.
    strcpy(before[0].Title, "New A");
    strcpy(before[1].Title, "New B");
    EXPECT_EQ(memcmp(before, KGlob.Games, sizeof before), 0);
}

TEST_F(GameListTest, ShortOrGarbageListsGiveSafeRecords)
{
    const struct {
        const char* name;
        // A std::string and not a pointer, because two of the texts contain zero bytes; the s
        // suffix keeps what follows them.
        std::string text;
        int count;
    } cases[] = {
        {"record cut short", "*\nart\nmod\n", 1},
        {"no record mark", "just some text\nwithout records\n", 0},
        {"binary", "\x00\xff*\x01\x02\n\x7f"s, 0},
        {"star then binary", "*\n\xff\xfe\x00zz\n12abc\n-5\n99999999999\n"s, 1},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGameList(c.text);
        CaptureOutput err(2);
        LoadKorbaGlobals(-1);
        const std::string said = err.Text();
        EXPECT_EQ(KGlob.GameCount, c.count);
        // A list without a star at the start of a line yields no record, even if a star stands
        // further in, as in "binary". With the star, a record counts however few of its lines
        // follow.
        if (c.count == 0)
            EXPECT_NE(said.find("holds no game records"), std::string::npos);
        else
            EXPECT_NE(said.find("game 0 is cut short"), std::string::npos);
        for (int g = 0; g < KGlob.GameCount; g++) {
            EXPECT_LT(strlen(KGlob.Games[g].ArtName), sizeof KGlob.Games[g].ArtName);
            EXPECT_LT(strlen(KGlob.Games[g].PreviewName), sizeof KGlob.Games[g].PreviewName);
        }
    }
    // Only the art name and the module are given here, so the fields from the third line on must
    // be empty or zero.
    WriteGameList("*\nart\nmod\n");
    CaptureOutput quiet(2);
    LoadKorbaGlobals(-1);
    EXPECT_STREQ(KGlob.Games[0].Title, "");
    EXPECT_EQ(KGlob.Games[0].MaxPlayers, 0);
    EXPECT_EQ(KGlob.Games[0].LanguageMask, 0u);
}

TEST_F(GameListTest, MissingListIsReportedAndLeavesNoGames)
{
    // A game is loaded first, since a count of 0 after the failed load would otherwise prove
    // nothing.
    WriteGameList(GameRecord("a", 1, 0));
    LoadKorbaGlobals(-1);
    ASSERT_EQ(KGlob.GameCount, 1);
    remove(Path("/usr/local/share/orvel/config/gamedata.dat").c_str());
    CaptureOutput out(1);
    LoadKorbaGlobals(-1);
    EXPECT_NE(out.Text().find("Could not open gamedata.dat\n"), std::string::npos);
    EXPECT_EQ(KGlob.GameCount, 0);
}

TEST_F(GameListTest, ZeroingTheGameStatusKeepsTextsAndPicksTheLeaderName)
{
    WriteGameList(GameRecord("a", 2, 1));
    LoadKorbaGlobals(-1);
    strcpy(NVRAMData.HiScores[0][0].Name, "ANNA");
    // Clearing is selective: the player count goes to 0, while the texts, the button flags, the
    // language mask and Extra10 stay.
    KGlob.Games[0].ButtonFlags = 3;
    PlrScore[2] = 77;
    ZeroOutGameStatus();
    EXPECT_STREQ(KGlob.Games[0].ArtName, "a");
    EXPECT_EQ(KGlob.Games[0].ButtonFlags, 3);
    EXPECT_EQ(KGlob.Games[0].LanguageMask, 0xFFFFu);
    EXPECT_EQ(KGlob.Games[0].MaxPlayers, 0);
    EXPECT_EQ(KGlob.Games[0].Extra10, 20);
    EXPECT_EQ(PlrScore[2], 0u);
    EXPECT_STREQ(KGlob.PlayerName, "ANNA");
    NVRAMData.Options[OptNoNamesInHiScores] = 1;
    ZeroOutGameStatus();
    // With the option set, the name is a run of blanks, not an empty string, and the stored leader
    // is passed over.
    EXPECT_STREQ(KGlob.PlayerName, "          ");
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

TEST_F(GameListTest, CoinMappingFileIsReadCreatedAndChecked)
{
    const std::string path = Path("/var/config/coins.cfg");
    // Six 16-bit values, low byte first: 0, 1 is 256 and 0, 2 is 512.
    const std::string factory = Bytes({4, 0, 8, 0, 16, 0, 32, 0, 0, 1, 0, 2});

    // Missing: the factory mapping is used and written.
    LoadKorbaGlobals(-1);
    const std::vector<uint8_t> written = ReadFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), factory);
    const uint16_t expected[6] = {4, 8, 16, 32, 256, 512};
    EXPECT_EQ(memcmp(KGlob.CoinMapping, expected, sizeof expected), 0);

    // A good file is taken as it stands.
    WriteFile(path, Bytes({0, 0x20, 0, 0x10, 0, 8, 0, 4, 32, 0, 4, 0}));
    LoadKorbaGlobals(-1);
    const uint16_t custom[6] = {8192, 4096, 2048, 1024, 32, 4};
    EXPECT_EQ(memcmp(KGlob.CoinMapping, custom, sizeof custom), 0);

    // Short: factory mapping in memory, the file left for the operator.
    WriteFile(path, Bytes({8, 0, 4}));
    {
        CaptureOutput err(2);
        LoadKorbaGlobals(-1);
        EXPECT_NE(err.Text().find("coins.cfg"), std::string::npos);
    }
    // The custom mapping was in memory before this load, so the factory values must have replaced
    // it.
    EXPECT_EQ(memcmp(KGlob.CoinMapping, expected, sizeof expected), 0);
    EXPECT_EQ(ReadFile(path).size(), 3u);

    // A value that is no coin input falls back for that channel only.
    WriteFile(path, Bytes({0, 0x20, 0xFF, 0xFF, 0, 8, 0, 4, 32, 0, 4, 0}));
    {
        CaptureOutput err(2);
        LoadKorbaGlobals(-1);
        EXPECT_NE(err.Text().find("coin channel 1"), std::string::npos);
    }
    // Channels count from 0: the bytes FF FF are the second pair, so channel 1 takes its factory
    // value 8 and the other five keep the file's values.
    const uint16_t repaired[6] = {8192, 8, 2048, 1024, 32, 4};
    EXPECT_EQ(memcmp(KGlob.CoinMapping, repaired, sizeof repaired), 0);
}

} // namespace
