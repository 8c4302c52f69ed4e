#include "TextFit.h"

#include "AcceptedBreak.h"
#include "ProgramReport.h"
#include "TextFitCache.h"
#include "TextSystem.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::string gScreen;

bool Fits(TextSystem& ts, const char* text, bool markup, const TextDesc& desc, int w, int h)
{
    // A wrapping text is measured as the render wraps it, in lines of the
    // box's width; it is its height that must then fit.
    const int wrapWidth = desc.WordWrap() == TextDesc::WRAP_NONE ? -1 : w;
    textfitcache::CountMeasure();
    ts.SetTextDescription(desc);
    const Coord size = ts.GetTextSize(text, wrapWidth, markup);
    return size.X() <= w && size.Y() <= h;
}

// Fits, or, as one line, fits by its letters' ink: a box only as tall as
// the capitals (a strip of them) holds them though not a whole line with
// room for descenders, and the render then places the line by its ink.
bool FitsByInk(TextSystem& ts, const char* text, bool markup, const TextDesc& desc, int w, int h)
{
    if (Fits(ts, text, markup, desc, w, h)) return true;
    const int wrapWidth = desc.WordWrap() == TextDesc::WRAP_NONE ? -1 : w;
    const Coord ink = ts.GetInkSize(text, wrapWidth, markup);
    return ink.X() <= w && ink.Y() <= h;
}

// desc at the legible size when the text's letters fit the box there;
// the engine is left set to desc either way.
bool AtLegibleSize(TextSystem& ts, const std::string& text, bool markup, TextDesc& desc, int legible, int w, int h)
{
    TextDesc tried = desc;
    tried.SetPointSize(legible);
    const bool fits = FitsByInk(ts, text.c_str(), markup, tried, w, h);
    if (fits) desc = tried;
    ts.SetTextDescription(desc);
    return fits;
}

int FloorPoints(const TextDesc& desc, int minPoints)
{
    int floor = std::max(1, minPoints);
    while (TextSystem::PixelSize(desc.FontName(), floor) < kLegibleTextPixels && floor < desc.PointSize()) floor++;
    return std::min(floor, desc.PointSize());
}

// The places a text may be cut: never inside a tag or a character reference
// (with markup), never inside a UTF-8 sequence.
std::vector<size_t> CutPlaces(const std::string& text, bool markup)
{
    std::vector<size_t> places;
    bool inTag = false, inRef = false;
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = (unsigned char)text[i];
        if (!inTag && !inRef && (c & 0xC0) != 0x80) places.push_back(i);
        if (!markup) continue;
        if (inTag) {
            inTag = c != '>';
        } else if (inRef) {
            inRef = c != ';' && c != ' ' && c != '<' && c != '&';
        } else if (c == '<') {
            inTag = true;
        } else if (c == '&') {
            inRef = true;
        }
    }
    return places;
}

std::string WithEllipsis(const std::string& text, size_t at, bool markup)
{
    std::string cut = text.substr(0, at);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\n')) cut.pop_back();
    return cut + (markup ? "&#8230;" : "\xE2\x80\xA6");
}

// A text in a report line: one line, quoted, not too long to read.
std::string Quoted(const char* text)
{
    std::string out = "\"";
    size_t n = 0;
    for (const char* p = text ? text : ""; *p && n < 100; ++p, ++n) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '"')
            out += "\\\"";
        else if ((unsigned char)*p >= 0x20)
            out += *p;
    }
    if (text && std::string(text).size() > 100) out += "...";
    return out + "\"";
}

