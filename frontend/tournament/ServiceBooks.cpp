// The request area that reads the machine's books and call log and sets its
// options, prices, dial-up settings, location lines and billing text.
#include "ServiceBooks.h"

#include <allegro.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CDBLocation.h"
#include "DialInfo.h"
#include "FactoryConfig.h"
#include "MachineRoot.h"
#include "NTSysSetup.h"
#include "NVRAMImage.h"
#include "RallyvantaSocket.h"
#include "SafeFiles.h"
#include "ServicePackets.h"
#include "kglob.h"

namespace {

// Text that reaches the modem or the dial-up configuration: printable, no
// line breaks (a CR or LF would start a new command or setting line).
bool PrintableText(const char* s)
{
    // The cast matters because isprint is undefined for negative values, and a byte of 128 or more
    // can be negative as a plain char. An empty string passes, so an empty text from the service
    // replaces the old value rather than being refused.
    for (; *s; s++)
        if (!isprint(static_cast<unsigned char>(*s))) return false;
    return true;
}

// A dial string: digits and the dial symbols a modem takes.
bool DialText(const char* s)
{
    // strchr also matches the terminating NUL, but the loop ends before that character is tested.
    // As in PrintableText, an empty string passes, which lets the service blank a dial prefix.
    for (; *s; s++)
        if (!isdigit(static_cast<unsigned char>(*s)) && !strchr(" -,()*#+WwPpTt!@", *s)) return false;
    return true;
}

uint16_t Plays(const GameStats& st)
{
    // Counts players rather than games: a game with k + 1 players is weighted k + 1, and a link
    // play counts once. With LinkPlays 5 and PlayerPlays 10, 4, 0, 1 the result is 5 + 10 + 8 + 0
    // + 4 = 27. The sum is reduced to 16 bits, the width the books entry is filled with.
    return uint16_t(
        st.LinkPlays + st.PlayerPlays[0] + 2 * st.PlayerPlays[1] + 3 * st.PlayerPlays[2] + 4 * st.PlayerPlays[3]);
}

bool Listed(int g)
{
    // Lifetime credits decide for both books packets, so a game that has earned nothing in the
    // current period still appears in the current books.
    return NVRAMData.Games[g].Status != 0 && NVRAMData.Games[g].LifeCredits != 0;
}

// The player screens' code entry has star buttons 1 to 6 only: a code with
// any other digit (0, 7, 8, 9) or of more than six digits would lock the
// operator out of the quick menu.
bool QuickMenuCodeCanBeTyped(uint32_t code)
{
    // Zero needs its own test: the digit loop below would not run for it and the code would be
    // accepted.
    if (code == 0 || code > 999999) return false;
    // Digits are checked from the last to the first. 123456 passes; 1203 passes on the 3 and then
    // fails on the 0.
    for (; code != 0; code /= 10)
        if (code % 10 < 1 || code % 10 > 6) return false;
    return true;
}

} // namespace

BooksRequests::BooksRequests(SessionPort& session, SessionState& state) : Session(session), State(state)
{
}

