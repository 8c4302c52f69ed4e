// The menu controller: category look-up, simulated play, the screen change
// protocol, the request flags under a racing timer, the tournament check,
// the exit marker and the service keys, on a menu world with a virtual
// clock and without a display.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CoreGlobals.h"
#include "BaseScreen.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "Bitmap.h"
#include "Graphics.h"
#include "VideoClass.h"
#include "IdleTimer.h"
#include "TheftDeterrent.h"
#include "MachineRoot.h"
#include "MenuClass.h"
#include "NVRAMImage.h"
#include "OfflineRootEnvironment.h"
#include "RecordCipher.h"
#include "ScreenRegistry.h"
#include "Sprite.h"
#include "TouchInput.h"
#include "TournamentLink.h"
#include "TournamentStartup.h"
#include "World.h"
#include "kglob.h"
#include "TestFiles.h"
#include "VirtualClock.h"
#include "WorldHooks.h"

namespace {

using testsupport::Exists;

// Registering at namespace scope runs before main, so the environment is in place when the first
// test starts. GoogleTest owns the object afterwards; the pointer exists to give the call a place
// to run.
const auto* const env
    = ::testing::AddGlobalTestEnvironment(new testsupport::OfflineRootEnvironment("korba-controller"));

using menu_test::VirtualDelay;
using menu_test::VirtualTimer;

// Every world frame samples the touch once: the frame counter.
int frames = 0;
// Installed as the world's touch sample, so one sampled frame adds one. A test that needs real
// touches has to take it out first, because it reads none.
void CountFrame()
{
    ++frames;
}

// The edition answers are plain functions because KGlob.EditionCheck is a function pointer. A true
// answer gives the longer screen change: 12 frames where Zolt gives 3 once the old screen is gone.
bool Dunro()
{
    return true;
}
bool Zolt()
{
    return false;
}

// One call of a screen: which screen, what, at which frame, and whether
// touches were let through at that moment.
struct Call {
    std::string screen;
    std::string what;
    int frame;
    // A copy of Sprite::ClicksEnabled taken during the call, since the change sets it again before
    // a test could look.
    int clicks;
};
// Shared by the recording screens, so the order of calls across two screens can be checked. Table
// tests must clear it for each row.
std::vector<Call> calls;

// Logs the calls the menu makes on a screen and draws nothing. Screens live on the stack of a
// test, so the menu must not keep pointers to them past its end.
class RecordingScreen : public BaseScreen {
public:
    explicit RecordingScreen(const char* name) : name_(name) { }
    void ClearScreen() override { Note("clear"); }
    void BuildScreen() override { Note("build"); }
    void ClearDialogs() override { Note("dialogs"); }
    void LoadGraphics() override { Note("load"); }

private:
    // Reads the globals at the moment of the call, so the frame number is the count of frames
    // played before it.
    void Note(const char* what) { calls.push_back({name_, what, frames, Sprite::ClicksEnabled}); }
    std::string name_;
};

// Builds a fresh world for each test around the one shared menu object. The members the tests
// depend on are put into a known state by hand, because the menu outlives the world.
class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks go in before the world is made and initialised, so whatever Init times or
        // waits for already uses the virtual clock.
        WorldSetTimer(VirtualTimer);
        WorldSetDelay(VirtualDelay);
        WorldSetTouchSample(CountFrame);
        world = new DOSLinuxWorld;
        KGlob.World = world;
        // The capture must be ended by the matching Get call, as GoogleTest allows one stdout
        // capture at a time. The text itself is dropped.
        testing::internal::CaptureStdout();
        world->Init(0);
        testing::internal::GetCapturedStdout();
        // Chosen after Init, so that the short edition holds for a test whatever Init did. Tests
        // of the other edition set Dunro themselves.
        KGlob.EditionCheck = Zolt;
        // Zeroed after Init too, so frames played during start-up do not count towards a test's
        // numbers.
        frames = 0;
        calls.clear();
        // A single instance serves the whole program, so values from the previous test would still
        // be in it without the resets below.
        menu = MenuClass::GetInstance();
        menu->CurrentScreen = nullptr;
        menu->PendingScreen = nullptr;
        menu->Flags = 0;
        menu->GameID = NO_GAME;
        menu->ScreenType = SCREENTYPE_MAIN_MENU;
        MenuRunning = 1;
    }

    void TearDown() override
    {
        // The test's screens are already destroyed when this runs. The pointers are dropped before
        // the world is shut down, so nothing there can reach a dead screen.
        menu->CurrentScreen = nullptr;
        menu->PendingScreen = nullptr;
        world->Kill();
        delete world;
        // Takes out the test's key source. MenuRunning goes back to 1 because the exit tests leave
        // it at 0.
        SetKeyboardSource(nullptr);
        MenuRunning = 1;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // life of the world.
    testsupport::WorldGlobalsGuard globals;
    DOSLinuxWorld* world = nullptr;
    MenuClass* menu = nullptr;
};

// ---------------------------------------------------------------------------
// Category look-up

struct CategoryCase {
    const char* name;
    std::vector<std::pair<int, int>> placed; // (category, slot) holding the game
    uint8_t status;
    int game;
    // 255 is the answer for a game that was not found.
    unsigned char expected;
};

