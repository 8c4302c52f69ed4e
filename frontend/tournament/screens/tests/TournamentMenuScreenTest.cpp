// The tournament menu in the running front end: korba in window mode on a
// machine with seeded tournaments under a private Xvfb. The test enters the
// menu from the main menu's side bar, opens the rankings list and a
// ranking, logs the demo player in on a tournament's game button, plays it
// and reads the booking back from the tables.
#include "TournamentScreenRun.h"

#include <cstring>
#include <fstream>

#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "PaintedTexts.h"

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
    // From the tournament menu: the login, the demo player's handle and PIN,
    // and the game pop-up standing and drawn.
    void LogInToTheGamePopUp()
    {
        ASSERT_NO_FATAL_FAILURE(OpenLogin());
        const size_t login = report_->Mark();
        ASSERT_NO_FATAL_FAILURE(TypeOnScreen("DEMO", "1234"));
        ASSERT_TRUE(WaitScreen("tournmenu.game", login)) << "no game pop-up after the login\n" << Said();
        ASSERT_TRUE(WaitFor(game_, 10000)) << "the game pop-up stands but is not drawn\n" << game_.Differences(shot_);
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
    ASSERT_NO_FATAL_FAILURE(LogInToTheGamePopUp());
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

// The white letters of a caption on its button (box x, y, w x h on the
// screen; the rim's own highlights, 2 pixels, left out) as one box.
InkLine Caption(const Screenshot& s, int x, int y, int w, int h)
{
    const auto white = [](const testsupport::Rgb& c) { return c.r > 225 && c.g > 225 && c.b > 225; };
    const std::vector<InkLine> lines = InkLines(s, x + 2, y + 2, x + w - 2, y + h - 2, white);
    if (lines.empty()) return {0, -1, 0, -1};
    InkLine box = lines.front();
    for (const InkLine& l : lines) {
        box.bottom = l.bottom;
        box.left = std::min(box.left, l.left);
        box.right = std::max(box.right, l.right);
    }
    return {box.top - y, box.bottom - y, box.left - x, box.right - x};
}

// A row of buttons w x h at (x, y + pitch * k): each caption is there and
// keeps clear of its rims (`margin` pixels at the sides, 4 above and
// below), and all are as tall, one size.
std::string RowFaults(
    const Screenshot& s, const char* row, int x, int y, int pitch, int count, int w, int h, int margin)
{
    std::string faults;
    int height = -1;
    for (int k = 0; k < count; ++k) {
        const InkLine c = Caption(s, x, y + pitch * k, w, h);
        const std::string at = std::string(row) + " " + std::to_string(k + 1) + ": caption from "
            + std::to_string(c.left) + "," + std::to_string(c.top) + " to " + std::to_string(c.right) + ","
            + std::to_string(c.bottom);
        if (c.bottom < c.top) {
            faults += at + ", none\n";
            continue;
        }
        if (c.left < margin || c.right > w - 1 - margin || c.top < 4 || c.bottom > h - 1 - 4)
            faults += at + ", on its rims\n";
        const int tall = c.bottom - c.top + 1;
        if (height >= 0 && std::abs(tall - height) > 1) faults += at + ", of another size\n";
        if (height < 0) height = tall;
    }
    return faults;
}

// Captions keep clear of their buttons' rims at one size a row, the help
// keeps its lines as written, and in the game pop-up no text stands on
// another or on the window's frame.
TEST_F(TournamentMenuRun, CaptionsKeepTheirMarginsAndNoTextTouchesAnother)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    // The side buttons, 165 x 48 from (452, 140), 58 apart.
    EXPECT_EQ(RowFaults(shot_, "side button", 452, 140, 58, 3, 165, 48, 8), "");
    // The help of the menu: a title and four lines, each as the file has
    // it, from (40, 162) in the window at (3, 110).
    const size_t help = report_->Mark();
    ASSERT_TRUE(TapFor({580, 83}, "RalvoInfoButton")) << Said();
    ASSERT_TRUE(WaitScreen("tournmenu.help", help)) << Said();
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return InkLines(s, 40, 162, 600, 410).size() == 5; }, 10000))
        << "the help's lines are broken again: " << InkLines(shot_, 40, 162, 600, 410).size() << " lines\n"
        << Said();
    ASSERT_TRUE(TapFor({580, 83}, "")) << Said();

    // The rules titles, 220 x 38 from (7, 220), 48 apart.
    Expect rules;
    rules.Add(art_ + "ralvo/rules/ruleswin.pcx", 10, 350, 1 + 10, 120 + 350);
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY + 2 * 58}, "tournmenu.rules", rules, "RalvoRulesButton"));
    EXPECT_EQ(RowFaults(shot_, "rules title", 7, 220, 48, 3, 220, 38, 8), "");
    ASSERT_TRUE(TapFor({1 + 590 + 20, 120 + 5 + 20}, "BackToRalvoMenuButton")) << Said();

    // The game pop-up of the logged-in demo player: the tournament score
    // (yellow) stands apart from its title (pale yellow) under the scores,
    // from (233, 356); the prize (yellow) between the level buttons and
    // RANKINGS in their column from x 460, not on the window's bottom frame.
    ASSERT_NO_FATAL_FAILURE(LogInToTheGamePopUp());
    const auto yellow = [](const testsupport::Rgb& c) { return c.r > 180 && c.g > 180 && c.b < 140; };
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !InkLines(s, 460, 342, 620, 420, yellow).empty(); }, 10000))
        << "no prize in the level buttons' column\n"
        << Said();
    const std::vector<InkLine> score = InkLines(shot_, 233, 356, 453, 418, yellow);
    ASSERT_EQ(score.size(), 2u) << "the tournament score and its title are not two lines apart";
    EXPECT_GE(score[1].top - score[0].bottom, 4) << "the tournament score touches its title";
    EXPECT_TRUE(InkLines(shot_, 0, 455, 640, 480, yellow).empty()) << "a text on the window's bottom frame";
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

