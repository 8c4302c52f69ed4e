// The service's list of local access numbers (phone_list.txt), one entry a
// line: the number, the place, then the rest of the line.
#pragma once
#include <cstdio>

struct PhoneListEntry {
    char Number[100];
    char Place[100];
    char Rest[100];
};

// Whether a word of the access number list is a telephone number: digits
// and the dialing symbols only.
bool IsDialableNumber(const char* text);

// Reads the list from f into at most max entries; answers the entry count.
// Lines that name no dialable number, place and rest are passed over and
// counted in *skipped.
int ReadPhoneList(FILE* f, PhoneListEntry* entries, int max, int* skipped);