// The rows fix the search order: 1 game in categories 5 and 2 gives 2, and category 11 counts
// after the lower ones, so 11 and 7 give 7. The slot plays no part in the choice, since slot 29 of
// category 2 beats slot 0 of category 5.
TEST_F(Controller, FindGameInCategoryTakesFirstShownCategory)
{
    const CategoryCase cases[] = {
        {"one category", {{3, 5}}, 3, 17, 3},
        {"lowest category wins", {{5, 0}, {2, 29}}, 3, 17, 2},
        {"last slot counts", {{8, 29}}, 2, 17, 8},
        {"network category last", {{11, 0}}, 3, 17, 11},
        {"shown category before network", {{11, 0}, {7, 3}}, 3, 17, 7},
        {"categories 9 and 10 are not searched", {{9, 0}, {10, 4}}, 3, 17, 255},
        {"disabled game is never found", {{1, 1}}, 0, 17, 255},
        {"nowhere", {}, 3, 17, 255},
        {"empty-slot mark is not a game", {}, 3, 255, 255},
        {"beyond the game table", {{0, 0}}, 3, 120, 255},
    };
    for (const CategoryCase& c : cases) {
        testsupport::ResetCoreGlobals();
        // Filled with the empty mark, not zero, because a zero byte would read as game 0. The
        // empty-slot row also depends on it: it asks for 255 in a table that holds nothing but
        // marks.
        std::memset(KGlob.CategoryGames, EMPTY_SLOT, sizeof KGlob.CategoryGames);
        for (auto [cat, slot] : c.placed) KGlob.CategoryGames[cat][slot] = static_cast<uint8_t>(c.game);
        // A number past the table has no status entry, and writing one would run over the end of
        // the array.
        if (c.game < NVRAM_GAME_SLOTS) NVRAMData.Games[c.game].Status = c.status;
        EXPECT_EQ(c.expected, menu->FindGameInCategory(static_cast<unsigned char>(c.game))) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Simulated play

class SimEnv {
public:
    // A null argument means the variable is unset for the life of the object. The object must
    // therefore stay in scope while the sequence is drawn.
    SimEnv(const char* plays, const char* game, const char* rnd)
    {
        Set("SIM_NUM_PLAYS", plays);
        Set("SIM_GAME", game);
        Set("SIM_RAND", rnd);
    }
    ~SimEnv()
    {
        // The variables are removed, not put back to earlier values, so the next test starts
        // without them.
        unsetenv("SIM_NUM_PLAYS");
        unsetenv("SIM_GAME");
        unsetenv("SIM_RAND");
    }

private:
    static void Set(const char* name, const char* value)
    {
        // Unsetting matters as much as setting: a value inherited from the shell would otherwise
        // steer the tests that expect the defaults.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

// The parameters are the helper's own copies, so a sequence starts from the caller's game and play
// count and carries them through its calls. perGame starts at 2, which the environment may
// replace.
std::vector<int> SimSequence(int count, int game = 0, int plays = 0)
{
    int perGame = 2;
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(NextSimulatedGame(game, plays, perGame));
    return out;
}

// A play is counted before the answer is given, so the start game comes up one time less than the
// others. From game 0 with no plays, the first call answers 0, the second reaches two plays and
// moves on to 1.
TEST(SimulatedPlay, CountsTwoPlaysPerGameFromTheStart)
{
    SimEnv e(nullptr, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 2, 3}), SimSequence(6));
}

// With one play per game the move happens on each call: 32 gives 33, and the next step passes over
// 34 to 35.
TEST(SimulatedPlay, SkipsGame34AndWrapsAbove99)
{
    SimEnv e("1", nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{33, 35, 36}), SimSequence(3, 32));
    // 99 goes on to 100, which lies above 99 and wraps.
    EXPECT_EQ((std::vector<int>{99, 0, 1}), SimSequence(3, 98));
}

TEST(SimulatedPlay, PlaysPerGameFromEnvironment)
{
    // Three plays per game replace the default two, and the start game again shows one time less:
    // 0 twice, then 1 three times.
    SimEnv e("3", nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 1, 2}), SimSequence(6));
}

// A game asked for by number bypasses the counting, so the skip of 34 does not apply and the same
// game repeats.
TEST(SimulatedPlay, FixedGameMayBe34)
{
    SimEnv e(nullptr, "34", nullptr);
    EXPECT_EQ((std::vector<int>{34, 34, 34, 34}), SimSequence(4));
}

// The refused number leaves normal counting in force: from game 10 with one play each come 11 and
// 12. The capture keeps what is written to stderr out of the test log.
TEST(SimulatedPlay, FixedGameOutsideTheTableIsNotTaken)
{
    SimEnv e("1", "150", nullptr);
    testing::internal::CaptureStderr();
    const std::vector<int> seq = SimSequence(2, 10);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ((std::vector<int>{11, 12}), seq);
}

// Random choice may give 34 and 100, which counting leaves out. With 101 even chances, 3000 draws
// give about 30 hits per game, so missing a given one is next to impossible; asking for more than
// 90 different games leaves further room.
TEST(SimulatedPlay, RandomGamesCoverTheWholeRange)
{
    SimEnv e(nullptr, nullptr, "1");
    std::set<int> seen;
    for (int g : SimSequence(3000)) {
        ASSERT_GE(g, 0);
        ASSERT_LE(g, 100);
        seen.insert(g);
    }
    EXPECT_TRUE(seen.count(34) == 1 && seen.count(100) == 1 && seen.size() > 90);
}

