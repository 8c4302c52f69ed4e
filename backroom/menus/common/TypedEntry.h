// A value typed on an operator keyboard: the account texts of the dial-up
// screens and of the card-reader setup. The value is kept exactly as typed
// (an ampersand is one character) and turned into markup only when it is
// drawn, so what reaches the stored records is what the operator typed.
// A loaded value is "fresh": the first key typed replaces it.
#pragma once
#include <cstddef>

class TypedEntry {
public:
    // limit: the most characters the value may hold (at most MAX).
    explicit TypedEntry(int limit);
    ~TypedEntry();
    TypedEntry(const TypedEntry&) = delete;
    TypedEntry& operator=(const TypedEntry&) = delete;

    static constexpr int MAX = 100;

    // Takes a stored text (cut to the limit) as the fresh value.
    void Load(const char* text);
    // Adds one character; a fresh value is emptied first. False when the
    // value is full.
    bool Type(char c);
    // A fresh value is emptied; otherwise the last character goes.
    void Delete();
    bool Fresh() const { return mFresh; }
    const char* Text() const { return mText; }
    // Overwrites the value (it may have held a secret).
    void Wipe();
    // The value as markup for a text control: one star per character for a
    // secret, markup characters escaped otherwise, then "_" when the cursor
    // shows or a blank.
    void Render(char* out, size_t size, bool secret, bool cursor) const;

private:
    int mLimit;
    bool mFresh = true;
    char mText[MAX + 1] = {};
};

// The keys of a typed-entry keyboard: one row of controls from `first`; key
// k types chars[k], except the delete key, the blank key (-1 where the
// characters hold the blank) and the enter key, the last, which the screen
// itself answers. A screen takes the keys through the rows of
// TypedEntryKeys.h.
struct TypedKeyboard {
    int first;
    const char* chars;
    int deleteKey;
    int enterKey;
    int blankKey = -1;

    // The key a control is, or -1 when it is not one of the keyboard's.
    int KeyOf(int ctrlId) const;
    // Applies the key to the value; true for the enter key, which leaves
    // the value as it is.
    bool Press(TypedEntry& value, int key) const;
};

// Text as markup that shows it literally ("&", "<" and ">" escaped); cut
// where the next character would not fit into size bytes.
void EscapeMarkup(const char* text, char* out, size_t size);
// Copies at most size - 1 characters of text and ends them; the rest of
// the size bytes is cleared (the stored records hold no stale bytes).
void CopyText(char* out, size_t size, const char* text);
// Overwrites size bytes in a way the compiler keeps.
void WipeBytes(void* data, size_t size);
