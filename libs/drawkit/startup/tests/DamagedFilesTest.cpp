// The machine as a new owner finds it after a bad copy, a full disk or a
// cut: one data file missing, empty, cut short or garbage. The real program
// starts on a machine from tools/make-machine with that one file damaged;
// the file's line (its name, what is wrong, what the machine does instead)
// must come on standard error and in the error log the operator reads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

namespace {

const std::string kConfig = "/usr/local/share/orvel/config/";
const std::string kDatabase = "/var/orvel/rallyvanta/database/";
const std::string kAdverts = "/var/orvel/ads/vbb/vbb.dat";
const std::string kOperatorMain = "/usr/local/share/orvel/backroom/main/main.layout";

// Random-looking bytes that are no file's format.
std::string Garbage()
{
    std::string g;
    unsigned x = 2463534242u;
    for (int i = 0; i < 700; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        g += static_cast<char>(x & 0xFF);
    }
    return g;
}

void Put(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(testsupport::WriteText(path, text)) << path;
}

// Cut short a few bytes into the line that starts with `key`, as a copy
// stopped half-way leaves it.
void CutInside(const std::string& path, const std::string& key)
{
    const std::string text = testsupport::ReadText(path);
    const size_t at = text.find("\n" + key);
    ASSERT_NE(at, std::string::npos) << path;
    Put(path, text.substr(0, at + 1 + key.size() + 3));
}

// The line that holds `said`, from the start of its line to its end.
std::string LineOf(const std::string& text, const std::string& said)
{
    const size_t at = text.find(said);
    if (at == std::string::npos) return std::string();
    const size_t start = text.rfind('\n', at);
    const size_t end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1,
        (end == std::string::npos ? text.size() : end) - (start == std::string::npos ? 0 : start + 1));
}

struct Case {
    const char* what;
    bool tournaments;
    std::function<void(const std::string& root)> damage;
    // What the line must say: the file and what is wrong with it.
    std::string said;
    // The file is read once the main menu stands (the ranking trees wait
    // for it), so the first-start calibration is answered first.
    bool afterMenu = false;
    // The program that reads the file: the front end, or the operator
    // setup's stand-alone start for the operator pages' layouts.
    const char* program = KORBA_BIN;
};

// Cut to its first half, a byte inside a line.
void CutInHalf(const std::string& path)
{
    std::string text = testsupport::ReadText(path);
    size_t half = text.size() / 2;
    while (half > 1 && (text[half - 1] == '\n' || text[half] == '\n')) --half;
    Put(path, text.substr(0, half));
}

const std::string kFactory = kConfig + "factory.cfg";

