// The CData encoder. It is run once per image (at load or first display), so
// it favours a compact stream over speed: anti-aliased edges are folded into
// Alpha runs instead of breaking into many tiny Solid and Trans runs.
#include "CData.h"

#include "CDataWords.h"

int DataBlankLinesTop = 0;
int DataBlankLinesBottom = 0;
int DataStart = 0;
int DataEnd = 0;
int DataStateChanges = 0;

namespace {

enum PixelState : uint8_t { OPAQUE = 0, TRANSLUCENT = 1, TRANSPARENT = 2 };

// A stretch of this many equal opaque or transparent pixels is worth runs of
// its own; anything shorter stays inside the surrounding Alpha run.
constexpr int kAlphaBreakStretch = 21;
// Past this size the byte count no longer fits the 32-bit size field.
constexpr int64_t kMaxPixels = 400000000;

struct Source {
    const uint16_t* pixels;
    const uint16_t* alpha;
    int w;
    int h;
    bool topDown;

    size_t Row(int r) const { return size_t(topDown ? r : h - 1 - r) * size_t(w); }
    // Transparency 0 (opaque) .. 255 (transparent), already snapped at both ends.
    int Level(size_t i) const
    {
        if (!alpha) return pixels[i] ? 0 : 255;
        int t = 255 - (alpha[i] & 0xFF);
        if (t > 239) return 255;
        if (t < 16) return 0;
        return t;
    }
    PixelState State(size_t i) const
    {
        int t = Level(i);
        return t == 0 ? OPAQUE : t == 255 ? TRANSPARENT : TRANSLUCENT;
    }
};

// Length of the Alpha run that starts at `start` (a translucent pixel).
int AlphaRunLength(const Source& src, size_t row, int start, int maxLen)
{
    int len = 1;
    int stretchStart = -1;
    int same = 0;
    PixelState prev = src.State(row + start);
    while (len < maxLen) {
        int i = start + len;
        PixelState s = src.State(row + i);
        if (s == TRANSLUCENT) {
            stretchStart = -1;
        } else if (s == prev && stretchStart >= 0) {
            if (++same == kAlphaBreakStretch - 1) return stretchStart - start;
        } else {
            stretchStart = i;
            same = 0;
        }
        prev = s;
        len++;
    }
    return len;
}

} // namespace

size_t CompressBitmapBound(int w, int h)
{
    if (w < 1 || h < 0 || int64_t(w) * h > kMaxPixels) return 0;
    return size_t(5) * size_t(w) * size_t(h) + size_t(8) * size_t(h) + 4;
}

void CompressBitmap(
    uint8_t* out, const uint16_t* pixels, uint32_t* size, int w, int h, int mode, const uint16_t* alpha, int)
{
    if (!size) return;
    *size = 0;
    DataStart = 30000;
    DataEnd = 30000;
    DataBlankLinesBottom = 0;
    DataStateChanges = 0;
    if (!out || (!pixels && h > 0) || CompressBitmapBound(w, h) == 0) {
        DataStart = DataEnd = 0;
        return;
    }
    Source src{pixels, alpha, w, h, (mode & CDATA_TOPDOWN) != 0};

    int top = 0;
    for (; top < h; top++) {
        size_t row = src.Row(top);
        bool blank = true;
        for (int x = 0; x < w && blank; x++) blank = src.State(row + x) == TRANSPARENT;
        if (!blank) break;
    }
    // The count is one word: taller blank tops keep their extra rows as lines.
    if (top < h && top > 0xFFFF) top = 0xFFFF;
    DataBlankLinesTop = top;
    uint8_t* p = out;
    if (top == h) {
        // An empty image is always the same four bytes, whatever its height.
        PutWord(p, 0);
        PutWord(p, CDATA_END);
        DataStart = w;
        DataEnd = 0;
        *size = 4;
        return;
    }
    PutWord(p, uint16_t(top));

    for (int r = top; r < h; r++) {
        size_t row = src.Row(r);
        bool lineHasData = false;
        int x = 0;
        while (x < w) {
            int maxLen = w - x < CDATA_MAXRUN ? w - x : CDATA_MAXRUN;
            PixelState first = src.State(row + x);
            int len;
            if (first == TRANSLUCENT) {
                len = AlphaRunLength(src, row, x, maxLen);
                PutWord(p, uint16_t(CDATA_ALPHA + len));
                for (int i = 0; i < len; i++) {
                    PutWord(p, pixels[row + x + i]);
                    *p++ = uint8_t(src.Level(row + x + i) >> 3);
                    *p++ = 0; // reserved: written so that no stale memory reaches a file
                }
            } else {
                len = 1;
                while (len < maxLen && src.State(row + x + len) == first) len++;
                if (first == OPAQUE) {
                    PutWord(p, uint16_t(CDATA_SOLID + len));
                    for (int i = 0; i < len; i++) PutWord(p, pixels[row + x + i]);
                } else {
                    PutWord(p, uint16_t(CDATA_TRANS + len));
                }
            }
            DataStateChanges++;
            bool data = first != TRANSPARENT;
            if (x == 0) {
                if (data)
                    DataStart = 0;
                else if (len < DataStart)
                    DataStart = len;
            }
            if (x + len == w) {
                if (data)
                    DataEnd = 0;
                else if (len < DataEnd)
                    DataEnd = len;
            }
            lineHasData |= data;
            x += len;
        }
        if (lineHasData)
            DataBlankLinesBottom = 0;
        else
            DataBlankLinesBottom++;
        PutWord(p, CDATA_EOL);
    }
    // The last line closes the image instead of the line.
    p -= 2;
    PutWord(p, CDATA_END);
    if (DataStart == 30000) DataStart = 0;
    if (DataEnd == 30000) DataEnd = 0;
    *size = uint32_t(p - out);
}
