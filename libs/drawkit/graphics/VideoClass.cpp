/*
 * Manages a table of off-screen 16-bit Allegro bitmaps, called VBs here, and sends drawing calls
 * to one current target. Handle -1 stands for the screen, which an override bitmap can replace;
 * CreateVB and OpenVB move the target to a buffer and CloseVB moves it back. Drawing methods fetch
 * the target through CurrentTarget, while the ShowVB family copies the current buffer to the
 * screen. The target is static, so a method that opens a buffer changes where later calls draw.
 * Handles pass through ResolveHandle before the table is indexed by them.
 */
#include "VideoClass.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "DisplayCall.h"
#include "Bitmap.h"
#include "Compositor.h"
#include "Graphics.h"
#include "kglob.h"
#include "TouchInput.h"
#include "SurfaceOps.h"

char LibFileName[LIB_FILE_ENTRIES][LIB_FILE_NAME_LEN];
int current_color = 0;

BITMAP* VideoClass::current_bitmap = nullptr;
int VideoClass::current_handle = -1;

namespace {

// Only borrowed: nothing here destroys the bitmap, so whoever sets it must keep it alive until it
// is replaced or reset to null.
BITMAP* screenOverride = nullptr;

// The caller's name is left alone: it may be a string literal.
std::string WithForwardSlashes(const char* name)
{
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Clips x, y, w, h to the target the way Rect does; false when empty.
bool ClipArea(BITMAP* t, int& x, int& y, int& w, int& h)
{
    if (!t) return false;
    // The sums are done in 64 bits so that a large negative x cannot overflow the width. With x =
    // -5, w = 20 and a target 10 wide, the width becomes 15, x becomes 0, and the width is then
    // cut to 10.
    long long lw = w, lh = h;
    if (x < 0) {
        lw += x;
        x = 0;
    }
    if (y < 0) {
        lh += y;
        y = 0;
    }
    if (lw > static_cast<long long>(t->w) - x) lw = static_cast<long long>(t->w) - x;
    if (lh > static_cast<long long>(t->h) - y) lh = static_cast<long long>(t->h) - y;
    // An area that starts past the right or bottom edge has a negative width or height by now and
    // ends here. On false, x and y may already have been moved to 0, while w and h are untouched.
    if (lw < 1 || lh < 1) return false;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

// The compositor's line routine for the screen: Allegro keeps each line's
// address in the bitmap, so a line is found by index.
void ScreenSetLine()
{
    BITMAP* s = VideoClass::ScreenBitmap();
    // A line outside the bitmap yields a null pointer instead of an address beyond the line table.
    if (!s || AllegAsmLine < 0 || AllegAsmLine >= s->h) {
        AllegAsmPointer = nullptr;
        return;
    }
    AllegAsmPointer = reinterpret_cast<uint16_t*>(bmp_write_line(s, AllegAsmLine));
}

} // namespace

BITMAP* VideoClass::ScreenBitmap()
{
    return screenOverride ? screenOverride : screen;
}

void VideoClass::SetScreenOverride(BITMAP* b)
{
    screenOverride = b;
    // current_bitmap caches the screen while no buffer is open, so it has to follow the override.
    // An open buffer stays the target.
    if (current_handle == -1) current_bitmap = ScreenBitmap();
}

BITMAP* VideoClass::CurrentTarget()
{
    // The screen is looked up at each call and not taken from current_bitmap, which is still null
    // after construction and would go stale if Allegro's screen pointer changed.
    if (current_handle == -1) return ScreenBitmap();
    return current_bitmap;
}

int ScreenIsTouched()
{
    if (!KGlob.SimulatedInput) return mouse_b;
    int x = 0, y = 0, buttons = 0;
    GetTouchCoord(&x, &y, &buttons);
    return buttons;
}

VideoClass::VideoClass()
    : InitArg4(1), Initialised(0), AntiAliasScale(0), FirstInit(1), ScreenWidth(640), ScreenHeight(480), ScrapVB(-1),
      WideVB(-1), ColorDepth(16)
{
    // Every slot must read as free before the first Init, because Init starts with ClearAll, which
    // destroys whatever is marked in use.
    for (int i = 0; i < MAX_VB; ++i) {
        VBBitmap[i] = nullptr;
        VBInUse[i] = 0;
        VBWidth[i] = 0;
        VBHeight[i] = 0;
    }
    std::memset(LibFileName, 0, sizeof LibFileName);
    current_bitmap = nullptr;
    current_handle = -1;
}

// The globals object outlives Allegro, so the buffers go in ClearAll.
VideoClass::~VideoClass()
{
}

void VideoClass::Init(short w, short h, short depth, short x4)
{
    // Buffers from an earlier Init are destroyed first, so handles obtained before this call are
    // no longer valid.
    ClearAll();
    ScreenWidth = static_cast<uint16_t>(w < 0 ? 0 : w);
    ScreenHeight = static_cast<uint16_t>(h < 0 ? 0 : h);
    ColorDepth = static_cast<uint16_t>(depth < 0 ? 0 : depth);
    InitArg4 = static_cast<uint16_t>(x4);
    AntiAliasScale = 0;
    Initialised = 1;
    if (FirstInit) {
        // A successful CreateVB also selects its buffer, so after the first Init the target is the
        // wide buffer and not the screen. A caller who wants the screen must call CloseVB.
        ScrapVB = CreateVB(w, h);
        WideVB = CreateVB(1536, 200);
        if (BITMAP* s = ScreenBitmap()) {
            const DisplayCall call(is_screen_bitmap(s));
            if (call) clear_to_color(s, 0);
        }
    }
    FirstInit = 0;
}

void VideoClass::ClearAll()
{
    LibFileName[0][0] = 0;
    for (int i = 0; i < MAX_VB; ++i)
        if (VBInUse[i]) DestroyVB(static_cast<short>(i));
}

void VideoClass::ShutDown()
{
    CloseVB();
    ClearAll();
    MouseClose();
}

// Turns a caller's handle into an index whose slot is in use and has a bitmap, or -1. SCRAP_HANDLE
// is swapped for ScrapVB first; when there is no scrap buffer that is -1 and fails the range test.
int VideoClass::ResolveHandle(int n) const
{
    if (n == SCRAP_HANDLE) n = ScrapVB;
    if (n < 0 || n >= MAX_VB || !VBInUse[n] || !VBBitmap[n]) return -1;
    return n;
}

short VideoClass::CreateVB(short w, short h)
{
    if (w < 1 || h < 1) return -1;
    // The lowest free slot wins, so a handle can be given out again after DestroyVB. A handle kept
    // too long may therefore name a different buffer.
    for (int i = 0; i < MAX_VB; ++i) {
        if (VBInUse[i]) continue;
        BITMAP* b = create_bitmap_ex(16, w, h);
        if (!b) return -1;
        clear_to_color(b, 0); // never show what the memory held before
        VBBitmap[i] = b;
        VBInUse[i] = 1;
        VBWidth[i] = static_cast<uint16_t>(w);
        VBHeight[i] = static_cast<uint16_t>(h);
        // The new buffer becomes the drawing target at once. On any failure the method returns -1
        // and the target stays as it was.
        current_bitmap = b;
        current_handle = i;
        return static_cast<short>(i);
    }
    return -1;
}

void VideoClass::DestroyVB(short n)
{
    int i = ResolveHandle(n);
    if (i < 0) return;
    // The target has to leave this buffer before the bitmap is destroyed, or current_bitmap would
    // point at freed memory.
    if (current_handle == i) CloseVB();
    destroy_bitmap(VBBitmap[i]);
    VBBitmap[i] = nullptr;
    VBInUse[i] = 0;
    VBWidth[i] = VBHeight[i] = 0;
    // Forgetting the index keeps SCRAP_HANDLE from reaching an unrelated buffer that later takes
    // the same slot.
    if (ScrapVB == i) ScrapVB = -1;
    if (WideVB == i) WideVB = -1;
}

// Returns the handle that was current before, so a caller can restore it with another OpenVB; -1
// works too, as it goes to CloseVB. An unusable handle leaves the target alone and still returns
// the previous one, so the result does not tell whether the open succeeded.
int VideoClass::OpenVB(int n)
{
    int prev = current_handle;
    if (n == -1) return CloseVB();
    int i = ResolveHandle(n);
    if (i >= 0) {
        current_bitmap = VBBitmap[i];
        current_handle = i;
    }
    return prev;
}

int VideoClass::CloseVB()
{
    int prev = current_handle;
    current_handle = -1;
    current_bitmap = ScreenBitmap();
    return prev;
}

int VideoClass::OpenScrapVB()
{
    return OpenVB(SCRAP_HANDLE);
}

int VideoClass::GetVB()
{
    return current_handle;
}

// With -1 the current target is cleared and stays selected. With any other value the target ends
// up as the screen, even when the handle is not usable.
void VideoClass::ClearVB(short n)
{
    if (n == -1) {
        if (BITMAP* t = CurrentTarget()) clear_to_color(t, 0);
        return;
    }
    int i = ResolveHandle(n);
    if (i >= 0) clear_to_color(VBBitmap[i], 0);
    CloseVB();
}

void VideoClass::ShowVB(short n, int, int)
{
    if (n == SCRAP_HANDLE) n = ScrapVB;
    // The buffer shown stays selected afterwards. With -1, or SCRAP_HANDLE while no scrap buffer
    // exists, the buffer that is already current is shown.
    if (n != -1) OpenVB(n);
    if (current_handle != -1 && ScreenBitmap())
        Surface::Blit(
            current_bitmap, ScreenBitmap(), 0, 0, 0, 0, VBWidth[current_handle], VBHeight[current_handle], false);
    CheckGrab(-1);
}

void VideoClass::ShowVBRegion(int sx, int sy, int w, int h, int dx, int dy)
{
    if (current_handle != -1 && w >= 1 && h >= 1 && ScreenBitmap()) {
        Surface::Blit(current_bitmap, ScreenBitmap(), sx, sy, dx, dy, w, h, false);
        CheckGrab(-1);
    }
}

void VideoClass::ShowVBRegionTrans(int sx, int sy, int w, int h, int dx, int dy)
{
    if (current_handle != -1 && w >= 1 && h >= 1 && ScreenBitmap()) {
        Surface::Blit(current_bitmap, ScreenBitmap(), sx, sy, dx, dy, w, h, true);
        CheckGrab(-1);
    }
}

void VideoClass::CopyFromScreen(int sx, int sy, int w, int h, int dx, int dy)
{
    if (w < 1 || h < 1) return;
    BITMAP* s = ScreenBitmap();
    BITMAP* t = CurrentTarget();
    if (!s || !t) return;
    Surface::Blit(s, t, sx, sy, dx, dy, w, h, false);
}

// Copies from the current target into buffer n, not the other way round. With no buffer open the
// source is the screen; the Trans variant below instead does nothing in that case.
void VideoClass::CopyVBRegion(int sx, int sy, int w, int h, int dx, int dy, int n)
{
    int i = ResolveHandle(n);
    BITMAP* t = CurrentTarget();
    if (i < 0 || !t || w < 1 || h < 1) return;
    Surface::Blit(t, VBBitmap[i], sx, sy, dx, dy, w, h, false);
}

void VideoClass::CopyVBRegionTrans(int sx, int sy, int w, int h, int dx, int dy, int n)
{
    int i = ResolveHandle(n);
    if (current_handle == -1 || i < 0 || w < 1 || h < 1) return;
    Surface::Blit(current_bitmap, VBBitmap[i], sx, sy, dx, dy, w, h, true);
}

void VideoClass::RefreshStaticVB()
{
    int i = ResolveHandle(KGraphics::ScreenVB);
    BITMAP* s = ScreenBitmap();
    if (i < 0 || !s) return;
    Surface::Blit(s, VBBitmap[i], 0, 0, 0, 0, 640, 480, false);
}

void VideoClass::ShowPCX(char* name, short x, short y, unsigned char)
{
    if (!name) return;
    Bitmap pic(0, 0, 0, this, 16);
    if (pic.LoadPCX(name, -1)) pic.Display(x, y);
    CheckGrab(-1);
}

void VideoClass::ShowJPEG(char* name, short x, short y, int, unsigned char)
{
    if (!name) return;
    const std::string path = WithForwardSlashes(name);
    Bitmap pic(0, 0, 0, this, 16);
    // The picture goes straight to the screen, so an open buffer does not receive it.
    if (pic.LoadJPEG(path.c_str(), -1) && pic.AllegBmp && ScreenBitmap())
        Surface::Blit(pic.AllegBmp, ScreenBitmap(), 0, 0, x, y, pic.Width, pic.Height, false);
    CheckGrab(-1);
}

void VideoClass::SetColor(short c)
{
    // The cast through uint16_t keeps the colour non-negative: -1 becomes 65535 and not a negative
    // int.
    current_color = static_cast<uint16_t>(c);
}

void VideoClass::SetRGB(short r, short g, short b)
{
    current_color = Surface::Rgb16(r, g, b);
}

int VideoClass::GetRGBMap(short r, short g, short b)
{
    return Surface::Rgb16(r, g, b);
}

void VideoClass::Rect(int x, int y, int w, int h)
{
    BITMAP* t = CurrentTarget();
    if (!ClipArea(t, x, y, w, h)) return;
    // Allegro's corners are inclusive, hence the -1: x = 10 and w = 5 fill columns 10 to 14.
    rectfill(t, x, y, x + w - 1, y + h - 1, current_color);
}

void VideoClass::Box(int x, int y, int w, int h)
{
    BITMAP* t = CurrentTarget();
    // ClipArea is not used here, since it would pull an edge that lies off the target onto its
    // border and draw a line that should not be seen.
    if (!t || w < 1 || h < 1) return;
    // The far corner is computed in 64 bits and then limited to half the int range. For x and w of
    // 2000000000 each, the sum 3999999999 becomes 1073741823.
    long long x2 = static_cast<long long>(x) + w - 1, y2 = static_cast<long long>(y) + h - 1;
    rect(t, x, y, Surface::ClampInt(x2, INT32_MIN / 2, INT32_MAX / 2),
        Surface::ClampInt(y2, INT32_MIN / 2, INT32_MAX / 2), current_color);
}

void VideoClass::Line(int x1, int y1, int x2, int y2)
{
    if (BITMAP* t = CurrentTarget()) line(t, x1, y1, x2, y2, current_color);
}

int VideoClass::GetPixel(int x, int y)
{
    return Surface::Get(CurrentTarget(), x, y);
}

void VideoClass::SetPixel(unsigned short x, unsigned short y, int r, int g, int b)
{
    Surface::Put(CurrentTarget(), x, y, Surface::Rgb16(r, g, b));
}

void VideoClass::Text(char* text, short x, short y)
{
    BITMAP* t = CurrentTarget();
    // The final -1 asks Allegro for a transparent text background, so only the glyph pixels are
    // written.
    if (t && text && font) textout_ex(t, font, text, x, y, current_color, -1);
}

void VideoClass::SetClip(short w, short h, short x, short y)
{
    // The clip belongs to the target bitmap and stays on it until it is set again, even after
    // another buffer is opened.
    if (BITMAP* t = CurrentTarget()) set_clip_rect(t, x, y, x + w - 1, y + h - 1);
}

void VideoClass::ColorizeRegion(int x, int y, int w, int h, int dr, int dg, int db)
{
    BITMAP* t = CurrentTarget();
    if (!ClipArea(t, x, y, w, h)) return;
    // A channel that is 0 stays 0, so black pixels are unchanged by any offset. Otherwise the sum
    // is limited to 0..255: 200 with an offset of 100 gives 255.
    auto shift = [](int c, int d) { return c ? Surface::ClampInt(static_cast<long long>(c) + d, 0, 255) : 0; };
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            uint16_t p = Surface::Get(t, i, j);
            Surface::Put(t, i, j,
                Surface::Rgb16(
                    shift(Surface::Red8(p), dr), shift(Surface::Green8(p), dg), shift(Surface::Blue8(p), db)));
        }
}

// Shifts each colour channel right, halving it once per step. The buffer n is left open as the
// target, and x2 and y2 are exclusive bounds.
void VideoClass::DarkenVB(short n, unsigned char shift, int x1, int y1, int x2, int y2, bool exact)
{
    if (n != -1) OpenVB(n);
    BITMAP* t = CurrentTarget();
    if (!t) return;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > t->w) x2 = t->w;
    if (y2 > t->h) y2 = t->h;
    // No channel has more than 6 bits, so 15 already gives zero; the cap also avoids shifting an
    // int by its full width or more, which is undefined.
    const int s = shift > 15 ? 15 : shift;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            uint16_t p = Surface::Get(t, x, y);
            if (!p) continue;
            int v = (((p >> 11) >> s) << 11) | ((((p >> 5) & 63) >> s) << 5) | ((p & 31) >> s);
            // For shifts of 1 or more this keeps a lit pixel from turning into 0. For example,
            // 0x0001 shifted by 1 gives 0 and is stored as 1, while 0xFFFF gives 0x7BEF and is
            // stored as 0x7BF0.
            if (!exact) v += 1;
            Surface::Put(t, x, y, static_cast<uint16_t>(v));
        }
}

