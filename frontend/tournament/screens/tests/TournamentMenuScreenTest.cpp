// The tournament menu in the running front end: korba in window mode on a
// machine with seeded tournaments under a private Xvfb. The test enters the
// menu from the main menu's side bar, opens the rankings list and a
// ranking, logs the demo player in on a tournament's game button, plays it
// and reads the booking back from the tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "NTLogin.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

namespace {

using testsupport::Near565;
using testsupport::PicturePixel565;
using testsupport::ReadText;
using testsupport::Screenshot;

using Expect = testsupport::PicturePoints;

// Ranking lines are drawn in (208, 208, 64), or red (255, 64, 64) for the
// players of this location; the window and its frames are neither.
bool LineTextIn(const Screenshot& s, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 20; x < 585; ++x) {
            const testsupport::Rgb c = s.At(x, y);
            if (c.r >= 180 && c.b <= 100 && (c.g >= 180 || c.g <= 100)) return true;
        }
    return false;
}

// The main menu's right side bar (out at 532, 138) holds the tournament
// button at (13, 11), 96 x 80.
constexpr int kTournButtonX = 532 + 13 + 48, kTournButtonY = 138 + 11 + 40;
// The side buttons stand in a column from (452, 140), 165 x 48, 58 apart.
constexpr int kRankingsX = 452 + 82, kRankingsY = 140 + 24;
// The first event's game button at (10, 130), 120 x 80; the first entry of
// the rankings list at (7, 198), 640 x 40; the PLAY button of the game
// pop-up at (281, 290) of the information group at (0, 128).
constexpr int kGameX = 10 + 60, kGameY = 130 + 40;
constexpr int kListEntryX = 300, kListEntryY = 198 + 20;
constexpr int kPlayX = 281 + 60, kPlayY = 128 + 290 + 30;
// The login keyboard's DONE button at (488, 420), 130 x 50.
constexpr int kDoneX = 488 + 65, kDoneY = 420 + 25;

class TournamentMenuRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TestMachine("korba-tourn-menu"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        art_ = root_ + "/usr/local/share/orvel/menugraphics/";
        const std::string seed = "KORBA_ROOT=" + root_ + " " + KORBA_BINARY_DIR + "/bin/tourneyseed >/dev/null";
        ASSERT_EQ(system(seed.c_str()), 0) << seed;
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
        // Read before the run: loading a picture converts its file.
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 320, 470, 320, 470);
        calibration_.Add(root_ + "/usr/local/share/orvel/backroom/mcalib/touchbkg.pcx", 10, 200, 10, 200);
        mainMenu_.Add(art_ + "main/mainbkg.pcx", 40, 420, 40, 420);
        mainMenu_.Add(art_ + "main/buttons/ralvosmal.pcx", 48, 40, kTournButtonX, kTournButtonY);
        menu_.Add(art_ + "ralvo/ralvobkg.pcx", 400, 460, 400, 460);
        menu_.Add(art_ + "ralvo/ralvobkg.pcx", 630, 460, 630, 460);
        menu_.Add(art_ + "ralvo/ralvobkg.pcx", 5, 300, 5, 300);
        list_.Add(art_ + "ralvo/rank1/rank1win.pcx", 300, 340, 1 + 300, 120 + 340);
        ranking_.Add(art_ + "ralvo/rank2/rank2win.pcx", 620, 340, 1 + 620, 120 + 340);
        game_.Add(art_ + "ralvo/game/gamewin.pcx", 630, 300, 630, 112 + 300);
        // The login screen's backdrop beside the keyboard, and the keyboard's
        // M key.
        int mx = 0, my = 0;
        NT_KeyPlace('M', false, &mx, &my);
        keyboard_.Add(art_ + "N_TOURN/NT_LOGBK.pcx", 320, 20, 320, 20);
        keyboard_.Add(art_ + "N_TOURN/NT_LOGBK.pcx", 630, 470, 630, 470);
        keyboard_.Add(art_ + "N_TOURN/NT_KEYBD.pcx", mx - NT_KB_X + NT_KEY_W / 2, my - NT_KB_Y + 4, mx + NT_KEY_W / 2,
            my + 4);
    }
    void TearDown() override
    {
        korba_.reset();
        x_.reset();
        machine_.reset();
    }

    void Start()
    {
        std::vector<std::string> env
            = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << Output();
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << Output();
        ASSERT_TRUE(WaitFor(mainMenu_)) << "no main menu with the tournament button\n"
                                        << mainMenu_.Differences(shot_) << Output();
    }
    bool Touch(int px, int py) { return testsupport::Press(*x_, px, py, 400); }
    bool WaitFor(const Expect& e, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return e.Shown(s); }, timeoutMs);
    }
    // Touches until the expected picture shows: a loaded host may draw the
    // frame that takes the touch late.
    bool TouchUntil(int px, int py, const Expect& e)
    {
        for (int i = 0; i < 4; ++i) {
            if (!Touch(px, py)) return false;
            if (WaitFor(e, 10000)) return true;
        }
        return false;
    }
    std::string Output() const { return ReadText(root_ + "/output.txt"); }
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

    // The plays booked to the first running tournament (the seeded Quiz
    // Night, shown first in the event list), as its TOTPLAYS field holds them.
    std::string QuizNightPlays()
    {
        const std::string dump = Dump("tourney.dbf");
        const size_t name = dump.find("NAME=\"Quiz Night\"");
        if (name == std::string::npos) return "no Quiz Night";
        const std::string field = "TOTPLAYS=\"";
        const size_t at = dump.find(field, name);
        const size_t end = at == std::string::npos ? at : dump.find('"', at + field.size());
        if (end == std::string::npos) return "no TOTPLAYS";
        std::string plays = dump.substr(at + field.size(), end - at - field.size());
        plays.erase(0, plays.find_first_not_of(' '));
        return plays;
    }

    std::unique_ptr<testsupport::TestMachine> machine_;
    std::unique_ptr<testsupport::XServer> x_;
    std::unique_ptr<testsupport::Program> korba_;
    std::string root_, art_;
    Screenshot shot_;
    Expect calibration_, mainMenu_, menu_, list_, ranking_, game_, keyboard_;
};

