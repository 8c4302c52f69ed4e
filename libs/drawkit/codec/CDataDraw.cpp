// The CData drawers. Transparent runs cost one header word; only visible
// pixels are touched. Every write is checked against the buffer and the clip
// rectangle, so even a stream that is wider or taller than the image never
// writes outside the destination.
#include <algorithm>
#include <cstring>

#include "CData.h"
#include "CDataWords.h"

// The clip edges are inclusive, so the defaults cover 640 by 480 pixels. They are shared state: a
// new clip stays in force for later DrawCompBitmapToVB calls until it is set again, while the two
// DrawCompBitmap functions ignore it.
int SpriteClipXMin = 0;
int SpriteClipXMax = 639;
int SpriteClipYMin = 0;
int SpriteClipYMax = 479;

// Stores the edges as given. They may be negative or lie past the buffer, because each draw cuts
// them down to its own buffer.
void SpriteClip(int xmin, int xmax, int ymin, int ymax)
{
    SpriteClipXMin = xmin;
    SpriteClipXMax = xmax;
    SpriteClipYMin = ymin;
    SpriteClipYMax = ymax;
}

void SpriteClipSOBJ(int xmin, int xmax, int ymin, int ymax)
{
    SpriteClip(xmin, xmax, ymin, ymax);
}

namespace {

// A level byte from outside may exceed 31; the weights must stay within 0..32.
inline int Level(uint8_t t)
{
    return t > 31 ? 31 : t;
}

// The settings of one DrawCompBitmapToVB call, fixed while Line walks the stream. The scale xs is
// 16.16 fixed point, so 65536 means one column per source pixel. The fade f runs from 0, no fade,
// to 31, and dir is 1 or -1 for a mirrored draw.
struct VBDraw {
    uint16_t* dst;
    int dw;
    int xmin, xmax; // inclusive, inside the buffer
    int64_t xs;
    int mode;
    int f;
    int64_t startCol;
    int dir;

    bool Inside(int64_t c) const { return c >= xmin && c <= xmax; }

    // Darkening ignores the source colour and quarters what is already there. The shift moves low
    // bits of one colour field into the next, and the mask 0x39E7 removes them: 0xFFFF becomes
    // 0x39E7. The caller must have checked the column.
    void Solid(uint16_t* row, int64_t c, uint16_t s) const
    {
        uint16_t& d = row[c];
        if (mode & CDATA_DARKEN)
            d = uint16_t((d >> 2) & 0x39E7);
        else if (f == 0)
            d = s;
        else
            d = Blend32(s, d, f);
    }

    // Paints black (faded) over the columns a Trans run skips in opaque mode.
    void OpaqueGap(uint16_t* row, int64_t col, int64_t adv) const
    {
        // A mirrored run grows to the left, so col is its right end: col 10 with adv 3 covers
        // columns 8 to 10.
        int64_t a = dir > 0 ? col : col - adv + 1;
        int64_t b = dir > 0 ? col + adv - 1 : col;
        a = std::max<int64_t>(a, xmin);
        b = std::min<int64_t>(b, xmax);
        for (int64_t c = a; c <= b; c++) row[c] = f == 0 ? 0 : Blend32(0, row[c], f);
    }

