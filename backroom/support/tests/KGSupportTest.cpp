// The operator support functions, as tables of inputs and outputs: number,
// date and time texts, the name tables, address and password texts, the
// system description lookup, the fee total and the game walks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "CoreGlobals.h"
#include "KGSupport.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "kglob.h"

namespace {

// A calendar time of the local zone (the tests run in UTC).
long LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    // Zeroed first, so the fields not set below don't hold stray values when mktime reads them.
    t.tm_year = year - 1900;
    // struct tm counts years from 1900 and months from 0: September 2002 goes in as 102 and 8.
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative flag leaves mktime to work out whether summer time applies.
    t.tm_isdst = -1;
    return static_cast<long>(mktime(&t));
}

class KGSupport : public ::testing::Test {
protected:
    // Runs before each test body, so LocalTime and the functions under test work in the same zone;
    // tzset makes the C library take up the changed TZ.
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // As a fixture member it is built before SetUp and destroyed after the test body, around the
    // tests' direct writes to NVRAMData and KGlob.
    testsupport::CoreGlobalsGuard guard;
};

TEST_F(KGSupport, FormatNumberGroupsThousands)
{
    // 999 and 1000 sit on either side of the first comma, 1000001 needs its inner zeros kept, and
    // a negative number reads "0". The largest int takes 13 characters and a terminator, within
    // KG_NUMBER_TEXT.
    const struct {
        int n;
        const char* text;
    } cases[] = {{999, "999"}, {1000, "1,000"}, {1000001, "1,000,001"}, {1234567, "1,234,567"}, {-5, "0"}, {0, "0"},
        {1, "1"}, {2147483647, "2,147,483,647"}, {100000, "100,000"}};
    for (const auto& c : cases) {
        char out[KG_NUMBER_TEXT];
        // With the buffer full of 'x', the text ends correctly only if the function writes the
        // terminator itself.
        std::memset(out, 'x', sizeof out);
        KG_FormatNumber(c.n, out);
        EXPECT_STREQ(c.text, out) << c.n;
    }
}

TEST_F(KGSupport, DatesAndTimesByStyle)
{
    // Month, day and second have one digit, so missing zero padding would show, and hour 14 tells
    // a 24-hour clock from a 12-hour one.
    const long t = LocalTime(2002, 9, 7, 14, 38, 3);
    const struct {
        bool date;
        int style;
        const char* text;
    } cases[] = {{true, 0, "09/07/02"}, {true, 1, "09/07/2002"}, {true, 2, "September 07, 2002"}, {true, 3, ""},
        {true, -1, ""}, {false, 0, "14:38:03"}, {false, 1, "14:38"}, {false, 2, ""}};
    for (const auto& c : cases) {
        // One byte longer than the clear, which leaves the last element as a sentinel.
        char out[KG_TEXT_CLEAR + 1];
        std::memset(out, 'x', sizeof out);
        if (c.date)
            KG_FormatDate(t, out, c.style);
        else
            KG_FormatTime(t, out, c.style);
        EXPECT_STREQ(c.text, out) << (c.date ? "date " : "time ") << c.style;
        // The clear stops at its 255 characters.
        EXPECT_EQ('x', out[KG_TEXT_CLEAR]);
    }
    EXPECT_EQ(9, KG_GetMonth(t));
    EXPECT_EQ(2002, KG_GetYear(t));
    // The empty entry 0 lets a month number from 1 to 12 index the table directly.
    EXPECT_STREQ("", KG_MONTH_STRING_TBL[0]);
    EXPECT_STREQ("December", KG_MONTH_STRING_TBL[12]);
}

