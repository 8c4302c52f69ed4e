// Shuffled sequences that survive a restart: the permutation is a pure
// function of the record's seed (and the source table), never of anything
// held only in memory, so regenerating it after a power loss gives the
// order that was in progress.
#include "RandomizedArray.h"

#include "NVRAMImage.h"
#include "hostkit.h"

#include <cstring>

namespace {
// Reseeds to try when a new cycle would start with the value that ended the
// previous one; one in `count` seeds does, so this many never all fail.
const int kReseedTries = 64;
} // namespace

RandomizedArrayClass::RandomizedArrayClass(int count)
    : Record(nullptr), Count(0), Values(nullptr), Source(nullptr), Last(0), HaveLast(false), OwnRecord()
{
    Init(nullptr, count, 1, nullptr);
}

RandomizedArrayClass::RandomizedArrayClass(PICRAND* record, int count, unsigned char reshuffle, unsigned short* source)
    : Record(nullptr), Count(0), Values(nullptr), Source(nullptr), Last(0), HaveLast(false), OwnRecord()
{
    Init(record, count, reshuffle, source);
}

RandomizedArrayClass::~RandomizedArrayClass()
{
    delete[] Values;
}

void RandomizedArrayClass::Init(PICRAND* record, int count, unsigned char reshuffle, unsigned short* source)
{
    Record = record ? record : &OwnRecord;
    Source = source;
    Last = 0;
    HaveLast = false;
    delete[] Values;
    Values = nullptr;
    Count = count > 0 ? count : 0;
    for (int& b : BookMarks) b = -1;
    if (Count == 0) return;
    Values = new unsigned short[Count];
    Scramble(Record->Length == uint32_t(Count) ? reshuffle : 1);
    Record->Length = uint32_t(Count);
    PutNVRAM();
}

void RandomizedArrayClass::Shuffle(uint32_t seed)
{
    for (int i = 0; i < Count; i++) Values[i] = Source ? Source[i] : (unsigned short)i;
    Randomize(seed);
    for (int i = 0; i < 4 * Count; i++) {
        int a = Random(Count);
        int b = Random(Count);
        unsigned short t = Values[a];
        Values[a] = Values[b];
        Values[b] = t;
    }
}

void RandomizedArrayClass::Scramble(unsigned char fresh)
{
    if (Count == 0) return;
    bool newCycle = fresh || (Record->Seed == 0 && Record->Position == 0);
    if (!newCycle) {
        Shuffle(Record->Seed);
        return;
    }
    uint32_t seed = SystemTimer();
    for (int tries = 0;; tries++) {
        if (seed == 0) seed = 1; // seed 0 with position 0 would read as "no cycle yet"
        Shuffle(seed);
        // Avoid repeating the previous cycle's last value by choosing another
        // seed rather than by swapping: a swap would not be in the record,
        // and a restart would then regenerate a different order.
        if (!HaveLast || Count < 2 || Values[0] != Last || tries >= kReseedTries) break;
        seed++;
    }
    Record->Seed = seed;
    Record->Position = 0;
}

void RandomizedArrayClass::StartNextCycle()
{
    Last = Values[Count - 1];
    HaveLast = true;
    Scramble(1);
}

unsigned short RandomizedArrayClass::GetNextValue(int exclude)
{
    if (Count == 0) return 0;
    if (Record->Position >= uint32_t(Count)) StartNextCycle();
    unsigned short value = Values[Record->Position++];
    for (int tries = 0; exclude != -1 && value == exclude && tries < Count; tries++) {
        if (Record->Position >= uint32_t(Count)) StartNextCycle();
        value = Values[Record->Position++];
    }
    PutNVRAM();
    return value;
}

void RandomizedArrayClass::SetBookMark(unsigned char n)
{
    if (n < 5) BookMarks[n] = int(Record->Position);
}

void RandomizedArrayClass::GotoBookMark(unsigned char n)
{
    if (n < 5 && BookMarks[n] != -1) Record->Position = uint32_t(BookMarks[n]);
}
