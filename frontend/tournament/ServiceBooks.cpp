// The session's handlers that read the machine's books and call log and set
// its options, prices, dial-up settings, location lines and billing text.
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
#include "kglob.h"

namespace {

// Text that reaches the modem or the dial-up configuration: printable, no
// line breaks (a CR or LF would start a new command or setting line).
bool PrintableText(const char* s)
{
    for (; *s; s++)
        if (!isprint(static_cast<unsigned char>(*s))) return false;
    return true;
}

// A dial string: digits and the dial symbols a modem takes.
bool DialText(const char* s)
{
    for (; *s; s++)
        if (!isdigit(static_cast<unsigned char>(*s)) && !strchr(" -,()*#+WwPpTt!@", *s)) return false;
    return true;
}

uint16_t Plays(const GameStats& st)
{
    return uint16_t(
        st.LinkPlays + st.PlayerPlays[0] + 2 * st.PlayerPlays[1] + 3 * st.PlayerPlays[2] + 4 * st.PlayerPlays[3]);
}

bool Listed(int g)
{
    return NVRAMData.Games[g].Status != 0 && NVRAMData.Games[g].LifeCredits != 0;
}

// The player screens' code entry has star buttons 1 to 6 only: a code with
// any other digit (0, 7, 8, 9) or of more than six digits would lock the
// operator out of the quick menu.
bool QuickMenuCodeCanBeTyped(uint32_t code)
{
    if (code == 0 || code > 999999) return false;
    for (; code != 0; code /= 10)
        if (code % 10 < 1 || code % 10 > 6) return false;
    return true;
}

} // namespace

bool CRallyvantaSocket::Process_Books_Request()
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
    time_t now = time(nullptr);
    tm t;
    localtime_r(&now, &t);
    bool ok = true;
    for (int life = 0; life < 2; life++) {
        static uint8_t buf[1074 + 23 * MAX_GAMES];
        int total = 1074 + 23 * n;
        memset(buf, 0, size_t(total));
        PutU16(buf, 0, life ? PKT_LIFETIME_BOOKS : PKT_CURRENT_BOOKS);
        PutU16(buf, 2, uint16_t(total));
        PutU16(buf, 4, uint16_t(n));
        PutU32(buf, 6, life ? NVRAMData.CoinCreditsLifetime : NVRAMData.CoinCreditsCurrent);
        PutU32(buf, 10, life ? NVRAMData.AddedCreditsLifetime : NVRAMData.AddedCreditsCurrent);
        PutU32(buf, 14, life ? NVRAMData.FreePlayCreditsLifetime : NVRAMData.FreePlayCreditsCurrent);
        for (int c = 0; c < 6; c++)
            PutU16(buf, 26 + 2 * c,
                uint16_t(int16_t(life ? NVRAMData.CoinCountLifetime[c] : NVRAMData.CoinCountCurrent[c])));
        PutU32(buf, 38, life ? setup.LifeTimePlayed() : setup.CurrentPlayed());
        PutU32(buf, 42, life ? setup.LifeTimeCredits() : setup.CurrentCredits());
        if (life) {
            int prevMonth = t.tm_mon == 0 ? 12 : t.tm_mon;
            PutU16(buf, 46, uint16_t(t.tm_year + 1900));
            PutU16(buf, 48, uint16_t(t.tm_mon + 1));
            PutU32(buf, 50, setup.GetMonthlyCredits(uint8_t(t.tm_mon)));
            PutU16(buf, 54, uint16_t(t.tm_mon == 0 ? t.tm_year + 1899 : t.tm_year + 1900));
            PutU16(buf, 56, uint16_t(prevMonth));
            PutU32(buf, 58, setup.GetMonthlyCredits(uint8_t(prevMonth - 1)));
        }
        unsigned long sum = life ? sumLife : sumCur;
        for (int i = 0; i < n; i++) {
            const GMenu& gm = NVRAMData.Games[games[i]];
            const GameStats& st = life ? gm.LifeStats : gm.CurrStats;
            uint8_t* e = buf + 62 + 23 * i;
            e[0] = uint8_t(games[i]);
            e[1] = gm.Price & 0x0F;
            e[2] = (sum && sumLife) ? uint8_t(Plays(st) * 100ul / sum) : 0;
            PutU16(e, 3, Plays(st));
            PutU16(e, 5, life ? uint16_t(gm.LifeCredits & 0xFFFF) : uint16_t(gm.CurrCredits & 0x0FFF));
            PutU16(e, 7, uint16_t(st.MinTime));
            PutU16(e, 9, uint16_t(st.MaxTime));
            PutU16(e, 11, uint16_t(st.AvgTime));
            PutU16(e, 13, st.LinkPlays);
            for (int k = 0; k < 4; k++) PutU16(e, 15 + 2 * k, st.PlayerPlays[k]);
        }
        ok = SendPacket(buf, total);
        if (!ok)
            KGlob.System.FileDebug(life ? "Error sending lifetime book information (%d)\n"
                                        : "Error sending current book information (%d)\n",
                GetLastError());
    }
    return ok;
}