TEST_F(KGSupport, NameTables)
{
    // A language is one bit: 3 has two bits set, 0 has none and 0x2000000 lies past the last one
    // listed here. Each must give an empty text, since EXPECT_STREQ would fail on a null pointer.
    const struct {
        int bit;
        const char* name;
        const char* shortName;
    } languages[] = {{0x1, "ENGLISH", "ENG"}, {0x20, "BRZPORTUG", "BRZ"}, {0x4000, "HUNGARIAN", "HUN"},
        {0x200000, "FRCANADA", "CAN"}, {0x1000000, "CHINESE", "CHN"}, {3, "", ""}, {0, "", ""}, {0x2000000, "", ""}};
    for (const auto& l : languages) {
        EXPECT_STREQ(l.name, KG_GetLangDescription(l.bit)) << l.bit;
        EXPECT_STREQ(l.shortName, KG_GetLangAbreviation(l.bit)) << l.bit;
    }
    // The two tables end at different places: index 11 still names a category but no longer a fee.
    const struct {
        int index;
        const char* fee;
        const char* category;
    } names[] = {{0, "Skylane Fee", "Puzzles"}, {2, "Awards Fee", "Quiz &amp; Word"}, {10, "Other Fees", "CAT_NT"},
        {11, "", "Newsflare"}, {12, "", ""}, {-1, "", ""}};
    for (const auto& n : names) {
        EXPECT_STREQ(n.fee, KG_GetOperatorFeeName(n.index)) << n.index;
        EXPECT_STREQ(n.category, KG_GetCategoryName(n.index)) << n.index;
    }
    const struct {
        int type;
        const char* name;
    } boards[] = {{1, "Mitsubishi"}, {2, "Telco"}, {3, "Unicorn"}, {4, "ECS"}, {0, "Unknown Motherboard"},
        {5, "Unknown Motherboard"}};
    for (const auto& b : boards) {
        // KG_DetectMotherBoard takes no argument, so the type has to be in KGlob before the call.
        KGlob.MotherboardType = static_cast<uint8_t>(b.type);
        EXPECT_STREQ(b.name, KG_DetectMotherBoard()) << b.type;
    }
}

// The answer is a truth value, -1 for equal, not memcmp's ordering. The texts differ only in their
// fourth byte, so length 3 matches and length 4 does not.
TEST_F(KGSupport, MemCmpAnswersEqualForNothingToCompare)
{
    char a[] = "abcd", b[] = "abce";
    EXPECT_EQ(-1, KG_MemCmp(a, b, 3));
    EXPECT_EQ(0, KG_MemCmp(a, b, 4));
    EXPECT_EQ(-1, KG_MemCmp(a, b, 0));
    EXPECT_EQ(-1, KG_MemCmp(a, b, -2));
}

TEST_F(KGSupport, AddressTexts)
{
    const struct {
        const char* text;
        int answer;
        const char* back;
    } cases[] = {{"192.168.1.20", -1, "192.168.1.20"}, {"0.0.0.0", -1, "0.0.0.0"}, {"255.255.255.255", -1, nullptr},
        {"1.2.3", 0, nullptr}, {"256.1.1.1", 0, nullptr}, {"a.b.c.d", 0, nullptr}, {"", 0, nullptr}};
    for (const auto& c : cases) {
        // A preset value that none of the texts stands for, so a write on failure is noticed.
        int address = 12345;
        EXPECT_EQ(c.answer, KG_StringToDNS(const_cast<char*>(c.text), &address)) << c.text;
        if (!c.answer) {
            EXPECT_EQ(12345, address) << "stored nothing for " << c.text;
        }
        if (c.back) {
            char out[KG_ADDRESS_TEXT];
            EXPECT_EQ(-1, KG_DNSToString(address, out));
            EXPECT_STREQ(c.back, out);
        }
    }
    int address = 0;
    KG_StringToDNS(const_cast<char*>("10.0.0.1"), &address);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address);
    EXPECT_EQ(10, bytes[0]) << "network byte order: the first part first in memory";
    EXPECT_EQ(1, bytes[3]);
    EXPECT_EQ(0, KG_StringToDNS(nullptr, &address)) << "a null argument is a failure, not a success";
    EXPECT_EQ(0, KG_StringToDNS(const_cast<char*>("1.2.3.4"), nullptr));
    EXPECT_EQ(0, KG_DNSToString(address, nullptr));
}

