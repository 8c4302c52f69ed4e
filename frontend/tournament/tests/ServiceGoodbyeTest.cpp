// The service's goodbye as the call's last line: the service ends each of its
// goodbyes with a full stop that the phrase table's words lack, so the line
// reads the words of the machine's language before the service's full stop,
// and the text check hears of a goodbye the table has no words for.
#include <cstdarg>
#include <fstream>
#include <iterator>

#include "DbfWriter.h"
#include "ProgramReport.h"
#include "ServiceTestSupport.h"
#include "langtran.h"

namespace {

constexpr uint32_t kEnglish = 1, kGerman = 2, kFrench = 8;

std::vector<std::string> g_said;
void KeepLine(const char* format, ...)
{
    char line[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    g_said.push_back(line);
}

class ServiceGoodbye : public ServiceCall {
protected:
    void SetUp() override
    {
        ServiceCall::SetUp();
        if (HasFatalFailure()) return;
        report_ = root_ + "/report.txt";
        setenv("KORBA_REPORT", report_.c_str(), 1);
        ProgramReportReopen();
        // A table with no French words for the version mismatch.
        PhraseTable t;
        t.titles = {"PHRASE", "ENGLISH", "GERMAN", "FRENCH", "NOTE"};
        t.rows = {
            {"SERVER", "SERVER", "SERVER", "SERVEUR", ""},
            {"COMPLETE", "COMPLETE", "ABGESCHLOSSEN", "TERMINE", ""},
            {"SERVER ERROR", "SERVER ERROR", "SERVERFEHLER", "ERREUR DU SERVEUR", ""},
            {"INVALID MACHINE SERIAL NUMBER", "INVALID MACHINE SERIAL NUMBER", "UNGUELTIGE SERIENNUMMER",
                "NUMERO DE SERIE INVALIDE", ""},
            {"NO MACHINE SERIAL NUMBER", "NO MACHINE SERIAL NUMBER", "KEINE SERIENNUMMER", "AUCUN NUMERO DE SERIE", ""},
            {"COMMUNICATIONS VERSION MISMATCH", "COMMUNICATIONS VERSION MISMATCH", "FALSCHE VERSION", "", ""},
        };
        ASSERT_TRUE(MakeFolders(MachinePath("/usr/local/share/orvel/gamegraphics/misc")));
        ASSERT_TRUE(WritePhraseTable(MachinePath("/usr/local/share/orvel/gamegraphics/misc/nt_data.dbf"), t));
    }
    void TearDown() override
    {
        g_output_fn = nullptr;
        unsetenv("KORBA_REPORT");
        ProgramReportReopen();
        KGlob.TournamentPhrases.ReleaseTransSys();
        NVRAMData.CurrentLanguage = kEnglish;
        ServiceCall::TearDown();
    }
    std::string Report() const
    {
        std::ifstream in(report_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A session that the service ends at once with `bye`; the last line the
    // call showed.
    std::string LastLineOfACallEndedWith(const char* bye)
    {
        ScriptedService service;
        EXPECT_TRUE(service.Listening());
        bool served = false;
        std::thread t([&] { served = service.Run(Goodbye(bye) + "expect 65282 4\n", 20000); });
        g_said.clear();
        {
            CRallyvantaSocket session(service.Port());
            g_output_fn = KeepLine;
            while (session.Process()) usleep(1000);
            g_output_fn = nullptr;
        }
        t.join();
        EXPECT_TRUE(served) << bye;
        for (const std::string& f : service.Failures()) ADD_FAILURE() << f;
        return g_said.empty() ? std::string() : g_said.back();
    }
    std::string report_;
};

TEST_F(ServiceGoodbye, TheLastLineReadsTheGoodbyeInTheMachinesLanguage)
{
    const struct {
        uint32_t language;
        const char* bye;
        const char* shown;
        const char* said; // in the report, null for no untranslated text
    } cases[] = {
        {kEnglish, "COMPLETE.", "SERVER: COMPLETE.", nullptr},
        {kGerman, "COMPLETE.", "SERVER: ABGESCHLOSSEN.", nullptr},
        {kFrench, "COMPLETE.", "SERVEUR: TERMINE.", nullptr},
        {kFrench, "SERVER ERROR.", "SERVEUR: ERREUR DU SERVEUR.", nullptr},
        {kGerman, "INVALID MACHINE SERIAL NUMBER.", "SERVER: UNGUELTIGE SERIENNUMMER.", nullptr},
        {kFrench, "NO MACHINE SERIAL NUMBER.", "SERVEUR: AUCUN NUMERO DE SERIE.", nullptr},
        {kGerman, "COMMUNICATIONS VERSION MISMATCH.", "SERVER: FALSCHE VERSION.", nullptr},
        // The table lacks the French words: the check says so.
        {kFrench, "COMMUNICATIONS VERSION MISMATCH.", "SERVEUR: COMMUNICATIONS VERSION MISMATCH.",
            "text untranslated \"COMMUNICATIONS VERSION MISMATCH\" looked up in the phrase table nt_data with no "
            "entry in FRENCH"},
        // A goodbye of the service's own stands as it sent it.
        {kGerman, "SEE YOU.", "SERVER: SEE YOU.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bye) + " in " + GetDBFFieldTitle(c.language));
        KGlob.TournamentPhrases.SetupTransSys("nt_data", 2, kEnglish);
        ASSERT_NE(KGlob.TournamentPhrases.Table, nullptr);
        NVRAMData.CurrentLanguage = c.language;
        const size_t before = Report().size();
        EXPECT_EQ(LastLineOfACallEndedWith(c.bye), c.shown);
        const std::string said = Report().substr(before);
        const std::string words(c.bye, strlen(c.bye) - 1);
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said.find("text untranslated \"" + words + "\""), std::string::npos) << said;
    }
}

} // namespace
