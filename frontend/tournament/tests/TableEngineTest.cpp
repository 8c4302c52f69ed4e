/*
 * Checks the database table engine against the bytes it leaves on disk and the state it keeps in
 * memory. Most tests have MakeLocations build a small location table, act on it through one or
 * more table objects, then read the file raw and compare. Its layout underlies the arithmetic
 * throughout: 224 header bytes, then records of 187 bytes counted from 1, so record n starts at
 * 224 + (n - 1) * 187 with its flag byte. New_Record or Read_Record picks the current record and
 * Write_Record stores it. Failing writes are provoked with a file size limit held for one block.
 */
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "CDBase.h"
#include "TableTestSupport.h"

namespace {

// A table of any field list, with the engine's own record handling.
class FieldListTable : public CDBase {
public:
    FieldListTable(const char* name, std::vector<DbfFieldDef> defs) : defs_(std::move(defs))
    {
        SetTablePath(name, name);
    }
    bool Create() override
    {
        // The field list goes in first because the base class builds the header from it. A refused
        // list ends here, before the base class can create a file.
        if (!LoadFieldList(defs_.data(), int(defs_.size()))) return false;
        return CDBase::Create();
    }
    bool Read_Record(unsigned long n) override { return CDBase::Read_Record(n); }
    bool Write_Record() override { return CDBase::Write_Record(); }
    // Both conversions report success without touching Buffer, so a test can fill the raw record
    // itself and find the same bytes after a read.
    bool Real_To_Raw() override { return true; }
    bool Raw_To_Real() override
    {
        conversions++;
        return true;
    }
    int conversions = 0;

private:
    std::vector<DbfFieldDef> defs_;
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // Little-endian. The top byte is widened to unsigned before the shift, since 0x80 or more
    // shifted by 24 does not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

class TableEngineTest : public TableTest {
protected:
    // A location table with records named "A", "B", ... (ID 1, 2, ...).
    void MakeLocations(int count)
    {
        CDBLocation t;
        ASSERT_TRUE(t.Create());
        // A count of 0 leaves a table with a header and no records. Each record needs its own
        // New_Record before the fields are set, as that call blanks them and moves to the next
        // number.
        for (int i = 0; i < count; i++) {
            ASSERT_TRUE(t.New_Record());
            t.ID = i + 1;
            snprintf(t.Name, sizeof t.Name, "%c", 'A' + i);
            ASSERT_TRUE(t.Write_Record());
        }
    }
};

// Pins the header and field descriptors byte by byte, because files already on a machine must keep
// opening: a change in any offset here is a change of file format.
TEST_F(TableEngineTest, CreateWritesHeaderAndFieldTableByteExact)
{
    {
        CDBLocation t;
        ASSERT_TRUE(t.Create());
    }
    const std::string path = Db("location.dbf");
    std::vector<uint8_t> f = ReadBytes(path);
    ASSERT_EQ(f.size(), 32u + 32u * 6u) << "header and field table only, no terminator";
    uint8_t y, m, d;
    CDBase::HeaderDate(time(nullptr), y, m, d);
    EXPECT_EQ(f[0], 4);
    EXPECT_EQ(f[1], y);
    EXPECT_EQ(f[2], m);
    EXPECT_EQ(f[3], d);
    EXPECT_EQ(U32(f, 4), 0u);
    // The header length is 32 + 6 * 32 = 224. The record length is the flag byte plus the field
    // widths: 1 + 8 + 51 + 30 + 35 + 30 + 32 = 187.
    EXPECT_EQ(U16(f, 8), 224);
    EXPECT_EQ(U16(f, 10), 187);
    for (int i = 12; i < 32; i++) EXPECT_EQ(f[size_t(i)], 0) << "header byte " << i;

    // Offsets count from the start of the record, where the flag takes byte 0. So ID stands at 1,
    // NAME at 1 + 8 = 9 and CITY at 9 + 51 = 60.
    struct Desc {
        const char* name;
        char type;
        uint32_t offset;
        uint8_t length;
    } want[] = {{"ID", 'N', 1, 8}, {"NAME", 'C', 9, 51}, {"CITY", 'C', 60, 30}, {"STATE", 'C', 90, 35},
        {"COUNTRY", 'C', 125, 30}, {"DUMMY", 'C', 155, 32}};
    for (int i = 0; i < 6; i++) {
        size_t at = 32 + 32 * size_t(i);
        // A descriptor name takes 11 bytes, so the twelfth stays zero and ends the string even if
        // the name fills its space.
        char name[12] = {};
        memcpy(name, &f[at], 11);
        EXPECT_STREQ(name, want[i].name);
        for (size_t k = strlen(want[i].name); k < 11; k++) EXPECT_EQ(f[at + k], 0) << want[i].name << " name padding";
        EXPECT_EQ(f[at + 11], uint8_t(want[i].type)) << want[i].name;
        EXPECT_EQ(U32(f, at + 12), want[i].offset) << want[i].name;
        EXPECT_EQ(f[at + 16], want[i].length) << want[i].name;
        EXPECT_EQ(f[at + 17], 0) << want[i].name;
        for (size_t k = 18; k < 32; k++) EXPECT_EQ(f[at + k], 0) << want[i].name << " descriptor byte " << k;
    }
    EXPECT_EQ(Mode(path), 0600u);
}

// The year byte is the year within the century except for 2000, which is stored as 100: 1999 gives
// 99, 2001 gives 1 and 2026 gives 26.
TEST_F(TableEngineTest, HeaderYearByteFollowsTheCenturyRule)
{
    struct Case {
        int year, month, day;
        uint8_t yearByte;
    } cases[] = {{1999, 12, 31, 99}, {2000, 1, 1, 100}, {2001, 6, 15, 1}, {2026, 12, 14, 26}};
    for (const Case& c : cases) {
        struct tm tmv = {};
        tmv.tm_year = c.year - 1900;
        tmv.tm_mon = c.month - 1;
        tmv.tm_mday = c.day;
        // Noon, with daylight saving left to mktime, keeps the date from slipping to a
        // neighbouring day in any time zone.
        tmv.tm_hour = 12;
        tmv.tm_isdst = -1;
        uint8_t y, m, d;
        CDBase::HeaderDate(mktime(&tmv), y, m, d);
        EXPECT_EQ(y, c.yearByte) << c.year;
        EXPECT_EQ(m, c.month) << c.year;
        EXPECT_EQ(d, c.day) << c.year;
    }
}

// Create on an existing file must fail and leave each byte in place, or a second start would wipe
// the stored records. An empty field list must fail without leaving a file behind.
TEST_F(TableEngineTest, CreateNeverOverwritesAndNeedsAFieldTable)
{
    MakeLocations(2);
    const std::vector<uint8_t> before = ReadBytes(Db("location.dbf"));
    CDBLocation again;
    EXPECT_FALSE(again.Create());
    EXPECT_EQ(ReadBytes(Db("location.dbf")), before);

    FieldListTable none("none.dbf", {});
    EXPECT_FALSE(none.Create());
    EXPECT_TRUE(ReadBytes(Db("none.dbf")).empty());
}

// Three limits hold at creation: at most 2048 enciphered bytes in a record, at most 127 in a
// field, and fewer than 256 fields. Each refused list breaks just one of them; the last one sits
// exactly on the record limit.
TEST_F(TableEngineTest, RefusesRecordsTheCipherCannotTakeAndUncountableFieldLists)
{
    std::vector<DbfFieldDef> longRecord(17, DbfFieldDef{"F", 'C', 127}); // 1 + 2159 bytes
    std::vector<DbfFieldDef> justFits(16, DbfFieldDef{"F", 'C', 128});   // a field above 127
    std::vector<DbfFieldDef> manyFields(256, DbfFieldDef{"F", 'C', 1});
    std::vector<DbfFieldDef> largest(16, DbfFieldDef{"F", 'C', 127});
    // The sixteen full fields make 2032 bytes, so this one gets the remaining 16.
    largest.push_back(DbfFieldDef{"G", 'C', 2048 - 16 * 127}); // exactly 2048 enciphered bytes
    struct Case {
        const char* name;
        std::vector<DbfFieldDef>* defs;
        bool ok;
    } cases[] = {{"long.dbf", &longRecord, false}, {"field.dbf", &justFits, false}, {"many.dbf", &manyFields, false},
        {"largest.dbf", &largest, true}};
    for (const Case& c : cases) {
        FieldListTable t(c.name, *c.defs);
        EXPECT_EQ(t.Create(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(access(Db(c.name).c_str(), F_OK), -1) << c.name << " must not be created";
            continue;
        }
        ASSERT_TRUE(t.New_Record());
        // Byte 0 is the flag, outside the cipher, so the fields fill bytes 1 to 2048 and index
        // 2048 is the last byte of the largest record.
        memset(t.Buffer.data() + 1, 'x', 2048);
        EXPECT_TRUE(t.Write_Record());
        EXPECT_TRUE(t.Read_Record(1));
        EXPECT_EQ(t.Buffer[2048], 'x');
    }
}

TEST_F(TableEngineTest, EmptyTableHasNoFirstOrLastRecord)
{
    MakeLocations(0);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    // Opening an empty table succeeds but loads no record, which AtEnd tells the caller.
    EXPECT_EQ(t.AtEnd, 1);
    EXPECT_EQ(t.RecordCount(), 0u);
    EXPECT_FALSE(t.Read_First_Record());
    EXPECT_FALSE(t.Read_Last_Record());
    EXPECT_FALSE(t.Read_Next_Record());
}

TEST_F(TableEngineTest, ReadingOutsideTheTableFailsAndKeepsTheCurrentRecord)
{
    MakeLocations(3);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Read_Record(2));
    // Records count from 1, so 0 lies before the table and 4 just behind its three records. The
    // huge number would wrap if its file position were worked out in 32 bits.
    for (unsigned long n : {0ul, 4ul, 0xFFFFFFFFul}) {
        // Cleared on each turn so that the 1 seen below comes from this failed read and not from
        // the one before.
        t.AtEnd = 0;
        EXPECT_FALSE(t.Read_Record(n)) << n;
        EXPECT_EQ(t.AtEnd, 1) << n;
        EXPECT_EQ(t.CurrentRecord, 2u) << n;
        EXPECT_STREQ(t.Name, "B") << n;
    }
}

// Deleting only marks a record. Walks in either direction pass over it, the header still counts
// it, and a later New_Record may take its place.
TEST_F(TableEngineTest, DeletedRecordsStayCountedAndAreReusedOnce)
{
    MakeLocations(3);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Read_Record(2));
    ASSERT_TRUE(t.Delete());

