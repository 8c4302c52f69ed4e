/*
 * Turns raw ranking records, scores, times and prices into display strings, and works out page and
 * scroll positions and reads text files for the screens that show them. The functions keep no
 * state between calls, so they can be called in any order. Text is mostly composed in a local
 * buffer or string and then copied with snprintf, which cuts it to the caller's size. Both score
 * writers go through the same separator helper, and the price label checks a configured format
 * before printf may use it.
 */
#include "RalvoText.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Credits.h"
#include "langtran.h"

namespace {

// n with thousands separators; a number always fits the 32 bytes.
void Separated(char* out, size_t size, unsigned long n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lu", n);
    NT_FormatNumN(text, sizeof text);
    std::snprintf(out, size, "%s", text);
}

// A fixed-width field of a record, which may fill its array without a NUL.
std::string Field(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}

} // namespace

void RankScoreText(char* out, size_t size, uint32_t total)
{
    char whole[32];
    Separated(whole, sizeof whole, total / 5);
    // The remainder counts fifths, each worth 20 hundredths: 61728 gives 12345 and remainder 3, so
    // ".60" follows the quotient.
    if (total % 5 == 0)
        std::snprintf(out, size, "%s", whole);
    else
        std::snprintf(out, size, "%s.%02u", whole, 20u * (total % 5));
}

void AverageScoreText(char* out, size_t size, uint32_t sum)
{
    char whole[32];
    Separated(whole, sizeof whole, sum / 5);
    if (sum % 5 == 0)
        std::snprintf(out, size, "%s", whole);
    else
        std::snprintf(out, size, "%s.%1u0", whole, 2u * (sum % 5));
}

void RankPlaceText(char* out, size_t size, const NT_RANKINGRECORD& rec, bool locationName, bool blankEndsState)
{
    if (locationName) {
        std::snprintf(out, size, "%s", Field(rec.location, sizeof rec.location).c_str());
        return;
    }
    // Padding blanks go first so that ", " follows the last letter; a city of blanks alone becomes
    // empty and brings no comma.
    std::string city = Field(rec.city, sizeof rec.city);
    while (!city.empty() && city.back() == ' ') city.pop_back();
    const std::string state = Field(rec.state, sizeof rec.state);
    const bool hasState = !state.empty() && !(blankEndsState && state[0] == ' ');
    std::string place = city;
    if (!city.empty() && hasState) place += ", ";
    if (hasState) place += state;
    std::snprintf(out, size, "%s", place.c_str());
}

void RankLineText(char* out, size_t size, const NT_RANKINGRECORD& rec, long rank, const char* score, const char* place)
{
    // Columns: rank in 0-2, handle in 5-14, score in 17-29, place from 32. The cut at 69 therefore
    // leaves the place 37 characters.
    char line[256];
    std::snprintf(line, sizeof line, "%3ld  %*.*s  %*.*s  %s", rank, 10, 10, " ", 13, 13, score, place);
    line[69] = 0;
    // The handle goes over the ten blanks after the rank.
    const std::string handle = Field(rec.handle, 10);
    const size_t at = 5;
    // Only the handle's own characters are copied, without a NUL, so a short handle keeps the
    // blanks behind it and the score stays in its column.
    if (std::strlen(line) >= at + 10) std::memcpy(line + at, handle.data(), handle.size());
    std::snprintf(out, size, "%s", line);
}

void LastUpdateText(char* out, size_t size, long when, bool english)
{
    if (when == 0) {
        std::snprintf(out, size, "%s", NT_Phrase("N/A"));
        return;
    }
    const time_t t = when;
    struct tm tm;
    localtime_r(&t, &tm);
    // tm_mon counts from 0 and tm_year from 1900, hence the additions.
    std::snprintf(out, size, "%d:%02d   %d/%d/%d", tm.tm_hour, tm.tm_min, english ? tm.tm_mon + 1 : tm.tm_mday,
        english ? tm.tm_mday : tm.tm_mon + 1, tm.tm_year + 1900);
}

namespace {

// True when fmt holds exactly one conversion and it is "%.2f" ("%%" aside).
bool OneMoneyConversion(const char* fmt)
{
    // The accepted format is later given to printf with a single floating-point argument, so a
    // second conversion or one of another type would read an argument that was not passed.
    // "%.2f%%" passes; "%d", "%.2f %.2f" and a text without a conversion fail.
    int conversions = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (std::strncmp(p, "%.2f", 4) != 0) return false;
        ++conversions;
        // Together with the loop's own step this passes the four characters of "%.2f".
        p += 3;
    }
    return conversions == 1;
}

} // namespace

void TournamentPriceLabel(
    char* out, size_t size, unsigned credits, bool inCredits, float valueOfCredit, const char* currencyFormat)
{
    if (inCredits) {
        std::snprintf(out, size, "%uCR", credits);
        return;
    }
    char fmt[1100];
    char in[1024];
    // At most 27 characters of the setting are read, and null counts as an empty format.
    std::snprintf(in, sizeof in, "%.*s", 27, currencyFormat ? currencyFormat : "");
    if (!Lib_DescIntToFloat(in, fmt, 2) || !OneMoneyConversion(fmt)) std::snprintf(fmt, sizeof fmt, "%%.2f");
    const float money = static_cast<float>(credits) * valueOfCredit;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(out, size, fmt, money);
#pragma GCC diagnostic pop
}

