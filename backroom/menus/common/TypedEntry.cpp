/*
 * Holds a typed value in a fixed buffer and draws it as stars or as escaped markup. Load, Type and
 * Delete share the fresh flag, which makes the first key after a load start from an empty value.
 * TypedKeyboard turns control ids into key indexes and applies them to the value, leaving enter to
 * the screen.
 */
#include "TypedEntry.h"

#include <cstring>

void WipeBytes(void* data, size_t size)
{
    // Writes through a volatile pointer count as visible effects, so they stay even when the
    // buffer is about to be destroyed.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}

void CopyText(char* out, size_t size, const char* text)
{
    if (!out || size == 0) return;
    // The output is cleared before the text is read, so the two must not overlap.
    std::memset(out, 0, size);
    if (text) std::memcpy(out, text, strnlen(text, size - 1));
}

void EscapeMarkup(const char* text, char* out, size_t size)
{
    if (!out || size == 0) return;
    size_t n = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char* piece = nullptr;
        switch (*p) {
        case '&':
            piece = "&amp;";
            break;
        case '<':
            piece = "&lt;";
            break;
        case '>':
            piece = "&gt;";
            break;
        default:
            break;
        }
        const size_t len = piece ? std::strlen(piece) : 1;
        // An escape goes in whole or not at all: with size 6, "a&b" ends after the "a", because
        // the five characters of the escaped ampersand would leave no room for the NUL.
        if (n + len >= size) break;
        if (piece)
            std::memcpy(out + n, piece, len);
        else
            out[n] = *p;
        n += len;
    }
    out[n] = 0;
}

TypedEntry::TypedEntry(int limit) : mLimit(limit < 0 ? 0 : (limit > MAX ? MAX : limit))
{
}

TypedEntry::~TypedEntry()
{
    Wipe();
}

void TypedEntry::Load(const char* text)
{
    Wipe();
    if (text) {
        const size_t n = strnlen(text, static_cast<size_t>(mLimit));
        // No NUL is written here: Wipe has cleared the whole buffer, and the limit is at most MAX,
        // one less than its size.
        std::memcpy(mText, text, n);
    }
    mFresh = true;
}

bool TypedEntry::Type(char c)
{
    if (mFresh) {
        Wipe();
        mFresh = false;
    }
    const size_t n = std::strlen(mText);
    if (n >= static_cast<size_t>(mLimit)) return false;
    mText[n] = c;
    mText[n + 1] = 0;
    return true;
}

void TypedEntry::Delete()
{
    if (mFresh) {
        Wipe();
        mFresh = false;
        return;
    }
    const size_t n = std::strlen(mText);
    if (n > 0) mText[n - 1] = 0;
}

void TypedEntry::Wipe()
{
    WipeBytes(mText, sizeof mText);
}

void TypedEntry::Render(char* out, size_t size, bool secret, bool cursor) const
{
    if (!out || size < 2) return;
    const size_t room = size - 2; // the cursor (or its blank) and the NUL
    if (secret) {
        size_t n = std::strlen(mText);
        if (n > room) n = room;
        std::memset(out, '*', n);
        out[n] = 0;
    } else {
        // Escaping into size - 1 bytes leaves one byte free for the cursor added below.
        EscapeMarkup(mText, out, size - 1);
    }
    const size_t n = std::strlen(out);
    out[n] = cursor ? '_' : ' ';
    out[n + 1] = 0;
}

int TypedKeyboard::KeyOf(int ctrlId) const
{
    return ctrlId >= first && ctrlId <= first + enterKey ? ctrlId - first : -1;
}

bool TypedKeyboard::Press(TypedEntry& value, int key) const
{
    if (key == enterKey) return true;
    // Delete and blank are tested before the table lookup, so their places in chars are never
    // typed.
    if (key == deleteKey)
        value.Delete();
    else if (key == blankKey)
        value.Type(' ');
    else if (key >= 0 && key < enterKey)
        value.Type(chars[key]);
    return false;
}
