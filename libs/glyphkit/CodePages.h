// The 8-bit code pages of the machine's languages and their conversion to
// UTF-8. A language is one bit of the settings image's language mask.
#pragma once
#include <string>

namespace glyphkit {

// 1250, 1251, 1252, 1253 or 1254: the code page texts of that language bit
// are written in (Western languages and unknown bits: 1252).
int CodePageOfLanguage(unsigned int language);

// Converts 8-bit text of the given code page to UTF-8. Bytes below 0x80 are
// ASCII; bytes the code page leaves undefined become U+FFFD.
std::string CodePageToUtf8(const char* text, int codePage);

} // namespace glyphkit
