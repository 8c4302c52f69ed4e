// Shuffled index sequences for the game modules: hands out 0..count-1 (or
// the values of a caller's table) in a shuffled order without repeats,
// cycle after cycle. The order of a cycle depends only on the seed kept in
// the caller's PICRAND record, so a machine that loses power regenerates the
// same order from the record and carries on at the stored position.
//
// The record normally lives inside the settings image; every step saves the
// image (PutNVRAM). The object must not outlive the record or the source
// table it was given. Main thread only (it reseeds hostkit's generator).
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct PICRAND {
    uint32_t Seed;     // 0 together with Position 0: no cycle yet
    uint32_t Position; // index of the next value of the current cycle
    uint32_t Length;   // the count the record was last used with
};
#pragma pack(pop)
static_assert(sizeof(PICRAND) == 12, "PICRAND is 12 bytes");

class RandomizedArrayClass {
public:
    explicit RandomizedArrayClass(int count);
    RandomizedArrayClass(PICRAND* record, int count, unsigned char reshuffle, unsigned short* source);
    ~RandomizedArrayClass();
    RandomizedArrayClass(const RandomizedArrayClass&) = delete;
    RandomizedArrayClass& operator=(const RandomizedArrayClass&) = delete;

    // Binds the record (the object's own when null) and builds the cycle:
    // the stored cycle when the record was used with the same count and
    // reshuffle is 0, else a new one.
    void Init(PICRAND* record, int count, unsigned char reshuffle, unsigned short* source);
    void Scramble(unsigned char fresh);
    // The next value; `exclude` (-1 for none) is skipped while others remain.
    unsigned short GetNextValue(int exclude);
    void SetBookMark(unsigned char n);
    void GotoBookMark(unsigned char n);

private:
    void Shuffle(uint32_t seed);
    void StartNextCycle();

    PICRAND* Record;
    int Count;
    unsigned short* Values;
    int BookMarks[5];
    unsigned short* Source;
    unsigned short Last;
    bool HaveLast;
    PICRAND OwnRecord;
};