// The error log's lines that call a picture missing: every picture of a
// laid-out machine is there, so each is a false alarm.
std::string MissingPictureLines(const std::string& log)
{
    std::string found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find("missing (nor is there a picture") != std::string::npos) found += line + "\n";
        start = end + 1;
    }
    return found;
}

// A fresh machine names no picture missing that is there: not while its
// first start calibrates, not when the operator setup is the first thing a
// later start shows, whatever picture folder is current when the tournament
// screens are first made; the tournament menu and its announcements are
// then opened, so every one of their pictures has been loaded.
TEST_F(TournamentMenuRun, AFreshMachineNamesNoPictureMissingThatIsThere)
{
    const std::string errorLog = root_ + "/var/orvel/log";
    // Read before the run: loading a picture converts its file.
    Expect window;
    window.Add(art_ + "ralvo/anncment/anncwin.pcx", 600, 300, 1 + 600, 120 + 300);
    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(
        Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", window, "RalvoAnnouncementsButton"));
    EXPECT_EQ(MissingPictureLines(ReadText(errorLog)), "") << "the first start";
    ASSERT_TRUE(Key("Escape"));
    ASSERT_NE(korba_->Wait(20000), -1) << Said();
    std::remove(errorLog.c_str());

    // The setup input held as the program starts: the operator setup comes
    // before the main menu, then the player menus once it is left.
    const std::string cab = std::string(KORBA_SOURCE_DIR) + "/tools/cabctl -r '" + root_ + "' ";
    const size_t mark = report_->Mark();
    korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"},
        {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log", report_->Env(),
            "ASAN_OPTIONS=detect_leaks=0"},
        root_ + "/output.txt"));
    ASSERT_TRUE(korba_->Started());
    ASSERT_EQ(std::system((cab + "setup 1 >/dev/null").c_str()), 0);
    ASSERT_TRUE(WaitScreen("main", mark, 60000)) << "no operator setup\n" << Said();
    ASSERT_EQ(std::system((cab + "setup 0 >/dev/null").c_str()), 0);
    const size_t setup = report_->Mark();
    ASSERT_TRUE(TapFor({580, 447})) << Said();
    ASSERT_TRUE(WaitScreen("utility.messagebox.yesno", setup)) << Said();
    ASSERT_TRUE(TapFor({240, 285})) << Said();
    ASSERT_TRUE(WaitScreen("mainmenu", setup)) << "the player menus did not come back\n" << Said();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(
        Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", window, "RalvoAnnouncementsButton"));
    EXPECT_EQ(MissingPictureLines(ReadText(errorLog)), "") << "a start into the operator setup";
    EXPECT_TRUE(korba_->Running());
}

