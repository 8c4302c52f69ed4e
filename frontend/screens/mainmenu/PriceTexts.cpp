// Price, coin and high-score texts for the main menu's lists.
#include "PriceTexts.h"

#include <cstdio>
#include <cstring>

#include "Credits.h"
#include "NVRAMImage.h"

namespace PriceTexts {

const char* const kDefaultMoneyFormat = "&#36;%d";

void MoneyText(char* out, size_t size, const char* format, size_t room, double amount, int decimals)
{
    if (!out || size == 0) return;
    const char* use = Lib_MoneyFormatUsable(format, room) ? format : kDefaultMoneyFormat;
    char floatFormat[64 + 16];
    char bounded[64];
    // The copy is made only after the check above has chosen between the caller's format and the
    // dollar form, so what follows works on a terminated string of at most 63 characters.
    std::snprintf(bounded, sizeof bounded, "%s", use);
    if (!Lib_DescIntToFloat(bounded, floatFormat, decimals)) {
        std::snprintf(out, size, "%s", bounded);
        return;
    }
    // The converted text is itself the printf format here and takes exactly one double, which is
    // why an unchecked format must not get this far.
    std::snprintf(out, size, floatFormat, amount);
}

void CoinPriceLine(char* out, size_t size, int channel)
{
    if (!out || size == 0) return;
    // Written first, so that each early return below leaves the blank line.
    std::snprintf(out, size, " ");
    if (channel < 0 || channel >= NVRAM_COIN_CHANNELS) return;

    // One zeroed byte beyond the stored field ends the string even when the field is full.
    char type[sizeof NVRAMData.ChannelCurrencyType[0] + 1] = {0};
    std::memcpy(type, NVRAMData.ChannelCurrencyType[channel], sizeof NVRAMData.ChannelCurrencyType[0]);
    // The entity form is a few characters longer than the stored form and is
    // shown at most 24 characters long.
    char markup[32] = {0};
    Lib_GetUnicodeCT(type, markup);
    markup[24] = '\0';

    const unsigned coins = NVRAMData.ChannelCoins[channel];
    const unsigned value = NVRAMData.ChannelCurrencyValue[channel];
    if (markup[0] == '\0' || coins == 0 || value == 0) return;

    char money[64];
    // Values 1 to 9 are tenths, so 5 gives 0.5; from 10 on they are whole units less 9, so 10
    // gives 1 and 15 gives 6.
    if (value <= 9)
        MoneyText(money, sizeof money, markup, sizeof markup, value / 10.0, 1);
    else
        MoneyText(money, sizeof money, markup, sizeof markup, static_cast<double>(value - 9), 0);

    const unsigned credits = NVRAMData.ChannelCredits[channel];
    if (coins >= 2)
        std::snprintf(out, size, "%u X %s = %2u CR", coins, money, credits);
    else
        std::snprintf(out, size, "%s = %2u CR", money, credits);
}

const HScores* BestHighScore(unsigned char game)
{
    if (game == 3 || game == 33) {
        const HScores(*tables)[HISCORE_ENTRIES] = game == 3 ? NVRAMData.CatHiScores3 : NVRAMData.CatHiScores33;
        const HScores* best = &tables[0][0];
        uint32_t bestScore = 0;
        for (int t = 0; t < 7; ++t) {
            if (t == 4) continue; // never taken as the best
            // Strictly greater: a tie keeps the earlier table, and all-zero scores leave table 0's
            // first entry, not null.
            if (tables[t][0].Score > bestScore) {
                best = &tables[t][0];
                bestScore = best->Score;
            }
        }
        return best;
    }
    if (game >= NVRAM_GAME_SLOTS) return nullptr;
    return &NVRAMData.HiScores[game][0];
}

int32_t CodePlace(uint32_t code)
{
    int32_t d = static_cast<int32_t>(code);
    int32_t place = 1;
    // 2651 shrinks to 265, 26, 2 while place grows to 1000; 0 gives 1.
    while (d / 10 != 0) {
        d /= 10;
        place *= 10;
    }
    return place;
}

bool LockoutOver(uint32_t now, uint32_t until)
{
    // With until 5 and now 0xFFFFFFFE the difference is -7, so not over; this holds while the two
    // are less than 2^31 apart.
    return static_cast<int32_t>(now - until) >= 0;
}

} // namespace PriceTexts
