// CData: the compressed span form of a 16-bit 5-6-5 image, its encoder and
// its drawers, plus the low-level 16-bit pixel-run effects.
//
// Stream layout (little-endian u16 words, byte stream, no alignment):
//   word 0              blank lines at the top (not described by any run)
//   per stored line     runs, then CDATA_EOL; the last EOL is CDATA_END
//   run header          type = word >> 10, length = word & 0x3FF (1..1023)
//     CDATA_TRANS  + n  n transparent pixels, no data
//     CDATA_SOLID  + n  n opaque pixels, n x u16
//     CDATA_ALPHA  + n  n translucent pixels, n x {u16 pixel, u8 level 0..31
//                       (0 opaque .. 31 almost invisible), u8 reserved}
// An all-blank image is exactly 0x0000, 0x1000.
//
// Promises: the drawers write only inside the buffer they are given (and the
// clip rectangle); the encoder writes at most CompressBitmapBound(w, h)
// bytes. The stream itself carries no length, so every walker trusts it to
// be well-formed: data made by CompressBitmap, or data that came from outside
// (a file) and passed CDataValidate with its real byte count. Callers must
// never hand a walker an unchecked stream.
//
// Not re-entrant: the statistics and the clip rectangle are module-level
// values shared with the span compositor (Compositor.h); use from the drawing
// thread only.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint16_t {
    CDATA_TRANS = 0x0400,
    CDATA_SOLID = 0x0800,
    CDATA_EOL = 0x0C00,
    CDATA_END = 0x1000,
    CDATA_ALPHA = 0x1400,
    CDATA_MAXRUN = 1023,
};

// Run types as they appear in the header's top six bits.
enum : int {
    CDATA_TYPE_TRANS = 1,
    CDATA_TYPE_SOLID = 2,
    CDATA_TYPE_EOL = 3,
    CDATA_TYPE_END = 4,
    CDATA_TYPE_ALPHA = 5,
};

// CompressBitmap mode bits: bit 2 reads rows top to bottom; without it the
// result is mirrored vertically.
enum : int { CDATA_TOPDOWN = 4 };

// DrawCompBitmapToVB mode bits.
enum : int {
    CDATA_MIRROR = 1, // left to right
    CDATA_DARKEN = 2, // shadow: Solid runs darken the destination
    CDATA_OPAQUE = 4, // Trans runs paint black (unless darkening)
};

// Statistics of the last CompressBitmap call.
extern int DataBlankLinesTop;
extern int DataBlankLinesBottom;
extern int DataStart;
extern int DataEnd;
extern int DataStateChanges;

// Inclusive clip rectangle shared by the drawers and the compositor;
// 0, 639, 0, 479 until changed. DrawCompBitmapToVB narrows the x edges to its
// buffer and leaves them narrowed.
extern int SpriteClipXMin, SpriteClipXMax, SpriteClipYMin, SpriteClipYMax;
void SpriteClip(int xmin, int xmax, int ymin, int ymax);
void SpriteClipSOBJ(int xmin, int xmax, int ymin, int ymax);

// Bytes `out` must hold for a w x h image (5wh + 8h + 4); 0 when w or h is
// out of range.
size_t CompressBitmapBound(int w, int h);

// Encodes w x h pixels (rows of w, no gaps) into out; *size = bytes written,
// 0 when the arguments are unusable (null buffers, w < 1, h < 0, an image too
// large to count). alpha is null or w x h values whose low byte is the alpha
// (0 transparent .. 255 opaque). The last argument is unused.
void CompressBitmap(uint8_t* out, const uint16_t* pixels, uint32_t* size, int w, int h, int mode, const uint16_t* alpha,
    int unused = 0);

// Decodes into w x h 16-bit pixels: transparent -> 0, translucent copied
// opaque. Only dst, cdata, w and h are used.
void DrawCompBitmap(uint16_t* dst, const uint8_t* cdata, int, int, int w, int h, int = 0, int = 0, int = 0);

// Decodes into w x h 4-byte pixels, bytes R8 G8 B8 A in memory order
// (A = 255 opaque, 255 - 8 x level translucent, 0 transparent).
void DrawCompBitmap32(uint32_t* dst, const uint8_t* cdata, int, int, int w, int h, int = 0, int = 0, int = 0);

// Draws at x, y into a dw x dh buffer, shrinking by the 16.16 factors xs, ys
// (65536 = 1:1), mode bits above, srcw = the image width (for mirroring),
// fade 0..255 (whole-image translucency).
void DrawCompBitmapToVB(
    uint16_t* dst, const uint8_t* cdata, int x, int y, int dw, int dh, int xs, int ys, int mode, int srcw, int fade);

// In-place colour changes of every Solid and Alpha pixel. Deltas are in the
// fields' own bit positions (red units 0x0800, green 0x0020, blue 1).
void SimpleColorizeCData(uint8_t* cdata, int dr, int dg, int db);
// 3 x 3 colour matrix in 8.8 fixed point (256 = 1.0), coefficients >= 0.
void ColorizeCData(uint8_t* cdata, int m0, int m1, int m2, int m3, int m4, int m5, int m6, int m7, int m8);

// Checks a stream that came from outside before any walker sees it: every
// header and its data inside `size` bytes, known run types, run lengths
// 1..1023, levels 0..31, no line wider than width, no more than height lines
// (width or height 0: that limit is not checked), and a closing End. On
// failure returns false and, when why is given, points it at a message.
bool CDataValidate(const uint8_t* cdata, size_t size, int width, int height, const char** why = nullptr);

// Bytes of a well-formed stream up to and including its End word.
size_t CDataLength(const uint8_t* cdata);

// Pixel-run effects on plain arrays of 5-6-5 pixels. Channel deltas and
// thresholds are in the fields' own bit positions, as above.
int FadeIt(uint16_t* p, int n);
void DarkenIt(uint16_t* d, const uint16_t* s, int n);
void BrightenIt(uint16_t* d, const uint16_t* s, int n);
void ColorizeIt(uint16_t* p, int n, int dr, int dg, int db);
void ColorOutAsm(uint16_t* p, int w, int h, int dr, int dg, int db, int rmin, int gmin, int bmin);
void HueBlueIt(uint16_t* p, int n);
void GrayScaleIt(uint16_t* p, int n);
void FadeInto(uint16_t* d, const uint16_t* s, int n);
void FlipBitmapVert(uint16_t* p, int w, int h);
enum : int { FADE_TABLE_SIZE = 12288 };
void SetFadeToColor(uint8_t* table, int r, int g, int b);
// Writes the packed w x h source into the rectangle at x, y of a buffer
// `pitch` pixels wide, bottom row first; the caller guarantees the rectangle
// lies inside dst.
void FadeToColor(
    uint16_t* dst, const uint16_t* src, const uint8_t* table, int x, int y, int w, int h, int level, int pitch);
void DoScaling(
    uint8_t* dst, const uint8_t* src, int srcpitch, int w, int h, int xstep, int ystep, int xfrac, int yfrac);
void asm_delay(int n);
void AssemTest(int, int, int);
void WaitVS();
