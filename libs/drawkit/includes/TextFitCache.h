// Fitted text sizes kept between starts. Fitting a text to its box measures
// it at one size after another, and each new size makes FreeType run the
// font's hinting program for every glyph again: the front end's start fitted
// some 250 labels (the game menu's prices alone 90 times 14 sizes) before its
// main menu stood. A fit depends only on the text, the font files, the size,
// the wrapping, the line spacing and the box, so once the front end opens
// the cache FitTextToBox answers a fit it has seen from memory, and the
// machine's cache file brings those answers to the next start.
//
// The file (machine::kTextFitCacheFile) holds each fit with its whole key,
// a stamp of the font files behind the font name (where they are, size,
// time, inode) and, for the whole file, a stamp of the code that measured
// (the libraries' files) and a checksum. A fit whose font files changed is
// not used; a file written by other code is dropped whole; a damaged file,
// a link or anything but a plain file there is ignored and reported once
// (ReportDamagedFile), and the file is written anew on the next save. The
// answers are the fitting engine's own, so a screen draws exactly as
// without the cache.
#pragma once

#include <string>

// From now on FitTextToBox keeps what it fits, and the machine's cache file
// is read at the first fit. Until then (and in programs that never open it)
// every fit is measured afresh.
void OpenTextFitCache();

// Writes the machine's cache file when fits were learned since it was read
// (a quiet moment: the front end's main menu stands). True when it wrote.
bool SaveTextFitCache();

// Forgets every kept fit and closes the cache, as a new process would start.
void CloseTextFitCache();

// The fitting work of this process so far: texts given to FitTextToBox,
// those measured (fitted afresh) and those answered from the cache, and the
// measurements the fitting made.
struct TextFitWork {
    unsigned long texts = 0;
    unsigned long fitted = 0;
    unsigned long kept = 0;
    unsigned long measures = 0;
};
TextFitWork TextFitWorkSoFar();

// Used by the fitting engine (TextFit.cpp).
namespace textfitcache {
struct Answer {
    int points = 0;
    int verdict = 0;   // TextFitVerdict
    std::string shown; // the text as drawn when it was cut or broken
};
// The kept answer for this fit; false when there is none (or the cache is
// closed). `key` is filled for Remember.
bool Find(const std::string& text, bool markup, const char* fontName, int points, int wrap, int spacing, int w, int h,
    std::string& key, Answer& answer);
void Remember(const std::string& key, const Answer& answer);
void CountMeasure();
} // namespace textfitcache
