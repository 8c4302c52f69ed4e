// Texts spoiled by their neighbours, found from the sprites on the screen
// while the program report is on: a text that runs over a control's face
// (a touchable picture it does not lie wholly inside), a text that meets or
// stands edge to edge beside another text, a text with some of its letters
// under a picture or another text, a text that a frame's line behind it
// runs through, a text whose letters stand on a ground of nearly their
// own colour, and a phrase key shown as it stands. A screen is looked at once it has stood still a moment,
// so pop-ups sliding in and pages crossing each other on their way are not
// taken for faults; sprites with an event of some length still to run
// (tickers, moves, animations) are left out for the same reason. A sprite
// that only waits for an instant (a message flashed for 800 ms, a face due
// to change back) stands until then, and is weighed like any other.
#include <allegro.h>
#include <cxxabi.h>

#include <typeinfo>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "Events.h"
#include "PaintedTexts.h"
#include "PhraseKeys.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextContrast.h"
#include "TextFit.h"
#include "VideoClass.h"
#include "World.h"
#include "WorldInternal.h"
#include "kglob.h"

namespace {

struct Box {
    int x, y, w, h;
    bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    // Side by side with no column between them, their rows shared.
    bool Abuts(const Box& o) const { return (x + w == o.x || o.x + o.w == x) && y < o.y + o.h && o.y < y + h; }
    bool Inside(const Box& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
};

struct Shown {
    Sprite* s;
    Box box;
    const Shown* parent;
    std::string text; // empty for a picture
    bool touchable;
    int depth; // as the compositor stacks it, higher in front
    Box ink;   // round the pixels it shows
    bool moving;
    Box letters; // a text's: round its letters (the pixels its picture covers at least half)
    // A text's letter pixels over its box, row by row, made when first asked
    // for (empty: not yet, or a text whose picture has none to tell).
    mutable std::vector<bool> letterMask;
    mutable bool masked = false;
};

Sprite* AsSprite(void* p)
{
    return static_cast<Sprite*>(static_cast<Group*>(p));
}

// The text a sprite shows: its caption, or the text a text picture was
// rendered from.
std::string TextOf(const Sprite* s)
{
    if (s->Text && s->Text->Text && s->Text->Text[0] && s->Bmp && s->Bmp == s->TextBmp) return s->Text->Text;
    const size_t mark = std::strlen(kTextPictureMark);
    if (s->Bmp && s->Bmp->Name && std::strncmp(s->Bmp->Name, kTextPictureMark, mark) == 0 && s->Bmp->Name[mark])
        return s->Bmp->Name + mark;
    return "";
}

// Whether a sprite is on its way: an event of some length (a move, an
// animation, a watch) has not ended. Events that change it at an instant
// (hidden, moved or given another face after a delay) leave it standing
// until they run: a flash stands for a player to read meanwhile.
bool OnItsWay(Sprite* s, uint32_t now)
{
    if (!s->TimedEvents || s->TimedEvents->IsEmpty()) return false;
    List walk(s->TimedEvents);
    while (walk.Current) {
        const auto* e = static_cast<const EventO*>(static_cast<Group*>(walk.Current));
        if (e->End > e->Start && e->End > now) return true;
        walk.Advance(1);
    }
    return false;
}

// Every sprite drawn on the screen, with its place there; those on their
// way are marked moving, and the members of a moving sprite move with it.
void Collect(Sprite* s, double px, double py, double pz, const Shown* parent, uint32_t now, bool moving,
    std::vector<Shown*>& out)
{
    if (s->Flags & SF_DISABLED) return;
    moving = moving || OnItsWay(s, now);
    Shown* item = nullptr;
    if (s->CompEntry && s->Bmp) {
        const int64_t w = (static_cast<int64_t>(s->ScaleX) * s->Bmp->Width) >> 16;
        const int64_t h = (static_cast<int64_t>(s->ScaleY) * s->Bmp->Height) >> 16;
        int64_t x
            = (static_cast<int64_t>(s->ScaleX * static_cast<double>(s->OffX)) >> 16) + static_cast<int64_t>(s->X + px);
        int64_t y
            = (static_cast<int64_t>(s->ScaleY * static_cast<double>(s->OffY)) >> 16) + static_cast<int64_t>(s->Y + py);
        if (s->Flags & SF_CENTRE) {
            x -= static_cast<int64_t>(s->ScaleX * static_cast<double>(s->W)) >> 17;
            y -= static_cast<int64_t>(s->ScaleY * static_cast<double>(s->H)) >> 17;
        }
        if (w > 0 && h > 0 && x < COMP_SCREEN_W && y < COMP_SCREEN_H && x + w > 0 && y + h > 0) {
            const Box box{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
            const int depth = std::clamp(worldinternal::SaturateInt(s->Z + pz + 1000.0), -32768, 32767);
            item = new Shown{
                s, box, parent, TextOf(s), (s->Flags & SF_CLICKABLE) != 0, depth, box, moving, box, {}, false};
            out.push_back(item);
        }
    }
    if (s->Members && !s->Members->IsEmpty()) {
        const Shown* under = item ? item : parent;
        List walk(s->Members);
        while (walk.Current) {
            Collect(AsSprite(walk.Current), px + s->X, py + s->Y, pz + s->Z, under, now, moving, out);
            walk.Advance(1);
        }
    }
}

bool Within(const Shown* inner, const Shown* outer)
{
    for (const Shown* p = inner->parent; p; p = p->parent)
        if (p == outer) return true;
    return false;
}

bool Kin(const Shown* a, const Shown* b)
{
    return a == b || Within(a, b) || Within(b, a);
}

// The same text drawn again a pixel or two aside: its shadow.
bool Shadow(const Shown& a, const Shown& b)
{
    return a.text == b.text && std::abs(a.box.x - b.box.x) <= 2 && std::abs(a.box.y - b.box.y) <= 2;
}

std::string Named(const char* what, const Shown& o)
{
    char at[96];
    std::snprintf(at, sizeof at, "%s at %d,%d", what, o.box.x, o.box.y);
    if (!o.text.empty()) return std::string(at) + " \"" + o.text.substr(0, 40) + "\"";
    return at;
}

void Tell(const Shown& t, const std::string& with)
{
    ReportTextOverlap(t.text.c_str(), t.box.x, t.box.y, t.box.w, t.box.h, with.c_str());
}

using ById = std::unordered_map<uintptr_t, const Shown*>;

uintptr_t IdOf(const Shown& s)
{
    return reinterpret_cast<uintptr_t>(s.s);
}

// Whether s has a pixel at x, y that nothing at rest stacks in front of
// (its own members and the sprites it belongs to aside; except, a pop-up
// over the screen it opens on hides that screen's texts and buttons,
// which then are no one's neighbours).
bool ShowsAt(const Shown& s, int x, int y, const ById& byId, const Shown* besides = nullptr)
{
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
    if (std::find(ids, ids + n, IdOf(s)) == ids + n) return false;
    for (int i = 0; i < n; ++i) {
        const auto o = byId.find(ids[i]);
        if (o == byId.end() || o->second == besides || Kin(&s, o->second)) continue;
        if (o->second->depth > s.depth) return false;
    }
    return true;
}

const std::vector<bool>& LetterMask(const Shown& t);

// Whether s shows anywhere inside r (looked at every other pixel). A text
// shows where its letters do: its picture's faint antialiased rim (a
// sliver of a title's box left out beside a pop-up) is no text to read.
bool ShowsIn(const Shown& s, const Box& r, const ById& byId, const Shown* besides = nullptr)
{
    const int x0 = std::max(0, r.x), x1 = std::min<int>(COMP_SCREEN_W, r.x + r.w);
    const int y0 = std::max(0, r.y), y1 = std::min<int>(COMP_SCREEN_H, r.y + r.h);
    if (!s.text.empty() && !LetterMask(s).empty()) {
        const std::vector<bool>& mask = LetterMask(s);
        for (int y = std::max(y0, s.box.y); y < std::min(y1, s.box.y + s.box.h); ++y)
            for (int x = std::max(x0, s.box.x); x < std::min(x1, s.box.x + s.box.w); ++x)
                if (mask[static_cast<size_t>(y - s.box.y) * s.box.w + (x - s.box.x)] && ShowsAt(s, x, y, byId, besides))
                    return true;
        return false;
    }
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2)
            if (ShowsAt(s, x, y, byId, besides)) return true;
    return false;
}

Box Common(const Box& a, const Box& b)
{
    const int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    const int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    return Box{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A sprite at rest stacked in front of some of t's letters while others
// show: a text wholly hidden lies under a pop-up, by design.
const Shown* CoveredBy(const Shown& t, const std::vector<Shown*>& items, const ById& byId)
{
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    if (!ShowsIn(t, t.ink, byId)) return nullptr;
    for (const Shown* o : items) {
        if (o->depth <= t.depth || !o->ink.Meets(t.ink) || Kin(&t, o) || Shadow(t, *o)) continue;
        const Box c = Common(t.ink, o->ink);
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) {
                const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
                if (std::find(ids, ids + n, IdOf(t)) != ids + n && std::find(ids, ids + n, IdOf(*o)) != ids + n
                    && ShowsAt(*o, x, y, byId))
                    return o;
            }
    }
    return nullptr;
}

// A picture behind t whose extent holds t's letters but whose pixels lie
// under only some of them: a frame's line (or a panel's rim) running
// through the text, which the clear inside shows either side of. A few
// letter pixels each way count, so a text merely touching a line's
// antialiased edge is not taken for one.
constexpr int kCrossingPixels = 3;

bool CrossesEdgeOf(const Shown& t, const Shown& o, const ById& byId)
{
    if (o.depth >= t.depth || !t.ink.Inside(o.ink)) return false;
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    int on = 0, off = 0;
    for (int y = t.ink.y; y < t.ink.y + t.ink.h; ++y)
        for (int x = t.ink.x; x < t.ink.x + t.ink.w; ++x) {
            const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
            if (std::find(ids, ids + n, IdOf(t)) == ids + n) continue;
            // Where something else covers the picture, the letter lies on
            // that, not on the picture's edge.
            if (std::find(ids, ids + n, IdOf(o)) == ids + n)
                ++off;
            else if (ShowsAt(o, x, y, byId, &t))
                ++on;
            if (on >= kCrossingPixels && off >= kCrossingPixels) return true;
        }
    return false;
}

// Letters of two texts closer than this stand edge to edge.
constexpr int kTextGap = 2;

Box Grown(const Box& a, int by)
{
    return Box{a.x - by, a.y - by, a.w + 2 * by, a.h + 2 * by};
}

// Letters of two texts with fewer than kTextGap clear pixels between them,
// side by side or one line above the other, touch: a reader takes them for
// one word or one line.
bool Crowds(const Box& a, const Box& b)
{
    return Grown(a, kTextGap).Meets(b);
}

// A caption keeps this many clear pixels inside its control's face on
// every side: letters on the rim read as part of the frame.
constexpr int kCaptionMargin = 3;

// Whether t's letters, inside face, come closer than the margin to its edge.
bool FillsFace(const Shown& t, const Shown& face)
{
    const Box& a = t.letters;
    const Box& f = face.ink;
    return a.x - f.x < kCaptionMargin || a.y - f.y < kCaptionMargin || f.x + f.w - (a.x + a.w) < kCaptionMargin
        || f.y + f.h - (a.y + a.h) < kCaptionMargin;
}

// Whether a caption's letters run past the edge of the face it belongs to
// (a caption wider or taller than its own button): the face check passes
// over the caption's own control and the margin check over letters not
// wholly inside it, so this one weighs them.
bool PastItsFace(const Shown& t, const Shown& face)
{
    return Within(&t, &face) && t.letters.Meets(face.ink) && !t.letters.Inside(face.ink);
}

// A text whose letters come closer than this to the screen's edge runs to
// the edge of the glass, where the bezel hides it.
constexpr int kScreenMargin = 2;

bool AtScreenEdge(const Box& ink)
{
    return ink.x < kScreenMargin || ink.y < kScreenMargin || ink.x + ink.w > COMP_SCREEN_W - kScreenMargin
        || ink.y + ink.h > COMP_SCREEN_H - kScreenMargin;
}

// A text's letters against the ground right round them: WCAG's relative
// luminance of its letters as the screen shows them and of the pixels just
// outside them, and their contrast ratio. Below kLeastTextContrast a
// player has to peer to read it.
constexpr int kFewestSamples = 8;
// How far round a letter its ground is read, in pixels.
constexpr int kGroundReach = 2;
// A letter pixel is one the text's picture covers at least half; the
// fainter antialiased rim between letter and ground is neither.
constexpr int kLetterCover = 128;

std::vector<uint8_t> CoverOf(const Shown& s, const Box& r);

// A text's letter pixels (those its picture covers at least half) over its
// box; empty when its picture has none.
const std::vector<bool>& LetterMask(const Shown& t)
{
    if (t.masked) return t.letterMask;
    t.masked = true;
    const std::vector<uint8_t> cover = CoverOf(t, t.box);
    std::vector<bool> mask(cover.size());
    bool any = false;
    for (size_t i = 0; i < cover.size(); ++i) any |= mask[i] = cover[i] >= kLetterCover;
    if (any) t.letterMask.swap(mask);
    return t.letterMask;
}

double Luminance(int c)
{
    return RelativeLuminance(getr16(c), getg16(c), getb16(c));
}

// How much of each pixel of s's picture is drawn (0 none .. 255 solid), as
// it lies on the screen over r (the picture stretched to s's box).
std::vector<uint8_t> CoverOf(const Shown& s, const Box& r)
{
    std::vector<uint8_t> cover(static_cast<size_t>(r.w) * r.h, 0);
    const Bitmap* b = s.s->Bmp;
    if (!b || !b->CData || b->Width < 1 || b->Height < 1 || s.box.w < 1 || s.box.h < 1) return cover;
    std::vector<uint32_t> rgba(static_cast<size_t>(b->Width) * b->Height, 0);
    DrawCompBitmap32(rgba.data(), b->CData, 0, 0, b->Width, b->Height);
    for (int y = 0; y < r.h; ++y) {
        const int dy = r.y + y - s.box.y;
        if (dy < 0 || dy >= s.box.h) continue;
        const int by = static_cast<int>(static_cast<int64_t>(dy) * b->Height / s.box.h);
        for (int x = 0; x < r.w; ++x) {
            const int dx = r.x + x - s.box.x;
            if (dx < 0 || dx >= s.box.w) continue;
            const int bx = static_cast<int>(static_cast<int64_t>(dx) * b->Width / s.box.w);
            cover[static_cast<size_t>(y) * r.w + x] = rgba[static_cast<size_t>(by) * b->Width + bx] >> 24;
        }
    }
    return cover;
}

// The contrast of t's letters with the ground they stand on, read from the
// frame just drawn: the letters are the pixels t's own picture covers
// (where t shows), the ground the pixels within kGroundReach of them that
// it leaves clear, so a colour elsewhere in its box (a flag's band beside
// the letters) does not count. Each side is the median of its pixels'
// luminance: a gradient's shades, a stray pixel and the antialiased rim
// (left out of both) do not move it. A text's shadows (the same text a
// pixel or two aside) are no ground, and no help either: letters of nearly
// the ground's colour are hard to read however dark the shadow beside
// them. 0 when too little shows to tell: fewer than kFewestSamples letter
// pixels, or, of a text partly hidden, less than a letter's worth (half the
// square of the height of its tallest line: rows of letters between blank
// rows, so that one line of several under a panel leaves the others
// weighed). A sliver of a ticker at its window's edge is mostly the
// antialiased side of one stroke, as pale as its ground wherever the text
// is read whole.
double ContrastOf(const Shown& t, const std::vector<const Shown*>& shadows, BITMAP* frame, const ById& byId)
{
    const Box r = Grown(t.box, kGroundReach);
    const std::vector<uint8_t> cover = CoverOf(t, r);
    auto at = [&](int x, int y) {
        return x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h
            ? 0
            : cover[static_cast<size_t>(y - r.y) * r.w + (x - r.x)];
    };
    size_t allLetters = 0;
    int line = 0;
    for (int y = 0, run = 0; y < r.h; ++y) {
        bool any = false;
        for (int x = 0; x < r.w; ++x)
            if (cover[static_cast<size_t>(y) * r.w + x] >= kLetterCover) {
                ++allLetters;
                any = true;
            }
        run = any ? run + 1 : 0;
        line = std::max(line, run);
    }
    const int w = std::min(frame->w, int(COMP_SCREEN_W)), h = std::min(frame->h, int(COMP_SCREEN_H));
    std::vector<double> letters, ground;
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    for (int y = std::max(0, r.y); y < std::min(h, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(w, r.x + r.w); ++x) {
            const int c = at(x, y);
            if (c >= kLetterCover) {
                if (ShowsAt(t, x, y, byId)) letters.push_back(Luminance(getpixel(frame, x, y)));
                continue;
            }
            if (c > 0) continue;
            bool near = false;
            for (int dy = -kGroundReach; dy <= kGroundReach && !near; ++dy)
                for (int dx = -kGroundReach; dx <= kGroundReach && !near; ++dx)
                    near = at(x + dx, y + dy) >= kLetterCover;
            if (!near) continue;
            const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
            bool hidden = false, shadow = false;
            for (int i = 0; i < n; ++i) {
                const auto o = byId.find(ids[i]);
                if (o == byId.end() || o->second == &t) continue;
                if (std::find(shadows.begin(), shadows.end(), o->second) != shadows.end())
                    shadow = true;
                else if (o->second->depth > t.depth && !Kin(&t, o->second))
                    hidden = true;
            }
            if (!hidden && !shadow) ground.push_back(Luminance(getpixel(frame, x, y)));
        }
    if (letters.size() < kFewestSamples || ground.size() < kFewestSamples) return 0;
    const size_t height = static_cast<size_t>(line);
    if (letters.size() < allLetters && letters.size() < height * height / 2) return 0;
    return ContrastRatio(MedianLuminance(letters), MedianLuminance(ground));
}

// Texts painted into a picture, where its art says so (PaintedTexts.h): each
// is looked at as a text of the picture's own, in its box scaled as the
// picture is shown, for a picture or text in front covering part of it (an
// arrow over a logo's title). Such a text has no sprite of its own: it
// counts as the picture itself.
Box PaintedBox(const Shown& picture, const PaintedText& t)
{
    const int64_t sx = picture.s->ScaleX, sy = picture.s->ScaleY;
    const int x0 = picture.box.x + static_cast<int>((sx * t.x) >> 16);
    const int y0 = picture.box.y + static_cast<int>((sy * t.y) >> 16);
    const int x1 = picture.box.x + static_cast<int>((sx * (t.x + t.w) + 0xFFFF) >> 16);
    const int y1 = picture.box.y + static_cast<int>((sy * (t.y + t.h) + 0xFFFF) >> 16);
    return Box{x0, y0, x1 - x0, y1 - y0};
}

void CheckPaintedTexts(const std::vector<Shown*>& items, const ById& byId)
{
    std::vector<PaintedText> texts;
    std::string name;
    for (const Shown* picture : items) {
        if (!picture->text.empty() || !picture->s->Bmp || !PaintedTextsOf(picture->s->Bmp, texts, name)) continue;
        if (!ShowsIn(*picture, picture->ink, byId)) continue;
        std::vector<Shown> lines;
        for (const PaintedText& p : texts) {
            Shown t = *picture;
            t.text = p.text;
            t.box = t.ink = t.letters = PaintedBox(*picture, p);
            lines.push_back(t);
            if (const Shown* over = CoveredBy(t, items, byId))
                Tell(t,
                    Named(over->text.empty() ? "a picture over it" : "a text over it", *over) + ", painted into "
                        + name);
            // A text laid over the picture (the price under a logo's title)
            // keeps clear of the painted letters as any two texts do.
            for (const Shown* o : items)
                if (!o->text.empty() && o != picture && Crowds(t.letters, o->letters) && ShowsIn(*o, o->ink, byId))
                    Tell(t, Named("a text", *o) + ", painted into " + name);
        }
        // The lines of one title, painted with their outlines, keep apart:
        // where their boxes meet, one line's letters run into the other's.
        for (size_t a = 0; a < lines.size(); ++a)
            for (size_t b = a + 1; b < lines.size(); ++b)
                if (lines[a].ink.Meets(lines[b].ink))
                    Tell(lines[a], Named("a painted line", lines[b]) + ", painted into " + name);
    }
}

// A caption painted into a picture with its ink named (a button's "1
// PLAYER"), weighed as a text of its own is: its letters are the pixels of
// the picture's box this near the ink in every channel (the antialiased rim,
// half face, mostly is not), read from the frame just drawn where the
// picture shows. Its ground is the face two pixels out from them: the row
// right round the letters is the painted rim, which no sprite of its own
// tells apart as a text's picture does, and a shadow the art laid under the
// letters is neither ground nor help. A face lit by a copy of the picture
// (the copy carries the caption with its ink lit alike, WorldBitmaps.cpp) is
// weighed the same way. 0 when too little shows to tell.
constexpr int kInkNear = 40;

double PaintedContrastOf(const Shown& picture, const PaintedText& p, BITMAP* frame, const ById& byId)
{
    const Bitmap* b = picture.s->Bmp;
    if (!b || !b->CData || b->Width < 1 || b->Height < 1 || picture.box.w < 1 || picture.box.h < 1) return 0;
    std::vector<uint32_t> rgba(static_cast<size_t>(b->Width) * b->Height, 0);
    DrawCompBitmap32(rgba.data(), b->CData, 0, 0, b->Width, b->Height);
    auto channel = [&](int x, int y, int c) { return reinterpret_cast<const uint8_t*>(&rgba[y * b->Width + x])[c]; };
    const int inkRgb[3] = {(p.ink >> 16) & 0xFF, (p.ink >> 8) & 0xFF, p.ink & 0xFF};
    // The box, the ground round it and the shadow's reach, in the picture.
    const int reach = kGroundReach + p.shadow;
    const int x0 = std::max(0, p.x - reach), y0 = std::max(0, p.y - reach);
    const int x1 = std::min(b->Width, p.x + p.w + reach), y1 = std::min(b->Height, p.y + p.h + reach);
    if (x1 <= x0 || y1 <= y0) return 0;
    const int rw = x1 - x0, rh = y1 - y0;
    std::vector<uint8_t> letter(static_cast<size_t>(rw) * rh, 0);
    for (int y = std::max(y0, p.y); y < std::min(y1, p.y + p.h); ++y)
        for (int x = std::max(x0, p.x); x < std::min(x1, p.x + p.w); ++x) {
            bool near = channel(x, y, 3) >= kLetterCover;
            for (int c = 0; c < 3 && near; ++c) near = std::abs(channel(x, y, c) - inkRgb[c]) <= kInkNear;
            letter[static_cast<size_t>(y - y0) * rw + (x - x0)] = near;
        }
    auto isLetter = [&](int x, int y) {
        return x >= x0 && y >= y0 && x < x1 && y < y1 && letter[static_cast<size_t>(y - y0) * rw + (x - x0)];
    };
    // Whether a letter lies within d of x, y (at offset o down and right).
    auto within = [&](int x, int y, int d, int o) {
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx)
                if (isLetter(x - o + dx, y - o + dy)) return true;
        return false;
    };
    const int64_t sx = picture.s->ScaleX, sy = picture.s->ScaleY;
    const int fw = std::min(frame->w, int(COMP_SCREEN_W)), fh = std::min(frame->h, int(COMP_SCREEN_H));
    std::vector<double> letters, ground;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int at = picture.box.x + static_cast<int>((sx * x) >> 16);
            const int row = picture.box.y + static_cast<int>((sy * y) >> 16);
            if (at < 0 || row < 0 || at >= fw || row >= fh) continue;
            if (isLetter(x, y)) {
                if (ShowsAt(picture, at, row, byId)) letters.push_back(Luminance(getpixel(frame, at, row)));
                continue;
            }
            if (channel(x, y, 3) == 0 || within(x, y, 1, 0) || !within(x, y, kGroundReach, 0)) continue;
            if (p.shadow > 0 && within(x, y, 1, p.shadow)) continue;
            if (ShowsAt(picture, at, row, byId)) ground.push_back(Luminance(getpixel(frame, at, row)));
        }
    if (letters.size() < kFewestSamples || ground.size() < kFewestSamples) return 0;
    return ContrastRatio(MedianLuminance(letters), MedianLuminance(ground));
}

// The pictures whose painted captions were said to be weighed (and the
// captions said to be faint) since the screen was last looked at whole: a
// face lit every few seconds is said once a look, not every time.
std::set<std::string>& WeighedSinceLook()
{
    static std::set<std::string> weighed;
    return weighed;
}

// Every caption with its ink named that the picture carries, weighed where
// it shows.
void CheckPaintedContrast(const Shown& picture, BITMAP* frame, const ById& byId)
{
    std::vector<PaintedText> texts;
    std::string name;
    if (!picture.s->Bmp || !PaintedTextsOf(picture.s->Bmp, texts, name)) return;
    bool weighed = false;
    for (const PaintedText& p : texts) {
        if (p.ink < 0) continue;
        const Box box = PaintedBox(picture, p);
        if (!ShowsIn(picture, box, byId)) continue;
        const double ratio = PaintedContrastOf(picture, p, frame, byId);
        // Said again each look, not once a screen: a face lit every few
        // seconds is met again after a walk has moved past what came before.
        if (ratio > 0 && ratio < kLeastTextContrast && WeighedSinceLook().insert(name + "\n" + p.text).second)
            ReportTextContrast(p.text.c_str(), box.x, box.y, box.w, box.h, ratio, name.c_str());
        weighed = weighed || ratio > 0;
    }
    if (weighed && WeighedSinceLook().insert(name).second) ReportPaintedWeighed(name.c_str());
}

// Whether o, in front, hides some of the letters of text m.
bool Hides(const Shown& o, const Shown& m, const ById& byId)
{
    if (o.depth <= m.depth || !o.ink.Meets(m.letters)) return false;
    const Box c = Common(o.ink, m.letters);
    const std::vector<uint8_t> cover = CoverOf(m, c);
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x) {
            if (cover[static_cast<size_t>(y - c.y) * c.w + (x - c.x)] < kLetterCover) continue;
            const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
            if (std::find(ids, ids + n, IdOf(o)) != ids + n && ShowsAt(o, x, y, byId)) return true;
        }
    return false;
}

// Round the letters of text t: the pixels its picture covers at least
// half (the box of a text picture is the whole line's, blank sides and all).
Box LettersOf(const Shown& t)
{
    const std::vector<uint8_t> cover = CoverOf(t, t.box);
    int x0 = t.box.w, y0 = t.box.h, x1 = -1, y1 = -1;
    for (int y = 0; y < t.box.h; ++y)
        for (int x = 0; x < t.box.w; ++x)
            if (cover[static_cast<size_t>(y) * t.box.w + x] >= kLetterCover) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0) return t.ink;
    return Box{t.box.x + x0, t.box.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// What names a control in a report line: its class and its caption.
std::string ControlName(const Shown& c, const std::vector<Shown*>& items)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(typeid(*c.s).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : typeid(*c.s).name();
    std::free(plain);
    for (const Shown* m : items)
        if (!m->text.empty() && (m == &c || Within(m, &c))) {
            name += " \"" + m->text.substr(0, 40) + "\"";
            break;
        }
    return name;
}

// A control partly under another control or a panel. A panel laid over a
// control's edge (the main menu's side buttons slide out from under the
// centre panel) is the layout's own doing when it hides nothing of the
// control's caption and lays nothing of its own on the control; a control
// under another control, a caption cut by a panel or a panel's text
// inside a control is a fault. A control wholly hidden lies under a pop-up,
// and so does one of which little shows (a window's rim and corners left
// beside a pop-up opened over it): nothing there is a place to touch.
constexpr int kLittleShownPart = 20; // less than this part of it shows

// Whether less than 1/kLittleShownPart of c shows (looked at every other pixel).
bool LittleShows(const Shown& c, const ById& byId)
{
    const int x0 = std::max(0, c.ink.x), x1 = std::min<int>(COMP_SCREEN_W, c.ink.x + c.ink.w);
    const int y0 = std::max(0, c.ink.y), y1 = std::min<int>(COMP_SCREEN_H, c.ink.y + c.ink.h);
    long shown = 0, all = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            uintptr_t ids[EXACT_CLICK_MAX + 1];
            const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
            if (std::find(ids, ids + n, IdOf(c)) == ids + n) continue;
            ++all;
            shown += ShowsAt(c, x, y, byId);
        }
    return shown * kLittleShownPart < all;
}

void CheckCoveredControls(const std::vector<Shown*>& items, const std::vector<const Shown*>& faces, const ById& byId)
{
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    for (const Shown* c : faces) {
        if (!c->touchable || !ShowsIn(*c, c->ink, byId)) continue;
        for (const Shown* o : items) {
            // What lies wholly on the control is laid on it as on its
            // ground (the price list's rows on its touch-absorbing window).
            if (o->depth <= c->depth || !o->text.empty() || !o->ink.Meets(c->ink) || Kin(c, o) || o->ink.Inside(c->ink))
                continue;
            const Box common = Common(c->ink, o->ink);
            bool hides = false;
            for (int y = common.y; y < common.y + common.h && !hides; y += 2)
                for (int x = common.x; x < common.x + common.w && !hides; x += 2) {
                    const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
                    hides = std::find(ids, ids + n, IdOf(*c)) != ids + n && std::find(ids, ids + n, IdOf(*o)) != ids + n
                        && ShowsAt(*o, x, y, byId);
                }
            if (!hides) continue;
            std::string why;
            if (o->touchable) why = "under another control";
            for (const Shown* m : items) {
                if (!why.empty() || m->text.empty()) continue;
                if ((m == c || Within(m, c)) && Hides(*o, *m, byId))
                    why = "its caption under a panel";
                else if (Within(m, o) && m->letters.Meets(c->ink) && ShowsIn(*m, Common(m->letters, c->ink), byId))
                    why = "a panel's text \"" + m->text.substr(0, 40) + "\" on it";
            }
            if (why.empty() || LittleShows(*c, byId)) continue;
            char line[512];
            std::snprintf(line, sizeof line, "%s box %dx%d at %d,%d %s at %d,%d (%s)", ControlName(*c, items).c_str(),
                c->box.w, c->box.h, c->box.x, c->box.y, why.c_str(), o->box.x, o->box.y,
                ControlName(*o, items).c_str());
            ReportControlCovered(line);
        }
    }
}

void CheckContrast(const std::vector<Shown*>& all, const ById& byId, const std::vector<bool>* inPlace);

// items: the sprites at rest, looked at; all: every sprite on show. One
// still on its way is no one's neighbour, but hides what lies behind it: a
// pop-up just opened covers the screen under it before it comes to rest.
void Check(const std::vector<Shown*>& items, const std::vector<Shown*>& all)
{
    ById byId;
    for (Shown* i : all) {
        CompositorInkOf(IdOf(*i), &i->ink.x, &i->ink.y, &i->ink.w, &i->ink.h);
        byId[IdOf(*i)] = i;
    }
    for (Shown* i : items)
        if (!i->text.empty()) i->letters = LettersOf(*i);
    // A picture that carries a caption is a control's face too.
    std::vector<const Shown*> faces;
    for (const Shown* i : items)
        if (i->text.empty() && (i->touchable || std::any_of(items.begin(), items.end(), [&](const Shown* m) {
                return m->parent == i && !m->text.empty();
            })))
            faces.push_back(i);
    for (size_t a = 0; a < items.size(); ++a) {
        const Shown& t = *items[a];
        if (t.text.empty()) continue;
        for (const Shown* o : faces) {
            // A face the letters run onto from outside it, showing there.
            if (Kin(&t, o) || !t.ink.Meets(o->ink) || t.ink.Inside(o->ink)) continue;
            if (ShowsIn(*o, Common(Grown(t.ink, 1), o->ink), byId, &t) && ShowsIn(t, t.ink, byId))
                Tell(t, Named("a control", *o));
        }
        for (const Shown* o : items) {
            // A caption inside its own control, its letters on the rim. The
            // operator toolkit lays a button's caption as a sprite of its
            // own in its face's very box, in front of it and no member of
            // it, and the face takes its touch through click events rather
            // than the touchable mark: that face is the caption's control too.
            const bool own = (o->touchable && Kin(&t, o))
                || (t.box.x == o->box.x && t.box.y == o->box.y && t.box.w == o->box.w && t.box.h == o->box.h
                    && t.depth > o->depth);
            if (!o->text.empty() || !own || &t == o || !t.letters.Inside(o->ink) || !FillsFace(t, *o)) continue;
            if (ShowsIn(t, t.ink, byId)) Tell(t, Named("no margin inside its control", *o));
        }
        for (const Shown* o : faces)
            if (PastItsFace(t, *o) && ShowsIn(t, t.ink, byId)) {
                Tell(t, Named("letters past its control's edge", *o));
                break;
            }
        for (size_t b = a + 1; b < items.size(); ++b) {
            const Shown& o = *items[b];
            // A text laid on another as its member (a second line under a
            // title) is still a neighbour: only a shadow reads with it.
            if (o.text.empty() || Shadow(t, o)) continue;
            if (!Crowds(t.letters, o.letters)) continue;
            if (ShowsIn(t, t.ink, byId, &o) && ShowsIn(o, o.ink, byId, &t)) Tell(t, Named("a text", o));
        }
        if (AtScreenEdge(t.letters) && ShowsIn(t, t.ink, byId)) Tell(t, "the screen's edge");
        if (const Shown* over = CoveredBy(t, items, byId))
            Tell(t, Named(over->text.empty() ? "a picture over it" : "a text over it", *over));
        for (const Shown* o : items)
            if (o->text.empty() && !Kin(&t, o) && !o->touchable && CrossesEdgeOf(t, *o, byId)
                && ShowsIn(t, t.ink, byId)) {
                Tell(t, Named("a frame line", *o));
                break;
            }
    }
    CheckPaintedTexts(items, byId);
    CheckCoveredControls(items, faces, byId);
    for (const Shown* t : items)
        if (!t->text.empty() && ShowsIn(*t, t->ink, byId))
            CheckPhraseKeyShown(t->text.c_str(), t->box.x, t->box.y, t->box.w, t->box.h);
    WeighedSinceLook().clear();
    CheckContrast(all, byId, nullptr);
}

// Every text on show weighed against the ground the frame just drawn gives
// it; with inPlace given, only the texts that stood where they stand in the
// frame before (a caption on a blinking face, not one sliding past).
void CheckContrast(const std::vector<Shown*>& all, const ById& byId, const std::vector<bool>* inPlace)
{
    // The frame just drawn, when it is a whole screen to read back.
    BITMAP* frame = KGlob.World && KGlob.World->DrawTarget ? KGlob.World->DrawTarget : VideoClass::ScreenBitmap();
    if (!frame || bitmap_color_depth(frame) != 16 || frame->w < COMP_SCREEN_W || frame->h < COMP_SCREEN_H) return;
    for (size_t i = 0; i < all.size(); ++i) {
        const Shown* t = all[i];
        if ((inPlace && !(*inPlace)[i]) || !ShowsIn(*t, t->ink, byId)) continue;
        if (t->text.empty()) {
            CheckPaintedContrast(*t, frame, byId);
            continue;
        }
        // A shadow is read with its text, the one in front (drawn last
        // where they stand as deep).
        std::vector<const Shown*> shadows;
        bool behind = false;
        for (size_t j = 0; j < all.size(); ++j) {
            const Shown* o = all[j];
            if (j == i || !Shadow(*t, *o)) continue;
            shadows.push_back(o);
            behind = behind || o->depth > t->depth || (o->depth == t->depth && j > i);
        }
        if (behind) continue;
        const double ratio = ContrastOf(*t, shadows, frame, byId);
        if (ratio > 0 && ratio < kLeastTextContrast)
            ReportTextContrast(t->text.c_str(), t->box.x, t->box.y, t->box.w, t->box.h, ratio);
    }
}

// The texts and named pictures at rest that wait for an instant to hide or
// change (a flash), said once a look: they were weighed while they stood.
void TellWeighedForAMoment(const std::vector<Shown*>& resting, uint32_t now)
{
    for (const Shown* i : resting) {
        bool waits = false;
        for (const Shown* p = i; p && !waits; p = p->parent) waits = p->s->LastEventTime() > now;
        if (!waits) continue;
        if (!i->text.empty())
            ReportWeighedForAMoment(i->text.c_str(), false);
        else if (i->s->Bmp && i->s->Bmp->Name && i->s->Bmp->Name[0])
            ReportWeighedForAMoment(i->s->Bmp->Name, true);
    }
}

// How long a sprite keeps its place and picture before it counts as at
// rest, and through how many frames drawn: on a busy host one frame can
// outlast the time, and a screen caught between two steps of its building
// (a frame drawn while a page is filled) is no state a player looks at.
constexpr uint32_t kStillMs = 250;
constexpr int kStillFrames = 3;

struct Seen {
    Box box;
    const Bitmap* bmp;
    uint32_t since;
    int frames;
};

} // namespace