// An advert picture that is garbage gives its thumbnail nothing to show: the
// operator reads which file it is, once, however often the announcements
// open, on standard error and in the error log.
TEST_F(TournamentMenuRun, AGarbageAdvertPictureIsNamedOnce)
{
    const std::string picture = "/var/orvel/ads/user/3.pcx";
    ASSERT_TRUE(testsupport::WriteText(root_ + picture, std::string(3000, '\x5a') + "not a picture"));
    const std::string errorLog = root_ + "/var/orvel/log";
    const std::string line = picture + ": not a picture that can be read; the machine";
    Expect window;
    window.Add(art_ + "ralvo/anncment/anncwin.pcx", 600, 300, 1 + 600, 120 + 300);
    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    for (int opening = 0; opening < 2; ++opening) {
        ASSERT_NO_FATAL_FAILURE(
            Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", window, "RalvoAnnouncementsButton"));
        ASSERT_TRUE(testsupport::WaitFor([&] { return ReadText(errorLog).find(line) != std::string::npos; }, 10000))
            << ReadText(errorLog);
        ASSERT_TRUE(TapFor({1 + 590 + 25, 120 + 10 + 25}, "CloseDialogButton")) << Said();
    }
    EXPECT_EQ(testsupport::Count(ReadText(errorLog), picture), 1) << ReadText(errorLog);
    EXPECT_EQ(testsupport::Count(Output(), line), 1) << Output();
    EXPECT_TRUE(korba_->Running());
}

// The rules window: each title shows the lines of its own file, and the
// scroll hot spots move them to the file's last line and back, the thumb
// following from the top of its track (y 207) to its bottom (y 417). The
// files are lines of Ms, so a shown line's width tells which it is; the
// text stands in 13 lines from (250, 201).
TEST_F(TournamentMenuRun, EachRulesTitleShowsItsOwnTextToItsLastLine)
{
    const std::string folder = art_ + "ralvo/";
    ASSERT_TRUE(testsupport::WriteText(folder + "genrules.txt", MLines(21, true)));
    ASSERT_TRUE(testsupport::WriteText(folder + "localrules.txt", MLines(17, false)));
    ASSERT_TRUE(testsupport::WriteText(folder + "48hour.txt", MLines(5, true)));
    const std::string thumb = folder + "rank2/position.pcx";
    Expect rules, top, bottom;
    rules.Add(folder + "rules/ruleswin.pcx", 10, 350, 1 + 10, 120 + 350);
    top.Add(thumb, 4, 4, 597 + 4, 207 + 4);
    bottom.Add(thumb, 4, 4, 597 + 4, 417 + 4);
    const Point down = {1 + 590 + 25, 120 + 310 + 25}, up = {1 + 590 + 25, 120 + 38 + 25};
    // The 13 shown lines as counts of Ms, from the widths of one M and of
    // thirteen that the general rules show first.
    int one = 0, thirteen = 0;
    auto shown = [&](const Screenshot& s) {
        std::vector<int> ms;
        for (const InkLine& l : InkLines(s, 250, 201, 586, 201 + 13 * 18)) ms.push_back(Ms(l, one, thirteen, 13));
        return ms;
    };
    // Touched at p until the screen shows the lines `want` and the pictures `drawn`.
    auto until = [&](Point p, const std::string& by, const std::vector<int>& want, const Expect& drawn) {
        return TouchUntil(p, by, [&](const Screenshot& s) { return shown(s) == want && drawn.Shown(s); });
    };
    // What a title's touch shows, without a touch more.
    auto view = [&](const std::vector<int>& want) {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return shown(s) == want && top.Shown(s); }, 15000);
    };
    auto said = [&] {
        std::string text = "shown:";
        for (int n : shown(shot_)) text += " " + std::to_string(n);
        return text + "\n" + Said();
    };

    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY + 2 * 58}, "tournmenu.rules", rules, "RalvoRulesButton"));
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [](const Screenshot& s) { return InkLines(s, 250, 201, 586, 201 + 13 * 18).size() == 13; }, 10000))
        << "the general rules do not fill the 13 lines\n"
        << Said();
    const std::vector<InkLine> first = InkLines(shot_, 250, 201, 586, 201 + 13 * 18);
    one = first.front().Width(), thirteen = first.back().Width();
    ASSERT_GT(thirteen, one + 12) << "the general rules' lines do not grow";
    EXPECT_EQ(shown(shot_), Counts(1, 13));
    EXPECT_TRUE(top.Shown(shot_)) << top.Differences(shot_);

    // The general rules to their 21st line and back to their first.
    EXPECT_TRUE(until(down, "ScrollDownButton", Counts(9, 21), bottom)) << said();
    EXPECT_TRUE(until(up, "ScrollUpButton", Counts(1, 13), top)) << said();

    // The titles in their column from (6, 100) of the window, 48 apart.
    auto title = [](int n) { return Point{1 + 6 + 110, 120 + 100 + 48 * n + 19}; };
    ASSERT_TRUE(TapFor(title(1), "RalvoRulesDialogButton")) << Said();
    EXPECT_TRUE(view(Counts(17, 5))) << "the local rules are not shown\n" << said();
    EXPECT_TRUE(until(down, "ScrollDownButton", Counts(13, 1), bottom)) << said();
    // Five lines do not scroll.
    ASSERT_TRUE(TapFor(title(2), "RalvoRulesDialogButton")) << Said();
    EXPECT_TRUE(view(Counts(1, 5))) << "the 48-hour rule is not shown\n" << said();
    ASSERT_TRUE(TapFor(down, "ScrollDownButton", 400)) << Said();
    EXPECT_TRUE(view(Counts(1, 5))) << "five lines scrolled\n" << said();
    ASSERT_TRUE(TapFor(title(0), "RalvoRulesDialogButton")) << Said();
    EXPECT_TRUE(view(Counts(1, 13))) << "the general rules are not shown again\n" << said();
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

