/*
 * Converts between code points and UTF-8 bytes. The encoder replaces what UTF-8 cannot hold, while
 * the decoder falls back to single bytes, so a decoding loop moves forward on each call.
 */
#include "Utf8.h"

namespace glyphkit {

void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values above the Unicode range become U+FFFD, so the branches below write
    // only well-formed sequences. U+20AC, for example, takes the three-byte one and gives E2 82
    // AC.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

char32_t DecodeUtf8(const char*& p)
{
    const unsigned char* s = (const unsigned char*)p;
    unsigned char b = s[0];
    int extra;
    char32_t c;
    char32_t min;
    if (b < 0x80) {
        p++;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07, min = 0x10000;
    } else {
        p++;
        return b;
    }
    for (int i = 1; i <= extra; i++) {
        // A NUL fails this test too, so the scan stops at the end of the text.
        if ((s[i] & 0xC0) != 0x80) {
            p++;
            return b;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 would decode to 0, below 0x80, so C0 is returned
    // alone and 80 is left for the next call.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        p++;
        return b;
    }
    p += extra + 1;
    return c;
}

} // namespace glyphkit
