// Challenges between real front ends: two or three korba programs, each on
// its own machine folder and its own Xvfb, linked on one loopback subnet of
// their own, touched through xdotool and read back from screenshots, their
// output and their settings files.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FrontEndScreens.h"
#include "MenuLayout.h"
#include "MenuPlaces.h"
#include "NVRAMImage.h"
#include "PicturePixels.h"
#include "ScreenTest.h"
#include "TestFiles.h"
#include "TestMachine.h"
#include "WaitFor.h"

namespace {

using testsupport::Backdrop;
using testsupport::ReadText;
using testsupport::Screenshot;

using menu_test::kCardCategoryX;
using menu_test::kCardCategoryY;
using menu_test::kDemoPokerX;
using menu_test::kDemoPokerY;
// The challenge button stands at (408, 422) alone or at (466, 422) beside
// the tournament button; this point is on it in both places.
constexpr int kChallengeX = 490, kChallengeY = 422 + 23;
constexpr int kAcceptX = 350 + 65, kAcceptY = 355 + 28;
constexpr int kDeclineX = 215 + 65, kDeclineY = 355 + 28;
constexpr int kStartNowX = 220 + 100, kStartNowY = 360 + 28;

// A picture of the machine shown with its top-left corner at (x, y): a few
// of its pixels inside, away from its border.
struct Picture {
    std::vector<std::pair<int, int>> at;
    std::vector<uint16_t> values;
    bool Load(const std::string& path, int x, int y, int w, int h)
    {
        for (int i = 1; i <= 3; ++i) {
            const int px = w * i / 4, py = h * i / 4;
            const uint16_t v = testsupport::PicturePixel565(path, px, py);
            at.push_back({x + px, y + py});
            values.push_back(v);
        }
        return !at.empty();
    }
    bool Shown(const Screenshot& s) const
    {
        for (size_t i = 0; i < at.size(); ++i)
            if (!testsupport::Near565(s.Pixel565(at[i].first, at[i].second), values[i])) return false;
        return true;
    }
};

struct Machine {
    std::unique_ptr<testsupport::TestMachine> folder;
    std::unique_ptr<testsupport::XServer> x;
    std::unique_ptr<testsupport::Program> korba;
    std::string root;
    Screenshot shot;