    // Draws one source line on `row` (null: walk only). False at End or at a
    // word of an unknown type.
    bool Line(const uint8_t*& p, uint16_t* row) const
    {
        // The column is 64 bits wide and may run far outside the clip; only the writes are
        // limited. The fraction in acc carries from run to run, so rounding does not add up along
        // a line.
        int64_t col = startCol;
        int64_t acc = 0;
        for (;;) {
            uint16_t w = GetWord(p);
            p += 2;
            // A header word holds the run length in its low 10 bits, at most 1023, and the type in
            // the 6 bits above.
            int n = w & 0x3FF;
            switch (w >> 10) {
            case CDATA_TYPE_TRANS: {
                // At half scale, xs 32768, a run of 3 gives a sum of 98304: one column is skipped
                // and 32768 stays in acc, so the next source pixel completes a column.
                int64_t sum = n * xs + acc;
                int64_t adv = sum >> 16;
                acc = sum & 0xFFFF;
                // The gap must be painted before col moves, since OpaqueGap counts from the run's
                // first column. Darkening turns the painting off.
                if (row && adv > 0 && (mode & (CDATA_OPAQUE | CDATA_DARKEN)) == CDATA_OPAQUE) OpaqueGap(row, col, adv);
                col += dir * adv;
                break;
            }
            case CDATA_TYPE_SOLID:
                if (xs == 65536 && dir > 0) {
                    // 1:1 keeps the accumulator at 0: each pixel lands on its own
                    // column, so the visible part is one clipped range.
                    if (row) {
                        // With col -2, n 5 and xmin 0 the visible range is 0 to 2, and reading
                        // starts at the third pixel of the run. A run wholly outside gives a above
                        // b, and nothing is written. The plain copy is allowed only where Solid
                        // would store the source unchanged.
                        int64_t a = std::max<int64_t>(col, xmin), b = std::min<int64_t>(col + n - 1, xmax);
                        if (a <= b && !(mode & CDATA_DARKEN) && f == 0)
                            memcpy(row + a, p + 2 * (a - col), size_t(b - a + 1) * 2);
                        else
                            for (int64_t c = a; c <= b; c++) Solid(row, c, GetWord(p + 2 * (c - col)));
                    }
                    // The stream pointer passes the whole run even if it was clipped or row is
                    // null; otherwise the next header would be read from pixel data.
                    col += n;
                    p += 2 * n;
                    break;
                }
                // A column is written when the accumulator reaches 65536. Starting from 0 at half
                // scale, that keeps the second, fourth and sixth pixel and drops the others.
                for (int i = 0; i < n; i++) {
                    acc += xs;
                    if (acc > 65535) {
                        if (row && Inside(col)) Solid(row, col, GetWord(p + 2 * i));
                        acc -= 65536;
                        col += dir;
                    }
                }
                p += 2 * n;
                break;
            case CDATA_TYPE_ALPHA:
                if (xs == 65536 && dir > 0) {
                    if (row) {
                        // An Alpha pixel takes 4 bytes, with the colour word first and the level
                        // in the third byte. The fade is added to that level and stops at 31:
                        // level 20 with fade 15 gives 31. Opaque and darken modes do not change
                        // these pixels.
                        int64_t a = std::max<int64_t>(col, xmin), b = std::min<int64_t>(col + n - 1, xmax);
                        for (int64_t c = a; c <= b; c++) {
                            const uint8_t* q = p + 4 * (c - col);
                            int t = Level(q[2]);
                            if (f > 0) t = std::min(31, t + f);
                            row[c] = Blend32(GetWord(q), row[c], t);
                        }
                    }
                    col += n;
                    p += 4 * n;
                    break;
                }
                for (int i = 0; i < n; i++) {
                    acc += xs;
                    if (acc > 65535) {
                        if (row && Inside(col)) {
                            int t = Level(p[4 * i + 2]);
                            if (f > 0) t = std::min(31, t + f);
                            row[col] = Blend32(GetWord(p + 4 * i), row[col], t);
                        }
                        acc -= 65536;
                        col += dir;
                    }
                }
                p += 4 * n;
                break;
            // p now stands on the first header of the next line, which is where the caller's next
            // Line or SkipLine must start.
            case CDATA_TYPE_EOL:
                return true;
            default:
                return false;
            }
        }
    }
};

} // namespace

// Unpacks the image into a buffer of w by h 16-bit pixels, without scale, clip rectangle or
// blending. Alpha pixels are stored at full colour and their level is ignored. The unnamed
// parameters have no effect.
void DrawCompBitmap(uint16_t* dst, const uint8_t* cdata, int, int, int w, int h, int, int, int)
{
    if (!dst || !cdata || w < 1 || h < 1) return;
    // The whole buffer is cleared first because Trans runs and leading blank lines only move the
    // position; their pixels stay 0.
    memset(dst, 0, size_t(w) * size_t(h) * 2);
    const uint8_t* p = cdata;
    int64_t row = GetWord(p);
    p += 2;
    int64_t col = 0;
    // The first word of the stream gives the blank lines on top, so a count of h or more draws
    // nothing. The loop also ends once h lines are done, before End is read.
    while (row < h) {
        uint16_t word = GetWord(p);
        p += 2;
        int n = word & 0x3FF;
        uint16_t* line = dst + row * w;
        switch (word >> 10) {
        case CDATA_TYPE_TRANS:
            col += n;
            break;
        case CDATA_TYPE_SOLID:
            for (int i = 0; i < n; i++, col++)
                if (col < w) line[col] = GetWord(p + 2 * i);
            p += 2 * n;
            break;
        case CDATA_TYPE_ALPHA:
            for (int i = 0; i < n; i++, col++)
                if (col < w) line[col] = GetWord(p + 4 * i);
            p += 4 * n;
            break;
        case CDATA_TYPE_EOL:
            row++;
            col = 0;
            break;
        default:
            return;
        }
    }
}

