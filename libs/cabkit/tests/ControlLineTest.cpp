/*
 * Checks the parser that turns one text line into a CabCommand, and the splitter that cuts a byte
 * stream into such lines. The two are tested apart: ParseCabLine gets whole lines, while
 * CabLineSplitter gets pieces cut at awkward places and only its output strings are compared. A
 * command's kind decides which of its other fields a test looks at.
 */
#include "ControlLine.h"

#include <gtest/gtest.h>
#include <string>

TEST(CabControlLine, ParsesEveryWordAndRejectsBadArguments)
{
    struct Case {
        const char* line;
        CabCommand::Kind kind;
        int a, b;
        const char* text; // checked for Card and Unknown
    };
    // The rows pin the edges of each range: channel 5 passes and 6 fails, input 8 passes and 9
    // fails. The words setup and calibrate are short forms of input 1 and input 2. For card only
    // the first blank is a separator, so a second one stays in the text.
    const Case cases[] = {
        {"coin 0", CabCommand::Coin, 0, 0, nullptr},
        {"coin 5", CabCommand::Coin, 5, 0, nullptr},
        {"  coin\t3  ", CabCommand::Coin, 3, 0, nullptr},
        {"coin 6", CabCommand::Invalid, 0, 0, nullptr},
        {"coin -1", CabCommand::Invalid, 0, 0, nullptr},
        {"coin 1x", CabCommand::Invalid, 0, 0, nullptr},
        {"coin", CabCommand::Invalid, 0, 0, nullptr},
        {"coin 1 2", CabCommand::Invalid, 0, 0, nullptr},
        {"jam 1", CabCommand::Jam, 1, 0, nullptr},
        {"jam 0\r", CabCommand::Jam, 0, 0, nullptr},
        {"jam 256", CabCommand::Invalid, 0, 0, nullptr},
        {"setup 1", CabCommand::Input, 1, 1, nullptr},
        {"setup 0", CabCommand::Input, 1, 0, nullptr},
        {"calibrate 1", CabCommand::Input, 2, 1, nullptr},
        {"calibrate 2", CabCommand::Invalid, 0, 0, nullptr},
        {"input 8 1", CabCommand::Input, 8, 1, nullptr},
        {"input 9 1", CabCommand::Invalid, 0, 0, nullptr},
        {"input 0 1", CabCommand::Invalid, 0, 0, nullptr},
        {"dip 2 0xA5", CabCommand::Dip, 2, 0xA5, nullptr},
        {"dip 1 255", CabCommand::Dip, 1, 255, nullptr},
        {"dip 3 1", CabCommand::Invalid, 0, 0, nullptr},
        {"dip 1 256", CabCommand::Invalid, 0, 0, nullptr},
        {"card %B4111^DOE/J^25?", CabCommand::Card, 0, 0, "%B4111^DOE/J^25?"},
        {"card  two  blanks", CabCommand::Card, 0, 0, " two  blanks"},
        {"card", CabCommand::Invalid, 0, 0, nullptr},
        {"card ", CabCommand::Invalid, 0, 0, nullptr},
        {"cardx 1", CabCommand::Unknown, 0, 0, "cardx"},
        {"bill 20", CabCommand::Unknown, 0, 0, "bill"},
        {"", CabCommand::Invalid, 0, 0, nullptr},
        {"   ", CabCommand::Invalid, 0, 0, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        CabCommand c = ParseCabLine(k.line);
        EXPECT_EQ(c.kind, k.kind);
        // The numbers of a refused line are not part of the contract, so the zeros in those rows
        // are fillers.
        if (k.kind == CabCommand::Invalid) continue;
        EXPECT_EQ(c.a, k.a);
        EXPECT_EQ(c.b, k.b);
        if (k.text) {
            EXPECT_EQ(c.text, k.text);
        }
    }
}

TEST(CabControlLine, CardLongerThanTheReaderHoldsIsRefused)
{
    // The limit counts the text after the separator: 255 characters pass and 256 are refused, not
    // cut short.
    EXPECT_EQ(ParseCabLine("card " + std::string(255, 'x')).kind, CabCommand::Card);
    EXPECT_EQ(ParseCabLine("card " + std::string(256, 'x')).kind, CabCommand::Invalid);
}

TEST(CabControlLine, SplitterJoinsPiecesAndDropsOverlongLinesWhole)
{
    CabLineSplitter s;
    std::vector<std::string> lines;
    s.Feed("coi", 3, lines);
    EXPECT_TRUE(lines.empty());
    // The 12 bytes finish the held "coi", carry one whole line and leave "se" waiting for the next
    // piece.
    s.Feed("n 1\njam 1\nse", 12, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "coin 1");
    EXPECT_EQ(lines[1], "jam 1");

    // An overlong line must not leave a tail that parses as a command.
    std::string longLine = std::string(CabLineSplitter::LINE_MAX + 10, 'a') + " coin 2\n";
    lines.clear();
    // This completes the "se" held since the earlier feed; clearing the output vector does not
    // touch what the splitter holds.
    s.Feed("tup 1\n", 6, lines);
    s.Feed(longLine.data(), longLine.size(), lines);
    s.Feed("coin 3\n", 7, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "setup 1");
    EXPECT_EQ(lines[1], "coin 3");
    // One overlong line counts once, whatever its length.
    EXPECT_EQ(s.Overlong, 1);
}
