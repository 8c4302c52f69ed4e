/*
 * Checks how IntFormatConversions counts the conversions in a format string, with -1 for a refused
 * one: a single conversion that is cut off, has a star width or is not among the wanted kinds
 * refuses the whole string, even after a valid "%d".
 */
#include <gtest/gtest.h>

#include "IntFormat.h"

namespace {

TEST(IntFormat, CountsIntegerConversionsAndRefusesEverythingElse)
{
    const struct Case {
        const char* format;
        const char* kinds;
        // Allows the h and hh lengths: "%hd" is refused without it.
        bool shortLength;
        int want;
    } cases[] = {
        {nullptr, "d", false, 0}, {"", "d", false, 0}, {"no number, 100%% sure", "d", false, 0}, {"%d", "d", false, 1},
        {"%-+ #08.3d of %x", "dx", false, 2}, {"%x", "d", false, -1}, // a kind not asked for
        {"%s", "diouxXc", true, -1}, {"%n", "diouxXc", true, -1}, {"%*d", "d", false, -1}, {"%ld", "d", false, -1},
        {"%hd", "d", false, -1}, {"%hhd and %hc", "dc", true, 2}, {"%", "d", false, -1}, {"%5", "d", false, -1},
        {"%5.", "d", false, -1}, {"%d%", "d", false, -1}, // the last one ends inside itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, IntFormatConversions(c.format, c.kinds, c.shortLength))
            << (c.format ? c.format : "(null)") << " kinds " << c.kinds;
}

} // namespace
