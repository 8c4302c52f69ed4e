// The name-entry screen in memory: the keyboard's rows and zones, typing on
// it through the touch queue, the 30-second limit on a virtual world clock,
// the foul-name replacement and a whole high-score pass saved to nvram.dat.
#include <allegro.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempMachineRoot.h"
#include "WorldHooks.h"
#include "Graphics.h"
#include "HiScore.h"
#include "ImageFiles.h"
#include "Modules.h"
#include "MouseManager.h"
#include "NVRAMImage.h"
#include "NameEntry.h"
#include "TouchInput.h"
#include "VideoClass.h"
#include "World.h"
#include "audiokit.h"
#include "kglob.h"

namespace {

// ---- Keyboard rows and geometry ------------------------------------------

TEST(Keyboard, RowsOfEachAlphabet)
{
    // The expected split keeps the outer rows equal at a third of the alphabet, rounded to the
    // nearest whole, and gives the middle row the rest: 26 letters make 9, 8, 9 while 25 make 8,
    // 9, 8.
    struct Case {
        uint32_t language;
        int rows[3];
    };
    const Case cases[] = {
        {0x1, {9, 8, 9}},        // English, 26 letters
        {0x4000, {12, 11, 12}},  // Hungarian, 35
        {0x80000, {11, 11, 11}}, // Russian, 33
        {0x8000, {13, 12, 13}},  // Czech, 38
        {0x400, {8, 9, 8}},      // Croatian, 25
        {0x2, {10, 9, 10}},      // German, 29
        {0x20, {9, 9, 9}},       // Brazilian Portuguese, 27
        {0x40, {8, 8, 8}},       // Greek, 24
    };
    for (const Case& c : cases) {
        NVRAMData.CurrentLanguage = c.language;
        char r1[64], r2[64], r3[64];
        ObtainKBLines(r1, r2, r3);
        EXPECT_EQ(static_cast<int>(strlen(r1)), c.rows[0]) << std::hex << c.language;
        EXPECT_EQ(static_cast<int>(strlen(r2)), c.rows[1]) << std::hex << c.language;
        EXPECT_EQ(static_cast<int>(strlen(r3)), c.rows[2]) << std::hex << c.language;
    }
    // The counts alone would not show a letter lost at a row break or a wrong order, so one
    // alphabet is also compared letter by letter.
    NVRAMData.CurrentLanguage = 1;
    char r1[64], r2[64], r3[64];
    ObtainKBLines(r1, r2, r3);
    EXPECT_STREQ(r1, "ABCDEFGHI");
    EXPECT_STREQ(r2, "JKLMNOPQ");
    EXPECT_STREQ(r3, "RSTUVWXYZ");
}

TEST(Keyboard, GeometryTable)
{
    // Keys are 63 wide unless the longest row would then overrun the 640 pixel screen: 12 keys get
    // 640 / 12 = 53. Each row is centred on its own, rounding down. Nine keys take 567, leaving
    // 73, so the row starts at 36; with a spacing of 4 the eight gaps add 32 and the start moves
    // to 20.
    struct Case {
        int rows[3];
        int spacing;
        int keyWidth;
        int starts[3];
    };
    const Case cases[] = {
        {{9, 8, 9}, 0, 63, {36, 68, 36}},
        {{9, 8, 9}, 4, 63, {2 + 18, 2 + 52, 2 + 18}},
        {{10, 9, 10}, 0, 63, {5, 36, 5}},
        {{12, 11, 12}, 0, 53, {2, 28, 2}},
        {{13, 12, 13}, 0, 49, {1, 26, 1}},
    };
    for (const Case& c : cases) {
        const KeyboardLayout k = ComputeKeyboardLayout(c.rows, c.spacing);
        EXPECT_EQ(k.KeyWidth, c.keyWidth) << c.rows[0];
        for (int r = 0; r < 3; ++r) EXPECT_EQ(k.RowStart[r], c.starts[r]) << c.rows[0] << " row " << r;
    }
}

TEST(Keyboard, LetterZoneNamesRoundTrip)
{
    // A letter's zone name carries its whole rectangle as letter, x, y, width and height, so a hit
    // can be turned back into a key from the name alone. The numbers are padded to three digits.
    char zone[32];
    LetterZoneName(zone, 'Q', 5, 232, 63, 64);
    EXPECT_STREQ(zone, "Q:005:232:063:064");
    unsigned char letter = 0;
    int x, y, w, h;
    ASSERT_TRUE(ParseLetterZone(zone, &letter, &x, &y, &w, &h));
    EXPECT_EQ(letter, 'Q');
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 232);
    EXPECT_EQ(w, 63);
    EXPECT_EQ(h, 64);
    // The byte is above 127, so it would come back negative if it passed through a signed char on
    // the way.
    LetterZoneName(zone, 0xC9, 100, 296, 53, 64); // a letter of a code page
    ASSERT_TRUE(ParseLetterZone(zone, &letter, &x, &y, &w, &h));
    EXPECT_EQ(letter, 0xC9);
    // Command zones and damaged letter names must both be refused, including one that starts
    // correctly but has too few fields or a field that is not a number.
    for (const char* notLetter : {"DONE", "SPACE", "NULL", "PRESS", "A:12", "", "A:x:1:2:3"})
        EXPECT_FALSE(ParseLetterZone(notLetter, &letter, &x, &y, &w, &h)) << notLetter;
}

