// The tournament menu in the running front end: korba in window mode on a
// machine with seeded tournaments under a private Xvfb. The test enters the
// menu from the main menu's side bar, opens the rankings list and a
// ranking, logs the demo player in on a tournament's game button, plays it
// and reads the booking back from the tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
// The ANNOUNCEMENTS side button, second in the column; the thumbnails from
// (1 + 22, 126 + 65), 112 x 84, 120 apart.
constexpr int kAnnouncementsX = kRankingsX, kAnnouncementsY = kRankingsY + 58;
constexpr int kThumbX = 1 + 22, kThumbY = 126 + 65, kThumbPitch = 120;
// With a content pack active the right side bar holds the network games
// button at (8, 16), 100 x 90; the network menu's tournament and rankings
// doors stand at (0, 0) and (504, 0) of its column at (14, 128), 120 x 90.
constexpr int kNetworkX = 532 + 8 + 50, kNetworkY = 138 + 16 + 45;
constexpr int kTournDoorX = 14 + 60, kRankDoorX = 14 + 504 + 60, kDoorY = 128 + 45;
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
        keyboard_.Add(
            art_ + "N_TOURN/NT_KEYBD.pcx", mx - NT_KB_X + NT_KEY_W / 2, my - NT_KB_Y + 4, mx + NT_KEY_W / 2, my + 4);
    }
    void TearDown() override
    {
        korba_.reset();
        x_.reset();
        machine_.reset();
    }

    // Up to the main menu; with a content pack its right side bar holds
    // the network games button in place of the tournament button.
    void Start(bool tournamentButton = true)
    {
        std::vector<std::string> env
            = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitFor(calibration_, 60000)) << "no calibration screen\n" << Output();
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << Output();
        if (!tournamentButton) return;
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
    std::string Rallyvanta() const { return root_ + "/var/orvel/rallyvanta/"; }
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

// The announcements list the machine's advert pages in the show's order:
// the two rendered screens (no thumbnail decoder for them, so frame and date
// only), then the operator's pictures by number, user before nbg: user/1.pcx,
// nbg/1.pcx, user/2.jpg. A thumbnail's touch shows its picture over the
// whole screen; a touch there takes it away.
TEST_F(TournamentMenuRun, AnnouncementThumbnailsShowTheAdvertPicturesWhole)
{
    const std::string ads = root_ + "/var/orvel/ads/";
    const int pcxThumbX = kThumbX + 2 * kThumbPitch;
    Expect thumbs;
    thumbs.Add(art_ + "ralvo/anncment/anncwin.pcx", 600, 300, 1 + 600, 120 + 300);
    // The thumbnails are the pictures shrunk about six times: points of
    // their slow gradients (nbg/1.pcx stands between the two).
    thumbs.Add(ads + "user/1.pcx", 57, 57, pcxThumbX + 10, kThumbY + 10);
    thumbs.Add(ads + "user/1.pcx", 57, 400, pcxThumbX + 10, kThumbY + 70);
    thumbs.Add(ads + "user/2.jpg", 57, 57, pcxThumbX + 2 * kThumbPitch + 10, kThumbY + 10);
    thumbs.Add(ads + "user/2.jpg", 57, 400, pcxThumbX + 2 * kThumbPitch + 10, kThumbY + 70);
    Expect whole;
    whole.Add(ads + "user/1.pcx", 20, 20, 20, 20);
    whole.Add(ads + "user/1.pcx", 620, 460, 620, 460);
    whole.Add(ads + "user/1.pcx", 320, 100, 320, 100);

    Start();
    ASSERT_TRUE(TouchUntil(kTournButtonX, kTournButtonY, menu_)) << "no tournament menu\n"
                                                                 << menu_.Differences(shot_) << Output();
    ASSERT_TRUE(TouchUntil(kAnnouncementsX, kAnnouncementsY, thumbs)) << "no thumbnails of the adverts\n"
                                                                      << thumbs.Differences(shot_) << Output();
    ASSERT_TRUE(TouchUntil(pcxThumbX + 56, kThumbY + 42, whole)) << "the picture is not shown whole\n"
                                                                 << whole.Differences(shot_) << Output();
    ASSERT_TRUE(TouchUntil(320, 240, thumbs)) << "the whole picture stays\n" << thumbs.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

// Before the attract module (a minute without a touch; the keyboard is off
// in the program) the menu renders the winners of every slot with a ranked
// leader into tourn0..3.img (the scheduled slot has no score, so an old
// picture of it goes), and the attract module shows them.
TEST_F(TournamentMenuRun, WinnersPicturesAreWrittenForTheAttractModule)
{
    {
        std::ofstream old(Rallyvanta() + "tourn2.img");
        old << "an old picture";
    }
    ASSERT_TRUE(testsupport::Exists(Rallyvanta() + "tourn2.img"));
    const std::string idle = art_ + "ralvo/rvidle.pcx";
    Expect winners;
    winners.Add(idle, 630, 470, 630, 470);
    winners.Add(idle, 5, 300, 5, 300);
    Start();
    ASSERT_TRUE(WaitFor(winners, 120000)) << "the attract module shows no winners picture\n"
                                          << winners.Differences(shot_) << Output();
    const std::vector<uint16_t> background = {PicturePixel565(idle, 630, 470), PicturePixel565(idle, 5, 300)};
    for (int slot : {0, 1, 3}) {
        SCOPED_TRACE(slot);
        const std::string image = ReadText(Rallyvanta() + "tourn" + std::to_string(slot) + ".img");
        ASSERT_EQ(image.size(), 8u + 640 * 480 * 2);
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(image[at])) | uint32_t(uint8_t(image[at + 1])) << 8
                | uint32_t(uint8_t(image[at + 2])) << 16 | uint32_t(uint8_t(image[at + 3])) << 24;
        };
        EXPECT_EQ(u32(0), 640u);
        EXPECT_EQ(u32(4), 480u);
        const auto pixel = [&](int x, int y) {
            const size_t at = 8 + (size_t(y) * 640 + x) * 2;
            return uint16_t(uint8_t(image[at]) | uint8_t(image[at + 1]) << 8);
        };
        EXPECT_TRUE(Near565(pixel(630, 470), background[0]));
        EXPECT_TRUE(Near565(pixel(5, 300), background[1]));
    }
    EXPECT_FALSE(testsupport::Exists(Rallyvanta() + "tourn2.img")) << "the scheduled slot's old picture stays";
}

