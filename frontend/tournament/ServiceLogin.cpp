// The request area of the login and of the tournament tables' exchange:
// tournaments, the tournament list, new and known players, local scores out
// and group rankings in.
#include "ServiceLogin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CDBLocation.h"
#include "CDBPlayer.h"
#include "CDBPlayerScores.h"
#include "CDBTournament.h"
#include "ErrorLog.h"
#include "MachineHardwareId.h"
#include "NVRAMImage.h"
#include "RallyvantaSocket.h"
#include "ServiceConfig.h"
#include "ServicePackets.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"

namespace {

// Process_Login_Request scans the major and minor numbers out of this text, so its start must
// match the sscanf format there. "V10.02" gives 10 and 2; the minor's leading zero is lost.
const char kVersionString[] = "QK7151 V10.02";
const uint32_t kSuspiciousRecord = 20000000;

// The clock rule of a login: the minute follows the service, the hour is
// kept unless the two minutes lie on either side of an hour's turn.
time_t ServiceClockTarget(time_t now, int serverMinute)
{
    // The minute is replaced, and the hour moves by one when the two minutes are 30 or more apart.
    // At 10:50 a service minute of 5 gives 11:05; at 10:10 a minute of 55 gives 9:55; at 10:45 a
    // minute of 20 gives 10:20, since 25 is below 30. The caller must keep out minutes beyond 0 to
    // 59.
    tm t;
    localtime_r(&now, &t);
    int m = t.tm_min, s = serverMinute;
    if (s < 30) {
        if (m >= 30 && m - s >= 30) t.tm_hour += 1;
    } else if (m < 31 && s - m >= 30) {
        t.tm_hour -= 1;
    }
    // The hour may now be 24 or -1; mktime brings it into range and carries the day, so 23:50 with
    // minute 5 becomes 00:05 of the next day.
    t.tm_min = s;
    // -1 lets mktime work out daylight saving for the new time instead of keeping the old time's
    // flag.
    t.tm_isdst = -1;
    return mktime(&t);
}

} // namespace

time_t NT_ServiceClockTarget(time_t now, int serverMinute)
{
    return ServiceClockTarget(now, serverMinute);
}

LoginRequests::LoginRequests(SessionPort& session, SessionState& state) : Session(session), State(state)
{
    // A Length of 0, less than a bare header, is how Process_Local_Score_Request sees that no
    // packet has been built yet.
    memset(&LocalScores, 0, sizeof LocalScores);
}