    std::string Output() const { return root + "/output.txt"; }
    std::string Log() const { return ReadText(Output()); }
};

class ChallengeRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        stopAnnouncing_ = true;
        if (announcer_.joinable()) announcer_.join();
        for (Machine& m : m_) {
            m.korba.reset();
            m.x.reset();
            m.folder.reset();
        }
    }

    // n machines on the first one's link: 127.X.Y.10, .11, .12 with one
    // broadcast address.
    void Lay(int n)
    {
        m_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            m_[i].folder.reset(new testsupport::TestMachine("korba-challenge"));
            ASSERT_TRUE(m_[i].folder->Ok());
            m_[i].root = m_[i].folder->Root();
        }
        std::istringstream table(ReadText(m_[0].root + "/var/config/netif.cfg"));
        std::string line, name, address;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            if (fields >> name >> address >> broadcast_ && name == "eth0") break;
        }
        ASSERT_EQ(name, "eth0");
        prefix_ = address.substr(0, address.rfind('.') + 1);
        for (int i = 0; i < n; ++i) {
            const std::string me = prefix_ + std::to_string(10 + i);
            std::ofstream out(m_[i].root + "/var/config/netif.cfg", std::ios::trunc);
            out << "eth0 " << me << " " << broadcast_ << "\neth0:0 " << me << " " << broadcast_ << "\n";
        }
        const std::string art = m_[0].root + "/usr/local/share/orvel/menugraphics/";
        ASSERT_TRUE(testsupport::LoadMainMenuBackdrop(mainMenu_, m_[0].root));
        ASSERT_TRUE(gameMenu_.Load(art + "game/gamebkg.pcx", {{5, 470}, {635, 470}, {300, 100}}));
        ASSERT_TRUE(challengeBkg_.Load(art + "tandemix/tandembkg.pcx", {{320, 20}, {10, 240}, {630, 470}}));
        ASSERT_TRUE(logo_.Load(art + "game/logos/demo.pcx", 255, 208, 140, 52));
        ASSERT_TRUE(challengeBtn_.Load(art + "game/buttons/tdbuttg.pcx", 408, 422, 110, 46)
            || challengeBtn_.Load(art + "game/buttons/tdbuttg.pcx", 466, 422, 110, 46));
        ASSERT_TRUE(acceptBtn_.Load(art + "tandemix/accept.pcx", 350, 355, 130, 56));
        ASSERT_TRUE(startNowBtn_.Load(art + "tandemix/startnow.pcx", 220, 360, 200, 56));
    }

    void StartAll()
    {
        for (Machine& m : m_) {
            m.x.reset(new testsupport::XServer());
            ASSERT_TRUE(m.x->Ok()) << "Xvfb did not start";
            m.korba.reset(new testsupport::Program(*m.x, {KORBA_BIN, "W"},
                {"KORBA_ROOT=" + m.root, "KORBA_AUDIO_LOG=" + m.root + "/audio.log", "ASAN_OPTIONS=detect_leaks=0"},
                m.Output()));
            ASSERT_TRUE(m.korba->Started());
        }
        for (Machine& m : m_) {
            Backdrop calibration;
            testsupport::LoadCalibrationBackdrop(calibration, m.root);
            ASSERT_TRUE(WaitShown(m, calibration, 60000)) << "no calibration\n" << m.Log();
            ASSERT_TRUE(testsupport::AnswerCalibration(*m.x, m.root + "/audio.log")) << m.Log();
        }
        for (Machine& m : m_) ASSERT_TRUE(WaitShown(m, mainMenu_, 30000)) << "no main menu\n" << m.Log();
    }

    template <class Shown> bool WaitShown(Machine& m, const Shown& what, int ms)
    {
        return testsupport::WaitForScreen(
            *m.x, m.shot, [&](const Screenshot& s) { return what.Shown(s); }, ms);
    }

    bool Touch(Machine& m, int x, int y) { return testsupport::Press(*m.x, x, y, 400); }

    bool LogSays(Machine& m, const char* text, int ms)
    {
        return testsupport::WaitFor([&] { return m.Log().find(text) != std::string::npos; }, ms);
    }

    // From the main menu to a challenge for Demo Poker on the challenger.
    void Challenge(Machine& a)
    {
        ASSERT_TRUE(Touch(a, kCardCategoryX, kCardCategoryY));
        ASSERT_TRUE(WaitShown(a, gameMenu_, 30000)) << "no game menu\n" << a.Log();
        testsupport::SleepMs(1000);
        ASSERT_TRUE(Touch(a, kDemoPokerX, kDemoPokerY));
        // The button follows the machines the link counts, every 2 s.
        ASSERT_TRUE(WaitShown(a, challengeBtn_, 20000)) << "no challenge button\n" << a.Log();
        ASSERT_TRUE(Touch(a, kChallengeX, kChallengeY));
        ASSERT_TRUE(WaitShown(a, challengeBkg_, 20000)) << "no challenger's screen\n" << a.Log();
    }

    // A challenges; each of the others shows the challenged screen.
    void ChallengeSeenBy(Machine& a, std::initializer_list<Machine*> others)
    {
        Challenge(a);
        if (HasFatalFailure()) return;
        for (Machine* b : others) {
            SeesChallenge(*b);
            if (HasFatalFailure()) return;
        }
    }

    // The challenged screen with the game's logo.
    void SeesChallenge(Machine& b)
    {
        ASSERT_TRUE(testsupport::WaitForScreen(
            *b.x, b.shot, [&](const Screenshot& s) { return challengeBkg_.Shown(s) && logo_.Shown(s); }, 20000))
            << "no challenged screen with the logo\n"
            << b.Log();
    }

    bool ReadSettings(Machine& m, NVRAMImage& image)
    {
        std::ifstream in(m.root + "/var/config/nvram.dat", std::ios::binary);
        in.read(reinterpret_cast<char*>(&image), sizeof image);
        return in.gcount() == static_cast<std::streamsize>(sizeof image);
    }

    // Two coins into the machine, waited for until its stored settings count
    // them; `paid` holds those settings then.
    void PayTwoCoins(Machine& m, NVRAMImage& paid)
    {
        NVRAMImage before;
        ASSERT_TRUE(ReadSettings(m, before));
        ASSERT_TRUE(m.folder->Coin());
        ASSERT_TRUE(m.folder->Coin());
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return ReadSettings(m, paid) && paid.CoinCountLifetime[0] >= before.CoinCountLifetime[0] + 2.0f; },
            15000))
            << "the coins were not stored\n"
            << m.Log();
    }

    void StopWithEscape(Machine& m)
    {
        const std::string cmd = "DISPLAY=" + m.x->Display() + " xdotool key Escape";
        ASSERT_EQ(system(cmd.c_str()), 0);
        EXPECT_EQ(m.korba->Wait(20000), 1) << m.Log();
    }

    // A machine at prefix.99 that announces another link revision twice a
    // second, as the discovery socket's announcement gives it, to the first
    // machine (a loopback link's broadcast is one datagram per address).
    void AnnounceAnotherRevision()
    {
        const uint32_t address = ntohl(inet_addr((prefix_ + "99").c_str()));
        const uint32_t broadcast = ntohl(inet_addr((prefix_ + "10").c_str()));
        announcer_ = std::thread([this, address, broadcast] {
            int fd = socket(AF_INET, SOCK_DGRAM, 0);
            int one = 1;
            setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
            sockaddr_in local = {};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(address);
            bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons(4702);
            to.sin_addr.s_addr = htonl(broadcast);
            uint8_t b[16] = {'K', 'L', 'N', 'K', 0xF1, 0x0F, 0, 0};
            for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(address >> (8 * i));
            b[12] = 0x5A;
            while (!stopAnnouncing_) {
                sendto(fd, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                testsupport::SleepMs(500);
            }
            close(fd);
        });
    }

    std::vector<Machine> m_;
    std::string prefix_, broadcast_;
    Backdrop mainMenu_, gameMenu_, challengeBkg_;
    Picture logo_, challengeBtn_, acceptBtn_, startNowBtn_;
    std::thread announcer_;
    std::atomic<bool> stopAnnouncing_{false};
};

