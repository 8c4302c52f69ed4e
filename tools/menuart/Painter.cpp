#include "Painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ListSampling.h"
#include "RowLogoFit.h"

namespace {

// Behind opaque pictures: the dark blue the screens are built on, so that
// rounded corners blend into any of the backgrounds.
constexpr Rgb kBacking{14, 18, 34};
constexpr Rgb kWhite{250, 250, 250};
constexpr Rgb kGold{255, 206, 64};

int LabelSize(const std::string& label, int h)
{
    int lines = 1 + int(std::count(label.begin(), label.end(), '\n'));
    return std::max(9, std::min(30, h * 46 / 100 / lines + (lines > 1 ? 2 : 0)));
}

// A soft light spot: brightens towards its centre and fades out at the rim.
void Glow(Canvas& cv, double cx, double cy, double r, Rgb c, int strength)
{
    for (int y = std::max(0, int(cy - r)); y < std::min(cv.H(), int(cy + r) + 1); ++y)
        for (int x = std::max(0, int(cx - r)); x < std::min(cv.W(), int(cx + r) + 1); ++x) {
            double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
            if (d < 1.0 && Canvas::Alpha(cv.At(x, y)) != 0) cv.Blend(x, y, c, int(strength * (1.0 - d) * (1.0 - d)));
        }
}

// A gloss over the upper part of whatever is drawn there already.
void Gloss(Canvas& cv, int x, int y, int w, int h, int strength)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (Canvas::Alpha(cv.At(x + i, y + j)) > 200) cv.Blend(x + i, y + j, kWhite, strength * (h - j) / h);
}

// Long labels on tall buttons read better on two lines than shrunk on one.
std::string Wrapped(const std::string& label, int w, int h)
{
    if (h < 50 || w >= 2 * h || label.size() < 9 || label.find('\n') != std::string::npos) return label;
    size_t best = std::string::npos;
    for (size_t i = 0; i < label.size(); ++i)
        if (label[i] == ' '
            && (best == std::string::npos
                || std::abs(int(i) * 2 - int(label.size())) < std::abs(int(best) * 2 - int(label.size()))))
            best = i;
    if (best == std::string::npos) return label;
    std::string out = label;
    out[best] = '\n';
    return out;
}

// The lines the last labels painted were broken into, while PaintedLines
// asks for them.
std::vector<std::string>* g_paintedLines = nullptr;

void Record(const std::string& text)
{
    if (!g_paintedLines) return;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\n') {
            g_paintedLines->push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
}

// The ways to break a label into lines: at its blanks, and inside a word
// only where AcceptedBreak parts its syllables (with a hyphen), once or twice,
// each part at least two letters (counted in bytes: the labels are plain
// letters). A word with no such place is never cut: it is drawn whole, at
// the size that lets it fit. visit(lines, hyphens) sees each breaking once.
template <typename Visit> void ForEachBreaking(const std::string& label, Visit visit)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : label + " ") {
        if (c == ' ' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.empty()) return;
    // Per word, where it may be cut (none: whole).
    constexpr size_t kShortestPart = 2;
    std::vector<std::vector<std::vector<size_t>>> options(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t n = words[i].size();
        options[i].push_back({});
        std::vector<size_t> good;
        for (size_t at = kShortestPart; at + kShortestPart <= n; ++at)
            if (AcceptedBreak(words[i], at)) good.push_back(at);
        for (size_t a = 0; a < good.size(); ++a) {
            options[i].push_back({good[a]});
            for (size_t b = a + 1; b < good.size(); ++b)
                if (good[b] - good[a] >= kShortestPart) options[i].push_back({good[a], good[b]});
        }
    }
    struct Piece {
        std::string text;
        bool endsWord;
    };
    std::vector<size_t> pick(words.size(), 0);
    for (;;) {
        std::vector<Piece> pieces;
        for (size_t i = 0; i < words.size(); ++i) {
            size_t from = 0;
            for (size_t at : options[i][pick[i]]) {
                pieces.push_back({words[i].substr(from, at - from), false});
                from = at;
            }
            pieces.push_back({words[i].substr(from), true});
        }
        if (pieces.size() <= 8) {
            const unsigned breaks = 1u << (pieces.size() - 1);
            for (unsigned mask = 0; mask < breaks; ++mask) {
                std::vector<std::string> lines(1);
                bool split = true;
                int used = 0;
                for (size_t i = 0; i < pieces.size(); ++i) {
                    if (i > 0 && (mask >> (i - 1) & 1u)) {
                        if (!pieces[i - 1].endsWord) lines.back() += "-";
                        lines.emplace_back();
                    } else if (i > 0 && pieces[i - 1].endsWord) {
                        lines.back() += " ";
                    }
                    lines.back() += pieces[i].text;
                    if (i > 0 && !pieces[i - 1].endsWord && !(mask >> (i - 1) & 1u)) split = false;
                    if (i > 0 && !pieces[i - 1].endsWord && (mask >> (i - 1) & 1u)) ++used;
                }
                // A word cut but left on one line is the same as whole.
                if (split) visit(lines, used);
            }
        }
        size_t i = 0;
        while (i < pick.size() && pick[i] + 1 == options[i].size()) pick[i++] = 0;
        if (i == pick.size()) break;
        ++pick[i];
    }
}

// The painted texts' places while PaintedTexts asks for them.
std::vector<PaintedText>* g_paintedTexts = nullptr;

// A caption painted into a button, and while PaintedTexts asks, each of its
// lines' box with its ink and shadow, so that the text check weighs its
// letters against the face round them on every face the screen shows it
// (PaintedTexts.h). Only the columns x0..x1-1 and the rows above rows keep
// what is painted (a side-bar button's name where the bars show it).
void NoteCaption(const Canvas& cv, const std::string& text, int cx, int cy, int px, int maxW, Rgb c, bool shadow,
    int x0 = 0, int x1 = -1, int rows = -1)
{
    if (!g_paintedTexts || text.empty()) return;
    if (x1 < 0) x1 = cv.W();
    if (rows < 0) rows = cv.H();
    size_t start = 0;
    std::vector<std::string> lines;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.push_back(text.substr(start));
    // The size the canvas draws at once every line fits, and so where it
    // lays the shadow.
    int drawn = px;
    for (const std::string& l : lines)
        while (drawn > 6 && cv.TextWidth(l, drawn) > maxW) --drawn;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty()) continue;
        // The line alone where the whole caption lays it: the others blank.
        std::string only;
        for (size_t j = 0; j < lines.size(); ++j) only += (j ? "\n" : "") + (j == k ? lines[k] : std::string());
        Canvas alone(cv.W(), cv.H());
        alone.Text(only, cx, cy, px, maxW, c, false);
        int bx0 = cv.W(), by0 = cv.H(), bx1 = -1, by1 = -1;
        for (int y = 0; y < std::min(rows, cv.H()); ++y)
            for (int x = std::max(0, x0); x < std::min(x1, cv.W()); ++x)
                if (Canvas::Alpha(alone.At(x, y))) {
                    bx0 = std::min(bx0, x);
                    by0 = std::min(by0, y);
                    bx1 = std::max(bx1, x);
                    by1 = std::max(by1, y);
                }
        if (bx1 < bx0) continue;
        PaintedText t{bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1, lines[k]};
        t.ink = (c.r << 16) | (c.g << 8) | c.b;
        t.shadow = shadow ? 1 + drawn / 16 : 0;
        g_paintedTexts->push_back(t);
    }
}

// A label broken into the lines that let it stand largest in a w x h box.
// Narrow boxes (the part of a side-bar button beside the main panel) need
// the hyphens.
struct FittedLabel {
    std::string text;
    int px = 0;
};

FittedLabel FitLabel(const Canvas& cv, const std::string& label, int w, int h, int maxPx)
{
    FittedLabel best{label, 0};
    int bestScore = -1;
    std::map<std::string, int> widths;
    ForEachBreaking(label, [&](const std::vector<std::string>& lines, int used) {
        int px = std::min(maxPx, h * 10 / (12 * int(lines.size())));
        for (const std::string& l : lines) {
            auto known = widths.find(l);
            if (known == widths.end()) known = widths.emplace(l, std::max(1, cv.TextWidth(l, 100))).first;
            px = std::min(px, w * 100 / known->second);
        }
        // Each hyphen costs two pixels of size: a word is cut only
        // when that makes it clearly larger.
        const int score = px * 4 - used * 8 - int(lines.size());
        if (score > bestScore) {
            bestScore = score;
            best.px = px;
            best.text.clear();
            for (size_t l = 0; l < lines.size(); ++l) best.text += (l ? "\n" : "") + lines[l];
        }
    });
    return best;
}

// The label drawn into the row's text columns only, so that nothing of it
// strays where the picture is hidden or covered.
// A button's caption is noted for the text check (NoteCaption).
void ColumnText(
    Canvas& cv, const ContentRow& row, const std::string& label, int maxPx, Rgb c, bool shadow, bool caption = false)
{
    const int rows = row.TextH > 0 ? std::min(row.TextH, cv.H()) : cv.H();
    const FittedLabel f = FitLabel(cv, label, row.TextW - 2, rows - (row.TextH > 0 ? 4 : 10), maxPx);
    Record(f.text);
    Canvas text(cv.W(), cv.H());
    text.Text(f.text, row.TextX + row.TextW / 2, rows / 2, std::max(7, f.px), row.TextW - 2, c, shadow);
    if (caption)
        NoteCaption(cv, f.text, row.TextX + row.TextW / 2, rows / 2, std::max(7, f.px), row.TextW - 2, c, shadow,
            row.TextX, row.TextX + row.TextW, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = row.TextX; x < row.TextX + row.TextW && x < cv.W(); ++x) {
            const uint32_t p = text.At(x, y);
            if (Canvas::Alpha(p)) cv.Blend(x, y, Canvas::ColourOf(p), Canvas::Alpha(p));
        }
}

