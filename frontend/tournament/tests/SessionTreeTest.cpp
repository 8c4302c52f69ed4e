// The session's in-memory trees (player index, location index, a
// tournament's player and rank trees): a whole player table arrives in ID
// order, ranks arrive counted upward, and equal keys must still find the
// first one inserted.
#include <algorithm>
#include <random>
#include <vector>

#include "ServiceTestSupport.h"

namespace {

int Depth(const SPlayer* root)
{
    // Iterative: the tree under test may be a list.
    std::vector<std::pair<const SPlayer*, int>> todo;
    int deepest = 0;
    if (root) todo.push_back({root, 1});
    while (!todo.empty()) {
        auto [n, d] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, d);
        if (n->Left) todo.push_back({n->Left, d + 1});
        if (n->Right) todo.push_back({n->Right, d + 1});
    }
    return deepest;
}

// Every child names its parent, and the keys stand in order (turns of the
// tree may bring an equal key to either side).
bool Linked(const SPlayer* root)
{
    std::vector<const SPlayer*> todo;
    if (root) {
        if (root->Parent) return false;
        todo.push_back(root);
    }
    while (!todo.empty()) {
        const SPlayer* n = todo.back();
        todo.pop_back();
        if (n->Left && (n->Left->Parent != n || n->Left->Key > n->Key)) return false;
        if (n->Right && (n->Right->Parent != n || n->Right->Key < n->Key)) return false;
        if (n->Left) todo.push_back(n->Left);
        if (n->Right) todo.push_back(n->Right);
    }
    return true;
}

TEST_F(ServiceCall, TreesOfKeysInOrderStayShallow)
{
    CRallyvantaSocket session(0);
    const long n = 100000;
    struct Case {
        const char* what;
        long first, step;
    } cases[] = {{"IDs upward", 1, 1}, {"temporary IDs downward", 0x7FFFFFFE, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPlayer* root = nullptr;
        for (long i = 0; i < n; ++i) ASSERT_TRUE(session.Add_Player_Node(root, c.first + i * c.step, i + 1));
        EXPECT_LE(Depth(root), 80);
        EXPECT_TRUE(Linked(root));
        for (long i = 0; i < n; i += 997) EXPECT_EQ(session.Find_Player_ID(root, c.first + i * c.step), i + 1);
        EXPECT_EQ(session.Find_Player_ID(root, c.first - c.step), 0);
        session.Delete_Player_Index(root);
    }
}

TEST_F(ServiceCall, EqualKeysFindTheFirstInserted)
{
    CRallyvantaSocket session(0);
    // Keys 0..49 each inserted 40 times, in shuffled order: the value of a
    // key's first insertion is what a lookup gives, however the tree turned.
    std::vector<long> keys;
    for (int round = 0; round < 40; ++round)
        for (long k = 0; k < 50; ++k) keys.push_back(k);
    std::mt19937 rng(7);
    std::shuffle(keys.begin(), keys.end(), rng);
    std::vector<long> first(50, 0);
    SPlayer* root = nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(session.Add_Player_Node(root, keys[i], long(i + 1)));
        if (!first[size_t(keys[i])]) first[size_t(keys[i])] = long(i + 1);
    }
    EXPECT_TRUE(Linked(root));
    for (long k = 0; k < 50; ++k) {
        EXPECT_EQ(session.Find_Player_ID(root, k), first[size_t(k)]) << k;
        ASSERT_NE(session.Find_Player_Struct(root, k), nullptr);
        EXPECT_EQ(session.Find_Player_Struct(root, k)->Value, uint32_t(first[size_t(k)])) << k;
    }
    session.Delete_Player_Index(root);
}

} // namespace
