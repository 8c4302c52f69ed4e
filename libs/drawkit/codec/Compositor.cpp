// The span compositor. Each image is kept as spans (one per visible run per
// screen line) in per-line lists sorted by start column; a frame repaints
// only the lines marked in VLinesUsed and, on them, only spans that are new,
// removed or uncovered. Translucent spans are composited in a one-line
// buffer that starts from the background, so their result never depends on
// what the screen held before.
#include "Compositor.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "CDataWords.h"

uint8_t* DGMem = nullptr;
uint32_t DGSize = 0;
uint16_t* DGBackVB = nullptr;
int DGBackPitch = COMP_SCREEN_W;
void (*CDebugPointer)() = nullptr;
uint32_t CDebugVal = 0;
void (*AllegAsmSetLine)() = nullptr;
uint16_t* AllegAsmPointer = nullptr;
int AllegAsmLine = 0;
uint8_t VLinesUsed[484];

namespace {

enum SpanState : uint8_t {
    FREE = 0,
    OPAQUE_NEW = 2,
    ALPHA_NEW = 5,
    DRAWN_STEP = 20,   // + 20: drawn and unchanged
    REMOVED_STEP = 10, // drawn - 10: removed, background to restore
};

struct SLine {
    SLine* next;
    const uint8_t* source; // first pixel of the visible part of the run
    SLine* prevOfImage;
    uintptr_t id;
    int32_t xscale; // 16.16, at most 1:1
    int32_t depth;  // live spans -32768..32767; removed ones below all of those
    uint16_t start; // first covered column
    uint16_t end;   // column just past the last covered one
    uint16_t count; // source pixels readable from `source`
    uint16_t line;
    uint32_t serial; // makes handles of freed and reused records stale
    uint8_t fade;
    uint8_t state;
    uint8_t pixelBytes; // 2 for a Solid run, 4 for an Alpha run
    // While a part of the span waits on the translucency stack: the column
    // after that part. The span is not chosen again before it; past it (where
    // a higher span cut the part short) it may be stacked once more.
    uint16_t stackedUntil;
};

struct Deferred {
    SLine* span;
    int start;
    int end;
};

// Removed spans sink below every live depth so that the background they
// restore never covers a live span, however low that span's depth.
constexpr int32_t kRemovedDrop = 65536;

SLine* g_heads[COMP_SCREEN_H + 1];
SLine* g_free = nullptr;
uint8_t* g_poolFirst = nullptr;
uint8_t* g_poolNext = nullptr;
uint8_t* g_poolLast = nullptr; // last address where a whole record still fits
int g_inUse = 0;
uint32_t g_serial = 0;
int g_capacity = 0;
bool g_poolWarned = false;

uint32_t* g_alphaTable = nullptr; // [2][33][256]: low byte, high byte
uint8_t FastAlphaCheck[256];      // 0 copy, 1 blend, 2 nothing
uint16_t HLineBuf[COMP_SCREEN_W];
Deferred DSStack[COMP_DSSTACK];
uint16_t g_scratchLine[COMP_SCREEN_W];

uint16_t* g_frame = nullptr;
int g_framePitch = COMP_SCREEN_W;

void FrameSetLine()
{
    AllegAsmPointer = g_frame ? g_frame + size_t(AllegAsmLine) * size_t(g_framePitch) : nullptr;
}

enum : uint8_t { FAC_COPY = 0, FAC_BLEND = 1, FAC_NONE = 2 };

void FillTables()
{
    for (int t = 0; t <= 32; t++)
        for (int b = 0; b < 256; b++) {
            g_alphaTable[t * 256 + b] = Spread(uint16_t(b)) * uint32_t(t);
            g_alphaTable[33 * 256 + t * 256 + b] = Spread(uint16_t(b << 8)) * uint32_t(t);
        }
    for (int v = 0; v < 256; v++) FastAlphaCheck[v] = v <= 1 ? FAC_COPY : v <= 29 ? FAC_BLEND : FAC_NONE;
}

// spread(pixel) x t through two look-ups.
inline uint32_t Weighted(uint16_t p, int t)
{
    return g_alphaTable[t * 256 + (p & 0xFF)] + g_alphaTable[33 * 256 + t * 256 + (p >> 8)];
}

inline uint16_t TableBlend(uint16_t s, uint16_t d, int v)
{
    return Narrow32(Weighted(s, 32 - v) + Weighted(d, v));
}

SLine* NewSpan()
{
    SLine* s = nullptr;
    if (g_free) {
        s = g_free;
        g_free = s->next;
    } else if (g_poolNext && g_poolNext <= g_poolLast) {
        s = reinterpret_cast<SLine*>(g_poolNext);
        g_poolNext += sizeof(SLine);
    }
    if (s) {
        g_inUse++;
        if (++g_serial == 0) g_serial = 1;
        s->serial = g_serial;
    }
    return s;
}

// A handle is the record's pool index + 1 in the low half and its serial in
// the high half, so a handle kept past the image's removal (or past a
// ClearSpriteScreen) can never name the spans of a newer image.
SpanHandle HandleOf(const SLine* s)
{
    if (!s) return 0;
    uint64_t index = uint64_t(reinterpret_cast<const uint8_t*>(s) - g_poolFirst) / sizeof(SLine);
    return SpanHandle((uint64_t(s->serial) << 32) | (index + 1));
}

SLine* FromHandle(SpanHandle h)
{
    uint64_t index = (uint64_t(h) & 0xFFFFFFFFu) - 1;
    if (!g_poolFirst || index >= uint64_t(g_poolNext - g_poolFirst) / sizeof(SLine)) return nullptr;
    SLine* s = reinterpret_cast<SLine*>(g_poolFirst + index * sizeof(SLine));
    if (s->state == FREE || s->serial != uint32_t(uint64_t(h) >> 32)) return nullptr;
    return s;
}

void FreeSpan(SLine* s)
{
    s->state = FREE;
    s->source = nullptr;
    s->next = g_free;
    g_free = s;
    g_inUse--;
}

void LinkSorted(SLine* s)
{
    // After the last span starting below the new one: a newer span comes first
    // among equal starts.
    SLine** link = &g_heads[s->line];
    while (*link && (*link)->start < s->start) link = &(*link)->next;
    s->next = *link;
    *link = s;
}

void Unlink(SLine* s)
{
    for (SLine** link = &g_heads[s->line]; *link; link = &(*link)->next)
        if (*link == s) {
            *link = s->next;
            return;
        }
}

bool IsRemoved(const SLine* s)
{
    return s->state == OPAQUE_NEW + REMOVED_STEP || s->state == ALPHA_NEW + REMOVED_STEP;
}

bool IsDrawn(const SLine* s)
{
    return s->state == OPAQUE_NEW + DRAWN_STEP || s->state == ALPHA_NEW + DRAWN_STEP;
}

bool IsNew(const SLine* s)
{
    return s->state == OPAQUE_NEW || s->state == ALPHA_NEW;
}

// Whether the span needs what lies beneath it.
bool IsTranslucent(const SLine* s, bool insideBuffer)
{
    uint8_t st = s->state;
    if (insideBuffer && IsDrawn(s)) st = uint8_t(st - DRAWN_STEP);
    return st == ALPHA_NEW || (st == OPAQUE_NEW && s->fade > 0);
}

bool Overlap(const SLine* a, const SLine* b)
{
    return a->start < b->end && b->start < a->end;
}

// Draws columns from..to-1 of the span into `out`. A scaled span picks the
// source pixel that a 16.16 accumulator reaches, by the rule of the codec's
// shrinking drawer (restarted at each span).
void DrawSpanPart(const SLine* s, int from, int to, uint16_t* out, const uint16_t* back)
{
    uint8_t st = s->state;
    if (st >= DRAWN_STEP) st = uint8_t(st - DRAWN_STEP);
    if (st == OPAQUE_NEW + REMOVED_STEP || st == ALPHA_NEW + REMOVED_STEP) {
        if (back)
            memcpy(out + from, back + from, size_t(to - from) * 2);
        else
            memset(out + from, 0, size_t(to - from) * 2);
        return;
    }
    int f = s->fade;
    if (st == OPAQUE_NEW && f > 29) return;
    const int64_t skipped = from - s->start;
    int64_t idx = (skipped * 65536) / s->xscale;
    const int pb = s->pixelBytes;
    const uint8_t* src = s->source;
    if (st == OPAQUE_NEW && f == 0 && s->xscale == 65536) {
        int n = int(std::min<int64_t>(to - from, s->count - idx));
        if (n > 0) memcpy(out + from, src + idx * 2, size_t(n) * 2);
        return;
    }
    int64_t acc = 0;
    for (int c = from; c < to; c++) {
        if (s->xscale != 65536) {
            acc += s->xscale;
            while (acc < 65536) {
                idx++;
                acc += s->xscale;
            }
            acc -= 65536;
        }
        if (idx >= s->count) return;
        const uint8_t* q = src + idx * pb;
        uint16_t px = GetWord(q);
        if (st == OPAQUE_NEW) {
            out[c] = f == 0 ? px : TableBlend(px, out[c], f);
        } else {
            int v = std::min(255, q[2] + f);
            switch (FastAlphaCheck[v]) {
            case FAC_COPY:
                out[c] = px;
                break;
            case FAC_BLEND:
                out[c] = TableBlend(px, out[c], v);
                break;
            default:
                break;
            }
        }
        idx++;
    }
}

void ComposeLine(int line, uint16_t* out, const uint16_t* back)
{
    SLine* head = g_heads[line];

    // A new span beneath a drawn translucent one shows through it, so the
    // translucent span has to be composited again.
    for (SLine* n = head; n; n = n->next)
        if (IsNew(n))
            for (SLine* t = head; t; t = t->next)
                if (IsDrawn(t) && t->depth > n->depth && Overlap(n, t) && IsTranslucent(t, true))
                    t->state = uint8_t(t->state - DRAWN_STEP);
    // Whatever a removed span covered must be painted again.
    for (SLine* r = head; r; r = r->next)
        if (IsRemoved(r))
            for (SLine* s = head; s; s = s->next)
                if (IsDrawn(s) && Overlap(r, s)) s->state = uint8_t(s->state - DRAWN_STEP);

    // Only columns of new, removed or uncovered spans can change; outside
    // them every span is drawn and unchanged. Each column's result depends
    // only on the spans covering it, so the scan may start at the first of
    // those columns and stop after the last.
    int dirtyFrom = INT_MAX, dirtyTo = 0;
    for (SLine* s = head; s; s = s->next)
        if (IsNew(s) || IsRemoved(s)) {
            dirtyFrom = std::min(dirtyFrom, int(s->start));
            dirtyTo = std::max(dirtyTo, int(s->end));
        }

    bool bufOpen = false;
    int bufStart = 0, bufEnd = 0, stacked = 0;
    auto closeBuffer = [&]() {
        for (int i = stacked - 1; i >= 0; i--) {
            SLine* s = DSStack[i].span;
            s->stackedUntil = 0;
            DrawSpanPart(s, DSStack[i].start, DSStack[i].end, HLineBuf, back);
        }
        memcpy(out + bufStart, HLineBuf + bufStart, size_t(bufEnd - bufStart) * 2);
        bufOpen = false;
        stacked = 0;
    };

    int x = dirtyFrom;
    while (head && dirtyFrom < dirtyTo) {
        if (!bufOpen && x >= dirtyTo) break;
        if (bufOpen && x >= bufEnd) {
            x = bufEnd;
            closeBuffer();
            continue;
        }
        SLine* best = nullptr;
        int32_t bestDepth = INT32_MIN;
        int nextStart = INT_MAX;
        for (SLine* s = head; s; s = s->next) {
            if (s->start > x) {
                nextStart = s->start;
                break;
            }
            if (s->stackedUntil > x || s->end <= x) continue;
            if (!best || s->depth > bestDepth) {
                best = s;
                bestDepth = s->depth;
            }
        }
        if (!best) {
            // An open buffer is closed first: a span stacked in it may reach past
            // its end and still have columns to draw.
            if (bufOpen)
                x = std::min(nextStart, bufEnd);
            else if (nextStart == INT_MAX)
                break;
            else
                x = nextStart;
            continue;
        }
        int e = best->end;
        if (bufOpen) e = std::min(e, bufEnd);
        for (SLine* t = head; t && t->start < e; t = t->next)
            if (t->start > x && t->depth > best->depth) {
                e = t->start;
                break;
            }
        if (IsTranslucent(best, bufOpen)) {
            if (stacked < COMP_DSSTACK) {
                best->stackedUntil = uint16_t(e);
                DSStack[stacked++] = {best, x, e};
                if (!bufOpen) {
                    bufOpen = true;
                    bufStart = x;
                    bufEnd = e;
                    if (back)
                        memcpy(HLineBuf + x, back + x, size_t(e - x) * 2);
                    else
                        memset(HLineBuf + x, 0, size_t(e - x) * 2);
                }
                continue;
            }
            // A full stack: the span is blended onto what is there already.
        }
        if (bufOpen || !IsDrawn(best)) DrawSpanPart(best, x, e, bufOpen ? HLineBuf : out, back);
        x = e;
    }

    for (SLine** link = &g_heads[line]; *link;) {
        SLine* s = *link;
        if (IsRemoved(s)) {
            *link = s->next;
            FreeSpan(s);
            continue;
        }
        if (IsNew(s)) s->state = uint8_t(s->state + DRAWN_STEP);
        link = &s->next;
    }
}

void ReportPoolExhausted()
{
    CDebugVal = COMP_POOL_EXHAUSTED;
    if (!g_poolWarned) {
        fprintf(stderr, "Span compositor: span pool exhausted (%d spans); image left incomplete\n", g_capacity);
        g_poolWarned = true;
    }
    if (CDebugPointer) CDebugPointer();
}

} // namespace