// Works like DrawCompBitmap but writes 4 bytes a pixel with an alpha value. Skipped pixels keep
// alpha 0 from the clearing, and Solid pixels get 255.
void DrawCompBitmap32(uint32_t* dst, const uint8_t* cdata, int, int, int w, int h, int, int, int)
{
    if (!dst || !cdata || w < 1 || h < 1) return;
    memset(dst, 0, size_t(w) * size_t(h) * 4);
    const uint8_t* p = cdata;
    int64_t row = GetWord(p);
    p += 2;
    int64_t col = 0;
    auto put = [&](uint16_t px, uint8_t a) {
        if (col >= w) return;
        // Byte order in memory is fixed (R, G, B, A), whatever the host order.
        uint8_t* q = reinterpret_cast<uint8_t*>(dst + row * w + col);
        // The fields are shifted up without filling the low bits, so full white comes out as 248,
        // 252, 248.
        q[0] = uint8_t((px >> 11) << 3);
        q[1] = uint8_t(((px >> 5) & 0x3F) << 2);
        q[2] = uint8_t((px & 0x1F) << 3);
        q[3] = a;
    };
    while (row < h) {
        uint16_t word = GetWord(p);
        p += 2;
        int n = word & 0x3FF;
        switch (word >> 10) {
        case CDATA_TYPE_TRANS:
            col += n;
            break;
        case CDATA_TYPE_SOLID:
            for (int i = 0; i < n; i++, col++) put(GetWord(p + 2 * i), 255);
            p += 2 * n;
            break;
        case CDATA_TYPE_ALPHA:
            // Level 0 gives alpha 255 and level 31 gives 7. Without the limit in Level, a level of
            // 32 would make -1 and wrap round to 255.
            for (int i = 0; i < n; i++, col++) put(GetWord(p + 4 * i), uint8_t(255 - 8 * Level(p[4 * i + 2])));
            p += 4 * n;
            break;
        case CDATA_TYPE_EOL:
            row++;
            col = 0;
            break;
        default:
            return;
        }
    }
}

// Draws the image at x, y with separate 16.16 scales for width and height. It finds the first
// visible row, skips the source lines above it, then lets VBDraw::Line draw one row at a time
// while p moves through the stream. An End word at any point finishes the draw.
void DrawCompBitmapToVB(
    uint16_t* dst, const uint8_t* cdata, int x, int y, int dw, int dh, int xs, int ys, int mode, int srcw, int fade)
{
    if (!dst || !cdata || dw < 1 || dh < 1) return;
    // A fade of 0 to 255 becomes 0 to 31, so 128 gives 16, and values below 8 count as no fade.
    int f = std::clamp(fade >> 3, 0, 31);
    // Very small scales draw nothing. The test also keeps ys above zero, which the division and
    // the line-skipping loop below rely on.
    if (xs <= 102 || ys <= 136) return;
    // The buffer narrows this draw only: the clip is shared with the
    // compositor, which still works on the whole screen afterwards.
    VBDraw d;
    d.dst = dst;
    d.dw = dw;
    // Both edges end up inside the buffer, so a column that passes Inside is a valid index into
    // the row.
    d.xmin = std::max(SpriteClipXMin, 0);
    d.xmax = std::min(SpriteClipXMax, dw - 1);
    d.xs = xs;
    d.mode = mode;
    d.f = f;
    // The mirrored walk starts at the right edge. With x 100, srcw 64 and xs 32768 it starts at
    // column 131 and runs down to 100.
    if (mode & CDATA_MIRROR) {
        // A mirrored image covers the same columns as an unmirrored one.
        d.startCol = int64_t(x) + (int64_t(xs) * srcw) / 65536 - 1;
        d.dir = -1;
    } else {
        d.startCol = x;
        d.dir = 1;
    }

    const uint8_t* p = cdata;
    int64_t blank = GetWord(p);
    p += 2;
    // The blank lines shrink with the image: 10 of them at half height move the top down by 5
    // rows.
    int64_t top = int64_t(y) + ((blank * ys) >> 16);
    if (top >= dh) return;
    int64_t last = std::min<int64_t>(dh, int64_t(SpriteClipYMax) + 1) - 1;
    if (top > last) return;
    int64_t row = top;
    if (top < SpriteClipYMin) {
        // Turns rows above the clip into source lines: 4 hidden rows at ys 32768 are 8 lines. They
        // must be walked one by one, because a line's length is known only from its headers.
        int64_t skip = ((SpriteClipYMin - top) * 65536) / ys;
        for (int64_t i = 0; i < skip; i++)
            if (!SkipLine(p)) return;
        row = SpriteClipYMin;
    }
    int64_t lineAcc = 0;
    while (row <= last) {
        // Rows above the buffer (a negative clip edge) are walked, not drawn.
        uint16_t* line = row >= 0 ? dst + row * dw : nullptr;
        if (!d.Line(p, line)) return;
        row++;
        lineAcc += ys;
        // Drops source lines that have no row of their own. At ys 32768 a drawn line leaves 32768,
        // one skipped line brings it to 65536, and the subtraction returns it to 0, so every
        // second line is drawn.
        while (lineAcc < 65536) {
            if (!SkipLine(p)) return;
            lineAcc += ys;
        }
        lineAcc -= 65536;
    }
}

