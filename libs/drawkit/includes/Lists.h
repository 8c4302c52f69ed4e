// Intrusive chains of the sprite engine and the screen objects.
//
// Every engine and screen object derives from Group. Objects sit in doubly
// linked chains of separately allocated nodes (ListObj) that hang off a chain
// head (ListObjHeader); a chain holds untyped pointers, so one object may sit
// in several chains at once. A chain reads: header, item nodes, end marker.
// The header is a ListObj whose Prev is 0 (Data = end marker, Next = first
// node); the end marker is a ListObj whose Next is 0 (Data = the header,
// Prev = the last node).
//
// List and ListT<T> are cursors over a chain. A cursor built over no chain
// creates and owns one (a container); built over an existing chain it only
// walks it (a walker). Lists never own the objects they hold: objects go
// only through the clear flags (1 bitmaps, 2/8 virtual destructor, 4 frame
// event records, 64 the world's sprite deletion) or through their owner.
// A caller must not remove the node under a walker's cursor other than with
// UnLinkAndAdvance, and must not Pop/Remove on a walker it keeps mid-chain.
#pragma once
#include <cstddef>
#include <cstdint>

class List;

class Group {
public:
    explicit Group(List* members = nullptr) : Members(members) { }
    virtual int Serialize(List*) { return 0; }
    virtual ~Group() { }

    List* Members;
};

class ListObj : public Group {
public:
    ListObj(void* data = nullptr, ListObj* prev = nullptr, ListObj* next = nullptr) : Data(data), Prev(prev), Next(next)
    {
    }
    // Takes this item node out of its chain and deletes the node (never the
    // object). Must not be called on a header or an end marker.
    void UnLink();

    void* Data;
    ListObj* Prev;
    ListObj* Next;
};

// A chain head: walked like a node (Data = end marker, Prev = 0, Next = the
// first node), plus the link into the current world's chain of headers.
class ListObjHeader : public ListObj {
public:
    ListObjHeader();
    ~ListObjHeader() override; // destroys the end marker too

    ListObj* EndMarker() const { return static_cast<ListObj*>(Data); }
    ListObj* First() const { return Next; }
    ListObjHeader* NextHeader;
};

// Clear flags.
enum : uint8_t {
    LIST_DELETE_BITMAPS = 1,
    LIST_DELETE_OBJECTS = 2,
    LIST_DELETE_EVENT_RECORDS = 4,
    LIST_DELETE_ENGINE = 8,
    LIST_NO_REGISTER = 16,
    LIST_DELETE_SPRITES = 64,
    LIST_FROM_BACK = 128,
};

// Clearing a chain deletes its objects through the current world, and
// registers a new chain's header with it; without a world, bitmaps and
// sprites are deleted directly and new headers are registered nowhere.

// Free functions on chains.
void* LinkIntoList(ListObj* node, void* data, int mode);
void RemoveFromList(ListObj* header, void* data);
bool IsInList(ListObj* node, void* data);
ListObj* PushListObjForward(ListObj* node);
void DumpList(ListObj* node);
int ClearList(ListObj** chain, uint8_t flags);
// How many item nodes have left chains so far (unlinked, cleared or freed
// with their chain). A walk over a copy of a chain's objects needs to ask
// whether an object is still listed only once this has moved.
uint64_t ListRemovals();

// Helpers shared by List and ListT (the cursor logic is the same for both).
namespace ListCursor {
ListObj* NewChain();              // header + end marker, unregistered
void FreeChain(ListObj* header);  // nodes, end marker, header; never objects
ListObj* HeaderOf(ListObj* node); // walks back to the header
// Moves the cursor to node (a header moves on to its first node) and
// returns the object there (0 on the end marker).
void* Place(ListObj*& cursor, uint8_t& owns, ListObj* node);
void* Step(ListObj*& cursor, int n, bool forward);
void* UnLinkAndAdvance(ListObj*& cursor);
void ClearTyped(ListObj*& cursor, uint8_t& owns, uint8_t flags);
} // namespace ListCursor

class List : public Group {
public:
    List(); // a container with an empty chain of its own
    explicit List(ListObj* chain);
    explicit List(List* other);
    explicit List(std::nullptr_t) : List() { }
    ~List() override;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void SetList(ListObj* node);
    void Set(ListObj* node) { SetList(node); }
    void SetList(List* other);
    void Set(List* other) { SetList(other); }

    bool Advance(int n);
    bool Backup(int n);
    void* UnLinkAndAdvance();
    void Push(Group* g);
    void* Pop();
    void* LinkInto(Group* g, int mode);
    void RemoveFrom(Group* g);
    void Remove(Group* g) { RemoveFrom(g); }
    bool Contains(Group* g) const;
    int Count() const;
    // Every frame asks this of each sprite's event and member lists, so it
    // looks only at the cursor and its neighbours: a header is empty when
    // its first node is its end marker.
    bool IsEmpty() const
    {
        const ListObj* c = Cursor;
        if (!c) return true;
        if (c->Prev == nullptr) return c->Next == c->Data;
        if (c->Next != nullptr) return false;
        return c->Prev->Prev == nullptr; // the end marker: empty when the head precedes it
    }
    bool MoveForward();
    ListObj* PushForward();
    void Clear(uint8_t flags);
    void Dump() const;
    void Debug() const;

    void* Current;
    uint8_t OwnsChain;
    ListObj* Cursor;
};

// Typed cursor; behaves as List. Clear deletes objects only with flag 2.
template <class T> class ListT : public Group {
public:
    explicit ListT(List* list) : Current(nullptr), Cursor(nullptr), OwnsChain(0) { Set(list); }
    explicit ListT(ListObj* chain) : Current(nullptr), Cursor(nullptr), OwnsChain(0)
    {
        if (chain)
            SetList(chain);
        else {
            Cursor = ListCursor::NewChain();
            OwnsChain = 1;
        }
    }
    ~ListT() override
    {
        if (OwnsChain && Cursor) ListCursor::FreeChain(ListCursor::HeaderOf(Cursor));
    }
    ListT(const ListT&) = delete;
    ListT& operator=(const ListT&) = delete;

    bool Advance(int n)
    {
        Current = static_cast<T*>(ListCursor::Step(Cursor, n, true));
        return Current != nullptr;
    }
    T* UnLinkAndAdvance()
    {
        T* obj = static_cast<T*>(ListCursor::UnLinkAndAdvance(Cursor));
        Current = Cursor ? static_cast<T*>(Cursor->Next && Cursor->Prev ? Cursor->Data : nullptr) : nullptr;
        return obj;
    }
    void Set(List* list)
    {
        if (!list) {
            if (!Cursor) {
                Cursor = ListCursor::NewChain();
                OwnsChain = 1;
            }
            return;
        }
        SetList(list->Cursor);
    }
    void SetList(ListObj* node) { Current = static_cast<T*>(ListCursor::Place(Cursor, OwnsChain, node)); }
    void Clear(uint8_t flags)
    {
        ListCursor::ClearTyped(Cursor, OwnsChain, flags);
        Current = nullptr;
    }

    T* Current;
    ListObj* Cursor;
    uint8_t OwnsChain;
};