void CompositorSetBackground(uint16_t* pixels, int pitchPixels)
{
    DGBackVB = pixels;
    DGBackPitch = pitchPixels > 0 ? pitchPixels : COMP_SCREEN_W;
}

void CompositorSetFrame(uint16_t* pixels, int pitchPixels)
{
    g_frame = pixels;
    g_framePitch = pitchPixels > 0 ? pitchPixels : COMP_SCREEN_W;
    AllegAsmSetLine = FrameSetLine;
}

void DGAInitGraph()
{
    memset(VLinesUsed, 0, sizeof VLinesUsed);
    std::fill(std::begin(g_heads), std::end(g_heads), nullptr);
    g_free = nullptr;
    g_inUse = 0;
    g_capacity = 0;
    g_poolWarned = false;
    g_poolFirst = g_poolNext = g_poolLast = nullptr;
    g_alphaTable = nullptr;
    CDebugVal = 0;
    SpriteClip(0, COMP_SCREEN_W - 1, 0, COMP_SCREEN_H - 1);
    if (!DGMem) return;
    uintptr_t base = (uintptr_t(DGMem) + alignof(SLine) - 1) & ~uintptr_t(alignof(SLine) - 1);
    size_t lead = base - uintptr_t(DGMem);
    if (DGSize < lead + COMP_ALPHA_TABLE_BYTES) return;
    g_alphaTable = reinterpret_cast<uint32_t*>(base);
    // The tables live in the caller's memory, which may have been reused or
    // cleared since the last call; rebuilding them is cheap.
    FillTables();
    size_t room = DGSize - lead - COMP_ALPHA_TABLE_BYTES;
    g_capacity = int(room / sizeof(SLine));
    g_poolFirst = g_poolNext = reinterpret_cast<uint8_t*>(base) + COMP_ALPHA_TABLE_BYTES;
    g_poolLast = g_capacity ? g_poolFirst + size_t(g_capacity - 1) * sizeof(SLine) : nullptr;
    if (!g_capacity) g_poolFirst = g_poolNext = nullptr;
}