TEST(Keyboard, TimerBallsVanishLeftToRight)
{
    // Each ball owns one second that opens just after the full thousand: 25001 to 26000 gives ball
    // 0, 26001 starts ball 1, and 29001 to 30000 gives ball 4. Outside that span the answer is -1,
    // nothing to erase.
    struct Case {
        uint32_t elapsed;
        int ball;
    };
    for (const Case c : {Case{0, -1}, Case{24000, -1}, Case{25000, -1}, Case{25001, 0}, Case{26000, 0}, Case{26001, 1},
             Case{27500, 2}, Case{28500, 3}, Case{29000, 3}, Case{29001, 4}, Case{30000, 4}, Case{30001, -1}}) {
        EXPECT_EQ(TimerBallToErase(c.elapsed), c.ball) << c.elapsed;
    }
}

// ---- The screen in memory --------------------------------------------------

constexpr uint16_t kBackground = 0x001F;
// Red in 16-bit 5-6-5 colour, distinct from both the blue background and the black keyboard area,
// so one pixel tells which of them is showing.
constexpr uint16_t kBall = 0xF800;

// A touch of the point pressed at `at` ms of the virtual clock and released
// 60 ms later.
struct Touch {
    uint32_t at;
    int x, y;
};

// The virtual world clock: every reading moves it 20 ms on and delivers the
// touches that have fallen due; it also samples one screen pixel at given
// times, so a test can tell what was shown when.
struct Script {
    uint32_t now = 0;
    std::vector<MouseEventType> pending; // ordered by time in Spare
    // A pixel of -1 marks a sample not yet taken; getpixel inside the bitmap gives no negative
    // value, so each sample is taken once.
    struct Sample {
        uint32_t at;
        int x, y;
        int pixel = -1;
    };
    std::vector<Sample> samples;
};
// The clock hook is a plain function without a context argument, so it finds the running test's
// script here. It must be set before the first clock reading.
Script* gScript = nullptr;
BITMAP* gCanvas = nullptr;

// Because time moves only when it is read, a loop that polls the clock reaches its limit after a
// fixed number of readings, without real waiting. A 29-second limit takes about 1450 readings.
uint32_t ScriptClock()
{
    Script& s = *gScript;
    s.now += 20;
    // Only the front is examined, so a touch queued out of time order would hold back those behind
    // it. A press at 1000 and its release at 1060 arrive three readings apart.
    while (!s.pending.empty() && static_cast<uint32_t>(s.pending.front().Spare) <= s.now) {
        MouseEventType e = s.pending.front();
        // Spare held the due time for this script only, so it is cleared before the event enters
        // the real queue.
        e.Spare = 0;
        InsertQue(&e);
        s.pending.erase(s.pending.begin());
    }
    for (auto& sample : s.samples)
        if (sample.pixel < 0 && s.now >= sample.at) sample.pixel = getpixel(gCanvas, sample.x, sample.y);
    return s.now;
}

