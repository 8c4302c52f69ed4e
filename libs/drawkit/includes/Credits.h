// Credit charging: the price of a game, whether the credits cover it, the
// charge and its booking when a game starts, the money-format helpers, and
// the timer that drops partial credits while a game module runs.
//
// The I/O board adds coin credits to NVRAMData.Credits from its own thread;
// the charge goes through the board library's credit lock, so a coin that
// arrives during a charge is never lost and the counter never wraps below 0.
// Main thread only, except Partial_Credits_Timer (timer context).
#pragma once
#include <cstddef>
#include <cstdint>

// Credits per player of a game (0 for a number outside the game table).
uint8_t GetGameCost(unsigned char game);
// True under free play, else when price x players fits the credits.
bool GameCostValidate(int players, int game);
// Charges `cost` credits (none under free play) and books them to the game
// (not for tournament plays) and to the free-play books; nothing is booked
// during a free replay. Saves the image when cost is not 0.
void UseCredits(unsigned char cost, int game);

// Currency format to its character-entity form ("$%d" -> "&#36;%d");
// unknown formats are copied. False, nothing written, for a null pointer.
// `out` must hold the input plus 8 bytes.
bool Lib_GetUnicodeCT(const char* in, char* out);
// Replaces the first "%d" with "%.<decimals>f"; false (and a plain copy)
// when there is none. The input is taken up to 1,023 characters; `out`
// must hold that plus 16 bytes.
bool Lib_DescIntToFloat(const char* in, char* out, int decimals);
// Whether a money format from the settings image may be given to printf:
// it ends inside its field of `room` bytes and holds exactly one "%d" and
// no other conversion ("%%" is a percent sign). The "%d" must also be the
// first that Lib_DescIntToFloat finds, so "%%d%d" is refused.
bool Lib_MoneyFormatUsable(const char* format, size_t room);

// The partial-credit timer: every 15 s, drops the I/O board's partial
// credits once they have been unchanged for 15 s. Started before a game
// module runs and removed after it; removing it twice is harmless.
void StartPartialCreditsTimer();
void RemovePartialCreditsTimer();
// Allegro forgets every interval timer when its timer system is stopped (as
// around setting the clock); this puts an armed hold back, with a fresh
// period, once the timer system runs again.
void ReinstallPartialCreditsTimer();
void Partial_Credits_Timer();
// The deadline rule alone: true when `now` lies more than 15,000 ms after
// `changed` (wrap-safe); the start-up mark 0xEFFFFFFF is never due.
bool PartialCreditsDue(uint32_t now, uint32_t changed);
enum : uint32_t { PARTIAL_CREDIT_NONE = 0xEFFFFFFFu, PARTIAL_CREDIT_HOLD_MS = 15000 };
