// The tournament category in the real stand-alone setup under Xvfb, against
// the stand-in tournament service on this test's own loopback address: the
// operator types an account of his own provider and the server's address,
// makes the first connection (its progress screen stands and shows, the
// billing text is accepted), picks the call-in hour and calls the service from the
// update screen; dialinfo.dat then holds what was typed, scrambled. A later
// run of the setup calls with the settings stored by an earlier one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "DialInfo.h"
#include "NVRAMImage.h"
#include "PicturePixels.h"
#include "RallyvantaSocket.h"
#include "CategoryRun.h"
#include "ScreenTest.h"
#include "ScriptedService.h"
#include "TestFiles.h"
#include "TestMachine.h"

using testsupport::Screenshot;

namespace {

using Place = testsupport::OperatorRun::Place;
using category_run::Goodbye;
using category_run::kBack;
using category_run::kYes;
using category_run::kYesEdge;
using category_run::OwnAddress;
// The main menu with eight categories: the tournament is the seventh.
const Place kTournamentButton = {226, 381};
// The tournament menu's buttons, from their layout (catbutton 200 x 50).
const Place kDialUp = {160, 115}, kCallInHour = {400, 179}, kUpdate = {160, 243};
// The dial-up settings: "use my own ISP", then the initial connection's start.
const Place kOwnProvider = {320, 325}, kStart = {180, 305};
const Place kAccept = {210, 388}, kAcceptEdge = {210, 404};
const Place kHour17 = {575, 256}, kHour17Edge = {536, 256};

// The own-provider keyboard, from (8, 246).
constexpr int KEYS_TOP = 246;
Place IspKey(int k)
{
    return category_run::KeyboardKey(KEYS_TOP, k);
}
Place KeyEdge(int k)
{
    return category_run::KeyboardKeyEdge(KEYS_TOP, k);
}

class TournamentSetup : public category_run::CategoryRun {
protected:
    TournamentSetup() : CategoryRun("korba-tournament-setup") { }
    void SetUp() override
    {
        CategoryRun::SetUp();
        if (HasFatalFailure()) return;
        const std::string art = root_ + "/usr/local/share/orvel/backroom/";
        key_ = testsupport::PicturePixel565(art + "cats/rallyvanta/smallkey.pcx", 6, 17);
        hourOn_ = testsupport::PicturePixel565(art + "cats/rallyvanta/hour_dn.pcx", 6, 20);
        progress_ = testsupport::PicturePixel565(
            root_ + "/usr/local/share/orvel/menugraphics/ralvo/update/ntbigback.pcx", 20, 20);
        ASSERT_NE(0, key_);
        // A first visit writes the factory settings; then tournaments are
        // switched on and the machine's serial number is set.
        Start();
        ASSERT_TRUE(WaitScreen("main", 0, 60000)) << Said();
        ExitOperatorMenus();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetOption(OptTournament, 255));
        ASSERT_TRUE(PokeSettings(offsetof(NVRAMImage, GameSerialNo), "KB1234", 6));
    }
    void Start() { OperatorRun::Start(BACKROOM_STANDALONE, {"W"}); }
    // A key follows a frame that may still be busy with the one before:
    // each is touched until the program has taken it.
    bool Type(const std::string& keys) { return TypeOn(KEYS_TOP, keys); }
    bool Enter() { return TouchUntilTaken(IspKey(category_run::KEYBOARD_ENTER)); }

    uint16_t key_ = 0, hourOn_ = 0, progress_ = 0;
};

