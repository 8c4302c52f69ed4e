// The theft-deterrent lock on a world without a display. The lock holds the
// loop inside its own frames; the world's delay hook runs the test's script
// there (touches of the lock's buttons at given virtual times), so a whole
// locked spell plays out in moments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CoreGlobals.h"
#include "LockButtons.h"
#include "MachineRoot.h"
#include "MenuClass.h"
#include "MenuDefs.h"
#include "MenuFrames.h"
#include "MenuWorld.h"
#include "IdleTimer.h"
#include "NVRAMImage.h"
#include "OfflineRoot.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TheftDeterrent.h"
#include "TheftLockScreen.h"
#include "World.h"
#include "kglob.h"

namespace {

// Made by Env before the first test and dropped after the last one, so the folders and the
// settings file the tests use stay in place for the whole run.
std::unique_ptr<testsupport::OfflineRoot> root;

class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The root is made before any path is resolved, and the config folders before any test
        // saves settings.
        root.reset(new testsupport::OfflineRoot("korba-lock"));
        MachinePathInto("/usr/local/share/orvel/menugraphics/", FileLoc, FILE_LOC_SIZE);
        MakeFolders(MachinePath("/var/config"));
        MakeFolders(MachinePath("/home/zolt/var.bak/config"));
    }
    void TearDown() override { root.reset(); }
};
// GoogleTest takes ownership of the Env and deletes it itself, so nothing here may free it. Being
// an initialiser at namespace scope, this registers it before the tests run.
const ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

// --- The rules -------------------------------------------------------------

TEST(TheftPin, UsableOnlyWithFourToEightDigits)
{
    struct Case {
        // Nine bytes hold eight digits and the ending zero. The last case fills all nine with
        // digits, so the check must stop at the size it is given.
        const char field[9];
        bool usable;
    } cases[] = {
        {"1234", true}, {"12345678", true}, {"", false}, {"123", false}, {"12a4", false}, {"12 34", false},
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, false}, // no end inside the field
    };
    // strnlen keeps the failure message inside the field, since one case has no ending zero for a
    // plain string to stop at.
    for (const Case& c : cases)
        EXPECT_EQ(TheftPinUsable(c.field, sizeof c.field), c.usable) << std::string(c.field, strnlen(c.field, 9));
}