// ---------------------------------------------------------------------------
// Screen protocol

TEST_F(Controller, ChangeScreensOnlyRecordsAndStopsTouches)
{
    RecordingScreen a("a"), b("b");
    Sprite::ClicksEnabled = 1;
    menu->ChangeScreens(&a);
    EXPECT_EQ(0, Sprite::ClicksEnabled);
    EXPECT_EQ(&a, menu->PendingScreen);
    EXPECT_TRUE(calls.empty());

    // The request is written directly, with touches on again, to show what a null request does: it
    // keeps the pending screen but still switches touches off.
    menu->PendingScreen = &b;
    Sprite::ClicksEnabled = 1;
    menu->ChangeScreens(nullptr);
    EXPECT_EQ(0, Sprite::ClicksEnabled);
    EXPECT_EQ(&b, menu->PendingScreen);
    // No frame was played by either request; the frames belong to CheckScreenChange.
    EXPECT_EQ(0, frames);
}

// The later request simply replaces the pending one. The count of two calls shows that the first
// screen was never touched, neither built nor cleared.
TEST_F(Controller, SecondRequestWinsAndOldScreenGoesFirst)
{
    RecordingScreen old("old"), first("first"), second("second");
    menu->CurrentScreen = &old;
    menu->ChangeScreens(&first);
    menu->ChangeScreens(&second);
    menu->CheckScreenChange();

    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("old", calls[0].screen);
    EXPECT_EQ("clear", calls[0].what);
    EXPECT_EQ("second", calls[1].screen);
    EXPECT_EQ("build", calls[1].what);
    EXPECT_EQ(&second, menu->CurrentScreen);
    EXPECT_EQ(nullptr, menu->PendingScreen);
}

// A screen that reads touches on its own after the menu's frames took the
// click that opened it does not get that click again; a tap on it after
// it stands is its own.
TEST_F(Controller, AScreenChangeHandsReadingOverFromTheFrames)
{
    // Without the counting hook the frame reads the mouse itself, which this test is about. The
    // hook goes back in at the end.
    WorldSetTouchSample(nullptr);
    const int mode = glob_video_mode;
    glob_video_mode = GFX_XWINDOWS;
    mouse_x = 300;
    mouse_y = 310;
    mouse_b = 0;
    QueFlush();
    RecordingScreen next("next");
    // Press and release are both reported before the frame, so a complete click is waiting when
    // the menu reads.
    MouseReport(10, 20, 1);
    MouseReport(10, 20, 0);
    world->NextFrame(0);
    EXPECT_EQ(KGlob.Mouse.LastButtons, 1) << "the menu's frame did not take the click";
    menu->ChangeScreens(&next);
    menu->CheckScreenChange();
    // CheckLoc answers with words, so this is the text NULL for no new touch, not a null pointer.
    EXPECT_STREQ(KGlob.Mouse.CheckLoc(0), "NULL") << "the new screen got the click that opened it";
    MouseReport(40, 50, 1);
    EXPECT_STREQ(KGlob.Mouse.CheckLoc(0), "PRESS");
    EXPECT_EQ(KGlob.Mouse.LastX, 40);
    MouseReport(40, 50, 0);
    // One more read takes the release and the flush drops what may be left, so no part of this tap
    // reaches a later test.
    KGlob.Mouse.CheckLoc(0);
    QueFlush();
    mouse_x = mouse_y = 0;
    glob_video_mode = mode;
    WorldSetTouchSample(CountFrame);
}

struct FrameCase {
    const char* name;
    bool (*edition)();
    bool withCurrent;
    int buildFrame; // frames played before BuildScreen
    int total;      // frames played by the whole change
};

// The change has two parts around BuildScreen. With a screen to leave, Dunro plays 6 frames,
// builds, then plays 12, making 18; Zolt plays 3 and 3. Without one the first part falls away,
// leaving 12 and 3.
TEST_F(Controller, ChangeFramesByEditionAndCurrentScreen)
{
    const FrameCase cases[] = {
        {"Dunro with a screen", Dunro, true, 6, 18},
        {"Zolt with a screen", Zolt, true, 3, 6},
        {"Dunro without a screen", Dunro, false, 0, 12},
        {"Zolt without a screen", Zolt, false, 0, 3},
    };
    for (const FrameCase& c : cases) {
        RecordingScreen old("old"), next("next");
        KGlob.EditionCheck = c.edition;
        menu->CurrentScreen = c.withCurrent ? &old : nullptr;
        frames = 0;
        calls.clear();
        Sprite::ClicksEnabled = 1;
        // Starts off zero so that the check below proves the change itself restarts the idle
        // count.
        IdleTime = 5;
        menu->ChangeScreens(&next);
        menu->CheckScreenChange();

        ASSERT_EQ(c.withCurrent ? 2u : 1u, calls.size()) << c.name;
        // BuildScreen is the last call in either kind of row; the old screen's ClearScreen comes
        // before it when there is one.
        const Call& build = calls.back();
        EXPECT_EQ("build", build.what) << c.name;
        EXPECT_EQ(c.buildFrame, build.frame) << c.name;
        EXPECT_EQ(c.total, frames) << c.name;
        // No touch reaches either screen until the change is complete.
        for (const Call& call : calls) EXPECT_EQ(0, call.clicks) << c.name << " " << call.what;
        EXPECT_EQ(1, Sprite::ClicksEnabled) << c.name;
        EXPECT_EQ(0, IdleTime) << c.name;
        if (c.withCurrent) {
            // The old screen is cleared before the first frame of the change is played, not after
            // its frames.
            EXPECT_EQ(0, calls[0].frame) << c.name;
        }
    }
}

