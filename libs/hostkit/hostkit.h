// libhostkit: the machine's system library, in the small form this system
// needs of it: a millisecond clock, a seedable random generator, a file copy
// and the error dump.
//
// The generator is the library's own (not libc's rand), so a seed given to
// Randomize always yields the same sequence of Random values on every build;
// shuffles that must survive a restart rely on that.
#pragma once
#include <cstdint>

struct BITMAP;

// Milliseconds of a steadily rising clock (monotonic, wraps after ~49 days).
uint32_t SystemTimer();
// The same clock under the name the key reader uses.
uint32_t getmillitic();

// Seeds the generator.
void Randomize(uint32_t seed);
// A number in 0 .. n-1; 0 when n is 0 or negative.
int Random(int n);

// Reports an error: both texts, one after the other, on standard error.
// It returns; a caller that cannot go on stops itself.
void ErrorDump(const char* text, const char* text2);

// Copies the file from -> to (to is replaced). The progress picture, when
// given, is where a caller shows progress; the copy itself never needs it.
// True on success; on failure errno says why and a partial target is removed.
bool CopyFile(const char* from, const char* to, BITMAP* progress = nullptr);