bool CRallyvantaSocket::Process_Additional_Books_Request()
{
    uint8_t buf[4 + 14 * 32] = {};
    int n = 0;
    bool server = false;
    auto add = [&](int code, int index, uint32_t cur, uint32_t life, uint32_t since) {
        uint8_t* e = buf + 4 + 14 * n++;
        e[0] = uint8_t(code);
        e[1] = uint8_t(index);
        PutU32(e, 2, cur);
        PutU32(e, 6, life);
        PutU32(e, 10, since);
    };
    for (int c = 0; c < 7; c++)
        if (NVRAMData.CatCreditsLifetimeA[c])
            add(3, c, NVRAMData.CatCreditsCurrentA[c], NVRAMData.CatCreditsLifetimeA[c], 0);
    for (int c = 0; c < 7; c++)
        if (NVRAMData.CatCreditsLifetimeB[c])
            add(33, c, NVRAMData.CatCreditsCurrentB[c], NVRAMData.CatCreditsLifetimeB[c], 0);
    auto addDdc = [&](int code, int index, uint32_t cur, uint32_t life, uint32_t since) {
        if (life || since) {
            add(code, index, cur, life, since);
            server = true;
        }
    };
    for (int i = 0; i < 10; i++)
        addDdc(11, i, NVRAMData.DDCCurrPlays83[i], NVRAMData.DDCLifePlays83[i], NVRAMData.DDCServerPlays83[i]);
    addDdc(83, 0, NVRAMData.DDCCurrPlays83[10], NVRAMData.DDCLifePlays83[10], NVRAMData.DDCServerPlays83[10]);
    addDdc(58, 0, NVRAMData.DDCCurrPlays69[0], NVRAMData.DDCLifePlays69[0], NVRAMData.DDCServerPlays69[0]);
    addDdc(69, 0, NVRAMData.DDCCurrPlays69[1], NVRAMData.DDCLifePlays69[1], NVRAMData.DDCServerPlays69[1]);
    addDdc(52, 0, NVRAMData.DDCCurrPlays52, NVRAMData.DDCLifePlays52, NVRAMData.DDCServerPlays52);
    addDdc(53, 0, NVRAMData.DDCCurrPlays53, NVRAMData.DDCLifePlays53, NVRAMData.DDCServerPlays53);
    PutU16(buf, 0, PKT_ADDITIONAL_BOOKS_ACK);
    PutU16(buf, 2, uint16_t(4 + 14 * n));
    if (server) ClearBooksPending = 1;
    return SendPacket(buf, 4 + 14 * n);
}

void CRallyvantaSocket::Clear_Server_Books()
{
    memset(NVRAMData.DDCServerPlays83, 0, sizeof NVRAMData.DDCServerPlays83);
    memset(NVRAMData.DDCServerPlays69, 0, sizeof NVRAMData.DDCServerPlays69);
    NVRAMData.DDCServerPlays52 = 0;
    NVRAMData.DDCServerPlays53 = 0;
    PutNVRAM();
}

