// The texts and small decisions of the tournament screens that need no
// display: score and average texts, ranking lines, the last-update line,
// the best-score entry of a play, the paging of the rankings list and of the
// announcement thumbnails, and the bounded readers of the rules and help
// texts. The screens render what these give; the tests check them alone.
//
// Every writer takes the size of its output and always ends it with a NUL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "TextBitmaps.h"
#include "NTRanking.h"
#include "NTRunning.h"

// A best-score row of the player record that no play entered.
constexpr int NT_NO_NEW_SCORE = 6;
// Rules texts: lines of at most 79 characters, the whole marked-up text at
// most 8,191 characters; help texts are read whole up to 8,191 bytes.
constexpr size_t RULES_LINE_MAX = 79;
constexpr size_t RULES_TEXT_MAX = 8191;
constexpr size_t HELP_TEXT_MAX = 8191;
constexpr int RULES_LINE_PIXELS = 18;
// The rules window's width: the longest line of the rules at the legible
// size ("   rankings show <HIDDEN> until the reveal date.") takes 336
// pixels, and the window reaches to just short of its scroll buttons.
constexpr int RULES_TEXT_W = 336;
constexpr int RULES_VISIBLE_LINES = 13;
// Rankings list page and announcement page sizes.
constexpr int RANKINGS_PAGE = 4;
constexpr int THUMBS_PAGE = 10;

// A ranking total (five times the shown score) as the rankings show it: the
// quotient with thousands separators, and ".20" .. ".80" for a remainder.
void RankScoreText(char* out, size_t size, uint32_t total);
// The game pop-up's tournament score: the sum of the five best scores
// divided by 5 the same way.
void AverageScoreText(char* out, size_t size, uint32_t sum);
// The place of a ranking line: city and state ("City, ST"), or, when
// `locationName`, the record's location name. With `blankEndsState` a state
// that begins with a blank counts as none (the winners pictures).
void RankPlaceText(char* out, size_t size, const NT_RANKINGRECORD& rec, bool locationName, bool blankEndsState);
// One ranking line of the window: rank, handle, score right-aligned in 13
// and the place, cut to 69 characters.
void RankLineText(char* out, size_t size, const NT_RANKINGRECORD& rec, long rank, const char* score, const char* place);
// The last successful call as "H:MM   M/D/YYYY" (English) or with day and
// month swapped; "N/A"'s phrase when `when` is 0.
void LastUpdateText(char* out, size_t size, long when, bool english);
// The price label of a game button: "%dCR" in credits, else the money of
// `credits` in the machine's currency format with two decimals. A format
// that is not one number conversion is not used (plain "%.2f" instead).
void TournamentPriceLabel(
    char* out, size_t size, unsigned credits, bool inCredits, float valueOfCredit, const char* currencyFormat);
// Whether a tournament keeps its scores secret at `now`.
bool ScoresHidden(time_t start, time_t showTime, time_t now);

// Enters `score` into the five best scores (rows highest first) of group
// `g` and returns the row it took, or NT_NO_NEW_SCORE. Equal scores stay
// above the new one; the old fifth drops out.
int EnterBestScore(uint32_t rows[5][NT_GROUPS], int g, uint32_t score);

// The first record of a rankings list page of `count` records asked to
// start at `start`.
int RankingsPageStart(int count, int start);
// The thumbnail page that a step in `direction` shows: false when there is
// none to show (the page end stays as it is).
bool AnnouncePage(int pageEnd, int count, int direction, int* first, int* end);
// The rules scroll thumb's y for a first visible line.
int RulesThumbY(int firstLine, int lineCount);

// Reads a rules text as "<b>" lines "</b>" within RULES_TEXT_MAX characters
// (never more than `size` - 1), each line at most RULES_LINE_MAX characters
// without its CR/LF; a file that does not open gives " -- RULES NOT FOUND --".
// Returns the line count. Characters that are markup are escaped.
int ReadRulesText(const char* path, char* out, size_t size);
// Reads a help text whole, up to HELP_TEXT_MAX bytes; false when the file
// does not open (out is then empty).
bool ReadHelpText(const char* path, char* out, size_t size);
// Reads the login's disclaimer into at most `max` lines of 80 bytes, each
// kept with its "\n" (a longer line goes on as the next one); a file that
// does not open gives one line " -- TEXT NOT FOUND --". Returns the count.
int ReadDisclaimerLines(const char* path, char (*lines)[80], int max);

// The decoder of an advert picture, by the extension that ends its name;
// the advert editor's rendered screens (".img") are the core's IMG pictures.
enum class ThumbKind { None, Jpeg, Pcx, Img };
ThumbKind ThumbnailKind(const char* path);

// The language a record's line is rendered in: the record's own when its
// index names a known language, else `current`.
unsigned long RecordLanguage(uint8_t index, unsigned long current);
