// The tournament screens' texts and paging decisions, without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "RalvoText.h"

namespace {

// Totals are stored in fifths of a point, so 1234567 / 5 gives 246,913.40. A whole result loses
// its decimals (10 gives "2"), any other gets two, and separators stand in the whole part only.
TEST(RalvoText, RankingScoresAreFifthsWithSeparators)
{
    const struct {
        uint32_t total;
        const char* shown;
    } cases[] = {{1234567, "246,913.40"}, {10, "2"}, {1, "0.20"}, {4, "0.80"}, {0, "0"}, {5000003, "1,000,000.60"}};
    for (const auto& c : cases) {
        char text[32];
        RankScoreText(text, sizeof text, c.total);
        EXPECT_STREQ(text, c.shown) << c.total;
    }
}

TEST(RalvoText, TournamentScoreIsTheFifthOfTheBestFive)
{
    char text[32];
    // The caller passes the sum of the five scores, and the text function divides: 51 / 5 = 10.20,
    // and 5000 / 5 = 1,000 without decimals.
    AverageScoreText(text, sizeof text, 10 + 10 + 10 + 10 + 11);
    EXPECT_STREQ(text, "10.20");
    AverageScoreText(text, sizeof text, 5000);
    EXPECT_STREQ(text, "1,000");
}

// Each column of the table is one group's own list, highest first. The result is the row entered,
// or NT_NO_NEW_SCORE when the score does not beat the fifth row.
TEST(RalvoText, BestScoreEntryKeepsEqualScoresAboveAndDropsTheFifth)
{
    uint32_t rows[5][NT_GROUPS] = {{50, 0, 0}, {40, 0, 0}, {30, 0, 0}, {20, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(EnterBestScore(rows, 0, 10), NT_NO_NEW_SCORE) << "equal to the fifth enters nothing";
    // The new 30 goes under the old one into row 3, the 20 moves down to row 4 and the 10 falls
    // out.
    EXPECT_EQ(EnterBestScore(rows, 0, 30), 3) << "an equal score stays above the new one";
    EXPECT_EQ(rows[2][0], 30u);
    EXPECT_EQ(rows[3][0], 30u);
    EXPECT_EQ(rows[4][0], 20u);
    EXPECT_EQ(EnterBestScore(rows, 0, 99), 0);
    const uint32_t expect[5] = {99, 50, 40, 30, 30};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(rows[k][0], expect[k]) << k;
    // Column 1 is still all zeros despite the entries in column 0. A zero only equals its fifth
    // row and is refused, while 1 beats the top row.
    EXPECT_EQ(EnterBestScore(rows, 1, 0), NT_NO_NEW_SCORE);
    EXPECT_EQ(EnterBestScore(rows, 1, 1), 0);
}

TEST(RalvoText, RankLineHasHandleScoreAndPlaceInTheirColumns)
{
    NT_RANKINGRECORD rec{};
    std::memcpy(rec.handle, "ACE", 3);
    std::memcpy(rec.city, "Springfield     ", 16); // fills its field, blanks at the end, no NUL
    std::memcpy(rec.state, "IL", 2);
    std::snprintf(rec.location, sizeof rec.location, "Joe's <Bar>");
    char place[64];
    // The first flag picks the location instead of city and state. The city's trailing blanks must
    // go before the comma is added.
    RankPlaceText(place, sizeof place, rec, false, false);
    EXPECT_STREQ(place, "Springfield, IL");
    RankPlaceText(place, sizeof place, rec, true, false);
    EXPECT_STREQ(place, "Joe's <Bar>");
    char line[80];
    RankLineText(line, sizeof line, rec, 7, "246,913.40", "Springfield, IL");
    // Rank in 3, two blanks, the handle in 10, two blanks, the score
    // right-aligned in 13, two blanks, the place.
    EXPECT_STREQ(line, "  7  ACE            246,913.40  Springfield, IL");

    // A blank first letter is enough to count as no state, even with an X behind it; the comma
    // goes too.
    std::memcpy(rec.state, " X", 2);
    RankPlaceText(place, sizeof place, rec, false, true);
    EXPECT_STREQ(place, "Springfield") << "the winners pictures take a blank state as none";
}

TEST(RalvoText, LastUpdateSwapsDayAndMonthOutsideEnglish)
{
    // The text is in local time, so the zone is fixed and reread by tzset; otherwise the expected
    // hour would depend on the host.
    setenv("TZ", "UTC", 1);
    tzset();
    const long when = 1078650300; // 2004-03-07 09:05 UTC
    char text[64];
    LastUpdateText(text, sizeof text, when, true);
    EXPECT_STREQ(text, "9:05   3/7/2004");
    LastUpdateText(text, sizeof text, when, false);
    EXPECT_STREQ(text, "9:05   7/3/2004");
}

TEST(RalvoText, PriceLabelInCreditsOrMoneyAndABadFormatIsNotUsed)
{
    char text[64];
    TournamentPriceLabel(text, sizeof text, 2, true, 0.25f, "$%d");
    EXPECT_STREQ(text, "2CR");
    // The amount is 2 x 0.25 = 0.50, put in as text where the format has its %d.
    TournamentPriceLabel(text, sizeof text, 2, false, 0.25f, "$%d");
    EXPECT_STREQ(text, "$0.50");
    // A format with other directives would read or write through arguments nobody passed, so the
    // bare amount is shown instead.
    TournamentPriceLabel(text, sizeof text, 2, false, 0.25f, "%s%d%n");
    EXPECT_STREQ(text, "0.50");
}

// The last start is count - 4, but not below 0: with 6 entries a start of 3 becomes 2, and with 4
// or none every start becomes 0.
TEST(RalvoText, RankingsListPagesClampToTheLastFour)
{
    const struct {
        int count, start, first;
    } cases[] = {{6, 0, 0}, {6, 1, 1}, {6, 2, 2}, {6, 3, 2}, {6, -1, 0}, {4, 3, 0}, {0, 5, 0}};
    for (const auto& c : cases) EXPECT_EQ(RankingsPageStart(c.count, c.start), c.first) << c.count << " " << c.start;
}

// The first argument is where the shown page ends. Forward starts there and stops at the count, 20
// giving 20 to 23. Backward starts 20 earlier, past the shown page and the one before it: 23 gives
// 3 to 13, and 13 would give -7, so it becomes 0 to 10.
TEST(RalvoText, AnnouncementPagesOfTen)
{
    int first, end;
    ASSERT_TRUE(AnnouncePage(0, 23, 1, &first, &end));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 10);
    ASSERT_TRUE(AnnouncePage(20, 23, 1, &first, &end));
    EXPECT_EQ(end, 23);
    EXPECT_FALSE(AnnouncePage(23, 23, 1, &first, &end));
    ASSERT_TRUE(AnnouncePage(23, 23, -1, &first, &end));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(end, 13);
    ASSERT_TRUE(AnnouncePage(13, 23, -1, &first, &end));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 10);
    EXPECT_FALSE(AnnouncePage(0, 0, 1, &first, &end));
}

TEST(RalvoText, RulesThumbRunsFrom207To417)
{
    EXPECT_EQ(RulesThumbY(0, 13), 207);
    EXPECT_EQ(RulesThumbY(0, 20), 207);
    EXPECT_EQ(RulesThumbY(7, 20), 417);
    EXPECT_EQ(RulesThumbY(3, 20), 297);
}

// Writes the content to a new file and returns its path; the caller removes it. The name is a
// writable array because mkstemp fills in its Xs.
std::string TempFile(const std::string& content)
{
    char name[] = "/tmp/ralvo-text-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        (void)!write(fd, content.data(), content.size());
        close(fd);
    }
    return name;
}