// Sends two packets of the same layout, current books first and lifetime books second. The list of
// games and both play totals are gathered once beforehand, so the two packets hold the same games
// in the same order.
bool BooksRequests::Process_Books_Request()
{
    int games[MAX_GAMES];
    int n = 0;
    unsigned long sumCur = 0, sumLife = 0;
    for (int g = 0; g <= 100; g++)
        if (Listed(g)) {
            games[n++] = g;
            sumCur += Plays(NVRAMData.Games[g].CurrStats);
            sumLife += Plays(NVRAMData.Games[g].LifeStats);
        }
    NT_SysSetup setup;
    // The clock is read once, so the current and previous month fields are worked out from the
    // same moment, in the machine's local time.
    time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    bool ok = true;
    using B = BooksPacket;
    using E = BooksGameEntry;
    for (int life = 0; life < 2; life++) {
        // Sized for the largest possible list, while total covers just the n games present. Being
        // static, the buffer still holds the previous pass or call, so the used part must be
        // zeroed before it is filled.
        static uint8_t buf[B::kHeadLength + E::kLength * MAX_GAMES + B::kTail];
        int total = B::kHeadLength + E::kLength * n + B::kTail;
        memset(buf, 0, size_t(total));
        PutHeader(buf, life ? PKT_LIFETIME_BOOKS : PKT_CURRENT_BOOKS, uint16_t(total));
        Put<B::GameCount>(buf, uint16_t(n));
        Put<B::CoinCredits>(buf, life ? NVRAMData.CoinCreditsLifetime : NVRAMData.CoinCreditsCurrent);
        Put<B::AddedCredits>(buf, life ? NVRAMData.AddedCreditsLifetime : NVRAMData.AddedCreditsCurrent);
        Put<B::FreePlayCredits>(buf, life ? NVRAMData.FreePlayCreditsLifetime : NVRAMData.FreePlayCreditsCurrent);
        // Coin counts go out as their low 16 bits, whatever the width of the stored counter.
        for (unsigned c = 0; c < B::CoinCount.Count; c++)
            Put<B::CoinCount>(
                buf, uint16_t(int16_t(life ? NVRAMData.CoinCountLifetime[c] : NVRAMData.CoinCountCurrent[c])), c);
        Put<B::TournPlays>(buf, life ? setup.LifeTimePlayed() : setup.CurrentPlayed());
        Put<B::TournCredits>(buf, life ? setup.LifeTimeCredits() : setup.CurrentCredits());
        if (life) {
            // tm_mon counts from 0, so it already equals the previous month's number counted from
            // 1: in March it is 2, for February. January has 0 there and needs the 12, together
            // with the year before (hence 1899 instead of 1900 below).
            int prevMonth = t.tm_mon == 0 ? 12 : t.tm_mon;
            Put<B::Year>(buf, uint16_t(t.tm_year + 1900));
            Put<B::Month>(buf, uint16_t(t.tm_mon + 1));
            Put<B::MonthCredits>(buf, setup.GetMonthlyCredits(uint8_t(t.tm_mon)));
            Put<B::PrevYear>(buf, uint16_t(t.tm_mon == 0 ? t.tm_year + 1899 : t.tm_year + 1900));
            Put<B::PrevMonth>(buf, uint16_t(prevMonth));
            // GetMonthlyCredits takes a month counted from 0, unlike the packet's month fields, so
            // December is asked for as 11.
            Put<B::PrevMonthCredits>(buf, setup.GetMonthlyCredits(uint8_t(prevMonth - 1)));
        }
        // The total has to come from the same period as the plays it divides, or the shares would
        // not be percentages of this packet's books.
        unsigned long sum = life ? sumLife : sumCur;
        for (int i = 0; i < n; i++) {
            const GMenu& gm = NVRAMData.Games[games[i]];
            const GameStats& st = life ? gm.LifeStats : gm.CurrStats;
            uint8_t* e = buf + B::kHeadLength + E::kLength * i;
            Put<E::Game>(e, uint8_t(games[i]));
            Put<E::Price>(e, gm.Price & 0x0F);
            // Whole percent, rounded down: 30 plays out of 120 give 25. The shares of a packet can
            // therefore add up to less than 100. The test for a zero sum prevents a division by
            // zero when nothing has been played in the period.
            Put<E::Share>(e, (sum && sumLife) ? uint8_t(Plays(st) * 100ul / sum) : 0);
            Put<E::Plays>(e, Plays(st));
            // Lifetime credits are cut to 16 bits and current credits to 12, so a current count of
            // 5000 goes out as 5000 - 4096 = 904.
            Put<E::Credits>(e, life ? uint16_t(gm.LifeCredits & 0xFFFF) : uint16_t(gm.CurrCredits & 0x0FFF));
            Put<E::MinTime>(e, uint16_t(st.MinTime));
            Put<E::MaxTime>(e, uint16_t(st.MaxTime));
            Put<E::AvgTime>(e, uint16_t(st.AvgTime));
            Put<E::LinkPlays>(e, st.LinkPlays);
            for (unsigned k = 0; k < E::PlayerPlays.Count; k++) Put<E::PlayerPlays>(e, st.PlayerPlays[k], k);
        }
        ok = Session.SendPacket(buf, total);
        if (!ok)
            KGlob.System.FileDebug(life ? "Error sending lifetime book information (%d)\n"
                                        : "Error sending current book information (%d)\n",
                Session.SendError());
    }
    return ok;
}