bool CRallyvantaSocket::Process_Location_Request()
{
    bool ok = SendBare(PKT_LOCATION_ACK);
    if (!LocationTable) return ok;
    if (!LocationIndex) Build_Location_Info_Index();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    for (size_t off = kPacketHeader; off + 154 <= n; off += 154) {
        const uint8_t* e = p + off;
        int32_t id = int32_t(PacketU32(e, 0, 154));
        CDBLocation& l = *LocationTable;
        long rec = Find_Player_ID(LocationIndex, id);
        bool fresh = rec == 0 || !l.Read_Record(rec);
        if (fresh) l.New_Record();
        l.ID = id;
        PacketText(e, 4, 52, 154, l.Name, sizeof l.Name);
        PacketText(e, 56, 31, 154, l.City, sizeof l.City);
        PacketText(e, 87, 36, 154, l.State, sizeof l.State);
        PacketText(e, 123, 31, 154, l.Country, sizeof l.Country);
        l.Write_Record();
        if (fresh) {
            Add_Player_Node(LocationIndex, id, l.CurrentRecord);
            if (uint32_t(id) > MaxLocationId) MaxLocationId = uint32_t(id);
        }
        if (!l.Name[0]) l.Delete();
    }
    return ok;
}

bool CRallyvantaSocket::Process_Machine_Options()
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    NT_SysSetup setup;
    for (int i = 0; i <= 12; i++)
        if (size_t(4 + i) < n) setup.SetSkipable(uint8_t(i + 2), p[4 + i]);
    for (int line = 0; line < 4; line++) {
        char text[51];
        PacketText(p, 17 + 51 * line, 51, n, text, sizeof text);
        if (PrintableText(text)) setup.UpdLocationInfo(uint8_t(line), text);
    }
    return true;
}