namespace {

// Calls fn(pixel address) for every pixel of the Solid and Alpha runs.
template <class Fn> void ForEachPixel(uint8_t* cdata, Fn fn)
{
    if (!cdata) return;
    // Steps over the blank-line count, which is not a header. The walk has no length to stop it,
    // so the stream must hold an End word.
    uint8_t* p = cdata + 2;
    for (;;) {
        uint16_t w = GetWord(p);
        p += 2;
        int n = w & 0x3FF;
        switch (w >> 10) {
        case CDATA_TYPE_TRANS:
        case CDATA_TYPE_EOL:
            break;
        case CDATA_TYPE_SOLID:
            for (int i = 0; i < n; i++) fn(p + 2 * i);
            p += 2 * n;
            break;
        case CDATA_TYPE_ALPHA:
            // Only the address of the colour word is passed on, so a callback that rewrites one
            // word leaves the level byte and the run headers as they were.
            for (int i = 0; i < n; i++) fn(p + 4 * i);
            p += 4 * n;
            break;
        default:
            return;
        }
    }
}

} // namespace

// Shifts the colours in place. The amounts are in the units of the packed pixel: one step is
// 0x0800 for red, 0x0020 for green and 1 for blue.
void SimpleColorizeCData(uint8_t* cdata, int dr, int dg, int db)
{
    ForEachPixel(cdata, [=](uint8_t* q) {
        uint16_t px = GetWord(q);
        // Black pixels stay black. For the others each field is held at one step or more, so a
        // visible pixel cannot turn into 0: blue 3 with db -5 ends at 1.
        if (!px) return;
        int r = std::clamp((px & 0xF800) + dr, 0x0800, 0xF800);
        int g = std::clamp((px & 0x07E0) + dg, 0x0020, 0x07E0);
        int b = std::clamp((px & 0x001F) + db, 0x0001, 0x001F);
        // The masks drop what is less than a full step: green 0x0100 with dg 0x30 gives 0x0130,
        // stored as 0x0120.
        SetWord(q, uint16_t((r & 0xF800) | (g & 0x07E0) | b));
    });
}