TEST(RalvoText, RulesTextDropsLineEndsEscapesAndStaysWithinItsLimit)
{
    const std::string path = TempFile("One\r\nTwo <b>&\r\n");
    static char text[RULES_TEXT_MAX + 1];
    // Carriage returns go and line feeds stay. The bold tags are added around the escaped text, so
    // they remain markup.
    EXPECT_EQ(ReadRulesText(path.c_str(), text, sizeof text), 2);
    EXPECT_STREQ(text, "<b>One\nTwo &lt;b&gt;&amp;\n</b>");
    std::remove(path.c_str());

    std::string big;
    for (int i = 0; i < 400; ++i) big += "A line of the rules that is long enough to fill\n";
    const std::string bigPath = TempFile(big);
    const int lines = ReadRulesText(bigPath.c_str(), text, sizeof text);
    EXPECT_LE(std::strlen(text), RULES_TEXT_MAX);
    EXPECT_GT(lines, 100);
    // A text cut at the limit must still end in its closing tag, so room for it has to be kept
    // while lines are added.
    EXPECT_STREQ(text + std::strlen(text) - 4, "</b>");
    std::remove(bigPath.c_str());

    // The notice for a missing file counts as one line, so callers always have something to show.
    EXPECT_EQ(ReadRulesText("/nonexistent/rules.txt", text, sizeof text), 1);
    EXPECT_STREQ(text, "<b> -- RULES NOT FOUND --</b>");
}

