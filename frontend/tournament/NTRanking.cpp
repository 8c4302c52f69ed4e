// Ranking trees, ranking lines and the rankings module's small displays.
//
// The trees keep the lookup rule of a plain search tree (equal keys lie
// after the earlier one, the earliest inserted answers) but are kept
// balanced as a treap whose priorities are a hash of the node's address:
// the service sends score records in rank order, and a plain tree built
// from them would be a list that every lookup walks to the end.
//
// A rebuild makes tens of thousands of nodes at once: it reads the score
// table in one pass, gathers each tree's nodes, orders them once (the
// service's rank order is usually kept already) and links each tree from
// that order in one sweep, giving the very treap that inserting them one by
// one would give. Nodes come from a pool that keeps freed nodes for the
// next rebuild.
#include "NTRanking.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KORBA_NODE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KORBA_NODE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KORBA_NODE_POISON(p, n) ((void)(p), (void)(n))
#define KORBA_NODE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "Fonts.h"
#include "Graphics.h"
#include "NTPlayerRecord.h"
#include "NTRunning.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "OwnThreads.h"
#include "RecordCipher.h"
#include "kglob.h"

NT_RANKINGRECORD NT_CurRankRec = {};
CDBPlayerScores* g_pCDBScores = nullptr;
int32_t NT_CurRankingMax = 0;
SIndex* SpecialPRankHead[3] = {nullptr, nullptr, nullptr};

SIndex::SIndex() : key(0), value(0), record(0), left(nullptr), right(nullptr), parent(nullptr)
{
}

namespace {

// Nodes live in large blocks, one bit per node telling whether it is free,
// and a new node is always the free one at the lowest address. A rebuild
// frees every tree and then makes them all again in key order, so each
// tree lands in consecutive memory, in the order its nodes are linked and
// walked; a list of freed nodes would hand them out in the order the last
// delete met them, scattered, and the rebuild would spend its time
// waiting on memory. The blocks live as long as the process (main thread
// only, like the trees). Under the address sanitizer a free node stays
// poisoned, so a use after Delete_Tree is still caught.
//
// The background build (RankingTreeBuild) links its trees in its own
// thread: it holds the pool's lock for a whole tree (PoolHold), every other
// taker and giver locks it for one node.
class NodePool {
public:
    void* Take()
    {
        for (; firstFree_ < blocks_.size(); ++firstFree_) {
            Block& k = *blocks_[firstFree_];
            for (; k.lowestWord < kWords; ++k.lowestWord) {
                uint64_t& word = k.free[k.lowestWord];
                if (!word) continue;
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(word));
                word &= word - 1;
                SIndex* node = k.Node(k.lowestWord * 64 + bit);
                KORBA_NODE_UNPOISON(node, sizeof(SIndex));
                return node;
            }
        }
        Grow();
        return Take();
    }

    void Give(void* p)
    {
        Block& k = *reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(p) & ~(kBlockBytes - 1));
        const size_t n = static_cast<size_t>(static_cast<SIndex*>(p) - k.Node(0));
        const uint32_t w = static_cast<uint32_t>(n / 64);
        k.free[w] |= uint64_t(1) << (n % 64);
        if (w < k.lowestWord) k.lowestWord = w;
        if (k.index < firstFree_) firstFree_ = k.index;
        KORBA_NODE_POISON(p, sizeof(SIndex));
    }

private:
    static constexpr size_t kBlockBytes = size_t(1) << 18; // blocks are aligned to their size
    static constexpr uint32_t kWords = 100;
    static constexpr size_t kNodes = kWords * 64;
    struct Block {
        uint64_t free[kWords];
        uint32_t lowestWord; // no free node in a word below this one
        uint32_t index;      // place in blocks_
        alignas(SIndex) unsigned char storage[kNodes * sizeof(SIndex)];
        SIndex* Node(size_t n) { return reinterpret_cast<SIndex*>(storage) + n; }
    };
    static_assert(sizeof(Block) <= kBlockBytes, "a block's nodes fit in it");

    void Grow()
    {
        void* raw = ::operator new(kBlockBytes, std::align_val_t(kBlockBytes));
        Block* k = static_cast<Block*>(raw);
        for (uint64_t& word : k->free) word = ~uint64_t(0);
        k->lowestWord = 0;
        k->index = static_cast<uint32_t>(blocks_.size());
        KORBA_NODE_POISON(k->storage, sizeof k->storage);
        blocks_.push_back(k);
    }

    std::vector<Block*> blocks_;
    size_t firstFree_ = 0; // no free node in a block below this one
};

