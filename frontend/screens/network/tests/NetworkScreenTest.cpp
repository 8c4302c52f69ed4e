// The selected game's details and the network games menu on the real
// screen: korba in window mode on a laid-out machine under a private Xvfb,
// touched with xdotool, followed through its program report (which screen
// stands, which control took a touch) and read back from screenshots
// against the installed pictures for what is drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndScreens.h"
#include "MenuLayout.h"
#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "ReportLog.h"
#include "ScreenTest.h"
#include "TestMachine.h"

namespace {

using testsupport::Backdrop;
using testsupport::ReadText;
using testsupport::Screenshot;

using menu_test::kCardCategoryX;
using menu_test::kCardCategoryY;
using menu_test::kDemoPokerX;
using menu_test::kDemoPokerY;
// The game menu's information and preview buttons (the preview bar at
// 350, 315) and the preview window's picture (the window at 302, 110).
constexpr int kInfoX = 350 + 144 + 45, kInfoY = 315 + 1 + 17;
constexpr int kPreviewX = 350 + 47 + 45, kPreviewY = 315 + 1 + 17;
constexpr int kPreviewPictureX = 302 + 31, kPreviewPictureY = 110 + 4;
// The right side bar's network games button (the bar out at 532, 138).
constexpr int kNetworkX = 532 + 8 + 50, kNetworkY = 138 + 16 + 45;
// The network games menu: the first content game (column at 14, 128) and
// the one-player button of a one-player game (the strip from 162 on 385).
constexpr int kFirstContentX = 14 + 60, kFirstContentY = 128 + 132 + 45;
constexpr int kNetOnePlayerX = 162 + (320 - 80) / 2 + 9 + 38, kNetOnePlayerY = 385 + 23;

class NetworkScreenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_.reset(new testsupport::TestMachine("korba-network-screen"));
        ASSERT_TRUE(machine_->Ok());
        root_ = machine_->Root();
        art_ = root_ + "/usr/local/share/orvel/menugraphics/";
        x_.reset(new testsupport::XServer());
        ASSERT_TRUE(x_->Ok()) << "Xvfb did not start";
        report_ = testsupport::ReportLog(root_ + "/report.log");
        grid_.Load(art_ + "main/cats/card.pcx", {{50, 20}});
        grid_.points = {{MAIN_GRID_X + 113 + 50, MAIN_GRID_ROW_Y[0] + 20}};
        netMenu_.Load(art_ + "skylane/skylbkg.pcx", {{300, 470}, {150, 150}, {600, 120}});
    }

    void TearDown() override
    {
        korba_.reset();
        x_.reset();
        machine_.reset();
    }

    std::string Output() const { return ReadText(root_ + "/output.txt"); }
    // The output and the report, for a failure's message.
    std::string Said() const { return Output() + "--- report\n" + ReadText(report_.Path()); }
    bool Says(const std::string& text, int ms, size_t from) const { return !report_.WaitFor(text, ms, from).empty(); }
    bool Touch(int px, int py) { return testsupport::Press(*x_, px, py, 400); }
    bool WaitFor(const Backdrop& b, int timeoutMs = 30000)
    {
        return testsupport::WaitForScreen(
            *x_, shot_, [&](const Screenshot& s) { return b.Shown(s); }, timeoutMs);
    }

    void ReachMainMenu()
    {
        std::vector<std::string> env = {"KORBA_ROOT=" + root_, "KORBA_AUDIO_LOG=" + root_ + "/audio.log",
            "ASAN_OPTIONS=detect_leaks=0", report_.Env()};
        korba_.reset(new testsupport::Program(*x_, {KORBA_BIN, "W"}, env, root_ + "/output.txt"));
        ASSERT_TRUE(korba_->Started());
        ASSERT_TRUE(Says("screen calibration.target1 stands", 60000, 0)) << "no calibration screen\n" << Said();
        ASSERT_TRUE(testsupport::AnswerCalibration(*x_, root_ + "/audio.log")) << "no calibration\n" << Said();
        ASSERT_TRUE(Says("screen mainmenu stands", 30000, 0)) << "no main menu\n" << Said();
        // The category grid is drawn: with content packs the side bars
        // cover the backdrop's usual sample points.
        ASSERT_TRUE(WaitFor(grid_)) << "no category grid drawn\n" << Said();
    }

    // The art or module name of a game: line `line` after its record mark
    // in the machine's game list.
    std::string GameListLine(int game, int line)
    {
        std::ifstream in(root_ + "/usr/local/share/orvel/config/gamedata.dat");
        const std::string mark = "* game " + std::to_string(game);
        std::string text;
        while (std::getline(in, text))
            if (text == mark) {
                for (int i = 0; i < line && std::getline(in, text);) ++i;
                return text;
            }
        return "";
    }

    // Touches the point until the program says a control took it (a touch
    // that lands while the screen is still busy is lost); the control's name
    // holds `by`.
    bool TouchTaken(int px, int py, const std::string& by = "")
    {
        const std::string taken = "touch " + std::to_string(px) + "," + std::to_string(py) + " taken by " + by;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const size_t mark = report_.Mark();
            if (!Touch(px, py)) return false;
            if (Says(taken, 10000, mark)) return true;
        }
        return false;
    }

    std::unique_ptr<testsupport::TestMachine> machine_;
    std::string root_, art_;
    std::unique_ptr<testsupport::XServer> x_;
    std::unique_ptr<testsupport::Program> korba_;
    Screenshot shot_;
    testsupport::ReportLog report_{""};
    Backdrop grid_, netMenu_;
};