// The text with words parted over lines at accepted breaks, each way once,
// fewest parted words first: a hyphen and a line break go in at each part
// (never inside a tag or a character reference). At most two parts a word
// and a bounded number of ways, so a long text costs little.
std::vector<std::string> PartedWays(const std::string& text, bool markup)
{
    struct Word {
        size_t from, to;
        std::vector<size_t> breaks;
    };
    std::vector<Word> words;
    bool inTag = false, inRef = false;
    size_t start = std::string::npos;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        const bool plain = !inTag && !inRef && c != ' ' && c != '\n' && !(markup && (c == '<' || c == '&'));
        if (plain && start == std::string::npos) start = i;
        if (!plain && start != std::string::npos) {
            Word w{start, i, {}};
            const std::string word = text.substr(start, i - start);
            constexpr size_t kShortestPart = 2;
            for (size_t at = kShortestPart; at + kShortestPart <= word.size(); ++at)
                if (AcceptedBreak(word, at)) w.breaks.push_back(start + at);
            if (!w.breaks.empty()) words.push_back(w);
            start = std::string::npos;
        }
        if (!markup) continue;
        if (inTag)
            inTag = c != '>';
        else if (inRef)
            inRef = c != ';' && c != ' ' && c != '<' && c != '&';
        else if (c == '<')
            inTag = true;
        else if (c == '&')
            inRef = true;
    }
    // Each word: whole, parted once at each break, or twice.
    std::vector<std::vector<std::vector<size_t>>> options;
    for (const Word& w : words) {
        std::vector<std::vector<size_t>> o{{}};
        for (size_t a = 0; a < w.breaks.size(); ++a) o.push_back({w.breaks[a]});
        for (size_t a = 0; a < w.breaks.size(); ++a)
            for (size_t b = a + 1; b < w.breaks.size(); ++b)
                if (w.breaks[b] - w.breaks[a] >= 2) o.push_back({w.breaks[a], w.breaks[b]});
        options.push_back(o);
    }
    struct Way {
        int parts;
        std::string text;
    };
    std::vector<Way> ways;
    constexpr size_t kMostWays = 256;
    std::vector<size_t> pick(options.size(), 0);
    while (!options.empty() && ways.size() < kMostWays) {
        std::vector<size_t> at;
        for (size_t i = 0; i < options.size(); ++i)
            at.insert(at.end(), options[i][pick[i]].begin(), options[i][pick[i]].end());
        if (!at.empty()) {
            std::sort(at.begin(), at.end());
            std::string out;
            size_t from = 0;
            for (size_t p : at) {
                out += text.substr(from, p - from) + "-\n";
                from = p;
            }
            ways.push_back({int(at.size()), out + text.substr(from)});
        }
        size_t i = 0;
        while (i < pick.size() && pick[i] + 1 == options[i].size()) pick[i++] = 0;
        if (i == pick.size()) break;
        ++pick[i];
    }
    std::stable_sort(ways.begin(), ways.end(), [](const Way& a, const Way& b) { return a.parts < b.parts; });
    std::vector<std::string> out;
    for (const Way& w : ways) out.push_back(w.text);
    return out;
}

int LegiblePoints(const TextDesc& desc)
{
    return LegiblePointSize(desc.FontName());
}

const char* ScreenName()
{
    return gScreen.empty() ? "unknown" : gScreen.c_str();
}

} // namespace

int LegiblePointSize(const char* fontName)
{
    int points = 1;
    while (TextSystem::PixelSize(fontName, points) < kLegibleMinimumPixels && points < 1000) points++;
    return points;
}

TextFitVerdict FitTextDesc(TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, int minPoints)
{
    const int floor = FloorPoints(desc, minPoints);
    if (Fits(ts, text, markup, desc, w, h)) return TextFitVerdict::Fits;
    while (desc.PointSize() > floor) {
        desc.SetPointSize(desc.PointSize() - 1);
        if (Fits(ts, text, markup, desc, w, h)) return TextFitVerdict::Shrunk;
    }
    return TextFitVerdict::Cut;
}

