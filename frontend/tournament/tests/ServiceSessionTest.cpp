// Calls to the stand-in tournament service on loopback, the machine being a
// temporary machine root.
#include "CDBLocation.h"
#include "CDBPlayerScores.h"
#include "ServiceTestSupport.h"

namespace {

// The script is one string of service packets, each followed by the reply type and total length
// expected from the machine. Lengths include a 4-byte packet header, so a bare acknowledgement is
// 4. Replies are later looked up by position in Received(), so adding or moving an expect line
// shifts those indexes.
TEST_F(ServiceCall, WholeCallExchangesTablesSettingsAndFiles)
{
    // 40000 bytes is more than two data packets can carry, so the fetch below runs through full
    // packets, a partial one and an empty one.
    std::string file(40000, 'x');
    for (size_t i = 0; i < file.size(); i++) file[i] = char('a' + i % 26);
    ASSERT_TRUE(testsupport::WriteText(MachinePath("/var/orvel/ads/send.txt"), file));

    std::string s;
    s += ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    s += ScriptedService::Packet(PKT_TOURN, Tourn(501, 2, "SPRING CUP")) + "expect 34 4\n";
    s += ScriptedService::Packet(PKT_TOURN, Tourn(502, 1, "SUMMER CUP")) + "expect 34 4\n";
    s += ScriptedService::Packet(PKT_LIST_REQUEST, {}) + "expect 66 142\n";
    // The one new player goes out; the service answers with its permanent ID.
    s += ScriptedService::Packet(PKT_NEW_PLAYER_REQUEST, {}) + "expect 82 374\n";
    std::vector<uint8_t> answer(120, 0);
    // The permanent ID sits at the start of the record. The texts follow at fixed offsets with
    // fixed widths: 8 + 13 = 21, 21 + 5 = 26.
    PutU32(answer.data(), 0, 9001);
    PutText(answer.data(), 8, 13, "ZOE");
    PutText(answer.data(), 21, 5, "1234");
    PutText(answer.data(), 26, 31, "OSLO");
    s += ScriptedService::Packet(PKT_NEW_PLAYER_REQUEST, answer) + "expect 82 4\n";
    s += ScriptedService::Packet(PKT_LOCAL_SCORES_REQUEST, {}) + "expect 104 4\n";
    std::vector<uint8_t> players(97, 0);
    // Player 9002 is sent before the rank record that refers to it, just as tournament 501 went
    // out earlier in the script.
    PutU32(players.data(), 0, 9002);
    PutText(players.data(), 8, 13, "MAX");
    PutText(players.data(), 21, 5, "9999");
    s += ScriptedService::Packet(PKT_PLAYERS, players) + "expect 130 4\n";
    std::vector<uint8_t> rank(34, 0);
    PutU16(rank.data(), 0, 0);
    // The rank record ties tournament 501 to player 9002 by ID; the check on scores.dbf later
    // looks for that 9002.
    PutU32(rank.data(), 2, 501);
    PutU32(rank.data(), 6, 9002);
    PutU32(rank.data(), 10, 1);
    PutU32(rank.data(), 14, 500);
    s += ScriptedService::Packet(PKT_GROUP_RANK, rank) + "expect 116 4\n";
    // One request brings two replies, so it takes up two places in Received().
    s += ScriptedService::Packet(PKT_BOOKS_REQUEST, {}) + "expect 194 1074\nexpect 195 1074\n";
    std::vector<uint8_t> dial(311, 0);
    PutText(dial.data(), 0, 100, "ATZ");
    PutText(dial.data(), 111, 41, "555-0100");
    PutText(dial.data(), 193, 41, "secret");
    PutText(dial.data(), 234, 41, "127.0.0.1");
    // The hour travels as a number, 3, but is stored as a flag: UpdateHours[3] is 1 when the setup
    // is read back.
    dial[307] = 3;
    s += ScriptedService::Packet(PKT_DIALING_OPTIONS, dial) + "expect 546 315\n";
    // A file fetched from the machine, one sent to it, one hostile path.
    std::vector<uint8_t> req(1, 0);
    // A transfer request is one leading byte, the path, and a closing zero byte.
    std::string path = "/var/orvel/ads/send.txt";
    req.insert(req.end(), path.begin(), path.end());
    req.push_back(0);
    // Each data packet spends 16 bytes on headers, 4 for the packet and 12 for the transfer. Two
    // full ones carry 16315 bytes each, 32630 together, leaving 7370, which makes 7386. The packet
    // of 16 bytes has no data and ends the file; each acknowledgement draws the next one.
    s += ScriptedService::Packet(PKT_FTP_SEND_REQUEST, req) + "expect 258 16331\n";
    s += ScriptedService::Packet(PKT_FTP_SEND_ACK, {}) + "expect 258 16331\n";
    s += ScriptedService::Packet(PKT_FTP_SEND_ACK, {}) + "expect 258 7386\n";
    s += ScriptedService::Packet(PKT_FTP_SEND_ACK, {}) + "expect 258 16\n";
    std::vector<uint8_t> recv(1, 0);
    std::string target = "/var/orvel/ads/got.txt";
    recv.insert(recv.end(), target.begin(), target.end());
    recv.push_back(0);
    s += ScriptedService::Packet(PKT_FTP_RECV_REQUEST, recv) + "expect 275 4\n";
    std::vector<uint8_t> data(12, 0);
    // The 12-byte transfer header holds the position at 0, the file's full size at 4 and the bytes
    // in this packet at 8. Here that is position 0, size 5, count 5.
    PutU32(data.data(), 4, 5);
    PutU32(data.data(), 8, 5);
    data.insert(data.end(), {'h', 'e', 'l', 'l', 'o'});
    s += ScriptedService::Packet(PKT_FTP_RECV_DATA, data) + "expect 275 4\n";
    std::vector<uint8_t> last(12, 0);
    // The closing packet stands at position 5 of 5 and carries no data, mirroring the way the
    // machine ends its own sends.
    PutU32(last.data(), 0, 5);
    PutU32(last.data(), 4, 5);
    s += ScriptedService::Packet(PKT_FTP_RECV_DATA, last) + "expect 275 4\n";
    std::vector<uint8_t> hostile(1, 0);
    // The three steps up cancel ads, orvel and var, so the path starts in the ads folder but
    // resolves to /etc/passwd. The machine answers 260 instead of sending data, and the call goes
    // on to its normal goodbye.
    std::string evil = "/var/orvel/ads/../../../etc/passwd";
    hostile.insert(hostile.end(), evil.begin(), evil.end());
    hostile.push_back(0);
    s += ScriptedService::Packet(PKT_FTP_SEND_REQUEST, hostile) + "expect 260 4\n";
    s += Goodbye("COMPLETE.") + "expect 65282 4\n";

    ScriptedService service;
    ASSERT_TRUE(service.Listening());
    ASSERT_TRUE(Call(s, service));
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_EQ(1, KGlob.TournSettingsChanged);
    EXPECT_EQ(1, KGlob.DialIn.LastSessionOk);

    // The login reply: protocol version, software version, the time.
    const std::vector<uint8_t>& login = service.Received()[0];
    // Offsets into a received packet count its 4-byte header, so 4 is the first byte of the
    // payload.
    EXPECT_EQ(10, PacketU16(login.data(), 4, 166));
    EXPECT_EQ(10u, PacketU32(login.data(), 59, 166));
    EXPECT_EQ(2u, PacketU32(login.data(), 63, 166));
    // The new player with its temporary ID, then the dialing reply without
    // the password.
    EXPECT_EQ(7u, PacketU32(service.Received()[4].data(), 4, 374));
    const std::vector<uint8_t>& dialReply = service.Received()[11];
    // Fatal because the checks below index into the reply. The payload has the request's layout
    // moved by the header: 111 becomes 115, 193 becomes 197 and 307 becomes 311.
    ASSERT_EQ(315u, dialReply.size());
    EXPECT_EQ("555-0100", std::string(reinterpret_cast<const char*>(dialReply.data() + 115)));
    // A zero first byte means the password field reads as empty text, though the service had just
    // sent one.
    EXPECT_EQ(0, dialReply[197]);
    EXPECT_EQ(3, dialReply[311]);

    std::string tourney = DbfDump(db_ + "tourney.dbf");
    EXPECT_NE(std::string::npos, tourney.find("SPRING CUP")) << tourney;
    EXPECT_NE(std::string::npos, tourney.find("SUMMER CUP")) << tourney;
    std::string player = DbfDump(db_ + "player.dbf");
    // 9001 shows that the permanent ID from the service's answer reached the player table; the
    // machine had sent this player out as 7.
    EXPECT_NE(std::string::npos, player.find("9001")) << player;
    EXPECT_NE(std::string::npos, player.find("MAX")) << player;
    std::string scores = DbfDump(db_ + "scores.dbf");
    EXPECT_NE(std::string::npos, scores.find("9002")) << scores;

    EXPECT_EQ("hello", testsupport::ReadText(MachinePath("/var/orvel/ads/got.txt")));
    std::string log = testsupport::ReadText(MachinePath("/var/orvel/rallyvanta/updates/xferlog.txt"));
    EXPECT_NE(std::string::npos, log.find("Sent File:      '/var/orvel/ads/send.txt' - Success")) << log;
    EXPECT_NE(std::string::npos, log.find("Received File:  '/var/orvel/ads/got.txt' - Success")) << log;
    EXPECT_NE(std::string::npos, log.find("Refused")) << log;

    // dialinfo.dat holds what the service set, scrambled as the machine
    // keeps it.
    _DIALINFO stored;
    ReadDialInSetup(&stored, MachinePath("/var/orvel/rallyvanta/dialinfo.dat").c_str(), 0, DIALINFO_LIVE_SEED);
    EXPECT_STREQ("555-0100", stored.AccessNumber);
    EXPECT_STREQ("secret", stored.Password);
    EXPECT_EQ(1, stored.UpdateHours[3]);

    // Committed: no backups, a snapshot, a success in the call log.
    struct stat st;
    // A nonzero result from stat means the file does not exist.
    EXPECT_NE(0, stat((db_ + "tourney.bak").c_str(), &st));
    ASSERT_EQ(0, stat(MachinePath("/home/zolt/var.ralvo").c_str(), &st));
    // Reads the mode filled in by the stat just above, so it must stay ahead of the next stat,
    // which overwrites st.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ(0, stat(MachinePath("/home/zolt/var.ralvo/backup.done").c_str(), &st));
    NT_SysSetup setup;
    EXPECT_NE(0, setup.GetIndexedSuccessTime(0));
}

// The stand-in service's own call, as the demo machine gets it.
TEST_F(ServiceCall, BuiltInScriptPlaysAWholeCall)
{
    ScriptedService service;
    ASSERT_TRUE(Call(WholeCallScript(), service));
    EXPECT_EQ(0, NT_last_attempt_error);
    EXPECT_EQ(1, KGlob.DialIn.LastSessionOk);
    EXPECT_NE(std::string::npos, DbfDump(db_ + "tourney.dbf").find("DEMO CUP"));
    EXPECT_NE(std::string::npos, DbfDump(db_ + "player.dbf").find("MAX"));
    EXPECT_NE(std::string::npos, DbfDump(db_ + "location.dbf").find("DEMO ARCADE"));
    std::string billing = testsupport::ReadText(db_ + "operate.txt");
    EXPECT_EQ(1500u, billing.size());
    EXPECT_EQ("Hello from the tournament service\n",
        testsupport::ReadText(MachinePath("/var/orvel/rallyvanta/updates/welcome.txt")));
    // The billing text fetched back is the one just written.
    const std::vector<uint8_t>& fetched = service.Received()[service.Received().size() - 4];
    // 1500 bytes of text plus 16 of headers. The reply is found by counting back from the end, so
    // replies added to the built-in script after this one would move it. The size check is fatal
    // to keep the comparison inside the packet.
    ASSERT_EQ(1516u, fetched.size());
    EXPECT_EQ(0, memcmp(fetched.data() + 16, billing.data(), 1500));
    EXPECT_EQ(82, NVRAMData.SystemVolume);
    // Only the low four bits of the price are compared; the upper bits may hold anything.
    EXPECT_EQ(1, NVRAMData.Games[0].Price & 0x0F);
    _DIALINFO stored;
    ReadDialInSetup(&stored, MachinePath("/var/orvel/rallyvanta/dialinfo.dat").c_str(), 0, DIALINFO_LIVE_SEED);
    EXPECT_STREQ("127.0.0.1", stored.ServerAddress);
    EXPECT_EQ(1, stored.UpdateHours[3]);
    NT_SysSetup setup;
    EXPECT_STREQ("DEMO ARCADE", setup.GetLocationInfo(0));
}

// A call to a machine that has its tables names none of them; a table lost
// while the others stand, or one that is there but no table (emptied, cut
// short), is named in the error log as the next call makes it again.
TEST_F(ServiceCall, ATableLostBesideTheOthersIsNamedAsItIsMadeNew)
{
    // The rows run in order and build on one another: the call in each row makes its table anew,
    // and the third row cuts the location.dbf that the second had remade.
    const struct {
        const char* table;
        bool cut; // cut to half its length instead of removed
        const char* said;
        const char* filled; // what the call writes into it
    } lost[] = {
        {"tourney.dbf", false, "missing; the machine makes it new", "DEMO CUP"},
        {"location.dbf", false, "missing; the machine makes it new", "DEMO ARCADE"},
        {"location.dbf", true, "not a table that can be read", "DEMO ARCADE"},
    };
    // A fatal assertion inside a helper only leaves the helper; this wrapper makes it end the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(CreateCallTables());
    ScriptedService first;
    ASSERT_TRUE(Call(WholeCallScript(), first));
    // The baseline: with all tables in place, the log must not mention a single .dbf file.
    EXPECT_EQ(std::string::npos, testsupport::ReadText(MachinePath("/var/orvel/log")).find(".dbf"))
        << testsupport::ReadText(MachinePath("/var/orvel/log"));
    for (const auto& l : lost) {
        SCOPED_TRACE(std::string(l.table) + (l.cut ? " cut" : " removed"));
        // The log names the table by its path on the machine, without the temporary root that
        // MachinePath puts in front.
        const std::string said = std::string("/var/orvel/rallyvanta/database/") + l.table + ": " + l.said;
        // Starting without a log keeps a message from an earlier row from satisfying this one.
        std::remove(MachinePath("/var/orvel/log").c_str());
        struct stat st;
        ASSERT_EQ(0, stat((db_ + l.table).c_str(), &st));
        // The size comes from the stat above. A halved file still exists, so it must be reported
        // as unreadable and not as missing. The unbraced if and else pair correctly because
        // gtest's macros guard against a dangling else.
        if (l.cut)
            ASSERT_EQ(0, truncate((db_ + l.table).c_str(), st.st_size / 2));
        else
            ASSERT_EQ(0, unlink((db_ + l.table).c_str()));
        ScriptedService again;
        ASSERT_TRUE(Call(WholeCallScript(), again));
        EXPECT_NE(std::string::npos, testsupport::ReadText(MachinePath("/var/orvel/log")).find(said))
            << testsupport::ReadText(MachinePath("/var/orvel/log"));
        // Being made again is not enough: the new table must also hold what this same call
        // delivered.
        EXPECT_NE(std::string::npos, DbfDump(db_ + l.table).find(l.filled));
    }
}

// A link planted where the call writes one of its own files must never lead
// the write elsewhere: the billing text and the snapshot's mark are written
// to a fresh file that replaces the link, the transfer log and the received
// file's temporary copy refuse it.
void PlantLinks(const std::string& victim, const std::vector<std::string>& places)
{
    // The known text is what callers compare afterwards; a write that followed a link would change
    // it.
    ASSERT_TRUE(testsupport::WriteText(victim, "untouched"));
    for (const std::string& place : places) {
        // Cuts the path at its last slash, so ".../updates/xferlog.txt" gives ".../updates".
        const std::string folder = place.substr(0, place.rfind('/'));
        // symlink does not create parent folders, so they have to exist first. It also fails if
        // something already stands at the place, which is why links are planted before the call.
        ASSERT_TRUE(MakeFolders(folder, 0755)) << folder;
        ASSERT_EQ(0, symlink(victim.c_str(), place.c_str())) << place;
    }
}

TEST_F(ServiceCall, FilesThatAreWrittenWholeReplaceAPlantedLink)
{
    const std::string victim = MachinePath("/victim.txt");
    const std::string mark = MachinePath("/home/zolt/var.ralvo/backup.done");
    // At the file and where a temporary file of its name would go.
    PlantLinks(victim, {db_ + "operate.txt", db_ + "operate.txt.tmp", mark, mark + ".tmp"});
    ScriptedService service;
    ASSERT_TRUE(Call(WholeCallScript(), service));
    EXPECT_EQ("untouched", testsupport::ReadText(victim));
    struct stat st;
    // lstat looks at the entry itself. Plain stat would follow a surviving link to the victim,
    // also a regular file, and the check would pass wrongly.
    ASSERT_EQ(0, lstat((db_ + "operate.txt").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(1500u, testsupport::ReadText(db_ + "operate.txt").size());
}

TEST_F(ServiceCall, TheTransferLogAndTemporaryCopyRefuseAPlantedLink)
{
    const std::string victim = MachinePath("/victim.txt");
    PlantLinks(victim,
        {MachinePath("/var/orvel/rallyvanta/updates/xferlog.txt"),
            MachinePath("/var/orvel/rallyvanta/updates/ftptemp.dat")});
    // The file the service offers cannot be taken: the machine says no.
    std::vector<uint8_t> recv(1, 0);
    const std::string target = "/var/orvel/ads/got.txt";
    recv.insert(recv.end(), target.begin(), target.end());
    recv.push_back(0);
    std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
    // The reply is 276 where an accepted file gets 275. The call still runs on to a normal
    // goodbye, so a refused file does not end the session.
    s += ScriptedService::Packet(PKT_FTP_RECV_REQUEST, recv) + "expect 276 4\n";
    s += Goodbye("COMPLETE.") + "expect 65282 4\n";
    ScriptedService service;
    ASSERT_TRUE(Call(s, service));
    EXPECT_EQ("untouched", testsupport::ReadText(victim));
}

// A file the service sends that never arrives whole leaves nothing behind:
// neither its target nor the temporary copy of its first part.
TEST_F(ServiceCall, AFileCutOffMidwayLeavesNoTemporaryCopy)
{
    std::vector<uint8_t> recv(1, 0);
    const std::string target = "/var/orvel/ads/half.txt";
    recv.insert(recv.end(), target.begin(), target.end());
    recv.push_back(0);
    std::vector<uint8_t> part(12, 0);
    // The header announces 10 bytes in all but only 5 come with this packet, so the file is still
    // open when the tail of the script takes over.
    PutU32(part.data(), 4, 10);
    PutU32(part.data(), 8, 5);
    part.insert(part.end(), {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> fetch(1, 0);
    // This test does not create the file, so the machine answers the request with 260.
    const std::string sent = "/var/orvel/ads/missing.txt";
    fetch.insert(fetch.end(), sent.begin(), sent.end());
    fetch.push_back(0);
    // The tail is what happens after the first half has arrived. The first two lose the line and
    // record 34; the third ends normally with 0, so the cleanup cannot depend on the call having
    // failed.
    struct Case {
        const char* name;
        std::string tail;
        int error;
    } cases[] = {
        {"the service resets the line", "reset\n", 34},
        {"the service hangs up", "close\n", 34},
        {"the service asks for another file instead",
            ScriptedService::Packet(PKT_FTP_SEND_REQUEST, fetch) + "expect 260 4\n" + Goodbye("COMPLETE.")
                + "expect 65282 4\n",
            0},
    };
    const std::string temp = MachinePath("/var/orvel/rallyvanta/updates/ftptemp.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        s += ScriptedService::Packet(PKT_FTP_RECV_REQUEST, recv) + "expect 275 4\n";
        s += ScriptedService::Packet(PKT_FTP_RECV_DATA, part) + "expect 275 4\n";
        s += c.tail;
        ScriptedService service;
        bool ok = false;
        // The script runs on a second thread because the machine's side of the call occupies this
        // one. ok is captured by reference and may be read only after the join.
        std::thread t([&] { ok = service.Run(s, 20000); });
        NT_Connect_To_Server(0, service.Port());
        t.join();
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.error, NT_last_attempt_error);
        EXPECT_FALSE(testsupport::Exists(temp));
        EXPECT_FALSE(testsupport::Exists(MachinePath(target.c_str())));
    }
}

TEST_F(ServiceCall, CallsThatFailMidwayRestoreEveryTable)
{
    // The raw headers are two little-endian 16-bit values, type then length: 11000300 gives length
    // 3, less than the header itself, and 1100204e gives 0x4E20, which is 20000. In the last two
    // cases the machine still answers with 65282, yet the call counts as failed.
    struct Case {
        const char* name;
        std::string tail;
        int error;
    } cases[] = {
        {"early goodbye", "close\n", 34},
        {"header of 3 bytes", "raw 11000300\n", 34},
        {"header of 20000 bytes", "raw 1100204e\n", 34},
        {"server error", Goodbye("SERVER ERROR.") + "expect 65282 4\n", 34},
        {"unknown request", ScriptedService::Packet(4242, {}) + "expect 65282 4\n", 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each case and compared as whole files, so even a change of a single
        // byte in a restored table shows.
        std::string before = testsupport::ReadText(db_ + "tourney.dbf"),
                    players = testsupport::ReadText(db_ + "player.dbf");
        std::string s = ScriptedService::Packet(PKT_LOGIN_REQUEST, {}) + "expect 18 166\n";
        // The tournament is accepted and acknowledged before the failure, so there is a change to
        // undo.
        s += ScriptedService::Packet(PKT_TOURN, Tourn(601, 2, "LOST CUP")) + "expect 34 4\n";
        s += c.tail;
        ScriptedService service;
        Call(s, service);
        EXPECT_EQ(c.error, NT_last_attempt_error);
        EXPECT_EQ(before, testsupport::ReadText(db_ + "tourney.dbf"));
        EXPECT_EQ(players, testsupport::ReadText(db_ + "player.dbf"));
        struct stat st;
        // The backup must be gone after a restore too, just as it is after a successful call.
        EXPECT_NE(0, stat((db_ + "tourney.bak").c_str(), &st));
        NT_SysSetup setup;
        EXPECT_NE(0, setup.GetIndexedAttemptErr(0));
    }
}

TEST_F(ServiceCall, RefusedConnectionIsRecordedAndChangesNothing)
{
    std::string before = testsupport::ReadText(db_ + "player.dbf");
    int port;
    {
        // The inner block ends the service's life before the call is made; only its port number is
        // kept, with nothing left listening there.
        ScriptedService closed;
        port = closed.Port();
    }
    // Called directly and without a second thread, since there is no script to play.
    NT_Connect_To_Server(0, port);
    // A connection that is not made records 12, apart from the 34 of a session that breaks after
    // login. The same code must also be in entry 0 of the stored call log.
    EXPECT_EQ(12, NT_last_attempt_error);
    EXPECT_EQ(before, testsupport::ReadText(db_ + "player.dbf"));
    NT_SysSetup setup;
    EXPECT_EQ(12, setup.GetIndexedAttemptErr(0));
}

} // namespace