void worldinternal::CheckTextOverlaps(ListObj* screenList, uint32_t now)
{
    // The walk costs every frame some work that timed runs with the report
    // on must not pay: only a run that asks for it (the census) gets it.
    // Asked again each frame (a look through the environment, nothing
    // beside the walk), so a test that sets it late is heard.
    if (!ProgramReportOn() || !std::getenv("KORBA_TEXT_OVERLAPS")) return;
    // Each sprite's place and picture as last seen, and since when; the
    // sprites at rest are looked at together whenever they are not the ones
    // looked at last.
    static std::unordered_map<const Sprite*, Seen> seen;
    static std::string checked;
    std::vector<Shown*> items;
    for (void* p : ChainObjects(screenList)) Collect(static_cast<Sprite*>(p), 0, 0, 0, nullptr, now, false, items);
    std::unordered_map<const Sprite*, Seen> next;
    std::vector<Shown*> resting;
    std::string sig;
    // What each sprite in place shows: a face that blinks or lights up
    // changes it without moving, and its caption is weighed again on it.
    static std::string lastFaces;
    std::string faces;
    std::vector<bool> inPlace;
    std::vector<const Shown*> relit; // in place, showing another picture than the frame before
    for (Shown* i : items) {
        Seen was{i->box, i->s->Bmp, now, 1};
        const auto old = seen.find(i->s);
        const bool placed = old != seen.end() && std::memcmp(&old->second.box, &was.box, sizeof(Box)) == 0;
        inPlace.push_back(placed);
        if (placed && old->second.bmp != was.bmp) relit.push_back(i);
        if (placed) {
            char one[64];
            std::snprintf(one, sizeof one, "%p %p;", static_cast<void*>(i->s), static_cast<const void*>(was.bmp));
            faces += one;
        }
        if (placed && old->second.bmp == was.bmp) {
            was.since = old->second.since;
            was.frames = old->second.frames + 1;
        }
        next[i->s] = was;
        if (i->moving || now - was.since < kStillMs || was.frames < kStillFrames) continue;
        resting.push_back(i);
        char one[96];
        std::snprintf(one, sizeof one, "%p %d %d %d %d %p;", static_cast<void*>(i->s), i->box.x, i->box.y, i->box.w,
            i->box.h, static_cast<const void*>(was.bmp));
        sig += one;
    }
    seen.swap(next);
    // A screen with nothing on show (a page whose texts are all still
    // blank) stands still as well once it has stayed so as long: it is
    // looked at too, and found to hold no text.
    static bool empty = false;
    static uint32_t emptySince = 0;
    if (!items.empty())
        empty = false;
    else if (!empty) {
        empty = true;
        emptySince = now;
    }
    if (empty) sig = "empty;";
    // What is at rest, looked at once in each state; what still moves (a
    // ticker, a countdown) is left out.
    if ((!resting.empty() || (empty && now - emptySince >= kStillMs)) && sig != checked) {
        checked = sig;
        lastFaces = faces;
        Check(resting, items);
        TellWeighedForAMoment(resting, now);
        size_t texts = 0;
        for (const Shown* i : resting)
            if (!i->text.empty()) {
                ++texts;
                ReportTextShown(i->text.c_str(), i->box.x, i->box.y, i->box.w, i->box.h);
            }
        ProgramReport("text checked %zu texts", texts);
    } else if (!resting.empty() && faces != lastFaces) {
        lastFaces = faces;
        ById byId;
        for (Shown* i : items) {
            CompositorInkOf(IdOf(*i), &i->ink.x, &i->ink.y, &i->ink.w, &i->ink.h);
            byId[IdOf(*i)] = i;
        }
        // Only the captions of a face lit, pressed or blinking (or a text
        // drawn anew in place) are weighed again.
        for (size_t n = 0; n < items.size(); ++n)
            inPlace[n] = inPlace[n]
                && std::any_of(relit.begin(), relit.end(), [&](const Shown* f) { return Kin(items[n], f); });
        CheckContrast(items, byId, &inPlace);
    }
    for (Shown* i : items) delete i;
}
