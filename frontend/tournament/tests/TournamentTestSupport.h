// A machine root with tournaments on, a clock the test sets, tables written
// through the table classes, and the table files read back with dbfdump.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "NTPlayerRecord.h"
#include "NTRanking.h"
#include "NTRunning.h"
#include "NVRAMImage.h"
#include "TableTestSupport.h"
#include "kglob.h"

// A whole minute, so that stored tournament times read back unchanged.
constexpr time_t kTestNow = 1765000020 - 1765000020 % 60;

// Being inline, this is one variable for all sources that include the header. A test moves time by
// assigning to it, and TestClock returns the new value from the next call on.
inline time_t g_testNow = kTestNow;
inline time_t TestClock()
{
    return g_testNow;
}

// One tournament for WriteTournaments. Times that are not whole minutes lose their seconds when
// stored, so offsets from kTestNow should be multiples of 60. A null group is written as an empty
// string.
struct TournamentSpec {
    long id;
    long game;
    long status;
    time_t start;
    time_t end;
    long credits;
    const char* groups[3];
};

class TournamentTest : public TableTest {
protected:
    void SetUp() override
    {
        // Comes first because it makes the machine root and database folder for this test.
        TableTest::SetUp();
        g_testNow = kTestNow;
        NT_SetClock(TestClock);
        NVRAMData.CurrentLanguage = 1;
        NVRAMData.Options[OptTournament] = 255;
        KGlob.PlayerDBStatus = 0;
        KGlob.TournSettingsChanged = 0;
        KGlob.GameCount = MAX_GAMES;
        for (int g = 0; g < MAX_GAMES; ++g) KGlob.Games[g].Price = 2;
        NT_ResetLoginLimits();
        NT_ForgetPlayer(&NT_CurRecord);
        tourn_channel = 0;
        // NT_Info is global and outlives a test, so the slots are emptied on the way in as well as
        // in TearDown.
        ClearSlots();
    }

    void TearDown() override
    {
        ClearSlots();
        // SetUp does not touch this pointer, so it must be null again before the next test;
        // otherwise the next TearDown would delete it twice. Deleting null does nothing.
        delete g_pCDBScores;
        g_pCDBScores = nullptr;
        NT_SetClock(nullptr);
        // Comes last, since it drops the machine root, and the objects above are to be gone by
        // then.
        TableTest::TearDown();
    }

    static void ClearSlots()
    {
        for (NT_GameSetting& s : NT_Info) {
            // Both trees must be freed before the memset, which wipes the pointers to them. The
            // marks of a cleared slot, 255 and -1, must follow it, or they would be zeroed.
            Delete_Ranking_Tree(s.RankTrees);
            Delete_Tree(s.PlayerTree);
            std::memset(&s, 0, sizeof s);
            s.Game = 255;
            s.TournID = -1;
        }
    }

    static void WriteTournaments(std::initializer_list<TournamentSpec> specs)
    {
        CDBTournament t;
        ASSERT_TRUE(t.Create());
        // Records are numbered in list order, so the first spec is record 1 for DumpRecord and
        // DumpField.
        for (const TournamentSpec& s : specs) {
            ASSERT_TRUE(t.New_Record());
            t.ID = static_cast<int32_t>(s.id);
            t.Game = static_cast<int32_t>(s.game);
            t.Status = static_cast<int32_t>(s.status);
            t.Start = s.start;
            t.End = s.end;
            t.ShowDate = s.start;
            t.Credits = static_cast<int32_t>(s.credits);
            std::snprintf(t.Name, sizeof t.Name, "Cup %ld", s.id);
            for (int g = 0; g < 3; ++g) {
                std::snprintf(t.Group[g], sizeof t.Group[g], "%s", s.groups[g] ? s.groups[g] : "");
                std::snprintf(t.Prize[g], sizeof t.Prize[g], "Prize %ld/%d", s.id, g);
            }
            ASSERT_TRUE(t.Write_Record());
        }
    }

    static void Rebuild()
    {
        // SetUp leaves this flag at 0, so it is raised here just before the update runs.
        KGlob.TournSettingsChanged = 1;
        NT_UpdateNTSetting();
    }

    // dbfdump's line of record n of a table, "" when it printed none.
    static std::string DumpRecord(const std::string& table, unsigned n)
    {
        // DbfDump exists only where DBFDUMP_PATH is defined, so a source that includes this header
        // has to be built with it.
        const std::string out = DbfDump(Db(table));
        // The space and quote end the number: "1 '" does not match a line that starts with "12 '".
        const std::string prefix = std::to_string(n) + " '";
        for (size_t at = 0; at < out.size();) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.compare(0, prefix.size(), prefix) == 0) return line;
            // A last line without a newline is still examined, then the position moves to the end
            // and stops the loop.
            at = end == std::string::npos ? out.size() : end + 1;
        }
        return "";
    }

    // One field of a dumped record, without the number field's padding.
    static std::string Field(const std::string& line, const std::string& name)
    {
        // The leading space makes the whole name match, so "ID" is not found inside a longer name
        // that ends in it.
        const std::string key = " " + name + "=\"";
        const size_t at = line.find(key);
        // Keeps a missing field, or the empty line of a missing record, apart from a blank field,
        // which gives "".
        if (at == std::string::npos) return "<none>";
        const size_t from = at + key.size();
        std::string v = line.substr(from, line.find('"', from) - from);
        // Only leading spaces go: "      14" becomes "14", while spaces after the text stay.
        const size_t first = v.find_first_not_of(' ');
        return first == std::string::npos ? "" : v.substr(first);
    }

    static std::string DumpField(const std::string& table, unsigned n, const std::string& name)
    {
        return Field(DumpRecord(table, n), name);
    }
};
