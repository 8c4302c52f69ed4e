/*
 * Checks the markup parser, the escaping of plain text, the code page conversion and the UTF-8
 * decoder, mostly through tables of inputs and expected results. Show turns parsed characters back
 * into readable text, so one string comparison covers both the characters and their styles. The
 * expected strings therefore depend on the marker order Show uses.
 */
#include "CodePages.h"
#include "Markup.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace glyphkit;

namespace {

// The parsed text back as UTF-8 with its style written out: bold as *x*,
// italic as /x/, a colour as {rrggbb:x}, one marker per character.
std::string Show(const char* text, bool markup = true)
{
    std::string out;
    for (const StyledChar& c : ParseMarkup(text, markup)) {
        std::string ch;
        AppendUtf8(ch, c.code);
        if (c.coloured) {
            // Six hex digits and the terminating NUL need seven bytes.
            char hex[8];
            snprintf(hex, sizeof hex, "%02x%02x%02x", c.r, c.g, c.b);
            ch = "{" + std::string(hex) + ":" + ch + "}";
        }
        if (c.italic) ch = "/" + ch + "/";
        if (c.bold) ch = "*" + ch + "*";
        out += ch;
    }
    return out;
}

TEST(GlyphMarkup, ParsesTagsReferencesAndBreaks)
{
    // Among the rules held here: tag names ignore case, a three-digit colour doubles each digit
    // (#f00 is ff0000), closing an inner span brings back the outer colour, CR LF counts as one
    // break, and a tab becomes one space.
    struct Case {
        const char* in;
        const char* shown;
    } cases[] = {
        {"ab", "ab"},
        {"<b>a</b>b", "*a*b"},
        {"<i><b>a</b></i>", "*/a/*"},
        {"<B>a</B>", "*a*"},
        {"<span foreground=\"#60C860\">a</span>b", "{60c860:a}b"},
        {"<span foreground='#f00'>a</span>", "{ff0000:a}"},
        {"<span color=\"#0000ff\"><span>a</span></span>", "{0000ff:a}"},
        {"<span foreground=\"#111111\"><span foreground=\"#222222\">a</span>b</span>", "{222222:a}{111111:b}"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#8482;&#x41;", "\u2122A"},
        {"a\nb<br>c<br/>d\r\ne", "a\nb\nc\nd\ne"},
        {"a\tb", "a b"},
        {"\xc3\xa9", "\u00e9"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.in), c.shown) << c.in;
}

TEST(GlyphMarkup, MalformedMarkupIsShownAsText)
{
    // A refused tag or reference must come out character for character. In <<b>> the first bracket
    // is text, the tag after it still turns bold on, and the last bracket is therefore drawn bold.
    struct Case {
        const char* in;
        const char* shown;
    } cases[] = {
        {"<b", "<b"}, {"a < b > c", "a < b > c"}, {"<u>x</u>", "<u>x</u>"},
        {"</b>x", "x"}, // a close without its open is dropped
        {"<span foreground=\"#zzzzzz\">x", "<span foreground=\"#zzzzzz\">x"},
        {"<span foreground=\"#fff>x", "<span foreground=\"#fff>x"}, {"<span foo>x", "<span foo>x"},
        {"<spanx>x", "<spanx>x"}, {"AT&T", "AT&T"},
        {"&#0;&#xD800;&#99999999;&#;&#x;", "&#0;&#xD800;&#99999999;&#;&#x;"}, {"&unknown;", "&unknown;"},
        {"<<b>>", "<*>*"}, {"\xff\xc3", "\u00ff\u00c3"}, // stray bytes show as Latin-1
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.in), c.shown) << c.in;
}

TEST(GlyphMarkup, WithoutMarkupEverythingIsText)
{
    // The tags and the reference stay literal and no style is set, so Show adds no markers.
    EXPECT_EQ(Show("<b>&amp;</b>", false), "<b>&amp;</b>");
    EXPECT_EQ(Show("a\nb", false), "a\nb");
}

TEST(GlyphMarkup, ConvertToMarkupEscapesAllButTheKnownTags)
{
    // An ampersand that begins a reference stays, while a lone one is escaped; without that
    // distinction &amp; would be escaped twice and show its own source.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"<b>bold</b> and <i>it</i>", "<b>bold</b> and <i>it</i>"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
        {"<span foreground=\"#fff538\">Name: </span>Bob", "<span foreground=\"#fff538\">Name: </span>Bob"},
        {"&amp; &#8482;", "&amp; &#8482;"},
        {"<u>x</u>", "&lt;u&gt;x&lt;/u&gt;"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertTextToMarkup(c.in), c.out) << c.in;
    EXPECT_EQ(ConvertTextToMarkup(nullptr), "");
    // Escaped text parses back to exactly what was written.
    EXPECT_EQ(Show(ConvertTextToMarkup("a<b & c>").c_str()), "a<b & c>");
}

TEST(GlyphCodePages, LanguageBitsSelectTheirCodePage)
{
    // The German text is split into two literals because a hex escape takes as many hex digits as
    // follow, so the e would become part of \xdf. Byte 0x81 has no character in code page 1252 and
    // must give U+FFFD.
    struct Case {
        unsigned int language;
        const char* in;
        const char* utf8;
    } cases[] = {
        {1, "Caf\xe9 \x80 \x99", "Caf\u00e9 \u20ac \u2122"}, // 1252
        {2,
            "Stra\xdf"
            "e",
            "Stra\u00dfe"},
        {0x40, "\xc1\xe8\xe1", "\u0391\u03b8\u03b1"},    // 1253 Greek
        {0x400, "\xc8\xe6", "\u010c\u0107"},             // 1250 Croatian
        {0x4000, "\xd5\xfb", "\u0150\u0171"},            // 1250 Hungarian
        {0x8000, "\xd8\xf9", "\u0158\u016f"},            // 1250 Czech
        {0x80000, "\xc0\xff\xa8", "\u0410\u044f\u0401"}, // 1251 Russian
        {0x40000, "\xd0\xdd\xfd", "\u011e\u0130\u0131"}, // 1254 Turkish
        {0x10000, "\xe9", "\u00e9"},                     // others: 1252
        {1, "\x81", "\ufffd"},
        {1, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageToUtf8(c.in, CodePageOfLanguage(c.language)), c.utf8) << std::hex << c.language;
    EXPECT_EQ(CodePageToUtf8(nullptr, 1252), "");
}

TEST(GlyphUtf8, DecoderNeverReadsPastTheEnd)
{
    // The codes show how far each call advanced. ED A0 80 would assemble to the surrogate D800, so
    // it gives three codes, one for each byte, whereas the valid four-byte sequence gives a single
    // one.
    struct Case {
        const char* in;
        std::u32string codes;
    } cases[] = {
        {"a\xe2\x84\xa2", U"a\u2122"},
        {"\xe2\x84", U"\u00e2\u0084"},           // cut short: each byte on its own
        {"\xc0\x80", U"\u00c0\u0080"},           // overlong
        {"\xed\xa0\x80", U"\u00ed\u00a0\u0080"}, // surrogate
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
    };
    for (const Case& c : cases) {
        std::u32string got;
        // DecodeUtf8 moves p itself, and the loop test keeps it from being called at the NUL.
        for (const char* p = c.in; *p;) got += DecodeUtf8(p);
        EXPECT_EQ(got, c.codes) << c.in;
    }
}

} // namespace
