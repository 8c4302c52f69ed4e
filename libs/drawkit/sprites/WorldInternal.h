// Helpers shared by the world's source files; not part of the library's
// interface.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Lists.h"

class Sprite;
class Bitmap;
class SObj;

namespace worldinternal {

// Float or wide values brought into int range: a depth or a size far off
// the screen must not wrap round to the other end.
inline int SaturateInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

inline int SaturateInt(int64_t v)
{
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The objects of a chain, in order (0 for no chain).
std::vector<void*> ChainObjects(ListObj* header);

// Calls fn on each object of the chain as it stood when the walk began,
// skipping those that left the chain meanwhile (an event may delete another
// sprite). The chain is searched for an object only once a node has left
// some chain during the walk: most frames remove nothing.
template <class Fn> void ForEachStillListed(ListObj* header, Fn fn)
{
    const std::vector<void*> objects = ChainObjects(header);
    const uint64_t removals = ListRemovals();
    for (void* p : objects)
        if (ListRemovals() == removals || IsInList(header, p)) fn(p);
}

// With the program report on, reports the texts on the screen that other
// sprites spoil (TextOverlap.cpp), once the screen has stood still a moment.
void CheckTextOverlaps(ListObj* screenList, uint32_t now);

// While that check is asked for, a picture just loaded by name takes the
// texts its art says are painted into it (PaintedTexts.h), for the check to
// see; otherwise nothing is read.
void ReadPaintedTexts(const Bitmap* picture, const char* name);

// Calls fn on every sprite of the chain and, depth first, on its members.
void ForEachSpriteDeep(ListObj* header, void (*fn)(Sprite*, void*), void* ctx);

// Deletes a picture's whole frame chain, from its first frame on.
void DeleteChain(Bitmap* bmp);

// What clearing a chain does with its objects: the current world's header
// chain (null without a world), where new chain headers are registered, and
// the deletion of a bitmap with its frames, an engine object and a
// frame-counted event record.
ListObjHeader** CurrentHeaderChain();
void DeleteBmp(void* bmp);
void DeleteSprite(void* obj);
void DeleteEventRecord(void* rec);

// Removes an object's text box: the picture made for it, its format copy
// and its watched values.
void ReleaseTextBox(SObj* obj);
// The box an object's text box was laid out in; false when it has none.
bool TextBoxSize(SObj* obj, unsigned short& w, unsigned short& h);

} // namespace worldinternal