// Marks the session logged in, fills the reply, then corrects the machine's clock if the service
// sent a usable minute, and sends the reply last.
bool LoginRequests::Process_Login_Request()
{
    Session.Output("LOGGING IN TO RALLYVANTA SERVER");
    State.LoggedIn = 1;
    State.LoggedInSince = g_call_clock_ms();
    const uint8_t* req = Session.Request();
    size_t reqLength = Session.RequestLength();
    using Q = LoginRequestPacket;
    using R = LoginReplyPacket;
    // A request of 4 bytes has no minute, one of 6 does. Both the default of -1 and a sent 0xFFFF,
    // which the cast turns into -1, fail the range test below and leave the clock alone.
    bool hasMinute = reqLength >= Q::Minute.End();
    int serverMinute = hasMinute ? int16_t(Get<Q::Minute>(req, reqLength)) : -1;

    // Zeroed first because the unused fields, and the account fields when no account was issued,
    // are not written below.
    uint8_t r[R::kLength] = {};
    PutHeader(r, PKT_LOGIN_REPLY, sizeof r);
    Put<R::Version>(r, 10);
    char serial[R::Serial.Size] = {};
    memcpy(serial, NVRAMData.GameSerialNo, sizeof NVRAMData.GameSerialNo);
    PutText<R::Serial>(r, serial);
    ReadServiceLoginText(reinterpret_cast<char*>(At<R::LoginText>(r)), R::LoginText.Size);
    MachineHardwareId(At<R::HardwareId>(r));
    int major = 0, minor = 0;
    sscanf(kVersionString, "QK7151 V%d.%d", &major, &minor);
    Put<R::Major>(r, uint32_t(major));
    Put<R::Minor>(r, uint32_t(minor));
    PutBytes<R::Check>(r, State.LoginCheck);
    // The last of the 9 bytes is forced to zero, so the field ends in a NUL whatever
    // State.LoginCheck holds.
    At<R::Check>(r)[R::Check.Size - 1] = 0;
    // Taken before the clock is corrected below, so the service hears the machine's uncorrected
    // time.
    Put<R::Time>(r, uint32_t(time(nullptr)));
    const _DIALINFO& d = KGlob.DialIn;
    Put<R::Account>(r, d.ServiceAccount);
    // The account travels only when the service issued it.
    if (d.ServiceAccount) {
        PutBytes<R::AccessNumber>(r, d.AccessNumber);
        PutBytes<R::UserName>(r, d.UserName);
        PutBytes<R::Password>(r, d.Password);
    }
    PutBytes<R::PartNo>(r, NVRAMData.SystemPartNo);
    Put<R::Blank>(r, ' ');
    PutBytes<R::PartRev>(r, NVRAMData.SystemPartRev);

    if (hasMinute && serverMinute >= 0 && serverMinute < 60) {
        time_t before = time(nullptr);
        tm t;
        localtime_r(&before, &t);
        // Minutes alone are compared: a clock whose minute agrees is not touched, whatever its
        // hour.
        if (t.tm_min != serverMinute) {
            time_t target = ServiceClockTarget(before, serverMinute);
            SetMachineClock(target);
            io_setup_heartbeat();
            // Judged against the time read before the change: a clock set
            // back re-arms the theft deterrent.
            if (NVRAMData.Options[OptTheftDeterrent] && target < before) {
                NVRAMData.TheftDetTime = 1;
                PutNVRAM();
            }
            State.LastActivity = g_call_clock_ms();
        }
    }
    return Session.SendPacket(r, sizeof r);
}

// Closing and deleting take two steps: the first such request closes an open tournament and drops
// its scores, and a deleting one that finds it already closed removes the record and its score
// table. The statuses from scheduled to ended insert or update the record. Another status, or a
// closing one for an unknown ID, changes nothing and is still acknowledged.
bool LoginRequests::Process_Tourn_Request()
{
    if (!State.TournTable) return false;
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using T = TournPacket;
    long id = long(Get<T::Id>(p, n));
    uint32_t status = Get<T::Status>(p, n);
    // The packet's times are signed seconds from now, not clock times. Get returns them unsigned,
    // so the casts matter: 0xFFFFF1F0 becomes -3600, an hour ago, where the raw value would lie
    // some 136 years ahead.
    time_t now = time(nullptr);
    // With all false, as when a tournament closes, the group names, prizes and LastUpdt keep their
    // stored values.
    auto fill = [&](bool all) {
        CDBTournament& t = *State.TournTable;
        t.ID = int32_t(id);
        t.Game = int32_t(Get<T::Game>(p, n));
        t.Start = now + int32_t(Get<T::Start>(p, n));
        t.End = now + int32_t(Get<T::End>(p, n));
        t.ShowDate = now + int32_t(Get<T::ShowDate>(p, n));
        t.Credits = int32_t(Get<T::Credits>(p, n));
        t.GameOpts = Get<T::GameOpts>(p, n);
        t.RandSeed = Get<T::RandSeed>(p, n);
        t.SeedInc = Get<T::SeedInc>(p, n);
        GetText<T::Name>(p, n, t.Name, sizeof t.Name);
        GetText<T::Desc>(p, n, t.Desc, sizeof t.Desc);
        if (all) {
            for (unsigned g = 0; g < T::Group.Count; g++) {
                GetText<T::Group>(p, n, t.Group[g], sizeof t.Group[g], g);
                GetText<T::Prize>(p, n, t.Prize[g], sizeof t.Prize[g], g);
            }
            CDBase::TodayText(t.LastUpdt);
        }
    };
    if (status == TOURN_STATUS_CLOSED || status == TOURN_STATUS_DELETED) {
        if (State.TournTable->Find_ID(id, FIND_FIRST)) {
            if (State.TournTable->Status != TOURN_STATUS_CLOSED) {
                fill(false);
                State.TournTable->Status = TOURN_STATUS_CLOSED;
                State.TournTable->Write_Record();
                if (State.ScoresTable) State.ScoresTable->Delete_Tournament_Records(id);
            } else if (status == TOURN_STATUS_DELETED) {
                State.TournTable->Delete();
                char name[32];
                CDBPlayerScores::TournamentTableName(id, name, sizeof name);
                // The tournament's own score table goes with it, and only a
                // plain file does: anything else there is the operator's.
                const std::string table = std::string(CDBase::DatabaseFolder()) + name;
                TableFile stood;
                if (!ActOnLookedAtPlainFile(
                        table, [&] { return unlink(table.c_str()) == 0; }, &stood)
                    && (stood == TableFile::Link || stood == TableFile::Folder || stood == TableFile::NotPlain))
                    ReportDamagedFile(table,
                        "not removed with its deleted tournament (" + CDBase::DamagedFault(stood, 0) + ")",
                        "the machine neither writes through it nor removes it: the operator must remove it by hand");
            }
        }
    } else if (status >= TOURN_STATUS_SCHEDULED && status <= TOURN_STATUS_ENDED) {
        // The packet brings no play or credit totals, so the machine's own are read before the
        // record is refilled and put back after. A tournament new to the table starts both at 0.
        bool found = State.TournTable->Find_ID(id, FIND_FIRST);
        int32_t plays = found ? State.TournTable->TotPlays : 0, credits = found ? State.TournTable->TotCredits : 0;
        if (!found) {
            State.TournTable->New_Record();
            memset(State.TournTable->Name, 0, sizeof State.TournTable->Name);
        }
        fill(true);
        State.TournTable->Status = int32_t(status);
        State.TournTable->TotPlays = plays;
        State.TournTable->TotCredits = credits;
        State.TournTable->Write_Record();
    }
    if (!Session.TablesWritten()) return false;
    return Session.SendBare(PKT_TOURN_ACK);
}