TEST(TheftPin, MatchesWithinTheFieldOnly)
{
    const char stored[9] = "2468";
    EXPECT_TRUE(TheftPinMatches("2468", stored, 9));
    EXPECT_FALSE(TheftPinMatches("246", stored, 9));
    EXPECT_FALSE(TheftPinMatches("24680", stored, 9));
    EXPECT_FALSE(TheftPinMatches("", stored, 9));
    // Nine digits and no ending zero, of which the first eight equal the entry. A comparison that
    // stopped at the entry's length would wrongly accept it.
    const char full[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const char entry[9] = "12345678";
    EXPECT_FALSE(TheftPinMatches(entry, full, 9));
}

// The third wrong PIN in a row costs 30 s and each further one doubles the wait: 60 s, 120 s, and
// so on up to a day. The wait runs from the latest wrong PIN.
TEST(TheftPin, GuessingSlowsAfterThreeWrongPins)
{
    PinAttempts a;
    // This is 4096 ms before the 32-bit clock wraps, so t + 29999 is really 25903. WaitLeft passes
    // only if it works with the unsigned difference of the times, not by comparing them.
    const uint32_t t = 0xFFFFF000u; // the millisecond clock wraps in between
    a.Wrong(t);
    a.Wrong(t);
    EXPECT_EQ(a.WaitLeft(t), 0u) << "two wrong PINs cost nothing";
    a.Wrong(t);
    EXPECT_EQ(a.WaitLeft(t), 30000u);
    EXPECT_EQ(a.WaitLeft(t + 29999), 1u);
    EXPECT_EQ(a.WaitLeft(t + 30000), 0u);
    a.Wrong(t + 30000);
    EXPECT_EQ(a.WaitLeft(t + 30000), 60000u);
    // 90000 is the end of the second wait: 30000 for the first plus 60000 for this one.
    a.Wrong(t + 90000);
    EXPECT_EQ(a.WaitLeft(t + 90000), 120000u);
    // This makes 45 wrong PINs in a row. Doubling that often would run far past 32 bits, so the
    // limit has to hold before the number overflows.
    for (int i = 0; i < 40; ++i) a.Wrong(t);
    EXPECT_EQ(a.WaitLeft(t), 24u * 3600u * 1000u) << "at most a day";
    a.Right();
    EXPECT_EQ(a.WaitLeft(t), 0u);
    a.Wrong(t);
    EXPECT_EQ(a.WaitLeft(t), 0u) << "the right PIN starts the count again";
}

TEST(TheftPin, LockDueOnlyWhenArmedWithAUsablePin)
{
    testsupport::ResetCoreGlobals();
    // Eight weeks in seconds, well past the period of 1 set below, while the case armed 60 seconds
    // ago is still inside it.
    const int32_t longAgo = static_cast<int32_t>(std::time(nullptr)) - 8 * 604800;
    struct Case {
        const char* what;
        uint8_t option;
        int32_t armed;
        const char* pin;
        bool due;
    } cases[] = {
        {"armed, expired", 1, longAgo, "1234", true},
        {"option off", 0, longAgo, "1234", false},
        {"never armed", 1, 0, "1234", false},
        {"period not over", 1, static_cast<int32_t>(std::time(nullptr)) - 60, "1234", false},
        {"blank PIN", 1, longAgo, "", false},
        {"short PIN", 1, longAgo, "12", false},
        {"letters", 1, longAgo, "abcd", false},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        NVRAMData.Options[OptTheftDeterrent] = c.option;
        NVRAMData.TheftDetTime = c.armed;
        NVRAMData.TheftDetWeek = 1;
        // snprintf writes only as far as its ending zero. Without the clearing, the blank PIN
        // would leave "234" of an earlier "1234" behind that zero.
        std::memset(NVRAMData.TheftDetPIN, 0, sizeof NVRAMData.TheftDetPIN);
        std::snprintf(NVRAMData.TheftDetPIN, sizeof NVRAMData.TheftDetPIN, "%s", c.pin);
        EXPECT_EQ(TheftLockDue(), c.due) << c.what;
    }
    // An unusable PIN must not pass in silence: at least one of the bad ones has to be reported on
    // stderr.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not 4 to 8 digits"), std::string::npos);
}

// --- The lock screen -------------------------------------------------------

uint32_t g_now = 0;
// The clock value at which RunLock began. Script times count from here, not from zero.
uint32_t g_start = 0;
// One scripted action: Do runs once, in the first delay that brings the clock At ms or more past
// g_start.
struct Step {
    uint32_t At;
    std::function<void()> Do;
    bool Done;
};
std::vector<Step> g_script;

uint32_t VirtualClock()
{
    return g_now;
}

// The only thing that moves the clock, so the script advances only while the lock waits between
// its frames. Steps that fall due in the same delay run in the order they were added, not by time.
// A step must not add to g_script, as that could move the vector under this loop.
void VirtualDelay(uint32_t ms)
{
    g_now += ms;
    for (Step& s : g_script)
        if (!s.Done && g_now - g_start >= s.At) {
            // Marked before it runs, so that a delay reached from inside Do cannot start the same
            // step again.
            s.Done = true;
            s.Do();
        }
}

bool Shown(const Sprite* s)
{
    return s != nullptr && (s->Flags & SF_DISABLED) == 0;
}

// Each test arms the lock with the PIN 2580, writes a script with At, Type and Corners, then calls
// RunLock, which returns only when the lock has let go. What must be seen while locked is stored
// by a step into the test's locals and checked afterwards.
class Lock : public MenuWorld {
protected:
    void SetUp() override
    {
        g_now = 500000;
        // Hooked up before MenuWorld::SetUp, so whatever that times already runs on the virtual
        // clock.
        WorldSetTimer(VirtualClock);
        WorldSetDelay(VirtualDelay);
        MenuWorld::SetUp();
        g_script.clear();
        menu = MenuClass::GetInstance();
        lock = TheftLockScreen::GetInstance();
        NVRAMData.Options[OptTheftDeterrent] = 1;
        // A moment shortly after the 1970 epoch, so the period is long over and the lock is due.
        NVRAMData.TheftDetTime = 1000;
        NVRAMData.TheftDetWeek = 1;
        std::snprintf(NVRAMData.TheftDetPIN, sizeof NVRAMData.TheftDetPIN, "%s", "2580");
    }
    void TearDown() override
    {
        // The steps hold references to locals of the test body, which has ended by now, so none
        // may be left for a delay during the base class's TearDown.
        g_script.clear();
        MenuWorld::TearDown();
    }

    // Runs the lock with the script; gives up (failing) if it never ends.
    void RunLock()
    {
        g_start = g_now;
        // Whatever the script does, the test must end.
        g_script.push_back({600000,
            [] {
                // The lock's loop ends when Locked is 0, so clearing it frees the test after ten
                // virtual minutes. A test that checks Locked afterwards sees 0 on this path too.
                TheftLockScreen::GetInstance()->Locked = 0;
                ADD_FAILURE() << "the script did not unlock";
            },
            false});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Blocks for the whole locked spell; the script runs inside this call through
        // VirtualDelay.
        menu->CheckTheftDeterrent();
        stdout_ = testing::internal::GetCapturedStdout();
        stderr_ = testing::internal::GetCapturedStderr();
    }

    void At(uint32_t t, std::function<void()> f) { g_script.push_back({t, std::move(f), false}); }
    // A touch of a lock button, as the world would hand it on.
    static void Click(Sprite* s)
    {
        // A failed ASSERT returns from Click alone, so the missing button is recorded and the rest
        // of the script still runs.
        ASSERT_NE(s, nullptr) << "no such button";
        s->SpriteClick();
    }
    static Sprite* Corner(int n) { return TheftLockScreen::GetInstance()->LockCorners[n - 1]; }
    // Returns null if no key has the label. Empty slots drop out too, as dynamic_cast gives null
    // for a null pointer.
    static Sprite* Key(const char* label)
    {
        for (Sprite* s : TheftLockScreen::GetInstance()->LockPinButtons) {
            auto* b = dynamic_cast<TheftDeterrentPINButton*>(s);
            if (b != nullptr && b->label == label) return b;
        }
        return nullptr;
    }
    // One key every 100 ms: "2580" from 1300 is touched at 1300, 1400, 1500 and 1600, so DONE has
    // to be scripted later than that.
    void Type(uint32_t t, const char* digits)
    {
        for (const char* d = digits; *d; ++d) {
            const char label[2] = {*d, 0};
            const std::string l(label);
            // The label is captured by value because the buffer ends with this pass of the loop.
            // The key is looked up only when the step runs, since the keypad does not exist while
            // the script is being written.
            At(t, [l] { Click(Key(l.c_str())); });
            t += 100;
        }
    }
    void Corners(uint32_t t, std::vector<int> order)
    {
        for (int n : order) {
            At(t, [n] { Click(Corner(n)); });
            t += 100;
        }
    }

    // Whether the lock's text sprite with this caption is on show.
    bool TextShown(const char* text) const
    {
        // Lock sprites are told from the menu's own by their z of 30000 or more. The first one
        // with the caption decides; a caption found nowhere is a failure, not merely "hidden".
        List walk(world->ScreenList);
        for (; walk.Current; walk.Advance(1)) {
            auto* s = dynamic_cast<Sprite*>(static_cast<Group*>(walk.Current));
            if (s != nullptr && s->Z >= 30000 && s->Text != nullptr && s->Text->Text != nullptr
                && std::strcmp(s->Text->Text, text) == 0)
                return Shown(s);
        }
        ADD_FAILURE() << "no text \"" << text << "\" on the lock screen";
        return false;
    }

    MenuClass* menu = nullptr;
    TheftLockScreen* lock = nullptr;
    // Filled only when RunLock returns, so they are of no use inside a script step.
    std::string stdout_, stderr_;
};

TEST_F(Lock, CornersInOrderRevealTheKeypadAndTheRightPinUnlocksAndIsSavedAtOnce)
{
    bool keypadBefore = true, keypadAfter = false, cornersHidden = false;
    // Corner 2 alone must not count as a start; the look at 400 comes before the real sequence
    // begins at 500.
    Corners(100, {2});
    At(400, [&] { keypadBefore = Shown(lock->LockKeypad) || Shown(lock->LockPinButtons[0]); });
    Corners(500, {1, 2, 3, 4});
    At(1200, [&] {
        keypadAfter = Shown(lock->LockKeypad) && Shown(lock->LockPinButtons[0]) && Shown(lock->LockHelpButton);
        cornersHidden = !Shown(Corner(1)) && !Shown(Corner(4));
    });
    Type(1300, "2580");
    At(1800, [] { Click(Key("DONE")); });
    // Any value but 0 would do: it lets the check below show that the lock set the idle time back.
    IdleTime = 3;
    const time_t before = std::time(nullptr);
    RunLock();

    EXPECT_FALSE(keypadBefore) << "corner 2 alone opened the keypad";
    EXPECT_TRUE(keypadAfter) << "the corner sequence did not open the keypad";
    EXPECT_TRUE(cornersHidden);
    EXPECT_EQ(lock->Locked, 0);
    EXPECT_GE(NVRAMData.TheftDetTime, static_cast<int32_t>(before));
    EXPECT_EQ(IdleTime, 0);
    EXPECT_EQ(KGlob.NVRAMDirty, 0);

    // The unlock reached the settings file before the loop went on.
    const int32_t unlocked = NVRAMData.TheftDetTime;
    // The image blanked, the world the lock ran on kept.
    testsupport::ResetCoreGlobals({KORBA_KEEP(KGlob)});
    // Reads the settings back from the file, so the time compared next can only come from what the
    // unlock saved.
    GetNVRAM();
    EXPECT_EQ(NVRAMData.TheftDetTime, unlocked);

    // Nothing of the lock screen is left once its last frames have run.
    PlayMenuFrames(2);
    List walk(world->ScreenList);
    for (; walk.Current; walk.Advance(1)) {
        auto* s = dynamic_cast<Sprite*>(static_cast<Group*>(walk.Current));
        EXPECT_FALSE(s != nullptr && s->Z >= 30000) << "a lock sprite at z " << s->Z << " remains";
    }
}

// SIGTERM (the cabinet's shutdown) ends the main loop through MenuRunning;
// the lock must end on it too, leaving the machine locked.
TEST_F(Lock, StopRequestEndsTheLockAndTheMachineStaysLocked)
{
    const int32_t due = NVRAMData.TheftDetTime;
    At(300, [] { MenuRunning = 0; });
    RunLock();
    // Noted first, because MenuRunning must be 1 again for later tests whatever the checks below
    // find.
    const bool stopped = MenuRunning == 0;
    MenuRunning = 1;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(lock->Locked, 1) << "the stop request unlocked the machine";
    // The time is left as it was, so the lock is still due the next time it is checked.
    EXPECT_EQ(NVRAMData.TheftDetTime, due);
    EXPECT_NE(stdout_.find("stopped while locked"), std::string::npos) << stdout_;
    EXPECT_LT(g_now - g_start, 60000u) << "the lock went on after the stop request";
}

TEST_F(Lock, CornerSequences)
{
    struct Case {
        const char* what;
        std::vector<int> corners;
        bool opens;
    } cases[] = {
        {"in order", {1, 2, 3, 4}, true},
        {"restarted at corner 1", {1, 2, 1, 2, 3, 4}, true},
        {"corner 1 twice", {1, 1, 2, 3, 4}, true},
        {"1, 3 breaks it", {1, 3, 4}, false},
        {"anticlockwise", {4, 3, 2, 1}, false},
        {"a slip in the middle", {1, 2, 4, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_script.clear();
        bool opened = false;
        Corners(100, c.corners);
        // 500 ms after the last touch: six corners end at 600 and the look is at 1100.
        At(100 + 100 * static_cast<uint32_t>(c.corners.size()) + 400, [&] { opened = Shown(lock->LockKeypad); });
        Corners(5000, {1, 2, 3, 4});
        Type(5600, "2580");
        At(6100, [] { Click(Key("DONE")); });
        RunLock();
        EXPECT_EQ(opened, c.opens);
    }
}

TEST_F(Lock, WrongPinHidesTheKeypadAndTheNextOpeningStartsEmpty)
{
    bool hidden = false, cornersBack = false;
    std::string typedAgain = "?";
    std::string afterNine;
    Corners(100, {1, 2, 3, 4});
    Type(600, "123456789"); // a ninth digit is ignored
    // Copied at once, as the wrong PIN that follows empties the entry.
    At(1600, [&] { afterNine = lock->PinEntry; });
    At(1700, [] { Click(Key("DONE")); });
    At(2000, [&] {
        hidden = !Shown(lock->LockKeypad) && !Shown(lock->LockPinButtons[0]) && !Shown(lock->LockPinText);
        cornersBack = Shown(Corner(1)) && Shown(Corner(3));
    });
    Corners(2100, {1, 2, 3, 4});
    At(2600, [&] { typedAgain = lock->PinEntry; });
    // Two digits for CLEAR to remove; if they stayed, the entry would be 992580 and DONE would
    // refuse it.
    Type(2700, "99");
    At(3000, [] { Click(Key("CLEAR")); });
    Type(3100, "2580");
    At(3600, [] { Click(Key("DONE")); });
    RunLock();
    EXPECT_EQ(afterNine, "12345678");
    EXPECT_TRUE(hidden) << "a wrong PIN left the keypad up";
    EXPECT_TRUE(cornersBack);
    EXPECT_EQ(typedAgain, "") << "the reopened keypad kept the old digits";
    EXPECT_EQ(lock->Locked, 0);
    EXPECT_NE(stderr_.find("wrong PIN"), std::string::npos);
}

// The keypad and its help window stand in front of the title and the
// contact line without covering every letter of them: they go while the
// keypad is up and are back with the corners after a wrong PIN.
TEST_F(Lock, TitleAndContactLineGoWhileTheKeypadIsUp)
{
    struct Look {
        uint32_t at;
        const char* what;
        bool shown;
    };
    const Look looks[] = {
        {50, "locked", true},
        {1000, "keypad up", false},
        {1400, "help up", false},
        {1800, "help closed", false},
        {2600, "after a wrong PIN", true},
        {3500, "keypad up again", false},
    };
    std::vector<std::string> seen(std::size(looks));
    for (size_t i = 0; i < std::size(looks); ++i)
        At(looks[i].at, [this, i, &seen] {
            // Both captions are noted in one string, so a look passes only if the two are shown or
            // hidden together. The index is captured by value, as the loop has moved on when the
            // step runs.
            seen[i] = std::string(TextShown("SYSTEM SHUTDOWN") ? "title" : "-") + "/"
                + (TextShown("CONTACT YOUR LOCAL AUTHORIZED DEALER") ? "contact" : "-");
        });
    Corners(100, {1, 2, 3, 4});
    At(1100, [this] { Click(lock->LockHelpButton); });
    At(1500, [this] { Click(lock->LockHelpOk); });
    Type(1900, "11");
    At(2200, [] { Click(Key("DONE")); });
    Corners(2800, {1, 2, 3, 4});
    Type(3600, "2580");
    At(4000, [] { Click(Key("DONE")); });
    RunLock();
    for (size_t i = 0; i < std::size(looks); ++i)
        EXPECT_EQ(seen[i], looks[i].shown ? "title/contact" : "-/-") << looks[i].what;
    EXPECT_EQ(lock->Locked, 0);
}

TEST_F(Lock, ThreeWrongPinsMakeTheRightOneWait)
{
    // Three wrong PINs, then the right one at once: refused. After the 30 s
    // the right one unlocks.
    uint32_t t = 100;
    for (int i = 0; i < 3; ++i) {
        Corners(t, {1, 2, 3, 4});
        Type(t + 500, "1111");
        At(t + 1000, [] { Click(Key("DONE")); });
        // The rounds start at 100, 1600 and 3100, so the third wrong PIN is entered at 4100 and
        // its wait ends near 34100.
        t += 1500;
    }
    bool stillLocked = false;
    Corners(t, {1, 2, 3, 4});
    Type(t + 500, "2580");
    At(t + 1000, [] { Click(Key("DONE")); });
    // The right PIN was entered at 5600, well within the wait, so the machine must still be locked
    // at 5800.
    At(t + 1200, [&] { stillLocked = TheftLockScreen::GetInstance()->Locked == 1; });
    const uint32_t later = t + 1000 + 30000;
    // Typed from 35600 and entered at 36100, after the wait. The refused digits must be gone by
    // then, or the entry would read 25802580.
    Type(later, "2580");
    At(later + 500, [] { Click(Key("DONE")); });
    RunLock();
    EXPECT_TRUE(stillLocked) << "the right PIN was taken within the wait";
    EXPECT_EQ(lock->Locked, 0);
    // The fallback clears Locked as well, so the time shows that the PIN did it.
    EXPECT_LT(g_now - g_start, 600000u) << "the lock ended only through the fallback";
}

} // namespace