// Each case starts the program on a machine of its own, so each is a test
// of its own: the cases spread over a parallel run's slots, and a disk that
// is slow to sync (a build writing beside) holds back one start, not all.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"factory.cfg empty", false, [](const std::string& r) { Put(r + kFactory, ""); }, kFactory + ": empty"},
        {"factory.cfg cut short", false, [](const std::string& r) { CutInside(r + kFactory, "coin0"); },
            kFactory + ": line "},
        {"factory.cfg garbage", false, [](const std::string& r) { Put(r + kFactory, Garbage()); }, kFactory + ": "},
        {"factory.cfg with a bad coin description", false,
            [](const std::string& r) {
                Put(r + kFactory, "[factory]\ncoin0 = 1 1 1 MUCHTOOLONGTEXT\n[tournament]\nrecord_key = K&ppW7dry?\n");
            },
            kFactory + ": line 2: bad value for coin0"},
        {"factory.cfg without its [factory] section", false,
            [](const std::string& r) { Put(r + kFactory, "[tournament]\nrecord_key = K&ppW7dry?\n"); },
            kFactory + ": no [factory] section"},
        {"factory.cfg readable by others", false,
            [](const std::string& r) { ASSERT_EQ(chmod((r + kFactory).c_str(), 0644), 0); },
            kFactory + ": readable by others"},
        {"credits.txt missing", false, [](const std::string& r) { unlink((r + kConfig + "credits.txt").c_str()); },
            kConfig + "credits.txt: missing"},
        {"credits.txt garbage", false, [](const std::string& r) { Put(r + kConfig + "credits.txt", Garbage()); },
            kConfig + "credits.txt: line "},
        {"a TrueType font garbage", false,
            [](const std::string& r) { Put(r + "/usr/local/share/orvel/fonts/DejaVuSans.ttf", Garbage()); },
            "/usr/local/share/orvel/fonts/DejaVuSans.ttf: not a TrueType font"},
        {"a TrueType font missing", false,
            [](const std::string& r) { unlink((r + "/usr/local/share/orvel/fonts/DejaVuSans.ttf").c_str()); },
            "/usr/local/share/orvel/fonts/DejaVuSans.ttf: missing"},
        {"a sprite missing", false,
            [](const std::string& r) { unlink((r + "/usr/local/share/orvel/menugraphics/main/alphabar.pcx").c_str()); },
            "/usr/local/share/orvel/menugraphics/main/alphabar.spr: missing"},
        {"tourney.dbf garbage", true, [](const std::string& r) { Put(r + kDatabase + "tourney.dbf", Garbage()); },
            kDatabase + "tourney.dbf: not a table that can be read"},
        {"scores.dbf cut short", true,
            [](const std::string& r) { Put(r + kDatabase + "scores.dbf", std::string(40, 'x')); },
            kDatabase + "scores.dbf: not a table that can be read", true},
        {"ntnvram.dat cut short", false,
            [](const std::string& r) { Put(r + "/var/orvel/rallyvanta/ntnvram.dat", "abc"); },
            "/var/orvel/rallyvanta/ntnvram.dat: cut short"},
        {"the phrase table garbage", false,
            [](const std::string& r) { Put(r + "/usr/local/share/orvel/gamegraphics/misc/korba.dbf", Garbage()); },
            "/usr/local/share/orvel/gamegraphics/misc/korba.dbf: phrase table"},
        {"hardware.cfg empty", false, [](const std::string& r) { Put(r + "/var/config/hardware.cfg", ""); },
            "/var/config/hardware.cfg: empty"},
        {"hardware.cfg cut in half", false,
            [](const std::string& r) { Put(r + "/var/config/hardware.cfg", "board: pc\nvid"); },
            "/var/config/hardware.cfg: line 2 is not"},
        {"hardware.cfg garbage", false, [](const std::string& r) { Put(r + "/var/config/hardware.cfg", Garbage()); },
            "/var/config/hardware.cfg: line "},
        {"country.cfg garbage", true, [](const std::string& r) { Put(r + "/var/config/country.cfg", "4x\x01"); },
            "/var/config/country.cfg: not a country code"},
        {"country.cfg empty", true, [](const std::string& r) { Put(r + "/var/config/country.cfg", ""); },
            "/var/config/country.cfg: empty"},
        {"the game list cut short", false, [](const std::string& r) { CutInside(r + kConfig + "gamedata.dat", "*"); },
            kConfig + "gamedata.dat: game 0 is cut short"},
        {"factory.cfg cut in half", false, [](const std::string& r) { CutInHalf(r + kFactory); },
            kFactory + ": cut short"},
        {"factory.cfg with a coin description that is no face value", false,
            [](const std::string& r) {
                Put(r + kFactory, "[factory]\ncoin2 = 1 2 2 %s%n%d5\n[tournament]\nrecord_key = K&ppW7dry?\n");
            },
            kFactory + ": line 2: coin2 description \"%s%n%d5\" is not a face value"},
        {"vbb.dat empty", false, [](const std::string& r) { Put(r + kAdverts, ""); }, kAdverts + ": empty"},
        {"vbb.dat cut in half", false, [](const std::string& r) { CutInHalf(r + kAdverts); }, kAdverts + ": cut short"},
        {"vbb.dat garbage", false,
            [](const std::string& r) {
                std::string g;
                while (g.size() < 11832) g += Garbage();
                Put(r + kAdverts, g.substr(0, 11832));
            },
            kAdverts + ": screen record 1 is garbage"},
        {"player.dbf cut in half", true, [](const std::string& r) { CutInHalf(r + kDatabase + "player.dbf"); },
            kDatabase + "player.dbf: "},
        {"scores.dbf missing beside the other tables", true,
            [](const std::string& r) { unlink((r + kDatabase + "scores.dbf").c_str()); },
            kDatabase + "scores.dbf: missing beside the other tournament tables"},
        {"tourney.dbf missing beside the other tables", true,
            [](const std::string& r) { unlink((r + kDatabase + "tourney.dbf").c_str()); },
            kDatabase + "tourney.dbf: missing beside the other tournament tables"},
        {"location.dbf missing beside the other tables", true,
            [](const std::string& r) { unlink((r + kDatabase + "location.dbf").c_str()); },
            kDatabase + "location.dbf: missing beside the other tournament tables"},
        {"location.dbf empty", true, [](const std::string& r) { Put(r + kDatabase + "location.dbf", ""); },
            kDatabase + "location.dbf: not a table that can be read"},
        {"location.dbf garbage", true,
            [](const std::string& r) {
                std::string g;
                while (g.size() < 3000) g += Garbage();
                Put(r + kDatabase + "location.dbf", g.substr(0, 3000));
            },
            kDatabase + "location.dbf: not a table that can be read"},
        {"location.dbf cut in half", true, [](const std::string& r) { CutInHalf(r + kDatabase + "location.dbf"); },
            kDatabase + "location.dbf: not a table that can be read"},
        {"player.dbf missing beside the tournament table", true,
            [](const std::string& r) { unlink((r + kDatabase + "player.dbf").c_str()); },
            kDatabase + "player.dbf: missing"},
        {"an operator layout missing", false, [](const std::string& r) { unlink((r + kOperatorMain).c_str()); },
            kOperatorMain + ": missing", false, BACKROOM_STANDALONE},
        {"an operator layout empty", false, [](const std::string& r) { Put(r + kOperatorMain, ""); },
            kOperatorMain + ": empty", false, BACKROOM_STANDALONE},
        {"an operator layout cut in half", false, [](const std::string& r) { CutInHalf(r + kOperatorMain); },
            kOperatorMain + ": line ", false, BACKROOM_STANDALONE},
        {"an operator layout garbage", false, [](const std::string& r) { Put(r + kOperatorMain, Garbage()); },
            kOperatorMain + ": line ", false, BACKROOM_STANDALONE},
        {"an operator layout too large", false,
            [](const std::string& r) { Put(r + kOperatorMain, std::string(70000, '#')); },
            kOperatorMain + ": larger than", false, BACKROOM_STANDALONE},
    };
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