// Lists at most 10 tournaments in the order of statuses below, so closed ones fall off first: with
// 4 running, 3 ended and 5 scheduled, 3 of the scheduled fit and no closed one does. Slots not
// filled stay zero.
bool LoginRequests::Process_List_Request()
{
    Session.Output("PROCESSING TOURNAMENT INFORMATION");
    if (!State.TournTable) return false;
    using L = ListReplyPacket;
    uint8_t r[L::kLength] = {};
    PutHeader(r, PKT_LIST_REPLY, sizeof r);
    Put<L::MaxPlayerId>(r, State.MaxPlayerId);
    Put<L::MaxLocationId>(r, State.MaxLocationId);
    PutText<L::LastUpdt>(r, "00000000");
    static const long order[] = {TOURN_STATUS_RUNNING, TOURN_STATUS_ENDED, TOURN_STATUS_SCHEDULED, TOURN_STATUS_CLOSED};
    unsigned count = 0;
    for (long status : order) {
        for (bool f = State.TournTable->Find_Status(status, FIND_FIRST); f && count < L::TournId.Count;
             f = State.TournTable->Find_Status(status, FIND_NEXT)) {
            // The date's eight characters as stored, whatever they hold.
            if (count == 0) memcpy(At<L::LastUpdt>(r), State.TournTable->LastUpdt, L::LastUpdt.Size - 1);
            Put<L::TournId>(r, uint32_t(State.TournTable->ID), count);
            Put<L::TotCredits>(r, uint32_t(State.TournTable->TotCredits), count);
            Put<L::TotPlays>(r, uint32_t(State.TournTable->TotPlays), count);
            count++;
        }
    }
    return Session.SendPacket(r, sizeof r);
}