NodePool& Pool()
{
    static NodePool* pool = new NodePool(); // outlives every tree, even static ones
    return *pool;
}

std::mutex& PoolLock()
{
    static std::mutex* lock = new std::mutex(); // outlives every tree, like the pool
    return *lock;
}
thread_local bool t_poolHeld = false;

// Holds the pool for this thread while it makes many nodes.
class PoolHold {
public:
    PoolHold() : hold_(PoolLock()) { t_poolHeld = true; }
    ~PoolHold() { t_poolHeld = false; }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

private:
    std::lock_guard<std::mutex> hold_;
};

} // namespace

void* SIndex::operator new(size_t size)
{
    if (size != sizeof(SIndex)) return ::operator new(size);
    if (t_poolHeld) return Pool().Take();
    std::lock_guard<std::mutex> hold(PoolLock());
    return Pool().Take();
}

void SIndex::operator delete(void* p, size_t size) noexcept
{
    if (!p) return;
    if (size != sizeof(SIndex)) {
        ::operator delete(p);
        return;
    }
    if (t_poolHeld) {
        Pool().Give(p);
        return;
    }
    std::lock_guard<std::mutex> hold(PoolLock());
    Pool().Give(p);
}

namespace {

uint32_t Priority(const SIndex* n)
{
    uint64_t x = reinterpret_cast<uintptr_t>(n);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
}

// Turns n above its parent, keeping the in-order sequence.
void RotateUp(SIndex*& root, SIndex* n)
{
    SIndex* p = n->parent;
    SIndex* g = p->parent;
    if (p->left == n) {
        p->left = n->right;
        if (n->right) n->right->parent = p;
        n->right = p;
    } else {
        p->right = n->left;
        if (n->left) n->left->parent = p;
        n->left = p;
    }
    p->parent = n;
    n->parent = g;
    if (!g)
        root = n;
    else if (g->left == p)
        g->left = n;
    else
        g->right = n;
}

// The earliest inserted node of the key: the leftmost of the equal keys.
SIndex* FindFirst(SIndex* root, long key)
{
    SIndex* hit = nullptr;
    SIndex* n = root;
    while (n) {
        if (key < n->key) {
            n = n->left;
        } else if (key > n->key) {
            n = n->right;
        } else {
            hit = n;
            n = n->left;
        }
    }
    return hit;
}

void EmptyLine(NT_RANKINGRECORD* line)
{
    std::memset(line, 0, sizeof *line);
}

// The player's language index as the screens may use it.
uint8_t CheckedLanguage(long language, long player)
{
    const long index = language & 0xFF;
    if (index < 32) return static_cast<uint8_t>(index);
    KGlob.System.FileDebug("Player %ld has unknown language index %ld: shown in English\n", player, index);
    return 0;
}

void FillLine(NT_RANKINGRECORD* line, const CDBPlayerScores& s, unsigned char group)
{
    EmptyLine(line);
    std::memcpy(line->handle, s.Handle, 10);
    line->handle[10] = 0;
    // City and state fill their fields without a NUL when they are long
    // enough; the line was cleared, so a shorter one stays NUL-padded.
    std::memcpy(line->city, s.City, strnlen(s.City, sizeof line->city));
    std::memcpy(line->state, s.State, strnlen(s.State, sizeof line->state));
    std::memcpy(line->location, s.Location, strnlen(s.Location, sizeof line->location - 1));
    line->rank = s.Rank[group];
    line->total = s.Total[group];
    line->language = CheckedLanguage(s.Language, s.PlayerID);
}

bool OpenSharedScores()
{
    if (g_pCDBScores) return true;
    g_pCDBScores = new CDBPlayerScores();
    if (g_pCDBScores->Open()) return true;
    delete g_pCDBScores;
    g_pCDBScores = nullptr;
    return false;
}

// Ranks come from the service and count every location's players, so a
// local table may hold rank 5,000 among ten records; only a rank below -1
// (-1 = not ranked yet, 0 = unused) is a damaged record.
void SayDamagedRank(unsigned long record, long rank)
{
    KGlob.System.FileDebug("Score record %lu holds rank %ld: skipped\n", record, rank);
}

// A damaged rank the background build met, said on the main thread.
struct DamagedRank {
    unsigned long record;
    long rank;
};

// damaged: where a build in another thread keeps what it met (null: say it now).
bool RankUsable(long rank, unsigned long record, std::vector<DamagedRank>* damaged = nullptr)
{
    if (rank > 0) return true;
    if (rank < -1) {
        if (damaged)
            damaged->push_back({record, rank});
        else
            SayDamagedRank(record, rank);
    }
    return false;
}

// One node to be, gathered in record order (the order of insertion).
struct TreeEntry {
    int32_t key;
    int32_t value;
    uint32_t record;
};
using TreeEntries = std::vector<TreeEntry>;

// Links entries ordered by key, equal keys in insertion order, into the
// treap that inserting them one by one would build: the in-order sequence
// is the entries' order and every node's priority is at most its parent's.
// The right spine of the tree so far is kept on a stack; a new node takes
// the lower-priority tail of it as its left subtree.
SIndex* LinkOrdered(const TreeEntries& entries)
{
    struct SpineNode {
        SIndex* node;
        uint32_t priority;
    };
    std::vector<SpineNode> spine;
    spine.reserve(64);
    for (const TreeEntry& e : entries) {
        SIndex* node = new SIndex();
        node->key = e.key;
        node->value = e.value;
        node->record = e.record;
        const uint32_t priority = Priority(node);
        SIndex* below = nullptr;
        while (!spine.empty() && spine.back().priority < priority) {
            below = spine.back().node;
            spine.pop_back();
        }
        node->left = below;
        if (below) below->parent = node;
        if (!spine.empty()) {
            spine.back().node->right = node;
            node->parent = spine.back().node;
        }
        spine.push_back({node, priority});
    }
    return spine.empty() ? nullptr : spine.front().node;
}

// Adds a tree's gathered entries. An empty tree is linked at once; a tree
// that already holds nodes takes them one by one in record order.
void AddEntries(SIndex*& root, TreeEntries& entries)
{
    if (entries.empty()) return;
    if (root) {
        for (const TreeEntry& e : entries) Add_Tree_Node(root, e.key, e.value, e.record);
        return;
    }
    auto before
        = [](const TreeEntry& a, const TreeEntry& b) { return a.key != b.key ? a.key < b.key : a.record < b.record; };
    if (!std::is_sorted(entries.begin(), entries.end(), before)) std::sort(entries.begin(), entries.end(), before);
    root = LinkOrdered(entries);
}

void GatherRanks(TreeEntries* groups, unsigned long n, const CDBPlayerScores::RankFields& f,
    std::vector<DamagedRank>* damaged = nullptr)
{
    for (int g = 0; g < NT_GROUPS; ++g)
        if (RankUsable(f.Rank[g], n, damaged)) groups[g].push_back({f.Rank[g], f.Total[g], static_cast<uint32_t>(n)});
}

// Every slot's group and player entries from one pass over scores.dbf, in
// record order; each record goes to the first slot of its tournament.
struct SlotEntries {
    TreeEntries groups[NT_SLOTS][NT_GROUPS];
    TreeEntries players[NT_SLOTS];