// A logo's gold rim: its title keeps a pixel clear of it at the sides and
// kFrameGap rows more below the top. The gloss under the top rim is light
// and reads as part of the frame: the price list, which shows two rows of
// three, showed the three clear rows a title had there as a light band and
// the title standing on the rim. The eight rows under it show as five there
// (seven on the high-score list).
constexpr int kLogoRim = 3;
constexpr int kFrameGap = 7;
// The price list shows the game logos 96 of their 140 pixels wide (the
// high-score list 112): a title is made as large as its part of the logo
// lets it, up to capitals 18 rows tall (12 pixels on the price list). One
// that would stand below capitals 12 rows tall (8 pixels there, the least
// a player reads it at) narrows its letters further to reach them.
constexpr int kLargestCapitals = 18;
constexpr int kLeastCapitals = 12;
// Every letter is ringed by a dark outline a pixel wide, so that the white
// reads on the light logos as on the dark ones. A line keeps two rows clear
// of the outline of the line above it, where its letters pass under that
// line's descenders and under its baseline alike: shown at two thirds of
// its size (the price list) one clear row would vanish and the capitals of
// the second line would stand on the first line's baseline.
constexpr int kOutline = 1;
constexpr int kLineGap = 2;
constexpr Rgb kOutlineInk{20, 20, 28};
// What the game menu lays over a logo (the badge, the price) keeps this
// far from its title; the price's dark letters, right under the title's
// dark outline, would read as one with it at less.
constexpr int kCoverGap = 2;
constexpr int kPriceGap = 3;
// Wherever a logo shows (whole on the game menu, shrunk on the lists) its
// title keeps this many pixels of the face clear between the rim and its
// outline on either side, the margin the text check asks of a caption
// inside its control: shrunk, a title one pixel off the rim ran into it
// and read as filling the plate from rim to rim ("Slide Puzzle").
constexpr int kTitleFace = 3;
// A title stands in the middle of its logo by its letters' own ink,
// wherever the logo shows: at most this many columns more on one side of
// them than on the other (the shrinking drops columns unevenly).
constexpr int kMostOffMiddle = 2;

// The part of a logo its title may take: columns x0..x1, rows y0..y1, but
// for the top left corner (columns before cornerX, rows before cornerY)
// that the badge covers.
struct TitleArea {
    int x0, x1, y0, y1, cornerX, cornerY;
    int lineGap = kLineGap; // clear rows between one line's outlines and the next's
    // The logo's face inside its rim, whose corners are rounded by faceR
    // (0: no rounded face to keep off).
    int faceX0 = 0, faceY0 = 0, faceX1 = 0, faceY1 = 0, faceR = 0;
};

// Whether the pixels from x0, y0 to x1, y1 lie wholly on a logo's face
// (inside its rim, round the rounded corners too).
bool OnFace(const TitleArea& a, int x0, int y0, int x1, int y1)
{
    auto in = [&](double px, double py) {
        if (px < a.faceX0 || py < a.faceY0 || px >= a.faceX1 || py >= a.faceY1) return false;
        const double dx = px - std::clamp(px, double(a.faceX0 + a.faceR), double(a.faceX1 - a.faceR));
        const double dy = py - std::clamp(py, double(a.faceY0 + a.faceR), double(a.faceY1 - a.faceR));
        return dx * dx + dy * dy <= double(a.faceR) * a.faceR;
    };
    return in(x0 + 0.02, y0 + 0.02) && in(x1 + 0.98, y0 + 0.02) && in(x0 + 0.02, y1 + 0.98) && in(x1 + 0.98, y1 + 0.98);
}

// A title's lines at one size and width, placed in the logo: each centred
// in the title's columns (below the badge's corner where it reaches into
// the corner's columns), and stacked by the rows their outlined letters
// really take column by column: a line sits as high as the letters above
// it allow, so the descender of one line tucks in beside the capitals of
// the next instead of taking a line height of its own.
struct TitleBlock {
    std::vector<std::string> lines;
    std::vector<int> pens;            // each line's pen column in the logo
    std::vector<int> baselines;       // each line's baseline row in the logo
    std::vector<Canvas::InkBox> inks; // each line's outlined letters, from its pen and baseline
    int px = 0, widthPct = 100;
    bool fits = false;
    bool closeLines = false; // as placed: one row fewer between lines
};

TitleBlock PlaceTitle(const std::vector<std::string>& lines, int px, int widthPct, const TitleArea& a)
{
    constexpr int kNone = 1 << 20;
    TitleBlock b;
    b.lines = lines;
    b.px = px;
    b.widthPct = widthPct;
    // Per logo column the lowest row drawn so far, from the block's top.
    std::vector<int> drawn(size_t(a.x1 + 2), -kNone);
    int top = kNone, bottom = -kNone;
    std::vector<int> rel;
    std::vector<std::vector<int>> lineTops, lineBottoms;
    const Canvas::InkBox cap = Canvas::LineInk("H", px, widthPct).box;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Canvas::Ink ink = Canvas::LineInk(lines[k], px, widthPct);
        if (ink.box.right < ink.box.left) return b;
        Canvas::InkBox box{
            ink.box.left - kOutline, ink.box.right + kOutline, ink.box.top - kOutline, ink.box.bottom + kOutline};
        const int width = box.right - box.left + 1;
        if (width > a.x1 - a.x0 + 1) return b;
        const int start = a.x0 + (a.x1 - a.x0 + 1 - width) / 2;
        const int pen = start - box.left;
        // The outlined letters' rows per logo column.
        std::vector<int> colTop(drawn.size(), kNone), colBottom(drawn.size(), -kNone);
        for (size_t c = 0; c < ink.top.size(); ++c) {
            if (ink.top[c] > ink.bottom[c]) continue;
            for (int d = -kOutline; d <= kOutline; ++d) {
                const size_t at = size_t(pen + ink.box.left + int(c) + d);
                colTop[at] = std::min(colTop[at], ink.top[c] - kOutline);
                colBottom[at] = std::max(colBottom[at], ink.bottom[c] + kOutline);
            }
        }
        lineTops.push_back(colTop);
        lineBottoms.push_back(colBottom);
        int baseline = -kNone;
        for (size_t c = 0; c < drawn.size(); ++c) {
            if (colTop[c] == kNone) continue;
            for (size_t n = c ? c - 1 : 0; n <= std::min(drawn.size() - 1, c + 1); ++n)
                if (drawn[n] > -kNone) baseline = std::max(baseline, drawn[n] + 1 + a.lineGap - colTop[c]);
        }
        if (baseline == -kNone) baseline = bottom == -kNone ? -box.top : bottom + 1 + a.lineGap - box.top;
        // Its capitals below the line above it, whatever columns they take.
        if (!rel.empty())
            baseline = std::max(baseline, rel.back() + cap.bottom + 2 * kOutline + 1 + a.lineGap - cap.top);
        for (size_t c = 0; c < drawn.size(); ++c)
            if (colBottom[c] > -kNone) drawn[c] = std::max(drawn[c], baseline + colBottom[c]);
        b.pens.push_back(pen);
        b.inks.push_back(box);
        rel.push_back(baseline);
        top = std::min(top, baseline + box.top);
        bottom = std::max(bottom, baseline + box.bottom);
    }
    if (rel.empty()) return b;
    // As near the middle of the rows as the corner lets it: a line reaching
    // into the corner's columns goes below it.
    int lo = a.y0 - top, hi = a.y1 - bottom;
    for (size_t k = 0; k < rel.size(); ++k)
        if (b.pens[k] + b.inks[k].left < a.cornerX) lo = std::max(lo, a.cornerY - (rel[k] + b.inks[k].top));
    if (lo > hi) return b;
    // Every outlined letter a pixel clear of the rim, round its rounded
    // corners too: the rows nearest the middle that keep it so.
    auto clear = [&](int shift) {
        if (a.faceR <= 0) return true;
        for (size_t k = 0; k < rel.size(); ++k)
            for (size_t c = 0; c < lineTops[k].size(); ++c) {
                if (lineTops[k][c] == kNone) continue;
                const int x = int(c), y0 = rel[k] + shift + lineTops[k][c], y1 = rel[k] + shift + lineBottoms[k][c];
                if (!OnFace(a, x - 1, y0 - 1, x + 1, y0 + 1) || !OnFace(a, x - 1, y1 - 1, x + 1, y1 + 1)) return false;
            }
        return true;
    };
    const int middle = std::clamp(a.y0 + (a.y1 - a.y0 + 1 - (bottom - top + 1)) / 2 - top, lo, hi);
    int shift = middle;
    for (int d = 0; !clear(shift); ++d) {
        if (middle - d < lo && middle + d > hi) return b;
        if (middle + d <= hi && clear(middle + d))
            shift = middle + d;
        else if (middle - d >= lo && clear(middle - d))
            shift = middle - d;
    }
    for (int r : rel) b.baselines.push_back(r + shift);
    b.fits = true;
    return b;
}

// cv.Text, and while PaintedTexts asks, the box of what it painted (drawn
// again alone to find it, so the picture is the same either way).
void NotedText(Canvas& cv, const std::string& text, int cx, int cy, int px, int maxW, Rgb c, bool shadow = true)
{
    cv.Text(text, cx, cy, px, maxW, c, shadow);
    if (!g_paintedTexts || text.empty()) return;
    Canvas alone(cv.W(), cv.H());
    alone.Text(text, cx, cy, px, maxW, c, shadow);
    int x0 = cv.W(), y0 = cv.H(), x1 = -1, y1 = -1;
    for (int y = 0; y < cv.H(); ++y)
        for (int x = 0; x < cv.W(); ++x)
            if (Canvas::Alpha(alone.At(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0) g_paintedTexts->push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1, text});
}

