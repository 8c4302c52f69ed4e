// Fitted sizes kept between starts: a kept fit is exactly the engine's own
// (size, verdict, the text as cut, the report line), a start with the
// machine's cache file measures nothing it has fitted before, a changed
// text, font, size, wrapping or box is fitted afresh, and a damaged file or
// a link planted where the file belongs is ignored, reported once and never
// followed.
#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "FontTable.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "ProgramReport.h"
#include "ReportLog.h"
#include "TestFiles.h"
#include "TextFit.h"
#include "TextFitCache.h"
#include "TextSystem.h"

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

struct Fit {
    int points = 0;
    TextFitVerdict verdict = TextFitVerdict::Fits;
    std::string shown;
    bool operator==(const Fit& o) const { return points == o.points && verdict == o.verdict && shown == o.shown; }
};

struct Case {
    const char* font;
    int points, w, h;
    bool wrap;
    std::string text;
};

std::string ManyWords()
{
    std::string s;
    for (int i = 0; i < 40; i++) s += "WORDS &amp; <b>MORE</b> ";
    return s;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"default", 14, 200, 30, false, "HI-SCORES"},                   // fits
        {"menu", 26, 124, 15, false, "<b>&#36;0.25</b>"},               // shrunk
        {"betula", 28, 200, 60, true, "TOUCH A GAME TO SEE ITS PRICE"}, // wrapped, shrunk
        {"menu", 40, 200, 40, false, ManyWords()},                      // cut
        {"Luxi Mono", 30, 90, 100, false, "ACKNOWLEDGE"},               // one long word
    };
    return cases;
}

class TextFitCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (!started) install_allegro(SYSTEM_NONE, &errno, atexit);
        started = true;
    }
    void SetUp() override
    {
        char dir[] = "/tmp/textfit-cache-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        setenv("KORBA_ROOT", root_.c_str(), 1);
        ASSERT_TRUE(MakeFolders(root_ + "/var/orvel"));
        ASSERT_TRUE(MakeFolders(root_ + "/usr/local/share/orvel/fonts"));
        CloseTextFitCache();
    }
    void TearDown() override
    {
        CloseTextFitCache();
        unsetenv("KORBA_ROOT");
        ASSERT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
    }
    // A new process's start: nothing kept in memory, the file read anew.
    static void Restart()
    {
        CloseTextFitCache();
        OpenTextFitCache();
    }
    Fit FitOne(const Case& c, TextSystem* engine = nullptr)
    {
        TextDesc desc(c.font, c.points);
        desc.SetWordWrap(c.wrap ? TextDesc::WRAP_WORD : TextDesc::WRAP_NONE);
        Fit f;
        f.shown = FitTextToBox(engine ? *engine : ts_, c.text.c_str(), true, desc, c.w, c.h, &f.verdict);
        f.points = desc.PointSize();
        // The engine is left set as the fitting leaves it.
        EXPECT_EQ((engine ? *engine : ts_).GetCurrentTextDescription().PointSize(), f.points) << c.text;
        return f;
    }
    // The engine's own fit, measured with the cache closed.
    Fit Measured(const Case& c)
    {
        CloseTextFitCache();
        const Fit f = FitOne(c);
        OpenTextFitCache();
        return f;
    }
    unsigned long MeasuresOf(const Case& c)
    {
        const unsigned long before = TextFitWorkSoFar().measures;
        FitOne(c);
        return TextFitWorkSoFar().measures - before;
    }
    std::string CacheFile() const { return MachinePath(machine::kTextFitCacheFile); }
    int Reported(const std::string& fault) const
    {
        const std::string log = ReadText(MachinePath(machine::kErrorLogFile));
        int n = 0;
        for (size_t at = 0; (at = log.find("textfit.cache: " + fault, at)) != std::string::npos; ++at) n++;
        return n;
    }
    // Fits every case, saves, and starts again.
    void Learn()
    {
        OpenTextFitCache();
        for (const Case& c : Cases()) FitOne(c);
        ASSERT_TRUE(SaveTextFitCache());
        Restart();
    }

    std::string root_;
    TextSystem ts_{Coord(640, 480), Coord(16, 12)};
};

TEST_F(TextFitCacheTest, AKeptFitIsTheEnginesOwnAndTheNextStartMeasuresNothing)
{
    std::vector<Fit> measured;
    for (const Case& c : Cases()) measured.push_back(Measured(c));
    Learn();
    const TextFitWork before = TextFitWorkSoFar();
    for (size_t i = 0; i < Cases().size(); i++) {
        std::vector<std::string> lines;
        Fit kept;
        {
            char path[] = "/tmp/textfit-report-XXXXXX";
            close(mkstemp(path));
            setenv("KORBA_REPORT", path, 1);
            ProgramReportReopen();
            kept = FitOne(Cases()[i]);
            unsetenv("KORBA_REPORT");
            ProgramReportReopen();
            for (const std::string& l : testsupport::ReportLog(path).Lines())
                if (l.rfind("text below the legible minimum ", 0) != 0) lines.push_back(l);
            unlink(path);
        }
        EXPECT_TRUE(kept == measured[i]) << Cases()[i].text << ": " << kept.points << " against " << measured[i].points;
        // A kept shrink or cut is reported as the fitting reports it.
        const bool fits = measured[i].verdict == TextFitVerdict::Fits;
        EXPECT_EQ(lines.size(), fits ? 0u : 1u) << Cases()[i].text;
        if (!fits && !lines.empty()) {
            EXPECT_NE(lines[0].find(" to " + std::to_string(measured[i].points) + "pt"), std::string::npos) << lines[0];
        }
    }
    const TextFitWork after = TextFitWorkSoFar();
    EXPECT_EQ(after.measures - before.measures, 0u);
    EXPECT_EQ(after.kept - before.kept, Cases().size());
    // Nothing new learned: nothing written.
    EXPECT_FALSE(SaveTextFitCache());
}

