// Feeds arbitrary bytes to every table class as a table file (and, for the
// player table, the rest of the input as its index), then walks, searches
// and updates it. A damaged file must be refused or read within bounds.
// Input: u16 little-endian length L of the table part, L table bytes, the
// rest the player index.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "MachineRoot.h"

namespace {

std::string g_db;

void Setup()
{
    if (!g_db.empty()) return;
    std::string tmpl = std::string(P_tmpdir) + "/korba-tablefuzz-XXXXXX";
    char* dir = mkdtemp(&tmpl[0]);
    if (!dir) abort();
    setenv("KORBA_ROOT", dir, 1);
    g_db = MachinePath("/var/orvel/rallyvanta/database/");
    MakeFolders(g_db);
    static std::string root = dir;
    atexit([] {
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    });
}

void Put(const char* name, const uint8_t* data, size_t size)
{
    std::string path = g_db + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

// Bounded walk: a valid table of the input's size holds few records.
template <class T> void Walk(T& t)
{
    int steps = 0;
    for (bool ok = t.Read_First_Record(); ok && steps < 64; ok = t.Read_Next_Record()) steps++;
    for (bool ok = t.Read_Last_Record(); ok && steps < 128; ok = t.Read_Prev_Record()) steps++;
    t.Find_Deleted_Record(0);
    t.Read_Record(1);
    t.Read_Record(t.RecordCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size < 2) return 0;
    size_t tableSize = data[0] | size_t(data[1]) << 8;
    if (tableSize > size - 2) tableSize = size - 2;
    const uint8_t* table = data + 2;
    const uint8_t* index = table + tableSize;
    const size_t indexSize = size - 2 - tableSize;

    Put("t.dbf", table, tableSize);
    {
        CDBLocation t("t.dbf");
        if (t.Open()) {
            Walk(t);
            t.Find_ID(1, 0);
            if (t.Read_First_Record()) {
                t.Write_Record();
                t.Delete();
                t.New_Record();
                t.Write_Record();
            }
        }
    }
    Put("t.dbf", table, tableSize);
    {
        CDBTournament t("t.dbf");
        if (t.Open()) {
            Walk(t);
            t.Find_Status(2, FIND_LAST);
            t.Find_Status(2, FIND_PREV);
            t.Find_Status(1, FIND_FIRST);
            t.Find_Status(1, FIND_NEXT);
        }
    }
    Put("t.dbf", table, tableSize);
    {
        CDBPlayerScores t("t.dbf");
        if (t.Open()) {
            Walk(t);
            long rank = 3;
            t.Find_Tournament_Rank(1, 0, rank, 0);
            if (t.Find_Tournament_ID(1, 0)) {
                t.Check_Score(12345);
                t.Rank_Player(0);
            }
            t.Delete_Tournament_Records(1);
            unlink((g_db + "SC000001.dbf").c_str());
        }
    }
    Put("t.dbf", table, tableSize);
    Put("t.idx", index, indexSize);
    {
        CDBPlayer t("t.dbf");
        if (t.Open()) {
            Walk(t);
            t.Find_Handle("ACE");
            t.Find_Handle_And_Pin("ACE", "1");
            t.Find_ID(1);
            t.Find_Max_ID();
            if (t.New_Record()) {
                t.TempID = 1;
                t.Write_Record();
            }
        }
    }
    return 0;
}
