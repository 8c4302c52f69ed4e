// The credits screen's text file, one screen line a line: each line is read
// with at most 2,047 characters (a longer one goes on as the next line), its
// line end dropped, and made bold markup for the text engine.
#pragma once
#include <cstdio>
#include <string>

constexpr int CREDITS_LINE_BYTES = 2048;

// The next line of the file as the markup the screen renders; false at the
// end of the file.
bool ReadCreditsLine(FILE* file, std::string* markup);
