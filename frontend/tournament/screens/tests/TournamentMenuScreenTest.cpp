// The tournament menu in the running front end: korba in window mode on a
// machine with seeded tournaments under a private Xvfb. The test enters the
// menu from the main menu's side bar, opens the rankings list and a
// ranking, logs the demo player in on a tournament's game button, plays it
// and reads the booking back from the tables.
#include "TournamentScreenRun.h"

#include <fstream>

#include "NVRAMImage.h"

namespace {

using namespace tournrun;

class TournamentMenuRun : public TournamentRun {
protected:
    // Quiz Night's game (quizmax) played by the sample game's module.
    bool InstallQuizModule()
    {
        const std::string modules = root_ + "/usr/local/lib/orvel/";
        const std::string copy = "cp " + modules + "demo.so " + modules + "quizmax.so";
        return std::system(copy.c_str()) == 0;
    }
    bool ReadSettings(NVRAMImage& image)
    {
        std::ifstream in(root_ + "/var/config/nvram.dat", std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        return in.gcount() == static_cast<std::streamsize>(sizeof image);
    }
};

TEST_F(TournamentMenuRun, RankingsListLeadsToARankingWithItsLines)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY}, "tournmenu.rankings", list_, "RalvoRankingsButton"));
    ASSERT_NO_FATAL_FAILURE(Open({kListEntryX, kListEntryY}, "tournmenu.ranking", ranking_, "RankingRankingButton"));
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return LineTextIn(s, 199, 219) && LineTextIn(s, 379, 399); }, 15000))
        << "the ten ranking lines are not shown\n"
        << Output();
    EXPECT_TRUE(korba_->Running());
}

// The login screen follows the game button's touch; a key counts once the
// program says that key took the touch, so a touch lost on a loaded host
// shows as a touch not taken, not as a wrong handle typed further on.
TEST_F(TournamentMenuRun, ALoggedInPlayerPlaysAndThePlayIsBooked)
{
    ASSERT_EQ(QuizNightPlays(), "0");
    ASSERT_TRUE(InstallQuizModule());
    Start();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(machine_->Coin(0));
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    const size_t login = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(TypeOnScreen("DEMO", "1234"));
    const std::string audio = root_ + "/audio.log";
    ASSERT_TRUE(WaitScreen("tournmenu.game", login)) << "no game pop-up after the login\n" << Said();
    ASSERT_TRUE(WaitFor(game_, 10000)) << "the game pop-up stands but is not drawn\n" << game_.Differences(shot_);
    const size_t play = report_->Mark();
    ASSERT_TRUE(TapFor({kPlayX, kPlayY}, "RalvoPlayButton", 400)) << "the play button did not take the touch\n"
                                                                  << Said();
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return ReadText(audio).find("PlayPreWave players ") != std::string::npos; }, 10000))
        << "the play button took the touch without its sound\n"
        << ReadText(audio);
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
    EXPECT_TRUE(WaitScreen("tournmenu.game", play, 60000)) << "no game pop-up after the play\n" << Said();
    EXPECT_TRUE(WaitFor(game_, 10000)) << "the game pop-up stands again but is not drawn\n" << game_.Differences(shot_);
    EXPECT_TRUE(testsupport::WaitFor([&] { return QuizNightPlays() == "1"; }, 15000))
        << "the play was not booked: " << QuizNightPlays() << " plays\n"
        << Dump("tourney.dbf") << Output();
    EXPECT_TRUE(korba_->Running());
}