    void Clear()
    {
        for (int slot = 0; slot < NT_SLOTS; ++slot) {
            for (TreeEntries& g : groups[slot]) g.clear();
            players[slot].clear();
        }
    }
    void Gather(CDBPlayerScores& scores, const int32_t (&tournaments)[NT_SLOTS], const RecordDecipher* decipher,
        std::vector<DamagedRank>* damaged, const std::atomic<bool>* stop)
    {
        scores.ScanRankFields(
            [&](unsigned long n, const CDBPlayerScores::RankFields& f) {
                if (stop && stop->load(std::memory_order_relaxed)) return;
                int slot = 0;
                while (slot < NT_SLOTS && tournaments[slot] != f.TournID) ++slot;
                if (slot == NT_SLOTS) return;
                GatherRanks(groups[slot], n, f, damaged);
                players[slot].push_back({f.PlayerID, 0, static_cast<uint32_t>(n)});
            },
            decipher);
    }
};

} // namespace

bool Add_Tree_Node(SIndex*& root, long key, long value, long record)
{
    SIndex* node = new SIndex();
    node->key = static_cast<int32_t>(key);
    node->value = static_cast<int32_t>(value);
    node->record = static_cast<uint32_t>(record);
    if (!root) {
        root = node;
        return true;
    }
    SIndex* at = root;
    for (;;) {
        SIndex*& next = key < at->key ? at->left : at->right;
        if (!next) {
            next = node;
            node->parent = at;
            break;
        }
        at = next;
    }
    while (node->parent && Priority(node) > Priority(node->parent)) RotateUp(root, node);
    return true;
}

