// A game's help text as the information panel shows it: read up to
// HELP_MAX_BYTES, blank lines before the text skipped, a line starting with
// '*' shown as the translated "HINT:", lines longer than HELP_LINE_LIMIT
// broken at the last blank before the limit (cut at the limit when there is
// none), and at most HELP_MAX_PIECES pieces. Whatever the file holds is
// drawn as text: the markup of a piece escapes every character.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

constexpr int HELP_LINE_LIMIT = 80;
constexpr int HELP_LINE_ROOM = 2048;
// A help text is a page of a pop-up; anything much larger is not a help
// text, and reading it whole would only cost memory and time.
constexpr long HELP_MAX_BYTES = 16 * 1024;
constexpr int HELP_MAX_PIECES = 200;

struct HelpTextPiece {
    std::string text;
    int advance; // the room below it: 8 for an empty line, else 16
    // The rest of the line before it, broken off at a blank: a window that
    // breaks lines to its own width joins the two again.
    bool continues = false;
};

// 8-bit text of a language to UTF-8 (through the text engine), cut to
// `limit` bytes.
std::string Utf8Of(const char* text, unsigned long language, size_t limit);
// The pieces of the file; *cut is set when the file went on past the limit.
std::vector<HelpTextPiece> ReadHelpPieces(FILE* file, const std::string& hint, bool* cut);
// The bold markup a piece is rendered from, for text of that language.
std::string HelpPieceMarkup(const char* piece, unsigned long language);

// A piece broken between words into lines no wider than a pop-up's window:
// `tooWide` tells whether a text would stand wider than a line. The blank a
// line is broken at is dropped; a word wider than a line stands alone on its
// line (the text engine then draws it smaller). A piece that fits is kept
// whole, its leading blank with it.
std::vector<std::string> BreakToWidth(const std::string& piece, const std::function<bool(const std::string&)>& tooWide);
