// Module loading and game runs, offline: real modules built beside the test
// are copied into a machine root of the test's own and loaded from there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaseScreen.h"
#include "Categories.h"
#include "Credits.h"
#include "CoreGlobals.h"
#include "GameRun.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "MainMenuScreen.h"
#include "GameMenuButtons.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "Modules.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "Sprite.h"
#include "VideoClass.h"
#include "cabkit.h"
#include "kglob.h"
#include "TestFiles.h"

namespace {

using testsupport::Count;
using testsupport::Exists;
using testsupport::ReadText;

// Filled in by Env::SetUp; the two log paths below are built from it on each call, so they mean
// nothing before the environment is up.
std::string g_root;

// Streams the whole source through its buffer. A source that cannot be opened gives false, and so
// does an empty one, because inserting a buffer that yields no characters sets the fail bit on the
// output stream.
bool CopyTo(const char* from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in.good() && out.good();
}

// Ends in a slash, so callers append a file name directly.
std::string ModuleFolder()
{
    return MachinePath("/usr/local/lib/orvel/");
}
// The test modules get this path through KORBA_TEST_MODULE_LOG. The tests take the file's
// existence as proof that a module's entry ran, and its lines as the number of runs.
std::string ModuleLog()
{
    return g_root + "/module.log";
}
std::string AudioLog()
{
    return g_root + "/audio.log";
}

// Zeroes the whole record first, so nothing a previous test put in the slot survives. The art name
// is derived from the slot, for example "Art1" for game 1, which is what ActiveGame is later
// compared with. The index is not checked, so n must be a valid slot.
void SetGame(int n, const char* module, const char* dir)
{
    GameData& g = KGlob.Games[n];
    memset(&g, 0, sizeof g);
    snprintf(g.ArtName, sizeof g.ArtName, "Art%d", n);
    snprintf(g.ModuleName, sizeof g.ModuleName, "%s", module);
    snprintf(g.GraphicsDir, sizeof g.GraphicsDir, "%s", dir);
}

// Set up once for the whole test program: the folders and modules stay in place across tests,
// while the fixture resets what changes from test to test.
class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Has to come first: the folders, the copies and both log paths below are all placed under
        // this root.
        offline.reset(new testsupport::OfflineRoot("korba-gamerun"));
        g_root = offline->Path();
        ASSERT_TRUE(MakeFolders(ModuleFolder()));
        // The settings file nvram.dat and the commandline marker that the tests look for live
        // here.
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
        // The modules the front end knows by name, and the games' modules.
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_GAME, ModuleFolder() + "gamemod.so"));
        // The same binary goes in under several names, so the tests tell modules apart by name and
        // number. The tag at the start of a log line, "game" or "plugin", only tells which of the
        // two binaries ran.
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_GAME, ModuleFolder() + "othermod.so"));
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_GAME, ModuleFolder() + "idle.so"));
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_GAME, ModuleFolder() + "melvex.so"));
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_PLUGIN, ModuleFolder() + "backroom.so"));
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_PLUGIN, ModuleFolder() + "quickop.so"));
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_NOENTRY, ModuleFolder() + "noentry.so"));
        // A module outside the module folder: a name must never reach it.
        ASSERT_TRUE(CopyTo(GAMERUN_MODULE_GAME, MachinePath("/usr/local/lib/outside.so")));
        // The file exists but cannot be loaded, which separates the load failure from the
        // not-found case. The temporary stream is closed at the end of the statement, so the text
        // is on disk before a test opens it.
        std::ofstream(ModuleFolder() + "broken.so") << "this is not a shared object\n";
        // The final 1 replaces a value inherited from the shell, which would otherwise send the
        // log somewhere the tests do not look.
        setenv("KORBA_TEST_MODULE_LOG", ModuleLog().c_str(), 1);
        setenv("KORBA_AUDIO_LOG", AudioLog().c_str(), 1);
    }
    void TearDown() override { offline.reset(); }
    std::unique_ptr<testsupport::OfflineRoot> offline;
};

