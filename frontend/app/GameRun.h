// The pieces of a game run that decide something on their own: which of the
// operator, test-credit and calibration entries a main-loop pass takes, the
// test credit, and the game-launch block a module reads. MenuClass::RunGame,
// SetupRun and CheckIOButtons (GameRun.cpp) are built from them.
#pragma once
#include <cstdint>

enum class IOButtonAction { None, OperatorMenus, TestCredit, Calibrate };

// The first entry that applies for the pass's service key (with or without a
// shift key held), the cabinet's input byte (bit 0 setup, bit 1 calibrate),
// the controller's request flags and the calibrate-on-start mark.
IOButtonAction ChooseIOButtonAction(
    uint8_t key, bool shift, uint8_t cabinetInputs, uint32_t flags, uint8_t calibrateOnStart);

// The test credit: one credit more, booked to the coin counter of channel
// (new credits modulo 6), the image marked dirty. False, nothing changed,
// when that would pass 65,534 credits.
bool AddTestCredit();

// Fills the game-launch block of the globals object for `game` from its
// high-score table; for a number outside the game table the block holds no
// name and no scores.
void FillGameLaunchBlock(unsigned char game);

// The high-score pass after a game (HiScore); its result is the free replay
// won. Tests may put their own in place (and put HiScore back).
extern unsigned char (*HiScorePass)(unsigned char);