TEST_F(ChallengeRun, AnAcceptedChallengeRunsTheGameOnBothAndBothBooksCountIt)
{
    Lay(2);
    if (HasFatalFailure()) return;
    StartAll();
    if (HasFatalFailure()) return;
    Machine& a = m_[0];
    Machine& b = m_[1];
    NVRAMImage beforeA, beforeB;
    PayTwoCoins(a, beforeA);
    PayTwoCoins(b, beforeB);
    if (HasFatalFailure()) return;

    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(b, acceptBtn_, 10000)) << "no accept button with credits\n" << b.Log();
    ASSERT_TRUE(Touch(b, kAcceptX, kAcceptY));

    for (Machine* m : {&a, &b}) {
        EXPECT_TRUE(LogSays(*m, "Demo: linked round, seed", 30000)) << m->Log();
        EXPECT_TRUE(LogSays(*m, "Demo: linked round over", 30000)) << m->Log();
    }
    // Each machine heard the other's score.
    EXPECT_NE(a.Log().find("RIVAL 0"), std::string::npos) << a.Log();
    EXPECT_NE(b.Log().find("RIVAL 0"), std::string::npos) << b.Log();
    for (Machine* m : {&a, &b}) ASSERT_TRUE(WaitShown(*m, gameMenu_, 30000)) << "no menus after\n" << m->Log();
    StopWithEscape(a);
    StopWithEscape(b);

    for (auto& [m, before] : {std::pair<Machine*, NVRAMImage*>{&a, &beforeA}, {&b, &beforeB}}) {
        NVRAMImage after;
        ASSERT_TRUE(ReadSettings(*m, after));
        // The books are packed records: their fields are read by value.
        const unsigned currBefore = before->Games[0].CurrStats.LinkPlays,
                       currAfter = after.Games[0].CurrStats.LinkPlays;
        const unsigned lifeBefore = before->Games[0].LifeStats.LinkPlays,
                       lifeAfter = after.Games[0].LifeStats.LinkPlays;
        const unsigned creditsBefore = before->Credits, creditsAfter = after.Credits;
        EXPECT_EQ(currAfter, currBefore + 1) << m->root;
        EXPECT_EQ(lifeAfter, lifeBefore + 1) << m->root;
        EXPECT_LT(creditsAfter, creditsBefore) << "the linked play is paid for";
    }
}