namespace {

// A player picks another language by the flag on the main menu: the
// tournament screens, made once soon after the start, read it too.
struct FlagCase {
    const char* name;
    uint32_t started;   // the machine's language at the start
    uint32_t picked;    // the flag touched
    const char* folder; // the picked language's name in the report
};
constexpr uint32_t kEnglishBit = 1u, kGermanBit = 1u << 1, kFrenchBit = 1u << 3;
// The side buttons' words (the rankings list's and the announcements'
// titles, the game pop-up's RANKINGS) in each language, as the machine's
// phrase table gives them.
struct SideWords {
    uint32_t language;
    const char* rankings;
    const char* announcements;
    const char* rules;
};
const SideWords kSideWords[] = {{kEnglishBit, "RANKINGS", "ANNOUNCEMENTS", "RULES"},
    {kGermanBit, "RANGLISTE", "MITTEILUNGEN", "REGELN"}, {kFrenchBit, "CLASSEMENT", "ANNONCES", "REGLES"}};
const SideWords& WordsOf(uint32_t language)
{
    for (const SideWords& w : kSideWords)
        if (w.language == language) return w;
    return kSideWords[0];
}
// The registration's month picker in each language: the phrase table's
// months, in capitals as the picker shows them.
struct MonthWords {
    uint32_t language;
    const char* months[12];
};
const MonthWords kMonthWords[]
    = {{kEnglishBit, {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"}},
        {kGermanBit, {"JAN", "FEB", "MRZ", "APR", "MAI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"}},
        {kFrenchBit, {"JAN", "FEV", "MAR", "AVR", "MAI", "JUIN", "JUIL", "AOU", "SEP", "OCT", "NOV", "DEC"}}};
const MonthWords& MonthsOf(uint32_t language)
{
    for (const MonthWords& w : kMonthWords)
        if (w.language == language) return w;
    return kMonthWords[0];
}
// Whether a `text shown` line of `said` reads `word` (plain or bold).
bool ReadsWord(const std::string& said, const std::string& word)
{
    return said.find("text shown \"" + word + "\"") != std::string::npos
        || said.find("text shown \"<b>" + word + "</b>\"") != std::string::npos;
}
// The language dialog's flags, English, German and French, stand in a row
// from (212, 185), 66 apart.
const uint32_t kFlagOrder[3] = {kEnglishBit, kGermanBit, kFrenchBit};
class FlagLanguageRun : public TournamentMenuRun, public ::testing::WithParamInterface<FlagCase> {
protected:
    // The settings as the machine is set up: the three languages offered by
    // flags, `language` current.
    bool SetLanguages(uint32_t language)
    {
        NVRAMImage image;
        if (!ReadSettings(image)) return false;
        image.Options[OptPlrSelLanguage] = 1;
        image.Options[OptLangFlags] = 1;
        const uint32_t offered[8] = {kEnglishBit, kGermanBit, kFrenchBit, 0, 0, 0, 0, 0};
        std::memcpy(image.PlrSelLanguages, offered, sizeof offered);
        image.CurrentLanguage = language;
        FILE* f = std::fopen((root_ + "/var/config/nvram.dat").c_str(), "r+b");
        if (!f) return false;
        const bool ok = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
        NVUpdtChecksum(f);
        return std::fclose(f) == 0 && ok;
    }
    // Through the first start to the main menu, then again in the language
    // of the case's start, the program's text check on.
    void StartIn(uint32_t language)
    {
        Start();
        if (HasFatalFailure()) return;
        korba_->Stop();
        ASSERT_TRUE(SetLanguages(language));
        const size_t mark = report_->Mark();
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            report_->Env(), "ASAN_OPTIONS=detect_leaks=0", "KORBA_TEXT_OVERLAPS=1"};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(WaitScreen("mainmenu", mark, 60000)) << "no main menu\n" << Said();
        ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "no tournament button\n" << mainMenu_.Differences(shot_) << Said();
    }
    // A screen or pop-up opened, then looked at by the program's text check:
    // what it reported of it since `from`.
    std::string Checked(size_t from)
    {
        const bool checked = testsupport::WaitFor(
            [&] {
                for (size_t i = from; i < report_->Lines().size(); ++i)
                    if (report_->Lines()[i].find("text checked ") != std::string::npos
                        && report_->Lines()[i].find("text checked 0 ") == std::string::npos)
                        return true;
                return false;
            },
            20000);
        if (!checked) return "never checked";
        // The check looks again while the screen stands; give it that look.
        const size_t seen = report_->Mark();
        report_->WaitFor("text checked ", 3000, seen);
        std::string said;
        const auto lines = report_->Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find("text untranslated") != std::string::npos) said += lines[i] + "\n";
        return said;
    }
    // The game pop-up of the demo player's tournament: logged in, or still
    // remembered from a login a moment ago.
    void ShowGame()
    {
        const size_t from = report_->Mark();
        ASSERT_TRUE(TapFor({kGameX, kGameY}, "RalvoGameButton")) << Said();
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                return !report_->Find("screen tournlogin.handle stands", from).empty()
                    || !report_->Find("screen tournmenu.game stands", from).empty();
            },
            30000))
            << "neither the login nor the game pop-up\n"
            << Said();
        if (report_->Find("screen tournmenu.game stands", from).empty()) {
            // The handle on an attached keyboard: the on-screen letters
            // stand in the order of the language's alphabet.
            ASSERT_TRUE(Key("type DEMO")) << Said();
            ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, HandleShown, 10000)) << "no handle typed\n" << Said();
            ASSERT_TRUE(Key("Return")) << Said();
            ASSERT_TRUE(WaitScreen("tournlogin.pin", from)) << "no PIN keypad\n" << Said();
            for (char k : std::string("1234\r"))
                ASSERT_TRUE(TapFor(PadKey(k, true), KeyName(k))) << k << "\n" << Said();
            ASSERT_TRUE(WaitScreen("tournmenu.game", from)) << "no game pop-up after the login\n" << Said();
        }
        ASSERT_TRUE(WaitFor(game_, 10000)) << "the game pop-up is not drawn\n" << Said();
    }
};