// At these sizes the font leaves one row between an i's (or j's) dot and
// its stem, which the dark outline fills: shown at two thirds of its size
// that row is dropped and the i reads as an l. The stem's top row goes, so
// two dark rows part it from the dot.
void DetachDots(Canvas& letters, const std::string& line, int pen, int baseline, int px, int widthPct)
{
    const Canvas::InkBox dotted = Canvas::LineInk("i", px, widthPct).box;
    const int width = dotted.right - dotted.left + 1;
    auto white = [&](int x, int y) { return Canvas::Alpha(letters.At(x, y)) >= 128; };
    for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] != 'i' && line[k] != 'j') continue;
        const Canvas::Ink upTo = Canvas::LineInk(line.substr(0, k + 1), px, widthPct);
        const int right = pen + upTo.box.right, left = right - width + 1;
        for (int x = std::max(0, left); x <= right && x < letters.W(); ++x) {
            int y = std::max(0, baseline + dotted.top - 1);
            while (y < letters.H() && !white(x, y)) ++y;
            const int dotTop = y;
            while (y < letters.H() && white(x, y)) ++y;
            if (y >= letters.H() || y - dotTop > width + 2) continue; // no dot in this column
            const int gapTop = y;
            while (y < letters.H() && !white(x, y)) ++y;
            if (y >= letters.H() || y - gapTop >= 2) continue;
            letters.Put(x, y, kWhite, 0);
        }
    }
}

} // namespace

std::vector<ListShrink> ListShrinks(int w, int h)
{
    const struct {
        const char* list;
        const char* row;
        RowLogoBox (*box)(int);
    } lists[] = {{"the price list", "main/options/pricewin", PriceRowLogoBox},
        {"the high-score list", "main/options/hiscrwin", HighScoreRowLogoBox}};
    std::vector<ListShrink> out;
    if (w <= 0 || h <= 0) return out;
    for (const auto& l : lists)
        for (const ContentRow& row : ContentTable()) {
            if (std::string(row.Name) != l.row) continue;
            const int32_t scale = RowLogoScale(w, h, l.box(row.W));
            ListShrink s{l.list, w, h, 65536, 65536};
            if (scale != 0x10000) {
                s.shownW = RowLogoShown(scale, w);
                s.shownH = RowLogoShown(scale, h);
                s.xs = int64_t(s.shownW) * 65536 / w;
                s.ys = int64_t(s.shownH) * 65536 / h;
            }
            out.push_back(s);
        }
    return out;
}

namespace {

// The pixels a white title painted over a logo covers at least 1/`share`
// of: brightened by that share of the way from the logo's own luminance to
// white (at least by 300 of the 2550).
std::vector<char> CoveredByTitle(const Canvas& without, const Canvas& with, int share)
{
    auto lum = [](uint32_t p) {
        const Rgb c = Canvas::ColourOf(p);
        return 3 * c.r + 6 * c.g + c.b;
    };
    std::vector<char> ink(size_t(with.W() * with.H()), 0);
    for (int y = 0; y < with.H(); ++y)
        for (int x = 0; x < with.W(); ++x) {
            const int under = lum(without.At(x, y)), over = lum(with.At(x, y));
            ink[size_t(y * with.W() + x)] = share * (over - under) >= std::max(300, 2500 - under);
        }
    return ink;
}

} // namespace

std::vector<char> TitleLetters(const Canvas& without, const Canvas& with)
{
    return CoveredByTitle(without, with, 4);
}

