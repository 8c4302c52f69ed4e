#include "CardData.h"

#include <cstring>

void SecureZero(void* p, size_t n)
{
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The check digit of every payment card: a mistyped or misread digit fails.
bool LuhnValid(const char* d, size_t n)
{
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned v = (unsigned)(d[n - 1 - i] - '0');
        if (i % 2 == 1) {
            v *= 2;
            if (v > 9) v -= 9;
        }
        sum += v;
    }
    return sum % 10 == 0;
}

} // namespace

bool CardNumber::Take(const char* digits, size_t n)
{
    Clear();
    if (n < MIN_DIGITS || n > MAX_DIGITS || !LuhnValid(digits, n)) return false;
    memcpy(digits_, digits, n);
    digits_[n] = 0;
    length_ = n;
    return true;
}

bool CardNumber::FromKeyed(const char* text)
{
    char buf[MAX_DIGITS + 1];
    size_t n = 0;
    bool ok = text != nullptr;
    for (size_t i = 0; ok && i < MAX_SWIPE && text[i]; ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            if (n == MAX_DIGITS) {
                ok = false;
                break;
            }
            buf[n++] = c;
        } else if (c != ' ' && c != '-') {
            ok = false;
        }
    }
    ok = ok && Take(buf, n);
    if (!ok) Clear();
    SecureZero(buf, sizeof buf);
    return ok;
}

bool CardNumber::FromSwipe(const char* text)
{
    Clear();
    if (!text) return false;
    size_t len = strnlen(text, MAX_SWIPE);
    // Track 1 holds the number between "%B" and "^", track 2 between ";" and
    // "="; a field that is not all digits up to its end mark is a misread.
    struct Track {
        const char* start;
        char end;
    };
    const Track tracks[] = {{"%B", '^'}, {";", '='}};
    for (const Track& t : tracks) {
        size_t sl = strlen(t.start);
        for (size_t i = 0; i + sl <= len; ++i) {
            if (memcmp(text + i, t.start, sl) != 0) continue;
            size_t b = i + sl, e = b;
            while (e < len && IsDigit(text[e]) && e - b <= MAX_DIGITS) ++e;
            if (e < len && text[e] == t.end && Take(text + b, e - b)) return true;
            break;
        }
    }
    return false;
}

std::string CardNumber::Masked() const
{
    if (!length_) return std::string();
    size_t shown = length_ < 4 ? length_ : 4;
    return std::string(length_ - shown, '*') + std::string(digits_ + length_ - shown, shown);
}

void CardNumber::Clear()
{
    SecureZero(digits_, sizeof digits_);
    length_ = 0;
}
