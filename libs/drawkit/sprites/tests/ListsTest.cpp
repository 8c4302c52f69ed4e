/*
 * Tests the linked lists through their cursor class, the typed variant and the free functions.
 * Most cases build a small chain of numbered items, change it, and compare the order read back by
 * Ids, while ExpectConsistent checks the links underneath. Pushing adds at the front, so chains
 * meant to read 1, 2, 3 are pushed in reverse. Items can write their number to a log when
 * destroyed, which shows whether an operation deleted the objects or just the nodes, and in what
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Lists.h"
#include "SpriteTestWorld.h"

namespace {

// An object that records its own destruction.
struct Item : Group {
    explicit Item(int id, std::vector<int>* log = nullptr) : id(id), log(log) { }
    ~Item() override
    {
        // The log has to outlive the item, so the tests declare it before the items or the list.
        if (log) log->push_back(id);
    }
    int id;
    std::vector<int>* log;
};

std::vector<int> Ids(List& l)
{
    std::vector<int> out;
    List walker(l.Cursor);
    // Starts from the header wherever the list's cursor stands, and uses a walker of its own so
    // that cursor does not move.
    for (walker.SetList(ListCursor::HeaderOf(l.Cursor)); walker.Current; walker.Advance(1))
        out.push_back(static_cast<Item*>(walker.Current)->id);
    return out;
}

// Both directions of the chain agree and it ends in a proper end marker.
void ExpectConsistent(ListObj* header)
{
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(header->Prev, nullptr);
    ListObj* n = header;
    while (n->Next) {
        ASSERT_EQ(n->Next->Prev, n);
        n = n->Next;
    }
    // Header and end marker point at each other through Data, which lets code reach the far end
    // without walking the chain.
    EXPECT_EQ(n->Data, header);
    EXPECT_EQ(static_cast<ListObj*>(header->Data), n);
}

} // namespace

TEST(Lists, PushAndPopFormAStackAtTheFront)
{
    Item a(1), b(2);
    List l(nullptr);
    EXPECT_TRUE(l.IsEmpty());
    l.Push(&a);
    l.Push(&b);
    EXPECT_EQ(Ids(l), (std::vector<int>{2, 1}));
    EXPECT_EQ(l.Pop(), &b);
    // After a pop the cursor stands on the new first item; popping an empty list gives null.
    EXPECT_EQ(l.Current, &a);
    EXPECT_EQ(l.Pop(), &a);
    EXPECT_EQ(l.Pop(), nullptr);
    EXPECT_TRUE(l.IsEmpty());
}

TEST(Lists, LinkIntoModes)
{
    Item a(1), b(2), c(3);
    List l;
    l.Push(&a);
    l.LinkInto(&b, 2);
    EXPECT_EQ(Ids(l), (std::vector<int>{1, 2}));
    // Mode 0 links nothing and returns null, so the count stays at 2; mode 1 links at the front
    // and returns the object.
    EXPECT_EQ(LinkIntoList(l.Cursor, &c, 0), nullptr);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(LinkIntoList(l.Cursor, &c, 1), &c);
    EXPECT_EQ(Ids(l), (std::vector<int>{3, 1, 2}));
    ExpectConsistent(l.Cursor);
}

TEST(Lists, CountFromTheCursor)
{
    Item a(1), b(2), c(3);
    List l;
    for (Item* i : {&c, &b, &a}) l.Push(i);
    EXPECT_EQ(l.Count(), 3);
    List w(l.Cursor);
    EXPECT_EQ(w.Current, &a);
    w.Advance(1);
    // The count runs from the cursor to the end, not over the whole chain: from the second of
    // three items it is 2.
    EXPECT_EQ(w.Count(), 2);
    w.Advance(5); // never past the end marker
    EXPECT_EQ(w.Current, nullptr);
    EXPECT_EQ(w.Count(), 0);
    // One step back from the end marker lands on the last item.
    EXPECT_TRUE(w.Backup(1));
    EXPECT_EQ(w.Current, &c);
}

TEST(Lists, BackupFromFirstLandsOnHeader)
{
    Item a(1);
    List l;
    l.Push(&a);
    List w(l.Cursor);
    // The header holds no item, so stepping back onto it reports false and Current is null.
    EXPECT_FALSE(w.Backup(1));
    EXPECT_EQ(w.Current, nullptr);
    EXPECT_EQ(w.Cursor->Prev, nullptr);
}

TEST(Lists, UnLinkAndAdvanceKeepsTheWalkerValid)
{
    Item a(1), b(2);
    List l;
    l.Push(&b);
    l.Push(&a);
    List w(l.Cursor);
    // Returns the object taken out and leaves the cursor on the one after it, so a loop can remove
    // while it walks. On the end marker it returns null and changes nothing.
    EXPECT_EQ(w.UnLinkAndAdvance(), &a);
    EXPECT_EQ(w.Current, &b);
    EXPECT_EQ(w.UnLinkAndAdvance(), &b);
    EXPECT_EQ(w.Current, nullptr);
    EXPECT_EQ(w.UnLinkAndAdvance(), nullptr);
    EXPECT_TRUE(l.IsEmpty());
    ExpectConsistent(l.Cursor);
}

TEST(Lists, RemoveFromListTakesEveryCopy)
{
    Item a(1), b(2), c(3);
    List l;
    // The same item is linked twice, giving 1, 2, 1, 3; one call has to take out both nodes.
    for (Item* i : {&c, &a, &b, &a}) l.Push(i);
    RemoveFromList(l.Cursor, &a);
    EXPECT_EQ(Ids(l), (std::vector<int>{2, 3}));
    EXPECT_FALSE(l.Contains(&a));
    EXPECT_TRUE(l.Contains(&c));
    ExpectConsistent(l.Cursor);
}

TEST(Lists, PushForwardSwapsOrRefusesAtTheEnd)
{
    Item a(1), b(2), c(3);
    List l;
    for (Item* i : {&c, &b, &a}) l.Push(i);
    // The header's Data is the end marker, and the node before that holds the last item, which has
    // nothing to change places with.
    ListObj* last = static_cast<ListObj*>(l.Cursor->Data)->Prev;
    EXPECT_EQ(PushListObjForward(last), nullptr);
    EXPECT_EQ(Ids(l), (std::vector<int>{1, 2, 3}));
    ListObj* first = l.Cursor->Next;
    EXPECT_EQ(PushListObjForward(first), first);
    EXPECT_EQ(Ids(l), (std::vector<int>{2, 1, 3}));
    ExpectConsistent(l.Cursor);

    List w(l.Cursor);
    w.Advance(1); // on 1
    // The cursor moves along with its item, so a second call finds it at the end and is refused.
    EXPECT_TRUE(w.MoveForward());
    EXPECT_EQ(w.Current, &a);
    EXPECT_EQ(Ids(l), (std::vector<int>{2, 3, 1}));
    EXPECT_FALSE(w.MoveForward());
    ExpectConsistent(l.Cursor);
}

TEST(Lists, ClearVisitsInOrderAndDeletesByFlag)
{
    struct Case {
        uint8_t flags;
        std::vector<int> deleted;
    };
    // Without a delete flag the objects survive; LIST_FROM_BACK turns the order of deletion round.
    for (const Case& c : {Case{0, {}}, Case{LIST_DELETE_ENGINE, {1, 2, 3}}, Case{LIST_DELETE_OBJECTS, {1, 2, 3}},
             Case{LIST_DELETE_OBJECTS | LIST_FROM_BACK, {3, 2, 1}},
             Case{LIST_DELETE_SPRITES | LIST_FROM_BACK, {3, 2, 1}}}) {
        std::vector<int> log;
        Item* items[3] = {new Item(1, &log), new Item(2, &log), new Item(3, &log)};
        List l;
        for (int i = 2; i >= 0; --i) l.Push(items[i]);
        l.Clear(c.flags);
        EXPECT_TRUE(l.IsEmpty()) << int(c.flags);
        EXPECT_EQ(log, c.deleted) << int(c.flags);
        ExpectConsistent(l.Cursor);
        // With no flag set nothing was deleted, so the test still owns the items.
        if (c.deleted.empty())
            for (Item* i : items) delete i;
    }
}

TEST(Lists, ContainerFreesNodesButNotObjects)
{
    std::vector<int> log;
    Item a(1, &log), b(2, &log);
    {
        List l;
        l.Push(&a);
        l.Push(&b);
    }
    EXPECT_TRUE(log.empty()); // ASan reports leaked nodes
}

TEST(Lists, WalkerOverAnotherListOwnsNothing)
{
    Item a(1);
    List owner;
    owner.Push(&a);
    {
        List walker(&owner);
        // The walker does not own the chain, so its destruction at the end of this block leaves
        // the owner's item in place.
        EXPECT_EQ(walker.OwnsChain, 0);
        EXPECT_EQ(walker.Current, &a);
    }
    EXPECT_EQ(owner.Count(), 1);
    // A container pointed elsewhere gives up its own chain first.
    List container;
    container.SetList(owner.Cursor);
    EXPECT_EQ(container.OwnsChain, 0);
    EXPECT_EQ(container.Current, &a);
}

TEST(Lists, TypedCursorWalksAndClears)
{
    std::vector<int> log;
    List l;
    for (int i = 3; i >= 1; --i) l.Push(new Item(i, &log));
    ListT<Item> t(&l);
    std::vector<int> seen;
    for (; t.Current; t.Advance(1)) seen.push_back(t.Current->id);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    ListT<Item> clearer(&l);
    // Clearing is started from the header, so the whole chain goes: all three items are logged, in
    // order.
    clearer.SetList(ListCursor::HeaderOf(l.Cursor));
    clearer.Clear(LIST_DELETE_OBJECTS);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(l.IsEmpty());
    ExpectConsistent(ListCursor::HeaderOf(l.Cursor));

    // Made from a null chain, the cursor creates one and owns it.
    ListT<Item> own(static_cast<ListObj*>(nullptr));
    EXPECT_EQ(own.OwnsChain, 1);
}

// Emptiness is told from wherever the cursor stands: on the head, on an
// item, or past the last item on the end marker.
TEST(Lists, IsEmptyWhereverTheCursorStands)
{
    Item a(1), b(2);
    List l;
    EXPECT_TRUE(l.IsEmpty()); // on the head of an empty chain
    // Advancing stops at the end marker however many steps are asked for, here on a chain with no
    // items.
    l.Advance(5);
    EXPECT_TRUE(l.IsEmpty()); // walked onto the end marker
    l.Push(&a);
    l.Push(&b);
    EXPECT_FALSE(l.IsEmpty()); // on the first item
    l.Advance(1);
    EXPECT_FALSE(l.IsEmpty()); // on the last item
    l.Advance(1);
    ASSERT_EQ(l.Current, nullptr);
    EXPECT_FALSE(l.IsEmpty()); // on the end marker behind two items
    // Backing up stops at the head in the same way.
    l.Backup(5);
    EXPECT_FALSE(l.IsEmpty()); // back on the head
    l.Remove(&a);
    l.Remove(&b);
    EXPECT_TRUE(l.IsEmpty());
    l.Advance(3);
    EXPECT_TRUE(l.IsEmpty());
}

namespace sprite_test {

TEST_F(SpriteWorld, ClearListRegistersNewHeadersWithTheWorldUnlessAsked)
{
    ListObjHeader* before = world->ListHeaders;
    ListObj* registered = nullptr;
    EXPECT_EQ(ClearList(&registered, 0), 1);
    EXPECT_EQ(world->ListHeaders, registered);
    EXPECT_EQ(static_cast<ListObjHeader*>(registered)->NextHeader, before);
    ListObj* quiet = nullptr;
    // With LIST_NO_REGISTER the header is made but the world's chain of headers stays as it was.
    EXPECT_EQ(ClearList(&quiet, LIST_NO_REGISTER), 1);
    EXPECT_EQ(world->ListHeaders, registered);
    EXPECT_EQ(static_cast<ListObjHeader*>(quiet)->NextHeader, nullptr);
    // The result is 0 because the header already exists; 1 above meant that one had been made.
    EXPECT_EQ(ClearList(&quiet, 0), 0); // an existing empty chain

    // The world's chain is put back first, or it would still begin with a header that is about to
    // be freed.
    world->ListHeaders = before;
    ListCursor::FreeChain(registered);
    ListCursor::FreeChain(quiet);
}

} // namespace sprite_test

TEST(Lists, EmptinessSeenFromEveryCursorPlace)
{
    Item a(1);
    List full;
    full.Push(&a);
    List empty;
    ListObj* fullHeader = ListCursor::HeaderOf(full.Cursor);
    ListObj* emptyHeader = ListCursor::HeaderOf(empty.Cursor);
    const struct {
        const char* place;
        ListObj* cursor;
        bool empty;
    } cases[] = {
        {"header of an empty chain", emptyHeader, true},
        {"end marker of an empty chain", static_cast<ListObj*>(emptyHeader->Data), true},
        {"header of a chain with an item", fullHeader, false},
        {"the item", fullHeader->Next, false},
        {"end marker after an item", static_cast<ListObj*>(fullHeader->Data), false},
    };
    for (const auto& c : cases) {
        List walker(c.cursor);
        // A walker built from a header starts on the first item, so the cursor is set by hand to
        // test the exact place.
        walker.Cursor = c.cursor; // stand exactly there, header and end marker included
        EXPECT_EQ(walker.IsEmpty(), c.empty) << c.place;
    }
}

// ForEachStillListed searches the chain only if this count has changed, so a removal that went
// uncounted would let it call its function on an object that is already gone.
TEST(Lists, RemovalsCountEveryNodeThatLeavesAChain)
{
    Item a(1), b(2), c(3);
    List l;
    uint64_t before = ListRemovals();
    l.Push(&a);
    l.Push(&b);
    l.Push(&c);
    // Swaps the first two of 3, 2, 1; the nodes stay in the chain, so the count must not move.
    l.MoveForward();
    EXPECT_EQ(ListRemovals(), before) << "adding and reordering remove nothing";
    RemoveFromList(ListCursor::HeaderOf(l.Cursor), &b);
    EXPECT_EQ(ListRemovals(), before + 1);
    l.Pop();
    EXPECT_EQ(ListRemovals(), before + 2);
    // One item is left after the removal and the pop, so clearing adds exactly one.
    l.Clear(0);
    EXPECT_EQ(ListRemovals(), before + 3);
    {
        List owner;
        owner.Push(&a);
        owner.Push(&b);
        before = ListRemovals();
    }
    EXPECT_EQ(ListRemovals(), before + 2) << "a container's own chain is freed with it";
}