// Builds a packet of variable length from the counters that have something to report. Code and
// index together identify an entry, since zero counters are left out and the position says
// nothing. With no entries at all, a bare header is still sent.
bool BooksRequests::Process_Additional_Books_Request()
{
    using E = AdditionalBooksEntry;
    uint8_t buf[kPacketHeader + E::kLength * E::kMaxEntries] = {};
    int n = 0;
    bool server = false;
    // Appends one entry and advances n without checking for room. The calls below can add at most
    // 7 + 7 + 10 + 5 = 29 entries, so kMaxEntries must be raised along with any new counter that
    // would exceed it.
    auto add = [&](int code, int index, uint32_t cur, uint32_t life, uint32_t since) {
        uint8_t* e = buf + kPacketHeader + E::kLength * n++;
        Put<E::Code>(e, uint8_t(code));
        Put<E::Index>(e, uint8_t(index));
        Put<E::Current>(e, cur);
        Put<E::Lifetime>(e, life);
        Put<E::Since>(e, since);
    };
    for (int c = 0; c < 7; c++)
        if (NVRAMData.CatCreditsLifetimeA[c])
            add(3, c, NVRAMData.CatCreditsCurrentA[c], NVRAMData.CatCreditsLifetimeA[c], 0);
    for (int c = 0; c < 7; c++)
        if (NVRAMData.CatCreditsLifetimeB[c])
            add(33, c, NVRAMData.CatCreditsCurrentB[c], NVRAMData.CatCreditsLifetimeB[c], 0);
    // These counters have a third column, the plays counted since the server books were last
    // cleared. An entry is sent if either its lifetime or its since count is nonzero, and sending
    // one marks the server books for clearing.
    auto addDdc = [&](int code, int index, uint32_t cur, uint32_t life, uint32_t since) {
        if (life || since) {
            add(code, index, cur, life, since);
            server = true;
        }
    };
    for (int i = 0; i < 10; i++)
        addDdc(11, i, NVRAMData.DDCCurrPlays83[i], NVRAMData.DDCLifePlays83[i], NVRAMData.DDCServerPlays83[i]);
    // The 83 arrays have eleven slots in use: the first ten go out under code 11 with their index,
    // the last under code 83 with index 0. The two slots of the 69 arrays are likewise split over
    // codes 58 and 69.
    addDdc(83, 0, NVRAMData.DDCCurrPlays83[10], NVRAMData.DDCLifePlays83[10], NVRAMData.DDCServerPlays83[10]);
    addDdc(58, 0, NVRAMData.DDCCurrPlays69[0], NVRAMData.DDCLifePlays69[0], NVRAMData.DDCServerPlays69[0]);
    addDdc(69, 0, NVRAMData.DDCCurrPlays69[1], NVRAMData.DDCLifePlays69[1], NVRAMData.DDCServerPlays69[1]);
    addDdc(52, 0, NVRAMData.DDCCurrPlays52, NVRAMData.DDCLifePlays52, NVRAMData.DDCServerPlays52);
    addDdc(53, 0, NVRAMData.DDCCurrPlays53, NVRAMData.DDCLifePlays53, NVRAMData.DDCServerPlays53);
    PutHeader(buf, PKT_ADDITIONAL_BOOKS_ACK, uint16_t(kPacketHeader + E::kLength * n));
    if (server) State.ClearBooksPending = 1;
    return Session.SendPacket(buf, kPacketHeader + E::kLength * n);
}

