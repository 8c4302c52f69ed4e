// The markup the text engine understands, and its conversion from plain
// text.
//
// Understood: <b>, </b>, <i>, </i>, <span foreground="#rrggbb"> (also
// "#rgb", single quotes, and the names color/fgcolor), </span>, <br> and
// <br/>, character references (&amp; &lt; &gt; &quot; &apos; &#N; &#xH;) and
// the line break character. Anything else - an unknown or unfinished tag, a
// stray '&' or '>', a closing tag without its opening one - is shown as the
// text it is; no input makes the parser fail.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace glyphkit {

struct StyledChar {
    char32_t code; // '\n' is a line break
    bool bold;
    bool italic;
    bool coloured; // false: the description's default colour
    uint8_t r, g, b;
};

// Text (UTF-8) to the characters to draw; with markup false every character
// is drawn as it stands, only line breaks keep their meaning.
std::vector<StyledChar> ParseMarkup(const char* text, bool markup);

// Plain text that may hold bold, italic, colour-span and line-break tags to
// markup that shows it as written: those tags and well-formed character
// references pass, every other '<', '>' and '&' is escaped.
std::string ConvertTextToMarkup(const char* text);

} // namespace glyphkit
