// Where a word may be parted over two lines with a hyphen: the one rule for
// the texts the program fits to their boxes and for the labels painted into
// the stand-in pictures, so a word is never parted where a reader stumbles.
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

// Whether a word may be parted after its first `at` bytes: between two
// consonants that neither make one sound nor open a syllable together, or
// before a consonant that opens the next syllable (vowel, consonant,
// vowel); never beside anything but a plain letter, and each part keeps a
// vowel (so no part is a bare ending like "-TS").
inline bool AcceptedBreak(const std::string& word, size_t at)
{
    auto vowel = [](char c) { return std::string("aeiouyAEIOUY").find(c) != std::string::npos; };
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (at == 0 || at >= word.size()) return false;
    if (std::none_of(word.begin(), word.begin() + long(at), vowel)
        || std::none_of(word.begin() + long(at), word.end(), vowel))
        return false;
    const char a = word[at - 1], b = word[at];
    if (!letter(a) || !letter(b)) return false;
    if (!vowel(a) && !vowel(b)) {
        static const char* const kTogether[] = {"ch", "ck", "dg", "gh", "ph", "qu", "sh", "th", "wh", "bl", "br", "cl",
            "cr", "dr", "fl", "fr", "gl", "gr", "kn", "pl", "pr", "tr", "wr"};
        const std::string pair{
            char(std::tolower(static_cast<unsigned char>(a))), char(std::tolower(static_cast<unsigned char>(b)))};
        return std::none_of(std::begin(kTogether), std::end(kTogether), [&](const char* t) { return pair == t; });
    }
    return vowel(a) && !vowel(b) && at + 1 < word.size() && vowel(word[at + 1]);
}