// Quiz Night's game has no module of its own on a laid-out machine: the
// play button takes no credit and books no play, the menu says so, and the
// error log names the module.
TEST_F(TournamentMenuRun, AGameWithoutItsModuleIsNotPlayedNorPaidFor)
{
    ASSERT_EQ(QuizNightPlays(), "0");
    Start();
    NVRAMImage before;
    ASSERT_TRUE(ReadSettings(before));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(machine_->Coin(0));
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadSettings(before) && before.Credits >= 4; }, 10000))
        << "the coins were not credited\n"
        << Said();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    const size_t login = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(TypeOnScreen("DEMO", "1234"));
    ASSERT_TRUE(WaitScreen("tournmenu.game", login)) << "no game pop-up after the login\n" << Said();
    const size_t play = report_->Mark();
    ASSERT_TRUE(TapFor({kPlayX, kPlayY}, "RalvoPlayButton", 400)) << "the play button did not take the touch\n"
                                                                  << Said();
    ASSERT_FALSE(report_->WaitFor("message OUT OF ORDER", 15000, play).empty()) << "no notice\n" << Said();
    const std::string errorLog = root_ + "/var/orvel/log";
    EXPECT_NE(ReadText(errorLog).find("/usr/local/lib/orvel/quizmax.so: missing"), std::string::npos)
        << ReadText(errorLog);
    // Still on the game pop-up, listening: a second touch is refused the
    // same way.
    const size_t again = report_->Mark();
    ASSERT_TRUE(TapFor({kPlayX, kPlayY}, "RalvoPlayButton", 400)) << "the play button took no second touch\n" << Said();
    ASSERT_FALSE(report_->WaitFor("message OUT OF ORDER", 15000, again).empty()) << "no second notice\n" << Said();
    EXPECT_EQ(testsupport::Count(ReadText(errorLog), "quizmax.so"), 1) << "said once in a run";
    EXPECT_EQ(Output().find("Rallyvanta game over"), std::string::npos) << "a game was run";
    EXPECT_EQ(QuizNightPlays(), "0") << "the play was booked";
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(after));
    const unsigned creditsBefore = before.Credits, creditsAfter = after.Credits;
    EXPECT_EQ(creditsAfter, creditsBefore) << "the play was charged";
    EXPECT_TRUE(korba_->Running());
}

// The game pop-up writes the player's rank of each group on that group's
// level button (a column from (460, 192), 167 x 43, 54 apart), under the
// group's name: the white rank reads on the button's face, and nothing of it
// runs into the 10 pixels between two buttons.
TEST_F(TournamentMenuRun, TheGamePopUpsRanksStandOnTheirLevelButtons)
{
    // The top ticker's strip (at 0, 87) beside the MENU button, read before
    // the run converts the picture: back from the login it is drawn again,
    // hiding the ticker there.
    Expect strip;
    strip.Add(art_ + "main/alphabar.pcx", 8, 8, 8, 87 + 8);
    strip.Add(art_ + "main/alphabar.pcx", 120, 12, 120, 87 + 12);
    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    const size_t login = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(TypeOnScreen("DEMO", "1234"));
    ASSERT_TRUE(WaitScreen("tournmenu.game", login)) << "no game pop-up after the login\n" << Said();
    ASSERT_TRUE(WaitFor(game_, 10000)) << "the game pop-up stands but is not drawn\n" << game_.Differences(shot_);
    const auto whiteIn = [](const Screenshot& s, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 449; x < 449 + 185; ++x) {
                const testsupport::Rgb c = s.At(x, y);
                if (c.r > 225 && c.g > 225 && c.b > 225) ++n;
            }
        return n;
    };
    // The demo player's tournament has two groups: ranks on the first two
    // buttons, below their names (rows 10 to 24 of the face).
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_,
        [&](const Screenshot& s) { return whiteIn(s, 192 + 26, 192 + 43) > 20 && whiteIn(s, 246 + 26, 246 + 43) > 20; },
        15000))
        << "no rank on the level buttons\n"
        << Output();
    EXPECT_EQ(whiteIn(shot_, 192 + 43, 246), 0) << "a rank runs below the first level button";
    EXPECT_EQ(whiteIn(shot_, 246 + 43, 300), 0) << "a rank runs below the second level button";
    EXPECT_TRUE(strip.Shown(shot_)) << "no ticker strip beside the MENU button\n" << strip.Differences(shot_);
    EXPECT_TRUE(korba_->Running());
}