LetterMerge TitleRunsTogether(const Canvas& without, const Canvas& with, const ListShrink& list)
{
    const int w = with.W(), h = with.H();
    std::vector<char> drawn(size_t(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) drawn[size_t(y * w + x)] = Canvas::Alpha(with.At(x, y)) >= 128;
    return LettersRunTogether(TitleLetters(without, with), drawn, w, h, list.xs, list.ys);
}

namespace {

// The columns of a logo w x h its title may take, outline included: those
// that leave kTitleFace columns of the face between them and the rim on
// either side as the logo shows whole and as each list shows it shrunk
// (a row drawn whole, as the title's rows are, dropping columns by the
// compositor's rule).
std::pair<int, int> TitleColumns(int w, int h)
{
    int x0 = kLogoRim + kTitleFace, x1 = w - 1 - kLogoRim - kTitleFace;
    for (const ListShrink& s : ListShrinks(w, h)) {
        const std::vector<int> cols = ShrunkColumns(std::vector<char>(size_t(w), 1), s.xs);
        auto face = [&](int c) { return c >= kLogoRim && c <= w - 1 - kLogoRim; };
        int seen = 0;
        for (auto c = cols.begin(); c != cols.end(); ++c)
            if (face(*c) && ++seen == kTitleFace) {
                x0 = std::max(x0, *c + 1);
                break;
            }
        seen = 0;
        for (auto c = cols.rbegin(); c != cols.rend(); ++c)
            if (face(*c) && ++seen == kTitleFace) {
                x1 = std::min(x1, *c - 1);
                break;
            }
    }
    return {x0, x1};
}

// How far off the logo's middle a title's letters stand where it shows off
// it most (whole, or on either list): the columns more on one side of
// their ink than on the other, counted as shown. The ink is what a player
// reads as the letters, the pixels the white covers at least half: the
// faint edge TitleLetters takes in too lies on one side of a round letter
// only.
int OffMiddleWhereShown(const Canvas& without, const Canvas& with)
{
    const int w = with.W(), h = with.H();
    const std::vector<char> letters = CoveredByTitle(without, with, 2);
    std::vector<ListShrink> sizes = ListShrinks(w, h);
    sizes.push_back({"the logo whole", w, h, 65536, 65536});
    int worst = 0;
    for (const ListShrink& s : sizes) {
        int left = s.shownW, right = -1;
        const std::vector<int> rows = ShrunkRows(h, s.ys);
        for (size_t y = 0; y < rows.size() && int(y) < s.shownH; ++y) {
            const size_t from = size_t(rows[y] * w);
            std::vector<char> drawn(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x) drawn[size_t(x)] = Canvas::Alpha(with.At(x, rows[y])) >= 128;
            const std::vector<int> cols = ShrunkColumns(drawn, s.xs);
            for (size_t x = 0; x < cols.size() && int(x) < s.shownW; ++x)
                if (cols[x] >= 0 && letters[from + size_t(cols[x])]) {
                    left = std::min(left, int(x));
                    right = std::max(right, int(x));
                }
        }
        if (right >= left) worst = std::max(worst, std::abs(left - (s.shownW - 1 - right)));
    }
    return worst;
}

// The title of a logo as large as the part of it the row gives the text
// allows: on one line or broken into several, under the badge's corner
// where it reaches into its columns, letters narrowed where only that makes
// them larger, centred by its ink, every pixel of the outline kTitleFace
// pixels of face clear of the rim wherever the logo shows, and kCoverGap
// clear of the badge and the price. A title beside the badge stood off the
// logo's middle on the lists, which show no badge ("Curling").
void LogoTitle(Canvas& cv, const ContentRow& row, const std::string& label, int maxPx)
{
    const int rows = row.TextH > 0 ? std::min(row.TextH, cv.H()) : cv.H();
    TitleArea area{};
    const std::pair<int, int> columns = TitleColumns(cv.W(), cv.H());
    area.x0 = std::max(row.TextX + 1, columns.first);
    area.x1 = std::min(row.TextX + row.TextW - 2, columns.second);
    area.y0 = kLogoRim + 1 + kFrameGap;
    area.y1 = std::min(rows - 1 - kPriceGap, cv.H() - kLogoRim - 2);
    area.cornerX = row.CornerW > 0 ? std::max(area.x0, row.CornerW + kCoverGap) : area.x0;
    area.cornerY = row.CornerH > 0 ? std::max(area.y0, row.CornerH + kCoverGap) : area.y0;
    // The face inside the rim (Logo below), its corners rounded.
    area.faceX0 = area.faceY0 = kLogoRim;
    area.faceX1 = cv.W() - kLogoRim;
    area.faceY1 = cv.H() - kLogoRim;
    area.faceR = std::max(2, std::min(16, cv.H() / 4) - kLogoRim);
    if (area.x1 < area.cornerX || area.y1 < area.cornerY) return;
    TitleBlock best;
    // No larger than capitals kLargestCapitals rows tall: a short title
    // made as large as the logo allows fills it from frame to price.
    auto capitals = [](int px, int widthPct) {
        const Canvas::InkBox cap = Canvas::LineInk("H", px, widthPct).box;
        return cap.bottom - cap.top + 1;
    };
    long bestScore = std::numeric_limits<long>::min();
    // One of the two rows between lines is given up only where a title
    // needs it to stay readable (worth kCloseWorth rows of capitals); the
    // letters still stand apart on the price list. The rows under the rim
    // are never given up: there the title would stand on it.
    constexpr int kCloseWorth = 1;
    const TitleArea framed = area;
    TitleArea tight = area;
    tight.lineGap = kLineGap - 1;
    auto search = [&](std::initializer_list<int> widths) {
        ForEachBreaking(label, [&](const std::vector<std::string>& lines, int hyphens) {
            for (int widthPct : widths)
                for (bool closeLines : {false, true}) {
                    const TitleArea& area = closeLines ? tight : framed;
                    int lo = 7, hi = maxPx;
                    while (hi > lo && capitals(hi, widthPct) > kLargestCapitals) --hi;
                    if (!PlaceTitle(lines, lo, widthPct, area).fits) continue;
                    while (lo < hi) {
                        const int mid = (lo + hi + 1) / 2;
                        if (PlaceTitle(lines, mid, widthPct, area).fits)
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    // Large capitals first, a word cut only where that makes
                    // them 3 rows larger; then the letters' own width, the
                    // size, and few lines.
                    const long row = 10000000L;
                    const long score = long(std::min(capitals(lo, widthPct), kLargestCapitals)) * row
                        - (closeLines ? kCloseWorth * row : 0) - hyphens * (2 * row + row / 2) + widthPct * 100
                        + lo * 10 - long(lines.size());
                    if (score > bestScore) {
                        bestScore = score;
                        best = PlaceTitle(lines, lo, widthPct, area);
                        best.closeLines = closeLines;
                    }
                }
        });
    };
    search({100, 90, 80});
    // Letters narrower still only where nothing else keeps the capitals
    // large enough to read on the price list (the longest titles on one
    // line, where two lines leave no rows above the price).
    if (!best.fits || capitals(best.px, best.widthPct) < kLeastCapitals) search({70});
    if (!best.fits) return;
    for (const std::string& l : best.lines) Record(l);

    // Placed a column or a row either way, or with the space between two
    // words a column wider or narrower, a title whose letters would run
    // together on the lists keeps them apart there, as long as it stays
    // inside its area.
    struct Move {
        std::vector<int> dx; // per line
        int dy = 0;          // the whole title
        // The words of line gapLine after its space at gapAt moved on by gap.
        size_t gapLine = 0, gapAt = std::string::npos;
        int gap = 0;
    };
    auto lettersAt = [&](const Move& m) {
        Canvas letters(cv.W(), cv.H());
        for (size_t k = 0; k < best.lines.size(); ++k) {
            const int pen = best.pens[k] + m.dx[k], baseline = best.baselines[k] + m.dy;
            const std::string& line = best.lines[k];
            std::vector<std::pair<std::string, int>> parts{{line, pen}};
            if (m.gap != 0 && k == m.gapLine && m.gapAt < line.size()) {
                const std::string head = line.substr(0, m.gapAt + 1);
                parts = {{head, pen},
                    {line.substr(m.gapAt + 1), pen + Canvas::LineAdvance(head, best.px, best.widthPct) + m.gap}};
            }
            for (const auto& [text, at] : parts) {
                letters.Line(text, at, baseline, best.px, best.widthPct, kWhite);
                DetachDots(letters, text, at, baseline, best.px, best.widthPct);
            }
        }
        return letters;
    };
    // The logo with the letters painted on it, their dark outline round them.
    auto titled = [&](const Canvas& letters) {
        Canvas out = cv;
        for (int y = 0; y < rows; ++y)
            for (int x = row.TextX; x < row.TextX + row.TextW && x < cv.W(); ++x) {
                int ring = 0;
                for (int dy = -kOutline; dy <= kOutline; ++dy)
                    for (int dx = -kOutline; dx <= kOutline; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < cv.W() && ny < cv.H())
                            ring = std::max(ring, int(Canvas::Alpha(letters.At(nx, ny))));
                    }
                if (ring) out.Blend(x, y, kOutlineInk, ring);
                const uint32_t p = letters.At(x, y);
                if (Canvas::Alpha(p)) out.Blend(x, y, Canvas::ColourOf(p), Canvas::Alpha(p));
            }
        return out;
    };
    // Judged on the logo as painted, by the same rule as its tests.
    auto apartOnTheLists = [&](const Canvas& painted) {
        for (const ListShrink& s : ListShrinks(cv.W(), cv.H()))
            if (TitleRunsTogether(cv, painted, s).pixels > 0) return false;
        return true;
    };
    // Every pixel the outlined letters take stays in the title's area (its
    // rows too), off the badge's corner and on the rounded face.
    auto inside = [&](const Canvas& letters) {
        for (int y = 0; y < cv.H(); ++y)
            for (int x = 0; x < cv.W(); ++x) {
                bool ring = false;
                for (int dy = -kOutline; dy <= kOutline && !ring; ++dy)
                    for (int dx = -kOutline; dx <= kOutline && !ring; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        ring = nx >= 0 && ny >= 0 && nx < cv.W() && ny < cv.H() && Canvas::Alpha(letters.At(nx, ny));
                    }
                if (!ring) continue;
                if (x < area.x0 || x > area.x1 || y < area.y0 || y > area.y1 || (y < area.cornerY && x < area.cornerX))
                    return false;
                if (area.faceR && !OnFace(area, x - 1, y - 1, x + 1, y + 1)) return false;
            }
        return true;
    };
    // Of the places that keep the letters apart and the title in the middle
    // wherever it shows, the one nearest the middle: the whole title moved a
    // column or two, or one line of it alone; where none does, the same a
    // row up or down; then a space between words changed. Where no place
    // does, a size smaller.
    Move move{std::vector<int>(best.lines.size(), 0), 0};
    const TitleBlock chosen = best;
    bool found = false;
    for (int smaller = 0; smaller <= 3 && !found; ++smaller) {
        if (smaller > 0) {
            TitleBlock less = PlaceTitle(best.lines, best.px - 1, best.widthPct, best.closeLines ? tight : framed);
            if (!less.fits || capitals(less.px, less.widthPct) < kLeastCapitals) break;
            less.closeLines = best.closeLines;
            best = less;
        }
        const size_t n = best.lines.size();
        std::vector<Move> moves[3];
        for (int dy : {0, 1, -1}) {
            std::vector<Move>& in = moves[dy == 0 ? 0 : 1];
            for (int d : {0, 1, -1, 2, -2}) in.push_back({std::vector<int>(n, d), dy});
            for (size_t k = 0; k < n && n > 1; ++k)
                for (int d : {1, -1, 2, -2, 3, -3}) {
                    in.push_back({std::vector<int>(n, 0), dy});
                    in.back().dx[k] = d;
                }
        }
        for (size_t k = 0; k < n; ++k)
            for (size_t at = best.lines[k].find(' '); at != std::string::npos; at = best.lines[k].find(' ', at + 1))
                for (int gap : {1, -1, 2, -2})
                    for (int d : {0, gap > 0 ? -1 : 1})
                        for (int dy : {0, 1, -1}) {
                            moves[2].push_back({std::vector<int>(n, 0), dy, k, at, gap});
                            moves[2].back().dx[k] = d;
                        }
        // The nearest the middle of those that keep the letters apart; the
        // cheaper test first.
        auto nearest = [&](const std::vector<Move>& tried) {
            int least = kMostOffMiddle + 1;
            for (const Move& m : tried) {
                const Canvas shifted = lettersAt(m);
                const bool asPlaced = smaller == 0 && m.dy == 0 && m.gap == 0 && m.dx == std::vector<int>(n, 0);
                if (!asPlaced && !inside(shifted)) continue;
                const Canvas painted = titled(shifted);
                const int off = OffMiddleWhereShown(cv, painted);
                if (off >= least || !apartOnTheLists(painted)) continue;
                least = off;
                move = m;
                found = true;
                // Half a column off the middle is as near as a title of an
                // odd width comes.
                if (off <= 1) break;
            }
        };
        nearest(moves[0]);
        if (!found) nearest(moves[1]);
        if (!found) nearest(moves[2]);
    }
    if (!found) {
        best = chosen;
        move = Move{std::vector<int>(best.lines.size(), 0), 0};
    }
    const size_t n = best.lines.size();
    Canvas letters = lettersAt(move);
    for (size_t k = 0; k < n; ++k) {
        best.pens[k] += move.dx[k];
        best.baselines[k] += move.dy;
        if (move.gap != 0 && k == move.gapLine) best.inks[k].right += move.gap;
    }
    for (size_t k = 0; k < best.lines.size(); ++k) {
        if (g_paintedTexts) {
            const Canvas::InkBox& i = best.inks[k];
            g_paintedTexts->push_back({best.pens[k] + i.left, best.baselines[k] + i.top, i.right - i.left + 1,
                i.bottom - i.top + 1, best.lines[k]});
        }
    }
    cv = titled(letters);
}

// A button's rounded face shaded from top to bottom, a lit one inside a
// gold rim, with a gloss of the given strength (none at 0) and a bevel that
// much lighter and darker than its shades.
void ButtonFace(Canvas& cv, Rgb top, Rgb bottom, bool lit, int gloss, int bevelLighter, int bevelDarker)
{
    int w = cv.W(), h = cv.H();
    int r = std::max(3, std::min(h / 3, 14));
    if (lit) cv.RoundPlate(0, 0, w, h, r + 1, kGold, Darker(kGold, 60));
    int inset = lit ? 2 : 0;
    cv.RoundPlate(inset, inset, w - 2 * inset, h - 2 * inset, r, top, bottom);
    if (gloss) Gloss(cv, inset + 3, inset + 2, w - 2 * inset - 6, (h - 2 * inset) * 2 / 5, gloss);
    cv.Bevel(inset, inset, w - 2 * inset, h - 2 * inset, r, std::max(1, h / 24), Lighter(top, bevelLighter),
        Darker(bottom, bevelDarker));
}

// The face under a white caption painted into a button: the program lights
// such a button with a brightened copy of it (each channel 450/255), so the
// face is dark enough that the white letters stand out at 3:1 on the copy
// too, as on the players buttons' faces.
void WhiteCaptionFace(Canvas& cv, int hue)
{
    ButtonFace(cv, HueRgb(hue, 90), HueRgb(hue, 50), false, 20, 80, 40);
}

// A button, its label painted white on its face, or dark on its lit face;
// one without a label is a face the program writes its own caption on.
void Button(Canvas& cv, const std::string& text, int hue, bool lit, const ContentRow* row = nullptr)
{
    int w = cv.W(), h = cv.H();
    std::string label = Wrapped(text, w, h);
    // The row's own label decides the face, so the picture painted without
    // its label (to find the label's pixels) keeps it.
    if (!lit && (!text.empty() || (row && row->Label && *row->Label)))
        WhiteCaptionFace(cv, hue);
    else
        ButtonFace(cv, lit ? Lighter(HueRgb(hue, 255), 110) : HueRgb(hue, 220),
            lit ? HueRgb(hue, 235) : HueRgb(hue, 120), lit, 70, 140, 110);
    const Rgb ink = lit ? Rgb{40, 30, 10} : kWhite;
    if (row && row->TextW > 0 && !text.empty())
        ColumnText(cv, *row, text, 30, ink, !lit, true);
    else if (!label.empty()) {
        cv.Text(label, w / 2, h / 2, LabelSize(label, h), w - 10, ink, !lit);
        NoteCaption(cv, label, w / 2, h / 2, LabelSize(label, h), w - 10, ink, !lit);
    }
}

// A face the program writes its white caption on and lights by a
// brightened copy (each channel 450/255): dark enough that the copy still
// carries white letters at 2:1; lit, its gold rim round a mid-tone face.
// With a label of its own (the game menu's players buttons, which the menu
// sweeps with that brightened copy) the face is darker still, so the white
// letters, brightened with it, stand out at 3:1.
void CaptionButton(Canvas& cv, int hue, bool lit, const std::string& label = "")
{
    if (!label.empty() && !lit) {
        WhiteCaptionFace(cv, hue);
        const int w = cv.W(), h = cv.H();
        const std::string lines = Wrapped(label, w, h);
        cv.Text(lines, w / 2, h / 2, LabelSize(lines, h), w - 10, kWhite, true);
        NoteCaption(cv, lines, w / 2, h / 2, LabelSize(lines, h), w - 10, kWhite, true);
        return;
    }
    ButtonFace(
        cv, lit ? HueRgb(hue, 165) : HueRgb(hue, 110), lit ? HueRgb(hue, 105) : HueRgb(hue, 60), lit, 25, 90, 60);
}

// A light key the program writes its dark (blue) ink on.
void InkButton(Canvas& cv, int hue)
{
    ButtonFace(cv, Lighter(HueRgb(hue, 255), 90), HueRgb(hue, 215), false, 0, 140, 110);
}

void Plate(Canvas& cv, const std::string& label, int hue)
{
    int w = cv.W(), h = cv.H();
    int r = std::max(3, std::min(h / 4, 12));
    cv.RoundPlate(0, 0, w, h, r, HueRgb(hue, 150), HueRgb(hue, 70));
    cv.RoundFrame(0, 0, w, h, r, 2, Lighter(HueRgb(hue, 200), 60));
    // Noted, so a panel laid over a plate's label (the quiz categories' plate
    // under the top-score rows) is seen by the text check.
    if (!label.empty()) NotedText(cv, label, w / 2, h / 2, LabelSize(label, h), w - 12, kWhite);
}

void Panel(Canvas& cv, const std::string& label, int hue)
{
    int w = cv.W(), h = cv.H();
    int r = std::min(18, std::min(w, h) / 6);
    cv.RoundPlate(0, 0, w, h, r, HueRgb(hue, 95), HueRgb(hue + 20, 45));
    cv.RoundFrame(0, 0, w, h, r, 3, HueRgb(hue, 210));
    cv.RoundFrame(5, 5, w - 10, h - 10, std::max(2, r - 5), 1, Darker(HueRgb(hue, 210), 80));
    if (label.empty()) return;
    size_t nl = label.find('\n');
    std::string title = label.substr(0, nl);
    cv.Text(title, w / 2, 30, 24, w - 30, kGold);
    if (nl != std::string::npos) cv.Text(label.substr(nl + 1), w / 2, h / 2 + 20, 20, w - 40, kWhite);
}

// A panel the screen writes lines into from 3 pixels inside its edges (the
// network games menu's high-score lines): a 2-pixel rim and corners small
// enough that no letter lies on them.
void ListPanel(Canvas& cv, int hue)
{
    const int w = cv.W(), h = cv.H();
    cv.RoundPlate(0, 0, w, h, 3, HueRgb(hue, 95), HueRgb(hue + 20, 45));
    cv.RoundFrame(0, 0, w, h, 3, 2, HueRgb(hue, 210));
}

// The lock's help picture: a panel whose help lines the lock writes over
// it, white, but for a navy "-OR-" between two of them (picture rows 114 to
// 143 across the middle): a light plate lies behind that one, where the
// panel's own navy would swallow it.
void LockHelp(Canvas& cv, const std::string& label, int hue)
{
    Panel(cv, label, hue);
    constexpr int plateW = 150, plateTop = 112, plateH = 34;
    const int left = cv.W() / 2 - plateW / 2;
    cv.RoundPlate(left, plateTop, plateW, plateH, 10, Rgb{244, 245, 249}, Rgb{224, 228, 236});
    cv.RoundFrame(left, plateTop, plateW, plateH, 10, 1, HueRgb(hue, 210));
}

void Backdrop(Canvas& cv, const std::string& label, int hue)
{
    int w = cv.W(), h = cv.H();
    cv.VGradient(0, 0, w, h, HueRgb(hue, 120), HueRgb(hue + 25, 35));
    // A few large, faint light spots keep the gradient from looking flat
    // without pulling the eye away from the buttons.
    Glow(cv, w * 0.2, h * 0.25, h * 0.5, Lighter(HueRgb(hue, 200), 80), 40);
    Glow(cv, w * 0.85, h * 0.7, h * 0.45, Lighter(HueRgb(hue + 40, 200), 60), 30);
    Glow(cv, w * 0.55, h * 0.05, h * 0.3, kWhite, 20);
    if (!label.empty()) cv.Text(label, w / 2, h / 2, 56, w - 60, kGold);
}

// The backdrop of a screen the top ticker runs on (the main menu, the
// network games menu) is light where the ticker strip's window lies over
// it (x 140 to 499, rows 88 to 107): the grey ticker running there must
// read against it as well as against the strip.
void MenuBackdrop(Canvas& cv, int hue)
{
    Backdrop(cv, "", hue);
    constexpr int left = 140, right = 500, top = 88, bottom = 108;
    cv.VGradient(left, top, right - left, bottom - top, Rgb{242, 243, 247}, Rgb{228, 231, 238});
}

// The tournament login writes its titles (white) and its "Login Name:" and
// "PIN#:" labels (a light blue) across rows 107 to 154: the backdrop's light
// spots lie there, so a dark strip carries the blue letters at 4:1 and more.
void LoginBackdrop(Canvas& cv, int hue)
{
    Backdrop(cv, "", hue);
    constexpr int top = 107, bottom = 155;
    cv.VGradient(0, top, cv.W(), bottom - top, Darker(HueRgb(hue, 60), 60), Darker(HueRgb(hue, 45), 60));
}

void HiScoreBackdrop(Canvas& cv, const std::string& label, int hue)
{
    Backdrop(cv, "", hue);
    cv.Text(label, 320, 30, 30, 390, kGold);
    cv.RoundPlate(28, 155, 384, 49, 8, Darker(HueRgb(hue, 80), 80), HueRgb(hue, 60));
    cv.RoundFrame(28, 155, 384, 49, 8, 2, HueRgb(hue, 200));
    cv.RoundPlate(414, 155, 200, 49, 8, Darker(HueRgb(hue, 80), 80), HueRgb(hue, 60));
    cv.RoundFrame(414, 155, 200, 49, 8, 2, HueRgb(hue, 200));
    cv.VGradient(0, 232, 640, 248, HueRgb(hue, 70), HueRgb(hue, 30));
    for (int x = 0; x < 640; ++x) cv.Put(x, 232, HueRgb(hue, 220));
}

// The call's backdrop: the stage strip stands across its middle (rows 180
// to 329), the status box below it, so the title stands above the strip.
void CallBackdrop(Canvas& cv, const std::string& label, int hue)
{
    Backdrop(cv, "", hue);
    if (!label.empty()) cv.Text(label, cv.W() / 2, 110, 56, cv.W() - 60, kGold);
}

void Frame(Canvas& cv, int hue)
{
    int w = cv.W(), h = cv.H();
    cv.RoundFrame(0, 0, w, h, 14, 8, HueRgb(hue, 210));
    cv.RoundFrame(2, 2, w - 4, h - 4, 12, 2, Lighter(HueRgb(hue, 230), 120));
    cv.RoundFrame(7, 7, w - 14, h - 14, 8, 1, Darker(HueRgb(hue, 200), 100));
}

void Bar(Canvas& cv, const std::string& label, int hue)
{
    int w = cv.W(), h = cv.H();
    cv.VGradient(0, 0, w, h, HueRgb(hue, 150), HueRgb(hue, 60));
    for (int x = 0; x < w; ++x) {
        cv.Put(x, 0, Lighter(HueRgb(hue, 200), 100));
        cv.Put(x, h - 1, Darker(HueRgb(hue, 60), 80));
    }
    if (!label.empty()) cv.Text(label, w / 2, h / 2, h * 6 / 10, w - 20, kWhite);
}

// The main menu's bottom bar carries the jukebox ticker in its lower rows
// (from y 460 on the screen, 12 rows down the bar, to the screen's edge):
// those rows are a light band, so that the ticker's grey reads on it.
void TickerBar(Canvas& cv, int hue)
{
    Bar(cv, "", hue);
    constexpr int top = 11;
    const int w = cv.W(), h = cv.H();
    for (int x = 0; x < w; ++x) cv.Put(x, top - 1, Darker(HueRgb(hue, 60), 80));
    cv.VGradient(0, top, w, h - top, Rgb{242, 243, 247}, Rgb{226, 229, 236});
}

// The main menu's ticker strip lies in front of its ticker: the ticker is
// seen through the undrawn window between the rows that edge it, from x 140
// to 499, and is hidden by the strip's ends, so that it never runs under the
// top bar's buttons beside the window.
void TickerStrip(Canvas& cv, int hue)
{
    Canvas bar(cv.W(), cv.H());
    Bar(bar, "", hue);
    constexpr int windowLeft = 140, windowRight = 500;
    for (int y = 0; y < bar.H(); ++y)
        for (int x = 0; x < bar.W(); ++x) {
            const bool window = x >= windowLeft && x < windowRight && y > 0 && y < bar.H() - 1;
            const uint32_t p = bar.At(x, y);
            if (!window) cv.Put(x, y, Canvas::ColourOf(p), Canvas::Alpha(p));
        }
}

void Logo(Canvas& cv, const std::string& label, int hue, const ContentRow* row = nullptr)
{
    int w = cv.W(), h = cv.H();
    int r = std::min(16, h / 4);
    cv.RoundPlate(0, 0, w, h, r, Darker(kGold, 40), Darker(kGold, 140));
    cv.RoundPlate(3, 3, w - 6, h - 6, std::max(2, r - 3), HueRgb(hue, 235), HueRgb(hue + 35, 90));
    Gloss(cv, 6, 5, w - 12, h * 2 / 5, 60);
    Glow(cv, w * 0.8, h * 0.75, h * 0.6, Lighter(HueRgb(hue + 180, 220), 60), 25);
    // A logo kept to rows above a price is a game's logo, which the price
    // list shows small: its title is fitted to stay readable there.
    if (row && row->TextW > 0 && row->TextH > 0 && !label.empty()) {
        LogoTitle(cv, *row, label, 46);
        return;
    }
    if (row && row->TextW > 0 && !label.empty()) {
        ColumnText(cv, *row, label, 46, kWhite, true);
        return;
    }
    int lines = 1 + int(std::count(label.begin(), label.end(), '\n'));
    cv.Text(label, w / 2, h / 2, std::min(46, h * 58 / 100 / lines), w - 14, kWhite);
}

// The logo drawn from row kTagTop for kTagLogoH rows, the rows above and
// below undrawn (transparent), so the labels the program writes there stand
// on the screen's backdrop, not across the logo's frame.
constexpr int kTagTop = 18, kTagLogoH = 52;
void TaggedLogo(Canvas& cv, const std::string& label, int hue)
{
    const int h = std::min(kTagLogoH, cv.H() - kTagTop);
    if (h <= 0) return;
    Canvas plate(cv.W(), h);
    Logo(plate, label, hue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < cv.W(); ++x) {
            const uint32_t p = plate.At(x, y);
            if (Canvas::Alpha(p)) cv.Put(x, kTagTop + y, Canvas::ColourOf(p), Canvas::Alpha(p));
        }
}

// The game menu's master picture lies over the selected game's logo: a gold
// frame with the title on top and an undrawn (transparent) window where the
// 140 x 52 logo shows through. Its top rows stay undrawn as well: the credits
// display (y 25 to 37 on the screen) runs across them.
void Marquee(Canvas& cv, const std::string& label, int hue)
{
    const int w = cv.W(), h = cv.H();
    const int top = 12, wx = 56, wy = 31, ww = 140, wh = 52;
    Canvas plate(w, h - top);
    Logo(plate, "", hue);
    for (int y = top; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool window = x >= wx - 1 && x < wx + ww + 1 && y >= wy - 1 && y < wy + wh + 1;
            const uint32_t p = plate.At(x, y - top);
            if (!window && Canvas::Alpha(p) != 0) cv.Put(x, y, Canvas::ColourOf(p), Canvas::Alpha(p));
        }
    cv.RoundFrame(wx - 3, wy - 3, ww + 6, wh + 6, 4, 2, kGold);
    // The title in dark ink on the light gold, two rows clear of the plate's
    // rim above it and of the window's frame below.
    const Rgb ink{70, 40, 10};
    const int cy = (top + wy - 3) / 2 + 2, px = (wy - 3 - top) * 8 / 10;
    cv.Text(label, w / 2, cy, px, w - 20, ink, false);
    NoteCaption(cv, label, w / 2, cy, px, w - 20, ink, false);
}

void Badge(Canvas& cv, const std::string& label, int hue)
{
    int w = cv.W(), h = cv.H();
    cv.RoundPlate(0, 0, w, h, 5, Lighter(HueRgb(hue, 240), 40), HueRgb(hue, 150));
    cv.RoundFrame(0, 0, w, h, 5, 1, kGold);
    cv.Text(label, w / 2, h / 2, h * 6 / 10, w - 6, kWhite);
}

// A marker pointing right at what stands beside it.
void Pointer(Canvas& cv, int hue)
{
    const double w = cv.W(), h = cv.H();
    cv.Polygon({0, 0, w, h / 2, 0, h}, Darker(HueRgb(hue, 160), 60));
    cv.Polygon({1, 3, w - 3, h / 2, 1, h - 3}, HueRgb(hue, 230));
}

void Arrow(Canvas& cv, int hue, bool up)
{
    int w = cv.W(), h = cv.H();
    double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 1;
    cv.Disc(cx, cy, r, Darker(HueRgb(hue, 160), 60));
    cv.Disc(cx, cy - 1, r - 2, HueRgb(hue, 210));
    Gloss(cv, 0, 0, w, h / 2, 50);
    double s = std::min(w, h) * 0.3, dir = up ? -1 : 1;
    cv.Polygon({cx, cy + dir * s, cx - s * 1.1, cy - dir * s * 0.6, cx + s * 1.1, cy - dir * s * 0.6}, kWhite);
}

// The ranking window's scroller: its hot spots are its top 50 rows (up) and
// the 80 rows from row 140 (down); each shows its arrow.
void ScrollerPic(Canvas& cv, int hue)
{
    Panel(cv, "", hue);
    const double cx = cv.W() / 2.0, s = std::min(cv.W(), 50) * 0.3;
    for (const double cy : {26.0, 180.0}) {
        const double dir = cy < 100 ? -1 : 1;
        cv.Disc(cx, cy, s * 1.6, HueRgb(hue, 210));
        cv.Polygon({cx, cy + dir * s, cx - s * 1.1, cy - dir * s * 0.6, cx + s * 1.1, cy - dir * s * 0.6}, kWhite);
    }
}

void SmallArrow(Canvas& cv, double cx, double cy, double r, int hue, bool up)
{
    const double s = r * 0.6, dir = up ? -1 : 1;
    cv.Disc(cx, cy, r, HueRgb(hue, 210));
    cv.Polygon({cx, cy + dir * s, cx - s * 1.1, cy - dir * s * 0.6, cx + s * 1.1, cy - dir * s * 0.6}, kWhite);
}

// The registration agreement's panel: its text scrolls on the hot spots at
// (590, 17) and (590, 223), 50 x 50; their arrows show the player that it
// does, clear of the position marker's track (x 591, rows 52 to 218).
void AgreementPic(Canvas& cv, int hue)
{
    Panel(cv, "", hue);
    SmallArrow(cv, 615, 34, 14, hue, true);
    SmallArrow(cv, 615, 248, 14, hue, false);
}

void StarPic(Canvas& cv, int hue)
{
    double c = cv.W() / 2.0, r = cv.W() / 2.0 - 1;
    cv.Star(c, c + 1, r, r * 0.45, Darker(HueRgb(hue, 255), 90));
    cv.Star(c, c, r - 3, (r - 3) * 0.45, Lighter(HueRgb(hue, 255), 90));
}

void Dot(Canvas& cv, int hue, bool lit)
{
    int w = cv.W(), h = cv.H();
    Rgb c = lit ? Lighter(HueRgb(hue, 255), 80) : Darker(HueRgb(hue, 120), 40);
    if (w == h) {
        cv.Disc(w / 2.0, h / 2.0, w / 2.0 - 0.5, Darker(c, 70));
        cv.Disc(w / 2.0, h / 2.0, w / 2.0 - 2, c);
        if (lit) cv.Disc(w * 0.38, h * 0.35, w / 7.0, kWhite);
    } else {
        cv.RoundPlate(0, 0, w, h, std::min(w, h) / 2, Lighter(c, 60), c);
    }
}

void Figure(Canvas& cv, int hue)
{
    int w = cv.W(), h = cv.H();
    Rgb c = HueRgb(hue, 220);
    cv.Disc(w / 2.0, h * 0.2, h * 0.15, Lighter(c, 60));
    cv.RoundPlate(w / 5, int(h * 0.38), w - 2 * (w / 5), int(h * 0.6), w / 4, c, Darker(c, 80));
    Gloss(cv, 0, 0, w, h / 2, 40);
}

void Crosshair(Canvas& cv)
{
    double c = cv.W() / 2.0, r = cv.W() / 2.0 - 4;
    Rgb red{230, 40, 40};
    cv.Ring(c, c, r, 4, kWhite);
    cv.Ring(c, c, r - 1, 2, red);
    cv.ThickLine(c, 2, c, cv.H() - 2, 3, kWhite);
    cv.ThickLine(2, c, cv.W() - 2, c, 3, kWhite);
    cv.ThickLine(c, 4, c, cv.H() - 4, 1.2, red);
    cv.ThickLine(4, c, cv.W() - 4, c, 1.2, red);
    cv.Disc(c, c, 3, red);
}

void Flag(Canvas& cv, const std::string& code, int hue)
{
    int w = cv.W(), h = cv.H();
    cv.RoundPlate(0, 0, w, h, 5, Lighter(kGold, 60), Darker(kGold, 60));
    Rgb a = HueRgb(hue, 220), b = HueRgb(hue + 150, 200);
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            int band = (x - 2) * 3 / (w - 4);
            Rgb c = band == 0 ? a : band == 1 ? Rgb{245, 245, 240} : b;
            cv.Put(x, y, MixRgb(c, Darker(c, 90), y, h));
        }
    Gloss(cv, 2, 2, w - 4, h / 3, 50);
    // The code stands on a light plate in dark ink: the current language's
    // flag lies under a half see-through pale plate, and a light code would
    // vanish into it.
    const int plateW = std::min(w - 10, 30), plateH = h / 2 + 4;
    cv.RoundPlate((w - plateW) / 2, (h - plateH) / 2, plateW, plateH, 4, Rgb{250, 250, 246}, Rgb{226, 228, 234});
    cv.Text(code, w / 2, h / 2, h / 2, plateW - 4, Rgb{24, 28, 64}, false);
}

void Sparkle(Canvas& cv, int frame, int frames)
{
    double k = std::sin(M_PI * (frame + 1) / (frames + 1));
    double c = cv.W() / 2.0, r = 3 + (cv.W() / 2.0 - 3) * k;
    cv.Star(c, c, r, r * 0.3, kGold);
    cv.Star(c, c, r * 0.6, r * 0.2, kWhite);
}

void Medal(Canvas& cv, const std::string& label, int hue)
{
    int w = cv.W();
    double cx = w / 2.0, cy = 34, r = 30;
    // Ribbons behind the medal, then the medal with a soft shadow: the
    // picture is drawn with alpha blending, so partly covered edges stay.
    cv.Polygon({cx - 22, cy + 10, cx - 6, cy + 10, cx - 10, 78, cx - 20, 70, cx - 30, 76}, HueRgb(hue + 180, 200));
    cv.Polygon({cx + 22, cy + 10, cx + 6, cy + 10, cx + 10, 78, cx + 20, 70, cx + 30, 76}, HueRgb(hue + 180, 160));
    for (int y = 0; y < cv.H(); ++y)
        for (int x = 0; x < w; ++x) {
            double dx = x - cx - 2, dy = y - cy - 3;
            if (dx * dx + dy * dy <= r * r && Canvas::Alpha(cv.At(x, y)) == 0) cv.Put(x, y, Rgb{10, 10, 10}, 80);
        }
    cv.Disc(cx, cy, r, Darker(HueRgb(hue, 255), 80));
    cv.Disc(cx, cy, r - 3, HueRgb(hue, 250));
    cv.Disc(cx - 8, cy - 9, r / 3, Lighter(HueRgb(hue, 255), 120));
    cv.Text(label, int(cx), int(cy), 22, int(r * 1.6), Rgb{70, 40, 0}, false);
}

void Lock(Canvas& cv, bool open, int hue)
{
    int w = cv.W(), h = cv.H();
    Rgb metal{200, 200, 210};
    // The open lock's shackle is lifted out of the body on its left leg.
    double lift = open ? h * 0.12 : 0;
    double ringR = w * 0.31, ringT = std::max(4.0, w * 0.08), cx = w / 2.0, top = h * 0.08 - lift;
    if (open) top = std::max(ringT / 2, top + lift * 0.5);
    double bodyY = h * 0.45;
    // The shackle: the upper half of a ring, its legs below.
    for (int y = 0; y <= int(top + ringR); ++y)
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - (top + ringR));
            double cov = std::min(ringR + 0.5 - d, d - (ringR - ringT) + 0.5);
            if (cov > 0) cv.Blend(x, y, metal, int(std::min(1.0, cov) * 255));
        }
    double leftEnd = open ? top + ringR + h * 0.06 : bodyY + 4;
    cv.ThickLine(cx - ringR + ringT / 2, top + ringR, cx - ringR + ringT / 2, leftEnd, ringT, metal);
    cv.ThickLine(cx + ringR - ringT / 2, top + ringR, cx + ringR - ringT / 2, bodyY + 4, ringT, metal);
    Rgb body = open ? HueRgb(hue, 230) : kGold;
    int bx = int(w * 0.08), bw = w - 2 * bx;
    cv.RoundPlate(bx, int(bodyY), bw, int(h - bodyY - 2), w / 10, Lighter(body, 40), Darker(body, 90));
    cv.Bevel(
        bx, int(bodyY), bw, int(h - bodyY - 2), w / 10, std::max(2, w / 60), Lighter(body, 140), Darker(body, 140));
    double kx = w / 2.0, ky = bodyY + (h - bodyY) * 0.4, kr = std::max(3.0, w * 0.06);
    cv.Disc(kx, ky, kr, Rgb{40, 28, 8});
    cv.Polygon({kx - kr * 0.5, ky, kx + kr * 0.5, ky, kx + kr * 0.8, ky + kr * 2.6, kx - kr * 0.8, ky + kr * 2.6},
        Rgb{40, 28, 8});
}