// Uses an off-screen buffer as the static one, with a picture smaller than it, so that both the
// copied area and the area around it can be checked.
TEST_F(Controller, BackgroundReplacesTheStaticBufferAndFreesThePicture)
{
    const short vb = KGlob.Video.CreateVB(640, 480);
    ASSERT_GE(vb, 0);
    const int16_t saved = KGraphics::ScreenVB;
    KGraphics::ScreenVB = vb;
    clear_to_color(KGlob.Video.VBBitmap[vb], 0x1234); // the previous screen's backdrop
    Bitmap* picture = new Bitmap(200, 100, 0, &KGlob.Video, 16);
    ASSERT_NE(nullptr, picture->AllegBmp);
    // 0xF81F is Allegro's mask colour at 16 bits. A masked copy would skip these pixels, so
    // finding them in the buffer shows that the picture is copied whole.
    clear_to_color(picture->AllegBmp, 0xF81F);

    BaseScreen::SetBack(picture);

    BITMAP* back = KGlob.Video.VBBitmap[vb];
    EXPECT_EQ(0xF81F, getpixel(back, 10, 10));
    // The last pixel of a 200 by 100 picture, which catches a copy that stops one short.
    EXPECT_EQ(0xF81F, getpixel(back, 199, 99));
    EXPECT_EQ(0, getpixel(back, 300, 300)) << "the old backdrop must not show around a smaller picture";
    // SetBack releases the pixels but not the object: its size can still be read, and the caller
    // still has to delete it.
    EXPECT_EQ(nullptr, picture->AllegBmp);
    EXPECT_EQ(200, picture->Width);
    EXPECT_EQ(VideoClass::SCREEN_HANDLE, KGlob.Video.GetVB()) << "later drawing must go to the screen again";

    delete picture;
    KGlob.Video.DestroyVB(vb);
    KGraphics::ScreenVB = saved;
}

// ---------------------------------------------------------------------------
// Idle step short of the attract module

TEST_F(Controller, IdleDialogsCloseOnceFromTheFourthTickButNotOnTournamentRules)
{
    // The cleardialogs flag is what makes the closing happen once: it is armed at 1, and the first
    // pass from tick four on spends it.
    struct Case {
        const char* name;
        int idle;
        uint8_t screenType;
        bool withScreen;
        int expectedCloses; // over two passes
    };
    const Case cases[] = {
        {"three ticks", 3, SCREENTYPE_GAME_MENU, true, 0},
        {"fourth tick", 4, SCREENTYPE_GAME_MENU, true, 1},
        {"fifth tick", 5, SCREENTYPE_MAIN_MENU, true, 1},
        {"tournament rules stay open", 4, SCREENTYPE_TOURN_RULES, true, 0},
        {"no screen", 5, SCREENTYPE_GAME_MENU, false, 0},
    };
    for (const Case& c : cases) {
        RecordingScreen shown("shown");
        calls.clear();
        menu->CurrentScreen = c.withScreen ? &shown : nullptr;
        menu->ScreenType = c.screenType;
        menu->PassKey = 0;
        menu->Flags = 0;
        cleardialogs = 1;
        IdleTime = c.idle;
        // The second pass runs with the same idle time, so a close that did not use up the flag
        // would be counted twice.
        menu->CheckIdle();
        menu->CheckIdle();
        int closes = 0;
        for (const Call& call : calls) closes += call.what == "dialogs";
        EXPECT_EQ(c.expectedCloses, closes) << c.name;
        // The flag is spent from the fourth tick even when nothing is closed, as in the rows with
        // tournament rules or without a screen.
        EXPECT_EQ(c.idle >= 4 ? 0 : 1, cleardialogs) << c.name;
        EXPECT_EQ(c.idle, IdleTime) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Request flags under the network poll

TEST_F(Controller, FlagsSetBesideTheLoopAreNeverLost)
{
    // Both sides set, check and clear bits of their own for a while; a
    // read-modify-write that is not one step drops the other side's bit.
    std::atomic<int> ready{0};
    std::atomic<bool> stop{false};
    // Atomic because the timer thread writes it; the loop's own counter is a plain long, touched
    // by this thread alone.
    std::atomic<long> lostByTimer{0};
    std::thread timer([&] {
        ++ready;
        // Both sides count themselves in and spin until the other has arrived, so the two loops
        // really overlap.
        while (ready < 2) { }
        while (!stop) {
            // If setting were a separate read and write, this side could read 0, the loop could
            // set MF_START_GAME, and this side would then write back its own bit alone. The loop's
            // check would find its bit gone.
            menu->SetFlag(MF_LINK_RECEIVED);
            if (!menu->TestFlag(MF_LINK_RECEIVED)) ++lostByTimer;
            menu->ClearFlag(MF_LINK_RECEIVED);
        }
    });
    ++ready;
    while (ready < 2) { }
    long lostByLoop = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The clock is read once per 1000 rounds, so nearly all the time goes into the flags and the
    // collisions being looked for.
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 1000; ++i) {
            menu->SetFlag(MF_START_GAME);
            if (!menu->TestFlag(MF_START_GAME)) ++lostByLoop;
            menu->ClearFlag(MF_START_GAME);
        }
    }
    stop = true;
    timer.join();
    EXPECT_EQ(0, lostByTimer.load());
    EXPECT_EQ(0, lostByLoop);
    // Each side ends a round by clearing its bit, so a remaining bit would mean that a clear was
    // undone by the other side.
    EXPECT_EQ(0u, menu->Flags.load());

    // The game number and its request flag are set by the one call. The number is reset afterwards
    // because the menu object is shared.
    menu->SetCatGame(42);
    EXPECT_TRUE(menu->TestFlag(MF_FIND_CAT_GAME));
    EXPECT_EQ(42, menu->CatGame);
    menu->CatGame = NO_GAME;
    menu->Flags = 0;
}