// The variable exists only so that its initializer registers the environment before main starts
// the tests. GoogleTest takes ownership of the object and deletes it.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// Gives each test fresh logs, three known games and a menu at rest. Game 2 carries a module name
// that climbs out of the module folder to a file that really exists there.
class GameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests check whether the logs exist and count their lines, so output left by an earlier
        // test would give false matches.
        remove(ModuleLog().c_str());
        remove(AudioLog().c_str());
        // Environment variables last for the whole process; a result, score or quit set by one
        // test would otherwise steer the modules of the next.
        unsetenv("KORBA_TEST_MODULE_RESULT");
        unsetenv("KORBA_TEST_MODULE_SCORE");
        unsetenv("KORBA_TEST_MODULE_QUIT");
        SetGame(0, "gamemod", "gamemod");
        SetGame(1, "othermod", "othermod");
        SetGame(2, "../outside", "outside");
        KGlob.GameCount = 3;
        WS = nullptr;
        KGlob.NumPlayers = 1;
        // Several tests put ScriptedHiScore in this hook. TearDown puts the saved function back,
        // even after a failed assertion has ended the test body early.
        savedHiScore = HiScorePass;
        // Starts at 1 so that a module result that stops the menus shows up as a change to 0.
        MenuRunning = 1;
        MenuClass::GetInstance()->Flags = 0;
    }
    void TearDown() override { HiScorePass = savedHiScore; }

    // As a member it is constructed before SetUp and destroyed after TearDown, so its lifetime
    // spans every change a test makes to the globals.
    testsupport::CoreGlobalsGuard globals;

    // One element per line of the module log. The test modules write one line per run, so the size
    // is the number of runs and the order is the order in which they ran.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(ModuleLog()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    unsigned char (*savedHiScore)(unsigned char) = nullptr;
};

// ---- DLLCall -------------------------------------------------------------

struct CallCase {
    const char* name;
    // What DLLCall returns: the module's own value if its entry ran, otherwise -1.
    int result;
    const char* message; // a line DLLCall must log
    bool ran;            // the module's entry was entered
};

TEST_F(GameRun, DLLCallRunsOnlyPlainNamesThatLoadAndHaveAnEntry)
{
    // One character over the limit. It has to outlive the table below, which keeps only a pointer
    // to its characters.
    const std::string longName(MODULE_NAME_MAX + 1, 'a');
    // The first four names have an acceptable form and differ in how far loading gets. The rest
    // are refused for their form alone: "../orvel/gamemod" leads back to a module that exists and
    // loads, yet it must be turned down like the others.
    const CallCase cases[] = {
        {"gamemod", 7, "<<gamemod>> closed", true},
        {"nosuch", -1, "<<nosuch>> not found", false},
        {"broken", -1, "Unable to load DLL: broken", false},
        {"noentry", -1, "Error Executing<<noentry>>", false},
        {"../outside", -1, "refused", false},
        {"../orvel/gamemod", -1, "refused", false},
        {"sub/gamemod", -1, "refused", false},
        {"/gamemod", -1, "refused", false},
        {"", -1, "refused", false},
        {longName.c_str(), -1, "refused", false},
    };
    // Any value other than -1 would do; it shows that the number comes from the module and not
    // from an error path.
    setenv("KORBA_TEST_MODULE_RESULT", "7", 1);
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a log behind; without this the later cases would seem to have
        // entered the module too.
        remove(ModuleLog().c_str());
        testing::internal::CaptureStderr();
        const int result = DLLCall(c.name, "__EntryPoint");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.result, result);
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
        EXPECT_EQ(c.ran, Exists(ModuleLog()));
    }
}

TEST_F(GameRun, DLLCallRefusesANullName)
{
    // Only one stderr capture can be active at a time, so each one is ended by fetching its text,
    // even where the text is not looked at.
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, DLLCall(nullptr, "__EntryPoint"));
    testing::internal::GetCapturedStderr();
}

TEST_F(GameRun, AGameWithAModuleNameOutsideTheFolderCountsAsMissing)
{
    testing::internal::CaptureStderr();
    // The file that game 2 points to is there and would load, so -1 together with the absent log
    // shows that the name was refused, not that the file was missing.
    EXPECT_EQ(-1, ExecuteModule(2, "__EntryPoint"));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Exists(ModuleLog()));
    // The menus come back as after any module.
    EXPECT_EQ(MachinePath("/usr/local/share/orvel/menugraphics/"), std::string(FileLoc));
}

// ---- ExecuteModule -------------------------------------------------------

