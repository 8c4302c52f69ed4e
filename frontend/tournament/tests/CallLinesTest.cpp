// The call's own lines (the dial-up library's texts, the status box, the
// restart screen) go through the tournament phrase table as the screens'
// lookups do, and the text check hears of one the table has no words for in
// the language current, or of a table with no column for that language.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DbfWriter.h"
#include "MachinePaths.h"
#include "ProgramReport.h"
#include "TournamentTestSupport.h"
#include "kglob.h"
#include "langtran.h"
#include "modemkit.h"

namespace {

constexpr uint32_t kGerman = 2, kFrench = 8, kSpanish = 16;

class CallLinesTest : public TournamentTest {
protected:
    void SetUp() override
    {
        TournamentTest::SetUp();
        report_ = root_ + "/report.txt";
        setenv("KORBA_REPORT", report_.c_str(), 1);
        ProgramReportReopen();
        PhraseTable t;
        t.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "NOTE"};
        t.rows = {
            {"MODEM BROKEN", "MODEM BROKEN", "MODEM DEFEKT", "MODEM EN PANNE", ""},
            {"LINE BUSY", "LINE BUSY", "LEITUNG BESETZT", "", ""},
            {"SERVER AT", "SERVER AT", "", "", ""},
            {"NOT RESPONDING", "NOT RESPONDING", "ANTWORTET NICHT", "NE REPOND PAS", ""},
        };
        ASSERT_TRUE(MakeFolders(MachinePath("/usr/local/share/orvel/gamegraphics/misc")));
        ASSERT_TRUE(WritePhraseTable(MachinePath("/usr/local/share/orvel/gamegraphics/misc/nt_data.dbf"), t));
    }

    void TearDown() override
    {
        unsetenv("KORBA_REPORT");
        ProgramReportReopen();
        KGlob.TournamentPhrases.ReleaseTransSys();
        TournamentTest::TearDown();
    }

    std::string Report() const
    {
        std::ifstream in(report_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string report_;
};

TEST_F(CallLinesTest, ALineShownWithNoWordsInTheLanguageIsUntranslated)
{
    const struct {
        uint32_t language;
        const char* line;
        const char* said; // in the report, null for nothing
    } cases[] = {
        {kGerman, "MODEM BROKEN", nullptr},
        {kFrench, "MODEM BROKEN", nullptr},
        {kGerman, "LINE BUSY", nullptr},
        {kFrench, "LINE BUSY",
            "text untranslated \"LINE BUSY\" looked up in the phrase table nt_data with no entry in FRENCH"},
        {kGerman, "SERVER AT",
            "text untranslated \"SERVER AT\" looked up in the phrase table nt_data with no entry in GERMAN"},
        {kGerman, "NO CARRIER",
            "text untranslated \"NO CARRIER\" looked up in the phrase table nt_data with no entry in GERMAN"},
        // The table has no Spanish column: Spanish reads English everywhere.
        {kSpanish, "MODEM BROKEN",
            "text untranslated \"MODEM BROKEN\" looked up in the phrase table nt_data, which has no column for "
            "SPANISH"},
        // The progress strip compares these with the message service's English.
        {kGerman, net_error[20], nullptr},
        {kGerman, net_error[21], nullptr},
        {kGerman, net_error[22], nullptr},
        {kGerman, net_error[32], nullptr},
        {1, "NO CARRIER", nullptr},
    };
    for (const auto& c : cases) {
        KGlob.TournamentPhrases.SetupTransSys("nt_data", 2, 1);
        ASSERT_NE(KGlob.TournamentPhrases.Table, nullptr);
        NVRAMData.CurrentLanguage = c.language;
        const size_t before = Report().size();
        NT_CallLineShown(c.line);
        const std::string said = Report().substr(before);
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << c.line << " in " << c.language << ": " << said;
        else
            EXPECT_EQ(said.find("text untranslated"), std::string::npos)
                << c.line << " in " << c.language << ": " << said;
        // The table follows the language the player chose.
        EXPECT_EQ(KGlob.TournamentPhrases.Language, c.language) << c.line;
    }
}

} // namespace