// Delays cost no virtual time either; otherwise the expected end times would depend on how often
// the screen pauses.
void NoDelay(uint32_t)
{
}
int NoKey()
{
    return 0;
}
int ReadNoKey()
{
    return 0;
}
void ClearNoKey()
{
}
// Reports no key waiting, so the touch queue is the only input the tests supply.
const KeyboardSource kNoKeyboard = {NoKey, ReadNoKey, ClearNoKey};

// Returns void because ASSERT_TRUE leaves the function with a plain return.
void WriteSolidImg(const std::string& path, int w, int h, uint16_t colour)
{
    BITMAP* b = create_bitmap_ex(16, w, h);
    clear_to_color(b, colour);
    ASSERT_TRUE(SaveIMGFile(path.c_str(), b)) << path;
    destroy_bitmap(b);
}

// A file that cannot be opened gives an empty string, so a missing sound log counts as no sounds
// and a missing settings file fails the size check.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class NameEntryScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, nullptr);
        set_color_depth(16);
        gCanvas = create_bitmap_ex(16, 640, 480);
        VideoClass::SetScreenOverride(gCanvas);
        KGlob.Video.Init(640, 480, 0, 0);
        SetKeyboardSource(&kNoKeyboard);
        glob_video_mode = GFX_XDGA2; // touches come from the queue
    }
    static void TearDownTestSuite()
    {
        // The video state and the override are dropped before the canvas is destroyed, so neither
        // still refers to a freed bitmap.
        SetKeyboardSource(nullptr);
        KGlob.Video.ClearAll();
        VideoClass::SetScreenOverride(nullptr);
        destroy_bitmap(gCanvas);
        gCanvas = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(machine.Ok());
        audioLog = root + "/audio.log";
        setenv("KORBA_AUDIO_LOG", audioLog.c_str(), 1);
        const std::string menu = root + "/usr/local/share/orvel/menugraphics/";
        ASSERT_EQ(system(("mkdir -p '" + menu + "hiscore/english' '" + root + "/var/config'").c_str()), 0);
        WriteSolidImg(menu + "hiscore/hsbkg.img", 640, 480, kBackground);
        WriteSolidImg(menu + "hiscore/timeball.img", 16, 16, kBall);
        // The foul-name list holds this one word, which the replacement test types.
        FILE* f = fopen((menu + "hiscore/english/badname.dat").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("BOB\n", f);
        fclose(f);
        snprintf(FileLoc, FILE_LOC_SIZE, "%s", menu.c_str());

        NVRAMData.CurrentLanguage = 1;
        // Zones and queued touches are global and could leak in from the previous test.
        KGlob.Mouse.RemoveAll(0);
        QueFlush();
        InitWaveStruc();
        AddPreWave("hskey", 2);
        AddPreWave("hsdone", 2);

        script = Script{};
        gScript = &script;
        RealTimeOffset = 0;
        WorldSetTimer(ScriptClock);
        WorldSetDelay(NoDelay);
        clear_to_color(gCanvas, 0);
    }
    void TearDown() override
    {
        gScript = nullptr;
        NameEntryCleanup();
        // A whole pass leaves this pointer null, and deleting null does nothing, so the same
        // cleanup serves both kinds of test.
        delete HiScrG;
        HiScrG = nullptr;
        KGlob.Mouse.RemoveAll(0);
        ResetWaveStruc(0);
        unsetenv("KORBA_AUDIO_LOG");
    }

    testsupport::WorldGlobalsGuard globals;

    // A working block with one new entry of player 1 at position 4.
    hiscore* OneNewEntry(uint32_t score)
    {
        // TearDown frees this block. Tests call this before NameEntrySetup and GetName.
        HiScrG = new HiScoreWork();
        HiScrG->Game = 5;
        HiScrG->Tables = 1;
        hiscore* e = &HiScrG->Entries[0][4];
        e->player = 1;
        e->score = score;
        PlrScore[0] = score;
        return e;
    }

    // Events are appended unsorted, so calls must go in time order and lie at least 60 ms apart to
    // keep each release ahead of the next press.
    void TouchAt(uint32_t at, int x, int y)
    {
        MouseEventType press{x, y, 1, static_cast<int32_t>(at)};
        MouseEventType release{x, y, 0, static_cast<int32_t>(at + 60)};
        script.pending.push_back(press);
        script.pending.push_back(release);
    }
    // The centre of a letter's key on the English keyboard.
    void TouchLetter(uint32_t at, char letter)
    {
        // These rows and starts repeat the unspaced English layout. K is the second key of the
        // middle row: x = 68 + 63 + 31 = 162, y = 232 + 64 + 32 = 328.
        const char* rows[3] = {"ABCDEFGHI", "JKLMNOPQ", "RSTUVWXYZ"};
        const int starts[3] = {36, 68, 36};
        for (int r = 0; r < 3; ++r)
            if (const char* p = strchr(rows[r], letter)) {
                TouchAt(at, starts[r] + 63 * static_cast<int>(p - rows[r]) + 31, 232 + 64 * r + 32);
                return;
            }
        FAIL() << "no key " << letter;
    }
    void TouchDone(uint32_t at) { TouchAt(at, 421 + 89, 422 + 27); }

    int Count(const std::string& text)
    {
        const std::string log = ReadAll(audioLog);
        int n = 0;
        for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
        return n;
    }

    testsupport::TempMachineRoot machine{"korba-nameentry"};
    // A reference into machine, which must therefore be declared first.
    const std::string& root = machine.Path();
    std::string audioLog;
    Script script;
};