TEST_F(GameRun, OnlyASwitchToAnotherModuleClearsTheCacheAndSounds)
{
    // The last module run is remembered from one ExecuteModule call to the next and even across
    // tests, so the first call only sets a known start and its logs are thrown away.
    testing::internal::CaptureStderr();
    ExecuteModule(0, "__EntryPoint"); // whatever ran before, game 0 is now the last module
    remove(AudioLog().c_str());
    remove(ModuleLog().c_str());

    // Same module as the call before, so no sound reset may appear in the audio log.
    ExecuteModule(0, "__EntryPoint");
    EXPECT_EQ(0, Count(ReadText(AudioLog()), "ResetWaveStruc 23"));

    // The change from game 0 to game 1 is the switch, and it resets the sounds exactly once.
    ExecuteModule(1, "__EntryPoint");
    EXPECT_EQ(1, Count(ReadText(AudioLog()), "ResetWaveStruc 23"));

    ExecuteModule(MODULE_IDLE, "__EntryPoint");
    testing::internal::GetCapturedStderr();
    // Game 0, game 1 and the idle module; the line of the preparatory run was removed with its
    // log.
    EXPECT_EQ(3u, LogLines().size());
}

// A game is charged once its module is loaded and its entry found, with the
// marker naming what the charge will take, and of how many credits, on disk
// before the charge is saved (the real charge, which saves the settings); a
// module gone or broken since its check takes nothing, and the error log
// says why.
TEST_F(GameRun, AGameIsChargedOnlyOnceItsModuleLoadedAndUnderItsMarker)
{
    const struct {
        const char* what;
        const char* module;
        bool runs;
        const char* said; // in the error log; "" for nothing
    } cases[] = {
        {"a module that loads", "gamemod", true, ""},
        {"a module gone since its check", "gonemod", false,
            "/usr/local/lib/orvel/gonemod.so: missing; the game 0 is not started and nothing is charged"},
        {"a module that no longer loads", "broken", false, "; the game 0 is not started and nothing is charged"},
        {"a module without its entry", "noentry", false,
            "/usr/local/lib/orvel/noentry.so: has no __EntryPoint; the game 0 is not started and nothing is charged"},
    };
    const std::string marker = MachinePath(machine::kModuleRunMarker);
    const std::string errorLog = MachinePath(machine::kErrorLogFile);
    ASSERT_TRUE(MakeFolders(marker.substr(0, marker.rfind('/'))));
    // Reads the credits from the settings file and not from memory, so it tells what has really
    // been saved. A missing or short file gives -1, which matches none of the expected values.
    auto savedCredits = [] {
        NVRAMImage image{};
        std::ifstream in(MachinePath("/var/config/nvram.dat"), std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        return in.gcount() == static_cast<std::streamsize>(sizeof image) ? int(image.Credits) : -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses slot 0, so the messages and the marker name game 0 throughout.
        SetGame(0, c.module, c.module);
        remove(ModuleLog().c_str());
        remove(errorLog.c_str());
        // Puts 5 both in memory and on disk, so a later difference in the file can only come from
        // the charge.
        NVRAMData.Credits = 5;
        PutNVRAM();
        int charges = 0;
        std::string markerAtCharge;
        int savedAtCharge = -1;
        // Hands over the charge before the run; it is called only if the module gets as far as
        // starting. It samples the marker and the saved credits before UseCredits changes them,
        // which is how the order of the two writes is checked.
        ChargeGameAsItStarts(2, [&]() {
            ++charges;
            markerAtCharge = ReadText(marker);
            savedAtCharge = savedCredits();
            UseCredits(2, 0);
        });
        testing::internal::CaptureStderr();
        ExecuteModule(0, "__EntryPoint");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.runs ? 1 : 0, charges);
        EXPECT_EQ(c.runs, Exists(ModuleLog()));
        if (c.runs) {
            // For the module that runs, the marker reads 2/5: two credits to be taken out of five.
            // The file still holds 5 at that moment and 3 after the run. Position 0 means the
            // marker begins with this line.
            EXPECT_EQ(0u, markerAtCharge.find("run 0 2/5 /usr/local/lib/orvel/gamemod.so\n")) << markerAtCharge;
            EXPECT_EQ(5, savedAtCharge) << "the charge was saved before the marker named it";
        }
        EXPECT_EQ(c.runs ? 3 : 5, savedCredits());
        const std::string said = ReadText(errorLog);
        // The error log may hold other lines, so the good case only rules out a refusal to start.
        if (*c.said == '\0') {
            EXPECT_EQ(std::string::npos, said.find("not started")) << said;
        } else {
            EXPECT_NE(std::string::npos, said.find(c.said)) << said;
        }
    }
}

