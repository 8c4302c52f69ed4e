// The texts of the price and high-score lists and the quick-menu code's
// arithmetic, apart from any drawing so they can be checked on their own.
//
// Currency formats come from the settings image, which the operator menus
// and the tournament service write: a format is used as a printf format only
// when it ends inside its field and holds exactly one "%d" (every other '%'
// doubled); anything else gets the dollar form "&#36;%d".
#pragma once
#include <cstddef>
#include <cstdint>

struct HScores;

namespace PriceTexts {

// The format the menus fall back to.
extern const char* const kDefaultMoneyFormat;

// `amount` with `decimals` decimals put into `format` (at most `room` bytes
// of it are read); the dollar form when the format is not usable.
void MoneyText(char* out, size_t size, const char* format, size_t room, double amount, int decimals);

// The coin price line of coin channel 0..5 from the settings image: " "
// for a channel that is not used.
void CoinPriceLine(char* out, size_t size, int channel);

// The best entry of a game's high scores: for the two category games the
// best first entry of their category tables (table 4 never counts), else
// the first entry of the game's own table; null for a game outside the
// settings image's tables.
const HScores* BestHighScore(unsigned char game);

// 10 to the power (digits of the code - 1).
int32_t CodePlace(uint32_t code);

// Whether the lock-out that ends at `until` is over at `now`; right across
// the timer's wrap.
bool LockoutOver(uint32_t now, uint32_t until);

} // namespace PriceTexts
