/*
 * Counts the conversions of a printf-style format, or returns -1 once one ends in a letter outside
 * kinds.
 */
#include "IntFormat.h"

#include <cstring>

int IntFormatConversions(const char* format, const char* kinds, bool shortLength)
{
    if (!format) return 0;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (shortLength)
            while (*p == 'h') ++p;
        // The end is tested first because strchr would also find the terminating zero of kinds.
        if (!*p || !std::strchr(kinds, *p)) return -1;
        ++conversions;
    }
    return conversions;
}
