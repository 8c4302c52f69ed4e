/*
 * Writes tournament tables through their own classes, runs the dump tool on the files and checks
 * its text and exit status. The fixture runs the tool through a shell and counts output lines by
 * how they begin, while the tests search the text for exact records. Table objects live in inner
 * blocks, so they are destroyed before their files are dumped or cut. Status 1 means an unreadable
 * or shortened file, 2 that none was named.
 */
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "TableTestSupport.h"

namespace {

class DbfDumpTest : public TableTest {
protected:
    // Runs the dump tool on the files; returns its exit status.
    int Dump(const std::string& args, std::string& out)
    {
        // Standard error is merged in because the tests search the same text for the tool's
        // messages.
        std::string command = std::string(DBFDUMP_PATH) + " " + args + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        size_t n;
        out.clear();
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int status = pclose(p);
        // A tool killed by a signal gives -1, which no test expects, so a crash cannot pass for a
        // reported error.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static int Lines(const std::string& out, const std::string& prefix)
    {
        int count = 0;
        size_t at = 0;
        while (at < out.size()) {
            size_t end = out.find('\n', at);
            // Matches only at a line's start; a last line without a newline still counts.
            if (out.compare(at, prefix.size(), prefix) == 0) count++;
            at = end == std::string::npos ? out.size() : end + 1;
        }
        return count;
    }
};

TEST_F(DbfDumpTest, DumpsEveryTableKindDeciphered)
{
    {
        CDBLocation l;
        ASSERT_TRUE(l.Create());
        ASSERT_TRUE(l.New_Record());
        l.ID = 31;
        snprintf(l.Name, sizeof l.Name, "Bar \"Nine\"");
        ASSERT_TRUE(l.Write_Record());
        CDBTournament t;
        ASSERT_TRUE(t.Create());
        ASSERT_TRUE(t.New_Record());
        t.ID = 123;
        // With all 32 bits set the dump shows -1, as it prints the field signed.
        t.GameOpts = 0xFFFFFFFFu;
        ASSERT_TRUE(t.Write_Record());
        CDBPlayer p;
        ASSERT_TRUE(p.Create());
        for (const char* h : {"ACE", "BOB"}) {
            ASSERT_TRUE(p.New_Record());
            snprintf(p.Handle, sizeof p.Handle, "%s", h);
            ASSERT_TRUE(p.Write_Record());
        }
        // Acts on the record written last, so BOB gets the '*' flag while both records stay in the
        // file.
        ASSERT_TRUE(p.Delete());
        CDBPlayerScores s;
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.New_Record());
        s.Dirty = 1;
        s.ScDate[0] = 1765700000;
        ASSERT_TRUE(s.Write_Record());
        // Leaves the record in scores.dbf flagged '*', with its date to be found in SC000000.dbf.
        ASSERT_TRUE(s.Delete_Tournament_Records(0));
    }
    struct Case {
        const char* file;
        int records;
        const char* expect;
    } cases[] = {
        {"location.dbf", 1, "1 ' ' ID=\"      31\" NAME=\"Bar \\\"Nine\\\"\" CITY=\"\""},
        {"tourney.dbf", 1, "GAMEOPTS=\"      -1\""},
        {"player.dbf", 2, "2 '*' ID=\"       0\" TEMPID=\"       0\" HANDLE=\"BOB\""},
        {"scores.dbf", 1, "1 '*' DIRTY=\"\\x01\""},
        {"SC000000.dbf", 1, "SCDATE1=\"1765700000\""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Dump(Db(c.file), out), 0) << c.file << "\n" << out;
        EXPECT_NE(out.find(c.expect), std::string::npos) << c.file << "\n" << out;
        int records = 0;
        // A record line begins with its number, a space and a quote; single digits suffice for
        // tables of at most two records.
        for (int n = 1; n <= 9; n++) records += Lines(out, std::to_string(n) + " '");
        EXPECT_EQ(records, c.records) << c.file << "\n" << out;
        EXPECT_EQ(Lines(out, "# "), 2) << c.file << "\n" << out;
    }
}

TEST_F(DbfDumpTest, ReportsFilesThatAreNotTables)
{
    WriteBytes(Db("junk.dbf"), std::vector<uint8_t>(100, 0x41));
    std::string out;
    EXPECT_EQ(Dump(Db("junk.dbf"), out), 1);
    EXPECT_NE(out.find("cannot open as a table file"), std::string::npos) << out;
    EXPECT_EQ(Dump(Db("absent.dbf"), out), 1);
    EXPECT_EQ(Dump("", out), 2) << "no table named";
}

TEST_F(DbfDumpTest, DumpsATableCutShortAsFarAsItGoes)
{
    {
        CDBLocation l;
        ASSERT_TRUE(l.Create());
        for (int i = 0; i < 3; i++) {
            ASSERT_TRUE(l.New_Record());
            l.ID = i;
            ASSERT_TRUE(l.Write_Record());
        }
    }
    std::vector<uint8_t> f = ReadBytes(Db("location.dbf"));
    // The cut reaches only the third record, while the header still counts 3.
    f.resize(f.size() - 100);
    WriteBytes(Db("location.dbf"), f);
    std::string out;
    EXPECT_EQ(Dump(Db("location.dbf"), out), 1);
    EXPECT_NE(out.find("# warning: the header counts 3 records, the file holds 2"), std::string::npos) << out;
    EXPECT_EQ(Lines(out, "2 ' '"), 1) << out;
    EXPECT_EQ(Lines(out, "# record 3: cannot be read"), 1) << out;
}

} // namespace
