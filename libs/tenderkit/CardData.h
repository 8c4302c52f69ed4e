// A card number taken from a swipe or typed in. It lives only in this
// object, is wiped when cleared or destroyed, and leaves it only masked.
#pragma once
#include <cstddef>
#include <string>

// Zeroes memory in a way the compiler may not drop as a dead store.
void SecureZero(void* p, size_t n);

class CardNumber {
public:
    enum : size_t { MIN_DIGITS = 12, MAX_DIGITS = 19 };

    CardNumber() = default;
    ~CardNumber() { Clear(); }
    CardNumber(const CardNumber&) = delete;
    CardNumber& operator=(const CardNumber&) = delete;

    // Digits with blanks and dashes between them; false (and empty) unless
    // the result is a valid card number.
    bool FromKeyed(const char* text);
    // Reader text: the number of track 1 ("%B<digits>^") or, failing that,
    // of track 2 (";<digits>="); false (and empty) unless it is valid. Reads
    // at most MAX_SWIPE bytes of text.
    bool FromSwipe(const char* text);
    bool Valid() const { return length_ > 0; }
    // All digits but the last four as "*".
    std::string Masked() const;
    void Clear();

    enum : size_t { MAX_SWIPE = 1024 };

private:
    bool Take(const char* digits, size_t n);
    char digits_[MAX_DIGITS + 1] = {};
    size_t length_ = 0;
};