    std::vector<uint8_t> f = ReadBytes(Db("location.dbf"));
    EXPECT_EQ(U32(f, 4), 3u);
    // 224 + 187 is the start of record 2, hence its flag byte: '*' marks a deleted record, a blank
    // a live one.
    EXPECT_EQ(f[224 + 187], '*') << "flag byte in the clear";
    EXPECT_EQ(Text(PlainRecord(f, 2, 224, 187), 9, 1), "B") << "contents kept";

    CDBLocation walk;
    ASSERT_TRUE(walk.Open());
    ASSERT_TRUE(walk.Read_First_Record());
    EXPECT_EQ(walk.CurrentRecord, 1u);
    ASSERT_TRUE(walk.Read_Next_Record());
    EXPECT_EQ(walk.CurrentRecord, 3u);
    EXPECT_STREQ(walk.Name, "C");
    EXPECT_FALSE(walk.Read_Next_Record());
    ASSERT_TRUE(walk.Read_Last_Record());
    ASSERT_TRUE(walk.Read_Prev_Record());
    EXPECT_EQ(walk.CurrentRecord, 1u);
    EXPECT_FALSE(walk.Read_Prev_Record());
    // AtEnd is set at the front of the table too, so it means that no further record was found in
    // the direction asked.
    EXPECT_EQ(walk.AtEnd, 1);

