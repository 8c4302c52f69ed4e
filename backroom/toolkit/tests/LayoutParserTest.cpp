// The layout file format: tokens, comments, values, limits, and the checks
// that layoutcheck and AppendLayout report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutParser.h"

namespace {

// Parses a text and, if it is usable, checks the entries too; an unusable one, such as a text over
// the size limit, skips the check. Both steps receive the same problem list. The two out pointers
// may be null when a test does not need them.
std::vector<LayoutEntry> Parse(
    const std::string& text, std::vector<LayoutProblem>* problems = nullptr, bool* ok = nullptr)
{
    std::vector<LayoutEntry> entries;
    std::vector<LayoutProblem> found;
    const bool usable = ParseLayoutData(text.data(), text.size(), entries, found);
    if (usable) CheckLayoutEntries(entries, found);
    if (problems) *problems = found;
    if (ok) *ok = usable;
    return entries;
}

// The problems as "line: reason" texts.
std::vector<std::string> Problems(const std::string& text)
{
    // Formats both kinds of problem alike, for example "9: duplicate control id 3", so a test can
    // compare whole lists of strings.
    std::vector<LayoutProblem> found;
    Parse(text, &found);
    std::vector<std::string> out;
    for (const LayoutProblem& p : found) out.push_back(std::to_string(p.line) + ": " + p.reason);
    return out;
}

TEST(LayoutParser, EntriesCollectTheirParametersInAnyCase)
{
    auto e = Parse("image: \"ctrlid=5\" \"File=a.pcx\"\n"
                   "  TEXT:\n \"TEXT=Hello|`you`\\nthere\" \"text=last|wins\"\n"
                   "GROUP(togglegroup): \"MODE=1\" \"REFA=5\"\n");
    ASSERT_EQ(3u, e.size());
    EXPECT_EQ(LIT_IMAGE, e[0].type);
    EXPECT_FALSE(e[0].group);
    EXPECT_EQ(5, e[0].params->Number(LP_CTRLID));
    EXPECT_STREQ("a.pcx", e[0].params->Get(LP_FILE));
    EXPECT_EQ(LIT_TEXT, e[1].type);
    // TEXT was given twice and the later value replaced the first. The bar in it is read as a
    // space.
    EXPECT_STREQ("last wins", e[1].params->Get(LP_TEXT));
    // Lines count from 1, and an entry has the line of its keyword even when its parameters follow
    // on the next one.
    EXPECT_EQ(2, e[1].line);
    EXPECT_TRUE(e[2].group);
    EXPECT_EQ(LGT_TOGGLEGROUP, e[2].type);
    EXPECT_EQ(1, e[2].params->Number(LP_MODE));

    // The first TEXT value above was overwritten, so it is parsed alone here: backquotes become
    // double quotes, and the two characters \n become a line feed followed by a backspace
    // character.
    auto quoted = Parse("TEXT: \"TEXT=Hello|`you`\\nthere\"");
    EXPECT_STREQ("Hello \"you\"\n\bthere", quoted[0].params->Get(LP_TEXT));
}

TEST(LayoutParser, CommentsHideLinesButAStarInsideAValueStays)
{
    // A star at the start hides the whole first line, and one between tokens hides the rest of its
    // line, so neither image is created. Inside the quotes of 5*5 it is an ordinary character.
    auto e = Parse("* IMAGE: \"CTRLID=1\"\nTEXT: \"CTRLID=2\" \"TEXT=5*5\" *IMAGE: \"CTRLID=3\"\n");
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(2, e[0].params->Number(LP_CTRLID));
    EXPECT_STREQ("5*5", e[0].params->Get(LP_TEXT));
}

TEST(LayoutParser, NumbersReadAsDecimalPrefixes)
{
    // Reading stops at the first character that does not fit: "+3x" gives 3, and "0x10" gives 0
    // because only the leading zero is decimal. Numbers too large for an int stop at its limits.
    // The lowest int is written as a subtraction because 2147483648 itself does not fit in an int.
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"12", 12}, {"-7", -7}, {"  +3x", 3}, {"abc", 0}, {"0x10", 0}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(c.value, LayoutNumber(c.text)) << c.text;
}

TEST(LayoutParser, ValuesKeepAtMost511Characters)
{
    std::vector<LayoutProblem> problems;
    auto e = Parse("TEXT: \"CTRLID=1\" \"TEXT=" + std::string(2000, 'a') + "\"", &problems);
    // The long value is shortened and kept, not dropped, and the cut is the only problem reported.
    EXPECT_EQ(511u, std::string(e[0].params->Get(LP_TEXT)).size());
    ASSERT_EQ(1u, problems.size());
    EXPECT_NE(std::string::npos, problems[0].reason.find("cut to 511"));
}

