// Module-facing helpers over Allegro's configuration files, and the date
// window test of the promotional free credit.
#include "NVRAMImage.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Converts at most capacity words of the entry and returns how many were stored. Elements past
// that count keep what the caller had in them, so defaults can be filled in beforehand. A missing
// entry gives 0.
template <typename T, typename Convert>
int GetArray(const char* section, const char* name, T* array, int capacity, Convert convert)
{
    if (!array || capacity <= 0) return 0;
    int argc = 0;
    char** argv = get_config_argv(section, name, &argc);
    if (!argv) return 0;
    int stored = 0;
    for (int i = 0; i < argc && stored < capacity; i++) array[stored++] = convert(argv[i]);
    return stored;
}

// Values that would run past the 255-character limit are left off whole.
template <typename T, typename Format>
void SetArray(const char* section, const char* name, const T* array, int count, Format format)
{
    std::string text;
    for (int i = 0; array && i < count; i++) {
        char one[64];
        format(one, sizeof one, array[i]);
        // Stops at the first value that does not fit, so what is stored is an unbroken run from
        // the start of the array.
        if (text.size() + strlen(one) > 255) break;
        text += one;
    }
    // A null array or a count of 0 still writes the entry, with an empty text.
    set_config_string(section, name, text.c_str());
}

} // namespace

int get_config_array_int(const char* section, const char* name, int* array, int capacity)
{
    // Base 0 lets an entry be written in hex or octal: "0x1F" gives 31, but "010" gives 8, not 10.
    // A word that is no number gives 0.
    return GetArray(section, name, array, capacity, [](const char* s) { return int(strtol(s, nullptr, 0)); });
}

int get_config_array_u32(const char* section, const char* name, uint32_t* array, int capacity)
{
    return GetArray(section, name, array, capacity, [](const char* s) { return uint32_t(strtoul(s, nullptr, 0)); });
}

int get_config_array_u16(const char* section, const char* name, uint16_t* array, int capacity)
{
    return GetArray(section, name, array, capacity, [](const char* s) { return uint16_t(strtoul(s, nullptr, 0)); });
}

int get_config_array_u8(const char* section, const char* name, uint8_t* array, int capacity)
{
    // The cast keeps the low 8 bits, so 300 is stored as 44.
    return GetArray(section, name, array, capacity, [](const char* s) { return uint8_t(strtoul(s, nullptr, 0)); });
}

int get_config_array_float(const char* section, const char* name, float* array, int capacity)
{
    return GetArray(section, name, array, capacity, [](const char* s) { return float(strtod(s, nullptr)); });
}

void set_config_array_int(const char* section, const char* name, const int* array, int count)
{
    SetArray(section, name, array, count, [](char* o, size_t n, int v) { snprintf(o, n, "%d ", v); });
}

void set_config_array_u32(const char* section, const char* name, const uint32_t* array, int count)
{
    SetArray(
        section, name, array, count, [](char* o, size_t n, uint32_t v) { snprintf(o, n, "%lu ", (unsigned long)v); });
}

void set_config_array_u16(const char* section, const char* name, const uint16_t* array, int count)
{
    SetArray(section, name, array, count, [](char* o, size_t n, uint16_t v) { snprintf(o, n, "%d ", int(v)); });
}

void set_config_array_u8(const char* section, const char* name, const uint8_t* array, int count)
{
    SetArray(section, name, array, count, [](char* o, size_t n, uint8_t v) { snprintf(o, n, "%d ", int(v)); });
}

void set_config_array_float(const char* section, const char* name, const float* array, int count)
{
    // Only four decimals survive a round trip. Each value is padded to at least 8 characters plus
    // a space, so 3.5 takes 9, and at most 28 values fit in 255 characters (28 * 9 = 252).
    SetArray(section, name, array, count, [](char* o, size_t n, float v) { snprintf(o, n, "%-8.4f ", double(v)); });
}

// The default is turned into text so that it goes through the same parse as a stored value. Text
// carries the full unsigned range, which the signed get_config_int could not. Base 10 is fixed
// here, unlike in the array readers: "010" gives 10 and "0x10" gives 0.
uint32_t get_config_u32(const char* section, const char* name, uint32_t def)
{
    char fallback[16];
    snprintf(fallback, sizeof fallback, "%lu", (unsigned long)def);
    const char* text = get_config_string(section, name, fallback);
    return uint32_t(strtoul(text ? text : fallback, nullptr, 10));
}

void set_config_u32(const char* section, const char* name, uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%lu", (unsigned long)value);
    set_config_string(section, name, text);
}

namespace {

// "MM-DD-YYYY" as one comparable number YYYYMMDD; -1 when malformed.
long DateKey(const char* text)
{
    int m = 0, d = 0, y = 0;
    char tail = 0;
    // The extra %c catches anything after the year: "12-31-2004x" converts four items, not three,
    // and is refused.
    if (!text || sscanf(text, "%d-%d-%d%c", &m, &d, &y, &tail) != 3) return -1;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1900 || y > 9999) return -1;
    // 12-31-2004 becomes 20041231, so comparing keys compares dates. Days are not checked against
    // the month: 02-31 passes and sorts between 02-28 and 03-01.
    return long(y) * 10000 + m * 100 + d;
}

} // namespace

// Both end days count as inside, by the machine's local time. One malformed date closes the
// window, and so does a start later than the end.
bool WithinDateRange(const char* from, const char* to)
{
    long lo = DateKey(from), hi = DateKey(to);
    if (lo < 0 || hi < 0) return false;
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to match DateKey.
    long today = long(t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
    return lo <= today && today <= hi;
}