    // walk met record 2 on its way: the next new record takes its place.
    ASSERT_TRUE(walk.New_Record());
    EXPECT_EQ(walk.CurrentRecord, 2u);
    // The reused record must come up blank. The old contents are still in the file, and a caller
    // that fills only some fields would otherwise store the old ones again.
    EXPECT_EQ(walk.ID, 0);
    EXPECT_STREQ(walk.Name, "");
    walk.ID = 20;
    snprintf(walk.Name, sizeof walk.Name, "reused");
    ASSERT_TRUE(walk.Write_Record());
    f = ReadBytes(Db("location.dbf"));
    EXPECT_EQ(f[224 + 187], ' ');
    // A reuse leaves the count at 3, since the deleted record was counted all along.
    EXPECT_EQ(U32(f, 4), 3u);
    // Each reuse takes one deleted record; then records are appended again.
    ASSERT_TRUE(walk.New_Record());
    EXPECT_EQ(walk.CurrentRecord, 4u);
}

TEST_F(TableEngineTest, AppendWritesTheRecordAndItsCount)
{
    MakeLocations(1);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.New_Record());
    EXPECT_EQ(t.CurrentRecord, 2u);
    // New_Record just reserves number 2 in memory; a caller that gives up before Write_Record
    // leaves the file unchanged.
    EXPECT_EQ(ReadBytes(Db("location.dbf")).size(), 224u + 187u) << "New_Record writes nothing";
    t.ID = 2;
    ASSERT_TRUE(t.Write_Record());
    std::vector<uint8_t> f = ReadBytes(Db("location.dbf"));
    EXPECT_EQ(f.size(), 224u + 2 * 187u);
    EXPECT_EQ(U32(f, 4), 2u);
    EXPECT_EQ(t.RecordCount(), 2u);
}

