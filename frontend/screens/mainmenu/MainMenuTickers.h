// The main menu's two tickers, in pieces a test can check without a screen:
// the line the top ticker shows next and the length of each ticker's pass.
#pragma once
#include <cstddef>
#include <cstdint>

// The maker line the top ticker shows when neither the version file nor the
// ticker text file can be read.
inline constexpr char kDefaultTickerLine[] = "Orvel Entertainment - touch-screen games";

// The line of the top ticker's next pass: the version file's first line with
// the video remark, else the next line of the ticker text file (the file
// position is kept between calls), else the maker line. `out` gets at most
// size - 1 characters.
void NextTopTickerLine(char* out, size_t size);
// Starts the ticker text file's rotation again at its first line.
void RewindTickerText();

// Milliseconds of one pass for a ticker text w pixels wide.
uint32_t TopTickerPassMs(int w);
uint32_t BottomTickerPassMs(int w);
