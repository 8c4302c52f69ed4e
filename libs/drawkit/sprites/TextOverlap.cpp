// Texts spoiled by their neighbours, found from the sprites on the screen
// while the program report is on: a text that runs over a control's face
// (a touchable picture it does not lie wholly inside), a text that meets or
// stands edge to edge beside another text, and a text with some of its
// letters under a picture or another text. A screen is looked at once it
// has stood still a moment, so pop-ups sliding in and pages crossing each
// other on their way are not taken for faults; sprites with timed events
// still to run (tickers, moves) are left out for the same reason.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Bitmap.h"
#include "Compositor.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "SpriteText.h"
#include "TextFit.h"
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
    int depth;          // as the compositor stacks it, higher in front
    Box ink;            // round the pixels it shows
    const Sprite* root; // the outermost sprite it is a member of; null at the top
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

// Every sprite drawn on the screen and at rest, with its place there; the
// members of a moving sprite move with it and are left out too.
void Collect(Sprite* s, double px, double py, double pz, const Shown* parent, const Sprite* root, uint32_t now,
    std::vector<Shown*>& out)
{
    if ((s->Flags & SF_DISABLED) || s->LastEventTime() > now) return;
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
            item = new Shown{s, box, parent, TextOf(s), (s->Flags & SF_CLICKABLE) != 0, depth, box, root};
            out.push_back(item);
        }
    }
    if (s->Members && !s->Members->IsEmpty()) {
        const Shown* under = item ? item : parent;
        List walk(s->Members);
        while (walk.Current) {
            Collect(AsSprite(walk.Current), px + s->X, py + s->Y, pz + s->Z, under, root ? root : s, now, out);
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

// Only pieces of one group (the members of one outermost sprite: a page,
// a pop-up, a panel; or the sprites that stand alone) are weighed against
// each other: a pop-up lies over the screen it opens on, its texts over
// that screen's buttons, by design.
bool Together(const Shown* a, const Shown* b)
{
    return a->root == b->root;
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

// A sprite stacked in front of t with pixels where t has letters.
const Shown* CoveredBy(const Shown& t, const std::vector<Shown*>& items)
{
    const uintptr_t own = reinterpret_cast<uintptr_t>(t.s);
    uintptr_t ids[EXACT_CLICK_MAX + 1];
    for (const Shown* o : items) {
        if (o->depth <= t.depth || !o->ink.Meets(t.ink) || Kin(&t, o) || !Together(&t, o) || Shadow(t, *o)) continue;
        const uintptr_t other = reinterpret_cast<uintptr_t>(o->s);
        const int x0 = std::max(t.ink.x, o->ink.x), x1 = std::min(t.ink.x + t.ink.w, o->ink.x + o->ink.w);
        const int y0 = std::max(t.ink.y, o->ink.y), y1 = std::min(t.ink.y + t.ink.h, o->ink.y + o->ink.h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int n = ExactClick(x, y, ids, EXACT_CLICK_MAX);
                if (std::find(ids, ids + n, own) != ids + n && std::find(ids, ids + n, other) != ids + n) return o;
            }
    }
    return nullptr;
}

// Letters of two texts closer than this stand edge to edge.
constexpr int kTextGap = 2;

bool Crowds(const Box& a, const Box& b)
{
    const Box grown{a.x - kTextGap, a.y, a.w + 2 * kTextGap, a.h};
    return grown.Meets(b) || a.Meets(b);
}

void Check(const std::vector<Shown*>& items)
{
    for (Shown* i : items)
        CompositorInkOf(reinterpret_cast<uintptr_t>(i->s), &i->ink.x, &i->ink.y, &i->ink.w, &i->ink.h);
    for (size_t a = 0; a < items.size(); ++a) {
        const Shown& t = *items[a];
        if (t.text.empty()) continue;
        for (size_t b = 0; b < items.size(); ++b) {
            const Shown& o = *items[b];
            if (Kin(&t, &o) || !Together(&t, &o) || Shadow(t, o)) continue;
            if (o.text.empty()) {
                // A face the letters run onto from outside it.
                if (o.touchable && t.ink.Meets(o.ink) && !t.ink.Inside(o.ink)) Tell(t, Named("a control", o));
            } else if (b > a && (t.box.Meets(o.box) || t.box.Abuts(o.box)) && Crowds(t.ink, o.ink)) {
                Tell(t, Named("a text", o));
            }
        }
        if (const Shown* over = CoveredBy(t, items))
            Tell(t, Named(over->text.empty() ? "a picture over it" : "a text over it", *over));
    }
}

// How long a sprite keeps its place and picture before it counts as at rest.
constexpr uint32_t kStillMs = 250;

struct Seen {
    Box box;
    const Bitmap* bmp;
    uint32_t since;
};

} // namespace

void worldinternal::CheckTextOverlaps(ListObj* screenList, uint32_t now)
{
    if (!ProgramReportOn()) return;
    // Each sprite's place and picture as last seen, and since when; the
    // sprites at rest are looked at together whenever they are not the ones
    // looked at last.
    static std::unordered_map<const Sprite*, Seen> seen;
    static std::string checked;
    std::vector<Shown*> items;
    for (void* p : ChainObjects(screenList)) Collect(static_cast<Sprite*>(p), 0, 0, 0, nullptr, nullptr, now, items);
    std::unordered_map<const Sprite*, Seen> next;
    std::vector<Shown*> resting;
    std::string sig;
    for (Shown* i : items) {
        Seen was{i->box, i->s->Bmp, now};
        const auto old = seen.find(i->s);
        if (old != seen.end() && old->second.bmp == was.bmp
            && std::memcmp(&old->second.box, &was.box, sizeof(Box)) == 0)
            was.since = old->second.since;
        next[i->s] = was;
        if (now - was.since < kStillMs) continue;
        resting.push_back(i);
        char one[96];
        std::snprintf(one, sizeof one, "%p %d %d %d %d %p;", static_cast<void*>(i->s), i->box.x, i->box.y, i->box.w,
            i->box.h, static_cast<const void*>(was.bmp));
        sig += one;
    }
    seen.swap(next);
    // What is at rest, looked at once in each state; what still moves (a
    // ticker, a countdown) is left out.
    if (!resting.empty() && sig != checked) {
        checked = sig;
        Check(resting);
        size_t texts = 0;
        for (const Shown* i : resting) texts += !i->text.empty();
        ProgramReport("text checked %zu texts", texts);
    }
    for (Shown* i : items) delete i;
}