bool CRallyvantaSocket::Process_Setup_Options_Request()
{
    uint8_t* p = reinterpret_cast<uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    uint8_t* o = NVRAMData.Options;
    if (n > size_t(kPacketHeader)) {
        auto at = [&](size_t off) -> int { return off < n ? p[off] : -1; };
        int v;
        if ((v = at(4)) >= 0 && v < 3) o[OptEroticGames] = uint8_t(v);
        if (o[OptEroticGames]) {
            if ((v = at(5)) >= 0 && v < 2) o[OptAllowNudity] = uint8_t(v);
            if ((v = at(6)) >= 0 && v < 2) o[OptAdult31] = uint8_t(v);
            if ((v = at(7)) >= 0 && v < 24) NVRAMData.EroticStartHour = uint16_t(v);
            if ((v = at(8)) >= 0 && v < 24) NVRAMData.EroticEndHour = uint16_t(v);
            if ((v = at(9)) >= 0 && v < 2) o[OptAdult19] = uint8_t(v);
        }
        if (n > 10 && int8_t(p[10]) >= 0) {
            int vol = int8_t(p[10]) == 0 ? 1 : int8_t(p[10]);
            NVRAMData.SystemVolume = vol * 80 / 127 + 20;
            set_volume(int(NVRAMData.SystemVolume / 100.0 * 255), -1);
        }
        if ((v = at(11)) >= 0 && v < 2) o[OptEnableQuickops] = uint8_t(v);
        if (o[OptEnableQuickops]) {
            static const int quick[]
                = {OptQuickopHiScores, OptQuickopVBB, OptQuickopVolume, OptQuickopCalibration, OptQuickopUpdate};
            for (int i = 0; i < 5; i++)
                if ((v = at(12 + size_t(i))) >= 0 && v < 2) o[quick[i]] = uint8_t(v);
            uint32_t pin = PacketU32(p, 17, n);
            if (n >= 21) {
                if (QuickMenuCodeCanBeTyped(pin))
                    NVRAMData.QuickopPIN = pin;
                else
                    fprintf(stderr, "Rallyvanta: quick-menu code %u from the service refused (digits 1-6 only)\n", pin);
            }
        }
        if ((v = at(21)) >= 0 && v < 2) o[OptAutoClearHiScores] = uint8_t(v);
        if ((v = at(22)) >= 1 && v <= 4 && at(21) == 1) NVRAMData.AutoClearHiScoresWeek = uint16_t(v);
        RecordsForSetupOptions(p, n);
        PutNVRAM();
    }
    // The reply is built over the request (bytes not listed keep what the
    // request held); the buffer past the request was zeroed on arrival.
    PutU16(p, 0, PKT_SETUP_OPTIONS_REPLY);
    PutU16(p, 2, 375);
    p[4] = o[OptEroticGames];
    p[5] = o[OptAllowNudity];
    p[6] = o[OptAdult31];
    p[7] = uint8_t(NVRAMData.EroticStartHour);
    p[8] = uint8_t(NVRAMData.EroticEndHour);
    p[9] = o[OptAdult19];
    p[10] = uint8_t((NVRAMData.SystemVolume * 127 - 2540) / 80);
    p[11] = o[OptEnableQuickops] ? 1 : 0;
    p[12] = o[OptQuickopHiScores] ? 1 : 0;
    p[13] = o[OptQuickopVBB] ? 1 : 0;
    p[14] = o[OptQuickopVolume] ? 1 : 0;
    p[15] = o[OptQuickopCalibration] ? 1 : 0;
    p[16] = o[OptQuickopUpdate] ? 1 : 0;
    // The quick-menu code is the operator's secret: it goes out only as the
    // service itself just set it.
    PutU32(p, 17,
        n >= 21 && o[OptEnableQuickops] && PacketU32(p, 17, n) == NVRAMData.QuickopPIN ? NVRAMData.QuickopPIN : 0);
    p[21] = o[OptAutoClearHiScores] ? 1 : 0;
    p[22] = uint8_t(NVRAMData.AutoClearHiScoresWeek);
    memcpy(p + 279, NVRAMData.Options, 88);
    RxEnd = p + 375;
    return SendPacket(p, 375);
}

