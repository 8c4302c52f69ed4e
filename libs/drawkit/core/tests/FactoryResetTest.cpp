// The core-data start-up on a fresh machine and on an image of another
// layout, checked byte for byte against images computed from the stored
// layouts, and the pieces of the factory reset on their own.
#include <cstring>
#include <sys/stat.h>
#include <ctime>
#include <string>
#include <vector>

#include "Categories.h"
#include "CoreMachine.h"
#include "FactoryConfig.h"
#include "NVRAMImage.h"
#include "kglob.h"

namespace {

constexpr int kGames = 40;

// Test machine: 40 games; g % 5 == 4 plays alone with 0 players, g % 3 == 0
// takes 2 linked machines, so some are link-only and some not playable.
int MaxPlayersOf(int g)
{
    // Games 4, 14, 19, 29 and 34 get 0 players and 0 linked machines, so they are not playable; 9,
    // 24 and 39 get 0 players but 2 linked machines, so they are link-only. The others get 1 to 4
    // players.
    return g % 5 == 4 ? 0 : 1 + g % 4;
}
int LinkPlayersOf(int g)
{
    return g % 3 == 0 ? 2 : 0;
}

// Option numbers written as 1 in factory.cfg and expected as 1 in the image. 49 is left out
// because it is configured on but stored as 0; 87 is the last of the 88 options.
const int kOptionsOn[] = {1, 3, 4, 9, 13, 26, 27, 28, 32, 35, 37, 38, 87};

// The factory configuration of the test machine; option 49 is configured on
// but always written off.
std::string FactoryText()
{
    std::string options = "options =";
    for (int n = 0; n < 88; n++) {
        bool on = n == 49;
        for (int k : kOptionsOn) on = on || k == n;
        options += on ? " 1" : " 0";
    }
    // The doubled backslash puts the four characters of an escape into factory.cfg, while the
    // expected image holds the single byte 0xA2, so the parser's decoding is tested too. Each coin
    // line gives coins, credits, pulses and a description, in that order.
    return "edition = dunro\n"
           "quickmenu_code = 3456\n"
           "part_number = QK7151AB\n"
           "revision = V10X\n"
        + options
        + "\n"
          "continue_cost = 7\n"
          "default_price = 2\n"
          "game_exceptions = 5:4 5:9 7:off 34:3\n"
          "coin0 = 1 2 3 25\\xA2\n"
          "coin1 = 4 5 6 $1.00\n"
          "coin2 = 1 1 1 $0.50\n"
          "default_language = 1\n"
          "languages = 0x1\n";
}

struct Row {
    int category;
    std::vector<int> games; // default entries only, in order
};

// The fixed default lists (Dunro), restated.
const std::vector<Row>& DefaultTable()
{
    // Row order does not matter, as each row fills its own category, but the order inside a row is
    // the stored order. Categories 9 and 10 have no row and stay empty.
    static const std::vector<Row> rows = {
        {4, {36, 34, 85, 84, 93}},
        {1, {6, 10, 25, 16, 71, 0, 1, 63, 13, 88, 100, 87, 91, 72, 56, 48, 57}},
        {3, {29, 59, 43, 70, 51, 64, 81, 66, 61, 92, 14, 65, 50, 32, 54, 37}},
        {6, {77, 60, 9, 79, 75, 73, 76, 80, 82, 78}},
        {2, {3, 18, 58, 55, 11, 33, 67, 86, 98, 97, 89, 99, 41}},
        {0, {20, 30, 15, 28, 31, 38, 39, 40, 42, 7, 98, 97, 4, 17}},
        {11, {69, 83, 52, 53}},
        {8, {6, 29, 10, 25, 22, 14, 23, 15, 31, 28, 38, 39, 30, 13, 33, 12}},
        {5, {88, 100, 89, 99, 98, 97, 86, 92, 87, 91, 72, 68, 84, 85, 94, 95, 96, 93, 90}},
        {7, {96, 93, 95, 94, 12, 44, 22, 49, 21, 68, 45, 23}},
    };
    return rows;
}

void Put8(std::vector<uint8_t>& b, size_t at, uint8_t v)
{
    b[at] = v;
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    // Low byte first, whatever the byte order of the host. Put32 does the same: 3456 is 0xD80 and
    // becomes 80 0D 00 00.
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (v >> (8 * i)) & 0xFF;
}
void PutText(std::vector<uint8_t>& b, size_t at, const char* text, size_t n)
{
    // Stops at the terminator or after n bytes and writes no terminator itself; the rest of the
    // field relies on the image having been zeroed.
    for (size_t i = 0; i < n && text[i]; i++) b[at + i] = static_cast<uint8_t>(text[i]);
}
uint16_t Checksum(const std::vector<uint8_t>& file)
{
    uint16_t sum = 0;
    // Bytes count as signed, so 0xFF subtracts 1, and the sum wraps at 16 bits. Byte 0 and the
    // checksum's own two bytes at 65534 are not part of it.
    for (size_t i = 1; i < 65534; i++) sum = static_cast<uint16_t>(sum + static_cast<int8_t>(file[i]));
    return sum;
}

// The whole settings file a factory reset of the test machine must leave.
std::vector<uint8_t> ExpectedFactoryFile()
{
    std::vector<uint8_t> f(65536, 0);
    Put8(f, 0, 1);
    PutText(f, 1, "QK7151AB", 8);
    // The layout number. LayoutMismatchKeepsExactlyTheKeptFields puts 9 here to force a reset.
    Put8(f, 9, 10);
    PutText(f, 900, "V10X", 4);
    Put32(f, 904, 3456);
    // Coin channels: formats, value codes, coins, credits, pulses.
    PutText(f, 908 + 0, "%d\xA2", 8);
    PutText(f, 908 + 8, "$%d", 8);
    PutText(f, 908 + 16, "$%d", 8);
    // A whole amount is stored as its number plus 9, and tenths as the bare digit: 25 cents gives
    // 34, one dollar gives 10 and fifty cents gives 5. Channels 3 to 5 are not configured and stay
    // 0 here and in the arrays below.
    const uint16_t codes[6] = {25 + 9, 1 + 9, 5, 0, 0, 0};
    const uint8_t coins[6] = {1, 4, 1}, credits[6] = {2, 5, 1}, pulses[6] = {3, 6, 1};
    for (int c = 0; c < 6; c++) {
        Put16(f, 956 + 2 * c, codes[c]);
        Put8(f, 968 + c, coins[c]);
        Put8(f, 974 + c, credits[c]);
        Put8(f, 980 + c, pulses[c]);
    }
    for (int n : kOptionsOn) Put8(f, 986 + n, 1);

    // Games: eligibility as the reset leaves the table (linked play is off,
    // so only link-only games keep their linked-machine count).
    auto maxPlayers = [](int g) { return g < kGames ? MaxPlayersOf(g) : 0; };
    auto linkPlayers = [&](int g) { return g < kGames && maxPlayers(g) == 0 ? LinkPlayersOf(g) : 0; };
    // Game 7 is switched off by "7:off" in the factory text; games from 40 on are not in the list.
    auto enabled = [](int g) { return g < kGames && g != 7; };
    uint8_t categories[12][30];
    // 255 marks an empty slot, so a category without eligible games is 30 bytes of 255.
    memset(categories, 255, sizeof categories);
    bool shown[128] = {};
    for (const Row& row : DefaultTable()) {
        int n = 0;
        for (int g : row.games) {
            // Category 8 accepts only games that still have a linked-machine count, so of its
            // sixteen defaults just game 39 remains. Every other category needs players or linked
            // machines: game 4 has neither and is dropped from category 0.
            const bool eligible = !(row.category == 8 && linkPlayers(g) == 0)
                && !(linkPlayers(g) == 0 && maxPlayers(g) == 0) && enabled(g);
            if (eligible) {
                // n moves on only for accepted games, so a list has no gaps. Category 0 becomes
                // 20, 30, 15, 28, 31, 38, 39, 17, with the rest 255.
                categories[row.category][n++] = static_cast<uint8_t>(g);
                shown[g] = true;
            }
        }
    }
    for (int c = 0; c < 12; c++)
        for (int s = 0; s < 30; s++) Put8(f, 6196 + 30 * c + s, categories[c][s]);
    for (int g = 0; g < kGames; g++) {
        const size_t at = 1076 + 40 * g;
        // 0 for a disabled game, 3 for one that made it into at least one category, 2 for an
        // enabled game in none. Game 7 gets 0, game 9 gets 3 through category 6, and game 4 gets
        // 2.
        Put8(f, at, !enabled(g) ? 0 : shown[g] ? 3 : 2);
        // For game 5 the first exception, 5:4, wins over the later 5:9. Game 7 keeps the default
        // price of 2, since "off" changes only its status.
        Put8(f, at + 1, g == 5 ? 4 : g == 34 ? 3 : 2);
    }

    // Three numbers packed at bits 0, 5 and 10: 22 + 192 + 2048 = 2262, stored as the bytes D6 08.
    Put16(f, 6556, 22 | (6 << 5) | (2 << 10));
    Put32(f, 6592, 2); // German, the configured default language
    Put32(f, 6596, 2);
    // The default language's bit comes first, and the remaining bits follow in rising order.
    const uint32_t selectable[8] = {2, 1, 4, 8, 16, 32, 64, 128};
    for (int s = 0; s < 8; s++) Put32(f, 6600 + 4 * s, selectable[s]);
    auto clearTable = [&](size_t at) {
        // A cleared table is ten entries of 28 bytes with only the name filled in; the other
        // fields stay zero.
        for (int e = 0; e < 10; e++) PutText(f, at + 28 * e, "QUORVATIX", 16);
    };
    // There is room for 128 tables before offset 42472, but only those of listed games are filled.
    // The rest stay all zero, without the default name.
    for (int g = 0; g < kGames; g++) clearTable(6632 + 280 * g);
    for (int c = 0; c < 7; c++) {
        clearTable(42472 + 280 * c);
        clearTable(44432 + 280 * c);
    }
    Put32(f, 47116, 40);
    Put8(f, 47348, 1); // a configured 7 is out of range
    Put32(f, 54320, 2);
    PutText(f, 54424, "&#36;%d", 28);
    const float quarter = 0.25f;
    uint32_t bits;
    // Copies the float's bit pattern, so Put32 can store it low byte first: 0.25 is 0x3E800000 and
    // becomes 00 00 80 3E.
    memcpy(&bits, &quarter, 4);
    Put32(f, 54452, bits);
    Put32(f, 54664, 50);
    Put32(f, 54668, 50);
    // Must come last, as any byte changed afterwards would make the stored sum wrong.
    Put16(f, 65534, Checksum(f));
    return f;
}

// The ranges a factory reset keeps (offset, size), for a table of 40 games.
std::vector<std::pair<size_t, size_t>> KeptRanges()
{
    std::vector<std::pair<size_t, size_t>> r = {
        {54374, 22}, {54404, 4}, {54412, 2}, {54418, 2},               // service play counters
        {54776, 4}, {54768, 4}, {40, 4}, {48, 4}, {74, 14}, {102, 14}, // lifetime books
        {876, 24}, {10, 15}, {116, 2}, {118, 732}, {56, 4},            // coins, serial, modules
        {54352, 22}, {54400, 4}, {54410, 2}, {54416, 2},               // lifetime content plays
        {6564, 5},                                                     // security PIN
    };
    // Covers 102 game records although the list has 40, so statistics of games missing from the
    // list survive too; the credits below are kept for listed games only. For game 0 the two
    // ranges start at 1099 and 1080, clear of the status and price bytes at 1076 and 1077.
    for (int g = 0; g < 102; g++) r.push_back({1076 + 40 * g + 23, 14});  // lifetime statistics
    for (int g = 0; g < kGames; g++) r.push_back({1076 + 40 * g + 4, 4}); // lifetime credits
    return r;
}

class FactoryResetTest : public CoreMachine {
protected:
    void SetUp() override
    {
        CoreMachine::SetUp();
        std::string list = "# test machine\n";
        for (int g = 0; g < kGames; g++)
            list += GameRecord("game" + std::to_string(g), MaxPlayersOf(g), LinkPlayersOf(g));
        WriteGameList(list);
        // Comes after the base SetUp, whose own reload found no factory.cfg; WriteFactory reloads
        // it, so the start-up sees these values.
        WriteFactory(FactoryText());
        MakeLanguageFolder("english");
    }