void VideoClass::FadeScreenArea(int x, int y, int w, int h)
{
    BITMAP* s = ScreenBitmap();
    if (!ClipArea(s, x, y, w, h)) return;
    const DisplayCall call(is_screen_bitmap(s));
    if (!call) return;
    BITMAP* copy = create_bitmap_ex(16, w, h);
    if (!copy) return;
    blit(s, copy, x, y, 0, 0, w, h);
    // Each pass scales the result of the pass before, so the fade speeds up: a red of 31 goes to
    // 30, 28, then 25. The last pass has k = 0 and leaves the area black.
    for (int k = 31; k >= 0; --k) {
        for (int j = 0; j < h; ++j) {
            uint16_t* row = reinterpret_cast<uint16_t*>(copy->line[j]);
            for (int i = 0; i < w; ++i) {
                uint16_t p = row[i];
                int r = (p >> 11) * k / 32, g = ((p >> 5) & 63) * k / 32, b = (p & 31) * k / 32;
                row[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
            }
        }
        blit(copy, s, 0, 0, x, y, w, h);
    }
    destroy_bitmap(copy);
}

int VideoClass::OpenLibrary(char* name)
{
    if (!name) return -1;
    const std::string path = WithForwardSlashes(name);
    // A name that does not fit would silently name another file.
    if (path.size() >= LIB_FILE_NAME_LEN) {
        std::fprintf(stderr, "VideoClass::OpenLibrary: name too long: %s\n", path.c_str());
        return -1;
    }
    for (int i = 0; i < LIB_FILE_ENTRIES; ++i) {
        // An empty first character marks a free slot, which is how CloseLibrary releases one.
        if (LibFileName[i][0]) continue;
        std::strcpy(LibFileName[i], path.c_str());
        return i;
    }
    return -1;
}

void VideoClass::CloseLibrary(unsigned short n)
{
    if (n < LIB_FILE_ENTRIES) LibFileName[n][0] = 0;
}

char* VideoClass::GetLibName(int n)
{
    // The pointer leads into the shared table, so its text changes when the slot is closed or
    // reused.
    return (n >= 0 && n < LIB_FILE_ENTRIES) ? LibFileName[n] : nullptr;
}

int VideoClass::CheckColorDepth()
{
    return 16;
}
// The argument is ignored: buffers are created with 16 bits per pixel, and the pixel code here
// works on 16-bit values.
void VideoClass::SetColorDepth(unsigned char)
{
    set_color_depth(16);
}

// Multiplies 16.16 fixed-point numbers, where 65536 is 1.0. 1.5 times 2.0 is 98304 * 131072 >> 16
// = 196608, or 3.0. Results beyond 32 bits are clamped and do not wrap.
long VideoClass::FixedMul(long a, long b)
{
    long long r = (static_cast<long long>(a) * b) >> 16;
    return Surface::ClampInt(r, INT32_MIN, INT32_MAX);
}

long VideoClass::FixedDiv(long a, long b)
{
    // Division by zero gives the extreme value with the sign of a; 0 / 0 counts as positive.
    if (b == 0) return a < 0 ? INT32_MIN : INT32_MAX;
    long long r = (static_cast<long long>(a) * 65536) / b;
    return Surface::ClampInt(r, INT32_MIN, INT32_MAX);
}

void VideoClass::MouseOpen()
{
    const DisplayCall call;
    if (call) position_mouse(0, 0);
}
void VideoClass::MouseClose()
{
    remove_mouse();
}

void VideoClass::DrawVBZ()
{
    BITMAP* s = ScreenBitmap();
    if (!s) return;
    const DisplayCall call(is_screen_bitmap(s));
    if (!call) return;
    // The line routine must be in place before DrawSpriteScreen runs, as it supplies the screen
    // addresses. The bitmap stays acquired for the whole draw, and bmp_unwrite_line ends the line
    // access before the release.
    AllegAsmSetLine = ScreenSetLine;
    acquire_bitmap(s);
    DrawSpriteScreen();
    bmp_unwrite_line(s);
    release_bitmap(s);
}

void VideoClass::RemoveFromVBZ(unsigned long handle)
{
    RemoveCompBitmapFromVBZ(handle);
}

// Nothing is cached: the AddToCache calls ignore what they are given and the lookups return null,
// so callers must be ready to load the data themselves.
void VideoClass::SetCaching(bool)
{
}
void VideoClass::AddToCache(char*, BITMAP*)
{
}
void VideoClass::AddToCache(char*, void*)
{
}
void* VideoClass::GetCachedCData(char*)
{
    return nullptr;
}
BITMAP* VideoClass::GetCachedBITMAP(char*)
{
    return nullptr;
}
void VideoClass::SetToLowColor()
{
}
void VideoClass::SetToHiColor()
{
}
void VideoClass::SetDACRegs(unsigned char*)
{
}
// The array is not written, so the caller must not read register values from it.
void VideoClass::GetDACRegs(unsigned char*)
{
}
void VideoClass::SetFadeRectColor(unsigned char, unsigned char, unsigned char)
{
}
void VideoClass::FadeRect(unsigned char*, int, int, int, int, unsigned char, void*)
{
}
void VideoClass::AntiAliasRegion(unsigned short, unsigned short, unsigned short, unsigned short, unsigned char)
{
}
void VideoClass::Set3DViewPort(int, int, int, int, long)
{
}
void VideoClass::RotateMatrix(long*, int, int, int, int)
{
}
void VideoClass::MoveMatrix(long*, long, long, long, int)
{
}
// The output arrays keep whatever they held before the call.
void VideoClass::ProjectPoints(long*, long*, int*, int)
{
}