TEST_F(NameEntryScreen, SetUpDrawsTheKeyboardAndItsZones)
{
    OneNewEntry(10);
    NameEntrySetup();
    for (const char* zone :
        {"ESCAPE", "SPACE", "BKSPACE", "DONE", "A:036:232:063:064", "J:068:296:063:064", "Z:540:360:063:064"})
        EXPECT_GE(KGlob.Mouse.GetZoneNumber(zone), 0) << zone;
    // The background stands outside the keyboard, the keyboard area is black.
    EXPECT_EQ(getpixel(gCanvas, 100, 100), kBackground);
    // This point lies below the keyboard's top at 232 but left of the first key at 36, so it shows
    // the cleared area and not a key.
    EXPECT_EQ(getpixel(gCanvas, 10, 240), 0);
    EXPECT_EQ(KGlob.Video.GetVB(), -1) << "the screen is the target when the entries are taken";
}

TEST_F(NameEntryScreen, TypingAndDoneStoreTheName)
{
    hiscore* e = OneNewEntry(1234);
    NVRAMData.CurrentLanguage = 1;
    Bitmap* back = NameEntrySetup();
    TouchLetter(1000, 'K');
    TouchLetter(1400, 'I');
    TouchAt(1800, 230 + 89, 425 + 27); // SPACE
    TouchLetter(2200, 'M');
    TouchAt(2600, 34 + 89, 425 + 27); // BKSPACE
    TouchLetter(3000, 'Z');
    TouchDone(3400);
    GetName(back, e, 4);
    EXPECT_STREQ(e->name, "KI Z");
    // The unary plus passes a copy of the value, so the macro binds no reference to the field
    // itself, which a packed member would not allow.
    EXPECT_EQ(+e->score, 1234u);
    EXPECT_EQ(e->language, 0);
    EXPECT_LT(script.now, 10000u);
    // SPACE and BKSPACE sound like letters: K, I, SPACE, M, BKSPACE and Z make six, while DONE has
    // its own sound.
    EXPECT_EQ(Count("PlayPreWave hskey"), 6);
    EXPECT_EQ(Count("PlayPreWave hsdone"), 1);
}