    static std::string Describe(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
    {
        std::string text;
        int shown = 0;
        // Stops after 12 differences, so a shifted field does not flood the report, and compares
        // only the length both images share.
        for (size_t i = 0; i < want.size() && i < got.size() && shown < 12; i++)
            if (got[i] != want[i]) {
                text += "offset " + std::to_string(i) + ": got " + std::to_string(got[i]) + " want "
                    + std::to_string(want[i]) + "\n";
                shown++;
            }
        return text;
    }
};

TEST_F(FactoryResetTest, FreshMachineGetsTheFactoryFilesByteExact)
{
    // The two clock readings bracket the start-up, so the stored reset time can be checked without
    // knowing its exact value.
    const time_t before = time(nullptr);
    CaptureOutput out(1);
    EXPECT_TRUE(RunCoreDataStartup());
    // Ends the capture at once, so that later failure messages reach the real standard output.
    const std::string printed = out.Text();
    const time_t after = time(nullptr);
    EXPECT_NE(printed.find("\n\nTwo buton clear processed.\n\n"), std::string::npos);
    // A zeroed image also has layout 0, so both reasons are given.
    EXPECT_NE(printed.find("\n\nNVRAM version mismatch.\n\n"), std::string::npos);
    EXPECT_EQ(KGlob.CalibrateOnStart, 1);

    const std::vector<uint8_t> nvram = ReadFile(Path("/var/config/nvram.dat"));
    const std::vector<uint8_t> want = ExpectedFactoryFile();
    ASSERT_EQ(nvram.size(), 65536u);
    // Compares inside EXPECT_TRUE so that a failure prints the short list from Describe and not
    // two 64 KB vectors.
    EXPECT_TRUE(nvram == want) << Describe(nvram, want);

    const std::vector<uint8_t> coins = ReadFile(Path("/var/config/coins.cfg"));
    // Six 16-bit values, low byte first: 4, 8, 16, 32, 256 and 512.
    EXPECT_EQ(coins, (std::vector<uint8_t>{4, 0, 8, 0, 16, 0, 32, 0, 0, 1, 0, 2}));

    // The tournament setup record: cleared, only the reset time set.
    const std::vector<uint8_t> setup = ReadFile(Path("/var/orvel/rallyvanta/ntnvram.dat"));
    ASSERT_EQ(setup.size(), 632u);
    // The top byte is made unsigned before the shift, since a promoted int shifted by 24 could run
    // into its sign bit.
    const uint32_t reboot = setup[628] | setup[629] << 8 | setup[630] << 16 | static_cast<uint32_t>(setup[631]) << 24;
    EXPECT_GE(static_cast<time_t>(reboot), before);
    EXPECT_LE(static_cast<time_t>(reboot), after);
    for (size_t i = 0; i < 628; i++) ASSERT_EQ(setup[i], 0) << "ntnvram.dat offset " << i;

    // The dial-in record: its scrambled fields share one keystream per
    // position, so the all-zero server address and machine id show it.
    const std::vector<uint8_t> dial = ReadFile(Path("/var/orvel/rallyvanta/dialinfo.dat"));
    ASSERT_EQ(dial.size(), 432u);
    // Scrambling is an XOR, and zero XOR key is the key itself, so this field of zeros reveals the
    // keystream that the checks below use.
    std::vector<uint8_t> key(dial.begin() + 134, dial.begin() + 175); // ServerAddress, empty
    for (size_t j = 0; j < key.size(); j++) EXPECT_EQ(key[j], key[j % 10]) << "the keystream repeats every ten bytes";
    auto plain = [&](size_t at, size_t width) {
        std::string s;
        // The keystream restarts at each field: byte 12 of any field uses key[2], wherever the
        // field lies in the record.
        for (size_t j = 0; j < width; j++) s += static_cast<char>(dial[at + j] ^ key[j % 10]);
        return s;
    };
    const std::string blank = std::string(" ") + std::string(40, '\0');
    // The first 11 bytes are stored unscrambled, so they are compared directly.
    EXPECT_EQ(std::string(dial.begin(), dial.begin() + 11), std::string(" ") + std::string(10, '\0'));
    EXPECT_EQ(plain(11, 41), blank);                  // AccessNumber
    EXPECT_EQ(plain(52, 41), blank);                  // UserName
    EXPECT_EQ(plain(93, 41), blank);                  // Password
    EXPECT_EQ(plain(216, 16), std::string(16, '\0')); // MachineId: the empty serial number
    const std::string init = "WJ&II6J7&G2&X5K60=19Y4=96P70=0L48=4";
    // The text is padded with zero bytes to the full width of 100, and the padding is scrambled as
    // well.
    EXPECT_EQ(plain(232, 100), init + std::string(100 - init.size(), '\0'));
    for (size_t i = 175; i < 342; i++) {
        // Skips the machine id and the 100-byte text after it, which were checked above in plain
        // form.
        if ((i >= 216 && i < 332)) continue;
        EXPECT_EQ(dial[i], i == 202 ? 1 : 0) << "dialinfo.dat offset " << i;
    }
    // The filler has no fixed content, so only its range of 0 to 99 can be checked.
    for (size_t i = 342; i < 432; i++) EXPECT_LT(dial[i], 100) << "filler at " << i;

    // The phrase tables were opened in the stored language.
    EXPECT_EQ(KGlob.Phrases.Language, 2u);
}

TEST_F(FactoryResetTest, LayoutMismatchKeepsExactlyTheKeptFields)
{
    // An image of layout 9 full of values: every byte that is not kept
    // must come back as the factory value, every kept byte unchanged.
    std::vector<uint8_t> old(65536, 0);
    uint32_t seed = 12345;
    // Fills up to 54780, the end of the last kept range, with a fixed sequence, so each run tests
    // the same image. Unsigned arithmetic wraps by definition, and bits 16 to 23 are used because
    // the low bits of such a generator repeat quickly.
    for (size_t i = 0; i < 54780; i++) {
        seed = seed * 1103515245u + 12345u;
        old[i] = static_cast<uint8_t>(seed >> 16);
    }
    // With byte 0 as in a factory image and a matching checksum, the layout number is what this
    // image gets wrong, so only the mismatch message may appear below.
    old[0] = 1;
    old[9] = 9;
    // Computed after byte 9 is set, because that byte is part of the sum.
    Put16(old, 65534, Checksum(old));
    WriteFile(Path("/var/config/nvram.dat"), std::string(old.begin(), old.end()));

    CaptureOutput out(1);
    EXPECT_TRUE(RunCoreDataStartup());
    const std::string printed = out.Text();
    EXPECT_NE(printed.find("\n\nNVRAM version mismatch.\n\n"), std::string::npos);
    EXPECT_EQ(printed.find("Two buton"), std::string::npos);
    EXPECT_EQ(KGlob.CalibrateOnStart, 0);

    std::vector<uint8_t> want = ExpectedFactoryFile();
    // Lays the old bytes of the kept ranges over the factory image; one wrongly kept or wrongly
    // lost byte then shows up as a difference.
    for (const auto& range : KeptRanges())
        for (size_t i = range.first; i < range.first + range.second; i++) want[i] = old[i];
    // The kept bytes changed the sum, so the checksum taken over from the factory image no longer
    // fits.
    Put16(want, 65534, Checksum(want));
    const std::vector<uint8_t> nvram = ReadFile(Path("/var/config/nvram.dat"));
    ASSERT_EQ(nvram.size(), 65536u);
    EXPECT_TRUE(nvram == want) << Describe(nvram, want);

    // The old file itself is kept for the operator, readable by root alone,
    // and the place is said.
    const std::string kept = Path("/var/config/nvram.dat.old-layout");
    // The copy must equal the old image in full, including the bytes the reset replaced.
    EXPECT_TRUE(ReadFile(kept) == old);
    struct stat st { };
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(Path("/var/orvel/log")).size(), 0u);
}

TEST_F(FactoryResetTest, CurrentImageIsLeftAlone)
{
    EXPECT_TRUE(RunCoreDataStartup());
    NVRAMData.CoinCreditsCurrent = 77;
    PutNVRAM();
    const std::vector<uint8_t> saved = ReadFile(Path("/var/config/nvram.dat"));
    // The second run finds the current layout, so it reports no re-initialisation and must leave
    // both the credits in memory and the file's bytes as they were.
    EXPECT_FALSE(RunCoreDataStartup());
    EXPECT_EQ(NVRAMData.CoinCreditsCurrent, 77u);
    EXPECT_TRUE(ReadFile(Path("/var/config/nvram.dat")) == saved);
}

TEST_F(FactoryResetTest, PricesAndStatusFollowExceptionsAndEdition)
{
    for (bool dunro : {true, false}) {
        SCOPED_TRACE(dunro ? "Dunro" : "Zolt");
        // The appended edition line overrides the one in FactoryText, which is how the second pass
        // switches edition.
        WriteFactory(FactoryText() + (dunro ? "" : "edition = zolt\n") + "game_exceptions = 5:4 5:9 34:3 101:5\n");
        // Brings game 101 inside the table. It is in no default list, so its status stays 0
        // although an exception names it.
        KGlob.GameCount = 102;
        GMenu games[128] = {};
        // Only the lower nibble holds the price: 0xB0 with the exception 4 becomes 0xB4.
        games[5].Price = 0xB0;
        LoadGameDefaults(games);
        EXPECT_EQ(games[0].Status, 3);
        EXPECT_EQ(games[0].Price, 2);
        EXPECT_EQ(games[5].Price, 0xB4); // only the first entry; upper nibble kept
        EXPECT_EQ(games[5].Status, 3);
        EXPECT_EQ(games[101].Status, 0);
        // These games are offered in the Dunro edition only. In the other one both status and
        // price are 0, and even the exception for game 34 has no effect.
        for (int g : {34, 36, 68, 82, 84, 85, 93}) {
            EXPECT_EQ(games[g].Status, dunro ? 3 : 0) << g;
            EXPECT_EQ(games[g].Price, dunro ? (g == 34 ? 3 : 2) : 0) << g;
        }
    }
}

TEST_F(FactoryResetTest, ContinueCostAndOptionDefaults)
{
    // Values outside 1 to 4 are stored as 1, shown here by 0, 5 and 7; 1, 3 and 4 are taken as
    // configured.
    const struct {
        int configured, stored;
    } cases[] = {{7, 1}, {3, 3}, {0, 1}, {4, 4}, {1, 1}, {5, 1}};
    for (const auto& c : cases) {
        WriteFactory(FactoryText() + "continue_cost = " + std::to_string(c.configured) + "\n");
        uint8_t options[88];
        // Prefilled with 9, so a 0 found later was written by the call and is not left over.
        memset(options, 9, sizeof options);
        SetupOptionDefaults(options);
        EXPECT_EQ(NVRAMData.ContinueCost, c.stored) << c.configured;
        EXPECT_EQ(options[49], 0);
        EXPECT_EQ(options[1], 1);
        EXPECT_EQ(options[2], 0);
    }
}

TEST_F(FactoryResetTest, ClearingHighScoresTouchesOnlyTheChosenTables)
{
    // Every table is filled with old values first, so that both clearing too little and clearing
    // too much are noticed.
    KGlob.GameCount = 40;
    for (int g = 0; g < 40; g++)
        for (int e = 0; e < 10; e++) {
            strcpy(NVRAMData.HiScores[g][e].Name, "OLD");
            NVRAMData.HiScores[g][e].Score = 5;
            NVRAMData.HiScores[g][e].Date = 6;
            NVRAMData.HiScores[g][e].LangIndex = 3;
        }
    for (int c = 0; c < 7; c++)
        for (int e = 0; e < 10; e++) {
            NVRAMData.CatHiScores3[c][e].Score = 5;
            NVRAMData.CatHiScores33[c][e].Score = 5;
        }
    NVRAMData.HiScoreMark = 9;
    unsigned char games[MAX_GAMES] = {};
    games[3] = 1;
    // Flags game 3 and names category 2: of the category tables only CatHiScores3[2] may be
    // cleared, and HiScoreMark stays 9.
    ClearHighScores(games, 2);
    for (int e = 0; e < 10; e++) {
        EXPECT_STREQ(NVRAMData.HiScores[3][e].Name, "QUORVATIX");
        EXPECT_EQ(NVRAMData.HiScores[3][e].Score, 0u);
        EXPECT_EQ(NVRAMData.HiScores[3][e].Date, 0);
        EXPECT_EQ(NVRAMData.HiScores[3][e].LangIndex, 3); // left as it was
        EXPECT_STREQ(NVRAMData.HiScores[4][e].Name, "OLD");
        for (int c = 0; c < 7; c++) {
            EXPECT_EQ(NVRAMData.CatHiScores3[c][e].Score, c == 2 ? 0u : 5u);
            EXPECT_EQ(NVRAMData.CatHiScores33[c][e].Score, 5u);
        }
    }
    EXPECT_EQ(NVRAMData.HiScoreMark, 9);
    games[28] = 1;
    games[33] = 1;
    // Now games 28 and 33 are flagged as well and 255 is passed in place of a category. All seven
    // CatHiScores33 tables and HiScoreMark, untouched by the first call, must be cleared.
    ClearHighScores(games, 255);
    EXPECT_EQ(NVRAMData.HiScoreMark, 0);
    for (int c = 0; c < 7; c++) EXPECT_EQ(NVRAMData.CatHiScores33[c][0].Score, 0u);
    EXPECT_STREQ(NVRAMData.HiScores[28][0].Name, "QUORVATIX");
}

TEST_F(FactoryResetTest, CoinDescriptionsBecomeFormatsAndValueCodes)
{
    // A description splits into a format, with %d where the number stood, and a value code.
    // "2.50EUR" becomes 250 + 9 = 259, "1x2" becomes 12 + 9 = 21, a text without digits gives 0,
    // and a number too large stops at 0xFFFF. The pound literal is split in two because the hex
    // escape would otherwise take in the 2.
    const struct {
        const char* description;
        const char* format;
        uint16_t code;
    } cases[] = {
        {"25\xA2", "%d\xA2", 34}, // 25 whole units of the cent format
        {"$1.00", "$%d", 10},     // one dollar
        {"$1", "$%d", 10},
        {"$0.50", "$%d", 5}, // five tenths
        {"\xA3"
         "2",
            "\xA3%d", 11},
        {"DM", "DM", 0},
        {"", "", 0},
        {"2.50EUR", "%dEUR", 259}, // finer than tenths: its digits as units
        {"1x2", "%dx", 21},        // digits on both sides are one number
        {"99999999", "%d", 0xFFFF},
    };
    for (const auto& c : cases) {
        char format[8];
        // Starts at 1, so the 0 expected for "DM" and for the empty text proves that the code was
        // written.
        uint16_t code = 1;
        CaptureOutput err(2);
        CoinDescriptionToValue(c.description, format, &code);
        EXPECT_STREQ(format, c.format) << c.description;
        EXPECT_EQ(code, c.code) << c.description;
    }
}

TEST_F(FactoryResetTest, BadFactoryValuesAreReportedAndDefaulted)
{
    CaptureOutput err(2);
    // Each line breaks a different rule, and "mystery" is an unknown key; "6:off" is the one valid
    // exception among the three.
    WriteFactory("edition = purple\nquickmenu_code = 2791\ndefault_price = 16\ncoin0 = 1 2\n"
                 "game_exceptions = 5:x 200:1 6:off\ndefault_language = 30\noptions = 1 2 1\nmystery = 1\n"
                 "maker_web_address = www.a b.example\n");
    const std::string text = err.Text();
    const FactoryConfig& f = TheFactoryConfig();
    // Bad values do not make the file unavailable; each falls back to its own default.
    EXPECT_TRUE(f.Available());
    EXPECT_TRUE(f.Dunro);
    EXPECT_EQ(f.QuickMenuCode, 2651u); // a 7 or 9 is no keypad digit
    EXPECT_EQ(f.DefaultPrice, 1);
    EXPECT_EQ(f.DefaultLanguageIndex, 0);
    // The two bad exceptions are skipped without leaving holes, so game 6 becomes the first entry.
    EXPECT_EQ(f.ExceptionCount, 1);
    EXPECT_EQ(f.Exceptions[0].Game, 6);
    EXPECT_EQ(f.Exceptions[0].Disabled, 1);
    EXPECT_EQ(f.OptionDefaults[0], 1);
    // The refused 2 counts as 0 but keeps its place, so the following 1 still belongs to option 2.
    EXPECT_EQ(f.OptionDefaults[1], 0);
    EXPECT_EQ(f.OptionDefaults[2], 1);
    // The coin line has too few fields, so the channel keeps its built-in description.
    EXPECT_STREQ(f.Channels[0].Description, "25\xA2");
    EXPECT_STREQ(f.MakerWebAddress, "www.quorvatix.example");
    for (const char* key : {"edition", "quickmenu_code", "default_price", "coin0", "a game exception",
             "default_language", "an option default", "mystery", "maker_web_address"})
        EXPECT_NE(text.find(key), std::string::npos) << key;

    char name[8];
    int coins = -1;
    // Gives -1 while a factory.cfg is loaded and 0 further down once it is gone. Outputs that are
    // not wanted may be null, and coins starts at -1 so that the 1 is known to be written.
    EXPECT_EQ(f.GetChannelDefaults(0, name, &coins, nullptr, nullptr), -1);
    EXPECT_EQ(coins, 1);
    EXPECT_EQ(f.GetLockoutValue(), 40);

    remove(Path("/usr/local/share/orvel/config/factory.cfg").c_str());
    // The removal shows only after a reload. The lockout value then turns to -1, while the quick
    // menu code still has its default.
    ReloadFactoryConfig();
    EXPECT_FALSE(TheFactoryConfig().Available());
    EXPECT_EQ(TheFactoryConfig().GetChannelDefaults(0, name, &coins, nullptr, nullptr), 0);
    EXPECT_EQ(TheFactoryConfig().GetLockoutValue(), -1);
    EXPECT_EQ(FactoryQuickMenuCode(), 2651u);
}

// The maker information pop-up shows the installation's address; one that
// would not fit its line, or holds a blank or a control character, is refused.
TEST_F(FactoryResetTest, MakerWebAddressIsTheInstallationsWhenItFits)
{
    // A null in shown means the value itself is expected. 63 characters still fit and 64 do not,
    // which pins the limit from both sides.
    const struct {
        std::string value;
        const char* shown;
    } cases[] = {
        {"www.example.org/news", "www.example.org/news"},
        {std::string(63, 'w'), nullptr},
        {std::string(64, 'w'), "www.quorvatix.example"},
        {"www.example\x01.org", "www.quorvatix.example"},
    };
    for (const auto& c : cases) {
        CaptureOutput err(2);
        WriteFactory("maker_web_address = " + c.value + "\n");
        EXPECT_STREQ(TheFactoryConfig().MakerWebAddress, c.shown ? c.shown : c.value.c_str()) << c.value;
    }
}

} // namespace