TEST_P(FlagLanguageRun, TheTournamentScreensReadTheLanguagePickedByTheFlag)
{
    const FlagCase c = GetParam();
    // Read before the run: loading a picture converts its file.
    Expect announcements;
    announcements.Add(art_ + "ralvo/anncment/anncwin.pcx", 600, 300, 1 + 600, 120 + 300);
    {
        // The registration asks the first name, the gender and the birthday:
        // a new player reaches the month picker in three pages.
        setenv("KORBA_ROOT", root_.c_str(), 1);
        NT_SysSetup setup;
        const uint8_t flags[11] = {0, 2, 0, 1, 2, 2, 2, 2, 1, 2, 2};
        for (unsigned char i = 0; i < 11; ++i) setup.SetSkipable(static_cast<unsigned char>(i + 2), flags[i]);
        setup.Write();
    }
    StartIn(c.started);
    if (HasFatalFailure()) return;
    // The screens made in the start's language (the login's month picker
    // with them), and the demo player logged in.
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY}, "tournmenu.rankings", list_, "RalvoRankingsButton"));
    ASSERT_TRUE(TapFor({1 + 590 + 25, 120 + 10 + 25})) << "the rankings list stays\n" << Said();
    ASSERT_TRUE(WaitFor(menu_, 10000)) << Said();
    ASSERT_NO_FATAL_FAILURE(ShowGame());
    ASSERT_TRUE(TapFor({10 + 100, 112 + 315 + 22})) << "CHANGE GAME not taken\n" << Said();
    ASSERT_TRUE(WaitFor(menu_, 10000)) << Said();
    ASSERT_NO_FATAL_FAILURE(Open({18 + 40, 67 + 15}, "mainmenu", mainMenu_, "BackToMenuButton"));

    // The flag.
    int flag = 0;
    while (kFlagOrder[flag] != c.picked) ++flag;
    // Once the dialog stands its flag takes the first press: a press the
    // program read and dropped fails TapFor.
    const size_t dialog = report_->Mark();
    ASSERT_TRUE(TapFor({535 + 40, 65 + 15}, "SelLanguageButton")) << Said();
    ASSERT_TRUE(WaitScreen("mainmenu.language", dialog)) << "no language dialog\n" << Said();
    const size_t tap = report_->Mark();
    ASSERT_TRUE(TapFor({212 + 66 * flag + 23, 185 + 15}, "LanguageButton", 150)) << "the flag was not taken\n"
                                                                                 << Said();
    // A flag that takes the press and sets no language fails here, not on
    // the screens after it.
    ASSERT_NE(report_->WaitFor("language " + std::string(c.folder) + " set", 30000, tap), "")
        << c.name << ": the flag took the press but set no language\n"
        << Said();
    ASSERT_TRUE(WaitFor(mainMenu_, 10000)) << "no main menu after the flag\n" << Said();

    // The same screens again, in the language picked: the words the
    // program says it showed, and none of the start's.
    const SideWords& was = WordsOf(c.started);
    const SideWords& now = WordsOf(c.picked);
    const size_t from = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    const std::string menuSaid = Checked(from);
    const size_t listFrom = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(Open({kRankingsX, kRankingsY}, "tournmenu.rankings", list_, "RalvoRankingsButton"));
    const std::string listSaid = Checked(listFrom);
    ASSERT_TRUE(TapFor({1 + 590 + 25, 120 + 10 + 25})) << "the rankings list stays\n" << Said();
    ASSERT_TRUE(WaitFor(menu_, 10000)) << Said();
    const size_t announceFrom = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(
        Open({kAnnouncementsX, kAnnouncementsY}, "tournmenu.announcements", announcements, "RalvoAnnouncementsButton"));
    const std::string announceSaid = Checked(announceFrom);
    ASSERT_TRUE(TapFor({1 + 590 + 25, 120 + 10 + 25})) << "the announcements stay\n" << Said();
    ASSERT_TRUE(WaitFor(menu_, 10000)) << Said();

    // The game pop-up of the demo player's tournament.
    const size_t login = report_->Mark();
    ASSERT_NO_FATAL_FAILURE(ShowGame());
    const std::string gameSaid = Checked(login);

    EXPECT_EQ(menuSaid, "") << c.name << ": the tournament menu reads the start's language";
    EXPECT_EQ(listSaid, "") << c.name << ": the rankings list reads the start's language";
    EXPECT_EQ(announceSaid, "") << c.name << ": the announcements read the start's language";
    EXPECT_EQ(gameSaid, "") << c.name << ": the game pop-up reads the start's language";
    struct Read {
        const char* where;
        size_t from, to;
        const char* word;
        const char* old;
    };
    const size_t end = report_->Mark();
    const Read reads[] = {{"the side button RANKINGS", from, listFrom, now.rankings, was.rankings},
        {"the side button ANNOUNCEMENTS", from, listFrom, now.announcements, was.announcements},
        {"the side button RULES", from, listFrom, now.rules, was.rules},
        {"the rankings list's title", listFrom, announceFrom, now.rankings, was.rankings},
        {"the announcements' title", announceFrom, login, now.announcements, was.announcements},
        {"the game pop-up's RANKINGS", login, end, now.rankings, was.rankings}};
    const auto lines = report_->Lines();
    for (const Read& r : reads) {
        std::string said;
        for (size_t i = r.from; i < r.to && i < lines.size(); ++i)
            if (lines[i].find("text shown ") != std::string::npos) said += lines[i] + "\n";
        const std::string quoted = "\"" + std::string(r.word) + "\"", bold = "\"<b>" + std::string(r.word) + "</b>\"";
        const std::string oldQuoted = "\"" + std::string(r.old) + "\"",
                          oldBold = "\"<b>" + std::string(r.old) + "</b>\"";
        EXPECT_TRUE(said.find(quoted) != std::string::npos || said.find(bold) != std::string::npos)
            << c.name << ": " << r.where << " does not read " << r.word << "; the texts shown:\n"
            << said;
        EXPECT_TRUE(said.find(oldQuoted) == std::string::npos && said.find(oldBold) == std::string::npos)
            << c.name << ": " << r.where << " still reads " << r.old << "; the texts shown:\n"
            << said;
    }

    // The registration's month picker, labelled when the login screen was
    // made in the start's language: a new player meets it in the language
    // picked. Each month that reads otherwise there must show, none of the
    // start's.
    ASSERT_TRUE(TapFor({10 + 100, 112 + 315 + 22})) << "CHANGE GAME not taken\n" << Said();
    ASSERT_TRUE(WaitFor(menu_, 10000)) << Said();
    ASSERT_NO_FATAL_FAILURE(OpenLogin());
    size_t page = report_->Mark();
    ASSERT_TRUE(TapFor({5 + 72, 108 + 24}, "RalvoNewPlayerButton")) << "NEW PLAYER\n" << Said();
    ASSERT_TRUE(WaitScreen("tournlogin.firstname", page)) << "no first name page\n" << Said();
    page = report_->Mark();
    ASSERT_TRUE(Key("type ann") && Key("Return"));
    ASSERT_TRUE(WaitScreen("tournlogin.gender", page)) << "no gender page\n" << Said();
    page = report_->Mark();
    ASSERT_TRUE(TapFor({140 + 80, 220 + 60}, "GenderButton")) << Said();
    ASSERT_TRUE(WaitScreen("tournlogin.year", page)) << "no year page\n" << Said();
    const size_t months = report_->Mark();
    ASSERT_TRUE(Key("type 1990") && Key("Return"));
    ASSERT_TRUE(WaitScreen("tournlogin.month", months)) << "no month picker\n" << Said();
    const MonthWords& wasMonths = MonthsOf(c.started);
    const MonthWords& nowMonths = MonthsOf(c.picked);
    auto shownSince = [&](size_t at) {
        std::string said;
        const auto all = report_->Lines();
        for (size_t i = at; i < all.size(); ++i)
            if (all[i].find("text shown ") != std::string::npos) said += all[i] + "\n";
        return said;
    };
    // The picker's twelve buttons come to rest together: the check's pass
    // that read JAN (the same in every language) has read them all once it
    // ends.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            const size_t jan = std::min(
                report_->IndexOf("text shown \"<b>JAN</b>\"", months), report_->IndexOf("text shown \"JAN\"", months));
            return jan < report_->Mark() && !report_->Find("text checked ", jan).empty();
        },
        20000))
        << "the month picker's texts were never read\n"
        << Said();
    const std::string monthsSaid = shownSince(months);
    for (int m = 0; m < 12; ++m) {
        if (std::strcmp(nowMonths.months[m], wasMonths.months[m]) == 0) continue;
        EXPECT_TRUE(ReadsWord(monthsSaid, nowMonths.months[m]))
            << c.name << ": the month picker does not read " << nowMonths.months[m] << "; the texts shown:\n"
            << monthsSaid;
        EXPECT_FALSE(ReadsWord(monthsSaid, wasMonths.months[m]))
            << c.name << ": the month picker still reads " << wasMonths.months[m] << "; the texts shown:\n"
            << monthsSaid;
    }
    EXPECT_TRUE(korba_->Running());
}