bool Add_Player_Records_Node(SIndex*& root, long key, long value, long record)
{
    return Add_Tree_Node(root, key, value, record);
}

bool Build_Ranking_Tree(long tournament, SIndex** roots, char* table)
{
    CDBPlayerScores scores(table);
    if (!scores.Open()) return true;
    TreeEntries groups[NT_GROUPS];
    scores.ScanRankFields([&](unsigned long n, const CDBPlayerScores::RankFields& f) {
        if (f.TournID == tournament) GatherRanks(groups, n, f);
    });
    for (int g = 0; g < NT_GROUPS; ++g) AddEntries(roots[g], groups[g]);
    return true;
}

bool Build_All_Ranking_Trees(NT_GameSetting* slots)
{
    CDBPlayerScores scores;
    if (!scores.Open()) return true;
    // Kept from one rebuild to the next: grown once to the table's size,
    // they cost no allocation (and no fresh pages) on the later rebuilds.
    static SlotEntries entries;
    entries.Clear();
    int32_t tournaments[NT_SLOTS];
    for (int slot = 0; slot < NT_SLOTS; ++slot) tournaments[slot] = slots[slot].TournID;
    entries.Gather(scores, tournaments, nullptr, nullptr, nullptr);
    for (int slot = 0; slot < NT_SLOTS; ++slot) {
        for (int g = 0; g < NT_GROUPS; ++g) AddEntries(slots[slot].RankTrees[g], entries.groups[slot][g]);
        AddEntries(slots[slot].PlayerTree, entries.players[slot]);
    }
    return true;
}

// The worker owns, from its start until Finish joins it: the score table
// object (opened here, then read only through its descriptor, and closed by
// the worker once read), its own
// decipher, the slots' tournament IDs as they were at the start, the
// entries and the trees it links. It shares only the node pool, under the
// pool's lock. Nothing it makes is seen before Finish.
struct RankingTreeBuild::Work {
    // The close syncs the file, which can take a while: it must not hold
    // the main thread when the trees are taken.
    std::unique_ptr<CDBPlayerScores> scores{new CDBPlayerScores()};
    bool opened = false;
    RecordDecipher decipher;
    int32_t tournaments[NT_SLOTS];
    SlotEntries entries;
    SIndex* groupRoots[NT_SLOTS][NT_GROUPS] = {};
    SIndex* playerRoots[NT_SLOTS] = {};
    std::vector<DamagedRank> damaged;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread thread;

    void Run()
    {
        const OwnThreads::Scope own("ranking-trees");
        if (opened) {
            entries.Gather(*scores, tournaments, &decipher, &damaged, &stop);
            scores.reset();
            for (int slot = 0; slot < NT_SLOTS && !stop.load(); ++slot) {
                PoolHold hold;
                for (int g = 0; g < NT_GROUPS; ++g) AddEntries(groupRoots[slot][g], entries.groups[slot][g]);
                AddEntries(playerRoots[slot], entries.players[slot]);
            }
        }
        scores.reset();
        done.store(true, std::memory_order_release);
    }