TEST_F(TableEngineTest, FailedAppendIsNotCounted)
{
    MakeLocations(1);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.New_Record());
    t.ID = 2;
    {
        // The limit of 431 bytes has room for 20 of the 187 bytes of record 2, so the append fails
        // part way.
        FileSizeLimit full(224 + 187 + 20);
        EXPECT_FALSE(t.Write_Record());
    }
    std::vector<uint8_t> f = ReadBytes(Db("location.dbf"));
    // No torn record may remain: the file has its old length, the count its old value, and the
    // table still opens.
    EXPECT_EQ(f.size(), 224u + 187u);
    EXPECT_EQ(U32(f, 4), 1u);
    EXPECT_EQ(t.RecordCount(), 1u);
    CDBLocation again;
    EXPECT_TRUE(again.Open());
}

TEST_F(TableEngineTest, AWriteThatFailsInsideACallIsNotedForTheCall)
{
    MakeLocations(1);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    // New_Record stays outside the limit because it writes nothing. A failed append leaves the
    // table with one record, so the lambda can be run again with the same outcome.
    auto appendPastTheLimit = [&t] {
        t.New_Record();
        t.ID = 9;
        FileSizeLimit full(224 + 187 + 20);
        return t.Write_Record();
    };
    // Outside a call each caller reads its own result.
    EXPECT_FALSE(appendPastTheLimit());
    EXPECT_FALSE(CDBase::CallWriteFault().Failed);
    {
        // The lifetime of this object marks the call. Write faults are noted while it lives, and a
        // new one starts with none.
        TableSyncDeferral call;
        // A table that is there already is opened instead: no failed write.
        CDBLocation again;
        EXPECT_FALSE(again.Create());
        EXPECT_FALSE(CDBase::CallWriteFailed());
        EXPECT_FALSE(appendPastTheLimit());
        TableWriteFault fault = CDBase::CallWriteFault();
        EXPECT_TRUE(fault.Failed);
        EXPECT_TRUE(CDBase::CallWriteFailed());
        // EFBIG is the error the system gives for a write beyond the file size limit.
        EXPECT_EQ(EFBIG, fault.Error);
        EXPECT_EQ(Db("location.dbf"), fault.Path);
        // The first failure is the one the call reports.
        CDBPlayerScores scores;
        {
            // This makes a second failure, in another file, to show that it does not replace the
            // path already noted.
            FileSizeLimit full(100);
            EXPECT_FALSE(scores.Create());
        }
        EXPECT_EQ(Db("location.dbf"), CDBase::CallWriteFault().Path);
    }
    {
        TableSyncDeferral nextCall;
        EXPECT_FALSE(CDBase::CallWriteFailed());
        // The player index is written before its record: its failure is
        // noted too.
        CDBPlayer players;
        ASSERT_TRUE(players.Create());
        players.New_Record();
        players.TempID = 5;
        {
            // Ten bytes are too few for the index write, so the failure names the index and not
            // the player table.
            FileSizeLimit full(10);
            EXPECT_FALSE(players.Write_Record());
        }
        EXPECT_EQ(Db("player.idx"), CDBase::CallWriteFault().Path);
    }
}