// The poll's timer runs on Allegro's timer thread: it may only mark the poll
// due. Looking the shown screen up there made the challenge and tournament
// screens (loading their pictures into the world's lists) beside the loop
// that was loading them too.
TEST_F(Controller, ThePollsTimerMakesNoScreenAndTheLoopPollsOnce)
{
    // Screens made by earlier tests would make the look-ups below find something, so they are
    // released first.
    ReleaseScreens();
    RecordingScreen shown("shown");
    menu->CurrentScreen = &shown;
    const uint8_t network = KGlob.NetworkUp;
    const uint8_t game = KGlob.CurrentGame;
    KGlob.NetworkUp = 1;
    KGlob.CurrentGame = GAME_IN_MENU;
    // The poll timer is run on a thread of its own, as Allegro would run it. The join comes first,
    // so the checks see everything it did.
    std::thread timer([] { Poll_Timer(); });
    timer.join();
    const struct {
        unsigned char type, part;
    } others[] = {{SCREENTYPE_TOURN_MENU, 0}, {SCREENTYPE_TOURN_LOGIN, 0}, {SCREENTYPE_LINK, 0}, {SCREENTYPE_LINK, 1}};
    // ScreenIfMade looks a screen up without making it, so the check does not itself cause what it
    // tests for.
    for (const auto& o : others) EXPECT_EQ(nullptr, ScreenIfMade(o.type, o.part)) << int(o.type) << "/" << int(o.part);
    // The mark that a poll is due is not kept among the request flags, so these stay zero.
    EXPECT_EQ(0u, menu->Flags.load());

    // The loop's poll step takes the mark: the screens it compares with are
    // only those made, so it makes none either.
    menu->PollNetwork();
    for (const auto& o : others) EXPECT_EQ(nullptr, ScreenIfMade(o.type, o.part)) << int(o.type) << "/" << int(o.part);
    KGlob.NetworkUp = network;
    KGlob.CurrentGame = game;
    menu->CurrentScreen = nullptr;
}

// ---------------------------------------------------------------------------
// Exit, service keys

int queuedKey = 0;
// A keyboard with room for one key, where 0 means that none is waiting.
int KeyPressed()
{
    return queuedKey != 0;
}
int KeyRead()
{
    const int k = queuedKey;
    // Reading uses the key up, so a second read without a new key finds nothing.
    queuedKey = 0;
    return k;
}
void KeyClear()
{
    queuedKey = 0;
}
// The entries are in the order pressed, read, clear.
const KeyboardSource kTestKeys{KeyPressed, KeyRead, KeyClear};

std::string Marker()
{
    return MachinePath("/var/config/commandline");
}

// A missing file gives -1, which keeps it apart from an empty one with size 0.
long SizeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

TEST_F(Controller, ExitMarkerIsEmptyAndNeverBlocks)
{
    const std::string folder = MachinePath("/var/config");
    ASSERT_TRUE(MakeFolders(folder));
    FILE* f = std::fopen(Marker().c_str(), "w");
    ASSERT_NE(nullptr, f);
    // Old content shows that the marker is emptied, and not merely left alone when it already
    // exists.
    std::fputs("left over", f);
    std::fclose(f);
    CreateExitMarker();
    EXPECT_EQ(0, SizeOf(Marker()));

    // A folder we cannot write to: no marker, but the call returns.
    std::remove(Marker().c_str());
    chmod(folder.c_str(), 0500);
    testing::internal::CaptureStderr();
    CreateExitMarker();
    testing::internal::GetCapturedStderr();
    chmod(folder.c_str(), 0755);
    // Root may write whatever the folder's mode says, so the absence of the marker can be checked
    // for other users alone. The call returning is tested for both.
    if (geteuid() != 0) {
        EXPECT_FALSE(Exists(Marker()));
    }
}

TEST_F(Controller, EscapeEndsThePassAtOnce)
{
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    std::remove(Marker().c_str());
    RecordingScreen current("current"), next("next");
    menu->CurrentScreen = &current;
    menu->PendingScreen = &next;
    KGlob.NVRAMDirty = 1;
    SetKeyboardSource(&kTestKeys);
    // Allegro key codes hold the scan code in the upper byte and the ASCII code in the low byte,
    // here 27 for ESC.
    queuedKey = (KEY_ESC << 8) | 27;

    EXPECT_FALSE(menu->RunPass());

    EXPECT_EQ(0, MenuRunning);
    EXPECT_TRUE(Exists(Marker()));
    // Nothing after the keys ran: no screen change, no idle call, no save.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(&next, menu->PendingScreen);
    EXPECT_EQ(1, KGlob.NVRAMDirty);
    // One frame is played even in a pass that ESC ends, so the touch sample comes before the keys
    // take effect.
    EXPECT_EQ(1, frames);
    KGlob.NVRAMDirty = 0;
}