// The next new player (a TEMPID at or above NextTempId), or the bare header.
bool LoginRequests::ReplyNextNewPlayer()
{
    using R = NewPlayerReplyPacket;
    uint8_t r[R::kLength] = {};
    // A round that skips a record has already moved NextTempId past its key, so the record is not
    // met again and the loop ends. At kNoTempId no further search is made.
    while (State.NextTempId != kNoTempId && State.PlayerTable) {
        // The walk steps to the next larger temporary ID that exists, not +1:
        // temporary IDs have gaps.
        SPlayer* best = nullptr;
        // Looks for the smallest key not below NextTempId. With keys 3, 7 and 12 and NextTempId 4
        // it finds 7; the next search, from 8, finds 12.
        for (SPlayer* n = State.PlayerIndex; n;) {
            if (n->Key >= State.NextTempId) {
                if (!best || n->Key < best->Key) best = n;
                n = n->Left;
            } else {
                n = n->Right;
            }
        }
        Session.ProgressStep();
        if (!best) break;
        // Of equal temporary IDs, the one inserted first, as a search finds it.
        best = FindPlayerNode(State.PlayerIndex, best->Key);
        State.NextTempId = best->Key == kNoTempId ? kNoTempId : best->Key + 1;
        // The index also holds players under permanent IDs, so the record itself must still carry
        // this temporary ID and no permanent one; otherwise the walk goes on.
        if (!State.PlayerTable->Read_Record(best->Value) || State.PlayerTable->TempID != best->Key
            || State.PlayerTable->ID != 0)
            continue;
        CDBPlayer& pl = *State.PlayerTable;
        NewPlayerRecord = best->Value;
        NewPlayerTemp = pl.TempID;
        PutHeader(r, PKT_NEW_PLAYER_REPLY, sizeof r);
        Put<R::TempId>(r, uint32_t(pl.TempID));
        Put<R::Language>(r, uint32_t(pl.Language));
        PutText<R::Handle>(r, pl.Handle);
        PutText<R::Pin>(r, pl.PIN);
        PutText<R::City>(r, pl.City);
        PutText<R::State>(r, pl.State);
        PutText<R::DateAdded>(r, pl.DateAdded);
        PutText<R::LastUpdate>(r, pl.LastUpdate);
        PutText<R::Birthday>(r, pl.Birthday);
        PutText<R::FirstName>(r, pl.FirstName);
        PutText<R::LastName>(r, pl.LastName);
        PutText<R::Address>(r, pl.Address);
        PutText<R::PostalCode>(r, pl.PostalCode);
        PutText<R::Country>(r, pl.Country);
        PutText<R::Phone>(r, pl.Phone);
        PutText<R::Email>(r, pl.Email);
        PutText<R::Optional>(r, pl.Optional);
        Put<R::Sex>(r, uint8_t(pl.Sex[0]));
        // The answer for the player before this one is in the tables, or
        // the walk goes no further.
        if (!Session.TablesWritten()) return false;
        return Session.SendPacket(r, sizeof r);
    }
    // With no record noted, a late answer changes nothing. The first score packet is built now,
    // after the answers have brought the permanent IDs, and the table is set to its first record
    // because the builder starts wherever the table stands.
    NewPlayerRecord = 0;
    if (State.ScoresTable) {
        State.ScoresTable->Read_First_Record();
        Build_Local_Scores_Packet();
    }
    if (!Session.TablesWritten()) return false;
    return Session.SendBare(PKT_NEW_PLAYER_REPLY);
}