TEST_F(ChallengeRun, DeclinedIgnoredAndVanishedChallengesLeaveBothMachinesInTheirMenus)
{
    Lay(2);
    if (HasFatalFailure()) return;
    StartAll();
    if (HasFatalFailure()) return;
    Machine& a = m_[0];
    Machine& b = m_[1];
    ASSERT_TRUE(a.folder->Coin());
    ASSERT_TRUE(a.folder->Coin());
    testsupport::SleepMs(1500);

    // Declined: every machine answered, so the challenger gives up at once.
    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    // The decline button comes a moment after the challenged screen itself,
    // and a touch before it is lost: touch again until the screen goes.
    bool declined = false;
    for (int attempt = 0; attempt < 4 && !declined; ++attempt) {
        ASSERT_TRUE(Touch(b, kDeclineX, kDeclineY));
        declined = WaitShown(b, mainMenu_, 5000);
    }
    ASSERT_TRUE(declined) << "declined, still challenged\n" << b.Log();
    ASSERT_TRUE(WaitShown(a, mainMenu_, 15000)) << "declined, still challenging\n" << a.Log();

    // Ignored: the challenged machine leaves without confirmation, then the
    // challenger, with nobody joined, gives up.
    testsupport::SleepMs(2500);
    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(b, mainMenu_, 45000)) << "ignored, still challenged\n" << b.Log();
    ASSERT_TRUE(WaitShown(a, mainMenu_, 45000)) << "ignored, still challenging\n" << a.Log();

    // The challenger vanishes mid-countdown: the challenged machine returns.
    testsupport::SleepMs(2500);
    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    a.korba->Stop();
    ASSERT_TRUE(WaitShown(b, mainMenu_, 15000)) << "the challenger went, still challenged\n" << b.Log();
    EXPECT_EQ(b.Log().find("<<demo>> opened"), std::string::npos) << "no game ran";
    StopWithEscape(b);
}

TEST_F(ChallengeRun, StartNowRunsWithTheJoinedAndTheLateMachineStaysOut)
{
    Lay(3);
    if (HasFatalFailure()) return;
    StartAll();
    if (HasFatalFailure()) return;
    Machine& a = m_[0];
    Machine& b = m_[1];
    Machine& c = m_[2];
    NVRAMImage paidA, paidB, beforeC;
    PayTwoCoins(a, paidA);
    PayTwoCoins(b, paidB);
    PayTwoCoins(c, beforeC);
    if (HasFatalFailure()) return;

    ChallengeSeenBy(a, {&b, &c});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitShown(b, acceptBtn_, 10000)) << b.Log();
    ASSERT_TRUE(Touch(b, kAcceptX, kAcceptY));
    // With room for a third machine the challenger offers to start now.
    ASSERT_TRUE(WaitShown(a, startNowBtn_, 15000)) << "no start-now\n" << a.Log();
    ASSERT_TRUE(Touch(a, kStartNowX, kStartNowY));

    for (Machine* m : {&a, &b}) EXPECT_TRUE(LogSays(*m, "Demo: linked round, seed", 30000)) << m->Log();
    // The machine that never joined is back in its menus, unpaid.
    ASSERT_TRUE(WaitShown(c, mainMenu_, 30000)) << c.Log();
    for (Machine* m : {&a, &b}) ASSERT_TRUE(WaitShown(*m, gameMenu_, 40000)) << m->Log();
    EXPECT_EQ(c.Log().find("<<demo>> opened"), std::string::npos);
    StopWithEscape(c);
    NVRAMImage afterC;
    ASSERT_TRUE(ReadSettings(c, afterC));
    const unsigned creditsBefore = beforeC.Credits, creditsAfter = afterC.Credits;
    const unsigned playsBefore = beforeC.Games[0].CurrStats.LinkPlays, playsAfter = afterC.Games[0].CurrStats.LinkPlays;
    EXPECT_EQ(creditsAfter, creditsBefore);
    EXPECT_EQ(playsAfter, playsBefore);
    StopWithEscape(a);
    StopWithEscape(b);
}

TEST_F(ChallengeRun, AnotherRevisionOnTheLinkShowsTheRevisionErrorUntilTheSetupInput)
{
    Lay(1);
    if (HasFatalFailure()) return;
    StartAll();
    if (HasFatalFailure()) return;
    Machine& a = m_[0];
    AnnounceAnotherRevision();
    ASSERT_TRUE(LogSays(a, "Tandemix: another software revision on the link", 30000)) << a.Log();
    // The error screen stands in place of the menu.
    ASSERT_TRUE(testsupport::WaitForScreen(
        *a.x, a.shot, [&](const Screenshot& s) { return !mainMenu_.Shown(s); }, 10000));
    testsupport::SleepMs(2000);
    ASSERT_TRUE(a.shot.Take(*a.x));
    EXPECT_FALSE(mainMenu_.Shown(a.shot)) << "the error screen stays";
    stopAnnouncing_ = true;
    announcer_.join();
    // The operator's setup input, through the I/O board's control FIFO.
    const std::string cmd
        = std::string("'") + KORBA_SOURCE_DIR + "/tools/cabctl' -r '" + a.root + "' setup 1 >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    ASSERT_TRUE(LogSays(a, "<<backroom>>", 30000)) << "the setup input did not leave it\n" << a.Log();
}

} // namespace
