/*
 * Keeps doubly linked chains of untyped object pointers, each framed by a header node and an end
 * marker, and offers walkers that move over them. A node's role is read from its links alone: no
 * Prev means header, no Next means end marker, both mean item. The free functions edit a chain
 * from any node, the ListCursor functions move a position along it, and List wraps them with a
 * Current object and a flag for whether it must free the chain. Removing a node leaves its object
 * alive unless a delete flag asks otherwise.
 */
#include "Lists.h"

#include "Bitmap.h"
#include "WorldInternal.h"
#include "kglob.h"

namespace {

// Raised for each item node freed here, so comparing two ListRemovals values tells whether any
// node went in between.
uint64_t g_removals = 0;

bool IsHeader(const ListObj* n)
{
    return n && n->Prev == nullptr;
}
bool IsEndMarker(const ListObj* n)
{
    return n && n->Next == nullptr;
}
bool IsItem(const ListObj* n)
{
    return n && n->Prev && n->Next;
}

// Swaps an item node with its item successor.
void SwapWithNext(ListObj* a)
{
    // Turns p, a, b, n into p, b, a, n. Both a and b must be items, because their outer neighbours
    // are written to; a header or end marker would supply a null one.
    ListObj* b = a->Next;
    ListObj* p = a->Prev;
    ListObj* n = b->Next;
    p->Next = b;
    b->Prev = p;
    b->Next = a;
    a->Prev = b;
    a->Next = n;
    n->Prev = a;
}

// With several delete flags set, the first match in this order decides how the object is
// destroyed; with none set the object is left alone.
void DeleteObject(void* obj, uint8_t flags)
{
    if (!obj) return;
    if (flags & LIST_DELETE_BITMAPS)
        worldinternal::DeleteBmp(obj);
    else if (flags & (LIST_DELETE_OBJECTS | LIST_DELETE_ENGINE))
        delete static_cast<Group*>(obj);
    else if (flags & LIST_DELETE_EVENT_RECORDS)
        worldinternal::DeleteEventRecord(obj);
    else if (flags & LIST_DELETE_SPRITES)
        worldinternal::DeleteSprite(obj);
}

} // namespace

// Frees the node itself, so callers must fetch its Next and Data beforehand. Headers and end
// markers are ignored, which keeps the frame of the chain intact.
void ListObj::UnLink()
{
    if (!IsItem(this)) return;
    Prev->Next = Next;
    Next->Prev = Prev;
    ++g_removals;
    delete this;
}

ListObjHeader::ListObjHeader() : NextHeader(nullptr)
{
    // The header's Data holds the end marker and the end marker's Data holds the header, so
    // appending needs no walk to the end once the header is known.
    ListObj* end = new ListObj(this, this, nullptr);
    Data = end;
    Prev = nullptr;
    Next = end;
}

ListObjHeader::~ListObjHeader()
{
    // Only the end marker goes with the header; item nodes must have been freed before.
    delete EndMarker();
}

// Bit 1 of mode inserts right after node, so passing the header puts data first. Bit 2 appends at
// the end of the chain from whichever node is given. Bit 1 wins if both are set, and a mode with
// neither inserts nothing and returns null.
void* LinkIntoList(ListObj* node, void* data, int mode)
{
    if (!node) return nullptr;
    ListObj* after;
    if (mode & 1) {
        // Nothing may follow the end marker: an insertion there goes last.
        after = IsEndMarker(node) ? node->Prev : node;
    } else if (mode & 2) {
        ListObj* header = ListCursor::HeaderOf(node);
        after = static_cast<ListObj*>(header->Data)->Prev;
    } else {
        return nullptr;
    }
    ListObj* n = new ListObj(data, after, after->Next);
    after->Next->Prev = n;
    after->Next = n;
    return data;
}

// Removes every node holding data, duplicates included, but only from the given node onward; pass
// the header to cover the whole chain.
void RemoveFromList(ListObj* header, void* data)
{
    if (!header) return;
    ListObj* n = IsHeader(header) ? header->Next : header;
    while (n && !IsEndMarker(n)) {
        ListObj* next = n->Next;
        if (n->Data == data) n->UnLink();
        n = next;
    }
}