TEST_F(KGSupport, PasswordStringIsOneStarPerCharacter)
{
    char out[16];
    EXPECT_EQ(-1, KG_MakePasswordString(const_cast<char*>("1234"), out));
    EXPECT_STREQ("****", out);
    // An empty text succeeds with an empty result; only null pointers fail.
    EXPECT_EQ(-1, KG_MakePasswordString(const_cast<char*>(""), out));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, KG_MakePasswordString(nullptr, out));
    EXPECT_EQ(0, KG_MakePasswordString(const_cast<char*>("12"), nullptr));
}

TEST_F(KGSupport, SystemInfoFindsTheKeyLine)
{
    testsupport::OfflineRoot root("korba-kgsysinfo");
    const std::string file = root.Path() + "/cpuinfo";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookup. Tabs before the colon and spaces after it must not reach the value, and the last
    // line, without its line feed, counts as not found.
    std::ofstream(file) << "processor\t: 0\nmodel name\t:   Pentium III\ncpu MHz\t\t: 933.000\nlast: no line end";
    const std::string longFile = root.Path() + "/long";
    // The value of 2000 characters is cut to 1023, which leaves the last of the 1,024 bytes for
    // the terminator.
    std::ofstream(longFile) << "key: " << std::string(2000, 'a') << "\n";
    const struct {
        std::string path;
        const char* key;
        int answer;
        std::string value;
    } cases[] = {{file, "model name", -1, "Pentium III"}, {file, "cpu MHz", -1, "933.000"},
        {file, "processor", -1, "0"}, {file, "last", 0, ""}, {file, "cache", 0, ""},
        {root.Path() + "/missing", "model", 0, ""}, {longFile, "key", -1, std::string(1023, 'a')}};
    for (const auto& c : cases) {
        char out[KG_SYSINFO_CLEAR + 1];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(c.answer, KG_GetSystemInfo(const_cast<char*>(c.path.c_str()), const_cast<char*>(c.key), out))
            << c.key;
        EXPECT_EQ(c.value, std::string(out)) << c.key;
        EXPECT_EQ('x', out[KG_SYSINFO_CLEAR]) << "nothing past the cleared 1,024 bytes";
    }
}

TEST_F(KGSupport, FeeTotalCountsEnabledFees)
{
    // Only fees 0 and 10 count: 2.5 + 1.25 = 3.75. Fee 9 is switched off despite its value, and
    // the 7 of fee 10 shows that enabled need not mean exactly 1.
    NVRAMData.FeeEnabled[0] = 1;
    NVRAMData.OperatorFeeValue[0] = 2.5f;
    NVRAMData.FeeEnabled[1] = 1; // no content registry: adds nothing
    NVRAMData.OperatorFeeValue[1] = 100.0f;
    NVRAMData.FeeEnabled[9] = 0;
    NVRAMData.OperatorFeeValue[9] = 40.0f;
    NVRAMData.FeeEnabled[10] = 7;
    NVRAMData.OperatorFeeValue[10] = 1.25f;
    KGlob.DDC = nullptr;
    EXPECT_FLOAT_EQ(3.75f, KG_GetFeeTotal());
}

TEST_F(KGSupport, GameWalks)
{
    // Status 2 does not count as active, so the walk from 0 passes slot 4 and stops at 7. The
    // start itself is included: 7 answers 7.
    NVRAMData.Games[4].Status = 2;
    NVRAMData.Games[7].Status = 3;
    NVRAMData.Games[101].Status = 3;
    KGlob.Games[7].MaxPlayers = 4;
    const struct {
        int from, next;
    } cases[] = {{0, 7}, {7, 7}, {8, 101}, {101, 101}, {102, -1}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(c.next, KG_GetNextActiveGame(c.from)) << c.from;
    // With slot 101 cleared, a walk from 8 runs off the end and answers -1; it does not wrap round
    // to 7.
    NVRAMData.Games[101].Status = 0;
    EXPECT_EQ(-1, KG_GetNextActiveGame(8));
    EXPECT_EQ(4, KG_GetNumberPlayers(7));
    EXPECT_EQ(-1, KG_GetNumberPlayers(102));
    EXPECT_EQ(-1, KG_GetNumberPlayers(-1));
}

} // namespace
