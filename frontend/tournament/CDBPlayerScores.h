// CDBPlayerScores: scores.dbf (one record per player and tournament) and
// the per-tournament score tables "SC%06ld.dbf" that a closed tournament's
// records move into. Record length 425, 37 fields.
//
// Per record: three ranking groups of five best scores (u32, best first)
// with their totals and ranks (TOTAL -1 marks a group the tournament does
// not use; RANK -1 = not ranked yet), the times of the five scores of the
// last group in use, play counters, and a dirty flag for the exchange with
// the tournament service. Writing a record keeps its DUMMY bytes as read.
#pragma once
#include "CDBase.h"

class CDBPlayerScores : public CDBase {
public:
    static constexpr uint16_t kRecordLength = 425;
    static constexpr int kFieldCount = 37;
    static constexpr int kGroups = 3;
    static constexpr int kScores = 5;

    // name inside the database folder; null = "scores.dbf".
    explicit CDBPlayerScores(const char* name = nullptr);
    ~CDBPlayerScores() override;

    bool Open() override;
    // scores.dbf is made new in place of a plain file that holds no scores
    // table (CreateInPlaceOfNoTable); another score table only where none is.
    bool Create() override;
    // scores.dbf made new and empty in place of whatever plain file stands
    // there, a whole scores table included (a call's rankings replace it).
    // A link, a folder or anything not plain is left as it is: false.
    bool CreateAnew();
    std::string DamagedInstead(TableFile what) const override;
    bool Read_Record(unsigned long n) override; // false for a deleted record
    bool Read_Next_Record() override;
    bool Write_Record() override;
    bool Real_To_Raw() override;
    bool Raw_To_Real() override;

    // Searches on the stored "%8ld" text; mode 0 from record 1, otherwise
    // after the current record. The found record is converted and current.
    bool Find_Tournament_ID(long tournament, unsigned char mode);
    bool Find_Dirty_Tournament_ID(long tournament, unsigned char mode);
    bool Find_Player_ID(long player, unsigned char mode);
    bool Find_Tournament_Player(long tournament, long player, unsigned char mode);
    // A record of the tournament whose RANK of group (0..2) equals rank. A
    // search from record 1 that finds none replaces rank by the highest rank
    // below it + 1 (1 when none), so callers skip ranks nobody holds.
    bool Find_Tournament_Rank(long tournament, long group, long& rank, unsigned char mode);

    bool Update_Player_ID(long newId, long oldId);
    // Books a score into the current record's groups; writes the record and
    // answers true when a group changed and the write succeeded.
    bool Check_Score(unsigned long score);
    bool Rank_Player(short group);
    bool Rank_Tournament_Player(long tournament, long player, long* totals);
    // Moves the tournament's records into its own score table. Records are
    // deleted here only after their copy was written there; false (with the
    // remaining records kept here) when that table cannot be made or written.
    bool Delete_Tournament_Records(long tournament);

    // What a ranking is built from, as Raw_To_Real would read it.
    struct RankFields {
        int32_t TournID;
        int32_t PlayerID;
        int32_t Total[kGroups];
        int32_t Rank[kGroups];
    };
    // Every live record's ranking fields in record order, for whole-table
    // passes: only the part of each record that holds them is deciphered.
    // With a decipher of its own it may run in another thread (CDBase.h).
    bool ScanRankFields(
        const std::function<void(unsigned long n, const RankFields&)>& visit, const RecordDecipher* decipher = nullptr);

    // "SC%06ld.dbf" of a tournament.
    static void TournamentTableName(long tournament, char* out, size_t size);

    uint8_t Dirty = 0;
    int32_t TournID = 0;
    int32_t PlayerID = 0;
    int32_t NewPlays = 0;
    int32_t NumPlays = 0;
    int32_t Language = 0;
    char Handle[13] = {};
    char City[31] = {};
    char State[36] = {};
    char Location[52] = {};
    int32_t Total[kGroups] = {};
    int32_t Rank[kGroups] = {};
    uint32_t Score[kGroups][kScores] = {};
    time_t ScDate[kScores] = {};

private:
    bool IsScoresTable() const;
    long RankWalk(int32_t tournament, int32_t player, int group, long total, long rank);
    // Set by RankWalk when another player's new rank did not reach the file.
    bool RankWriteFailed = false;
};