void ClearSpriteScreen()
{
    memset(VLinesUsed, 0, sizeof VLinesUsed);
    for (SLine*& h : g_heads) {
        while (h) {
            SLine* s = h;
            h = s->next;
            FreeSpan(s);
        }
    }
}

SpanHandle DrawCompBitmapToVBZ(
    uintptr_t id, const uint8_t* cdata, int x, int y, int w, int h, int xs, int ys, int, int, int fade, int depth, int)
{
    if (!cdata || !g_alphaTable) return 0;
    int f = std::clamp(fade >> 3, 0, 31);
    if (xs <= 204 || ys <= 273) return 0;
    int fw = std::clamp(w, 0, int(COMP_SCREEN_W));
    int fh = std::clamp(h, 0, int(COMP_SCREEN_H));
    int32_t d = std::clamp(depth, -32768, 32767);
    // Enlarging draws at 1:1, so a span never covers more columns than it
    // has source pixels.
    int32_t xe = std::min(xs, 65536);
    int64_t xmin = std::max(SpriteClipXMin, 0);
    int64_t xmax = std::min(SpriteClipXMax, fw - 1);

    const uint8_t* p = cdata;
    int64_t blank = GetWord(p);
    p += 2;
    int64_t top = int64_t(y) + ((blank * ys) >> 16);
    if (top >= fh) return 0;
    int64_t last = std::min<int64_t>(fh, int64_t(SpriteClipYMax) + 1) - 1;
    if (top > last) return 0;
    int64_t row = top;
    if (top < SpriteClipYMin) {
        int64_t skip = ((SpriteClipYMin - top) * 65536) / ys;
        for (int64_t i = 0; i < skip; i++)
            if (!SkipLine(p)) return 0;
        row = SpriteClipYMin;
    }

    SLine* lastMade = nullptr;
    int64_t lineAcc = 0;
    while (row <= last) {
        bool onScreen = row >= 0;
        if (onScreen) VLinesUsed[row] = 1;
        int64_t c = x;
        int64_t r = 0;
        bool lineDone = false;
        while (!lineDone) {
            uint16_t word = GetWord(p);
            p += 2;
            int n = word & 0x3FF;
            int type = word >> 10;
            if (type == CDATA_TYPE_SOLID || type == CDATA_TYPE_ALPHA) {
                int pb = type == CDATA_TYPE_SOLID ? 2 : 4;
                int64_t start = c;
                int64_t end = c + ((int64_t(n) * xe) >> 16);
                int64_t srcSkip = 0;
                if (start < xmin) {
                    srcSkip = ((xmin - start) * 65536) / xe;
                    start = xmin;
                }
                end = std::min(end, xmax + 1);
                if (onScreen && end > start && srcSkip < n) {
                    SLine* s = NewSpan();
                    if (!s) {
                        ReportPoolExhausted();
                        return HandleOf(lastMade);
                    }
                    s->source = p + srcSkip * pb;
                    s->count = uint16_t(n - srcSkip);
                    s->pixelBytes = uint8_t(pb);
                    s->start = uint16_t(start);
                    s->end = uint16_t(end);
                    s->xscale = xe;
                    s->id = id;
                    s->depth = d;
                    s->line = uint16_t(row);
                    s->fade = uint8_t(f);
                    s->stackedUntil = 0;
                    s->state = type == CDATA_TYPE_SOLID ? OPAQUE_NEW : ALPHA_NEW;
                    s->prevOfImage = lastMade;
                    LinkSorted(s);
                    lastMade = s;
                }
                p += n * pb;
            } else if (type == CDATA_TYPE_EOL) {
                lineDone = true;
                continue;
            } else if (type != CDATA_TYPE_TRANS) {
                return HandleOf(lastMade);
            }
            int64_t sum = int64_t(n) * xs + r;
            c += sum >> 16;
            r = sum & 0xFFFF;
        }
        row++;
        lineAcc += ys;
        while (lineAcc < 65536) {
            if (!SkipLine(p)) return HandleOf(lastMade);
            lineAcc += ys;
        }
        lineAcc -= 65536;
    }
    return HandleOf(lastMade);
}