    void DeleteTrees()
    {
        for (int slot = 0; slot < NT_SLOTS; ++slot) {
            Delete_Ranking_Tree(groupRoots[slot]);
            Delete_Tree(playerRoots[slot]);
            playerRoots[slot] = nullptr;
        }
    }
};

RankingTreeBuild::RankingTreeBuild(const NT_GameSetting* slots) : work_(new Work())
{
    Work& w = *work_;
    w.opened = w.scores->Open();
    for (int slot = 0; slot < NT_SLOTS; ++slot) w.tournaments[slot] = slots[slot].TournID;
    w.thread = std::thread([&w] { w.Run(); });
}

RankingTreeBuild::~RankingTreeBuild()
{
    if (!work_) return;
    work_->stop.store(true);
    if (work_->thread.joinable()) work_->thread.join();
    work_->DeleteTrees();
}

bool RankingTreeBuild::Done() const
{
    return !work_ || work_->done.load(std::memory_order_acquire);
}

void RankingTreeBuild::Finish(NT_GameSetting* slots)
{
    if (!work_) return;
    std::unique_ptr<Work> w = std::move(work_);
    w->thread.join();
    for (const DamagedRank& d : w->damaged) SayDamagedRank(d.record, d.rank);
    for (int slot = 0; slot < NT_SLOTS; ++slot) {
        NT_GameSetting& s = slots[slot];
        // The slots are empty while a build runs; should one have been
        // given nodes all the same, the build's entries join it one by one,
        // as the build in one step would add them.
        for (int g = 0; g < NT_GROUPS; ++g) {
            if (!s.RankTrees[g]) {
                s.RankTrees[g] = w->groupRoots[slot][g];
                w->groupRoots[slot][g] = nullptr;
            } else {
                AddEntries(s.RankTrees[g], w->entries.groups[slot][g]);
            }
        }
        if (!s.PlayerTree) {
            s.PlayerTree = w->playerRoots[slot];
            w->playerRoots[slot] = nullptr;
        } else {
            AddEntries(s.PlayerTree, w->entries.players[slot]);
        }
    }
    w->DeleteTrees();
}

void Delete_Tree(SIndex* root)
{
    SIndex* n = root;
    while (n) {
        if (n->left) {
            n = n->left;
        } else if (n->right) {
            n = n->right;
        } else {
            SIndex* up = n->parent;
            if (up) (up->left == n ? up->left : up->right) = nullptr;
            delete n;
            n = up;
        }
    }
}

void Delete_Ranking_Tree(SIndex** roots)
{
    for (int g = 0; g < NT_GROUPS; ++g) {
        if (!roots[g]) continue;
        Delete_Tree(roots[g]);
        roots[g] = nullptr;
    }
}

long Find_Rank_In_Tree(SIndex* root, long key)
{
    const SIndex* n = FindFirst(root, key);
    return n ? static_cast<long>(n->record) : 0;
}

long Find_Scores_Record_In_Player_Tree(SIndex* root, long id)
{
    return Find_Rank_In_Tree(root, id);
}

long Find_Player_Record_In_Player_Tree(SIndex* root, long id)
{
    const SIndex* n = FindFirst(root, id);
    return n ? n->value : 0;
}

SIndex* Find_Rank_Struct(SIndex* root, long key)
{
    return FindFirst(root, key);
}
SIndex* Find_Player_Scores_Struct(SIndex* root, long id)
{
    return FindFirst(root, id);
}

long Find_Max_Rank(SIndex* root, unsigned char flag)
{
    if (!root) return 0;
    const SIndex* before = nullptr;
    const SIndex* n = root;
    while (n) {
        if (!flag && n->value == 0) return before ? before->key : 0;
        before = n;
        n = n->right;
    }
    return before->key;
}