TEST_F(NameEntryScreen, NoTouchEndsAt29SecondsWithTheBallsShownFrom24)
{
    hiscore* e = OneNewEntry(55);
    Bitmap* back = NameEntrySetup();
    const int ballY = 458 + 8;
    // The balls are 16 pixels wide from x = 437, and the samples hit their centres. At 25500 ball
    // 0 has been erased since 25001, while ball 1 stays until 26001.
    script.samples = {{23900, 437 + 8, ballY}, {24500, 437 + 8, ballY}, {24500, 437 + 4 * 16 + 8, ballY},
        {25500, 437 + 8, ballY}, {25500, 437 + 16 + 8, ballY}};
    GetName(back, e, 0);
    EXPECT_STREQ(e->name, "");
    // The half second of slack covers the clock readings spent before the limit starts and while
    // the entry closes.
    EXPECT_GE(script.now, 29000u);
    EXPECT_LT(script.now, 29500u) << "the entry ends as if DONE was touched at second 29";
    EXPECT_EQ(Count("PlayPreWave hsdone"), 1);
    EXPECT_NE(script.samples[0].pixel, kBall) << "no balls before 24 s";
    EXPECT_EQ(script.samples[1].pixel, kBall) << "first ball at 24.5 s";
    EXPECT_EQ(script.samples[2].pixel, kBall) << "last ball at 24.5 s";
    EXPECT_NE(script.samples[3].pixel, kBall) << "first ball gone at 25.5 s";
    EXPECT_EQ(script.samples[4].pixel, kBall) << "second ball still there at 25.5 s";
}

TEST_F(NameEntryScreen, ATouchRestartsTheLimit)
{
    hiscore* e = OneNewEntry(55);
    Bitmap* back = NameEntrySetup();
    TouchLetter(20000, 'A');
    GetName(back, e, 0);
    EXPECT_STREQ(e->name, "A");
    // The touch at 20000 starts a fresh 29 seconds, so the end moves to about 49000.
    EXPECT_GE(script.now, 49000u);
    EXPECT_LT(script.now, 49500u);
}

TEST_F(NameEntryScreen, TwelfthCharacterCompletesWithoutDone)
{
    hiscore* e = OneNewEntry(7);
    Bitmap* back = NameEntrySetup();
    // The twelve presses fall due from 500 to 3800; the extra one is due at 4100, and the clock
    // must stop short of that.
    for (int i = 0; i < 12; ++i) TouchLetter(500 + 300 * i, static_cast<char>('C' + (i % 3)));
    TouchLetter(500 + 300 * 12, 'Z'); // never read: the entry is over
    GetName(back, e, 0);
    EXPECT_STREQ(e->name, "CDECDECDECDE");
    EXPECT_EQ(Count("PlayPreWave hsdone"), 0);
    EXPECT_LT(script.now, 500u + 300 * 12);
}

TEST_F(NameEntryScreen, FoulNameBecomesBadBoyAndTakesFurtherLetters)
{
    hiscore* e = OneNewEntry(7);
    Bitmap* back = NameEntrySetup();
    TouchLetter(500, 'B');
    TouchLetter(800, 'O');
    TouchLetter(1100, 'B');
    // The X shows when the check runs: BOB is replaced as soon as its third letter arrives, and
    // the X is then appended to the replacement.
    TouchLetter(1400, 'X');
    TouchDone(1700);
    GetName(back, e, 0);
    EXPECT_STREQ(e->name, "BAD BOYX");
}

TEST_F(NameEntryScreen, BackspaceBeforeAnyKeyDoesNothing)
{
    hiscore* e = OneNewEntry(7);
    Bitmap* back = NameEntrySetup();
    TouchAt(500, 34 + 89, 425 + 27);
    TouchDone(900);
    GetName(back, e, 0);
    EXPECT_STREQ(e->name, "");
    EXPECT_EQ(Count("PlayPreWave hskey"), 0);
    EXPECT_EQ(HiScrG->Prompt, 1) << "still waiting for the first key";
}