TEST_F(NetworkScreenRun, ASelectedGameShowsItsInformationAndPlaysItsPreview)
{
    Backdrop info;
    ASSERT_TRUE(info.Load(art_ + "game/gameinfo.pcx", {{10, 10}, {405, 262}, {10, 262}}));
    for (auto& p : info.points) p.second += 76;
    ReachMainMenu();
    if (HasFatalFailure()) return;
    const size_t mark = report_.Mark();
    ASSERT_TRUE(Touch(kCardCategoryX, kCardCategoryY));
    ASSERT_TRUE(Says("screen gamemenu stands", 30000, mark)) << "no game menu\n" << Said();
    ASSERT_TRUE(TouchTaken(kDemoPokerX, kDemoPokerY, "GameMenuButton")) << "the game button took no touch\n" << Said();

    // The information pop-up: its window drawn over the screen from (0, 76).
    ASSERT_TRUE(TouchTaken(kInfoX, kInfoY, "InfoButton")) << "the information button took no touch\n" << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return info.Shown(s); }, 10000))
        << "no information pop-up drawn\n"
        << Said();
    EXPECT_NE(Output().find("Info for Game filename: <<(0) "), std::string::npos) << Output();
    // A touch anywhere closes it.
    ASSERT_TRUE(TouchTaken(600, 460, "CloseDialogButton")) << "the pop-up took no touch\n" << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return !info.Shown(s); }, 10000))
        << "the pop-up is still drawn\n"
        << Said();

    // The preview: the window's picture changes as the animation plays.
    shot_.Take(*x_);
    const int cx = kPreviewPictureX + 96, cy = kPreviewPictureY + 72;
    const uint16_t before = shot_.Pixel565(cx, cy);
    ASSERT_TRUE(TouchTaken(kPreviewX, kPreviewY, "PreviewButton")) << "the preview button took no touch\n" << Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return s.Pixel565(cx, cy) != before; }, 10000))
        << "no preview\n"
        << Said();
    const uint16_t frame = shot_.Pixel565(cx, cy);
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return s.Pixel565(cx, cy) != frame; }, 10000))
        << "the preview does not move";
    EXPECT_EQ(Output().find("Preview Not Found"), std::string::npos) << Output();
    EXPECT_TRUE(korba_->Running());
}

