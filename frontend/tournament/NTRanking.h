// Ranking trees and ranking lines. Each running-table slot keeps three
// trees keyed by rank (one per ranking group; value = the group total) and
// one keyed by player ID (value = the player.dbf record number); every node
// names the scores.dbf record that holds it. The trees are plain unbalanced
// binary search trees: a new node is always a leaf, equal keys go right,
// and the first node met on the way down answers a lookup.
//
// Nodes are owned by their tree; Delete_Tree frees a whole tree without
// recursion. Nodes are made with new and freed with delete, which SIndex
// serves from a pool of its own (never malloc/free them). Records from the service are outside input: a damaged rank
// (below -1) is skipped with a debug line.
// Main thread only, apart from RankingTreeBuild's own thread (below).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

struct NT_GameSetting;
class CDBPlayerScores;

struct SIndex {
    SIndex();
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    int32_t key;
    int32_t value;
    uint32_t record;
    SIndex* left;
    SIndex* right;
    SIndex* parent;
};

struct NT_RANKINGRECORD {
    char handle[12];
    int32_t rank;
    int32_t total;
    char city[16]; // not NUL-terminated when the city fills it
    char state[16];
    char location[51];
    uint8_t language;
};

extern NT_RANKINGRECORD NT_CurRankRec;
extern CDBPlayerScores* g_pCDBScores;
extern int32_t NT_CurRankingMax;
extern SIndex* SpecialPRankHead[3];

bool Add_Tree_Node(SIndex*& root, long key, long value, long record);
bool Add_Player_Records_Node(SIndex*& root, long key, long value, long record);
bool Build_Ranking_Tree(long tournament, SIndex** roots, char* table);
bool Build_All_Ranking_Trees(NT_GameSetting* slots);

// Build_All_Ranking_Trees in a thread of its own, for a start that must not
// hold the main thread while a large league's trees are made. Made on the
// main thread with the slots' trees empty: it opens scores.dbf and takes the
// slots' tournaments and the cipher's key there, then reads and links in its
// thread, touching nothing the main thread uses but the node pool (locked).
// Finish (main thread) waits for it and gives the slots the trees the one
// step would have made; until then the slots' trees stay empty and nothing
// may write scores.dbf, read the slots' trees or rebuild the slots.
// Destroyed unfinished, it asks its thread to stop (no more entries are
// gathered or linked; the pass over the table still runs to its end), joins
// it and drops what it made.
class RankingTreeBuild {
public:
    explicit RankingTreeBuild(const NT_GameSetting* slots);
    ~RankingTreeBuild();
    RankingTreeBuild(const RankingTreeBuild&) = delete;
    RankingTreeBuild& operator=(const RankingTreeBuild&) = delete;
    // True once Finish would not wait.
    bool Done() const;
    void Finish(NT_GameSetting* slots);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};
void Delete_Tree(SIndex* root);
void Delete_Ranking_Tree(SIndex** roots);
long Find_Rank_In_Tree(SIndex* root, long key);
long Find_Scores_Record_In_Player_Tree(SIndex* root, long id);
long Find_Player_Record_In_Player_Tree(SIndex* root, long id);
SIndex* Find_Rank_Struct(SIndex* root, long key);
SIndex* Find_Player_Scores_Struct(SIndex* root, long id);
long Find_Max_Rank(SIndex* root, unsigned char flag);

bool GetRankingRecord(unsigned char group, long rank, SIndex* tree, signed char step, NT_RANKINGRECORD* line);
bool NT_GetSpecialRankingRecord(unsigned char group, long rank, NT_RANKINGRECORD* line);
bool NT_RecordEmpty(NT_RANKINGRECORD* line);

// Thousands separators in place. The text must have room for the commas:
// outside callers keep this form; the system's own callers use the sized
// one, which never writes past size bytes (a number that would not fit is
// left as it was and false returned).
void NT_FormatNum(char* text);
bool NT_FormatNumN(char* text, size_t size);

void NT_DisplayPrize(unsigned char group);
void NT_ShowPrize(unsigned char slot, unsigned char group);
void NT_ShowLastUpdate(int x, int y);
void NT_ShowStartAndEnd(unsigned char flags);

void NT_DispHS_AVS(unsigned long);
void NT_RenderAllTournsScreen();
void NT_RenderOneAllTLine(unsigned char, short, short, short);
void NT_DeActivateSpecialTrees();
void NT_ActivateSpecialTrees(unsigned long);
void NT_RankUpOneRec();
void NT_RankDnOneRec();
void NT_ShowRanking(unsigned char);
void NT_InitRankingBmps();
void NT_RenderMainRankingScreen();
void NT_ValidateScope();
void NT_RenderSubRankingScreen();
void NT_ResetCurRankingStart();
unsigned long NT_UpdateScores(unsigned long);