TEST(LayoutParser, FileSizeLimitIsExactly65536Bytes)
{
    std::string text = "TIMER: \"CTRLID=1\" \"VALUE=5\"\n";
    // Padding with spaces brings the text to exactly LAYOUT_MAX_FILE bytes without adding a token.
    // That size still parses; one more space makes the whole text unusable, and no entry comes
    // back.
    text.resize(LAYOUT_MAX_FILE, ' ');
    bool ok = false;
    EXPECT_EQ(1u, Parse(text, nullptr, &ok).size());
    EXPECT_TRUE(ok);
    text += ' ';
    EXPECT_TRUE(Parse(text, nullptr, &ok).empty());
    EXPECT_FALSE(ok);
}

// A layout file is the machine's own: a stray NUL only separates tokens
// and an unfinished last token is dropped, so the screen keeps every control
// the file does describe.
TEST(LayoutParser, ANulSeparatesTokensAndAnUnfinishedLastTokenIsDropped)
{
    // The lengths are given explicitly because a string built from a bare literal would end at its
    // first NUL. In the third case the NUL falls inside a quoted value: both halves are dropped as
    // broken tokens, so TEXT reads as empty while control 2 remains.
    struct Case {
        std::string text;
        std::vector<std::pair<int, std::string>> entries; // type, TEXT or FILE value
        std::vector<int> ids;
    } cases[] = {
        {std::string("IMAGE: \"CTRLID=1\"\0\x01\x02", 20), {{LIT_IMAGE, ""}}, {1}},
        {std::string("IMAGE:\0\"CTRLID=4\"\0TEXT:\0\"TEXT=hi\"", 33), {{LIT_IMAGE, ""}, {LIT_TEXT, "hi"}}, {4, 0}},
        {std::string("TEXT: \"CTRLID=2\" \"TEXT=ab\0cd\"", 29), {{LIT_TEXT, ""}}, {2}},
        {"IMAGE: \"CTRLID=1\"\nTEXT: \"TEXT=cut", {{LIT_IMAGE, ""}, {LIT_TEXT, ""}}, {1, 0}},
        {"IMAGE: \"CTRLID=1\" \"FILE=a.pcx", {{LIT_IMAGE, ""}}, {1}},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto e = Parse(c.text, nullptr, &ok);
        EXPECT_TRUE(ok) << c.text.size();
        ASSERT_EQ(c.entries.size(), e.size()) << c.text.size();
        for (size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(c.entries[i].first, e[i].type) << i;
            // Text entries are compared by TEXT and the others by FILE. A parameter that was not
            // given reads as an empty string, and a missing CTRLID as 0, which the tables above
            // rely on.
            const int slot = e[i].type == LIT_TEXT ? LP_TEXT : LP_FILE;
            EXPECT_EQ(c.entries[i].second, e[i].params->Get(slot)) << i;
            EXPECT_EQ(c.ids[i], e[i].params->Number(LP_CTRLID)) << i;
        }
    }
    // The dropped token is still reported to the layout's author.
    std::vector<LayoutProblem> problems;
    Parse("IMAGE: \"CTRLID=1\" \"FILE=a.pcx", &problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(std::string::npos, problems[0].reason.find("unfinished")) << problems[0].reason;
}

TEST(LayoutParser, GroupTokensNeedTheirShape)
{
    EXPECT_TRUE(LayoutParser::IsGroupToken("group(ctrlgroup):"));
    EXPECT_TRUE(LayoutParser::IsGroupToken("GROUP(ABC):"));
    // The brackets need a name of some length: GROUP(A): is too short, while GROUP(ABC): with 11
    // characters passes. The two that follow fail on the word before the bracket and on the
    // missing closing bracket.
    EXPECT_FALSE(LayoutParser::IsGroupToken("GROUP(A):")); // 9 characters
    EXPECT_FALSE(LayoutParser::IsGroupToken("GROUPS(ABC):"));
    EXPECT_FALSE(LayoutParser::IsGroupToken("GROUP(ABC:"));
    // A parameter needs both quotes and an equals sign, but its value may be empty.
    EXPECT_TRUE(LayoutParser::IsParameterToken("\"A=\""));
    EXPECT_FALSE(LayoutParser::IsParameterToken("\"A\""));
    EXPECT_FALSE(LayoutParser::IsParameterToken("A=B"));
}

TEST(LayoutCheck, ReportsEveryKindOfFaultWithItsLine)
{
    // The literals join into one text with one layout line each, so the number at the end of a row
    // is the line the report must name.
    const std::string text
        = "IMAGE: \"CTRLID=1\"\n"                                     // 1
          "POPBUTTON: \"CTRLID=2\" \"REFA=1\" \"REFB=3\"\n"           // 2 forward reference to 3
          "IMAGE: \"CTRLID=3\"\n"                                     // 3
          "TEXTBOX: \"CTRLID=4\" \"REFA=99\"\n"                       // 4 names nothing
          "IMAGEREF: \"CTRLID=5\" \"REFA=6\"\n"                       // 5 forward
          "ACTIVEAREA: \"CTRLID=6\"\n"                                // 6
          "TEXTBOX: \"CTRLID=7\" \"REFA=6\"\n"                        // 7 wrong kind
          "TIMER: \"CTRLID=0\"\n"                                     // 8 id 0
          "TIMER: \"CTRLID=3\"\n"                                     // 9 duplicate
          "BUTTON: \"CTRLID=10\"\n"                                   // 10 unknown keyword
          "IMAGE: \"CTRLID=11\" \"COLOUR=5\" stray\n"                 // 11 unknown tag, dropped token
          "TOGGLEBUTTON: \"CTRLID=12\" \"REFA=1\" \"REFB=3\"\n"       // 12
          "GROUP(TOGGLEGROUP): \"CTRLID=1\" \"REFA=12\"\n"            // 13
          "GROUP(TOGGLEGROUP): \"CTRLID=2\" \"REFA=12\" \"REFB=6\"\n" // 14 takes over 12; 6 not a toggle
          "GROUP(CTRLGROUP): \"CTRLID=2\" \"REFA=12\"\n"              // 15 duplicate group, takes over
          "SPINNER: \"CTRLID=16\" \"REFA=1\"\n";                      // 16 wrong display, no areas
    // The whole list is compared, so the order matters as well: the dropped token, the unknown
    // keyword and the unknown parameter come before the reference and id faults. Control 12 is
    // claimed by three groups in turn, and each takeover names only the group that held it last:
    // 14 takes it from 13, then 15 from 14.
    const std::vector<std::string> expected = {
        "11: dropped token 'stray': neither a control keyword nor a \"TAG=value\" parameter",
        "10: unknown keyword 'BUTTON:'",
        "11: unknown parameter 'COLOUR'",
        "2: REFB=3 refers forward to line 3: references name earlier controls",
        "4: REFA=99 names no control",
        "5: REFA=6 refers forward to line 6: references name earlier controls",
        "7: REFA=6 is ACTIVEAREA, not an IMAGE",
        "8: TIMER: 0: control id 0 sends no commands and cannot be looked up",
        "9: duplicate control id 3",
        "14: toggle group on line 14 takes over the routing of control 12 from toggle group on line 13",
        "14: REFB=6 is ACTIVEAREA, not a TOGGLEBUTTON",
        "15: duplicate group id 2 (first on line 14)",
        "15: control group on line 15 takes over the routing of control 12 from toggle group on line 14",
        "16: REFA=1 is IMAGE, not a TEXTBOX",
        "16: SPINNER needs REFB or REFC (an ACTIVEAREA)",
    };
    // Group ids are counted apart from control ids: group 1 and image 1 share a number without a
    // report. Among themselves groups share one range, so a control group repeating a toggle
    // group's id 2 is a duplicate.
    EXPECT_EQ(expected, Problems(text));
}

TEST(LayoutCheck, ACleanLayoutHasNoProblems)
{
    // Some uses that may look doubtful are allowed: a pop button serves as the spinner's second
    // area, one picture fills both button references, and a group has the same id as an image.
    EXPECT_TRUE(Problems("* a spinner with its parts\n"
                         "IMAGE: \"CTRLID=1\" \"FILE=box.pcx\"\n"
                         "TEXTBOX: \"CTRLID=2\" \"REFA=1\"\n"
                         "ACTIVEAREA: \"CTRLID=3\" \"WIDTH=20\" \"HEIGHT=20\"\n"
                         "POPBUTTON: \"CTRLID=4\" \"REFA=1\" \"REFB=1\"\n"
                         "SPINNER: \"CTRLID=5\" \"REFA=2\" \"REFB=3\" \"REFC=4\" \"TEXT=%d\"\n"
                         "GROUP(CTRLGROUP): \"CTRLID=1\" \"REFA=1\"\n")
                    .empty());
}

} // namespace