// The network games menu's two doors: the tournament menu, and the same
// menu with its rankings list open.
TEST_F(TournamentMenuRun, TheNetworkMenuLeadsToTheTournamentsAndTheirRankings)
{
    std::ofstream(root_ + "/var/orvel/ddc/bbddc.dat") << "pack001\n";
    Expect network, netMenu, doors;
    network.Add(art_ + "main/buttons/skylbutt.pcx", 50, 45, kNetworkX, kNetworkY);
    netMenu.Add(art_ + "skylane/skylbkg.pcx", 300, 470, 300, 470);
    netMenu.Add(art_ + "skylane/skylbkg.pcx", 150, 150, 150, 150);
    doors = netMenu;
    doors.Add(art_ + "skylane/cats/ralvo.pcx", 60, 20, kTournDoorX, kDoorY - 25);
    doors.Add(art_ + "skylane/cats/rvrank.pcx", 60, 20, kRankDoorX, kDoorY - 25);
    const auto openNetworkMenu = [&] {
        ASSERT_TRUE(WaitFor(network)) << "no network games button\n" << network.Differences(shot_) << Output();
        ASSERT_TRUE(TouchUntil(kNetworkX, kNetworkY, doors)) << "no tournament doors on the network menu\n"
                                                             << doors.Differences(shot_) << Output();
    };
    Start(false);
    openNetworkMenu();
    ASSERT_TRUE(TouchUntil(kTournDoorX, kDoorY, menu_)) << "the tournament door leads nowhere\n"
                                                        << menu_.Differences(shot_) << Output();
    EXPECT_FALSE(list_.Shown(shot_)) << "the plain door opened the rankings";
    // The menu button at (18, 67) goes back to the main menu.
    ASSERT_TRUE(TouchUntil(18 + 40, 67 + 15, network)) << "no way back to the main menu\n" << Output();
    openNetworkMenu();
    ASSERT_TRUE(TouchUntil(kRankDoorX, kDoorY, list_)) << "the rankings door does not open the rankings list\n"
                                                       << list_.Differences(shot_) << Output();
    EXPECT_TRUE(korba_->Running());
}

} // namespace
