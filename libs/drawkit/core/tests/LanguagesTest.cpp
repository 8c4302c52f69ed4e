// Available languages, language consistency, keyboard alphabets, countries.
#include <iconv.h>

#include <cstring>
#include <string>

#include "CoreMachine.h"
#include "Languages.h"
#include "NVRAMImage.h"
#include "kglob.h"
#include "langtran.h"

namespace {

class LanguagesTest : public CoreMachine { };

// The UTF-8 letters in the named code page, converted by the C library.
std::string Encode(const std::string& utf8, const char* codePage)
{
    // iconv_open takes the target first and the source second. A failure here or in the conversion
    // returns a text in angle brackets, which then shows up in the failed comparison.
    iconv_t cd = iconv_open(codePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no " + std::string(codePage) + ">";
    std::string in = utf8;
    char out[256] = {};
    // iconv moves this pointer along and wants it non-const, hence the copy of the input.
    char* ip = &in[0];
    char* op = out;
    size_t il = in.size(), ol = sizeof out - 1;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "<conversion failed>";
    // The length comes from how far iconv moved the output pointer, not from a terminator.
    return std::string(out, static_cast<size_t>(op - out));
}

TEST_F(LanguagesTest, KeyboardAlphabetsAreByteExactInTheirCodePages)
{
    const struct {
        uint32_t language;
        const char* letters;
        const char* codePage;
        // The code pages use one byte for a letter, so this is both the letter count and the byte
        // length: 26 letters and Ç give 27. A string still in UTF-8 would be longer.
        size_t count;
    } cases[] = {
        {0x20, "ABCÇDEFGHIJKLMNOPQRSTUVWXYZ", "CP1252", 27},
        {0x400000, "ABCÇDEFGHIJKLMNOPQRSTUVWXYZ", "CP1252", 27},
        {0x40, "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ISO-8859-7", 24},
        {0x800, "AÅÆBCDEFGHIJKLMNOØPQRSTUVWXYZ", "CP1252", 29},
        {0x1000, "AÅÆBCDEFGHIJKLMNOØPQRSTUVWXYZ", "CP1252", 29},
        {0x2, "AÄBCDEFGHIJKLMNOÖPQRSTUÜVWXYZ", "CP1252", 29},
        {0x200, "AÄBCDEFGHIJKLMNOÖPQRSTUÜVWXYZ", "CP1252", 29},
        {0x2000, "AÅÄBCDEFGHIJKLMNOÖPQRSTUVWXYZ", "CP1252", 29},
        {0x4000, "AÁBCDEÉFGHIÍJKLMNOŐÓÖPQRSTUŰÚÜVWXYZ", "CP1250", 35},
        {0x80000, "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "CP1251", 33},
        {0x400, "ABCČĆDĐEFGHIJKLMNOPRSTUVZ", "CP1250", 25},
        {0x8000, "AÁBCČDĎEÉĚFGHIÍJKLMNŇOÓPQRŘSTUÚŮVWXYÝZ", "CP1250", 38},
        {0x40000, "ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ", "CP1254", 29},
        {0x1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ASCII", 26},
        {0x10000, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ASCII", 26}, // Japanese has no list of its own
        {0x3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ASCII", 26},
    };
    for (const auto& c : cases) {
        NVRAMData.CurrentLanguage = c.language;
        const std::string got = GetKBString();
        EXPECT_EQ(got, Encode(c.letters, c.codePage)) << std::hex << c.language;
        EXPECT_EQ(got.size(), c.count) << std::hex << c.language;
    }
    NVRAMData.CurrentLanguage = 0x80000;
    // Offset 6 is the seventh letter, right after the six letters АБВГДЕ. This holds only with one
    // byte per letter.
    EXPECT_EQ(std::string(GetKBString()).substr(6, 1), Encode("Ё", "CP1251"));
}

TEST_F(LanguagesTest, KeyboardFontCharactersFollowTheAlphabet)
{
    NVRAMData.CurrentLanguage = 1;
    EXPECT_STREQ(GetKBFontCharacters(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789~!@#$%^&_+-*/=|\\`()[]{}<>,.:;\"'");
    NVRAMData.CurrentLanguage = 0x80000;
    // The alphabet's 33 letters are followed by the same 10 digits and 31 signs as in English.
    EXPECT_EQ(strlen(GetKBFontCharacters()), 33u + 10 + 31);
}

TEST_F(LanguagesTest, CountryNames)
{
    const struct {
        int region;
        const char* name;
    } cases[] = {{0, "USA"}, {1, "CANADA"}, {2, "USA"}, {3, "ENGLAND"}, {4, "IRELAND"}, {5, "PORTUGAL"}, {6, "SPAIN"},
        {7, "FRANCE"}, {11, "GERMANY"}, {12, "SWITZERLAND"}, {13, "ITALY"}, {14, "USA"}, {255, "USA"}};
    // Codes without a country of their own, such as 2, 14 and 255, give "USA".
    for (const auto& c : cases) {
        char out[16];
        GetCountry(static_cast<unsigned char>(c.region), out);
        EXPECT_STREQ(out, c.name) << c.region;
    }
}

TEST_F(LanguagesTest, AvailabilityNeedsEnglishFolderOrConfigurationAndNeverGreek)
{
    // German (index 1), Greek (index 6) and Italian (index 2) configured.
    WriteFactory("languages = 0x23\n");
    // English is missing from the mask until its folder exists, while German and Italian need only
    // the configuration.
    EXPECT_EQ(GetAvailLangBitMask(), 0x2u | 0x4u);
    MakeLanguageFolder("english");
    EXPECT_EQ(GetAvailLangBitMask(), 0x1u | 0x2u | 0x4u);
    uint32_t table[32];
    // The filler is not zero, so the zeros expected at 6 and 31 must have been written by the
    // call.
    memset(table, 0xAA, sizeof table);
    EXPECT_EQ(DetermineAvailableLanguages(table), 3);
    EXPECT_EQ(table[0], 1u);
    EXPECT_EQ(table[1], 2u);
    EXPECT_EQ(table[2], 4u);
    EXPECT_EQ(table[6], 0u);
    EXPECT_EQ(table[31], 0u);
    // A null table is allowed when only the count is wanted.
    EXPECT_EQ(DetermineAvailableLanguages(nullptr), 3);
}

TEST_F(LanguagesTest, LanguageExistenceFallsBackOnlyForTheCurrentLanguage)
{
    MakeLanguageFolder("german");
    NVRAMData.CurrentLanguage = 4;
    // Both conditions must hold: the language's bit is in the mask and its folder exists. A
    // refusal changes the current language only if that is the one refused, as with 4 below.
    EXPECT_TRUE(CheckLanguageExistence(2, 0x7));
    EXPECT_FALSE(CheckLanguageExistence(2, 0x1)); // not in the mask
    EXPECT_EQ(NVRAMData.CurrentLanguage, 4u);
    EXPECT_FALSE(CheckLanguageExistence(4, 0x7)); // no folder, and it is current
    EXPECT_EQ(NVRAMData.CurrentLanguage, 1u);
}

TEST_F(LanguagesTest, PlayerSelectableListDropsUnavailableLanguages)
{
    KGlob.AvailableLanguages[0] = 1;
    KGlob.AvailableLanguages[2] = 4;
    // 2 and 0x40 are not available and drop out; 4 moves up behind 1, so the list has no gaps and
    // ends in zeros.
    const uint32_t list[8] = {1, 2, 0x40, 4, 0, 0, 0, 0};
    memcpy(NVRAMData.PlrSelLanguages, list, sizeof list);
    ConfirmPlrSelLanguages();
    const uint32_t expected[8] = {1, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(NVRAMData.PlrSelLanguages, expected, sizeof expected), 0);

    DeterminePlrSelLanguages(4);
    // The given language comes first, then the others in bit order without repeating it, until the
    // eight places are full. Availability is not considered here: 2 is listed although it is not
    // available.
    const uint32_t fresh[8] = {4, 1, 2, 8, 16, 32, 64, 128};
    EXPECT_EQ(memcmp(NVRAMData.PlrSelLanguages, fresh, sizeof fresh), 0);
}

TEST_F(LanguagesTest, LanguageDataIsMadeConsistent)
{
    KGlob.AvailableLanguages[0] = 1;
    KGlob.AvailableLanguages[2] = 4;
    KGlob.AvailableLanguages[3] = 8;

    // Selection off, German not available: both become English.
    NVRAMData.DefaultLanguage = NVRAMData.CurrentLanguage = 2;
    CheckLanguageData();
    EXPECT_EQ(NVRAMData.DefaultLanguage, 1u);
    EXPECT_EQ(NVRAMData.CurrentLanguage, 1u);

    // Selection on: the default must be listed, the current one too.
    NVRAMData.Options[OptPlrSelLanguage] = 1;
    // 2 is unavailable and is removed, which puts 8 first. The default 2 is then no longer listed
    // and becomes 8. The current language 1 is available but not listed, so it becomes 8 as well.
    const uint32_t list[8] = {2, 8, 4, 0, 0, 0, 0, 0};
    memcpy(NVRAMData.PlrSelLanguages, list, sizeof list);
    NVRAMData.DefaultLanguage = 2;
    NVRAMData.CurrentLanguage = 1;
    CheckLanguageData();
    EXPECT_EQ(NVRAMData.PlrSelLanguages[0], 8u);
    EXPECT_EQ(NVRAMData.DefaultLanguage, 8u);
    EXPECT_EQ(NVRAMData.CurrentLanguage, 8u);
    EXPECT_EQ(NVRAMData.Options[OptPlrSelLanguage], 1);

    // Selection on with nothing available in the list: switched off.
    const uint32_t none[8] = {2, 0x40, 0, 0, 0, 0, 0, 0};
    memcpy(NVRAMData.PlrSelLanguages, none, sizeof none);
    CheckLanguageData();
    EXPECT_EQ(NVRAMData.Options[OptPlrSelLanguage], 0);
    EXPECT_EQ(NVRAMData.DefaultLanguage, 1u);
    // The current language was 8, which is available, yet it goes back to English together with
    // the default once the selection is off.
    EXPECT_EQ(NVRAMData.CurrentLanguage, 1u);
}

TEST_F(LanguagesTest, LanguageBitsAndIndexes)
{
    // Without a bit set the index is 32, one past the last language.
    EXPECT_EQ(LangToInx(0), 32u);
    EXPECT_EQ(LangToInx(1), 0u);
    EXPECT_EQ(LangToInx(0x80000), 19u);
    // With several bits set the lowest counts: 0x6 has bits 1 and 2 and gives 1.
    EXPECT_EQ(LangToInx(0x6), 1u);
    EXPECT_EQ(InxToLang(24), 0x1000000u);
    // Indexes wrap at 32, so 33 is read as 1 and gives 2.
    EXPECT_EQ(InxToLang(33), 2u);
    EXPECT_STREQ(GetDBFFieldTitle(0x400000), "PORTUGUESE");
    // A mask of two languages has no column of its own and gets the English title, unlike
    // LangToInx, which picks the lowest bit.
    EXPECT_STREQ(GetDBFFieldTitle(0x6), "ENGLISH");
    EXPECT_STREQ(GetLanguageFolder(0x1000), "norway/");
    EXPECT_STREQ(GetLanguageFolder(0), "english/");
}

} // namespace
