// The keyboard login on a real display: a host runs NT_Login in a window
// under a private Xvfb on a machine with seeded tournaments; the test
// touches the on-screen keys with xdotool and reads the result and the
// player table back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "NTLogin.h"
#include "ScreenTest.h"
#include "TableTestSupport.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "MachineOnX.h"

namespace {

using testsupport::ReadText;

class LoginScreen : public testsupport::MachineOnX {
protected:
    LoginScreen() : MachineOnX("korba-login-x") { }

    void SetUp() override
    {
        MachineOnX::SetUp();
        if (HasFatalFailure()) return;
        const std::string seed
            = "KORBA_ROOT=" + root_ + " " + KORBA_BINARY_DIR + "/bin/tourneyseed --players 40 >/dev/null";
        ASSERT_EQ(system(seed.c_str()), 0) << seed;
    }

    void Touch(int px, int py) { EXPECT_TRUE(testsupport::Press(*x_, px, py, 250)); }
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            int x = 0, y = 0;
            ASSERT_TRUE(NT_KeyPlace(c, false, &x, &y)) << c;
            Touch(x + NT_KEY_W / 2, y + NT_KEY_H / 2);
        }
    }
    void Done() { Touch(488 + 65, 420 + 25); }
    // One character from the special keyboard: SPEC brings it up over the
    // main one, a key types and takes it down again.
    void TypeSpecial(char c)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(NT_KeyPlace(c, true, &x, &y)) << c;
        const uint16_t before = Sample(x + NT_SPEC_KEY_W / 2, y + 6);
        Touch(28 + 60, 420 + 25);
        ASSERT_TRUE(WaitForChange(x + NT_SPEC_KEY_W / 2, y + 6, before)) << "no special keyboard";
        const uint16_t shown = Sample(x + NT_SPEC_KEY_W / 2, y + 6);
        Touch(x + NT_SPEC_KEY_W / 2, y + NT_SPEC_KEY_H / 2);
        // The next keys go to the main keyboard only once it is back.
        ASSERT_TRUE(WaitForChange(x + NT_SPEC_KEY_W / 2, y + 6, shown)) << "the special keyboard stays";
    }

    // The keyboard is up once the last key of its bottom row is drawn.
    bool WaitForKeyboard()
    {
        int x = 0, y = 0;
        NT_KeyPlace('M', false, &x, &y);
        testsupport::Screenshot shot;
        return testsupport::WaitForScreen(
            *x_, shot,
            [&](const testsupport::Screenshot& s) {
                return s.Pixel565(x + NT_KEY_W / 2, y + 4) != 0 && s.Pixel565(488 + 65, 420 + 5) != 0;
            },
            20000);
    }

    uint16_t Sample(int px, int py)
    {
        testsupport::Screenshot shot;
        return shot.Take(*x_) ? shot.Pixel565(px, py) : 0;
    }
    // Waits for the screen at (px, py) to show something else than before.
    bool WaitForChange(int px, int py, uint16_t before)
    {
        testsupport::Screenshot shot;
        return testsupport::WaitForScreen(
            *x_, shot, [&](const testsupport::Screenshot& s) { return s.Pixel565(px, py) != before; }, 20000);
    }

    // The rest of a registration once the handle is given: the PIN twice,
    // FINISH on the review (bottom right), OK on the confirmation; the host
    // then ends.
    void StoreWithPin(testsupport::Program& host)
    {
        Type("5555");
        Done();
        Type("5555");
        const uint16_t keyboardAtFinish = Sample(462, 283);
        Done();
        ASSERT_TRUE(WaitForChange(462, 283, keyboardAtFinish)) << ReadText(root_ + "/output.txt");
        const uint16_t reviewAtOk = Sample(418, 353);
        Touch(462, 283);
        ASSERT_TRUE(WaitForChange(418, 353, reviewAtOk)) << ReadText(root_ + "/output.txt");
        Touch(418, 353);
        ASSERT_EQ(host.Wait(30000), 0) << ReadText(root_ + "/output.txt");
    }

    // The line of dbfdump's listing that holds `text`, "" when none does.
    std::string DumpLineWith(const std::string& table, const std::string& text)
    {
        const std::string all = Dump(table);
        const size_t at = all.find(text);
        if (at == std::string::npos) return "";
        const size_t from = all.rfind('\n', at);
        const size_t to = all.find('\n', at);
        return all.substr(from == std::string::npos ? 0 : from + 1,
            to == std::string::npos ? std::string::npos : to - (from == std::string::npos ? 0 : from + 1));
    }

    std::string Dump(const std::string& table) { return DbfDump(root_ + "/var/orvel/rallyvanta/database/" + table); }
};