// Moves a player's scores from tempId to id in the score records, in the packet already built in
// LocalScores and in the tournaments' player trees. With rewriteAll false the handle and PIN were
// confirmed, so records not reached through a tree need just the new ID; with true they also take
// the answered handle, city, state and language.
void LoginRequests::ApplyPermanentId(int32_t tempId, int32_t id, const uint8_t* p, size_t n, bool rewriteAll)
{
    if (!State.ScoresTable) return;
    // The current score record becomes the permanent player's, as answered.
    auto rewriteFromAnswer = [&]() {
        State.ScoresTable->PlayerID = id;
        using A = NewPlayerAnswerPacket;
        State.ScoresTable->Language = int32_t(Get<A::Language>(p, n));
        GetText<A::Handle>(p, n, State.ScoresTable->Handle, sizeof State.ScoresTable->Handle);
        GetText<A::City>(p, n, State.ScoresTable->City, sizeof State.ScoresTable->City);
        GetText<A::State>(p, n, State.ScoresTable->State, sizeof State.ScoresTable->State);
        State.ScoresTable->Write_Record();
    };
    for (STournListItem* item = State.TournLists; item; item = item->Next) {
        // Trees[0] maps a player ID to the number of the player's score record in this tournament.
        SPlayer* node = Session.Find_Player_Struct(item->Trees[0], tempId);
        if (!node || !State.ScoresTable->Read_Record(node->Value)) continue;
        rewriteFromAnswer();
        // The count comes from the packet's length: 108 bytes are 4 of header and 2 entries of 52.
        int entries = (LocalScores.Length - kPacketHeader) / kLocalScoreEntry;
        for (int e = 0; e < entries; e++) {
            uint8_t* entry = LocalScores.Entries + e * kLocalScoreEntry;
            if (int32_t(Get<LocalScoreEntry::PlayerId>(entry, kLocalScoreEntry)) == tempId)
                Put<LocalScoreEntry::PlayerId>(entry, uint32_t(id));
        }
        Session.Add_Player_Node(item->Trees[0], id, node->Value);
    }
    if (!rewriteAll) {
        if (tempId != 0 && tempId != id) State.ScoresTable->Update_Player_ID(id, tempId);
        return;
    }
    // Takes in score records the trees did not lead to. The second argument is 0 to start the
    // search and 1 to go on from the record just rewritten.
    for (bool f = State.ScoresTable->Find_Player_ID(tempId, 0); f; f = State.ScoresTable->Find_Player_ID(tempId, 1)) {
        rewriteFromAnswer();
    }
}

// A bare header asks for the next new player; a longer request answers for the one sent last, and
// once that is applied the next player is the reply. An answer with ID 0 returns false.
bool LoginRequests::Process_New_Player_Request()
{
    if (!State.PlayersAnnounced) {
        Session.Output("PROCESSING PLAYER INFORMATION");
        State.PlayersAnnounced = 1;
    }
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using A = NewPlayerAnswerPacket;
    if (n <= size_t(kPacketHeader)) return ReplyNextNewPlayer();
    int32_t id = int32_t(Get<A::Id>(p, n));
    if (id == 0 || !State.PlayerTable) return false;
    // The answer is about the player sent last; without one there is
    // nothing to apply it to.
    if (NewPlayerRecord == 0 || !State.PlayerTable->Read_Record(NewPlayerRecord)) return ReplyNextNewPlayer();
    CDBPlayer& pl = *State.PlayerTable;
    int32_t temp = NewPlayerTemp;
    char handle[A::Handle.Size], pin[A::Pin.Size];
    GetText<A::Handle>(p, n, handle, sizeof handle);
    GetText<A::Pin>(p, n, pin, sizeof pin);
    if (handle[0] && pin[0]) {
        bool same = strncmp(handle, pl.Handle, 12) == 0 && strncmp(pin, pl.PIN, 4) == 0;
        if (!same) {
            strcpy(pl.Handle, handle);
            strcpy(pl.PIN, pin);
            pl.Language = int32_t(Get<A::Language>(p, n));
        }
        ApplyPermanentId(temp, id, p, n, !same);
        // The score updates moved the table's current record.
        State.PlayerTable->Read_Record(NewPlayerRecord);
        // The fresh read brought back the stored handle, PIN and language, so the answered ones
        // are set a second time before the record is written.
        if (!same) {
            strcpy(pl.Handle, handle);
            strcpy(pl.PIN, pin);
            pl.Language = int32_t(Get<A::Language>(p, n));
        }
    } else {
        // An answer lacking a handle or a PIN turns the player down: the emptied handle makes the
        // code below delete the record instead of indexing it, and the scores are left as they
        // are.
        memset(pl.Handle, 0, sizeof pl.Handle);
        memset(pl.PIN, 0, sizeof pl.PIN);
        pl.TempID = 0;
        pl.ID = 0;
    }
    pl.ID = id;
    pl.TempID = 0;
    pl.Location = int32_t(Get<A::Location>(p, n));
    GetText<A::City>(p, n, pl.City, sizeof pl.City);
    GetText<A::State>(p, n, pl.State, sizeof pl.State);
    GetText<A::DateAdded>(p, n, pl.DateAdded, sizeof pl.DateAdded);
    GetText<A::LastUpdate>(p, n, pl.LastUpdate, sizeof pl.LastUpdate);
    pl.Write_Record();
    if (pl.Handle[0]) {
        Session.Add_Player_Node(State.PlayerIndex, id, NewPlayerRecord);
        if (uint32_t(id) > State.MaxPlayerId) State.MaxPlayerId = uint32_t(id);
    } else {
        pl.Delete();
    }
    return ReplyNextNewPlayer();
}