bool ScoresHidden(time_t start, time_t showTime, time_t now)
{
    // The start moment itself is not hidden, while showTime still is; scores appear one second
    // later.
    return start < now && now <= showTime;
}

int EnterBestScore(uint32_t rows[5][NT_GROUPS], int g, uint32_t score)
{
    // The group is checked before it indexes the table, and a score that only equals the fifth is
    // turned away.
    if (g < 0 || g >= NT_GROUPS || score <= rows[4][g]) return NT_NO_NEW_SCORE;
    int row = 4;
    // Lower scores move down one row until an equal or higher one stops the search. Entering 70
    // into 90, 70, 70, 50, 30 moves 50 to the last row and returns row 3.
    while (row > 0 && score > rows[row - 1][g]) {
        rows[row][g] = rows[row - 1][g];
        --row;
    }
    rows[row][g] = score;
    return row;
}

int RankingsPageStart(int count, int start)
{
    if (count <= RANKINGS_PAGE) return 0;
    if (start < 0) start = 0;
    // The last page stays full: of 10 records, a start of 8 becomes 6.
    return start > count - RANKINGS_PAGE ? count - RANKINGS_PAGE : start;
}

bool AnnouncePage(int pageEnd, int count, int direction, int* first, int* end)
{
    // pageEnd is the end of the page now shown, so the previous page begins two pages before it:
    // from 20, back gives 0 to 10.
    if (direction == -1) {
        *first = pageEnd - 2 * THUMBS_PAGE;
        if (*first < 0) *first = 0;
        *end = *first + THUMBS_PAGE;
        // Never past the adverts there are: a page of ten from 0 when fewer
        // than ten exist would name missing ones.
        if (*end > count) *end = count;
    } else {
        *first = pageEnd;
        *end = *first + THUMBS_PAGE < count ? *first + THUMBS_PAGE : count;
    }
    // Both outputs are written even when the result is false, so test the result before keeping
    // them.
    return *end > *first;
}

int RulesThumbY(int firstLine, int lineCount)
{
    // This return also keeps the divisor below above zero.
    if (lineCount <= RULES_VISIBLE_LINES) return 207;
    const double y = 207.0 + 210.0 * firstLine / (lineCount - RULES_VISIBLE_LINES);
    return static_cast<int>(y + 0.5);
}

int ReadRulesText(const char* path, char* out, size_t size)
{
    if (size == 0) return 0;
    const size_t cap = size - 1 < RULES_TEXT_MAX ? size - 1 : RULES_TEXT_MAX;
    std::string text = "<b>";
    int lines = 0;
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        text += " -- RULES NOT FOUND --";
        lines = 1;
    } else {
        char buf[RULES_LINE_MAX + 1];
        while (std::fgets(buf, sizeof buf, f)) {
            size_t n = std::strlen(buf);
            if (n > 0 && buf[n - 1] == '\n') buf[--n] = 0;
            if (n > 0 && buf[n - 1] == '\r') buf[--n] = 0;
            const std::string line = EscapeMarkup(buf) + "\n";
            // The line is measured after escaping, with 4 characters kept for "</b>". One that
            // does not fit is left out whole and ends the reading, so the closing tag still fits
            // and the count covers only stored lines.
            if (text.size() + line.size() + 4 > cap) break;
            text += line;
            ++lines;
        }
        std::fclose(f);
    }
    text += "</b>";
    std::snprintf(out, size, "%s", text.c_str());
    return lines;
}

bool ReadHelpText(const char* path, char* out, size_t size)
{
    if (size == 0) return false;
    // Emptied before the file is opened, so a failure leaves no old text behind.
    out[0] = 0;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    const size_t cap = size - 1 < HELP_TEXT_MAX ? size - 1 : HELP_TEXT_MAX;
    const size_t n = std::fread(out, 1, cap, f);
    out[n] = 0;
    std::fclose(f);
    return true;
}

int ReadDisclaimerLines(const char* path, char (*lines)[80], int max)
{
    if (max < 1) return 0;
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) {
        std::snprintf(lines[0], sizeof lines[0], " -- TEXT NOT FOUND --");
        return 1;
    }
    // A line and its "\n" stay inside the 80 bytes: a longer line goes on as
    // the next one.
    int count = 0;
    // fgets yields at most 78 characters, which with "\n" and the NUL fill exactly 80.
    char line[79];
    while (count < max && std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        if (n && line[n - 1] == '\n') line[--n] = 0;
        if (n && line[n - 1] == '\r') line[--n] = 0;
        char* kept = lines[count];
        std::memcpy(kept, line, n);
        kept[n] = '\n';
        kept[n + 1] = 0;
        ++count;
    }
    std::fclose(f);
    return count;
}

ThumbKind ThumbnailKind(const char* path)
{
    if (!path) return ThumbKind::None;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // A dot before the last slash belongs to a folder name, as in "ads.v2/logo", and is no
    // extension.
    if (!dot || (slash && slash > dot)) return ThumbKind::None;
    if (strcasecmp(dot, ".jpg") == 0) return ThumbKind::Jpeg;
    if (strcasecmp(dot, ".pcx") == 0) return ThumbKind::Pcx;
    if (strcasecmp(dot, ".img") == 0) return ThumbKind::Img;
    return ThumbKind::None;
}

unsigned long RecordLanguage(uint8_t index, unsigned long current)
{
    return index < LANGUAGE_COUNT ? InxToLang(index) : current;
}