TEST_F(TournamentMenuRun, RankingsListLeadsToARankingWithItsLines)
{
    Start();
    ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << "no tournament menu\n"
                                                                 << menu_.Differences(shot_) << Output();
    ASSERT_TRUE(TouchUntil(kRankingsX, kRankingsY, list_)) << "no rankings list\n" << Output();
    ASSERT_TRUE(TouchUntil(kListEntryX, kListEntryY, ranking_)) << "no ranking window\n" << Output();
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return LineTextIn(s, 195, 215) && LineTextIn(s, 375, 395); }, 15000))
        << "the ten ranking lines are not shown\n"
        << Output();
    EXPECT_TRUE(korba_->Running());
}

// The login keyboard stands over the menu after the game button's touch; a
// key counts once the keyboard has sounded it, so a touch lost on a loaded
// host shows as a missing sound, not as a wrong handle typed further on.
TEST_F(TournamentMenuRun, ALoggedInPlayerPlaysAndThePlayIsBooked)
{
    ASSERT_EQ(QuizNightPlays(), "0");
    Start();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(machine_->Coin(0));
    ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << "no tournament menu\n"
                                                                 << menu_.Differences(shot_) << Output();
    ASSERT_TRUE(TouchUntil(kGameX, kGameY, keyboard_)) << "no login keyboard\n"
                                                       << keyboard_.Differences(shot_) << Output();
    const std::string audio = root_ + "/audio.log";
    auto press = [&](int px, int py, const char* sound) {
        const int heard = testsupport::Count(ReadText(audio), sound);
        ASSERT_TRUE(testsupport::Press(*x_, px, py, 250));
        ASSERT_TRUE(testsupport::WaitFor([&] { return testsupport::Count(ReadText(audio), sound) > heard; }, 15000))
            << "the keyboard did not take the touch at " << px << "," << py << "\n"
            << ReadText(audio);
    };
    auto type = [&](const std::string& keys) {
        for (char c : keys) {
            int x = 0, y = 0;
            ASSERT_TRUE(NT_KeyPlace(c, false, &x, &y)) << c;
            press(x + NT_KEY_W / 2, y + NT_KEY_H / 2, "PlayPreWave hskey ");
        }
        press(kDoneX, kDoneY, "PlayPreWave hsdone ");
    };
    type("DEMO");
    type("1234");
    ASSERT_TRUE(WaitFor(game_)) << "no game pop-up after the login\n" << Output();
    // The pop-up takes touches once it is built; until then the touch is
    // repeated, each time awaiting the play button's sound.
    bool played = false;
    for (int i = 0; i < 4 && !played; ++i) {
        ASSERT_TRUE(Touch(kPlayX, kPlayY));
        played = testsupport::WaitFor(
            [&] { return ReadText(audio).find("PlayPreWave players ") != std::string::npos; }, 10000);
    }
    ASSERT_TRUE(played) << "the play button did not take the touch\n" << ReadText(audio) << Output();
    // The game runs and ends with the tournament's closing tune; back from
    // it the menu opens the game pop-up again.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = ReadText(audio);
            return log.find("PlayWave endsong1 ") != std::string::npos
                || log.find("PlayWave e-song2b ") != std::string::npos;
        },
        90000))
        << "the tournament game did not run\n"
        << ReadText(audio) << Output();
    EXPECT_TRUE(WaitFor(game_, 60000)) << "no game pop-up after the play\n" << Output();
    EXPECT_TRUE(testsupport::WaitFor([&] { return QuizNightPlays() == "1"; }, 15000))
        << "the play was not booked: " << QuizNightPlays() << " plays\n"
        << Dump("tourney.dbf") << Output();
    EXPECT_TRUE(korba_->Running());
}

} // namespace