void BooksRequests::Clear_Server_Books()
{
    // Only the since column is zeroed; the current and lifetime counts stay. PutNVRAM comes last
    // so that the zeroed values are the ones stored.
    memset(NVRAMData.DDCServerPlays83, 0, sizeof NVRAMData.DDCServerPlays83);
    memset(NVRAMData.DDCServerPlays69, 0, sizeof NVRAMData.DDCServerPlays69);
    NVRAMData.DDCServerPlays52 = 0;
    NVRAMData.DDCServerPlays53 = 0;
    PutNVRAM();
}

bool BooksRequests::Process_Location_Request()
{
    if (State.LocationTable) StoreLocations();
    // Acknowledged once the locations are in the table: a write that failed
    // ends the call instead, and the service hears it as a reset line.
    if (!Session.TablesWritten()) return false;
    return Session.SendBare(PKT_LOCATION_ACK);
}

void BooksRequests::StoreLocations()
{
    // The index is built on first use and must exist before the loop, which both searches it and
    // adds to it.
    if (!State.LocationIndex) Session.Build_Location_Info_Index();
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using E = LocationEntry;
    // Runs over whole entries only: a request that ends two and a half entries after the header
    // stores two, and the incomplete tail is ignored.
    for (size_t off = kPacketHeader; off + E::kLength <= n; off += E::kLength) {
        const uint8_t* e = p + off;
        int32_t id = int32_t(Get<E::Id>(e, E::kLength));
        CDBLocation& l = *State.LocationTable;
        long rec = Session.Find_Player_ID(State.LocationIndex, id);
        // A record number of 0 means the id is not in the index. An id whose record cannot be read
        // is treated the same way and gets a new record.
        bool fresh = rec == 0 || !l.Read_Record(rec);
        if (fresh) l.New_Record();
        l.ID = id;
        GetText<E::Name>(e, E::kLength, l.Name, sizeof l.Name);
        GetText<E::City>(e, E::kLength, l.City, sizeof l.City);
        GetText<E::State>(e, E::kLength, l.State, sizeof l.State);
        GetText<E::Country>(e, E::kLength, l.Country, sizeof l.Country);
        l.Write_Record();
        if (fresh) {
            // Only new records need a node, as an existing one was found through the index. The
            // node refers to l.CurrentRecord, so this comes after the record has been written.
            Session.Add_Player_Node(State.LocationIndex, id, l.CurrentRecord);
            if (uint32_t(id) > State.MaxLocationId) State.MaxLocationId = uint32_t(id);
        }
        // An empty name is the service's way of removing a location. The entry is written like any
        // other first, then deleted.
        if (!l.Name[0]) l.Delete();
        // Stops at the first failed write. Process_Location_Request makes the same check
        // afterwards and then withholds the acknowledgement.
        if (!Session.TablesWritten()) return;
    }
}

bool BooksRequests::Process_Machine_Options()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    NT_SysSetup setup;
    using M = MachineOptionsPacket;
    // Byte i of the request sets option i + 2. Bytes past the end of a short request are passed
    // over, so those options keep their values.
    for (unsigned i = 0; i < M::Skip.Count; i++)
        if (M::Skip.Offset + i < n) setup.SetSkipable(uint8_t(i + 2), uint8_t(Get<M::Skip>(p, n, i)));
    for (unsigned line = 0; line < M::Line.Count; line++) {
        char text[M::Line.Size];
        GetText<M::Line>(p, n, text, sizeof text, line);
        // Each line is judged on its own: one with unprintable characters keeps its old text while
        // the others are still updated.
        if (PrintableText(text)) setup.UpdLocationInfo(uint8_t(line), text);
    }
    return true;
}