struct ModuleCase {
    int number;
    int expected;        // what ExecuteModule passes back
    const char* tag;     // which module ran
    uint8_t currentGame; // KGlob.CurrentGame afterwards
};

// Every module is told to return 6, so a -1 here means that ExecuteModule dropped the result, not
// that the module failed; the log line proves that it ran.
TEST_F(GameRun, OnlyTheAttractAndJukeboxModulesPassTheirResultBack)
{
    const ModuleCase cases[] = {
        {MODULE_IDLE, 6, "game", 254},
        {MODULE_MELVEX, 6, "game", 252},
        {MODULE_BACKROOM, -1, "plugin", 255},
        {MODULE_QUICKOP, -1, "plugin", 251},
        {0, -1, "game", 0},
    };
    setenv("KORBA_TEST_MODULE_RESULT", "6", 1);
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.number);
        remove(ModuleLog().c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.expected, ExecuteModule(c.number, "__EntryPoint"));
        testing::internal::GetCapturedStderr();
        const std::vector<std::string> lines = LogLines();
        // An assertion rather than an expectation, because the next line indexes the first
        // element.
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u, lines[0].find(c.tag)) << lines[0];
        EXPECT_EQ(c.currentGame, KGlob.CurrentGame);
        EXPECT_EQ(c.currentGame, PlayGame);
    }
}

TEST_F(GameRun, AGameRunsWithItsGraphicsFolderAndTheMenusGetTheirsBack)
{
    // The module's sound names resolve against FileLoc; the test module
    // cannot see it, so look at what the loader leaves in place around it.
    testing::internal::CaptureStderr();
    ExecuteModule(1, "__EntryPoint");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(MachinePath("/usr/local/share/orvel/menugraphics/"), std::string(FileLoc));
    EXPECT_STREQ("Art1", ActiveGame);
    EXPECT_EQ(1, KGlob.CurrentGame);
}

// The file holds 5 and memory holds 9. If the settings were read back from the file without being
// saved first, the four new credits would be lost; the plug-in itself must already see 9.
TEST_F(GameRun, CreditsBookedSinceTheLastSaveSurviveThePluginsReadingTheFile)
{
    NVRAMData.Credits = 5;
    PutNVRAM();
    // Coins arrive; the main loop has not come round to its save yet.
    NVRAMData.Credits = 9;
    KGlob.NVRAMDirty = 1;
    testing::internal::CaptureStderr();
    ExecuteModule(MODULE_BACKROOM, "__EntryPoint");
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("credits=9")) << lines[0];
    EXPECT_EQ(9, NVRAMData.Credits);
    // The save made for the plug-in covers the pending one, so the dirty mark is gone.
    EXPECT_EQ(0, KGlob.NVRAMDirty);
}

// The file says 3 and memory says 4 with no dirty mark. A save that depended on the mark would be
// skipped, and reading the file back would then return 3.
TEST_F(GameRun, ThePluginsReadTheLatestSettingsEvenWhenNothingIsMarkedDirty)
{
    NVRAMData.Credits = 3;
    PutNVRAM();
    NVRAMData.Credits = 4; // changed without the dirty mark
    KGlob.NVRAMDirty = 0;
    testing::internal::CaptureStderr();
    ExecuteModule(MODULE_QUICKOP, "__EntryPoint");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(4, NVRAMData.Credits);
}

TEST_F(GameRun, TheAdultContentAvailabilityAModuleChangedIsPutBack)
{
    // The current and the original value differ, so the copy back is visible. The third variable
    // marks that there is something to restore, and it is cleared once that is done.
    SexCanBeOn = 0;
    SexCanBeOnOrig = 1;
    SexCanBeOnSaved = 1;
    testing::internal::CaptureStderr();
    ExecuteModule(0, "__EntryPoint");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, SexCanBeOn);
    EXPECT_EQ(0, SexCanBeOnSaved);
}

// ---- RunGame -------------------------------------------------------------

std::vector<int> g_hiScorePlayers;
std::vector<uint32_t> g_hiScoreScores;
// Answers the scripted high-score pass gives, front first. This and the two recordings above
// outlive a test, so a test that depends on them has to clear or fill them before it starts.
std::vector<unsigned char> g_replays;