class DamagedFile : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(DamagedFile, GetsItsLineOnStandardErrorAndInTheErrorLog)
{
    const Case& c = GetParam();
    testsupport::XServer x;
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    testsupport::TestMachine machine("korba-damaged");
    ASSERT_TRUE(machine.Ok());
    const std::string root = machine.Root();
    if (c.tournaments) {
        ASSERT_EQ(system(("KORBA_ROOT='" + root + "' '" TOURNEYSEED_BIN "' >/dev/null").c_str()), 0);
    }
    c.damage(root);
    testsupport::Program korba(x, {c.program, "W"},
        {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"},
        root + "/output.txt");
    ASSERT_TRUE(korba.Started());
    if (c.afterMenu) {
        ASSERT_TRUE(testsupport::AnswerCalibration(x, root + "/audio.log"));
    }
    const std::string log = root + "/var/orvel/log";
    const bool said
        = testsupport::WaitFor([&] { return testsupport::ReadText(log).find(c.said) != std::string::npos; }, 60000);
    EXPECT_TRUE(said) << "error log:\n" << testsupport::ReadText(log);
    korba.Stop();
    if (!said) return;
    // One line: the file and its fault, then what the machine does.
    const std::string line = LineOf(testsupport::ReadText(log), c.said);
    EXPECT_NE(line.find("; "), std::string::npos) << line;
    EXPECT_NE(line.find("the machine", line.find("; ")), std::string::npos) << line;
    // A tournament table is named once, however many readers find it
    // wanting (the start's look at the tables, the table's own open): no
    // second line names it, for the same fault or another.
    if (c.said.rfind(kDatabase, 0) == 0) {
        const std::string file = c.said.substr(0, c.said.find(": ") + 2);
        const std::string logged = testsupport::ReadText(log);
        int naming = 0;
        for (size_t at = logged.find(file); at != std::string::npos; at = logged.find(file, logged.find('\n', at)))
            ++naming;
        EXPECT_EQ(naming, 1) << logged;
    }
    const std::string output = testsupport::ReadText(root + "/output.txt");
    EXPECT_NE(output.find(line.substr(line.find(c.said))), std::string::npos)
        << "not on standard error: " << line << "\n"
        << output;
    // An operator layout gets that one line, however much of it is
    // damaged (only the loader's own notice of a missing file beside it,
    // on standard output).
    if (c.program == std::string(BACKROOM_STANDALONE)) {
        int lines = 0;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos) end = output.size();
            const std::string l = output.substr(start, end - start);
            if (l.find("main/main.layout") != std::string::npos
                && l.find("Layout::AppendLayout() - Unable to open layout file") == std::string::npos)
                ++lines;
            start = end + 1;
        }
        EXPECT_EQ(lines, 1) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, DamagedFile, ::testing::ValuesIn(Cases()), CaseName);