void RemoveCompBitmapFromVBZ(SpanHandle handle)
{
    if (!handle) return;
    SLine* s = FromHandle(handle);
    if (!s) return; // already gone: removed earlier or cleared with the screen
    for (int guard = 0; s && s->state != FREE && guard < g_capacity; guard++) {
        SLine* prev = s->prevOfImage;
        if (IsDrawn(s)) {
            s->state = uint8_t(s->state - REMOVED_STEP);
            s->depth -= kRemovedDrop;
            VLinesUsed[s->line] = 1;
        } else if (IsNew(s)) {
            // Never drawn: nothing to restore, and leaving it would draw an image
            // its owner has already taken away.
            Unlink(s);
            FreeSpan(s);
        }
        s = prev;
    }
}

void DrawSpriteScreen()
{
    for (int line = 0; line < COMP_SCREEN_H; line++) {
        if (!VLinesUsed[line]) continue;
        AllegAsmLine = line;
        AllegAsmPointer = nullptr;
        if (AllegAsmSetLine) AllegAsmSetLine();
        uint16_t* out = AllegAsmPointer ? AllegAsmPointer : g_scratchLine;
        const uint16_t* back = DGBackVB ? DGBackVB + size_t(line) * size_t(DGBackPitch) : nullptr;
        ComposeLine(line, out, back);
    }
    memset(VLinesUsed, 0, sizeof VLinesUsed);
}

