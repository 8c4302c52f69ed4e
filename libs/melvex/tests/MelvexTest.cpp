// The jukebox link as the front end and the operator setup use it, driven
// through the control file in a machine root of the test's own.
#include "melvex.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "MachineRoot.h"
#include "hostkit.h"
#include "CabTestHost.h"
#include "TempMachineRoot.h"

namespace {

// The jukebox's books as its host would keep them, and how often it was
// told they changed.
struct JukeboxBooks {
    uint16_t current;
    uint32_t lifetime;
    // Counted up by the host's imageChanged callback.
    unsigned told;
} Jukebox;

// Puts the credit counter and the jukebox's books back to a known start. Any values a test wants
// in them must be set after this call.
void UseTestHosts()
{
    // Static because MelvexSetHost keeps the pointer after this function returns. The lambda
    // captures nothing, which lets it convert to the plain function pointer the struct holds.
    static const MelvexHost host{&Jukebox.current, &Jukebox.lifetime, [] { Jukebox.told++; }};
    UseTestBooks();
    Jukebox = {};
    MelvexSetHost(&host);
}

class Melvex : public ::testing::Test {
protected:
    // The folder must exist first: both the control file and the record are created inside it, and
    // neither write makes folders.
    void SetUp() override
    {
        ASSERT_TRUE(machine_.Ok());
        ASSERT_TRUE(MakeFolders(MachinePath("/var/config")));
        UseTestHosts();
    }
    // The stream is a temporary, closed at the end of the statement, so the whole text is in the
    // file before StartMelovendra reads it. A std::string is written by its length, so a NUL
    // inside it gets through.
    void Control(const std::string& text)
    {
        std::ofstream(MachinePath("/var/config/melvex.ctl"), std::ios::binary) << text;
    }
    // Writes the control file before the start, since the file is read only then. The pointer is
    // null when the text is refused, so callers assert on it first.
    std::unique_ptr<CMelvexNetInterface> Start(const std::string& text)
    {
        Control(text);
        return std::unique_ptr<CMelvexNetInterface>(StartMelovendra());
    }
    // A record that was never created reads as an empty list, which is how tests show that nothing
    // was sent.
    std::vector<std::string> Record()
    {
        std::vector<std::string> lines;
        std::ifstream in(MachinePath("/var/config/melvex.log"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // GoogleTest builds a new fixture object for each test, so each gets a root of its own and no
    // record from another test.
    testsupport::TempMachineRoot machine_{"melvex"};
};

TEST_F(Melvex, NoControlFileMeansNoJukebox)
{
    // An old entry must go even when no jukebox is found.
    mx_error_log.push_back("left over from an earlier start");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(StartMelovendra(), nullptr);
    // Absence is the normal case of most machines: nothing to complain about.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(mx_error_log.empty());
    EXPECT_EQ(melvex_link, 0);
}

TEST_F(Melvex, MalformedControlFileIsReportedAndLeavesNoJukebox)
{
    // The second field is only a part of the expected message, because the full one also holds the
    // path of the temporary root.
    struct Case {
        std::string text;
        std::string says;
    };
    // Many of the values lie one step outside the range: 101, 128, 60001, or 192 bytes of message.
    // The text with the NUL gives its length of 15, since a string built from the bare literal
    // would end at the NUL. The last two go over the line limit and the file limit.
    const Case cases[] = {
        {"state 2\nspeed 9\n", "line 2: unknown setting \"speed\""},
        {"volume 101\n", "line 1: \"volume\" takes a number from 0 to 100"},
        {"volume -1\n", "from 0 to 100"},
        {"volume 5x\n", "from 0 to 100"},
        {"volume\n", "from 0 to 100"},
        {"connected 2\n", "\"connected\" takes a number from 0 to 1"},
        {"link 128\n", "from -128 to 127"},
        {"take 3\n", "\"take\" is only a request"},
        {"poll take 0\n", "from 1 to 65535"},
        {"volume_bar 500\n", "\"volume_bar\" is only a request"},
        {"poll volume_bar 60001\n", "from 1 to 60000"},
        {"poll\n", "unknown setting \"\""},
        {"reconnect maybe\n", "takes ok or fail"},
        {"message " + std::string(192, 'm') + "\n", "\"message\" text must be 0 to 191 bytes"},
        {"log \n", "\"log\" text must be 1 to 255 bytes"},
        {std::string("# fine\nlog a\0b\n", 15), "line 2: NUL byte in line"},
        {"log " + std::string(2000, 'x') + "\n", "line 1: line longer than 1024 bytes"},
        {std::string(70000, '#'), "file larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because one of the texts is 70000 bytes long.
        SCOPED_TRACE(c.text.substr(0, 40));
        Control(c.text);
        ::testing::internal::CaptureStderr();
        CMelvexNetInterface* mx = StartMelovendra();
        std::string err = ::testing::internal::GetCapturedStderr();
        // A check that goes on after failing, so the delete below still frees an object that
        // should not have been made; deleting null does nothing.
        EXPECT_EQ(mx, nullptr);
        delete mx;
        EXPECT_NE(err.find("melvex.ctl"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("running without a jukebox"), std::string::npos) << err;
        EXPECT_TRUE(mx_error_log.empty());
    }
}

TEST_F(Melvex, EmptyControlFileGivesAWorkingJukeboxWithDefaults)
{
    // A comment and a blank line hold no settings, but the file exists, and that alone makes a
    // jukebox.
    auto mx = Start("# a jukebox with nothing to say\n\n");
    ASSERT_NE(mx, nullptr);
    ASSERT_NE(mx->Connection, nullptr);
    EXPECT_EQ(mx->Connection->Connected, 1);
    EXPECT_EQ(mx->State, MX_STATE_WORKING);
    EXPECT_TRUE(mx->Visable());
    EXPECT_FALSE(mx->SideBarsWanted());
    EXPECT_EQ(mx->DataWaiting, 0);
    EXPECT_EQ(mx->MessageChanged, 0);
    EXPECT_STREQ(mx->Message, "");
    EXPECT_EQ(mx->Volume, 50);
    EXPECT_EQ(mx->ErrorCount, 0);
    EXPECT_EQ(melvex_link, 1);
    // The start volume counts as already sent, so the first Poll has nothing to record.
    EXPECT_EQ(mx->Poll(0, nullptr, 0), 0);
    EXPECT_TRUE(Record().empty());
}

TEST_F(Melvex, StartSettingsReachTheInterface)
{
    using Check = std::function<bool(const CMelvexNetInterface&)>;
    // Each line is paired with a test of its effect. The link and log checks ignore the object
    // they are given, because those values are global. "hardware 7" shows that the number isn't
    // held to the named types, and the log text ending in a carriage return shows that it is
    // dropped.
    const std::pair<std::string, Check> cases[] = {
        {"state 1", [](const CMelvexNetInterface& m) { return m.State == 1; }},
        {"connected 0", [](const CMelvexNetInterface& m) { return m.Connection->Connected == 0; }},
        {"visible 0", [](const CMelvexNetInterface& m) { return !m.Visable(); }},
        {"sidebars 1", [](const CMelvexNetInterface& m) { return m.SideBarsWanted(); }},
        {"new_albums 1", [](const CMelvexNetInterface& m) { return m.NewAlbums == 1; }},
        {"top_songs 1", [](const CMelvexNetInterface& m) { return m.TopSongs == 1; }},
        {"message Now playing: <b>Track 7</b>",
            [](const CMelvexNetInterface& m) {
                return strcmp(m.Message, "Now playing: <b>Track 7</b>") == 0 && m.MessageChanged == 1;
            }},
        {"message " + std::string(191, 'z'), [](const CMelvexNetInterface& m) { return strlen(m.Message) == 191; }},
        {"volume 100", [](const CMelvexNetInterface& m) { return m.Volume == 100; }},
        {"revision 42", [](const CMelvexNetInterface& m) { return m.Revision == 42; }},
        {"hardware 7", [](const CMelvexNetInterface& m) { return m.HardwareType == 7; }},
        {"errors 17", [](const CMelvexNetInterface& m) { return m.ErrorCount == 17; }},
        {"link -1", [](const CMelvexNetInterface&) { return melvex_link == -1; }},
        {"log disk full\r",
            [](const CMelvexNetInterface&) { return mx_error_log == std::vector<std::string>{"disk full"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.substr(0, 40));
        // Starting again for each case also resets the globals, so an entry from one case can't
        // satisfy the next.
        auto mx = Start(c.first + "\n");
        ASSERT_NE(mx, nullptr);
        EXPECT_TRUE(c.second(*mx));
    }
}

// The front end's drain: poll while data waits and Poll says more follows.
int Drain(CMelvexNetInterface& mx)
{
    // The limit of 100 turns a DataWaiting that never clears into a failed count instead of a test
    // that hangs.
    int polls = 0;
    while (mx.DataWaiting && polls < 100) {
        ++polls;
        // The Poll that answers 0 has still applied a request and is already counted, so three
        // waiting requests give 3.
        if (!mx.Poll(0, nullptr, 0)) break;
    }
    return polls;
}

TEST_F(Melvex, RequestsArriveOnePerPollInFileOrder)
{
    auto mx = Start("log boot\n"
                    "poll message First\n"
                    "poll new_albums 1\n"
                    "poll log coin jam\n"
                    "poll visible 0\n");
    ASSERT_NE(mx, nullptr);
    EXPECT_EQ(mx->DataWaiting, 1);
    // Answers 1 because three more requests wait after this one.
    EXPECT_EQ(mx->Poll(0, nullptr, 0), 1);
    EXPECT_STREQ(mx->Message, "First");
    EXPECT_EQ(mx->MessageChanged, 1);
    // Still 0: the second request must not come in with the first.
    EXPECT_EQ(mx->NewAlbums, 0);
    EXPECT_EQ(Drain(*mx), 3);
    EXPECT_EQ(mx->NewAlbums, 1);
    EXPECT_FALSE(mx->Visable());
    // "boot" was added at the start and "coin jam" by a Poll, both to the same log.
    EXPECT_EQ(mx_error_log, (std::vector<std::string>{"boot", "coin jam"}));
    EXPECT_EQ(mx->DataWaiting, 0);
    EXPECT_EQ(mx->Poll(0, nullptr, 0), 0);
}

TEST_F(Melvex, DroppedLinkHoldsRequestsUntilReconnect)
{
    // The first request closes the connection, so the drain ends after one Poll with the message
    // still queued.
    auto mx = Start("poll connected 0\npoll message after\n");
    ASSERT_NE(mx, nullptr);
    EXPECT_EQ(Drain(*mx), 1);
    EXPECT_EQ(mx->Connection->Connected, 0);
    EXPECT_EQ(mx->DataWaiting, 0);
    // A Poll on a closed connection must not use up the queued message; the empty text below shows
    // that it didn't.
    EXPECT_EQ(mx->Poll(0, nullptr, 0), 0);
    EXPECT_STREQ(mx->Message, "");

    mx->Reconnect();
    EXPECT_EQ(mx->Connection->Connected, 1);
    EXPECT_EQ(mx->DataWaiting, 1);
    EXPECT_EQ(Drain(*mx), 1);
    EXPECT_STREQ(mx->Message, "after");
    // A drop that comes from the jukebox is no goodbye, so only the reconnect is recorded.
    EXPECT_EQ(Record(), (std::vector<std::string>{"reconnect"}));
}

TEST_F(Melvex, GoodbyeClosesOnceAndFailedReconnectsCountErrors)
{
    // Starts one below the limit of 16, so two failed reconnects bring the count to 17, just past
    // it.
    auto mx = Start("reconnect fail\nerrors 15\n");
    ASSERT_NE(mx, nullptr);
    mx->Process_Goodbye();
    // The connection is already closed, so this second call adds no line to the record.
    mx->Process_Goodbye();
    EXPECT_EQ(mx->Connection->Connected, 0);
    mx->Reconnect();
    mx->Reconnect();
    EXPECT_EQ(mx->Connection->Connected, 0);
    // Past the limit the front end gives the jukebox up.
    EXPECT_GT(mx->ErrorCount, MX_ERROR_LIMIT);
    EXPECT_EQ(Record(), (std::vector<std::string>{"goodbye", "reconnect failed", "reconnect failed"}));
}

TEST_F(Melvex, TakenCreditsLeaveTheCounterAndEnterTheJukeboxBooks)
{
    // The credits and books before the request, then what must be left on the counter and stand in
    // the books after it.
    struct Case {
        unsigned credits, take;
        uint16_t bookCurrent;
        uint32_t bookLifetime;
        unsigned leftCredits, current, lifetime;
    };
    // In the second row 5 are asked for and 2 are there, so the books go from 4 to 6 and from 100
    // to 102. In the last row 9 credits would take both books past their top, so both stop there,
    // yet all 9 leave the counter.
    const Case cases[] = {
        {10, 3, 0, 0, 7, 3, 3}, {2, 5, 4, 100, 0, 6, 102}, // only what is there is taken
        {0, 5, 4, 100, 0, 4, 100},                         // nothing there, nothing booked
        {9, 9, 65530, 0xFFFFFFFAu, 0, 65535, 0xFFFFFFFFu}, // books stop at their top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.take);
        // Run for every row so that the count of callbacks starts at 0; the row's values follow
        // because this call clears them.
        UseTestHosts();
        Books.Credits = c.credits;
        Jukebox.current = c.bookCurrent;
        Jukebox.lifetime = c.bookLifetime;
        auto mx = Start("poll take " + std::to_string(c.take) + "\n");
        ASSERT_NE(mx, nullptr);
        // The credits move here, not at the start, since "take" is a request.
        Drain(*mx);
        EXPECT_EQ(Books.Credits, c.leftCredits);
        EXPECT_EQ(Jukebox.current, c.current);
        EXPECT_EQ(Jukebox.lifetime, c.lifetime);
        // Booked credits must reach the disk: the host is told each time.
        EXPECT_EQ(Jukebox.told, c.leftCredits < c.credits ? 1u : 0u);
    }
}

TEST_F(Melvex, ChangedVolumeIsSentOnceAndKeptInRange)
{
    auto mx = Start("volume 50\n");
    ASSERT_NE(mx, nullptr);
    mx->Poll(0, nullptr, 0); // unchanged: nothing to send
    mx->Volume = 51;
    mx->Poll(0, nullptr, 0);
    // The second Poll finds 51 already sent and records nothing.
    mx->Poll(0, nullptr, 0);
    // Brought down to 100 before it is compared and recorded, so 250 never shows up in the record.
    mx->Volume = 250;
    mx->Poll(0, nullptr, 0);
    EXPECT_EQ(mx->Volume, 100);
    mx->Process_Goodbye();
    mx->Volume = 10; // no link: the change waits
    // With the connection closed, Poll returns before it looks at the volume, so "goodbye" stays
    // the last line.
    mx->Poll(0, nullptr, 0);
    EXPECT_EQ(Record(), (std::vector<std::string>{"volume 51", "volume 100", "goodbye"}));
}

// A volume turned at the jukebox: the machine is asked to show its bar for
// the given time from the poll that brings the request.
TEST_F(Melvex, VolumeBarRequestSetsTheDisplayEndFromThePoll)
{
    // Volume 80 comes from the jukebox and differs from the 70 at the start, so it would be sent
    // back if Poll did not mark it as sent.
    auto mx = Start("volume 70\npoll volume 80\npoll volume_bar 1500\n");
    ASSERT_NE(mx, nullptr);
    EXPECT_EQ(mx->VolumeDisplayEnd, 0u);
    mx->Poll(0, nullptr, 0);
    EXPECT_EQ(mx->Volume, 80);
    EXPECT_EQ(mx->VolumeDisplayEnd, 0u) << "one request a poll";
    // Poll reads the clock itself, so the exact end can't be known here. The two readings around
    // it set the bounds: the end must lie between before + 1500 and after + 1500.
    const uint32_t before = SystemTimer();
    mx->Poll(0, nullptr, 0);
    const uint32_t after = SystemTimer();
    EXPECT_GE(mx->VolumeDisplayEnd, before + 1500);
    EXPECT_LE(mx->VolumeDisplayEnd, after + 1500);
    // The jukebox's own volume is no change of the machine's to send back.
    EXPECT_EQ(Record(), std::vector<std::string>{});
}

TEST_F(Melvex, OperatorCallsAndLogAreRecorded)
{
    auto mx = Start("log first\n");
    ASSERT_NE(mx, nullptr);
    mx->Backroom_Request();
    MX_Log("Could Lost Connection To Jukebox", 3);
    // Null text is ignored and must add neither a log entry nor a line to the record.
    MX_Log(nullptr, 3);
    // "first" is missing here because a log line from the control file goes only to the error log;
    // MX_Log writes to both.
    EXPECT_EQ(Record(), (std::vector<std::string>{"backroom", "log 3 Could Lost Connection To Jukebox"}));
    // Stops the test on a wrong size, because the next line reads the second entry.
    ASSERT_EQ(mx_error_log.size(), 2u);
    EXPECT_EQ(mx_error_log[1], "Could Lost Connection To Jukebox");
    // Adds 105 entries to the 2 already there, 107 in all. The oldest 7 are dropped: those two and
    // entries 0 to 4, so the log runs from "entry 5" to "entry 104".
    for (int i = 0; i < MX_ERROR_LOG_MAX + 5; ++i) MX_Log(("entry " + std::to_string(i)).c_str(), 1);
    ASSERT_EQ(mx_error_log.size(), (size_t)MX_ERROR_LOG_MAX);
    EXPECT_EQ(mx_error_log.front(), "entry 5");
    EXPECT_EQ(mx_error_log.back(), "entry " + std::to_string(MX_ERROR_LOG_MAX + 4));
}

} // namespace