void Keypad(Canvas& cv, int hue)
{
    Panel(cv, "", hue);
    // The screen writes the digits, CLEAR and DONE over their keys in white,
    // so those keys take the dark face made for white captions (the glossy
    // button face under them left digits at 2.8:1); the help key has no
    // text of its own, so its unlit face carries its mark.
    auto key = [&](int x, int y, int w, int h, const char* label = "") {
        Canvas b(w, h);
        if (*label)
            Button(b, label, hue, false);
        else
            CaptionButton(b, hue, false);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                uint32_t p = b.At(i, j);
                if (Canvas::Alpha(p)) cv.Blend(x + i, y + j, Canvas::ColourOf(p), Canvas::Alpha(p));
            }
    };
    // Key places of the lock screen, relative to the keypad's own corner.
    for (int i = 0; i < 5; ++i) {
        key(42 + 70 * i, 239, 51, 51);
        key(42 + 70 * i, 304, 51, 51);
    }
    key(23, 366, 167, 52);
    key(225, 366, 167, 52);
    key(341, 21, 51, 81, "?");
    cv.RoundPlate(29, 198, 358, 28, 6, Rgb{8, 20, 12}, Rgb{16, 40, 24});
    cv.RoundFrame(29, 198, 358, 28, 6, 1, HueRgb(hue, 200));
    cv.Text("ENTER PIN", 207, 40, 28, 300, kGold);
}

