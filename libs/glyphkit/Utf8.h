// UTF-8 encoding and a forgiving decoder for text of unknown origin.
#pragma once
#include <string>

namespace glyphkit {

void AppendUtf8(std::string& out, char32_t code);

// Decodes one character at p (which must not point at the terminating NUL)
// and advances p past it. A byte that does not start a well-formed sequence
// is taken as the Latin-1 character of that value, so 8-bit text passed by
// mistake still shows something readable and never reads past the NUL.
char32_t DecodeUtf8(const char*& p);

} // namespace glyphkit