// Takes the place of HiScorePass. It records the player count and first score as they are at the
// time of the call, then hands out the next scripted answer. An empty script answers 0, no replay,
// so RunGame cannot loop forever.
unsigned char ScriptedHiScore(unsigned char)
{
    g_hiScorePlayers.push_back(KGlob.NumPlayers);
    g_hiScoreScores.push_back(PlrScore[0]);
    if (g_replays.empty()) return 0;
    const unsigned char r = g_replays.front();
    g_replays.erase(g_replays.begin());
    return r;
}

TEST_F(GameRun, AFreeReplayRunsTheGameAgainForTheWinnersWithoutCharging)
{
    g_hiScorePlayers.clear();
    g_hiScoreScores.clear();
    // One replay: the first pass answers 1 and the game runs again, the second finds the script
    // empty and answers 0, which ends it. That makes two log lines, the first with 3 players and
    // the second with 1.
    g_replays = {1};
    HiScorePass = ScriptedHiScore;
    setenv("KORBA_TEST_MODULE_SCORE", "1234", 1);
    NVRAMData.Credits = 5;
    KGlob.NumPlayers = 3;
    MenuClass* menu = MenuClass::GetInstance();
    menu->SetGameID(0);

    testing::internal::CaptureStderr();
    menu->RunGame(0);
    testing::internal::GetCapturedStderr();

    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("players=3"));
    EXPECT_NE(std::string::npos, lines[1].find("players=1"));
    EXPECT_EQ((std::vector<int>{3, 1}), g_hiScorePlayers);
    // Both passes saw the module's score, so PlrScore is cleared only after the high scores are
    // done; the check for 0 below looks at it after RunGame has returned.
    EXPECT_EQ((std::vector<uint32_t>{1234, 1234}), g_hiScoreScores);
    EXPECT_EQ(5, NVRAMData.Credits);
    EXPECT_EQ(0u, PlrScore[0]);
    EXPECT_EQ(GAME_IN_MENU, KGlob.CurrentGame);
    EXPECT_EQ(255, GameMenuButton::LastGameID);
    EXPECT_EQ(0, menu->ReplayWon);
}

TEST_F(GameRun, ATournamentGameSkipsTheHighScoresAndTheReplay)
{
    g_hiScorePlayers.clear();
    // A replay is on offer, but it must not be taken: no recorded high-score call and a single log
    // line show that the pass was never asked.
    g_replays = {1};
    HiScorePass = ScriptedHiScore;
    setenv("KORBA_TEST_MODULE_SCORE", "500", 1);
    KGlob.TournamentGame = 1;
    KGlob.LowScore = 100;
    MenuClass* menu = MenuClass::GetInstance();
    menu->SetGameID(0);
    // The game-over line goes to stdout while the loader's messages go to stderr, so both are
    // captured.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    menu->RunGame(0);
    testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Rallyvanta game over"));
    EXPECT_TRUE(g_hiScorePlayers.empty());
    EXPECT_EQ(1u, LogLines().size());
    // The score set for the module above ends up as the top score of the launch block.
    EXPECT_EQ(500u, KGlob.TopScore);
    EXPECT_EQ(SCREENTYPE_MODULE, menu->GetScreenType());
    EXPECT_EQ(0, KGlob.TournamentGame);
    EXPECT_EQ(GAME_IN_MENU, KGlob.CurrentGame);
    EXPECT_NE(std::string::npos, ReadText(AudioLog()).find("e-song2b"));
}

struct ResultCase {
    const char* result;
    uint32_t flags;
    bool stops;
};