// A pixel of an IMG picture (the advert editor's rendered screens: width,
// height, then 5-6-5 pixels little-endian), read straight from the file.
uint16_t ImgPixel565(const std::string& path, int x, int y)
{
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    const size_t at = 8 + 2 * (static_cast<size_t>(y) * 640 + x);
    return bytes.size() >= at + 2 ? static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8) : 0;
}
void AddImg(Expect& e, const std::string& path, int px, int py, int sx, int sy)
{
    e.screen.push_back({sx, sy});
    e.values.push_back(ImgPixel565(path, px, py));
}

// The thumbnail at `index` (0 first) as the screenshot shows it.
std::vector<uint16_t> ThumbPixels(const Screenshot& s, int index)
{
    std::vector<uint16_t> pixels;
    for (int y = kThumbY; y < kThumbY + 84; ++y)
        for (int x = kThumbX + index * kThumbPitch; x < kThumbX + index * kThumbPitch + 112; ++x)
            pixels.push_back(s.Pixel565(x, y));
    return pixels;
}

// The announcements list the machine's advert pages in the show's order:
// the two rendered screens of the advert editor, then the operator's
// pictures by number, user before nbg: user/1.pcx, nbg/1.pcx, user/2.jpg.
// Every thumbnail shows its picture, the same at every opening; a
// thumbnail's touch shows its picture over the whole screen; a touch there
// takes it away.
TEST_F(TournamentMenuRun, AnnouncementThumbnailsShowTheAdvertPicturesWhole)
{
    const std::string ads = root_ + "/var/orvel/ads/";
    const std::string rendered[2] = {ads + "vbb/vbbscrn00.img", ads + "vbb/vbbscrn01.img"};
    const int pcxThumbX = kThumbX + 2 * kThumbPitch;
    Expect thumbs;
    thumbs.Add(art_ + "ralvo/anncment/anncwin.pcx", 600, 300, 1 + 600, 120 + 300);
    // The thumbnails are the pictures shrunk about six times: points of
    // their slow gradients (nbg/1.pcx stands between the two).
    for (int n = 0; n < 2; ++n) {
        AddImg(thumbs, rendered[n], 57, 57, kThumbX + n * kThumbPitch + 10, kThumbY + 10);
        AddImg(thumbs, rendered[n], 57, 400, kThumbX + n * kThumbPitch + 10, kThumbY + 70);
        AddImg(thumbs, rendered[n], 582, 440, kThumbX + n * kThumbPitch + 102, kThumbY + 77);
    }
    thumbs.Add(ads + "user/1.pcx", 57, 57, pcxThumbX + 10, kThumbY + 10);
    thumbs.Add(ads + "user/1.pcx", 57, 400, pcxThumbX + 10, kThumbY + 70);
    thumbs.Add(ads + "user/2.jpg", 57, 57, pcxThumbX + 2 * kThumbPitch + 10, kThumbY + 10);
    thumbs.Add(ads + "user/2.jpg", 57, 400, pcxThumbX + 2 * kThumbPitch + 10, kThumbY + 70);
    Expect whole;
    whole.Add(ads + "user/1.pcx", 20, 20, 20, 20);
    whole.Add(ads + "user/1.pcx", 620, 460, 620, 460);
    whole.Add(ads + "user/1.pcx", 320, 100, 320, 100);
    Expect wholeRendered;
    for (const auto& p : std::vector<std::pair<int, int>>{{20, 20}, {620, 460}, {320, 60}, {40, 400}})
        AddImg(wholeRendered, rendered[0], p.first, p.second, p.first, p.second);

    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(
        Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", thumbs, "RalvoAnnouncementsButton"));
    const std::vector<uint16_t> first[2] = {ThumbPixels(shot_, 0), ThumbPixels(shot_, 1)};
    ASSERT_NO_FATAL_FAILURE(
        Open({kThumbX + 56, kThumbY + 42}, "tournmenu.announcement", wholeRendered, "ThumbnailButton"));
    ASSERT_NO_FATAL_FAILURE(Open({320, 240}, "tournmenu.announcements", thumbs, "BigAnnounceButton"));
    ASSERT_NO_FATAL_FAILURE(Open({pcxThumbX + 56, kThumbY + 42}, "tournmenu.announcement", whole, "ThumbnailButton"));
    ASSERT_NO_FATAL_FAILURE(Open({320, 240}, "tournmenu.announcements", thumbs, "BigAnnounceButton"));

    // Closed and opened again, the page is made anew: the same pictures.
    ASSERT_TRUE(TapFor({1 + 590 + 25, 120 + 10 + 25}, "CloseDialogButton")) << Said();
    ASSERT_NO_FATAL_FAILURE(
        Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", thumbs, "RalvoAnnouncementsButton"));
    for (int n = 0; n < 2; ++n) EXPECT_TRUE(ThumbPixels(shot_, n) == first[n]) << "thumbnail " << n + 1 << " changed";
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
    const size_t started = report_->Mark();
    ASSERT_TRUE(WaitScreen("idle", started, 120000)) << "no attract module\n" << Said();
    ASSERT_TRUE(WaitFor(winners, 10000)) << "the attract module shows no winners picture\n"
                                         << winners.Differences(shot_) << Said();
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
// menu with its rankings list open. On a loaded host the door's touch may
// come while the network menu is still being built, so the list's delayed
// placement may come before the tournament menu's screen change.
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
        ASSERT_TRUE(WaitFor(network, 10000)) << "the main menu stands without the network games button\n"
                                             << network.Differences(shot_) << Said();
        ASSERT_NO_FATAL_FAILURE(Open({kNetworkX, kNetworkY}, "netmenu", doors, "SkylButton"));
    };
    Start(false);
    ASSERT_NO_FATAL_FAILURE(openNetworkMenu());
    const size_t door = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(Open({kTournDoorX, kDoorY}, "tournmenu", menu_, "RALVOButton"));
    EXPECT_FALSE(list_.Shown(shot_)) << "the plain door opened the rankings";
    // The menu button at (18, 67) goes back to the main menu; the main menu
    // standing again shows the program went on past the tournament menu, so
    // a rankings list the plain door opened would have stood by then.
    ASSERT_NO_FATAL_FAILURE(Open({18 + 40, 67 + 15}, "mainmenu", network, "BackToMenuButton"));
    EXPECT_EQ(report_->Find("screen tournmenu.rankings stands", door), "") << "the plain door opened the rankings";
    ASSERT_NO_FATAL_FAILURE(openNetworkMenu());
    ASSERT_NO_FATAL_FAILURE(Open({kRankDoorX, kDoorY}, "tournmenu.rankings", list_, "RALVORankingButton"));
    EXPECT_TRUE(korba_->Running());
}

// With a content pack active and tournaments on, each side bar keeps a
// tournament door beside the network games buttons: on the right bar under
// the network button (at (13, 111) of the bar out at 532, 138), on the left
// as the lower member of the upper network button (at (4, 95) of that
// button, itself at (9, 15) of the bar out at 0, 138; its part left of the
// main panel takes the touch). Both lead to the tournament menu.
TEST_F(TournamentMenuRun, WithAContentPackBothSideBarsLeadToTheTournaments)
{
    std::ofstream(root_ + "/var/orvel/ddc/bbddc.dat") << "pack001\n";
    const Point right = {532 + 13 + 48, 138 + 111 + 40}, left = {9 + 4 + 30, 138 + 15 + 95 + 40};
    Expect doors;
    doors.Add(art_ + "main/buttons/skylbutt.pcx", 50, 45, kNetworkX, kNetworkY);
    doors.Add(art_ + "main/buttons/ralvosmal.pcx", 48, 40, right.x, right.y);
    doors.Add(art_ + "main/buttons/ralvosmal.pcx", 30, 40, left.x, left.y);
    Start(false);
    for (const Point p : {right, left}) {
        ASSERT_TRUE(WaitFor(doors, 10000)) << "the main menu stands without its tournament doors\n"
                                           << doors.Differences(shot_) << Said();
        ASSERT_NO_FATAL_FAILURE(Open(p, "tournmenu", menu_, "RALVOButton"));
        ASSERT_NO_FATAL_FAILURE(Open({18 + 40, 67 + 15}, "mainmenu", doors, "BackToMenuButton"));
    }
    EXPECT_TRUE(korba_->Running());
}

} // namespace