void Loader(Canvas& cv, int frame, int frames, int hue)
{
    int w = cv.W(), h = cv.H();
    cv.RoundPlate(0, 0, w, h, h / 2, Rgb{30, 34, 50}, Rgb{60, 66, 90});
    cv.RoundFrame(0, 0, w, h, h / 2, 2, HueRgb(hue, 200));
    int fill = (w - 8) * (frame + 1) / frames;
    if (fill >= h - 8) cv.RoundPlate(4, 4, fill, h - 8, (h - 8) / 2, Lighter(HueRgb(hue, 255), 70), HueRgb(hue, 170));
    Gloss(cv, 4, 4, w - 8, (h - 8) / 2, 40);
}

void Note(Canvas& cv, int hue)
{
    int w = cv.W(), h = cv.H();
    Plate(cv, "", hue);
    Rgb c = kWhite;
    double x = w * 0.42, y = h * 0.50, r = h * 0.1;
    cv.Disc(x, y, r, c);
    cv.Disc(x + w * 0.22, y - h * 0.06, r, c);
    cv.ThickLine(x + r - 1, y, x + r - 1, h * 0.12, 3, c);
    cv.ThickLine(x + w * 0.22 + r - 1, y - h * 0.06, x + w * 0.22 + r - 1, h * 0.08, 3, c);
    cv.ThickLine(x + r - 1, h * 0.13, x + w * 0.22 + r - 1, h * 0.09, 5, c);
}