TEST(RalvoText, HelpTextIsBoundedAndEnded)
{
    const std::string path = TempFile(std::string(9000, 'h'));
    static char text[HELP_TEXT_MAX + 1];
    EXPECT_TRUE(ReadHelpText(path.c_str(), text, sizeof text));
    // A file that is too long is cut to the limit and still counts as read.
    EXPECT_EQ(std::strlen(text), HELP_TEXT_MAX);
    std::remove(path.c_str());
    EXPECT_FALSE(ReadHelpText("/nonexistent/help.txt", text, sizeof text));
    // The buffer held the long help just before, so a failed read has to empty it.
    EXPECT_STREQ(text, "");
}

TEST(RalvoText, DisclaimerLinesKeepTheirLineFeedAndStopAtTheCap)
{
    const std::string longLine(100, 'd');
    const struct {
        std::string file;
        int max;
        std::vector<std::string> lines;
    } cases[] = {{"I agree.\r\nSecond\n", 40, {"I agree.\n", "Second\n"}}, {"no end", 40, {"no end\n"}},
        // A line longer than 78 characters goes on as the next one.
        {longLine + "\n", 40, {std::string(78, 'd') + "\n", std::string(22, 'd') + "\n"}},
        {"a\nb\nc\n", 2, {"a\n", "b\n"}}, {"", 40, {}}};
    for (const auto& c : cases) {
        const std::string path = TempFile(c.file);
        char lines[40][80];
        // The filler marks rows that were not written: after the call, the row behind the last
        // counted one must still begin with x.
        std::memset(lines, 'x', sizeof lines);
        ASSERT_EQ(ReadDisclaimerLines(path.c_str(), lines, c.max), int(c.lines.size())) << c.file;
        // The comparison reads the row up to its NUL, so it also checks that each row is ended: 78
        // characters, a line feed and the NUL fill the 80.
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(c.lines[i], lines[i]) << c.file;
        EXPECT_EQ('x', lines[c.lines.size()][0]) << "a line past the count was written: " << c.file;
        std::remove(path.c_str());
    }
    char lines[1][80];
    EXPECT_EQ(ReadDisclaimerLines("/nonexistent/disclaimer.txt", lines, 1), 1);
    // Unlike lines read from a file, the notice has no line feed.
    EXPECT_STREQ(lines[0], " -- TEXT NOT FOUND --");
}

// Only the last extension of the file name counts, in either case. A dot in a folder name is no
// extension, and a null path gives None.
TEST(RalvoText, ThumbnailDecoderByTheEndingExtension)
{
    const struct {
        const char* path;
        ThumbKind kind;
    } cases[] = {{"/ads/a.jpg", ThumbKind::Jpeg}, {"/ads/A.JPG", ThumbKind::Jpeg}, {"/ads/b.Pcx", ThumbKind::Pcx},
        {"/ads/vbb/vbbscrn00.img", ThumbKind::Img}, {"/ads/photo.gif", ThumbKind::None},
        {"/ads/x.jpg.gif", ThumbKind::None}, {"/ads.jpg/noext", ThumbKind::None}, {nullptr, ThumbKind::None}};
    for (const auto& c : cases) EXPECT_EQ(ThumbnailKind(c.path), c.kind) << (c.path ? c.path : "null");
}

TEST(RalvoText, RecordLanguageOnlyWhenKnown)
{
    // The record's language is a bit number: 1 gives 1 << 1 = 2. A number out of range, such as
    // 200, gives the second argument instead.
    EXPECT_EQ(RecordLanguage(1, 1), 2ul);
    EXPECT_EQ(RecordLanguage(200, 1), 1ul);
    // The ampersands that the escapes bring in must not be escaped again.
    EXPECT_EQ(EscapeMarkup("<HIDDEN> & co"), "&lt;HIDDEN&gt; &amp; co");
}

} // namespace
