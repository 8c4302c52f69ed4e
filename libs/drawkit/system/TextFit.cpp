#include "TextFit.h"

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

const char* ScreenName()
{
    return gScreen.empty() ? "unknown" : gScreen.c_str();
}

} // namespace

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
        answer.verdict = int(FitTextDesc(ts, whole.c_str(), markup, desc, w, h));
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
    if (verdict == TextFitVerdict::Fits) return whole;
    if (ProgramReportOn())
        ProgramReport("text %s %s box %dx%d from %dpt to %dpt screen %s",
            verdict == TextFitVerdict::Shrunk ? "shrunk" : "cut", Quoted(text).c_str(), w, h, nominal, desc.PointSize(),
            ScreenName());
    return verdict == TextFitVerdict::Shrunk ? whole : answer.shown;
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

void SetTextReportScreen(const char* name)
{
    gScreen = name ? name : "";
}