bool GetRankingRecord(unsigned char group, long rank, SIndex* tree, signed char step, NT_RANKINGRECORD* line)
{
    if (!line) return false;
    EmptyLine(line);
    if (group >= NT_GROUPS || !OpenSharedScores()) return false;
    long record = 0;
    long r = rank;
    do {
        record = Find_Rank_In_Tree(tree, r);
        r += step;
        if (record || step == 0 || r < 1) break;
    } while (r <= NT_CurRankingMax);
    if (!record || !g_pCDBScores->Read_Record(static_cast<unsigned long>(record))) return false;
    if (g_pCDBScores->Total[group] == 0 && g_pCDBScores->PlayerID != NT_CurRecord.id) return false;
    FillLine(line, *g_pCDBScores, group);
    return true;
}

bool NT_GetSpecialRankingRecord(unsigned char group, long rank, NT_RANKINGRECORD* line)
{
    if (!line || group >= NT_GROUPS || !g_pCDBScores) return false;
    const long record = Find_Rank_In_Tree(SpecialPRankHead[group], rank);
    const int32_t keptRank = line->rank;
    if (!record || !g_pCDBScores->Read_Record(static_cast<unsigned long>(record))) {
        EmptyLine(line);
        line->rank = keptRank;
        return false;
    }
    if (g_pCDBScores->Total[group] == 0 && g_pCDBScores->PlayerID != NT_CurRecord.id) {
        EmptyLine(line);
        line->rank = keptRank;
        return false;
    }
    FillLine(line, *g_pCDBScores, group);
    line->rank = keptRank;
    return true;
}

bool NT_RecordEmpty(NT_RANKINGRECORD* line)
{
    for (int i = 0; i < 10; ++i) {
        if (line->handle[i] == ' ') continue;
        return line->handle[i] == 0;
    }
    return true;
}

bool NT_FormatNumN(char* text, size_t size)
{
    if (!text) return false;
    const size_t len = strnlen(text, size);
    if (len == 0 || len == size) return len == 0;
    const size_t grown = len + (len - 1) / 3;
    if (grown + 1 > size) return false;
    text[grown] = 0;
    size_t from = len;
    size_t to = grown;
    int digits = 0;
    while (from > 0) {
        text[--to] = text[--from];
        if (++digits == 3 && from > 0) {
            text[--to] = ',';
            digits = 0;
        }
    }
    return true;
}

// Outside callers pass a buffer sized for the commas; a number has at most
// 10 digits and 3 commas.
void NT_FormatNum(char* text)
{
    NT_FormatNumN(text, text ? strnlen(text, 64) + 5 : 0);
}

namespace {

BmpFont* RankFont()
{
    return KGraphics::Fonts[6];
} // "18x18w"

void Draw(BmpFont* f, const char* text, int x, int y, int w, int h)
{
    f->DisplayWithSmackedFont(
        text, x, y, static_cast<unsigned short>(w), static_cast<unsigned short>(h), 0, NVRAMData.CurrentLanguage, 0, 1);
}

// "STARTS"/"STARTED" or "ENDS"/"ENDED" and the time, one status line.
void StatusLine(BmpFont* f, const char* label, long when, int y, bool lit)
{
    char text[NT_TIME_STR_SIZE];
    std::snprintf(text, sizeof text, "%s:", NT_Phrase(label));
    f->SetColorEffect(0, lit ? -255 : 0, lit ? -255 : 0, 0);
    Draw(f, text, 16, y, 80, f->Height());
    NT_GetTimeStr(text, when);
    f->SetColorEffect(0, lit ? -255 : 0, -255, 0);
    Draw(f, text, 100, y, 120, f->Height());
}

} // namespace

void NT_DisplayPrize(unsigned char group)
{
    BmpFont* f = RankFont();
    if (!f || group >= NT_GROUPS || tourn_channel >= NT_SLOTS) return;
    f->SetColorEffect(0, 0, 0, 0);
    f->SmackKernOff();
    f->SetJustify(2, 0);
    Draw(f, NT_Info[tourn_channel].Prizes[group], 14, 100, 460, 20);
}