bool BooksRequests::Process_Setup_Options_Request()
{
    uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using S = SetupOptionsPacket;
    uint8_t* o = NVRAMData.Options;
    // A request of just a header is a query: nothing is changed or saved, and the reply reports
    // the current settings.
    if (n > size_t(kPacketHeader)) {
        // A byte of the request, or -1 past its end.
        auto at = [&](const PacketField& f, unsigned i = 0) -> int {
            size_t off = f.Offset + size_t(f.Size) * i;
            return off < n ? p[off] : -1;
        };
        // Every field below is applied only when it is within its range. The -1 for a missing byte
        // fails all these tests, so a short or partly invalid request leaves the remaining
        // settings alone.
        int v;
        if ((v = at(S::EroticGames)) >= 0 && v < 3) o[OptEroticGames] = uint8_t(v);
        // Tested after the switch itself was updated, so one request can turn the games on and set
        // their options. While they are off, the dependent fields are ignored and keep their
        // stored values.
        if (o[OptEroticGames]) {
            if ((v = at(S::AllowNudity)) >= 0 && v < 2) o[OptAllowNudity] = uint8_t(v);
            if ((v = at(S::Adult31)) >= 0 && v < 2) o[OptAdult31] = uint8_t(v);
            if ((v = at(S::StartHour)) >= 0 && v < 24) NVRAMData.EroticStartHour = uint16_t(v);
            if ((v = at(S::EndHour)) >= 0 && v < 24) NVRAMData.EroticEndHour = uint16_t(v);
            if ((v = at(S::Adult19)) >= 0 && v < 2) o[OptAdult19] = uint8_t(v);
        }
        // The byte is read as signed: 128 to 255 come out negative and leave the volume unchanged.
        if (n > S::Volume.Offset && int8_t(Get<S::Volume>(p, n)) >= 0) {
            int vol = int8_t(Get<S::Volume>(p, n)) == 0 ? 1 : int8_t(Get<S::Volume>(p, n));
            // Maps 1..127 onto 20..100 percent, so the service cannot silence the machine. A byte
            // of 64 gives 5120 / 127 = 40, plus 20 = 60, which set_volume receives as 153 of 255.
            // The -1 leaves Allegro's MIDI volume as it is.
            NVRAMData.SystemVolume = vol * 80 / 127 + 20;
            set_volume(int(NVRAMData.SystemVolume / 100.0 * 255), -1);
        }
        if ((v = at(S::EnableQuickops)) >= 0 && v < 2) o[OptEnableQuickops] = uint8_t(v);
        if (o[OptEnableQuickops]) {
            static const int quick[]
                = {OptQuickopHiScores, OptQuickopVBB, OptQuickopVolume, OptQuickopCalibration, OptQuickopUpdate};
            static_assert(sizeof quick / sizeof quick[0] == S::Quickop.Count, "one option per entry");
            // The order of quick must match the order of the packet's Quickop bytes and of the
            // five Put calls in the reply; the static_assert checks the number of entries, not
            // their order.
            for (unsigned i = 0; i < S::Quickop.Count; i++)
                if ((v = at(S::Quickop, i)) >= 0 && v < 2) o[quick[i]] = uint8_t(v);
            uint32_t pin = Get<S::QuickopPin>(p, n);
            // The code is used only if the whole field arrived. Part of a number could otherwise
            // pass as a valid code.
            if (n >= S::QuickopPin.End()) {
                if (QuickMenuCodeCanBeTyped(pin))
                    NVRAMData.QuickopPIN = pin;
                else
                    fprintf(stderr, "Rallyvanta: quick-menu code %u from the service refused (digits 1-6 only)\n", pin);
            }
        }
        if ((v = at(S::AutoClear)) >= 0 && v < 2) o[OptAutoClearHiScores] = uint8_t(v);
        // The number of weeks is taken only from a request that also turns automatic clearing on;
        // otherwise the stored number stays.
        if ((v = at(S::AutoClearWeeks)) >= 1 && v <= 4 && at(S::AutoClear) == 1)
            NVRAMData.AutoClearHiScoresWeek = uint16_t(v);
        RecordsForSetupOptions(p, n);
        PutNVRAM();
    }
    // The reply is built over the request (bytes not listed keep what the
    // request held); the buffer past the request was zeroed on arrival.
    PutHeader(p, PKT_SETUP_OPTIONS_REPLY, S::kReplyLength);
    // From here the reply overwrites the request, so anything still needed from the request must
    // be read before its field is written. The clearing list has been handled by now, and the
    // quick-menu code is read while the argument of its own Put is evaluated.
    Put<S::EroticGames>(p, o[OptEroticGames]);
    Put<S::AllowNudity>(p, o[OptAllowNudity]);
    Put<S::Adult31>(p, o[OptAdult31]);
    Put<S::StartHour>(p, uint8_t(NVRAMData.EroticStartHour));
    Put<S::EndHour>(p, uint8_t(NVRAMData.EroticEndHour));
    Put<S::Adult19>(p, o[OptAdult19]);
    // Inverse of the mapping used when setting: 100 percent gives (12700 - 2540) / 80 = 127 and 20
    // percent gives 0. Both directions round down, so a volume set as 64 is reported as 63.
    Put<S::Volume>(p, uint8_t((NVRAMData.SystemVolume * 127 - 2540) / 80));
    Put<S::EnableQuickops>(p, o[OptEnableQuickops] ? 1 : 0);
    Put<S::Quickop>(p, o[OptQuickopHiScores] ? 1 : 0, 0);
    Put<S::Quickop>(p, o[OptQuickopVBB] ? 1 : 0, 1);
    Put<S::Quickop>(p, o[OptQuickopVolume] ? 1 : 0, 2);
    Put<S::Quickop>(p, o[OptQuickopCalibration] ? 1 : 0, 3);
    Put<S::Quickop>(p, o[OptQuickopUpdate] ? 1 : 0, 4);
    // The quick-menu code is the operator's secret: it goes out only as the
    // service itself just set it.
    Put<S::QuickopPin>(p,
        n >= S::QuickopPin.End() && o[OptEnableQuickops] && Get<S::QuickopPin>(p, n) == NVRAMData.QuickopPIN
            ? NVRAMData.QuickopPIN
            : 0);
    Put<S::AutoClear>(p, o[OptAutoClearHiScores] ? 1 : 0);
    Put<S::AutoClearWeeks>(p, uint8_t(NVRAMData.AutoClearHiScoresWeek));
    PutBytes<S::Options>(p, NVRAMData.Options);
    return Session.SendPacket(p, S::kReplyLength);
}