int ExactClick(int x, int y, uintptr_t* out, int max)
{
    if (!out) return 0;
    int found = 0;
    if (y >= 0 && y < COMP_SCREEN_H) {
        for (SLine* s = g_heads[y]; s && s->start <= x; s = s->next) {
            if (found >= max) break;
            // A removed span is no longer on screen, whatever its id.
            if (s->end >= x && s->id && !IsRemoved(s)) out[found++] = s->id;
        }
    }
    if (max >= 0) out[found] = 0;
    return found;
}

bool CompositorInkOf(uintptr_t id, int* x, int* y, int* w, int* h)
{
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int line = 0; line < COMP_SCREEN_H; line++)
        for (const SLine* s = g_heads[line]; s; s = s->next)
            if (s->id == id && !IsRemoved(s) && s->end > s->start) {
                left = std::min<int>(left, s->start);
                right = std::max<int>(right, s->end);
                top = std::min(top, line);
                bottom = std::max(bottom, line + 1);
            }
    if (left == INT_MAX) return false;
    *x = left;
    *y = top;
    *w = right - left;
    *h = bottom - top;
    return true;
}

bool CompositorReadsFrom(const uint8_t* first, size_t bytes)
{
    if (!first || bytes == 0) return false;
    const uintptr_t lo = reinterpret_cast<uintptr_t>(first);
    const uintptr_t hi = lo + bytes;
    for (int line = 0; line < COMP_SCREEN_H; line++)
        for (SLine* s = g_heads[line]; s; s = s->next) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(s->source);
            if (at >= lo && at < hi) return true;
        }
    return false;
}

int CompositorSpansInUse()
{
    return g_inUse;
}

int CompositorPoolCapacity()
{
    return g_capacity;
}