TEST_F(Controller, EscapeSavesTheSettingsOnceTheLoopIsLeft)
{
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    const std::string file = MachinePath("/var/config/nvram.dat");
    // The old file goes first, so what is read back at the end must have been written by this run.
    std::remove(file.c_str());
    // A coin credited in the pass that ESC ends.
    NVRAMData.Initialized = 1;
    NVRAMData.LayoutVersion = NVRAM_LAYOUT_VERSION;
    NVRAMData.Credits = 3;
    KGlob.NVRAMDirty = 1;
    // ESC arrives once the loop runs: the flush at its start keeps it.
    static const KeyboardSource keepOnFlush{KeyPressed, KeyRead, [] {}};
    SetKeyboardSource(&keepOnFlush);
    queuedKey = (KEY_ESC << 8) | 27;
    const uint8_t calibrate = KGlob.CalibrateOnStart;

    // Runs the real loop and returns once the waiting ESC has ended it. Unlike the single pass in
    // the test before, leaving the loop also saves the settings.
    menu->StartMenu();
    KGlob.CalibrateOnStart = calibrate;

    EXPECT_EQ(0, MenuRunning);
    EXPECT_EQ(0, KGlob.NVRAMDirty);
    NVRAMImage saved;
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    // The file is read as a raw image of the structure; a result of 1 means that a complete image
    // was there.
    EXPECT_EQ(1u, std::fread(&saved, sizeof saved, 1, f));
    std::fclose(f);
    EXPECT_EQ(3, saved.Credits);
}

TEST_F(Controller, KeysAreLowerCasedWithTheShiftStateBeside)
{
    SetKeyboardSource(&kTestKeys);
    KGlob.KeyboardEnabled = 1;
    queuedKey = (KEY_S << 8) | 'S';
    // The shift state is taken from Allegro's key table, not from the letter's case, so the test
    // sets it directly and clears it again after the read.
    key[KEY_LSHIFT] = 1;
    menu->ReadPassKey();
    key[KEY_LSHIFT] = 0;
    EXPECT_EQ('s', menu->PassKey);
    EXPECT_TRUE(menu->PassShift);

    queuedKey = (KEY_C << 8) | 'c';
    menu->ReadPassKey();
    EXPECT_EQ('c', menu->PassKey);
    EXPECT_FALSE(menu->PassShift);

    // The queue is empty now. PassKey must fall back to 0, or the last key would act again on the
    // next pass.
    menu->ReadPassKey();
    EXPECT_EQ(0, menu->PassKey);
}

TEST_F(Controller, DebugTerminalKeyStopsTheLoopWithoutMarkerAndTheChildNeverLoops)
{
    ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
    std::remove(Marker().c_str());
    // No terminal program can be found: the child must leave at once.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    // Set directly, without going through ReadPassKey, so that the key step can be tested alone.
    menu->PassKey = 'x';
    const bool goesOn = menu->ServiceKeys();
    // Put back before the checks, since a failing ASSERT leaves the test at once and would keep
    // the broken path for later tests.
    setenv("PATH", path.c_str(), 1);

    EXPECT_TRUE(goesOn); // the rest of the pass still runs
    EXPECT_EQ(0, MenuRunning);
    EXPECT_FALSE(Exists(Marker()));
    int status = 0;
    // The test does not know the child's number, so it waits for whichever child ends, which also
    // collects it. A child that stayed in the menu loop would keep this call waiting.
    const pid_t child = waitpid(-1, &status, 0);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 127 is the exit status a shell gives for a command it cannot find.
    EXPECT_EQ(127, WEXITSTATUS(status));
}

// The start and the weeks are unsigned 32-bit values, while the present time has 64 bits, so the
// sum can go past the 32-bit range.
struct TheftCase {
    uint32_t armed;
    uint32_t weeks;
    int64_t now;
    bool passed;
};

// A week is 604800 seconds, and the deadline itself is still in time: 1000000 + 604800 has not
// passed, one second more has. Weeks of 0 count as 1 and huge values as 6. For 0xFFFF0000 plus a
// week the sum is 4295506560; in 32 bits it would wrap to 539264 and look long past. A clock
// before the start counts as passed.
TEST(TheftDeadline, LaterThanTheWeeksOrClockWentBack)
{
    const TheftCase cases[] = {
        {1000000, 1, 1000000 + 604800, false},
        {1000000, 1, 1000000 + 604801, true},
        // The period is what the operator screens offer, 1 to 6 weeks.
        {1000000, 0, 1000001, false},
        {1000000, 0, 1000000 + 604801, true},
        {1000000, 0xFFFFFFFFu, 1000000 + 6 * 604800 + 1, true},
        // Stored times past 2038 read unsigned; the sum never wraps.
        {0xFFFF0000u, 6, 0xFFFF0000ll + 604800, false},
        {0xFFFF0000u, 1, 0xFFFF0000ll + 604801, true},
        {1000000, 4, 1000000 + 3 * 604800, false},
        {1000000, 1, 999999, true},
    };
    for (const TheftCase& c : cases)
        EXPECT_EQ(c.passed, TheftDeadlinePassed(c.armed, c.weeks, c.now))
            << c.armed << " + " << c.weeks << " weeks at " << c.now;
}