INSTANTIATE_TEST_SUITE_P(Flag, FlagLanguageRun,
    ::testing::Values(FlagCase{"EnglishToGerman", kEnglishBit, kGermanBit, "german"},
        FlagCase{"EnglishToFrench", kEnglishBit, kFrenchBit, "french"},
        FlagCase{"GermanToEnglish", kGermanBit, kEnglishBit, "english-usa"}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// The winners pictures the attract module shows, in each language: the
// program's text check sees every text drawn into them (the places the
// menu writes beside each picture), and none is spoiled: no letters that
// touch ("STARTED:", "7:00am", "ENDET:", "MIS A JOUR:" ran together),
// nothing over it, nothing on a ground of its own colour. The pictures are
// kept as PPM files in shots/ of the build folder.
class WinnersLanguageRun : public FlagLanguageRun {
protected:
    // A winners picture (an IMG: width, height, 5-6-5 pixels) as a PPM.
    static bool KeepAsPpm(const std::string& img, const std::string& ppm)
    {
        const std::vector<uint8_t> b = testsupport::ReadBytes(img);
        if (b.size() != 8u + 640 * 480 * 2) return false;
        std::ofstream out(ppm, std::ios::binary);
        out << "P6 640 480 255\n";
        for (size_t i = 8; i + 1 < b.size(); i += 2) {
            const unsigned p = unsigned(b[i]) | unsigned(b[i + 1]) << 8;
            const char rgb[3]
                = {char((p >> 11) * 255 / 31), char(((p >> 5) & 63) * 255 / 63), char((p & 31) * 255 / 31)};
            out.write(rgb, 3);
        }
        return bool(out);
    }
};

TEST_P(WinnersLanguageRun, TheWinnersPicturesTextsAreSeenAndNoneIsSpoiled)
{
    const FlagCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIn(c.started));
    const size_t started = report_->Mark();
    ASSERT_TRUE(WaitScreen("idle", started, 120000)) << "no attract module\n" << Said();
    const size_t idle = report_->IndexOf("screen idle stands", started);
    // The check weighs the texts of the picture on show, then says so.
    ASSERT_FALSE(report_->WaitFor("text weighed painted into " + Rallyvanta() + "tourn", 20000, idle).empty())
        << "the text check saw no text on the winners picture\n"
        << Said();
    const std::string shots = std::string(KORBA_BINARY_DIR) + "/shots/";
    std::system(("mkdir -p '" + shots + "'").c_str());
    int pictures = 0;
    for (int slot = 0; slot < 4; ++slot) {
        const std::string base = Rallyvanta() + "tourn" + std::to_string(slot);
        if (!testsupport::Exists(base + ".img")) continue;
        ++pictures;
        EXPECT_TRUE(KeepAsPpm(base + ".img", shots + "winners-" + c.name + "-tourn" + std::to_string(slot) + ".ppm"));
    }
    EXPECT_GT(pictures, 0);
    // The first picture is on show: each of its texts is looked at.
    std::string first;
    for (int slot = 0; slot < 4 && first.empty(); ++slot)
        if (testsupport::Exists(Rallyvanta() + "tourn" + std::to_string(slot) + ".img"))
            first = Rallyvanta() + "tourn" + std::to_string(slot) + ".texts";
    EXPECT_GE(ParsePaintedTexts(ReadText(first)).size(), 5u) << "the name, two labels and two times at least";
    std::string spoiled;
    const auto lines = report_->Lines();
    for (size_t i = started; i < lines.size(); ++i)
        if (lines[i].find("text overlap") != std::string::npos
            || lines[i].find("text on a background") != std::string::npos)
            spoiled += lines[i] + "\n";
    EXPECT_EQ(spoiled, "");
    EXPECT_TRUE(korba_->Running());
}

INSTANTIATE_TEST_SUITE_P(Winners, WinnersLanguageRun,
    ::testing::Values(FlagCase{"English", kEnglishBit, kEnglishBit, "english-usa"},
        FlagCase{"German", kGermanBit, kGermanBit, "german"}, FlagCase{"French", kFrenchBit, kFrenchBit, "french"}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The game pop-up's level buttons (a column from (460, 192), 167 x 43, 54
// apart) name their group in white on their face, rows 10 to 24, and take a
// touch, with or without the help opened and closed over the pop-up before.
int GroupNameInk(const Screenshot& s, int level)
{
    int n = 0;
    for (int y = 192 + 54 * level + 10; y < 192 + 54 * level + 25; ++y)
        for (int x = 460 + 8; x < 460 + 8 + 146; ++x) {
            const testsupport::Rgb c = s.At(x, y);
            if (c.r > 225 && c.g > 225 && c.b > 225) ++n;
        }
    return n;
}

TEST_F(TournamentMenuRun, TheGamePopUpsLevelButtonsStandAndTakeTouchesAfterItsHelp)
{
    struct Case {
        bool help; // the help opened and closed over the pop-up first
        int level; // the level button touched
    };
    const Case cases[] = {{false, 1}, {false, 0}, {true, 1}, {true, 0}, {true, 1}};
    Expect help;
    help.Add(art_ + "skylane/helpwndw.pcx", 5, 290, 3 + 5, 110 + 290);
    Start();
    ASSERT_NO_FATAL_FAILURE(Open({kTournButtonX, kTournButtonY}, "tournmenu", menu_, "RALVOButton"));
    ASSERT_NO_FATAL_FAILURE(LogInToTheGamePopUp());
    // The demo player's tournament has two groups: both buttons named.
    const auto named = [](const Screenshot& s) { return GroupNameInk(s, 0) > 20 && GroupNameInk(s, 1) > 20; };
    ASSERT_TRUE(testsupport::WaitForScreen(*x_, shot_, named, 10000)) << "the level buttons are not named\n" << Said();
    for (const Case& c : cases) {
        const std::string at
            = std::string(c.help ? "after the help" : "without the help") + ", level " + std::to_string(c.level);
        if (c.help) {
            ASSERT_NO_FATAL_FAILURE(Open({540 + 40, 67 + 15}, "tournmenu.help", help, "RalvoInfoButton")) << at;
            // A touch anywhere closes the help, here one on the window's
            // background beside the scores.
            ASSERT_TRUE(TapFor({120, 300}, "CloseDialogButton")) << at << "\n" << Said();
            ASSERT_TRUE(WaitFor(game_, 10000)) << at << ": the game pop-up is gone with the help\n" << Said();
        }
        EXPECT_TRUE(TapFor({460 + 80, 192 + 54 * c.level + 20}, "RalvoRankingLevelButton"))
            << at << ": the level button did not take the touch\n"
            << Said();
        EXPECT_TRUE(testsupport::WaitForScreen(*x_, shot_, named, 5000))
            << at << ": the level buttons lost their names (ink " << GroupNameInk(shot_, 0) << ", "
            << GroupNameInk(shot_, 1) << ")";
    }
    EXPECT_TRUE(korba_->Running());
}

} // namespace