TEST_F(NameEntryScreen, AutoplayNamesTheEntryAtOnce)
{
    hiscore* e = OneNewEntry(7);
    Bitmap* back = NameEntrySetup();
    KGlob.Autoplay = 1;
    GetName(back, e, 0);
    // Reset at once, because the flag is global and would name later tests' entries too.
    KGlob.Autoplay = 0;
    EXPECT_STREQ(e->name, "AUTOPLAY");
    EXPECT_LT(script.now, 1000u);
}

TEST_F(NameEntryScreen, WholePassSavesTheTableToTheSettingsFile)
{
    const int game = 12;
    // The scores run from 1000 down to 100, so 650 lands between 700 and 600 at index 4. OLD4
    // moves to index 5, the 200 ends at index 9 and the 100 drops out. Player 2's 120 finds no
    // place, so only one name is asked for.
    for (int i = 0; i < 10; ++i) {
        snprintf(NVRAMData.HiScores[game][i].Name, 16, "OLD%d", i);
        NVRAMData.HiScores[game][i].Score = 1000 - 100 * static_cast<uint32_t>(i);
    }
    snprintf(ActiveGame, sizeof ActiveGame, "Spacerun");
    PlayGame = game;
    KGlob.CurrentGame = game;
    KGlob.NumPlayers = 2;
    KGlob.System.GameStartTime = time(nullptr) - 100;
    KGlob.System.GameEndTime = 0;
    PlrScore[0] = 650;
    PlrScore[1] = 120;
    // The touches are queued beforehand because HiScore runs the whole entry before it returns.
    TouchLetter(2000, 'A');
    TouchLetter(2300, 'N');
    TouchDone(2600);
    EXPECT_EQ(HiScore(0), 0);
    EXPECT_EQ(HiScrG, nullptr);
    EXPECT_EQ(+PlrScore[0], 0u);
    EXPECT_EQ(KGlob.HiScorePlayer, 4);
    EXPECT_EQ(KGlob.System.GameEndTime, 0);

    const std::string file = ReadAll(root + "/var/config/nvram.dat");
    ASSERT_GE(file.size(), sizeof(NVRAMImage));
    // The bytes are copied into a real object because the string's buffer promises no suitable
    // alignment for the structure.
    NVRAMImage saved;
    memcpy(&saved, file.data(), sizeof saved);
    const HScores* t = saved.HiScores[game];
    EXPECT_STREQ(t[4].Name, "AN");
    EXPECT_EQ(+t[4].Score, 650u);
    EXPECT_STREQ(t[5].Name, "OLD4");
    EXPECT_EQ(+t[9].Score, 200u);
    // Plays are counted by number of players less one, so a two-player game goes to index 1.
    EXPECT_EQ(+saved.Games[game].CurrStats.PlayerPlays[1], 1) << "the play is booked before the names";
}

TEST_F(NameEntryScreen, PassWithoutANewEntryStillBooksAndSaves)
{
    const int game = 12;
    // With ten scores of 1000, the 10 earns no place, so no name is asked for and no touches are
    // needed.
    for (int i = 0; i < 10; ++i) NVRAMData.HiScores[game][i].Score = 1000;
    KGlob.CurrentGame = game;
    KGlob.NumPlayers = 1;
    PlrScore[0] = 10;
    BonusPlay = 1;
    EXPECT_EQ(HiScore(0), 0);
    EXPECT_EQ(BonusPlay, 0) << "no stale free replay for an ordinary game";
    const std::string file = ReadAll(root + "/var/config/nvram.dat");
    ASSERT_GE(file.size(), sizeof(NVRAMImage));
    NVRAMImage saved;
    memcpy(&saved, file.data(), sizeof saved);
    EXPECT_EQ(+saved.Games[game].CurrStats.PlayerPlays[0], 1);

    // For this game the pass must leave the flag as it found it, unlike game 12 above.
    KGlob.CurrentGame = 16; // decides its own replay
    BonusPlay = 1;
    EXPECT_EQ(HiScore(0), 0);
    EXPECT_EQ(BonusPlay, 1);
    BonusPlay = 0;
}

} // namespace