// Packs changed score records, from the table's current record on, until the packet is full or the
// table ends. With nothing to send, a packet of the bare header remains.
void LoginRequests::Build_Local_Scores_Packet()
{
    memset(&LocalScores, 0, sizeof LocalScores);
    LocalScores.Type = PKT_LOCAL_SCORES_REPLY;
    LocalScores.Length = kPacketHeader;
    if (!State.ScoresTable || State.ScoresTable->AtEnd || State.ScoresTable->CurrentRecord == 0) return;
    if (!State.TournLists) Session.Find_Tourn_Lists(State.ScoresTable->TournID);
    int count = 0;
    bool ok = true;
    do {
        CDBPlayerScores& s = *State.ScoresTable;
        if (s.Dirty) {
            uint8_t* e = LocalScores.Entries + count * kLocalScoreEntry;
            using E = LocalScoreEntry;
            Put<E::TournId>(e, uint32_t(s.TournID));
            Put<E::PlayerId>(e, uint32_t(s.PlayerID));
            Put<E::NewPlays>(e, uint32_t(s.NewPlays));
            // The scores come from the highest group in which the player holds a rank, or from
            // group 0 if there is none: ranks 7, 2 and -1 give group 1.
            int g = 0;
            for (int k = 2; k >= 0; k--)
                if (s.Rank[k] > 0) {
                    g = k;
                    break;
                }
            // A slot without a date stays zero in both arrays: with dates in slots 0 and 3, those
            // two travel in their own places.
            for (int j = 0; j < CDBPlayerScores::kScores; j++)
                if (s.ScDate[j]) {
                    Put<E::Score>(e, s.Score[g][j], unsigned(j));
                    Put<E::ScoreDate>(e, uint32_t(s.ScDate[j]), unsigned(j));
                }
            // Clearing the dates, Dirty and NewPlays keeps the record from being packed twice; it
            // counts as sent from here on, before the packet has gone.
            for (time_t& t : s.ScDate) t = 0;
            s.Dirty = 0;
            s.NewPlays = 0;
            s.Write_Record();
            count++;
            LocalScores.Length = uint16_t(kPacketHeader + count * kLocalScoreEntry);
        }
        // Unchanged records go into the trees too, as ApplyPermanentId finds a player's score
        // record through them.
        STournListItem* item = Session.Find_Tourn_Lists(s.TournID);
        // The call stands before "&& ok" so that one failure does not keep later records out of
        // the trees.
        ok = Session.Add_Player_Node(item->Trees[0], s.PlayerID, s.CurrentRecord) && ok;
    } while (count < kLocalScoresMax && State.ScoresTable->Read_Next_Record());
    if (!ok) Session.Process_Goodbye_Request();
}

// Sends the packet built ahead, then builds the next one. The writes of that build are thus
// checked by TablesWritten at the request that would send it.
bool LoginRequests::Process_Local_Score_Request()
{
    if (!State.ScoresPhase) {
        Session.Output("PROCESSING SCORES");
        State.ScoresPhase = 1;
        if (!State.ScoresTable) return Session.SendBare(PKT_LOCAL_SCORES_REPLY);
    }
    // Asked before the new players were all through: the first packet was
    // never built, and a packet of no length would leave the service waiting.
    if (LocalScores.Length < kPacketHeader) {
        if (!State.ScoresTable) return Session.SendBare(PKT_LOCAL_SCORES_REPLY);
        State.ScoresTable->Read_First_Record();
        Build_Local_Scores_Packet();
    }
    // The packet's records were marked sent as it was built: it goes only
    // when those writes held.
    if (!Session.TablesWritten()) return false;
    bool ok = Session.SendPacket(reinterpret_cast<const uint8_t*>(&LocalScores), LocalScores.Length);
    // Goes on from the table's current record. After a full packet that is the last one packed,
    // which is no longer Dirty and so is not sent again.
    Build_Local_Scores_Packet();
    return ok;
}