std::string FitTextToBox(
    TextSystem& ts, const char* text, bool markup, TextDesc& desc, int w, int h, TextFitVerdict* verdictOut)
{
    const std::string whole = text ? text : "";
    const int nominal = desc.PointSize();
    std::string key;
    textfitcache::Answer answer;
    if (textfitcache::Find(
            whole, markup, desc.FontName(), nominal, desc.WordWrap(), desc.Spacing(), w, h, key, answer)) {
        // A fit kept from before: the engine is left as the fitting leaves it.
        desc.SetPointSize(answer.points);
        ts.SetTextDescription(desc);
    } else {
        const int legible = LegiblePoints(desc);
        // A size given below the legible minimum is drawn at the minimum
        // wherever the text fits its box that way.
        bool found = nominal < legible && AtLegibleSize(ts, whole, markup, desc, legible, w, h);
        answer.verdict = int(found ? TextFitVerdict::Fits : FitTextDesc(ts, whole.c_str(), markup, desc, w, h));
        if (answer.verdict != int(TextFitVerdict::Fits) && desc.PointSize() < legible && nominal >= legible) {
            // Smaller than a player reads: one line at the legible minimum
            // if its letters fit the box there (at the minimum, not above:
            // a line of capitals would otherwise stand taller than its
            // neighbours with descenders).
            found = AtLegibleSize(ts, whole, markup, desc, legible, w, h);
            if (found) answer.verdict = int(legible == nominal ? TextFitVerdict::Fits : TextFitVerdict::Shrunk);
        }
        if (!found && answer.verdict != int(TextFitVerdict::Fits) && desc.PointSize() < legible && nominal >= legible) {
            // Else a word parted where a reader accepts it, at the largest
            // legible size that lets it fit.
            const std::vector<std::string> ways = PartedWays(whole, markup);
            TextDesc tried = desc;
            for (int points = nominal; points >= legible && !found && !ways.empty(); --points) {
                tried.SetPointSize(points);
                for (const std::string& way : ways)
                    if (Fits(ts, way.c_str(), markup, tried, w, h)) {
                        answer.shown = way;
                        found = true;
                        break;
                    }
            }
            if (found) {
                desc = tried;
                answer.verdict = int(TextFitVerdict::Shrunk);
            }
            ts.SetTextDescription(desc);
        }
        if (answer.verdict == int(TextFitVerdict::Cut)) {
            // The largest head of the text that fits with the ellipsis after it.
            const std::vector<size_t> places = CutPlaces(whole, markup);
            size_t lo = 0, hi = places.size(); // places[0..lo) known to fit
            while (lo < hi) {
                const size_t mid = (lo + hi + 1) / 2;
                if (Fits(ts, WithEllipsis(whole, places[mid - 1], markup).c_str(), markup, desc, w, h))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            answer.shown = WithEllipsis(whole, lo ? places[lo - 1] : 0, markup);
            ts.SetTextDescription(desc);
        }
        answer.points = desc.PointSize();
        textfitcache::Remember(key, answer);
    }
    const TextFitVerdict verdict = TextFitVerdict(answer.verdict);
    if (verdictOut) *verdictOut = verdict;
    if (verdict != TextFitVerdict::Fits && ProgramReportOn()) {
        ProgramReport("text %s %s box %dx%d from %dpt to %dpt screen %s",
            verdict == TextFitVerdict::Shrunk ? "shrunk" : "cut", Quoted(text).c_str(), w, h, nominal, desc.PointSize(),
            ScreenName());
        if (verdict == TextFitVerdict::Shrunk && !answer.shown.empty())
            ProgramReport("text parted %s as %s screen %s", Quoted(text).c_str(), Quoted(answer.shown.c_str()).c_str(),
                ScreenName());
    }
    if (ProgramReportOn()) {
        const int pixels = TextSystem::PixelSize(desc.FontName(), desc.PointSize());
        bool blank = true, inTag = false;
        for (char c : whole) {
            if (markup && (c == '<' || c == '>'))
                inTag = c == '<';
            else if (!inTag && c != ' ' && c != '\n')
                blank = false;
        }
        // Told once a text, box and size: captions are drawn again often.
        static std::set<std::string> told;
        if (told.size() > 4096) told.clear();
        if (pixels < kLegibleMinimumPixels && !blank
            && told.insert(whole + "@" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(pixels))
                   .second)
            ProgramReport("text below the legible minimum %s box %dx%d at %dpt (%dpx, the minimum %dpx) screen %s",
                Quoted(text).c_str(), w, h, desc.PointSize(), pixels, kLegibleMinimumPixels, ScreenName());
    }
    return answer.shown.empty() ? whole : answer.shown;
}

void ReportTextPlacement(const char* text, int x, int y, int w, int h, int sw, int sh)
{
    if (!ProgramReportOn() || w <= 0 || h <= 0) return;
    if (x >= 0 && y >= 0 && x + w <= sw && y + h <= sh) return;
    // Wholly outside is where closed pop-ups and screens slid away are
    // parked: nothing of them shows. A text the edge cuts is the fault.
    if (x >= sw || y >= sh || x + w <= 0 || y + h <= 0) return;
    // A text drawn again at the same place is told once.
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    if (!told.insert(std::string(text ? text : "") + "@" + std::to_string(x) + "," + std::to_string(y)).second) return;
    ProgramReport("text offscreen %s box %dx%d at %d,%d screen %s", Quoted(text).c_str(), w, h, x, y, ScreenName());
}

void ReportTextOverlap(const char* text, int x, int y, int w, int h, const char* with)
{
    if (!ProgramReportOn()) return;
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    const std::string key = std::string(text ? text : "") + "@" + std::to_string(x) + "," + std::to_string(y) + ","
        + std::to_string(w) + "x" + std::to_string(h) + " " + (with ? with : "");
    if (!told.insert(key).second) return;
    ProgramReport("text overlap %s box %dx%d at %d,%d with %s screen %s", Quoted(text).c_str(), w, h, x, y,
        with ? with : "?", ScreenName());
}

void ReportTextContrast(const char* text, int x, int y, int w, int h, double ratio, const char* paintedInto)
{
    if (!ProgramReportOn()) return;
    // A ticker's text is met at a new place every look: told once a screen.
    // A caption painted into a picture the text check says once a look.
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    const std::string painted = paintedInto && *paintedInto ? std::string(" painted into ") + paintedInto : "";
    if (painted.empty() && !told.insert(std::string(text ? text : "") + " " + ScreenName()).second) return;
    ProgramReport("text on a background of nearly its colour %s box %dx%d at %d,%d contrast %.2f:1%s screen %s",
        Quoted(text).c_str(), w, h, x, y, ratio, painted.c_str(), ScreenName());
}

void ReportPhraseKeyShown(const char* text, int x, int y, int w, int h, const char* table, const char* language)
{
    if (!ProgramReportOn()) return;
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    const std::string key = std::string(text ? text : "") + " " + (language ? language : "") + " " + ScreenName();
    if (!told.insert(key).second) return;
    ProgramReport("text untranslated %s box %dx%d at %d,%d a key of the phrase table %s with no entry in %s screen %s",
        Quoted(text).c_str(), w, h, x, y, table ? table : "?", language ? language : "?", ScreenName());
}

void ReportPhraseShownInEnglish(const char* text, const char* phrase, int x, int y, int w, int h, const char* table,
    const char* language, const char* entry)
{
    if (!ProgramReportOn()) return;
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    const std::string key = std::string(text ? text : "") + " " + (language ? language : "") + " " + ScreenName();
    if (!told.insert(key).second) return;
    const std::string has = entry ? "gives it " + Quoted(entry) : std::string("gives it no entry");
    ProgramReport("text untranslated %s box %dx%d at %d,%d reads %s in English; the phrase table %s %s in %s screen %s",
        Quoted(text).c_str(), w, h, x, y, Quoted(phrase).c_str(), table ? table : "?", has.c_str(),
        language ? language : "?", ScreenName());
}

void ReportTextShown(const char* text, int x, int y, int w, int h)
{
    if (!ProgramReportOn() || !text) return;
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    const std::string key = std::string(text) + " " + std::to_string(x) + "," + std::to_string(y) + " " + ScreenName();
    if (!told.insert(key).second) return;
    ProgramReport("text shown %s box %dx%d at %d,%d screen %s", Quoted(text).c_str(), w, h, x, y, ScreenName());
}

void ReportPaintedWeighed(const char* picture)
{
    if (!ProgramReportOn() || !picture) return;
    ProgramReport("text weighed painted into %s screen %s", picture, ScreenName());
}

void ReportWeighedForAMoment(const char* text, bool picture)
{
    if (!ProgramReportOn() || !text) return;
    if (picture)
        ProgramReport("text weighed for a moment picture %s screen %s", text, ScreenName());
    else
        ProgramReport("text weighed for a moment %s screen %s", Quoted(text).c_str(), ScreenName());
}

void ReportTextWindowed(const char* text, int sx, int sy, int w, int h, int inkX, int inkY, int inkW, int inkH)
{
    if (!ProgramReportOn() || inkW <= 0 || inkH <= 0) return;
    const int y0 = std::max(sy, inkY), y1 = std::min(sy + h, inkY + inkH) - 1;
    const int x0 = std::max(sx, inkX), x1 = std::min(sx + w, inkX + inkW) - 1;
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    char part[160];
    std::snprintf(part, sizeof part, "rows %d-%d of %d-%d, columns %d-%d of %d-%d", y0, y1, inkY, inkY + inkH - 1, x0,
        x1, inkX, inkX + inkW - 1);
    if (!told.insert(std::string(text ? text : "") + part + ScreenName()).second) return;
    ProgramReport("text windowed %s %s screen %s", Quoted(text).c_str(), part, ScreenName());
}

void ReportControlCovered(const char* what)
{
    if (!ProgramReportOn()) return;
    static std::set<std::string> told;
    if (told.size() > 4096) told.clear();
    if (!told.insert(std::string(what ? what : "") + " " + ScreenName()).second) return;
    ProgramReport("control covered %s screen %s", what ? what : "?", ScreenName());
}

void SetTextReportScreen(const char* name)
{
    gScreen = name ? name : "";
}

const char* TextReportScreen()
{
    return gScreen.c_str();
}