// Applies a 3 by 3 colour matrix in place, with 256 as the factor one. m0 to m2 spread the old red
// over the new red, green and blue, m3 to m5 the green and m6 to m8 the blue. With 256 in m0, m4
// and m8 and 0 elsewhere the image is unchanged.
void ColorizeCData(uint8_t* cdata, int m0, int m1, int m2, int m3, int m4, int m5, int m6, int m7, int m8)
{
    ForEachPixel(cdata, [=](uint8_t* q) {
        uint16_t px = GetWord(q);
        int64_t R = px >> 11, G = (px >> 5) & 0x3F, B = px & 0x1F;
        // Green has 6 bits against 5 for the others, so it is halved on the way in; the divisor
        // 128 in the next line brings the new green back to 6 bits.
        int64_t r = (R * m0 + (G * m3) / 2 + B * m6) / 256;
        int64_t g = (R * m1 + (G * m4) / 2 + B * m7) / 128;
        int64_t b = (R * m2 + (G * m5) / 2 + B * m8) / 256;
        // Without the limits a large or negative sum would spill into the neighbouring fields when
        // packed.
        r = std::clamp<int64_t>(r, 0, 31);
        g = std::clamp<int64_t>(g, 0, 63);
        b = std::clamp<int64_t>(b, 0, 31);
        SetWord(q, uint16_t((r << 11) | (g << 5) | b));
    });
}

// Returns the size in bytes, counting the blank-line word and the End word, or 0 for null. The
// size is found by walking the headers, so the stream must be well formed; CDataValidate is the
// check that takes a byte limit.
size_t CDataLength(const uint8_t* cdata)
{
    if (!cdata) return 0;
    const uint8_t* p = cdata + 2;
    for (;;) {
        uint16_t w = GetWord(p);
        p += 2;
        int n = w & 0x3FF;
        switch (w >> 10) {
        case CDATA_TYPE_TRANS:
        case CDATA_TYPE_EOL:
            break;
        case CDATA_TYPE_SOLID:
            p += 2 * n;
            break;
        case CDATA_TYPE_ALPHA:
            p += 4 * n;
            break;
        default:
            return size_t(p - cdata);
        }
    }
}

// Walks the stream within size bytes and stops at the first broken rule. A width or height of 0 or
// less turns that check off. If why is given, it receives a fixed text on failure and null on
// success. Bytes after the End word are not looked at.
bool CDataValidate(const uint8_t* cdata, size_t size, int width, int height, const char** why)
{
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (!cdata || size < 4) return fail("compressed image shorter than its smallest form");
    int64_t lines = GetWord(cdata);
    if (height > 0 && lines > height) return fail("compressed image has more blank lines than the image is high");
    size_t pos = 2;
    int64_t lineWidth = 0;
    bool lineHasRuns = false;
    for (;;) {
        // pos never passes size, because each step forward is checked first; the unsigned
        // subtraction therefore cannot wrap.
        if (size - pos < 2) return fail("compressed image ends without its End word");
        uint16_t w = GetWord(cdata + pos);
        pos += 2;
        int type = w >> 10;
        size_t n = w & 0x3FF;
        size_t bytes = 0;
        switch (type) {
        case CDATA_TYPE_TRANS:
            break;
        case CDATA_TYPE_SOLID:
            bytes = 2 * n;
            break;
        case CDATA_TYPE_ALPHA:
            bytes = 4 * n;
            break;
        case CDATA_TYPE_EOL:
        case CDATA_TYPE_END:
            // End also closes a last line that has runs but no end-of-line word. Two blank lines,
            // one closed line and one such open line count as 4.
            if (type == CDATA_TYPE_EOL || lineHasRuns) lines++;
            if (height > 0 && lines > height) return fail("compressed image has more lines than the image is high");
            if (type == CDATA_TYPE_END) {
                if (why) *why = nullptr;
                return true;
            }
            lineWidth = 0;
            lineHasRuns = false;
            // Line ends carry no pixels, so they must bypass the run checks below, where a length
            // of 0 is an error.
            continue;
        default:
            return fail("compressed image holds a run of unknown type");
        }
        if (n == 0) return fail("compressed image holds an empty run");
        // This has to come before the level bytes are read, since they lie inside the run's data.
        if (size - pos < bytes) return fail("compressed image run reaches past the end of the data");
        if (type == CDATA_TYPE_ALPHA)
            for (size_t i = 0; i < n; i++)
                if (cdata[pos + 4 * i + 2] > 31) return fail("compressed image holds a translucency level above 31");
        pos += bytes;
        // Trans runs count towards the width too, so the sum is the line's full extent in source
        // pixels.
        lineWidth += int64_t(n);
        lineHasRuns = true;
        if (width > 0 && lineWidth > width) return fail("compressed image line is wider than the image");
    }
}
