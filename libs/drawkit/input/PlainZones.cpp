// The plain-function zone table of game modules, kept in the block MouseData
// that the graphics start-up allocates.
#include <allegro.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DisplayCall.h"
#include "Graphics.h"
#include "MouseManager.h"
#include "TouchInput.h"
#include "kglob.h"

namespace {

// The block's layout. A picture pointer keeps its 4-byte slot so the block
// stays 6,924 bytes; the pointers themselves are held beside it, since a
// 64-bit pointer does not fit there.
struct PlainZoneTable {
    int32_t Base;
    int32_t Count;
    int32_t Left[PLAIN_ZONES];
    int32_t Top[PLAIN_ZONES];
    int32_t Right[PLAIN_ZONES];
    int32_t Bottom[PLAIN_ZONES];
    char Name[PLAIN_ZONES][32];
    uint32_t BitmapSlot[PLAIN_ZONES];
    int32_t SavedBase[PLAIN_LEVELS];
    int32_t SavedCount[PLAIN_LEVELS];
    int32_t Depth;
};
static_assert(sizeof(PlainZoneTable) == MOUSE_DATA_BYTES, "zone table block is 6,924 bytes");
static_assert(offsetof(PlainZoneTable, Left) == 8, "left column at 8");
static_assert(offsetof(PlainZoneTable, Name) == 2056, "names at 2056");
static_assert(offsetof(PlainZoneTable, BitmapSlot) == 6152, "pictures at 6152");
static_assert(offsetof(PlainZoneTable, Depth) == 6920, "depth at 6920");

RADBitmap* pictures[PLAIN_ZONES];

// The block is open to game modules; indices read from it are kept inside
// the table before they are used.
PlainZoneTable* Table()
{
    if (!MouseData) return nullptr;
    PlainZoneTable* t = reinterpret_cast<PlainZoneTable*>(MouseData);
    if (t->Count < 0 || t->Count > PLAIN_ZONES) t->Count = t->Count < 0 ? 0 : PLAIN_ZONES;
    if (t->Base < 0 || t->Base > t->Count) t->Base = t->Base < 0 ? 0 : t->Count;
    if (t->Depth < 0 || t->Depth > PLAIN_LEVELS) t->Depth = t->Depth < 0 ? 0 : PLAIN_LEVELS;
    return t;
}

bool Holds(const PlainZoneTable* t, int i, long x, long y)
{
    return x >= t->Left[i] && x < t->Right[i] && y >= t->Top[i] && y < t->Bottom[i];
}

int32_t Edge(unsigned long origin, unsigned long size)
{
    return static_cast<int32_t>(origin + size);
}

} // namespace

bool MouseAdd(
    const char* name, unsigned long x, unsigned long y, unsigned long width, unsigned long height, RADBitmap* picture)
{
    PlainZoneTable* t = Table();
    if (!t || t->Count >= PLAIN_ZONES) return false;
    const int i = t->Count;
    t->Left[i] = static_cast<int32_t>(x);
    t->Top[i] = static_cast<int32_t>(y);
    t->Right[i] = Edge(x, width);
    t->Bottom[i] = Edge(y, height);
    memset(t->Name[i], 0, sizeof t->Name[i]);
    if (name) strncpy(t->Name[i], name, sizeof t->Name[i] - 1);
    t->BitmapSlot[i] = 0;
    pictures[i] = picture;
    ++t->Count;
    return true;
}

void MousePushAndClear()
{
    // A game's dialog of plain zones reads on its own from here, after
    // whatever its frames took.
    TouchReadersMeet();
    {
        // The pointer hidden by the X server.
        const DisplayCall call;
        if (call) scare_mouse();
    }
    PlainZoneTable* t = Table();
    if (!t) return;
    if (t->Depth >= PLAIN_LEVELS) {
        fprintf(stderr, "MousePushAndClear: %d zone levels are already open\n", PLAIN_LEVELS);
        return;
    }
    t->SavedBase[t->Depth] = t->Base;
    t->SavedCount[t->Depth] = t->Count;
    ++t->Depth;
    t->Base = t->Count;
}

void MousePushAndRemoveAll()
{
    MousePushAndClear();
}

void MousePop()
{
    // The frames that come back do not act on the dialog's touches again.
    TouchReadersMeet();
    {
        const DisplayCall call;
        if (call) unscare_mouse();
    }
    PlainZoneTable* t = Table();
    if (!t || t->Depth == 0) return;
    --t->Depth;
    t->Base = t->SavedBase[t->Depth];
    t->Count = t->SavedCount[t->Depth];
    Table();
}

void MouseRemove(const char* name)
{
    PlainZoneTable* t = Table();
    if (!t || !name) return;
    for (int i = t->Count - 1; i >= t->Base; --i) {
        char stored[32];
        memcpy(stored, t->Name[i], sizeof stored);
        stored[31] = 0;
        if (strcmp(stored, name) != 0) continue;
        for (int j = i; j < t->Count - 1; ++j) {
            t->Left[j] = t->Left[j + 1];
            t->Top[j] = t->Top[j + 1];
            t->Right[j] = t->Right[j + 1];
            t->Bottom[j] = t->Bottom[j + 1];
            memcpy(t->Name[j], t->Name[j + 1], sizeof t->Name[j]);
            t->BitmapSlot[j] = t->BitmapSlot[j + 1];
            pictures[j] = pictures[j + 1];
        }
        --t->Count;
        return;
    }
}

void MouseRemoveAll()
{
    if (PlainZoneTable* t = Table()) t->Count = t->Base;
    KGlob.Mouse.RemoveAll(0);
}

void MouseRemoveAllNoFlush()
{
    if (PlainZoneTable* t = Table()) t->Count = t->Base;
    KGlob.Mouse.RemoveAllNoFlush(0);
}

int GetArea()
{
    const PlainZoneTable* t = Table();
    if (!t) return -1;
    for (int i = t->Count - 1; i >= t->Base; --i)
        if (Holds(t, i, our_mouse_x, our_mouse_y)) return i;
    return -1;
}

void ZoneNameAt(char* name, long x, long y)
{
    if (!name) return;
    name[0] = 0;
    const PlainZoneTable* t = Table();
    if (!t) return;
    for (int i = t->Base; i < t->Count; ++i) {
        if (Holds(t, i, x, y)) {
            memcpy(name, t->Name[i], sizeof t->Name[i]);
            name[31] = 0;
            return;
        }
    }
}

const char* PlainZoneName(int index)
{
    static char name[32];
    const PlainZoneTable* t = Table();
    name[0] = 0;
    if (t && index >= 0 && index < t->Count) {
        memcpy(name, t->Name[index], sizeof name);
        name[31] = 0;
    }
    return name;
}

void FreeMouse()
{
    free(MouseData);
    MouseData = nullptr;
    memset(pictures, 0, sizeof pictures);
}
