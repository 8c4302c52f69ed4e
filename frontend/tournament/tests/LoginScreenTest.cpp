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

#include "NTLogin.h"
#include "ScreenTest.h"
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

    std::string Dump(const std::string& table)
    {
        const std::string cmd
            = std::string(DBFDUMP_PATH) + " " + root_ + "/var/orvel/rallyvanta/database/" + table + " 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return out;
    }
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
    Type("5555");
    Done();
    Type("5555");
    const uint16_t keyboardAtFinish = Sample(462, 283);
    Done();
    // The review box: FINISH at its bottom right.
    ASSERT_TRUE(WaitForChange(462, 283, keyboardAtFinish)) << ReadText(root_ + "/output.txt");
    const uint16_t reviewAtOk = Sample(418, 353);
    Touch(462, 283);
    // The confirmation box: OK.
    ASSERT_TRUE(WaitForChange(418, 353, reviewAtOk)) << ReadText(root_ + "/output.txt");
    Touch(418, 353);
    ASSERT_EQ(host.Wait(30000), 0) << ReadText(root_ + "/output.txt");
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

} // namespace
