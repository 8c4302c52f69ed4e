/*
 * Turns raw control bytes into board commands in two separate steps. The splitter gathers bytes
 * across Feed calls and appends each finished line to the caller's vector; ParseCabLine then reads
 * one line and keeps no state between calls. Numbers are range-checked during parsing, so a Coin,
 * Input or Dip command carries values within its bounds. A refused line comes back as Invalid with
 * a reason, an unfamiliar first word as Unknown.
 */
#include "ControlLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cabkit.h"

// Whole-token integer in [lo, hi]; base 0 so DIP values may be given in hex.
static bool ParseInt(const std::string& s, long lo, long hi, int& out)
{
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 0);
    // errno catches a value too big for long, *end trailing characters such as the x in 5x; out is
    // left untouched on failure.
    if (errno || *end || v < lo || v > hi) return false;
    out = (int)v;
    return true;
}

static std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') j++;
        // Trailing blanks leave j equal to i, and no empty word is added.
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

static CabCommand Bad(const char* why)
{
    CabCommand c;
    c.kind = CabCommand::Invalid;
    c.text = why;
    return c;
}

CabCommand ParseCabLine(const std::string& raw)
{
    std::string line = raw;
    // Done before the card branch, so the CR of a CR LF ending does not join the track data.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    CabCommand c;

    // The card's track data is taken verbatim after the one blank: track
    // formats use blanks and separators of their own.
    if (line.compare(0, 5, "card ") == 0 || line == "card") {
        c.kind = CabCommand::Card;
        c.text = line.size() > 5 ? line.substr(5) : std::string();
        if (c.text.empty()) return Bad("card swipe without data");
        if (c.text.size() > CAB_SWIPE_MAX) return Bad("card swipe longer than 255 bytes");
        return c;
    }

    std::vector<std::string> w = Words(line);
    if (w.empty()) return Bad("empty line");
    const std::string& word = w[0];
    if (word == "coin") {
        c.kind = CabCommand::Coin;
        if (w.size() != 2 || !ParseInt(w[1], 0, CAB_CHANNELS - 1, c.a)) return Bad("coin wants a channel 0..5");
    } else if (word == "jam") {
        c.kind = CabCommand::Jam;
        if (w.size() != 2 || !ParseInt(w[1], 0, 255, c.a)) return Bad("jam wants 0..255");
    } else if (word == "setup" || word == "calibrate") {
        c.kind = CabCommand::Input;
        c.a = word == "setup" ? 1 : 2;
        if (w.size() != 2 || !ParseInt(w[1], 0, 1, c.b)) return Bad("setup and calibrate want 0 or 1");
    } else if (word == "input") {
        c.kind = CabCommand::Input;
        // For "input 3 7" c.a is already 3 when the state fails; Bad returns a fresh command
        // without it.
        if (w.size() != 3 || !ParseInt(w[1], 1, 8, c.a) || !ParseInt(w[2], 0, 1, c.b))
            return Bad("input wants an input 1..8 and 0 or 1");
    } else if (word == "dip") {
        c.kind = CabCommand::Dip;
        if (w.size() != 3 || !ParseInt(w[1], 1, 2, c.a) || !ParseInt(w[2], 0, 255, c.b))
            return Bad("dip wants a bank 1 or 2 and a value 0..255");
    } else {
        c.kind = CabCommand::Unknown;
        c.text = word;
    }
    return c;
}

void CabLineSplitter::Feed(const char* data, size_t n, std::vector<std::string>& lines)
{
    for (size_t i = 0; i < n; i++) {
        char ch = data[i];
        if (ch == '\n') {
            if (!skipping_) lines.push_back(partial_);
            partial_.clear();
            skipping_ = false;
            continue;
        }
        if (skipping_) continue;
        // A line of exactly 1024 bytes passes; byte 1025 drops it, and skipping_ then holds,
        // across calls too, until the newline, so it counts once.
        if (partial_.size() >= LINE_MAX) {
            partial_.clear();
            skipping_ = true;
            Overlong++;
            continue;
        }
        partial_ += ch;
    }
}
