// Challenges between real front ends: two or three korba programs, each on
// its own machine folder and its own Xvfb, linked on one loopback subnet of
// their own, touched through xdotool and followed through their program
// reports (which screen stands, which control took a touch), their output
// and their settings files; screenshots check only what is drawn.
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
#include "ReportLog.h"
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
    testsupport::ReportLog report{""};

    std::string Output() const { return root + "/output.txt"; }
    std::string Log() const { return ReadText(Output()); }
    // The output and the report, for a failure's message.
    std::string Said() const { return Log() + "--- report\n" + ReadText(report.Path()); }

    // Waits until a report line at or after `from` holds `text`.
    bool Says(const std::string& text, int ms, size_t from) const { return !report.WaitFor(text, ms, from).empty(); }
};

class ChallengeRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A failed run shows what every machine said, not only the one an
        // assertion named: a lost answer is seen from both ends.
        if (HasFailure())
            for (size_t i = 0; i < m_.size(); ++i)
                std::printf("--- machine %zu's report\n%s", i, ReadText(m_[i].report.Path()).c_str());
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
            m_[i].report = testsupport::ReportLog(m_[i].root + "/report.log");
        }
        std::vector<std::string> roots;
        for (const Machine& m : m_) roots.push_back(m.root);
        prefix_ = testsupport::PutOnOneLink(roots);
        ASSERT_FALSE(prefix_.empty()) << "no eth0 in the first machine's interface table";
        const std::string art = m_[0].root + "/usr/local/share/orvel/menugraphics/";
        ASSERT_TRUE(testsupport::LoadMainMenuBackdrop(mainMenu_, m_[0].root));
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
                {"KORBA_ROOT=" + m.root, "KORBA_AUDIO_LOG=" + m.root + "/audio.log", "ASAN_OPTIONS=detect_leaks=0",
                    m.report.Env()},
                m.Output()));
            ASSERT_TRUE(m.korba->Started());
        }
        for (Machine& m : m_) {
            ASSERT_TRUE(m.Says("screen calibration.target1 stands", 60000, 0)) << "no calibration\n" << m.Said();
            ASSERT_TRUE(testsupport::AnswerCalibration(*m.x, m.root + "/audio.log")) << m.Said();
        }
        for (Machine& m : m_) ASSERT_TRUE(m.Says("screen mainmenu stands", 30000, 0)) << "no main menu\n" << m.Said();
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

    // A touch on a challenge screen's picture button, once the program says
    // that button took it: a touch that lands before the button is live is
    // lost, so it is given again, a few times at most.
    void TouchButton(Machine& m, int x, int y)
    {
        const std::string taken = "touch " + std::to_string(x) + "," + std::to_string(y) + " taken by FlaggedButton";
        for (int attempt = 0; attempt < 4; ++attempt) {
            const size_t mark = m.report.Mark();
            ASSERT_TRUE(Touch(m, x, y));
            if (m.Says(taken, 5000, mark)) return;
        }
        FAIL() << "the button at " << x << "," << y << " took no touch\n" << m.Said();
    }

    // From the main menu (standing) to a challenge for Demo Poker on the
    // challenger.
    void Challenge(Machine& a)
    {
        size_t mark = a.report.Mark();
        ASSERT_TRUE(Touch(a, kCardCategoryX, kCardCategoryY));
        ASSERT_TRUE(a.Says("screen gamemenu stands", 30000, mark)) << "no game menu\n" << a.Said();
        mark = a.report.Mark();
        ASSERT_TRUE(Touch(a, kDemoPokerX, kDemoPokerY));
        ASSERT_TRUE(a.Says(" taken by GameMenuButton", 10000, mark)) << "the game button took no touch\n" << a.Said();
        // The button follows the machines the link counts, every 2 s.
        ASSERT_TRUE(WaitShown(a, challengeBtn_, 20000)) << "no challenge button drawn\n" << a.Said();
        mark = a.report.Mark();
        ASSERT_TRUE(Touch(a, kChallengeX, kChallengeY));
        ASSERT_TRUE(a.Says("screen challengemaster stands", 20000, mark)) << "no challenger's screen\n" << a.Said();
        ASSERT_TRUE(WaitShown(a, challengeBkg_, 10000)) << "the challenger's screen is not drawn\n" << a.Said();
    }

    // A challenges; each of the others shows the challenged screen. The
    // marks say where each machine's report stood before the challenge.
    void ChallengeSeenBy(Machine& a, std::initializer_list<Machine*> others)
    {
        marks_.clear();
        for (Machine& m : m_) marks_.push_back(m.report.Mark());
        Challenge(a);
        if (HasFatalFailure()) return;
        for (Machine* b : others) {
            SeesChallenge(*b);
            if (HasFatalFailure()) return;
        }
    }

    // Where machine m's report stood before the last challenge.
    size_t Before(const Machine& m) const { return marks_[static_cast<size_t>(&m - m_.data())]; }

    // The challenged screen stands, drawn with the game's logo.
    void SeesChallenge(Machine& b)
    {
        ASSERT_TRUE(b.Says("screen challengeslave stands", 20000, Before(b))) << "no challenged screen\n" << b.Said();
        ASSERT_TRUE(testsupport::WaitForScreen(
            *b.x, b.shot, [&](const Screenshot& s) { return challengeBkg_.Shown(s) && logo_.Shown(s); }, 10000))
            << "the challenged screen is not drawn with the logo\n"
            << b.Said();
    }

    // The challenged machine offers to accept: it says so, and the button is
    // drawn.
    void OffersAccept(Machine& b)
    {
        ASSERT_TRUE(b.Says("screen challengeslave.accept stands", 10000, Before(b)))
            << "no accept button with credits\n"
            << b.Said();
        ASSERT_TRUE(WaitShown(b, acceptBtn_, 10000)) << "the accept button is not drawn\n" << b.Said();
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

    // An accepted challenge for Demo Poker whose module the challenger (or
    // else the challenged machine) lacks.
    void AcceptedChallengeWithoutModuleOn(bool challenger);

    std::vector<Machine> m_;
    std::vector<size_t> marks_;
    std::string prefix_;
    Backdrop mainMenu_, challengeBkg_;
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
    OffersAccept(b);
    if (HasFatalFailure()) return;
    const size_t markA = a.report.Mark(), markB = b.report.Mark();
    TouchButton(b, kAcceptX, kAcceptY);
    if (HasFatalFailure()) return;

    for (Machine* m : {&a, &b}) {
        EXPECT_TRUE(LogSays(*m, "Demo: linked round, seed", 30000)) << m->Said();
        EXPECT_TRUE(LogSays(*m, "Demo: linked round over", 30000)) << m->Said();
    }
    // Each machine heard the other's score.
    EXPECT_NE(a.Log().find("RIVAL 0"), std::string::npos) << a.Said();
    EXPECT_NE(b.Log().find("RIVAL 0"), std::string::npos) << b.Said();
    for (auto [m, mark] : {std::pair<Machine*, size_t>{&a, markA}, {&b, markB}})
        ASSERT_TRUE(m->Says("screen gamemenu stands", 30000, mark)) << "no menus after\n" << m->Said();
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

// One machine of an accepted challenge has no module for the game: at the
// start it takes no credit and counts no linked play, lets its connections
// go and shows the game menu with the notice; the other plays on alone.
void ChallengeRun::AcceptedChallengeWithoutModuleOn(bool challenger)
{
    Lay(2);
    if (HasFatalFailure()) return;
    Machine& a = m_[0];
    Machine& b = m_[1];
    Machine& without = challenger ? a : b;
    Machine& with = challenger ? b : a;
    ASSERT_EQ(std::remove((without.root + "/usr/local/lib/orvel/demo.so").c_str()), 0);
    StartAll();
    if (HasFatalFailure()) return;
    NVRAMImage paidA, paidB;
    PayTwoCoins(a, paidA);
    PayTwoCoins(b, paidB);
    if (HasFatalFailure()) return;
    const NVRAMImage& before = challenger ? paidA : paidB;

    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    OffersAccept(b);
    if (HasFatalFailure()) return;
    const size_t mark = without.report.Mark();
    TouchButton(b, kAcceptX, kAcceptY);
    if (HasFatalFailure()) return;

    EXPECT_TRUE(LogSays(with, "Demo: linked round, seed", 30000)) << with.Said();
    ASSERT_TRUE(without.Says("message OUT OF ORDER", 40000, mark)) << "no notice\n" << without.Said();
    ASSERT_TRUE(without.Says("screen gamemenu stands", 15000, mark)) << "no game menu\n" << without.Said();
    const std::string errorLog = ReadText(without.root + "/var/orvel/log");
    EXPECT_NE(errorLog.find("/usr/local/lib/orvel/demo.so: missing"), std::string::npos) << errorLog;
    EXPECT_EQ(without.Log().find("<<demo>>"), std::string::npos) << "the loader was entered";
    StopWithEscape(without);
    NVRAMImage after;
    ASSERT_TRUE(ReadSettings(without, after));
    const unsigned creditsBefore = before.Credits, creditsAfter = after.Credits;
    EXPECT_EQ(creditsAfter, creditsBefore) << "the linked play was charged";
    // The game's whole record: its books, its play statistics with the
    // linked plays.
    EXPECT_EQ(0, std::memcmp(&after.Games[0], &before.Games[0], sizeof after.Games[0]));
    StopWithEscape(with);
}

TEST_F(ChallengeRun, AJoinerWithoutTheGamesModuleTakesNoMoneyAndReturnsToTheGameMenu)
{
    AcceptedChallengeWithoutModuleOn(false);
}

TEST_F(ChallengeRun, AChallengerWithoutTheGamesModuleTakesNoMoneyAndReturnsToTheGameMenu)
{
    AcceptedChallengeWithoutModuleOn(true);
}

TEST_F(ChallengeRun, DeclinedIgnoredAndVanishedChallengesLeaveBothMachinesInTheirMenus)
{
    Lay(2);
    if (HasFatalFailure()) return;
    StartAll();
    if (HasFatalFailure()) return;
    Machine& a = m_[0];
    Machine& b = m_[1];
    NVRAMImage paid;
    PayTwoCoins(a, paid);
    if (HasFatalFailure()) return;

    // Declined: every machine answered, so the challenger gives up at once.
    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    size_t markA = Before(a);
    size_t markB = b.report.Mark();
    TouchButton(b, kDeclineX, kDeclineY);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(b.Says("screen mainmenu stands", 15000, markB)) << "declined, still challenged\n" << b.Said();
    ASSERT_TRUE(a.Says("screen mainmenu stands", 15000, markA)) << "declined, still challenging\n" << a.Said();

    // Ignored: the challenged machine leaves without confirmation, then the
    // challenger, with nobody joined, gives up.
    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(b.Says("screen mainmenu stands", 45000, Before(b))) << "ignored, still challenged\n" << b.Said();
    ASSERT_TRUE(a.Says("screen mainmenu stands", 45000, Before(a))) << "ignored, still challenging\n" << a.Said();

    // The challenger vanishes mid-countdown: the challenged machine returns.
    ChallengeSeenBy(a, {&b});
    if (HasFatalFailure()) return;
    markB = Before(b);
    a.korba->Stop();
    ASSERT_TRUE(b.Says("screen mainmenu stands", 15000, markB)) << "the challenger went, still challenged\n"
                                                                << b.Said();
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
    const size_t markC = Before(c);
    OffersAccept(b);
    if (HasFatalFailure()) return;
    TouchButton(b, kAcceptX, kAcceptY);
    if (HasFatalFailure()) return;
    // With room for a third machine the challenger offers to start now.
    ASSERT_TRUE(a.Says("screen challengemaster.startnow stands", 15000, Before(a))) << "no start-now\n" << a.Said();
    ASSERT_TRUE(WaitShown(a, startNowBtn_, 10000)) << "the start-now button is not drawn\n" << a.Said();
    const size_t markA = a.report.Mark(), markB = b.report.Mark();
    TouchButton(a, kStartNowX, kStartNowY);
    if (HasFatalFailure()) return;

    for (Machine* m : {&a, &b}) EXPECT_TRUE(LogSays(*m, "Demo: linked round, seed", 30000)) << m->Said();
    // The machine that never joined is back in its menus, unpaid.
    ASSERT_TRUE(c.Says("screen mainmenu stands", 30000, markC)) << c.Said();
    for (auto [m, mark] : {std::pair<Machine*, size_t>{&a, markA}, {&b, markB}})
        ASSERT_TRUE(m->Says("screen gamemenu stands", 40000, mark)) << m->Said();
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
    ASSERT_TRUE(a.Says("screen revisionerror stands", 10000, 0)) << a.Said();
    ASSERT_TRUE(testsupport::WaitForScreen(
        *a.x, a.shot, [&](const Screenshot& s) { return !mainMenu_.Shown(s); }, 10000));
    // It stays, the link's announcements gone or not: a touch is taken by
    // the error screen itself, and the menu never stood again.
    for (bool announcing : {true, false}) {
        SCOPED_TRACE(announcing ? "announcing" : "announcements over");
        if (!announcing) {
            stopAnnouncing_ = true;
            announcer_.join();
        }
        const size_t mark = a.report.Mark();
        ASSERT_TRUE(Touch(a, 320, 240));
        ASSERT_TRUE(a.Says("taken by revisionerror", 10000, mark)) << "the error screen took no touch\n" << a.Said();
        EXPECT_EQ(a.report.Find("screen mainmenu stands", a.report.IndexOf("screen revisionerror stands")), "")
            << "the error screen stays";
        ASSERT_TRUE(a.shot.Take(*a.x));
        EXPECT_FALSE(mainMenu_.Shown(a.shot)) << "the error screen stays drawn";
    }
    // The operator's setup input, through the I/O board's control FIFO.
    const std::string cmd
        = std::string("'") + KORBA_SOURCE_DIR + "/tools/cabctl' -r '" + a.root + "' setup 1 >/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0);
    ASSERT_TRUE(LogSays(a, "<<backroom>>", 30000)) << "the setup input did not leave it\n" << a.Log();
}

} // namespace