// The high-score clearing list of a setup-options request.
void BooksRequests::RecordsForSetupOptions(uint8_t* p, size_t n)
{
    using S = SetupOptionsPacket;
    const uint8_t* list = p + S::ClearList.Offset;
    if (n <= S::ClearList.Offset) return;
    unsigned char marked[MAX_GAMES] = {};
    // The first byte selects the form: below 101 it starts a list of game and category pairs, 255
    // means nothing is to be cleared, and any other value clears all games from 0 to 100.
    if (list[0] < 101) {
        bool any = false;
        // Both bytes of a pair must lie within the request, so a game number without its category
        // at the end is ignored.
        for (int i = 0; i < S::ClearList.Count && size_t(S::ClearList.Offset + 2 * i + 1) < n; i++) {
            int game = list[2 * i], category = list[2 * i + 1];
            // Any number from 101 up ends the list, so a short list can be closed with 255.
            if (game >= 101) break;
            if (category == HISCORE_ALL_CATEGORIES) {
                // Games to be cleared completely are collected and cleared by one call after the
                // loop, whereas a single category is cleared at once.
                marked[game] = 1;
                any = true;
            } else if (category < NVRAM_QUIZ_CATEGORIES) {
                // Only the quiz games have category tables; anything else is
                // out of range and skipped.
                unsigned char one[MAX_GAMES] = {};
                one[game] = 1;
                ClearHighScores(one, category);
            }
        }
        if (any) ClearHighScores(marked, HISCORE_ALL_CATEGORIES);
    } else if (list[0] != 255) {
        memset(marked, 1, 101);
        ClearHighScores(marked, HISCORE_ALL_CATEGORIES);
    }
}