TEST_F(NetworkScreenRun, AnActiveContentPackIsOfferedAndItsGamePlayed)
{
    // Game 69's pack made present, and the sample game as its module.
    const std::string ddc = root_ + "/var/orvel/ddc/";
    std::ofstream(ddc + "bbddc.dat") << "pack001\n";
    const std::string module = GameListLine(69, 2);
    ASSERT_FALSE(module.empty());
    {
        std::ifstream in(root_ + "/usr/local/lib/orvel/demo.so", std::ios::binary);
        std::ofstream out(root_ + "/usr/local/lib/orvel/" + module + ".so", std::ios::binary);
        out << in.rdbuf();
    }
    // The side bar's network games button and the content game's picture,
    // read before the run (loading a picture converts its file).
    Backdrop network;
    ASSERT_TRUE(network.Load(art_ + "main/buttons/skylbutt.pcx", {{50, 45}}));
    network.points = {{kNetworkX, kNetworkY}};
    const std::string contentPicture = art_ + "skylane/cats/" + GameListLine(69, 1) + ".pcx";
    Backdrop content;
    ASSERT_TRUE(content.Load(contentPicture, {{60, 45}}));
    content.points = {{kFirstContentX, kFirstContentY}};
    // The selected game's marker stands at its button's place in the column
    // (0, 132 + 152 on the screen), left of the button (at 14): the button's
    // face where its name begins shows whole beside it.
    testsupport::PicturePoints marked;
    for (const auto& p : std::vector<std::pair<int, int>>{{4, 36}, {8, 30}, {8, 42}, {14, 36}, {22, 36}})
        marked.Add(contentPicture, p.first, p.second, 14 + p.first, 260 + p.second);
    marked.Add(art_ + "skylane/arrows.pcx", 5, 12, 5, 284 + 12);
    ReachMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(machine_->Coin(0));
    ASSERT_TRUE(machine_->Coin(0));

    ASSERT_TRUE(WaitFor(network)) << "no network games button on the side bar\n" << Said();
    size_t mark = report_.Mark();
    ASSERT_TRUE(TouchTaken(kNetworkX, kNetworkY)) << "the network games button took no touch\n" << Said();
    ASSERT_TRUE(Says("screen netmenu stands", 30000, mark)) << "no network games menu\n" << Said();
    ASSERT_TRUE(WaitFor(netMenu_, 10000)) << "the network games menu is not drawn\n" << Said();
    ASSERT_TRUE(WaitFor(content)) << "the content game is not offered\n" << Said();
    EXPECT_TRUE(testsupport::WaitForScreen(
        *x_, shot_, [&](const Screenshot& s) { return marked.Shown(s); }, 10000))
        << "the selected game's marker covers its button\n"
        << marked.Differences(shot_);

    // The game is selected on arrival; one player starts it.
    mark = report_.Mark();
    ASSERT_TRUE(Touch(kNetOnePlayerX, kNetOnePlayerY));
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return Output().find("<<" + module + ">> opened") != std::string::npos; }, 20000))
        << "the content game did not start\n"
        << Output();
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return Output().find("<<" + module + ">> closed") != std::string::npos; }, 60000))
        << Output();
    // A fresh machine's table takes any score, so the name entry comes first
    // and waits out its own half minute for a name nobody types.
    ASSERT_TRUE(Says("screen netmenu stands", 90000, mark)) << "the network games menu did not come back\n" << Said();
    ASSERT_EQ(system(("DISPLAY=" + x_->Display() + " xdotool key Escape").c_str()), 0);
    EXPECT_EQ(korba_->Wait(20000), 1);
    NVRAMImage image;
    std::ifstream in(root_ + "/var/config/nvram.dat", std::ios::binary);
    in.read(reinterpret_cast<char*>(&image), sizeof image);
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof image));
    EXPECT_EQ(image.DDCCurrPlays69[1], 1) << "the content play is counted";
}

} // namespace