// Tournaments were switched on after the last start of the front end: the
// machine has no player table yet, and the first connection makes it.
TEST_F(TournamentSetup, OwnProviderAccountFirstConnectionCallInHourAndUpdateReachTheService)
{
    const std::string players = root_ + "/var/orvel/rallyvanta/database/player.dbf";
    ASSERT_FALSE(testsupport::Exists(players));
    const std::string host = OwnAddress();
    ScriptedService first(15000, host.c_str()), update(17751, host.c_str());
    ASSERT_TRUE(first.Listening() && update.Listening()) << host;
    bool firstOk = false, updateOk = false;
    // Each stand-in waits for its call from the touch that starts it: the
    // typing before may take minutes on a loaded host.
    std::thread firstCall, updateCall;
    struct Joiner {
        std::thread& a;
        std::thread& b;
        ~Joiner()
        {
            if (a.joinable()) a.join();
            if (b.joinable()) b.join();
        }
    } joiner{firstCall, updateCall};

    size_t mark = report_.Mark();
    Start();
    ASSERT_TRUE(WaitScreen("main", mark, 60000)) << Said();
    ASSERT_TRUE(WaitShown(kTournamentButton, button_)) << "the tournament category is not drawn";
    ASSERT_TRUE(TouchTo(kTournamentButton, "rallyvanta.main")) << Said();
    ASSERT_TRUE(TouchTo(kDialUp, "rallyvanta.dialupnetwork.main")) << Said();
    // A machine with tournament data asks first.
    const std::string keyboard = "screen rallyvanta.dialupnetwork.usemyownisp stands";
    const std::string question = "screen utility.messagebox.yesno stands";
    mark = report_.Mark();
    bool taken = false;
    for (int attempt = 0; attempt < 4 && !taken; ++attempt) taken = Touch(kOwnProvider);
    ASSERT_TRUE(taken) << "own provider not taken\n" << Said();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return !report_.Find(keyboard, mark).empty() || !report_.Find(question, mark).empty(); }, 30000))
        << Said();
    if (report_.Find(keyboard, mark).empty()) {
        ASSERT_TRUE(TouchTo(kYes, "rallyvanta.dialupnetwork.usemyownisp")) << Said();
    }
    ASSERT_TRUE(WaitShown(KeyEdge(0), key_)) << "the keyboard stands but is not drawn";

    // The access number, the login, the password and the server typed; both
    // addresses of name servers kept.
    for (const std::string& item : {std::string("5550100"), std::string("OP&1"), std::string("PW9"), host})
        ASSERT_TRUE(Type(item) && Enter()) << "a key of " << item << " was not taken\n" << Said();
    ASSERT_TRUE(Enter() && Enter()) << Said();
    // The initial connection in own-provider mode: start, progress, billing.
    ASSERT_TRUE(WaitScreen("rallyvanta.dialupnetwork.initialconnection", mark)) << "the keyboard stayed\n" << Said();
    firstCall = std::thread([&] { firstOk = first.Run(Goodbye(), 90000); });
    mark = report_.Mark();
    ASSERT_TRUE(TouchTo(kStart, "servicecall")) << "no progress screen\n" << Said();
    ASSERT_TRUE(WaitShown({100, 100}, progress_)) << "the progress screen stands but is not drawn";
    if (!WaitScreen("rallyvanta.dialupnetwork.billinfo", mark, 60000)) {
        firstCall.join();
        std::string failures;
        for (const std::string& f : first.Failures()) failures += f + "\n";
        FAIL() << "no billing text\n" << failures << Said();
    }
    // The billing screen takes its accept once it shows: one touch ends it.
    ASSERT_TRUE(WaitShown(kAcceptEdge, yes_)) << "the billing screen stands but its accept is not drawn";
    mark = report_.Mark();
    ASSERT_TRUE(TouchUntilTaken(kAccept)) << Said();
    ASSERT_TRUE(WaitScreen("rallyvanta.dialupnetwork.main", mark)) << "the billing screen stayed after its accept\n"
                                                                   << Said();
    firstCall.join();
    EXPECT_TRUE(firstOk) << "the first call failed";
    EXPECT_TRUE(testsupport::Exists(players));

    // Back to the tournament menu: the call-in hour, then the update.
    ASSERT_TRUE(TouchTo(kBack, "rallyvanta.main")) << Said();
    ASSERT_TRUE(TouchTo(kCallInHour, "rallyvanta.setupdatetime")) << Said();
    ASSERT_TRUE(TouchUntil(kHour17, kHour17Edge, hourOn_)) << "hour 17 not drawn selected";
    ASSERT_TRUE(TouchTo(kBack, "rallyvanta.main")) << Said();
    updateCall = std::thread([&] { updateOk = update.Run(Goodbye(), 90000); });
    mark = report_.Mark();
    ASSERT_TRUE(TouchTo(kUpdate, "servicecall")) << "no progress screen of the update\n" << Said();
    ASSERT_TRUE(WaitShown({100, 100}, progress_)) << "the update's progress screen stands but is not drawn";
    ASSERT_TRUE(WaitScreen("rallyvanta.main", mark, 60000)) << "the update did not come back\n" << Said();
    updateCall.join();
    EXPECT_TRUE(updateOk) << "the update call failed";

    ExitOperatorMenus();
    if (HasFatalFailure()) return;

    const std::string bytes = testsupport::ReadText(root_ + "/var/orvel/rallyvanta/dialinfo.dat");
    ASSERT_EQ(sizeof(_DIALINFO), bytes.size());
    EXPECT_EQ(std::string::npos, bytes.find("PW9")) << "scrambled";
    _DIALINFO stored;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    DoDialInfoEncryption(&stored, DIALINFO_LIVE_SEED);
    EXPECT_STREQ("5550100", stored.AccessNumber);
    EXPECT_STREQ("OP&1", stored.UserName);
    EXPECT_STREQ("PW9", stored.Password);
    EXPECT_STREQ(host.c_str(), stored.ServerAddress);
    EXPECT_EQ(0, stored.ServiceAccount);
    EXPECT_EQ(1, stored.LastSessionOk);
    for (int h = 0; h < 24; ++h) EXPECT_EQ(h == 17 ? 1 : 0, stored.UpdateHours[h]) << h;
}