// The high-score clearing list of a setup-options request.
void CRallyvantaSocket::RecordsForSetupOptions(uint8_t* p, size_t n)
{
    if (n <= 23) return;
    unsigned char marked[MAX_GAMES] = {};
    if (p[23] < 101) {
        bool any = false;
        for (int i = 0; i < 84 && size_t(23 + 2 * i + 1) < n; i++) {
            int game = p[23 + 2 * i], category = p[24 + 2 * i];
            if (game >= 101) break;
            if (category == HISCORE_ALL_CATEGORIES) {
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
    } else if (p[23] != 255) {
        memset(marked, 1, 101);
        ClearHighScores(marked, HISCORE_ALL_CATEGORIES);
    }
}

bool CRallyvantaSocket::Process_Game_Pricing_Request()
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    if (n > size_t(kPacketHeader)) {
        for (int i = 0; i < 101 && size_t(4 + 2 * i + 1) < n; i++) {
            int game = p[4 + 2 * i];
            if (game > 100) continue;
            GMenu& g = NVRAMData.Games[game];
            g.Price = uint8_t((g.Price & 0xF0) | (p[5 + 2 * i] & 0x0F));
        }
        PutNVRAM();
    }
    uint8_t r[260];
    memset(r, 255, sizeof r);
    PutU16(r, 0, PKT_GAME_PRICING_ACK);
    PutU16(r, 2, 206);
    for (int g = 0; g <= 100; g++) {
        r[4 + 2 * g] = uint8_t(g);
        r[5 + 2 * g] = NVRAMData.Games[g].Price;
    }
    return SendPacket(r, 206);
}

bool CRallyvantaSocket::Process_Dialing_Options_Request()
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    _DIALINFO& d = KGlob.DialIn;
    if (n > size_t(kPacketHeader)) {
        char init[100], prefix[11], number[41], user[41], pass[41], server[41];
        PacketText(p, 4, 100, n, init, sizeof init);
        PacketText(p, 104, 11, n, prefix, sizeof prefix);
        PacketText(p, 115, 41, n, number, sizeof number);
        PacketText(p, 156, 41, n, user, sizeof user);
        PacketText(p, 197, 41, n, pass, sizeof pass);
        PacketText(p, 238, 41, n, server, sizeof server);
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
        memset(d.UpdateHours, 0, sizeof d.UpdateHours);
        if (n > 311 && p[311] < 24) d.UpdateHours[p[311]] = 1;
        char dns[17];
        in_addr a;
        PacketText(p, 279, 16, n, dns, sizeof dns);
        if (inet_pton(AF_INET, dns, &a) == 1) d.Dns1 = a.s_addr;
        PacketText(p, 295, 16, n, dns, sizeof dns);
        if (inet_pton(AF_INET, dns, &a) == 1) d.Dns2 = a.s_addr;
        WriteDialInSetup();
    }
    uint8_t r[315] = {};
    PutU16(r, 0, PKT_DIALING_OPTIONS_REPLY);
    PutU16(r, 2, sizeof r);
    PutText(r, 4, 100, d.ModemInit);
    PutText(r, 104, 11, d.DialPrefix);
    PutText(r, 115, 41, d.AccessNumber);
    PutText(r, 156, 41, d.UserName);
    // The dial-up password is not echoed: field 197 stays empty.
    PutText(r, 238, 41, d.ServerAddress);
    auto dotted = [&](size_t off, uint32_t a) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
        char t[16];
        snprintf(t, sizeof t, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        PutText(r, off, 16, t);
    };
    dotted(279, d.Dns1);
    dotted(295, d.Dns2);
    r[311] = 255;
    for (int h = 0; h < 24; h++)
        if (d.UpdateHours[h]) {
            r[311] = uint8_t(h);
            break;
        }
    r[312] = d.IncludeAreaCode;
    r[313] = d.WaitForDialTone;
    r[314] = d.DialingMethod;
    return SendPacket(r, sizeof r);
}

bool CRallyvantaSocket::Process_Comm_Log_Request()
{
    NT_SysSetup setup;
    uint8_t r[200] = {};
    PutU16(r, 0, PKT_COMM_LOG_REPLY);
    PutU16(r, 2, sizeof r);
    for (int i = 1; i <= 14; i++) {
        uint8_t* e = r + 4 + 14 * (i - 1);
        PutU32(e, 0, uint32_t(setup.GetIndexedAttemptTime(char(i))));
        PutU32(e, 4, uint32_t(setup.GetIndexedSuccessTime(char(i))));
        e[8] = setup.GetIndexedRetryCount(char(i));
        e[9] = uint8_t(setup.GetIndexedAttemptErr(char(i)));
        PutU32(e, 10, uint32_t(setup.GetIndexedAttemptInfo(char(i))));
    }
    return SendPacket(r, sizeof r);
}

bool CRallyvantaSocket::Process_Login_Info_Request()
{
    _DIALINFO& d = KGlob.DialIn;
    if (!d.ServiceAccount) return true;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    char user[41], pass[41];
    PacketText(p, 4, 100, n, user, sizeof user);
    PacketText(p, 104, 41, n, pass, sizeof pass);
    if (PrintableText(user) && PrintableText(pass)) {
        strcpy(d.UserName, user);
        strcpy(d.Password, pass);
    }
    return true;
}

bool CRallyvantaSocket::Process_Billing_Info_Request()
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&RxPacket);
    size_t n = size_t(RxEnd - p);
    uint8_t text[1500] = {};
    if (n > size_t(kPacketHeader)) memcpy(text, p + 4, n - 4 < sizeof text ? n - 4 : sizeof text);
    return ReplaceWholeFile(std::string(CDBase::DatabaseFolder()) + "operate.txt", text, sizeof text, 0644);
}