// Number fields are 8 characters, right-aligned, so they hold -9999999 to 99999999. The longer
// form has 11 characters, and the binary form is little-endian.
TEST_F(TableEngineTest, NumberFieldTextForms)
{
    struct Case {
        long value;
        const char* stored;
    } writes[] = {
        {-1, "      -1"},
        {0, "       0"},
        {42, "      42"},
        {12345678, "12345678"},
        {123456789, "99999999"}, // a wider number is clamped, not cut
        {-1234567, "-1234567"},
        {-12345678, "-9999999"},
    };
    for (const Case& c : writes) {
        char field[9] = {};
        CDBase::ConvertToNumberField(field, c.value);
        EXPECT_STREQ(field, c.stored) << c.value;
    }
    struct Read {
        const char* stored;
        long value;
    } reads[] = {
        {"        ", 0},
        {"      -1", -1},
        {"  +17   ", 17},
        {"12ab3456", 12},
        {"abc     ", 0},
        {"-       ", 0},
        {"00000042", 42},
        {"99999999", 99999999},
    };
    for (const Read& r : reads) {
        // The odd starting value shows that text without digits is stored as 0 and does not leave
        // the variable as it was. Reading skips leading blanks, takes a sign and stops at the
        // first other character: "12ab3456" gives 12.
        long v = 1234;
        CDBase::ConvertFromNumberField(r.stored, v);
        EXPECT_EQ(v, r.value) << '"' << r.stored << '"';
    }
    struct Long {
        long value;
        const char text[12];
    } longs[] = {{930000000, "930000000\0\0"}, {-2147483647 - 1, "-2147483648"}, {0, "0\0\0\0\0\0\0\0\0\0\0"}};
    for (const Long& l : longs) {
        // The smallest value fills all 11 characters, so the field has no room for a terminator
        // and reading must stop at its width. The 'x' filling shows that shorter numbers are
        // padded with zero bytes.
        char field[11];
        memset(field, 'x', sizeof field);
        CDBase::ConvertToDBLong(field, l.value);
        EXPECT_EQ(memcmp(field, l.text, 11), 0) << l.value;
        long back = 0;
        CDBase::ConvertFromDBLong(field, back);
        EXPECT_EQ(back, l.value);
    }
    unsigned long u = 0;
    unsigned short s = 0;
    char le[4] = {'\x78', '\x56', '\x34', '\x12'};
    CDBase::ConvertFromDBF(le, u);
    // The short form takes the first two bytes, 78 56, and so gives 0x5678.
    CDBase::ConvertFromDBF(le, s);
    EXPECT_EQ(u, 0x12345678ul);
    EXPECT_EQ(s, 0x5678);
    char out[4] = {};
    u = 0xA1B2C3D4;
    // Four bytes are written even where unsigned long has eight; the buffer has no room for more.
    CDBase::ConvertToDBF(out, u);
    EXPECT_EQ(memcmp(out, "\xD4\xC3\xB2\xA1", 4), 0);
}