// No game to give, no money taken: the lockouts close, the coin bounces, and
// the operator reads why on the screen and in the error log.
TEST(DamagedFiles, AMachineWithoutAPlayableGameTakesNoMoney)
{
    testsupport::XServer x;
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "game list missing" : "game list empty");
        testsupport::TestMachine machine("korba-nogames");
        ASSERT_TRUE(machine.Ok());
        const std::string root = machine.Root();
        const std::string list = root + kConfig + "gamedata.dat";
        if (missing)
            ASSERT_EQ(unlink(list.c_str()), 0);
        else
            Put(list, "# no games\n");
        testsupport::ReportLog report(root + "/report.txt");
        testsupport::Program korba(x, {KORBA_BIN, "W"},
            {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log", "KORBA_REPORT=" + root + "/report.txt",
                "ASAN_OPTIONS=detect_leaks=0"},
            root + "/output.txt");
        ASSERT_TRUE(korba.Started());
        const std::string log = root + "/var/orvel/log";
        const std::string said = kConfig + "gamedata.dat: " + (missing ? "missing" : "holds no game records");
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return testsupport::ReadText(log).find(said) != std::string::npos; }, 60000))
            << testsupport::ReadText(root + "/output.txt");
        EXPECT_NE(LineOf(testsupport::ReadText(log), said).find("refuses coins"), std::string::npos);
        EXPECT_NE(testsupport::ReadText(root + "/output.txt").find(said), std::string::npos);

        // The first start asks for the calibration; then the main menu shows
        // the operator why nothing can be played.
        testsupport::Screenshot shot;
        testsupport::Backdrop calibration;
        ASSERT_TRUE(testsupport::LoadCalibrationBackdrop(calibration, root));
        ASSERT_TRUE(testsupport::WaitForScreen(
            x, shot, [&](const testsupport::Screenshot& s) { return calibration.Shown(s); }, 60000));
        ASSERT_TRUE(testsupport::AnswerCalibration(x, root + "/audio.log"));
        EXPECT_FALSE(report.WaitFor("screen out-of-service notice stands", 30000).empty());

        ASSERT_TRUE(machine.Coin(0));
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                return testsupport::ReadText(root + "/var/config/cabkit.log").find("coin 0 refused")
                    != std::string::npos;
            },
            10000))
            << testsupport::ReadText(root + "/var/config/cabkit.log");
        korba.Stop();
    }
}