bool IsInList(ListObj* node, void* data)
{
    if (!node) return false;
    for (ListObj* n = IsHeader(node) ? node->Next : node; n && !IsEndMarker(n); n = n->Next)
        if (n->Data == data) return true;
    return false;
}

uint64_t ListRemovals()
{
    return g_removals;
}

ListObj* PushListObjForward(ListObj* node)
{
    if (!IsItem(node) || !IsItem(node->Next)) return nullptr;
    SwapWithNext(node);
    return node;
}

void DumpList(ListObj* node)
{
    for (ListObj* n = node; n && !IsEndMarker(n); n = n->Next) { }
}

// Creates an empty chain and returns 1 when *chain is null; otherwise empties the chain, keeps its
// header and returns 0. *chain is not rewritten when emptying, so it should point at the header,
// as an item there would be freed.
int ClearList(ListObj** chain, uint8_t flags)
{
    if (!chain) return 0;
    if (!*chain) {
        ListObjHeader* h = new ListObjHeader();
        *chain = h;
        if (!(flags & LIST_NO_REGISTER)) {
            // Registered headers are linked together through NextHeader, newest first. A chain
            // whose owner deletes it directly should pass LIST_NO_REGISTER.
            if (ListObjHeader** world = worldinternal::CurrentHeaderChain()) {
                h->NextHeader = *world;
                *world = h;
            }
        }
        return 1;
    }
    ListObj* header = ListCursor::HeaderOf(*chain);
    ListObj* end = static_cast<ListObj*>(header->Data);
    if (header->Next == end) return 0;
    // Each node goes before its object is deleted, so a deletion that walks
    // this chain (a sprite leaving every list) never meets a dangling node.
    const bool fromBack = flags & LIST_FROM_BACK;
    // The end of the chain is read again on every pass instead of saving a next node, since
    // deleting one object may remove further nodes.
    for (;;) {
        ListObj* n = fromBack ? end->Prev : header->Next;
        if (!IsItem(n)) break;
        void* obj = n->Data;
        n->UnLink();
        DeleteObject(obj, flags);
    }
    return 0;
}

namespace ListCursor {

ListObj* NewChain()
{
    return new ListObjHeader();
}

ListObj* HeaderOf(ListObj* node)
{
    while (node && node->Prev) node = node->Prev;
    return node;
}

// Accepts any node of the chain and frees all nodes and the header, never the objects they hold.
void FreeChain(ListObj* header)
{
    header = HeaderOf(header);
    if (!header) return;
    ListObj* n = header->Next;
    while (IsItem(n)) {
        ListObj* next = n->Next;
        delete n;
        ++g_removals;
        n = next;
    }
    delete static_cast<ListObjHeader*>(header);
}

// Moves a walker to a chain it does not own, first freeing the one it did. A header is stepped
// over to the first item; on an empty chain the cursor rests on the end marker and the result is
// null.
void* Place(ListObj*& cursor, uint8_t& owns, ListObj* node)
{
    if (owns && node != cursor) {
        FreeChain(cursor);
        owns = 0;
    }
    cursor = node;
    if (IsHeader(cursor)) cursor = cursor->Next;
    return IsItem(cursor) ? cursor->Data : nullptr;
}

// Stops early at either end, leaving the cursor on the header or end marker with a null result.
void* Step(ListObj*& cursor, int n, bool forward)
{
    if (!cursor) return nullptr;
    for (int i = 0; i < n; ++i) {
        ListObj* next = forward ? cursor->Next : cursor->Prev;
        if (!next) break;
        cursor = next;
    }
    return IsItem(cursor) ? cursor->Data : nullptr;
}

void* UnLinkAndAdvance(ListObj*& cursor)
{
    if (!IsItem(cursor)) return nullptr;
    ListObj* left = cursor;
    void* obj = left->Data;
    // The cursor must move on first, because UnLink frees the node it stood on.
    cursor = left->Next;
    left->UnLink();
    return obj;
}

void ClearTyped(ListObj*& cursor, uint8_t& owns, uint8_t flags)
{
    if (KGlob.DebugLevel > 9) KGlob.System.FileDebug("template<class V> void ListT<V>::Clear(u8 flag)\n");
    if (!cursor) {
        cursor = NewChain();
        owns = 1;
        return;
    }
    ListObj* header = HeaderOf(cursor);
    ListObj* end = static_cast<ListObj*>(header->Data);
    ListObj* n = header->Next;
    // The items are cut out before any is deleted, so a destructor that looks at this chain finds
    // it already empty.
    header->Next = end;
    end->Prev = header;
    cursor = header;
    while (IsItem(n)) {
        ListObj* next = n->Next;
        if ((flags & LIST_DELETE_OBJECTS) && n->Data) delete static_cast<Group*>(n->Data);
        delete n;
        ++g_removals;
        n = next;
    }
}

} // namespace ListCursor