TEST_F(TableEngineTest, StoredRecordIsEncipheredExceptItsFlag)
{
    MakeLocations(1);
    {
        CDBLocation t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Read_Record(1));
        t.ID = -1;
        snprintf(t.Name, sizeof t.Name, "Corner Bar & Grill");
        snprintf(t.City, sizeof t.City, "Springfield");
        snprintf(t.State, sizeof t.State, "IL");
        snprintf(t.Country, sizeof t.Country, "USA");
        ASSERT_TRUE(t.Write_Record());
    }
    std::vector<uint8_t> f = ReadBytes(Db("location.dbf"));
    ASSERT_EQ(f.size(), 224u + 187u);
    EXPECT_EQ(f[224], ' ');
    std::vector<uint8_t> plain = PlainRecord(f, 1, 224, 187);
    int same = 0;
    for (size_t i = 1; i < 187; i++) same += f[224 + i] == plain[i];
    // A few enciphered bytes may equal their plaintext by chance, so some matches among the 186
    // are allowed.
    EXPECT_LT(same, 10) << "stored bytes must differ from the plaintext in general";

    EXPECT_EQ(Text(plain, 1, 8), "      -1");
    // The name has 18 characters and the rest of its 51 bytes must be zero, with nothing left over
    // from an earlier value.
    EXPECT_EQ(Text(plain, 9, 51), std::string("Corner Bar & Grill") + std::string(51 - 18, '\0'));
    EXPECT_EQ(Text(plain, 60, 11), std::string("Springfield"));
    EXPECT_EQ(plain[71], 0);
    EXPECT_EQ(Text(plain, 90, 3), std::string("IL\0", 3));
    EXPECT_EQ(Text(plain, 125, 4), std::string("USA\0", 4));
    EXPECT_EQ(Text(plain, 155, 32), std::string(32, '\0'));
}

// Each case damages a good table; the open must fail and leave the file as
// it was.
TEST_F(TableEngineTest, DamagedHeadersFailToOpenAndAreNotWritten)
{
    MakeLocations(2);
    const std::vector<uint8_t> good = ReadBytes(Db("location.dbf"));
    // The damage goes by header position: bytes 4 to 7 hold the count, 8 and 9 the header length,
    // 10 and 11 the record length, and descriptors follow from 32. For example, 0x0902 makes a
    // record of 2306 bytes, more than the cipher takes, and DUMMY moved to offset 200 starts
    // behind the 187-byte record.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty file", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"short header", [](std::vector<uint8_t>& f) { f.resize(20); }},
        {"field table cut", [](std::vector<uint8_t>& f) { f.resize(100); }},
        {"header length below one field", [](std::vector<uint8_t>& f) { f[8] = 40, f[9] = 0; }},
        {"header length beyond the file", [](std::vector<uint8_t>& f) { f[8] = 0xFF, f[9] = 0xFF; }},
        {"record length 0", [](std::vector<uint8_t>& f) { f[10] = 0, f[11] = 0; }},
        {"record length beyond the cipher", [](std::vector<uint8_t>& f) { f[10] = 0x02, f[11] = 0x08 + 1; }},
        {"lengths do not add up", [](std::vector<uint8_t>& f) { f[10] = 186; }},
        {"field beyond the record", [](std::vector<uint8_t>& f) { f[32 + 32 * 5 + 12] = 200; }},
        {"field of length 0", [](std::vector<uint8_t>& f) { f[32 + 16] = 0; }},
        {"record count beyond the file", [](std::vector<uint8_t>& f) { f[4] = 3; }},
        {"record count huge", [](std::vector<uint8_t>& f) { f[7] = 0xFF; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        WriteBytes(Db("location.dbf"), bad);
        CDBLocation t;
        EXPECT_FALSE(t.Open()) << c.what;
        EXPECT_FALSE(t.IsOpen()) << c.what;
        // After a failed open the object must refuse all record work, or a write could go into a
        // file whose layout it has not understood.
        EXPECT_FALSE(t.Read_Record(1)) << c.what;
        EXPECT_FALSE(t.New_Record()) << c.what;
        EXPECT_FALSE(t.Write_Record()) << c.what;
        EXPECT_EQ(ReadBytes(Db("location.dbf")), bad) << c.what;
    }
}

TEST_F(TableEngineTest, ShortReadChangesNothing)
{
    MakeLocations(3);
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Read_Record(1));
    // Another hand cuts the table short while it is open.
    ASSERT_EQ(truncate(Db("location.dbf").c_str(), 224 + 2 * 187 + 50), 0);
    // The cut leaves 50 bytes of record 3 while the open table still counts it, so the failure
    // comes from the read itself. The buffer must match this copy afterwards; a partly filled one
    // could be written back over record 1.
    const std::vector<uint8_t> buffer = t.Buffer;
    EXPECT_FALSE(t.Read_Record(3));
    EXPECT_EQ(t.Buffer, buffer);
    EXPECT_EQ(t.CurrentRecord, 1u);
    EXPECT_STREQ(t.Name, "A");
    EXPECT_TRUE(t.Read_Record(2));
}

