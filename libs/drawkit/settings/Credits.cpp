// Charging a play and booking it; money formats; the partial-credit timer.
#include "Credits.h"

#include "NVRAMImage.h"
#include "cabkit.h"
#include "hostkit.h"
#include "kglob.h"

#include <allegro.h>

#include <atomic>
#include <cstdio>
#include <cstring>

uint8_t GetGameCost(unsigned char game)
{
    return game < GAME_TABLE_ROOM ? KGlob.Games[game].Price : 0;
}

// Free play passes before the numbers are looked at. Otherwise game must fit a byte, or the cast
// below would price another game: 256 would become 0. Three players at price 2 need 6 credits.
bool GameCostValidate(int players, int game)
{
    if (NVRAMData.Options[OptFreePlay]) return true;
    if (game < 0 || game > 255 || players < 0) return false;
    long price = long(GetGameCost((unsigned char)game)) * players;
    return price <= long(NVRAMData.Credits);
}

// A bonus play still costs its credits but is not booked. A tournament game is left out of the
// per-game counts, yet still adds to the free play totals.
void UseCredits(unsigned char cost, int game)
{
    bool freePlay = NVRAMData.Options[OptFreePlay] != 0;
    if (!freePlay) CabTakeCredits(cost);
    if (!BonusPlay) {
        if (!KGlob.TournamentGame && game >= 0 && game < NVRAM_GAME_SLOTS) {
            GMenu& g = NVRAMData.Games[game];
            // The count lives in the low 12 bits and wraps there, leaving the top four bits alone:
            // 0x3FFE plus 4 gives 0x3002.
            g.CurrCredits = uint16_t((g.CurrCredits & 0xF000) | ((g.CurrCredits + cost) & 0x0FFF));
            g.LifeCredits += cost;
        }
        if (freePlay) {
            NVRAMData.FreePlayCreditsCurrent += cost;
            NVRAMData.FreePlayCreditsLifetime += cost;
        }
    }
    if (cost != 0) PutNVRAM();
}

namespace {

struct FormatPair {
    const char* in;
    const char* out;
};

const FormatPair kEntityForms[] = {
    {"$%d", "&#36;%d"},
    {"%d\xA2", "%d&#162;"},
    {"DM%d", "DM%d"},
    {"%dFr", "%dFr"},
    {"\xA3%d", "&#163;%d"},
    {"%dP", "%dP"},
    {"%dL", "%dL"},
    {"%dDr", "%dDr"},
    {"%d\x06", "%d&#8364;"},
    {"\x06%d", "&#8364;%d"},
};

} // namespace

// Only a whole-string match is replaced; other formats are copied unchanged. The caller's buffer
// must hold the longer of the input and the longest form, 10 bytes with its terminator.
bool Lib_GetUnicodeCT(const char* in, char* out)
{
    if (!in || !out) return false;
    for (const FormatPair& p : kEntityForms) {
        if (strcmp(in, p.in) == 0) {
            strcpy(out, p.out);
            return true;
        }
    }
    memmove(out, in, strlen(in) + 1);
    return true;
}

bool Lib_DescIntToFloat(const char* in, char* out, int decimals)
{
    if (!in || !out) return false;
    char text[1024];
    snprintf(text, sizeof text, "%s", in);
    char* at = strstr(text, "%d");
    if (!at) {
        strcpy(out, text);
        return false;
    }
    *at = 0;
    // With 2 decimals "$%d" becomes "$%.2f". The pieces come from the local copy, so out may be
    // the same buffer as in.
    sprintf(out, "%s%%.%df%s", text, decimals, at + 2);
    return true;
}

bool Lib_MoneyFormatUsable(const char* format, size_t room)
{
    if (!format) return false;
    const size_t len = strnlen(format, room);
    // No terminator within room, so the text cannot be used as a string.
    if (len == room) return false;
    const char* conversion = nullptr;
    for (size_t i = 0; i < len; ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < len && format[i + 1] == '%') {
            ++i;
        } else if (i + 1 < len && format[i + 1] == 'd' && !conversion) {
            conversion = format + i;
            ++i;
        } else {
            return false;
        }
    }
    // Lib_DescIntToFloat replaces the first "%d" that strstr finds. In "%%d %d" that is the tail
    // of the escaped percent sign, not the real conversion, so such a format is refused.
    return conversion && strstr(format, "%d") == conversion;
}

namespace {

// Whether the installed callback still has work to do; it retires itself
// after one clear, because taking itself out of Allegro's timer list from
// inside a tick is not safe.
std::atomic<bool> PartialTimerArmed{false};
// Set while the tick is taken to be in Allegro's timer list. It is separate from the armed flag,
// so a retired tick can be put back to work without a second install.
std::atomic<bool> PartialTimerInstalled{false};

void PartialCreditsTick()
{
    Partial_Credits_Timer();
}
END_OF_STATIC_FUNCTION(PartialCreditsTick)

} // namespace

bool PartialCreditsDue(uint32_t now, uint32_t changed)
{
    if (changed == PARTIAL_CREDIT_NONE) return false;
    // A signed difference keeps the rule right across the clock's wrap.
    return int32_t(now - (changed + PARTIAL_CREDIT_HOLD_MS)) > 0;
}

// The tick comes once per hold time and the test is strict, so a clear may follow the last change
// by up to about two hold times.
void Partial_Credits_Timer()
{
    if (!PartialTimerArmed.load()) return;
    if (!PartialCreditsDue(SystemTimer(), KGlob.PartialCreditTime)) return;
    ClearPartialCredits();
    PartialTimerArmed.store(false);
}

void StartPartialCreditsTimer()
{
    PartialTimerArmed.store(true);
    // Already installed: arming it above was enough.
    if (PartialTimerInstalled.exchange(true)) return;
    if (!timer_driver) {
        // The timer system is not up (a tool or test without velastart).
        PartialTimerInstalled.store(false);
        printf("StartPartialCreditsTimer(): no timer system; partial credits are kept\n");
        return;
    }
    LOCK_FUNCTION(PartialCreditsTick);
    if (install_int_ex(PartialCreditsTick, MSEC_TO_TIMER(PARTIAL_CREDIT_HOLD_MS)) != 0) {
        // Dropping the flag lets a later start try the install again.
        PartialTimerInstalled.store(false);
        printf("StartPartialCreditsTimer(): no timer slot; partial credits are kept\n");
    }
}

// Forgets the installation without calling remove_int, so that the start goes through the install
// again. An unarmed timer waits for the next start.
void ReinstallPartialCreditsTimer()
{
    PartialTimerInstalled.store(false);
    if (PartialTimerArmed.load()) StartPartialCreditsTimer();
}

void RemovePartialCreditsTimer()
{
    // Disarmed first, so a tick that still comes before remove_int does nothing.
    PartialTimerArmed.store(false);
    if (PartialTimerInstalled.exchange(false)) remove_int(PartialCreditsTick);
}