void ExitNext(Canvas& cv, const std::string& label, int hue)
{
    size_t nl = label.find('\n');
    Canvas top(cv.W(), cv.H() / 2), bottom(cv.W(), cv.H() / 2);
    Button(top, label.substr(0, nl), hue, false);
    Button(bottom, nl == std::string::npos ? "" : label.substr(nl + 1), hue + 120, false);
    for (int y = 0; y < cv.H() / 2; ++y)
        for (int x = 0; x < cv.W(); ++x) {
            cv.Put(x, y, Canvas::ColourOf(top.At(x, y)), Canvas::Alpha(top.At(x, y)));
            cv.Put(x, y + cv.H() / 2, Canvas::ColourOf(bottom.At(x, y)), Canvas::Alpha(bottom.At(x, y)));
        }
}

} // namespace

int HueOf(const ContentFile& file)
{
    // Game pieces have no hue of their own: spread the games round the
    // colour wheel so that neighbours on a page differ.
    return file.Row.Hue >= 0 ? file.Row.Hue : (file.Index * 47) % 360;
}

// The tournament login's keyboards: keys 54 x 50 at a 60 x 56 pitch, the
// layout the login flow puts its touch zones on.
// Draws the piece onto the canvas with its top left at (x, y), blending by
// the piece's coverage.
void Stamp(Canvas& cv, const Canvas& piece, int x, int y)
{
    for (int j = 0; j < piece.H(); ++j)
        for (int k = 0; k < piece.W(); ++k) {
            const uint32_t p = piece.At(k, j);
            if (Canvas::Alpha(p) && x + k < cv.W() && y + j < cv.H())
                cv.Blend(x + k, y + j, Canvas::ColourOf(p), Canvas::Alpha(p));
        }
}

void LoginKeys(Canvas& cv, const std::string& rows, int hue)
{
    int y = 0;
    size_t at = 0;
    while (at <= rows.size()) {
        size_t end = rows.find('\n', at);
        if (end == std::string::npos) end = rows.size();
        int x = 0;
        for (size_t i = at; i < end; ++i) {
            if (rows[i] == ' ') {
                x += 30;
                continue;
            }
            Canvas key(54, 50);
            Button(key, std::string(1, rows[i]), hue, false);
            Stamp(cv, key, x, y);
            x += 60;
        }
        y += 56;
        at = end + 1;
    }
}

