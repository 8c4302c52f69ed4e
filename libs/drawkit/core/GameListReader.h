// The game list parser apart from the file, so that it can be fed from any
// packed stream (tests and the fuzz target use memory streams).
#pragma once
#include <cstddef>

struct PACKFILE;

// Reads game records from f into KGlob.Games (which = -1: whole records and
// KGlob.GameCount; 0..13: only that line of the records already loaded).
// Returns the number of records read.
int ReadGameList(PACKFILE* f, signed char which);

// A read-only packed stream over a memory buffer (the buffer must outlive
// it); close it with pack_fclose.
PACKFILE* OpenMemoryPackfile(const void* data, size_t size);