List::List() : Current(nullptr), OwnsChain(1), Cursor(ListCursor::NewChain())
{
}

// Borrows the given chain without copying it; only a null argument makes a chain of its own.
List::List(ListObj* chain) : Current(nullptr), OwnsChain(0), Cursor(nullptr)
{
    if (!chain) {
        Cursor = ListCursor::NewChain();
        OwnsChain = 1;
    } else {
        SetList(chain);
    }
}

List::List(List* other) : List(other ? other->Cursor : nullptr)
{
}

List::~List()
{
    if (OwnsChain && Cursor) ListCursor::FreeChain(Cursor);
}

void List::SetList(ListObj* node)
{
    Current = ListCursor::Place(Cursor, OwnsChain, node);
}
void List::SetList(List* other)
{
    SetList(other ? other->Cursor : nullptr);
}

bool List::Advance(int n)
{
    Current = ListCursor::Step(Cursor, n, true);
    return Current != nullptr;
}

bool List::Backup(int n)
{
    Current = ListCursor::Step(Cursor, n, false);
    return Current != nullptr;
}

void* List::UnLinkAndAdvance()
{
    void* obj = ListCursor::UnLinkAndAdvance(Cursor);
    if (obj) Current = IsItem(Cursor) ? Cursor->Data : nullptr;
    return obj;
}

void List::Push(Group* g)
{
    LinkInto(g, 1);
}

// Takes the first item of the whole chain wherever the cursor stood, and leaves the cursor on the
// header. A following Push therefore goes to the front, which gives stack order.
void* List::Pop()
{
    Cursor = ListCursor::HeaderOf(Cursor);
    Current = nullptr;
    if (!Cursor || !IsItem(Cursor->Next)) return nullptr;
    ListObj* first = Cursor->Next;
    void* obj = first->Data;
    first->UnLink();
    Current = IsItem(Cursor->Next) ? Cursor->Next->Data : nullptr;
    return obj;
}

void* List::LinkInto(Group* g, int mode)
{
    return LinkIntoList(Cursor, g, mode);
}

void List::RemoveFrom(Group* g)
{
    RemoveFromList(Cursor, g);
}

bool List::Contains(Group* g) const
{
    return IsInList(Cursor, g);
}

// Counts from the cursor onward, so the result is the full length only when the cursor is on the
// header or first item.
int List::Count() const
{
    int count = 0;
    for (ListObj* n = IsHeader(Cursor) ? Cursor->Next : Cursor; IsItem(n); n = n->Next) ++count;
    return count;
}

bool List::MoveForward()
{
    if (!IsItem(Cursor) || !IsItem(Cursor->Next)) return false;
    SwapWithNext(Cursor);
    Current = Cursor->Data;
    return true;
}

ListObj* List::PushForward()
{
    return PushListObjForward(Cursor);
}

void List::Clear(uint8_t flags)
{
    ListObj* chain = Cursor ? ListCursor::HeaderOf(Cursor) : nullptr;
    // A result of 1 means ClearList had to create the chain, which this List must then free.
    if (ClearList(&chain, flags | LIST_NO_REGISTER)) OwnsChain = 1;
    // The nodes are gone; a walker that stood on one now stands on the header.
    Cursor = chain;
    Current = nullptr;
}

void List::Dump() const
{
    DumpList(Cursor);
}
void List::Debug() const
{
    DumpList(Cursor);
}