bool BooksRequests::Process_Game_Pricing_Request()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    if (n > size_t(kPacketHeader)) {
        using G = GamePricingPacket;
        const uint8_t* pairs = p + G::Pairs.Offset;
        for (int i = 0; i < G::Pairs.Count && size_t(G::Pairs.Offset + 2 * i + 1) < n; i++) {
            int game = pairs[2 * i];
            // An out-of-range game skips just its own pair; unlike in the high-score list, it does
            // not end the loop.
            if (game > 100) continue;
            GMenu& g = NVRAMData.Games[game];
            // The price is the low four bits; the high four belong to the machine and are kept. A
            // stored 0x23 with a received 0x15 becomes 0x25.
            g.Price = uint8_t((g.Price & 0xF0) | (pairs[2 * i + 1] & 0x0F));
        }
        PutNVRAM();
    }
    using G = GamePricingPacket;
    uint8_t r[G::kReplyBuffer];
    // Bytes that neither the header nor a price pair fills go out as 255.
    memset(r, 255, sizeof r);
    PutHeader(r, PKT_GAME_PRICING_ACK, G::kReplyLength);
    for (int g = 0; g < G::Pairs.Count; g++) {
        At<G::Pairs>(r)[2 * g] = uint8_t(g);
        At<G::Pairs>(r)[2 * g + 1] = NVRAMData.Games[g].Price;
    }
    return Session.SendPacket(r, G::kReplyLength);
}

bool BooksRequests::Process_Dialing_Options_Request()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using D = DialingOptionsPacket;
    _DIALINFO& d = KGlob.DialIn;
    if (n > size_t(kPacketHeader)) {
        // Each buffer has the size of its packet field, and the strcpy calls below check no
        // lengths. The matching members of _DIALINFO must therefore be at least this large;
        // widening a packet field means widening its member too.
        char init[D::ModemInit.Size], prefix[D::DialPrefix.Size], number[D::AccessNumber.Size], user[D::UserName.Size],
            pass[D::Password.Size], server[D::ServerAddress.Size];
        GetText<D::ModemInit>(p, n, init, sizeof init);
        GetText<D::DialPrefix>(p, n, prefix, sizeof prefix);
        GetText<D::AccessNumber>(p, n, number, sizeof number);
        GetText<D::UserName>(p, n, user, sizeof user);
        GetText<D::Password>(p, n, pass, sizeof pass);
        GetText<D::ServerAddress>(p, n, server, sizeof server);
        // Each text is checked before it reaches the modem or the dial-up
        // configuration; a bad one keeps the old value.
        if (PrintableText(init))
            strcpy(d.ModemInit, init);
        else
            fprintf(stderr, "Rallyvanta: modem init from the service refused\n");
        if (DialText(prefix))
            strcpy(d.DialPrefix, prefix);
        else
            fprintf(stderr, "Rallyvanta: dial prefix from the service refused\n");
        if (DialText(number))
            strcpy(d.AccessNumber, number);
        else
            fprintf(stderr, "Rallyvanta: access number from the service refused\n");
        if (PrintableText(user)) strcpy(d.UserName, user);
        if (PrintableText(pass)) strcpy(d.Password, pass);
        if (PrintableText(server)) strcpy(d.ServerAddress, server);
        // At most one hour stays set. Clearing all first removes the old choice, and an hour of 24
        // or more, such as the 255 used in the reply, leaves none set.
        memset(d.UpdateHours, 0, sizeof d.UpdateHours);
        uint32_t hour = Get<D::Hour>(p, n);
        if (n > D::Hour.Offset && hour < 24) d.UpdateHours[hour] = 1;
        char dns[D::Dns1.Size + 1];
        in_addr a;
        GetText<D::Dns1>(p, n, dns, sizeof dns);
        // inet_pton stores the address in network byte order, and dotted relies on that below.
        // Text that is not a valid IPv4 address leaves the old server in place.
        if (inet_pton(AF_INET, dns, &a) == 1) d.Dns1 = a.s_addr;
        GetText<D::Dns2>(p, n, dns, sizeof dns);
        if (inet_pton(AF_INET, dns, &a) == 1) d.Dns2 = a.s_addr;
        WriteDialInSetup();
    }
    uint8_t r[D::kLength] = {};
    PutHeader(r, PKT_DIALING_OPTIONS_REPLY, sizeof r);
    PutText<D::ModemInit>(r, d.ModemInit);
    PutText<D::DialPrefix>(r, d.DialPrefix);
    PutText<D::AccessNumber>(r, d.AccessNumber);
    PutText<D::UserName>(r, d.UserName);
    // The dial-up password is not echoed: its field stays empty.
    PutText<D::ServerAddress>(r, d.ServerAddress);
    auto dotted = [](uint32_t a, char(&t)[D::Dns1.Size]) {
        // The bytes are taken in memory order, which for a network-order address is the order in
        // which it is written, whatever the processor's byte order.
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
        snprintf(t, sizeof t, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    };
    char dns[D::Dns1.Size];
    dotted(d.Dns1, dns);
    PutText<D::Dns1>(r, dns);
    dotted(d.Dns2, dns);
    PutText<D::Dns2>(r, dns);
    // 255 stands for no update hour. The first hour found set replaces it, since the packet has
    // room for one.
    Put<D::Hour>(r, 255);
    for (int h = 0; h < 24; h++)
        if (d.UpdateHours[h]) {
            Put<D::Hour>(r, uint8_t(h));
            break;
        }
    Put<D::IncludeAreaCode>(r, d.IncludeAreaCode);
    Put<D::WaitForDialTone>(r, d.WaitForDialTone);
    Put<D::DialingMethod>(r, d.DialingMethod);
    return Session.SendPacket(r, sizeof r);
}