bool LoginRequests::Process_Player_Request()
{
    if (State.ScoresPhase) {
        Session.Output("PROCESSING PLAYER INFORMATION");
        State.ScoresPhase = 0;
    }
    // StorePlayers tells known players from new ones by this index; without it known players would
    // be added again.
    if (!State.PlayerIndex) Session.Build_Player_Info_Index();
    if (State.PlayerTable) StorePlayers();
    // Acknowledged once the players are in the table: a write that failed
    // ends the call instead, and the service hears it as a reset line.
    if (!Session.TablesWritten()) return false;
    return Session.SendBare(PKT_PLAYERS_ACK);
}

void LoginRequests::StorePlayers()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using E = PlayerEntry;
    // Whole entries alone are read: a request of 200 bytes holds two of 97 after the header, and
    // the 2 bytes left over are ignored.
    for (size_t off = kPacketHeader; off + E::kLength <= n; off += E::kLength) {
        const uint8_t* e = p + off;
        int32_t id = int32_t(Get<E::Id>(e, E::kLength));
        if (id == 0) continue;
        char handle[E::Handle.Size];
        GetText<E::Handle>(e, E::kLength, handle, sizeof handle);
        long rec = Session.Find_Player_ID(State.PlayerIndex, id);
        CDBPlayer& pl = *State.PlayerTable;
        if (rec == 0 || !pl.Read_Record(rec)) {
            if (!handle[0]) continue;
            pl.New_Record();
            memset(pl.FirstName, 0, sizeof pl.FirstName);
            rec = 0;
        }
        pl.ID = id;
        pl.TempID = 0;
        pl.Language = int32_t(Get<E::Language>(e, E::kLength));
        pl.Location = int32_t(Get<E::Location>(e, E::kLength));
        strcpy(pl.Handle, handle);
        GetText<E::Pin>(e, E::kLength, pl.PIN, sizeof pl.PIN);
        GetText<E::City>(e, E::kLength, pl.City, sizeof pl.City);
        GetText<E::State>(e, E::kLength, pl.State, sizeof pl.State);
        pl.Write_Record();
        if (rec == 0) {
            Session.Add_Player_Node(State.PlayerIndex, id, pl.CurrentRecord);
            if (uint32_t(id) > State.MaxPlayerId) State.MaxPlayerId = uint32_t(id);
        }
        // An empty handle or PIN from the service removes the player; the record is written first
        // and then deleted.
        if (!pl.Handle[0] || !pl.PIN[0]) pl.Delete();
        if (!Session.TablesWritten()) return;
    }
}

// The first rankings request, or the first after a players request cleared ScoresPhase, replaces
// the score table with a new one; later requests add to it. Local scores must therefore have gone
// out before.
bool LoginRequests::Process_Rank_Request()
{
    if (!State.RankingsAnnounced || !State.ScoresPhase) {
        Session.Output("PROCESSING RANKINGS");
        State.RankingsAnnounced = State.ScoresPhase = 1;
        delete State.ScoresTable;
        State.ScoresTable = nullptr;
        // Only a plain file gives way to the new table: a link there is
        // neither followed nor removed.
        State.ScoresTable = new CDBPlayerScores();
        if (!State.ScoresTable->CreateAnew() || !State.ScoresTable->Open()) {
            CDBase::NoteCallWriteFault(State.ScoresTable->Path, errno);
            delete State.ScoresTable;
            State.ScoresTable = nullptr;
        }
        // The lists hold record numbers of the old table and CurrentTournItem points into them, so
        // they go together. CurrentRankTourn at 0 makes the first entry look up its list anew.
        Session.DeleteTournLists();
        CurrentTournItem = nullptr;
        CurrentRankTourn = 0;
    }
    // The rankings are the new score table: without it none could be kept.
    if (!State.ScoresTable) return false;
    if (!StoreRankings()) return false;
    // Acknowledged once every line is in the table: a write that failed
    // ends the call instead, and the service hears it as a reset line.
    if (!Session.TablesWritten()) return false;
    return Session.SendBare(PKT_GROUP_RANK_ACK);
}