// Each result the module returns is turned into a request flag, a stop or nothing. Result 9 is the
// one that stops the menus, and it also leaves the commandline file behind.
TEST_F(GameRun, TheAttractModulesResultRequestsWhatComesNext)
{
    const ResultCase cases[] = {
        {"4", MF_OPERATOR_MENU, false},
        {"5", MF_CALIBRATE, false},
        {"8", MF_IDLE_DONE, false},
        {"9", 0, true},
        {"3", 0, false},
        {"0", 0, false},
    };
    MenuClass* menu = MenuClass::GetInstance();
    const std::string marker = MachinePath("/var/config/commandline");
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.result);
        // The file, the flags and the running state would carry over from the case before.
        // GameQuit is set to 1 on purpose, to show that RunGame clears it whatever the result.
        remove(marker.c_str());
        menu->Flags = 0;
        MenuRunning = 1;
        KGlob.GameQuit = 1;
        setenv("KORBA_TEST_MODULE_RESULT", c.result, 1);
        testing::internal::CaptureStderr();
        menu->RunGame(MODULE_IDLE);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.flags, menu->Flags.load());
        EXPECT_EQ(c.stops ? 0 : 1, MenuRunning);
        EXPECT_EQ(c.stops, Exists(marker));
        // Compares two truth values: the message has to be there for result 8 and absent for the
        // others.
        EXPECT_EQ(std::string(c.result) == "8", err.find("Done By Idle\n") != std::string::npos);
        EXPECT_EQ(0, KGlob.GameQuit);
    }
    MenuRunning = 1;
}

// ---- SetupRun ------------------------------------------------------------

// A screen that records the protocol calls and, when built, takes the
// screen type it was made with.
class RecordingScreen : public BaseScreen {
public:
    explicit RecordingScreen(uint8_t type) : Type(type) { }
    void ClearScreen() override { ++Clears; }
    void BuildScreen() override
    {
        ++Builds;
        // The type changes only when the screen is built, as the menu would see it from a real
        // screen.
        MenuClass::GetInstance()->SetScreenType(Type);
    }
    void ClearDialogs() override { }
    void LoadGraphics() override { }
    uint8_t Type;
    int Clears = 0, Builds = 0;
};

struct SetupCase {
    uint8_t type;
    bool quit;
    // The selected game afterwards; 255 means that none is selected.
    uint8_t gameAfter;
};

TEST_F(GameRun, SetupRunRebuildsTheScreenAndKeepsTheSelectionOnlyOnTheNetworkMenu)
{
    const SetupCase cases[] = {
        {SCREENTYPE_NET_MENU, false, 0},
        {SCREENTYPE_MAIN_MENU, false, 255},
        {SCREENTYPE_LINK, true, 255},
    };
    HiScorePass = ScriptedHiScore;
    // With no scripted answers the high-score pass returns 0, so each case runs its module exactly
    // once.
    g_replays.clear();
    MenuClass* menu = MenuClass::GetInstance();
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(int(c.type));
        remove(ModuleLog().c_str());
        remove(AudioLog().c_str());
        if (c.quit)
            setenv("KORBA_TEST_MODULE_QUIT", "1", 1);
        else
            unsetenv("KORBA_TEST_MODULE_QUIT");
        // Both screens live on the stack for one case only, so CurrentScreen is set back to null
        // at the end of the loop body before they go.
        RecordingScreen shown(c.type), requested(SCREENTYPE_MAIN_MENU);
        menu->CurrentScreen = &shown;
        menu->SetScreenType(c.type);
        menu->PendingScreen = &requested;
        menu->SetGameID(0);
        // Two link flags and an unrelated request go in; only the credits screen request may come
        // out.
        menu->Flags = MF_LINK_RECEIVED | MF_LINK_CHALLENGE | MF_CREDITS_SCREEN;
        KGlob.LinkGameActive = 0;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        menu->SetupRun();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(1u, LogLines().size());
        EXPECT_EQ(1, shown.Clears);
        EXPECT_EQ(1, shown.Builds);
        // The screen to rebuild is the one shown before the game, not the one that was waiting.
        EXPECT_EQ(0, requested.Builds);
        EXPECT_EQ(&shown, menu->CurrentScreen);
        // A request made before the game is dropped.
        EXPECT_EQ(nullptr, menu->PendingScreen);
        EXPECT_EQ(c.gameAfter, menu->GetGameID());
        EXPECT_EQ(uint32_t(MF_CREDITS_SCREEN), menu->Flags.load());
        EXPECT_EQ(1, Sprite::ClicksEnabled);
        EXPECT_EQ(c.quit, ReadText(AudioLog()).find("endsong1 0x0440") != std::string::npos);
        menu->CurrentScreen = nullptr;
    }
    menu->Flags = 0;
}

// ---- Game-launch block ---------------------------------------------------