void NT_ShowPrize(unsigned char slot, unsigned char group)
{
    BmpFont* f = RankFont();
    if (!f || group >= NT_GROUPS || slot >= NT_SLOTS) return;
    f->SetCharSpacing(4);
    f->SetJustify(2, 0);
    f->SmackKernOn();
    f->SetColorEffect(0, 0, 0, 0);
    Draw(f, NT_Info[slot].Prizes[group], 380, 440, 260, f->Height());
    f->SetCharSpacing(10);
    f->SetJustify(0, 0);
}

void NT_ShowLastUpdate(int x, int y)
{
    BmpFont* f = RankFont();
    if (!f) return;
    const unsigned char spacing = f->CharSpacing();
    f->SmackKernOn();
    f->SetCharSpacing(4);
    f->SetJustify(0, 0);
    char text[64];
    std::snprintf(text, sizeof text, "%s:", NT_Phrase("LAST UPDATE"));
    Draw(f, text, x, y, 136, 20);
    long last;
    {
        NT_SysSetup setup;
        last = setup.GetLastSuccessTime();
    }
    if (last) {
        const time_t t = last;
        struct tm tm;
        localtime_r(&t, &tm);
        const bool english = NVRAMData.CurrentLanguage == 1;
        std::snprintf(text, sizeof text, "%d:%02d %d/%d/%d", tm.tm_hour, tm.tm_min,
            english ? tm.tm_mon + 1 : tm.tm_mday, english ? tm.tm_mday : tm.tm_mon + 1, tm.tm_year + 1900);
    } else {
        std::snprintf(text, sizeof text, "%s", NT_Phrase("N/A"));
    }
    f->SetColorEffect(0, 0, -255, 0);
    Draw(f, text, x + 140, y, 120, 20);
    f->SetCharSpacing(spacing);
}

void NT_ShowStartAndEnd(unsigned char flags)
{
    BmpFont* f = RankFont();
    if (!f || tourn_channel >= NT_SLOTS) return;
    NT_GameSetting& s = NT_Info[tourn_channel];
    const time_t now = NT_Now();
    f->SmackKernOn();
    f->SetCharSpacing(4);
    if (flags && now < s.Start) flags = 2;
    if (now >= s.Start && s.Status == TOURN_STATUS_SCHEDULED) {
        s.Status = TOURN_STATUS_RUNNING;
        Save_Tournament_Status(tourn_channel);
    }
    StatusLine(f, now < s.Start ? "STARTS" : "STARTED", static_cast<long>(s.Start), 425, flags == 2);
    if (now >= s.End && s.Status == TOURN_STATUS_RUNNING) {
        s.Status = TOURN_STATUS_ENDED;
        Save_Tournament_Status(tourn_channel);
    }
    StatusLine(f, now < s.End ? "ENDS" : "ENDED", static_cast<long>(s.End), 445, flags == 1);
    f->SetCharSpacing(10);
}

void NT_DispHS_AVS(unsigned long)
{
}
void NT_RenderAllTournsScreen()
{
}
void NT_RenderOneAllTLine(unsigned char, short, short, short)
{
}
void NT_DeActivateSpecialTrees()
{
}
void NT_ActivateSpecialTrees(unsigned long)
{
}
void NT_RankUpOneRec()
{
}
void NT_RankDnOneRec()
{
}
void NT_ShowRanking(unsigned char)
{
}
void NT_InitRankingBmps()
{
    std::printf("NT_InitRankingBmps() placeholder\n");
}
void NT_RenderMainRankingScreen()
{
    std::printf("NT_RenderMainRankingScreen() placeholder\n");
}
void NT_ValidateScope()
{
    std::printf("NT_ValidateScope( void ) placeholder\n");
}
void NT_RenderSubRankingScreen()
{
    std::printf("NT_RenderSubRankingScreen( void ) placeholder\n");
}
void NT_ResetCurRankingStart()
{
    std::printf("NT_ResetCurRankingStart placeholder\n");
}
unsigned long NT_UpdateScores(unsigned long)
{
    std::printf("NT_Rank:NT_UpdateScores() stub.\n");
    return 0;
}