// The backup's check lost, emptied or overwritten while the backup itself is
// whole (5 credits and the books), and the settings file unusable: damaged,
// or zero-filled by the two-button clear. The start does not use the
// backup, re-initialises and saves a new one; the old one must outlive that
// save, kept aside 0600 where the error log and standard error say. A later
// incident keeps its own copy beside the earlier ones, a few at most, the
// oldest dropped first and named; a backup already kept is not kept twice.
TEST(DamagedFiles, ABackupItsCheckDoesNotVouchForOutlivesTheFirstSave)
{
    testsupport::XServer x;
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    const std::string config = "/home/zolt/var.bak/config/";
    // A whole settings image: initialised, layout 10, `credits` credits, books.
    const auto image = [](int credits) {
        std::string good(54780, '\0');
        good[0] = 1;
        good[9] = 10;
        good[32] = static_cast<char>(credits);
        for (int i = 0; i < 64; ++i) good[100 + i] = static_cast<char>(i * 7 + credits);
        return good;
    };
    const std::string good = image(5);
    enum CheckState { Missing, Empty, Garbled };
    for (const CheckState check : {Missing, Empty, Garbled})
        for (const bool zeroed : {false, true}) {
            SCOPED_TRACE(std::string(check == Missing ? "check missing"
                                 : check == Empty     ? "check empty"
                                                      : "check garbage")
                + (zeroed ? ", settings zeroed" : ", settings damaged"));
            testsupport::TestMachine machine("korba-unvouched");
            ASSERT_TRUE(machine.Ok());
            const std::string root = machine.Root();
            // One incident: the backup `backup` unvouched, the settings file
            // unusable; the start's line names the copy `kept`.
            const auto incident = [&](const std::string& backup, const std::string& kept) {
                Put(root + config + "nvram.dat", backup);
                if (check == Missing) unlink((root + config + "nvram.dat.check").c_str());
                if (check == Empty) Put(root + config + "nvram.dat.check", "");
                if (check == Garbled) Put(root + config + "nvram.dat.check", Garbage());
                // Damaged: the image whole, its checksum wrong.
                std::string file = zeroed ? std::string(65536, '\0') : backup + std::string(65536 - 54780, '\0');
                if (!zeroed) file[65534] = '\x5a';
                Put(root + "/var/config/nvram.dat", file);
                unlink((root + "/var/orvel/log").c_str());

                const std::string report = root + "/report.txt";
                unlink(report.c_str());
                testsupport::ReportLog saves(report);
                testsupport::Program korba(x, {KORBA_BIN, "W"},
                    {"KORBA_ROOT=" + root, "KORBA_AUDIO_LOG=" + root + "/audio.log", "KORBA_REPORT=" + report,
                        "ASAN_OPTIONS=detect_leaks=0"},
                    root + "/output.txt");
                ASSERT_TRUE(korba.Started());
                const bool saved = !saves.WaitFor("save backup", 60000).empty();
                korba.Stop();
                ASSERT_TRUE(saved) << testsupport::ReadText(root + "/output.txt");
                ASSERT_NE(testsupport::ReadText(root + config + "nvram.dat"), backup)
                    << "the first save replaced the backup";

                EXPECT_EQ(testsupport::ReadText(root + config + kept), backup);
                struct stat st { };
                ASSERT_EQ(stat((root + config + kept).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0600u);
                const std::string log = testsupport::ReadText(root + "/var/orvel/log");
                EXPECT_NE(log.find(root + config + kept + ">>"), std::string::npos) << log;
                const std::string output = testsupport::ReadText(root + "/output.txt");
                EXPECT_NE(output.find(root + config + kept + ">>"), std::string::npos) << output;
            };
            incident(good, "nvram.dat.unvouched");
            if (HasFatalFailure()) return;
            if (check != Missing || zeroed) continue;

            // Two more incidents: each keeps its own copy, the first stays.
            incident(image(6), "nvram.dat.unvouched.2");
            if (HasFatalFailure()) return;
            EXPECT_EQ(testsupport::ReadText(root + config + "nvram.dat.unvouched"), good);
            // Copies of two more incidents before the next, then one more:
            // the oldest (the first) makes room, and the line says so.
            Put(root + config + "nvram.dat.unvouched.3", image(7));
            Put(root + config + "nvram.dat.unvouched.4", image(8));
            ASSERT_EQ(chmod((root + config + "nvram.dat.unvouched.3").c_str(), 0600), 0);
            ASSERT_EQ(chmod((root + config + "nvram.dat.unvouched.4").c_str(), 0600), 0);
            incident(image(9), "nvram.dat.unvouched.5");
            if (HasFatalFailure()) return;
            EXPECT_FALSE(testsupport::Exists(root + config + "nvram.dat.unvouched"));
            for (int n = 2; n <= 4; ++n)
                EXPECT_EQ(
                    testsupport::ReadText(root + config + "nvram.dat.unvouched." + std::to_string(n)), image(4 + n))
                    << n;
            const std::string log = testsupport::ReadText(root + "/var/orvel/log");
            EXPECT_NE(
                log.find("oldest kept copy <<" + root + config + "nvram.dat.unvouched>> is removed"), std::string::npos)
                << log;

            // The backup of an earlier incident found again, though not the
            // newest kept: its copy is named, no new one is made and none
            // of the others makes room for it.
            incident(image(7), "nvram.dat.unvouched.3");
            if (HasFatalFailure()) return;
            EXPECT_FALSE(testsupport::Exists(root + config + "nvram.dat.unvouched.6"))
                << "the same backup was kept twice";
            for (int n = 2; n <= 5; ++n)
                EXPECT_TRUE(
                    testsupport::ReadText(root + config + "nvram.dat.unvouched." + std::to_string(n)) == image(4 + n))
                    << "copy " << n << " is gone or changed";
            EXPECT_NE(testsupport::ReadText(root + "/var/orvel/log")
                          .find("is already kept as <<" + root + config + "nvram.dat.unvouched.3>>"),
                std::string::npos)
                << testsupport::ReadText(root + "/var/orvel/log");
        }
}
