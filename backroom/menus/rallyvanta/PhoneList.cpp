/*
 * Reads an access number list from an open file, one entry per line: number, place and remaining
 * text. ReadPhoneList() splits each line with NextWord() and keeps it only if all three parts are
 * filled and IsDialableNumber() accepts the first. Blank lines are passed over without being
 * counted as skipped.
 */
#include "PhoneList.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// This size limits Place and Rest too, so neither may be smaller than Number.
constexpr size_t FIELD = sizeof(PhoneListEntry::Number);
constexpr size_t LINE_KEPT = 4096;

// Takes the next blank-separated word of a line, cut to FIELD - 1.
const char* NextWord(const char* p, char* out)
{
    while (*p == ' ' || *p == '\t') ++p;
    size_t n = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
        // The excess of a long word is still consumed, so the next field starts at the right
        // place.
        if (n < FIELD - 1) out[n++] = *p;
        ++p;
    }
    out[n] = 0;
    return p;
}

} // namespace

bool IsDialableNumber(const char* text)
{
    if (!text || !*text) return false;
    bool digit = false;
    for (const char* p = text; *p; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digit = true;
        else if (!std::strchr("-()+*#,.", *p))
            return false;
    }
    // Punctuation alone is not enough: "1-800" passes, "---" does not.
    return digit;
}

int ReadPhoneList(FILE* f, PhoneListEntry* entries, int max, int* skipped)
{
    int count = 0;
    std::string line;
    bool more = true;
    while (count < max && more) {
        // A line is kept up to LINE_KEPT characters; what follows is dropped.
        line.clear();
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n')
            if (line.size() < LINE_KEPT) line.push_back(static_cast<char>(c));
        more = c != EOF;
        // A last line without a newline is still read.
        if (!more && line.empty()) break;
        // The entry is filled in place, and a rejected line is overwritten by the next one because
        // count stays put.
        PhoneListEntry& e = entries[count];
        const char* p = NextWord(line.c_str(), e.Number);
        p = NextWord(p, e.Place);
        size_t n = 0;
        while (*p && *p != '\r' && n < FIELD - 1) e.Rest[n++] = *p++;
        e.Rest[n] = 0;
        if (e.Place[0] && e.Rest[0] && IsDialableNumber(e.Number))
            ++count;
        else if (e.Number[0] || e.Place[0])
            ++*skipped;
    }
    return count;
}