// An entry gives one player's rank and scores in one group of a tournament. It updates the
// player's score record, made here if missing, and the group's rank tree. False means that a write
// failed or a new record could not be put into its player tree.
bool LoginRequests::StoreRankings()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    int done = 0;
    using E = RankEntry;
    for (size_t off = kPacketHeader; off + E::kLength <= n && done < E::kMaxEntries; off += E::kLength, done++) {
        const uint8_t* e = p + off;
        int group = int16_t(Get<E::Group>(e, E::kLength));
        uint32_t tourn = Get<E::TournId>(e, E::kLength);
        int32_t player = int32_t(Get<E::PlayerId>(e, E::kLength));
        int32_t rank = int32_t(Get<E::Rank>(e, E::kLength));
        if (tourn == 0) break;
        // The group indexes Rank, Total, Score and Trees below, so a value outside 0 to 2 must not
        // pass.
        if (group < 0 || group > 2) continue;
        if (tourn != CurrentRankTourn) {
            CurrentRankTourn = tourn;
            CurrentTournItem = Session.Find_Tourn_Lists(long(tourn));
            if (!State.PlayerIndex) Session.Build_Player_Info_Index();
        }
        STournListItem* item = CurrentTournItem;
        CDBPlayerScores& s = *State.ScoresTable;
        uint32_t rec = uint32_t(Session.Find_Player_ID(item->Trees[0], player));
        if (rec > kSuspiciousRecord) {
            KGlob.System.FileDebug("Suspicious record number in player ranking (%d)\n", int(rec));
            rec = 0;
        }
        if (rec == 0 || !s.Read_Record(rec)) {
            s.New_Record();
            s.TournID = int32_t(tourn);
            s.PlayerID = player;
            memset(s.Score, 0, sizeof s.Score);
            memset(s.ScDate, 0, sizeof s.ScDate);
            s.NumPlays = s.NewPlays = 0;
            for (int g = 0; g < 3; g++) s.Rank[g] = s.Total[g] = -1;
            long prec = Session.Find_Player_ID(State.PlayerIndex, player);
            if (prec && State.PlayerTable && State.PlayerTable->Read_Record(prec)) {
                s.Language = State.PlayerTable->Language;
                snprintf(s.Handle, sizeof s.Handle, "%.12s", State.PlayerTable->Handle);
                snprintf(s.City, sizeof s.City, "%.30s", State.PlayerTable->City);
                snprintf(s.State, sizeof s.State, "%.35s", State.PlayerTable->State);
                s.Location[0] = 0;
                long lrec = Session.Find_Player_ID(State.LocationIndex, State.PlayerTable->Location);
                if (lrec && State.LocationTable && State.LocationTable->Read_Record(lrec))
                    snprintf(s.Location, sizeof s.Location, "%s", State.LocationTable->Name);
            } else {
                s.Language = 0;
                strcpy(s.Handle, "PLAYER");
                s.City[0] = s.State[0] = s.Location[0] = 0;
            }
            // Written first so the record has its number for the tree.
            s.Dirty = 0;
            s.Write_Record();
            if (!Session.Add_Player_Node(item->Trees[0], player, s.CurrentRecord)) {
                Session.Process_Goodbye_Request();
                return false;
            }
        }
        long total = 0;
        for (unsigned j = 0; j < E::Score.Count; j++) {
            s.Score[group][j] = Get<E::Score>(e, E::kLength, j);
            total += long(s.Score[group][j]);
        }
        s.Total[group] = int32_t(total);
        // The group's tree maps a rank to one player ID, so two players cannot share a rank. If
        // player 40 holds rank 3 and player 52 arrives with 3, r goes up to 4, or further, until a
        // rank is free or already player 52's. The limit keeps r from overflowing.
        int32_t r = rank;
        SPlayer* holder;
        while ((holder = Session.Find_Player_Struct(item->Trees[group + 1], r)) && int32_t(holder->Value) != player
            && r < 0x7FFFFFFF)
            r++;
        s.Rank[group] = r;
        if (!holder) Session.Add_Player_Node(item->Trees[group + 1], r, uint32_t(player));
        // Scores that came from the service must not go back to it as local ones.
        s.Dirty = 0;
        s.Write_Record();
        if (!Session.TablesWritten()) return false;
    }
    return true;
}
