// Checking a printf format that comes from a file before integers are
// printed through it: a conversion that reads anything but the ints passed
// (%s, %n, '*', long modifiers) would read memory that was never passed.
#pragma once

// The number of conversions in format when every one is an integer
// conversion whose letter is in kinds, with flags, a width and a precision
// given as digits and, when shortLength is set, h modifiers; -1 when any
// conversion is something else or the format ends inside one. "%%" is no
// conversion. A null format has none.
int IntFormatConversions(const char* format, const char* kinds, bool shortLength);