// The first connection was made in an earlier run: this run of the setup
// (no front end read the dial-in settings) calls the service from the
// update screen with the stored settings and keeps them.
TEST_F(TournamentSetup, AnUpdateInALaterRunCallsWithTheStoredSettings)
{
    const std::string host = OwnAddress();
    _DIALINFO stored{};
    std::strcpy(stored.AccessNumber, "5550100");
    std::strcpy(stored.UserName, "OP&1");
    std::strcpy(stored.Password, "PW9");
    std::snprintf(stored.ServerAddress, sizeof stored.ServerAddress, "%s", host.c_str());
    std::strcpy(stored.ModemInit, "ATZ");
    std::strcpy(stored.MachineId, "KB1234");
    stored.UpdateHours[5] = 1;
    stored.LastSessionOk = 1;
    stored.Scrambled = 1;
    DoDialInfoEncryption(&stored, DIALINFO_LIVE_SEED);
    const std::string file = root_ + "/var/orvel/rallyvanta/dialinfo.dat";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&stored), sizeof stored);
    }
    ASSERT_EQ(sizeof(_DIALINFO), testsupport::ReadText(file).size());

    ScriptedService update(17751, host.c_str());
    ASSERT_TRUE(update.Listening()) << host;
    bool updateOk = false;
    std::thread updateCall;
    struct Joiner {
        std::thread& t;
        ~Joiner()
        {
            if (t.joinable()) t.join();
        }
    } joiner{updateCall};

    size_t mark = report_.Mark();
    Start();
    ASSERT_TRUE(WaitScreen("main", mark, 60000)) << Said();
    ASSERT_TRUE(TouchTo(kTournamentButton, "rallyvanta.main")) << Said();
    updateCall = std::thread([&] { updateOk = update.Run(Goodbye(), 60000); });
    mark = report_.Mark();
    ASSERT_TRUE(TouchTo(kUpdate, "servicecall")) << "no progress screen of the update\n" << Said();
    ASSERT_TRUE(WaitShown({100, 100}, progress_)) << "the update's progress screen stands but is not drawn";
    ASSERT_TRUE(WaitScreen("rallyvanta.main", mark, 60000)) << "the update did not come back\n" << Said();
    updateCall.join();
    EXPECT_TRUE(updateOk) << "the update did not reach the service\n" << Said();
    ExitOperatorMenus();
    if (HasFatalFailure()) return;

    const std::string bytes = testsupport::ReadText(file);
    ASSERT_EQ(sizeof(_DIALINFO), bytes.size());
    _DIALINFO after;
    std::memcpy(&after, bytes.data(), sizeof after);
    DoDialInfoEncryption(&after, DIALINFO_LIVE_SEED);
    EXPECT_STREQ("5550100", after.AccessNumber);
    EXPECT_STREQ("OP&1", after.UserName);
    EXPECT_STREQ("PW9", after.Password);
    EXPECT_STREQ(host.c_str(), after.ServerAddress);
    EXPECT_EQ(1, after.UpdateHours[5]);
}

} // namespace