// ---------------------------------------------------------------------------
// Tournament availability

class Tournaments : public ::testing::Test {
protected:
    // Also called by the table tests for each row, so that a row does not see the tables of the
    // one before. Removing a file that is not there is harmless.
    void SetUp() override
    {
        ASSERT_TRUE(MakeFolders(MachinePath("/var/orvel/rallyvanta/database")));
        RecordCipherReloadKey();
        for (const char* f : {"tourney.dbf", "scores.dbf", "player.dbf", "player.idx"})
            std::remove((CDBase::DatabaseFolder() + std::string(f)).c_str());
    }

    // Returns void because the ASSERT macros need it; a failure leaves this helper but not the
    // calling test. With 0 records the table file exists but is empty, which is a different case
    // from no file.
    template <class Table> static void MakeTable(int records)
    {
        Table t;
        ASSERT_TRUE(t.Create());
        for (int i = 0; i < records; ++i) {
            ASSERT_TRUE(t.New_Record());
            ASSERT_TRUE(t.Write_Record());
        }
    }

    testsupport::CoreGlobalsGuard globals;
};

// Bits 2, 4 and 8 ask for tournaments, scores and players, and one match is enough: mask 14 with 2
// player records gives 1. Masks 0 and 1 ask about the option alone and need no tables. With the
// option off the answer is 0 even when the tables hold records.
TEST_F(Tournaments, SupportedByOptionMaskAndTableContents)
{
    struct Case {
        const char* name;
        bool option;
        int tourneyRecords, scoreRecords, playerRecords; // -1 = no file
        unsigned char mask;
        unsigned char expected;
    };
    const Case cases[] = {
        {"option off", false, 1, 1, 1, 2, 0},
        {"option off, feature asked", false, 1, 1, 1, 0, 0},
        {"feature on without tables", true, -1, -1, -1, 0, 1},
        {"mask bit 1 only is the feature", true, -1, -1, -1, 1, 1},
        {"no tournament table", true, -1, -1, -1, 2, 0},
        {"empty tournament table", true, 0, -1, -1, 2, 0},
        {"tournament held", true, 1, -1, -1, 2, 1},
        {"scores asked, only tournaments held", true, 2, 0, -1, 4, 0},
        {"scores held", true, -1, 3, -1, 4, 1},
        {"players held", true, -1, -1, 1, 8, 1},
        {"all asked, one held", true, 0, 0, 2, 14, 1},
        {"all asked, none held", true, 0, 0, 0, 14, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        NVRAMData.Options[OptTournament] = c.option ? 1 : 0;
        if (c.tourneyRecords >= 0) MakeTable<CDBTournament>(c.tourneyRecords);
        if (c.scoreRecords >= 0) MakeTable<CDBPlayerScores>(c.scoreRecords);
        if (c.playerRecords >= 0) MakeTable<CDBPlayer>(c.playerRecords);
        EXPECT_EQ(c.expected, NTournSupported(c.mask)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Tournament tables at start-up

std::string Db(const char* name)
{
    return CDBase::DatabaseFolder() + std::string(name);
}

// An existing file is replaced, and an empty text still creates the file, which the commit mark
// needs.
void WriteText(const char* name, const char* text)
{
    FILE* f = std::fopen(Db(name).c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs(text, f);
    std::fclose(f);
}

// The file's text, or "-" when it is missing.
std::string ReadText(const char* name)
{
    FILE* f = std::fopen(Db(name).c_str(), "rb");
    if (f == nullptr) return "-";
    std::string out;
    // The character is kept in an int so that a byte of 255 is not taken for the end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
    std::fclose(f);
    return out;
}

// The names removed before each row. The base fixture clears four of them; backups, moved tables
// and marks from an earlier row would change what a restore does.
const char* const kTableFiles[] = {"tourney.dbf", "tourney.bak", "tourney.off", "player.dbf", "player.bak",
    "player.idx", "playidx.bak", "scores.dbf", "scores.bak", "location.dbf", "location.bak", "commit.mrk"};

class StartupTables : public Tournaments {
protected:
    void SetUp() override
    {
        // The base goes first because it creates the database folder in which the files below are
        // looked for.
        Tournaments::SetUp();
        for (const char* f : kTableFiles) std::remove(Db(f).c_str());
    }
};

// Capital letters are the tables' contents and small ones the backups', so a result shows which
// file won. Normally a backup replaces its table: T with backup t ends as t, and the backup is
// gone. With commit.mrk present it is the other way round: S stays and s is deleted. An index
// without its own backup is dropped, because it describes the replaced table.
TEST_F(StartupTables, InterruptedWritesComeBackFromTheirBackups)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> before;
        std::vector<std::pair<const char*, const char*>> after; // "-" = gone
    };
    const Case cases[] = {
        {"nothing to restore", {{"tourney.dbf", "T"}, {"player.dbf", "P"}, {"player.idx", "I"}},
            {{"tourney.dbf", "T"}, {"player.dbf", "P"}, {"player.idx", "I"}}},
        {"tournament table", {{"tourney.dbf", "T"}, {"tourney.bak", "t"}},
            {{"tourney.dbf", "t"}, {"tourney.bak", "-"}}},
        {"player table with its index",
            {{"player.dbf", "P"}, {"player.bak", "p"}, {"player.idx", "I"}, {"playidx.bak", "i"}},
            {{"player.dbf", "p"}, {"player.bak", "-"}, {"player.idx", "i"}, {"playidx.bak", "-"}}},
        {"player table without an index backup drops the old index",
            {{"player.dbf", "P"}, {"player.bak", "p"}, {"player.idx", "I"}},
            {{"player.dbf", "p"}, {"player.idx", "-"}}},
        // A start cut between the player table and its index: the index
        // copy left alone belongs to the table already put back.
        {"index copy whose table is back already", {{"player.dbf", "p"}, {"player.idx", "I"}, {"playidx.bak", "i"}},
            {{"player.dbf", "p"}, {"player.idx", "i"}, {"playidx.bak", "-"}}},
        {"scores and locations", {{"scores.bak", "s"}, {"location.dbf", "L"}, {"location.bak", "l"}},
            {{"scores.dbf", "s"}, {"scores.bak", "-"}, {"location.dbf", "l"}, {"location.bak", "-"}}},
        // A cut among the removals of a committed call's backups: the tables
        // are the call's, whole; the backups left must not put back a part.
        {"committed call cut among its backups' removals",
            {{"tourney.dbf", "T"}, {"scores.dbf", "S"}, {"scores.bak", "s"}, {"location.dbf", "L"},
                {"location.bak", "l"}, {"commit.mrk", ""}},
            {{"tourney.dbf", "T"}, {"scores.dbf", "S"}, {"scores.bak", "-"}, {"location.dbf", "L"},
                {"location.bak", "-"}, {"commit.mrk", "-"}}},
        // A cut before a copy's rename, or before the commit mark's: the
        // temporary files go, and a mark that never stood commits nothing.
        {"temporary files a cut left",
            {{"scores.dbf", "S"}, {"scores.bak", "s"}, {"temp.dat", "x"}, {"commit.mrk.Qz09aB", ""},
                {"player.idx.k2LmN7", "x"}},
            {{"scores.dbf", "s"}, {"scores.bak", "-"}, {"temp.dat", "-"}, {"commit.mrk.Qz09aB", "-"},
                {"player.idx.k2LmN7", "-"}}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (auto [name, text] : c.before) WriteText(name, text);
        RestoreInterruptedTables();
        // Checks the files listed for the row; others it may leave behind are not looked at.
        for (auto [name, text] : c.after) EXPECT_EQ(text, ReadText(name)) << c.name << ": " << name;
    }
}

TEST_F(StartupTables, ABackupThatCannotTakeTheTablesPlaceLeavesTheTable)
{
    // A backup name taken by a folder: the rename fails, and the table must
    // still be there afterwards.
    WriteText("tourney.dbf", "T");
    // A plain file can't be replaced by renaming a folder onto it, so this makes the restore fail
    // without touching access rights.
    ASSERT_TRUE(MakeFolders(Db("tourney.bak")));
    RestoreInterruptedTables();
    EXPECT_EQ("T", ReadText("tourney.dbf"));
    // The folder has to go again, or later tests would find a backup that cannot be restored.
    rmdir(Db("tourney.bak").c_str());
}

TEST_F(StartupTables, PlayerTableIsMadeOrCounted)
{
    // A value that no step here would give, so that the 0 below must come from OpenPlayerTable.
    KGlob.PlayerDBStatus = 77;
    OpenPlayerTable();
    EXPECT_EQ(0u, KGlob.PlayerDBStatus);
    EXPECT_NE("-", ReadText("player.dbf"));
    EXPECT_NE("-", ReadText("player.idx"));

    // Starts over without the table just made. The status is the number of records, so three
    // written records give 3.
    SetUp();
    MakeTable<CDBPlayer>(3);
    OpenPlayerTable();
    EXPECT_EQ(3u, KGlob.PlayerDBStatus);
}

// The unreadable player table is kept as it was, and the tournament table is renamed with its
// contents, so both can still be looked at. The old count of 5 must drop to 0.
TEST_F(StartupTables, UnreadablePlayerTableSwitchesTournamentsOff)
{
    WriteText("player.dbf", "not a table");
    WriteText("tourney.dbf", "T");
    KGlob.PlayerDBStatus = 5;
    testing::internal::CaptureStderr();
    OpenPlayerTable();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("ERROR: Could not open existing player database! Shutting down Rallyvanta"));
    EXPECT_EQ(0u, KGlob.PlayerDBStatus);
    EXPECT_EQ("-", ReadText("tourney.dbf"));
    EXPECT_EQ("T", ReadText("tourney.off"));
    EXPECT_EQ("not a table", ReadText("player.dbf"));
}

// The start-up after a switch-off: the tournament table is already under its .off name and the
// player table still cannot be read. Another rename or removal here would lose the one copy left.
TEST_F(StartupTables, SecondSwitchOffKeepsTheTableAlreadyMovedAside)
{
    WriteText("player.dbf", "not a table");
    WriteText("tourney.off", "T");
    testing::internal::CaptureStderr();
    OpenPlayerTable();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Already did this once!"));
    EXPECT_EQ("T", ReadText("tourney.off"));
}

} // namespace