bool BooksRequests::Process_Comm_Log_Request()
{
    NT_SysSetup setup;
    using E = CommLogEntry;
    uint8_t r[E::kPacketLength] = {};
    PutHeader(r, PKT_COMM_LOG_REPLY, sizeof r);
    // The log is indexed from 1 while the packet's entries start at 0, hence i - 1 for the
    // position.
    for (int i = 1; i <= E::kEntries; i++) {
        uint8_t* e = r + kPacketHeader + E::kLength * (i - 1);
        Put<E::AttemptTime>(e, uint32_t(setup.GetIndexedAttemptTime(char(i))));
        Put<E::SuccessTime>(e, uint32_t(setup.GetIndexedSuccessTime(char(i))));
        Put<E::Retry>(e, setup.GetIndexedRetryCount(char(i)));
        Put<E::Error>(e, uint8_t(setup.GetIndexedAttemptErr(char(i))));
        Put<E::Info>(e, uint32_t(setup.GetIndexedAttemptInfo(char(i))));
    }
    return Session.SendPacket(r, sizeof r);
}

bool BooksRequests::Process_Login_Info_Request()
{
    _DIALINFO& d = KGlob.DialIn;
    // Login details from the service are accepted only on a machine marked as using a service
    // account. Elsewhere the request counts as handled but changes nothing.
    if (!d.ServiceAccount) return true;
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using L = LoginInfoPacket;
    char user[41], pass[41];
    GetText<L::UserName>(p, n, user, sizeof user);
    GetText<L::Password>(p, n, pass, sizeof pass);
    // Name and password are replaced together or not at all, so a bad text in one cannot leave a
    // new name paired with an old password.
    if (PrintableText(user) && PrintableText(pass)) {
        strcpy(d.UserName, user);
        strcpy(d.Password, pass);
    }
    return true;
}

bool BooksRequests::Process_Billing_Info_Request()
{
    const uint8_t* p = Session.Request();
    size_t n = Session.RequestLength();
    using B = BillingInfoPacket;
    // The file is written at the full field size whatever the request's length. Shorter text is
    // padded with zero bytes, and a request without text replaces the old billing text with zeros.
    uint8_t text[B::Text.Size] = {};
    if (n > B::Text.Offset)
        memcpy(text, p + B::Text.Offset, n - B::Text.Offset < sizeof text ? n - B::Text.Offset : sizeof text);
    // The result of the write is the result of the request, so a file that could not be replaced
    // is reported to the caller as a failure.
    return ReplaceWholeFile(std::string(CDBase::DatabaseFolder()) + "operate.txt", text, sizeof text, 0644);
}