TEST_F(GameRun, TheLaunchBlockShowsTheTablesBestAndLowestScore)
{
    HScores* t = NVRAMData.HiScores[1];
    memcpy(t[0].Name, "SIXTEENCHARNAMES", 16); // fills the field, no terminator
    t[0].Score = 9000;
    // The language is passed on as a bit and not as an index: 3 becomes 1 shifted left by 3, which
    // is 8.
    t[0].LangIndex = 3;
    // The last of the ten entries supplies the lowest score.
    t[9].Score = 40;
    FillGameLaunchBlock(1);
    EXPECT_STREQ("SIXTEENCHARNAMES", KGlob.PlayerName);
    EXPECT_EQ(1u << 3, KGlob.PlayerLanguage);
    EXPECT_EQ(9000u, KGlob.TopScore);
    EXPECT_EQ(40u, KGlob.LowScore);
    EXPECT_EQ(0u, KGlob.TournamentParam);

    NVRAMData.Options[OptNoNamesInHiScores] = 1;
    FillGameLaunchBlock(1);
    EXPECT_EQ(Dashes, KGlob.PlayerName);

    // No game selected: no table to show.
    FillGameLaunchBlock(255);
    EXPECT_EQ(Dashes, KGlob.PlayerName);
    EXPECT_EQ(0u, KGlob.TopScore);
}

// Checks the block from the module's side: the top score and the name are read from the line it
// logged, so they must have been filled in before its entry was called.
TEST_F(GameRun, TheModuleSeesTheLaunchBlockOfTheSelectedGame)
{
    NVRAMData.HiScores[0][0].Score = 777;
    snprintf(NVRAMData.HiScores[0][0].Name, 16, "ZED");
    HiScorePass = ScriptedHiScore;
    g_replays.clear();
    MenuClass* menu = MenuClass::GetInstance();
    menu->SetGameID(0);
    testing::internal::CaptureStderr();
    menu->RunGame(0);
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("top=777"));
    // The blank after the name makes sure that nothing follows ZED in the field.
    EXPECT_NE(std::string::npos, lines[0].find("name=ZED "));
}

// ---- CheckIOButtons ------------------------------------------------------

struct ActionCase {
    uint8_t key;
    bool shift;
    uint8_t inputs;
    uint32_t flags;
    uint8_t calibrateOnStart;
    IOButtonAction action;
};

// Needs no fixture, since the choice is made from the arguments alone. The table first tries each
// trigger by itself and then in combination; with inputs 0x03 both the setup and the calibration
// bit are set, and the setup wins.
TEST(IOButtons, TheFirstEntryThatAppliesWins)
{
    using A = IOButtonAction;
    const ActionCase cases[] = {
        {0, false, 0, 0, 0, A::None},
        {'s', false, 0, 0, 0, A::None},
        {'S', true, 0, 0, 0, A::OperatorMenus},
        {'s', true, 0, 0, 0, A::OperatorMenus},
        {0, false, 0x01, 0, 0, A::OperatorMenus},
        {0, false, 0, MF_QUICK_MENU, 0, A::OperatorMenus},
        {0, false, 0, MF_OPERATOR_MENU, 0, A::OperatorMenus},
        {'C', true, 0, 0, 0, A::TestCredit},
        {'c', true, 0, 0, 0, A::TestCredit},
        {'c', false, 0, 0, 0, A::Calibrate},
        {0, false, 0x02, 0, 0, A::Calibrate},
        {0, false, 0, MF_CALIBRATE, 0, A::Calibrate},
        {0, false, 0, 0, 1, A::Calibrate},
        // The setup input and the operator requests come before any key.
        {'C', true, 0x01, 0, 0, A::OperatorMenus},
        {'c', false, 0, MF_OPERATOR_MENU, 0, A::OperatorMenus},
        {'c', false, 0x03, 0, 0, A::OperatorMenus},
        // The test credit comes before the calibration requests.
        {'C', true, 0x02, MF_CALIBRATE, 1, A::TestCredit},
        // Other bits of the cabinet byte and other requests are not ours.
        {0, false, 0x3C, MF_START_GAME | MF_IDLE_DONE | MF_ADVERTS, 0, A::None},
        {0, false, 0, 0, 2, A::None},
    };
    for (const ActionCase& c : cases) {
        // The byte values are cast to int because a stream would print them as characters.
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " shift " << c.shift << " inputs " << int(c.inputs)
                                        << " flags " << c.flags << " start " << int(c.calibrateOnStart));
        EXPECT_EQ(c.action, ChooseIOButtonAction(c.key, c.shift, c.inputs, c.flags, c.calibrateOnStart));
    }
}