// The login's special keyboard, placed with its top left at (5, 101): the
// top is left clear so the entry boxes show through; below, a plate with
// the digits in one row and the special characters in two, keys 63 x 62
// side by side where the login has their touch zones.
void SpecialKeys(Canvas& cv, const std::string& rows, int hue)
{
    static const int kRowAt[3][2] = {{0, 67}, {126, 154}, {126, 216}};
    cv.RoundPlate(0, 60, cv.W(), cv.H() - 60, 14, HueRgb(hue, 95), HueRgb(hue + 20, 45));
    cv.RoundFrame(0, 60, cv.W(), cv.H() - 60, 14, 3, HueRgb(hue, 210));
    size_t at = 0;
    for (const auto& place : kRowAt) {
        if (at > rows.size()) break;
        size_t end = rows.find('\n', at);
        if (end == std::string::npos) end = rows.size();
        for (size_t i = at; i < end; ++i) {
            Canvas key(61, 60);
            Button(key, std::string(1, rows[i]), hue, false);
            Stamp(cv, key, place[0] + 63 * static_cast<int>(i - at) + 1, place[1] + 1);
        }
        at = end + 1;
    }
}

// The call's five stages as lamps along an arch, joined by a cable; the
// first `lit` lamps glow in the row's hue. The lamp centres lie where the
// call places its failure mark over a stage (mark 40 x 40).
void StageStrip(Canvas& cv, int lit, int hue)
{
    static const int kLamp[5][2] = {{64, 108}, {132, 52}, {200, 48}, {276, 52}, {344, 108}};
    Rgb cable{70, 80, 110};
    for (int i = 0; i + 1 < 5; ++i)
        cv.ThickLine(
            kLamp[i][0], kLamp[i][1], kLamp[i + 1][0], kLamp[i + 1][1], 6, i + 1 < lit ? HueRgb(hue, 200) : cable);
    for (int i = 0; i < 5; ++i) {
        Rgb c = i < lit ? Lighter(HueRgb(hue, 255), 40) : Rgb{60, 64, 80};
        cv.Disc(kLamp[i][0], kLamp[i][1], 19, Rgb{200, 200, 210});
        cv.Disc(kLamp[i][0], kLamp[i][1], 16, c);
        if (i < lit) cv.Disc(kLamp[i][0] - 5, kLamp[i][1] - 5, 4, kWhite);
        cv.Text(std::to_string(i + 1), kLamp[i][0], kLamp[i][1] + 32, 14, 30, kWhite);
    }
}

// A red cross over whatever stage failed.
void FailMark(Canvas& cv)
{
    Rgb red{230, 30, 30};
    double w = cv.W(), h = cv.H();
    cv.ThickLine(4, 4, w - 4, h - 4, 9, Darker(red, 80));
    cv.ThickLine(w - 4, 4, 4, h - 4, 9, Darker(red, 80));
    cv.ThickLine(5, 5, w - 5, h - 5, 6, red);
    cv.ThickLine(w - 5, 5, 5, h - 5, 6, red);
}

Canvas PaintPicture(const ContentFile& file, std::vector<PaintedText>* texts)
{
    g_paintedTexts = texts;
    Canvas cv = PaintPicture(file);
    g_paintedTexts = nullptr;
    return cv;
}

Canvas PaintPicture(const ContentFile& file)
{
    const ContentRow& row = file.Row;
    Canvas cv(row.W, row.H);
    if (!row.Trans) cv.Fill(kBacking);
    int hue = HueOf(file);
    const std::string& label = file.Label;
    switch (row.Style) {
    case Look::Backdrop:
        Backdrop(cv, label, hue);
        break;
    case Look::HiScoreBackdrop:
        HiScoreBackdrop(cv, label, hue);
        break;
    case Look::CallBackdrop:
        CallBackdrop(cv, label, hue);
        break;
    case Look::MenuBackdrop:
        MenuBackdrop(cv, hue);
        break;
    case Look::LoginBackdrop:
        LoginBackdrop(cv, hue);
        break;
    case Look::Button:
        Button(cv, label, hue, false, &row);
        break;
    case Look::LitButton:
        Button(cv, label, hue, true, &row);
        break;
    case Look::CaptionButton:
        CaptionButton(cv, hue, false, label);
        break;
    case Look::LitCaptionButton:
        CaptionButton(cv, hue, true);
        break;
    case Look::InkButton:
        InkButton(cv, hue);
        break;
    case Look::Plate:
        Plate(cv, label, hue);
        break;
    case Look::Panel:
        Panel(cv, label, hue);
        break;
    case Look::ListPanel:
        ListPanel(cv, hue);
        break;
    case Look::Frame:
        Frame(cv, hue);
        break;
    case Look::Bar:
        Bar(cv, label, hue);
        break;
    case Look::Logo:
        Logo(cv, label, hue, &row);
        break;
    case Look::TaggedLogo:
        TaggedLogo(cv, label, hue);
        break;
    case Look::Marquee:
        Marquee(cv, label, hue);
        break;
    case Look::Badge:
        Badge(cv, label, hue);
        break;
    case Look::ArrowUp:
        Arrow(cv, hue, true);
        break;
    case Look::Pointer:
        Pointer(cv, hue);
        break;
    case Look::LockHelp:
        LockHelp(cv, label, hue);
        break;
    case Look::TickerBar:
        TickerBar(cv, hue);
        break;
    case Look::TickerStrip:
        TickerStrip(cv, hue);
        break;
    case Look::ArrowDown:
        Arrow(cv, hue, false);
        break;
    case Look::Scroller:
        ScrollerPic(cv, hue);
        break;
    case Look::Agreement:
        AgreementPic(cv, hue);
        break;
    case Look::Star:
        StarPic(cv, hue);
        break;
    case Look::Dot:
        Dot(cv, hue, false);
        break;
    case Look::LitDot:
        Dot(cv, hue, true);
        break;
    case Look::Figure:
        Figure(cv, hue);
        break;
    case Look::Crosshair:
        Crosshair(cv);
        break;
    case Look::Flag:
        Flag(cv, label, hue);
        break;
    case Look::Sparkle:
        Sparkle(cv, file.Index, file.FamilyCount);
        break;
    case Look::Medal:
        Medal(cv, label, hue);
        break;
    case Look::Lock:
        Lock(cv, false, hue);
        break;
    case Look::Unlock:
        Lock(cv, true, hue);
        break;
    case Look::Keypad:
        Keypad(cv, hue);
        break;
    case Look::Loader:
        Loader(cv, file.Index, file.FamilyCount, hue);
        break;
    case Look::Note:
        Note(cv, hue);
        break;
    case Look::LoginKeys:
        LoginKeys(cv, label, hue);
        break;
    case Look::SpecialKeys:
        SpecialKeys(cv, label, hue);
        break;
    case Look::ExitNext:
        ExitNext(cv, label, hue);
        break;
    case Look::StageStrip:
        StageStrip(cv, std::atoi(label.c_str()), hue);
        break;
    case Look::FailMark:
        FailMark(cv);
        break;
    case Look::Spinner:
    case Look::Preview:
    case Look::Postgame:
    case Look::Tone:
        break;
    }
    return cv;
}

std::vector<Canvas> PaintAnimation(const ContentFile& file)
{
    const ContentRow& row = file.Row;
    int hue = HueOf(file);
    std::vector<Canvas> frames;
    if (row.Style == Look::Preview) {
        // A ball bouncing over the game's colours, with the title below:
        // enough to show that the preview window plays.
        const int n = 16;
        Canvas base(row.W, row.H);
        Backdrop(base, "", hue);
        for (int f = 0; f < n; ++f) {
            Canvas cv = base;
            double t = double(f) / n;
            double bx = 20 + (row.W - 40) * (t < 0.5 ? 2 * t : 2 - 2 * t);
            double by = row.H * 0.2 + (row.H * 0.42) * std::fabs(std::sin(t * 2 * M_PI * 1.5));
            cv.Disc(bx, by, 12, Lighter(HueRgb(hue + 180, 255), 60));
            cv.Disc(bx - 4, by - 4, 4, kWhite);
            cv.Text(file.Label, row.W / 2, row.H - 22, 20, row.W - 16, kWhite);
            frames.push_back(std::move(cv));
        }
    } else if (row.Style == Look::Spinner) {
        // A block running along a track: the call is alive.
        const int n = 8;
        for (int f = 0; f < n; ++f) {
            Canvas cv(row.W, row.H);
            cv.Fill(kBacking);
            cv.RoundFrame(0, 0, row.W, row.H, 4, 2, Rgb{0, 200, 220});
            int step = (row.W - 8) / n;
            cv.RoundPlate(4 + f * step, 4, step, row.H - 8, 3, Lighter(HueRgb(hue, 255), 60), HueRgb(hue, 200));
            frames.push_back(std::move(cv));
        }
    } else if (row.Style == Look::Postgame) {
        const int n = 12;
        Canvas base(row.W, row.H);
        Backdrop(base, "", hue);
        for (int f = 0; f < n; ++f) {
            Canvas cv = base;
            for (int k = 0; k < 3; ++k) {
                double r = 30 + (f * 18 + k * 90) % 320;
                cv.Ring(row.W / 2.0, row.H / 2.0, r, 6, Lighter(HueRgb(hue, 230), 60));
            }
            cv.Text(file.Label, row.W / 2, row.H / 2, 40 + f * 3, row.W - 40, kGold);
            frames.push_back(std::move(cv));
        }
    }
    return frames;
}

std::vector<std::string> PaintedLines(const ContentFile& file)
{
    std::vector<std::string> lines;
    g_paintedLines = &lines;
    PaintPicture(file);
    g_paintedLines = nullptr;
    return lines;
}

std::vector<PaintedText> PaintedTexts(const ContentFile& file)
{
    std::vector<PaintedText> texts;
    PaintPicture(file, &texts);
    return texts;
}