TEST_F(TableEngineTest, FindDeletedRecordRemembersItForReuse)
{
    MakeLocations(4);
    {
        CDBLocation t;
        ASSERT_TRUE(t.Open());
        ASSERT_TRUE(t.Read_Record(3));
        ASSERT_TRUE(t.Delete());
    }
    CDBLocation t;
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.FirstDeleted, 0u) << "Open reads record 1 only";
    // The argument is no record number: 0 searches from the start, 1 goes on behind the last find.
    // That is why the second call fails although record 3 lies after record 1. The failed search
    // does not forget the find, so New_Record still takes 3.
    ASSERT_TRUE(t.Find_Deleted_Record(0));
    EXPECT_EQ(t.FirstDeleted, 3u);
    EXPECT_FALSE(t.Find_Deleted_Record(1)) << "none after record 3";
    ASSERT_TRUE(t.New_Record());
    EXPECT_EQ(t.CurrentRecord, 3u);
}

// Two objects on one file each remember deleted records for themselves, so the memory of one can
// be out of date. New_Record has to look at the stored flag again before it reuses a record, and
// appends when the record is live.
TEST_F(TableEngineTest, ReuseNeverOverwritesARecordMadeLiveMeanwhile)
{
    MakeLocations(2);
    CDBLocation first;
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(first.Read_Record(2));
    ASSERT_TRUE(first.Delete()); // first now knows record 2 as reusable
    {
        CDBLocation second;
        ASSERT_TRUE(second.Open());
        ASSERT_TRUE(second.Find_Deleted_Record(0));
        ASSERT_TRUE(second.New_Record());
        second.ID = 99;
        snprintf(second.Name, sizeof second.Name, "kept");
        ASSERT_TRUE(second.Write_Record());
    }
    ASSERT_TRUE(first.New_Record());
    EXPECT_EQ(first.CurrentRecord, 3u);
    first.ID = 3;
    ASSERT_TRUE(first.Write_Record());
    CDBLocation check;
    ASSERT_TRUE(check.Open());
    ASSERT_TRUE(check.Read_Record(2));
    EXPECT_STREQ(check.Name, "kept");
}

// A class reads its fields at the offsets it knows, even from a file of
// another layout; that must stay inside the buffers and write only the
// file's own record length.
TEST_F(TableEngineTest, ClassOpensAFileOfAShorterLayoutWithinBounds)
{
    MakeLocations(2);
    ASSERT_EQ(rename(Db("location.dbf").c_str(), Db("tourney.dbf").c_str()), 0);
    {
        CDBTournament t;
        ASSERT_TRUE(t.Open());
        // The record length comes from the file, not from the class, and it bounds what is
        // written.
        EXPECT_EQ(t.Header.RecordLength, 187);
        ASSERT_TRUE(t.Read_Record(2));
        EXPECT_EQ(t.ID, 2);
        t.TotPlays = 44; // lies beyond the file's record: dropped, never written
        ASSERT_TRUE(t.Write_Record());
        ASSERT_TRUE(t.Read_Record(2));
        // Fields behind the file's 187 bytes read as zero or empty after the reread, not as what
        // memory held before.
        EXPECT_EQ(t.TotPlays, 0);
        EXPECT_STREQ(t.Group[2], "");
    }
    // Writing back by the longer class layout would have run into the next record or lengthened
    // the file; the size shows that it did not.
    EXPECT_EQ(ReadBytes(Db("tourney.dbf")).size(), 224u + 2 * 187u);
    ASSERT_EQ(rename(Db("tourney.dbf").c_str(), Db("scores.dbf").c_str()), 0);
    CDBPlayerScores s;
    ASSERT_TRUE(s.Open());
    ASSERT_TRUE(s.Read_Record(1));
    EXPECT_TRUE(s.Write_Record());
    EXPECT_EQ(ReadBytes(Db("scores.dbf")).size(), 224u + 2 * 187u);
}

} // namespace