TEST_F(GameRun, TheTestCreditStopsAt65534)
{
    memset(NVRAMData.CoinCountCurrent, 0, sizeof NVRAMData.CoinCountCurrent);
    NVRAMData.Credits = 65532;
    MenuClass* menu = MenuClass::GetInstance();
    // Set once for all the passes below; the two bookings expected rely on the key still being
    // there at the second call.
    menu->PassKey = 'C';
    menu->PassShift = true;
    IO[2] = 0;
    KGlob.CalibrateOnStart = 0;
    // Four passes from 65532: the first two reach 65533 and 65534, the other two must add nothing.
    for (int i = 0; i < 4; ++i) menu->CheckIOButtons();
    // The menu is a single shared object, so a key left in it would reach the tests that follow.
    menu->PassKey = 0;
    menu->PassShift = false;
    EXPECT_EQ(65534, NVRAMData.Credits);
    EXPECT_EQ(1, KGlob.NVRAMDirty);
    // Booked to the channel of the new count: 65533 % 6 = 1, 65534 % 6 = 2.
    EXPECT_FLOAT_EQ(1.0f, NVRAMData.CoinCountCurrent[1]);
    EXPECT_FLOAT_EQ(1.0f, NVRAMData.CoinCountCurrent[2]);
    EXPECT_FLOAT_EQ(0.0f,
        NVRAMData.CoinCountCurrent[0] + NVRAMData.CoinCountCurrent[3] + NVRAMData.CoinCountCurrent[4]
            + NVRAMData.CoinCountCurrent[5]);
}

struct OperatorCase {
    uint32_t flags;
    uint8_t inputs;
    const char* ran; // the plug-in's module number as it saw it
    uint32_t flagsAfter;
};

TEST_F(GameRun, TheOperatorEntriesBeatTheTestCreditKeyAndTheMainMenuComesBack)
{
    // The operator request and the setup input both start module 255, the quick menu request
    // starts 251. A served request is cleared; one that was not served stays for the next pass.
    const OperatorCase cases[] = {
        {MF_OPERATOR_MENU, 0, "game=255", 0},
        {0, 0x01, "game=255", 0},
        {MF_QUICK_MENU, 0, "game=251", 0},
        // One plug-in per pass: the quick menu first, the setup next time.
        {MF_QUICK_MENU | MF_OPERATOR_MENU, 0, "game=251", MF_OPERATOR_MENU},
    };
    MenuClass* menu = MenuClass::GetInstance();
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " inputs " << int(c.inputs));
        remove(ModuleLog().c_str());
        // The key set below is the test credit's. If it were handled ahead of the operator
        // entries, the count would go to 8.
        NVRAMData.Credits = 7;
        RecordingScreen shown(SCREENTYPE_GAME_MENU);
        menu->CurrentScreen = &shown;
        menu->PendingScreen = nullptr;
        menu->PassKey = 'c';
        menu->PassShift = true;
        menu->Flags = c.flags;
        IO[2] = c.inputs;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        menu->CheckIOButtons();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        IO[2] = 0;
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(0u, lines[0].find("plugin"));
        EXPECT_NE(std::string::npos, lines[0].find(c.ran)) << lines[0];
        EXPECT_EQ(7, NVRAMData.Credits);
        EXPECT_EQ(1, shown.Clears);
        // The plug-in's return does not build a screen directly: the old one is cleared and
        // dropped, and the main menu is left as the pending screen.
        EXPECT_EQ(nullptr, menu->CurrentScreen);
        EXPECT_EQ(SCREENTYPE_MAIN_MENU, menu->GetScreenType());
        EXPECT_EQ(MainMenuScreen::GetInstance(), menu->PendingScreen);
        EXPECT_EQ(c.flagsAfter, menu->Flags.load());
    }
    menu->PassKey = 0;
    menu->PassShift = false;
    menu->PendingScreen = nullptr;
    menu->Flags = 0;
}

TEST_F(GameRun, NoTestCreditAtTheCeiling)
{
    // One above the value where the test credit stops, so a check for exactly 65534 would let this
    // one through.
    NVRAMData.Credits = 65535;
    EXPECT_FALSE(AddTestCredit());
    EXPECT_EQ(65535, NVRAMData.Credits);
    EXPECT_EQ(0, KGlob.NVRAMDirty);
}

} // namespace
