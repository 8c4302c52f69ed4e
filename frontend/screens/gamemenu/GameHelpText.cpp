/*
 * Turns a game's help file into text a panel can draw. The reader cuts the file into short pieces,
 * each with the room to leave below it; the markup function turns one piece into escaped bold
 * text, and the breaker fits a piece to a window through the caller's width test. The functions
 * keep no state of their own. The conversions go through the global text engine and fall back to
 * the text as given when there is no engine.
 */
#include "GameHelpText.h"

#include <cstring>

#include "TextBitmaps.h"
#include "TextSystem.h"
#include "kglob.h"

std::string Utf8Of(const char* text, unsigned long language, size_t limit)
{
    const char* utf8 = textSystem ? textSystem->OrvelStringToUTF8(text, static_cast<unsigned int>(language)) : text;
    std::string s = utf8 ? utf8 : "";
    if (s.size() > limit) s.resize(limit);
    return s;
}

std::vector<HelpTextPiece> ReadHelpPieces(FILE* f, const std::string& hint, bool* cut)
{
    std::vector<HelpTextPiece> pieces;
    *cut = false;
    // Pieces past HELP_MAX_PIECES are dropped while reading goes on; *cut reports the byte limit
    // alone.
    auto add = [&pieces](const char* text, int advance, bool continues = false) {
        if (pieces.size() < static_cast<size_t>(HELP_MAX_PIECES)) pieces.push_back({text, advance, continues});
    };
    char line[HELP_LINE_ROOM];
    bool started = false;
    long read = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == 0) break;
        read += static_cast<long>(std::strlen(line));
        // The count includes line endings. The line that passes the limit is dropped whole, so no
        // half line is shown.
        if (read > HELP_MAX_BYTES) {
            *cut = true;
            break;
        }
        if (!started && std::strlen(line) <= 1) continue;
        started = true;
        size_t n = std::strlen(line);
        // Three tests cover a lone CR at the end of the file, LF, and CR LF, where the CR shows up
        // once the LF is gone.
        if (n && line[n - 1] == '\r') line[--n] = 0;
        if (n && line[n - 1] == '\n') line[--n] = 0;
        if (n && line[n - 1] == '\r') line[--n] = 0;

        if (line[0] == '*') {
            add(hint.c_str(), 16);
            continue;
        }
        if (n <= static_cast<size_t>(HELP_LINE_LIMIT)) {
            add(line, n == 0 ? 8 : 16);
            continue;
        }
        // Longer lines break at the last space before the limit; the next
        // piece keeps that space. A line without one is cut at the limit.
        const char* rest = line;
        bool first = true;
        while (std::strlen(rest) > static_cast<size_t>(HELP_LINE_LIMIT)) {
            // The search stops at 1, not 0: a later piece starts with its blank, and cutting there
            // would take nothing and loop for ever. A line of 200 letters gives 80, 80 and 40.
            int cutAt = HELP_LINE_LIMIT;
            while (cutAt >= 1 && rest[cutAt] != ' ') --cutAt;
            char piece[HELP_LINE_LIMIT + 1];
            if (cutAt >= 1) {
                std::memcpy(piece, rest, static_cast<size_t>(cutAt));
                piece[cutAt] = 0;
                rest += cutAt;
            } else {
                std::memcpy(piece, rest, HELP_LINE_LIMIT);
                piece[HELP_LINE_LIMIT] = 0;
                rest += HELP_LINE_LIMIT;
            }
            // A first piece that starts with a blank is the line's own indent, not a continuation.
            add(piece, 16, !first && piece[0] == ' ');
            first = false;
        }
        add(rest, 16, rest[0] == ' ');
    }
    return pieces;
}

std::string HelpPieceMarkup(const char* piece, unsigned long language)
{
    std::string bold = "<b>" + EscapeMarkup(Utf8Of(piece, language, HELP_LINE_ROOM - 1).c_str());
    // Trimmed to 2043 bytes so that the four of the closing tag still fit in 2047.
    if (bold.size() > HELP_LINE_ROOM - 1 - 4) bold.resize(HELP_LINE_ROOM - 1 - 4);
    bold += "</b>";
    const char* markup = textSystem ? textSystem->ConvertToMarkup(bold.c_str()) : nullptr;
    return markup ? markup : bold;
}

// With room for five characters, "aa bb cc" gives "aa bb" and "cc". A piece of nothing but blanks
// that is too wide gives no line at all.
std::vector<std::string> BreakToWidth(const std::string& piece, const std::function<bool(const std::string&)>& tooWide)
{
    if (!tooWide(piece)) return {piece};
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < piece.size()) {
        // The next word with the blanks before it.
        size_t end = piece.find_first_not_of(' ', at);
        if (end == std::string::npos) break;
        end = piece.find(' ', end);
        if (end == std::string::npos) end = piece.size();
        const std::string word = piece.substr(at, end - at);
        at = end;
        if (line.empty()) {
            line = lines.empty() ? word : word.substr(word.find_first_not_of(' '));
        } else if (tooWide(line + word)) {
            lines.push_back(line);
            line = word.substr(word.find_first_not_of(' '));
        } else {
            line += word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