TEST_F(LoginScreen, ASeededPlayerLogsInWithHandleAndPin)
{
    const std::string report = root_ + "/report.txt";
    testsupport::Program host(*x_, {LOGIN_SCREEN_HOST, report}, {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"},
        root_ + "/output.txt");
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForKeyboard()) << ReadText(root_ + "/output.txt");
    Type("DEMO");
    Done();
    Type("1234");
    Done();
    ASSERT_EQ(host.Wait(30000), 0) << ReadText(root_ + "/output.txt");
    const std::string out = ReadText(report);
    EXPECT_NE(out.find("result=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("handle=DEMO"), std::string::npos) << out;
    EXPECT_NE(out.find("id=1\n"), std::string::npos) << out;
    EXPECT_EQ(ReadText(root_ + "/output.txt").find("1234"), std::string::npos) << "no PIN is ever printed";
}

TEST_F(LoginScreen, ANewPlayerRegistersAndIsStored)
{
    const std::string report = root_ + "/report.txt";
    testsupport::Program host(*x_, {LOGIN_SCREEN_HOST, report, "quick"},
        {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForKeyboard()) << ReadText(root_ + "/output.txt");
    Touch(25 + 75, 113 + 25); // NEWPLAYER
    Type("NEW");
    TypeSpecial('-');
    Type("BIE");
    Done();
    StoreWithPin(host);
    if (HasFatalFailure()) return;
    const std::string out = ReadText(report);
    EXPECT_NE(out.find("result=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("handle=NEW-BIE"), std::string::npos) << out;
    EXPECT_NE(out.find("id=9999959\n"), std::string::npos) << out << " (40 players before)";
    const std::string players = Dump("player.dbf");
    EXPECT_NE(players.find("41 ' ' ID=\"       0\" TEMPID=\" 9999959\" HANDLE=\"NEW-BIE\""), std::string::npos)
        << players;
}

// The birthday is asked in three boxes in the machine's order (day, month,
// year); a day the month does not have is refused and all three are asked
// again, a real one (a leap day) is taken.
TEST_F(LoginScreen, PinRecoveryRefusesADayTheMonthHasNot)
{
    const std::string report = root_ + "/report.txt", audio = root_ + "/audio.log";
    testsupport::Program host(*x_, {LOGIN_SCREEN_HOST, report, "pin"},
        {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + audio, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForKeyboard()) << ReadText(root_ + "/output.txt");
    for (const char* part : {"31", "02", "2001"}) {
        Type(part);
        Done();
    }
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return ReadText(audio).find("PlayPreWave menunot") != std::string::npos; }, 20000))
        << ReadText(audio);
    for (const char* part : {"29", "02", "2000"}) {
        Type(part);
        Done();
    }
    ASSERT_EQ(host.Wait(30000), 0) << ReadText(root_ + "/output.txt");
    EXPECT_EQ(ReadText(report), "recovery=ended\n");
    const std::string sounds = ReadText(audio);
    EXPECT_EQ(sounds.find("PlayPreWave menunot"), sounds.rfind("PlayPreWave menunot"))
        << "only the 31st of February is refused\n"
        << sounds;
}

// The birthday of a registration is picked: the year typed, the month from
// twelve buttons, the day from as many buttons as that month has days in
// that year. A 29th of February exists in 2000 and is not offered in 2001.
TEST_F(LoginScreen, TheBirthdayPickersOfferTheDaysOfTheMonthInThatYear)
{
    // The pickers' panel (420 x 300) stands centred at (320, 165): month m
    // at (125 + m % 3 x 130, 35 + m / 3 x 65), 120 x 60; day d (from 0) at
    // (118 + d % 7 x 58, 30 + d / 7 x 51), 55 x 45.
    constexpr int kFebruaryX = 125 + 130 + 60, kFebruaryY = 35 + 30;
    constexpr int kDay29X = 118 + 27, kDay29Y = 30 + 4 * 51 + 22;
    constexpr int kDay28X = 118 + 6 * 58 + 27, kDay28Y = 30 + 3 * 51 + 22;
    // Between two month buttons, on the third day's button.
    constexpr int kGapX = 250, kGapY = 50;
    struct Case {
        const char* year;
        const char* handle;
        bool leap;
        const char* stored;
    } cases[] = {
        {"2000", "LEAPDAY", true, "20000229"},
        {"2001", "NOLEAP", false, "20010228"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const std::string report = root_ + "/report.txt";
        testsupport::Program host(*x_, {LOGIN_SCREEN_HOST, report, "birthday"},
            {"KORBA_ROOT=" + root_, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
        ASSERT_TRUE(host.Started());
        ASSERT_TRUE(WaitForKeyboard()) << ReadText(root_ + "/output.txt");
        const uint16_t loginAtFebruary = Sample(kFebruaryX, kFebruaryY);
        Touch(25 + 75, 113 + 25); // NEWPLAYER: the birthday is the first item asked
        Type(c.year);
        Done();
        ASSERT_TRUE(WaitForChange(kFebruaryX, kFebruaryY, loginAtFebruary)) << "no month picker";
        const uint16_t monthsAtGap = Sample(kGapX, kGapY);
        Touch(kFebruaryX, kFebruaryY);
        ASSERT_TRUE(WaitForChange(kGapX, kGapY, monthsAtGap)) << "no day picker";
        const uint16_t dayButton = Sample(kGapX, kGapY);
        if (c.leap) {
            Touch(kDay29X, kDay29Y);
        } else {
            EXPECT_NE(Sample(kDay29X, kDay29Y), dayButton) << "a 29th button in February " << c.year;
            Touch(kDay29X, kDay29Y); // no button there: nothing happens
            Touch(kDay28X, kDay28Y);
        }
        ASSERT_TRUE(WaitForChange(kGapX, kGapY, dayButton)) << "the day picker stays";
        Type(c.handle);
        Done();
        StoreWithPin(host);
        if (HasFatalFailure()) return;
        EXPECT_NE(ReadText(report).find("result=1\n"), std::string::npos) << ReadText(report);
        const std::string line = DumpLineWith("player.dbf", std::string("HANDLE=\"") + c.handle + "\"");
        EXPECT_NE(line.find(std::string("BIRTHDAY=\"") + c.stored + "\""), std::string::npos) << line;
    }
}

// A player table that fails under the running flow: the login shows the
// database-failure box, its OK leads on to the question whether to register,
// and nothing is written to any table.
TEST_F(LoginScreen, AFailingPlayerTableShowsTheFailureBoxAndWritesNothing)
{
    const std::string report = root_ + "/report.txt", audio = root_ + "/audio.log";
    const std::string db = root_ + "/var/orvel/rallyvanta/database/";
    testsupport::Program host(*x_, {LOGIN_SCREEN_HOST, report},
        {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + audio, "ASAN_OPTIONS=detect_leaks=0"}, root_ + "/output.txt");
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(WaitForKeyboard()) << ReadText(root_ + "/output.txt");
    ASSERT_EQ(std::remove((db + "player.dbf").c_str()), 0);
    const std::string index = ReadText(db + "player.idx"), scores = ReadText(db + "scores.dbf");
    // The boxes' buttons: OK and NO at (418, 353), the question's YES at
    // (208, 353).
    const uint16_t keyboardAtOk = Sample(418, 353), keyboardAtYes = Sample(208, 353);
    const auto cow3 = [&] { return testsupport::Count(ReadText(audio), "PlayPreWave cow3"); };

    Type("DEMO");
    Done();
    Type("1234");
    Done();
    ASSERT_TRUE(WaitForChange(418, 353, keyboardAtOk)) << "no database-failure box\n"
                                                       << ReadText(root_ + "/output.txt");
    // The box's background comes before its button: a touch that came too
    // early is given again until the box closes.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            Touch(418, 353);
            return testsupport::WaitFor([&] { return cow3() >= 1; }, 3000);
        },
        30000))
        << "OK did not close the box";
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            return ReadText(root_ + "/output.txt").find("ERROR - Could not open Player database!") != std::string::npos;
        },
        10000))
        << ReadText(root_ + "/output.txt");
    // The refusal sounds once the box is gone; then the question puts its
    // YES where the keyboard was.
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return testsupport::Count(ReadText(audio), "PlayPreWave menunot") >= 1; }, 20000));
    ASSERT_TRUE(WaitForChange(208, 353, keyboardAtYes)) << "no question whether to register";
    Touch(418, 353); // NO
    ASSERT_TRUE(testsupport::WaitFor([&] { return cow3() >= 2; }, 20000)) << "NO did not close the question";
    ASSERT_TRUE(WaitForKeyboard());
    Touch(620, 20); // ESCAPE
    ASSERT_EQ(host.Wait(30000), 0) << ReadText(root_ + "/output.txt");
    EXPECT_NE(ReadText(report).find("result=0\n"), std::string::npos) << ReadText(report);
    FILE* players = std::fopen((db + "player.dbf").c_str(), "rb");
    EXPECT_EQ(players, nullptr) << "the failing table was made again";
    if (players) std::fclose(players);
    EXPECT_EQ(ReadText(db + "player.idx"), index);
    EXPECT_EQ(ReadText(db + "scores.dbf"), scores);
}

} // namespace