TEST_F(TextFitCacheTest, AChangedTextFontSizeWrapOrBoxIsFittedAfresh)
{
    Learn();
    const Case base = Cases()[2];
    struct Change {
        const char* what;
        Case c;
    };
    std::vector<Change> changes;
    changes.push_back({"text", base});
    changes.back().c.text = "TOUCH A GAME TO SEE ITS PRICES";
    changes.push_back({"font", base});
    changes.back().c.font = "default";
    changes.push_back({"size", base});
    changes.back().c.points = 27;
    changes.push_back({"wrapping", base});
    changes.back().c.wrap = false;
    changes.push_back({"box width", base});
    changes.back().c.w = 150;
    changes.push_back({"box height", base});
    changes.back().c.h = 90;
    for (const Change& ch : changes) {
        EXPECT_GT(MeasuresOf(ch.c), 0u) << ch.what;
        const Fit fresh = Measured(ch.c);
        EXPECT_TRUE(FitOne(ch.c) == fresh) << ch.what;
    }
    EXPECT_EQ(MeasuresOf(base), 0u);
}

TEST_F(TextFitCacheTest, AFontFileChangedUnderAKeptFitIsFittedAfresh)
{
    // The machine's own copy of the font the case is drawn in.
    const std::string fonts = MachinePath(machine::kFontsFolder);
    const std::string file = glyphkit::FontTable::FileFor("default", false, false);
    const std::string bold = glyphkit::FontTable::FileFor("default", true, false);
    for (const std::string& f : {file, bold})
        ASSERT_EQ(
            std::system(("cp '" + std::string(machine::kHostFontsFolder) + f + "' '" + fonts + f + "'").c_str()), 0);
    const Case c = Cases()[1]; // bold, in the sans family
    Learn();
    EXPECT_EQ(MeasuresOf(c), 0u);
    // Another font put in its place (here the serif face): its fit is measured.
    ASSERT_EQ(std::system(("cp '" + std::string(machine::kHostFontsFolder) + "DejaVuSerif-Bold.ttf' '" + fonts + bold
                  + ".new' && mv '" + fonts + bold + ".new' '" + fonts + bold + "'")
                              .c_str()),
        0);
    Restart();
    TextSystem fresh(Coord(640, 480), Coord(16, 12));
    const unsigned long before = TextFitWorkSoFar().measures;
    const Fit kept = FitOne(c, &fresh);
    EXPECT_GT(TextFitWorkSoFar().measures - before, 0u);
    CloseTextFitCache();
    TextSystem other(Coord(640, 480), Coord(16, 12));
    EXPECT_TRUE(FitOne(c, &other) == kept);
}

TEST_F(TextFitCacheTest, ADamagedCacheIsIgnoredAndReportedOnce)
{
    std::vector<Fit> measured;
    for (const Case& c : Cases()) measured.push_back(Measured(c));
    Learn();
    const std::string whole = ReadText(CacheFile());
    ASSERT_GT(whole.size(), 64u);
    std::vector<std::pair<const char*, std::string>> damages = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"a byte changed", whole},
        {"another file", "FOR ALL THE LATEST\n"},
    };
    damages[2].second[whole.size() / 2] ^= 0x20;
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        CloseTextFitCache();
        WriteText(CacheFile(), bytes);
        OpenTextFitCache();
        for (size_t i = 0; i < Cases().size(); i++) {
            EXPECT_GT(MeasuresOf(Cases()[i]), 0u) << Cases()[i].text;
            EXPECT_TRUE(FitOne(Cases()[i]) == measured[i]) << Cases()[i].text;
        }
        // Written anew, it is whole again.
        ASSERT_TRUE(SaveTextFitCache());
        Restart();
        for (const Case& c : Cases()) EXPECT_EQ(MeasuresOf(c), 0u) << c.text;
    }
    // Said once in a run, however often the file was found damaged.
    EXPECT_EQ(Reported("damaged"), 1) << ReadText(MachinePath(machine::kErrorLogFile));
}

TEST_F(TextFitCacheTest, ALinkWhereTheCacheBelongsIsNeitherReadNorFollowed)
{
    Learn();
    // A whole cache file elsewhere, linked where the machine's belongs.
    const std::string elsewhere = root_ + "/elsewhere";
    ASSERT_EQ(rename(CacheFile().c_str(), elsewhere.c_str()), 0);
    const std::string planted = ReadText(elsewhere);
    ASSERT_EQ(symlink(elsewhere.c_str(), CacheFile().c_str()), 0);
    Restart();
    for (const Case& c : Cases()) EXPECT_GT(MeasuresOf(c), 0u) << c.text;
    for (const Case& c : Cases()) FitOne(c);
    EXPECT_EQ(Reported("a link"), 1) << ReadText(MachinePath(machine::kErrorLogFile));
    // The save replaces the link; the file it named is as it was.
    ASSERT_TRUE(SaveTextFitCache());
    struct stat st { };
    ASSERT_EQ(lstat(CacheFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadText(elsewhere), planted);
}

} // namespace
