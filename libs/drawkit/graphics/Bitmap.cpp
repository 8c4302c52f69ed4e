/*
 * Holds a picture in up to two forms, a plain Allegro surface (AllegBmp) and packed bytes (CData),
 * and converts, edits and draws them. Edits work on the surface, so the packed form has to be made
 * anew to show them. Drawing prefers an existing surface; with packed bytes alone it either draws
 * them directly or unpacks them to a surface that is dropped afterwards. BMF_OWNSURFACE marks a
 * surface this object must destroy, and packed bytes the compositor still reads are kept aside
 * until it has finished. While program reports are on, a shared table follows which part of a text
 * each form shows, and drawing reports it.
 */
#include "Bitmap.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "aastr.h"
#include "CData.h"
#include "Compositor.h"
#include "Graphics.h"
#include "kglob.h"
#include "NVRAMImage.h"
#include "PaintedTexts.h"
#include "ImageFiles.h"
#include "RADBitmap.h"
#include "SurfaceOps.h"
#include "TextFit.h"
#include "ProgramReport.h"
#include "VideoClass.h"

using Surface::Blue8;
using Surface::Green8;
using Surface::Red8;
using Surface::Rgb16;

namespace {

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A text shown through a window (a scrolled page of rules): which part of
// its letters a window picture holds, in its plain pixels and in the
// compressed form a sprite is drawn from. The part is told when the picture
// is drawn, from the form drawn: a window whose compressed form was not made
// anew after a scroll is told as showing the lines it still shows.
struct WindowPart {
    std::string text;
    // sx, sy, w and h are the window within the text picture; the ink values are the smallest box
    // round its letters, also in the text picture's coordinates.
    int sx, sy, w, h, inkX, inkY, inkW, inkH;
};

// An empty value means that form holds no known part of a text, and drawing it reports nothing.
struct WindowParts {
    std::optional<WindowPart> plain, packed;
};

struct WindowTable {
    std::mutex lock;
    // Keyed by address, so a picture must leave the table when it is deleted; a new one at the
    // same address would otherwise inherit its parts.
    std::unordered_map<const Bitmap*, WindowParts> parts;
};

// Pictures are deleted on many paths, some after static objects are gone.
WindowTable& Windows()
{
    // The table is allocated once and not destroyed at exit, so a late destructor can still look
    // itself up.
    static WindowTable* table = new WindowTable;
    return *table;
}

// What happens to a window picture's parts as its forms change.
enum class WindowStep { Copied, PlainGone, Packed, PackedGone, Unpacked, Deleted };

// Copied is the one step that creates an entry, and it needs a non-null copied; the others change
// an existing entry or do nothing.
void StepWindowParts(const Bitmap* picture, WindowStep step, const WindowPart* copied = nullptr)
{
    if (!ProgramReportOn()) return;
    WindowTable& t = Windows();
    std::lock_guard<std::mutex> hold(t.lock);
    if (step == WindowStep::Copied) {
        t.parts[picture].plain = *copied;
        return;
    }
    const auto found = t.parts.find(picture);
    if (found == t.parts.end()) return;
    WindowParts& p = found->second;
    switch (step) {
    case WindowStep::PlainGone:
        p.plain.reset();
        break;
    case WindowStep::Packed:
        // Copies emptiness too: packing a surface with no known text also clears what the earlier
        // packed form was said to show.
        p.packed = p.plain;
        break;
    case WindowStep::PackedGone:
        p.packed.reset();
        break;
    case WindowStep::Unpacked:
        p.plain = p.packed;
        break;
    default:
        t.parts.erase(found);
        break;
    }
}

} // namespace

// Call this before the picture is unpacked or freed for drawing, as those steps change the
// recorded parts. The part is copied out under the lock and reported after the lock is released,
// so the table is not held during the report.
void TellTextWindowDrawn(const Bitmap* picture, bool packed)
{
    if (!ProgramReportOn()) return;
    std::optional<WindowPart> part;
    {
        WindowTable& t = Windows();
        std::lock_guard<std::mutex> hold(t.lock);
        const auto found = t.parts.find(picture);
        if (found != t.parts.end()) part = packed ? found->second.packed : found->second.plain;
    }
    if (part)
        ReportTextWindowed(
            part->text.c_str(), part->sx, part->sy, part->w, part->h, part->inkX, part->inkY, part->inkW, part->inkH);
}

namespace {

// Colour 0 is transparent; an effect result that lands there stays visible.
uint16_t Visible(uint16_t p)
{
    return p ? p : 1;
}

uint16_t* Row16(BITMAP* b, int y)
{
    return reinterpret_cast<uint16_t*>(b->line[y]);
}

// Copies a 16-bit memory surface into packed rows (the codec's layout).
std::vector<uint16_t> Packed16(BITMAP* b)
{
    std::vector<uint16_t> px(static_cast<size_t>(b->w) * b->h);
    // Two bytes per pixel are read, so the surface must be 16-bit; Compress converts other depths
    // first.
    for (int y = 0; y < b->h; ++y) std::memcpy(&px[static_cast<size_t>(y) * b->w], b->line[y], b->w * 2u);
    return px;
}

// Changes copy in place, so callers pass a duplicate and the picture keeps its own colours.
// Brighten and darken combine each pixel with what already lies under it in target, so the result
// depends on the background at the time of drawing.
void ApplyEffect(BITMAP* copy, BITMAP* target, int x, int y, uint8_t effect, int dr, int dg, int db)
{
    for (int j = 0; j < copy->h; ++j) {
        uint16_t* row = Row16(copy, j);
        for (int i = 0; i < copy->w; ++i) {
            uint16_t p = row[i];
            if (!p) continue;
            int r = Red8(p), g = Green8(p), b = Blue8(p);
            switch (effect) {
            case BME_BRIGHTEN: {
                uint16_t q = Surface::Get(target, x + i, y + j);
                // Adds the picture to the background with a ceiling: 200 under 100 gives 255.
                r = std::min(255, Red8(q) + r);
                g = std::min(255, Green8(q) + g);
                b = std::min(255, Blue8(q) + b);
                break;
            }
            case BME_DARKEN: {
                uint16_t q = Surface::Get(target, x + i, y + j);
                // Subtracts the picture from the background with a floor of 1: 50 under 80 gives
                // 1.
                r = std::max(1, Red8(q) - r);
                g = std::max(1, Green8(q) - g);
                b = std::max(1, Blue8(q) - b);
                break;
            }
            case BME_COLORIZE:
                r = Clamp(r + dr, 1, 255);
                g = Clamp(g + dg, 1, 255);
                b = Clamp(b + db, 1, 255);
                break;
            case BME_GREY: {
                // Raising the sum to at least 3 before dividing keeps the grey at 1 or more; 30,
                // 60 and 90 give 60.
                int m = std::min(255, std::max(3, r + g + b) / 3);
                r = g = b = m;
                break;
            }
            default:
                continue;
            }
            // Channels as low as 1 can still pack to 0 in 16 bits, which would turn a drawn pixel
            // transparent; Visible makes it 1.
            row[i] = Visible(Rgb16(r, g, b));
        }
    }
}

// The anti-aliasing kit in the mode the machine's scaling uses.
void AntiAliasStretchBlit(BITMAP* src, BITMAP* dst, int sw, int sh, int dx, int dy, int dw, int dh)
{
    aa_set_mode(2);
    aa_stretch_blit(src, dst, 0, 0, sw, sh, dx, dy, dw, dh);
}

} // namespace

// The VideoClass argument is ignored and Video points at KGlob.Video. The depth passed in holds
// just until SetDim makes a surface, which is 16-bit; a zero size makes none.
Bitmap::Bitmap(int w, int h, unsigned char trans, VideoClass*, unsigned char depth)
    : ColorR(0), ColorG(0), ColorB(0), Depth(depth), AnimFrame(0), Flags(trans & 1 ? BMF_TRANS : 0), AllegBmp(nullptr),
      ScaleW(0), ScaleH(0), Scaled(0), Anim(nullptr), AnimFrames(0), Video(&KGlob.Video), Frame8(nullptr),
      CData(nullptr), CDataSize(0), Width(0), Height(0), Effect(0), Fade(0), NextFrame(nullptr), PrevFrame(nullptr),
      Name(nullptr)
{
    std::memset(Pal, 0, sizeof Pal);
    // Runs after the initialisers because SetDim reads Flags and AllegBmp to decide what to free.
    SetDim(w, h);
}

Bitmap::~Bitmap()
{
    ForgetPaintedTexts(this);
    StepWindowParts(this, WindowStep::Deleted);
    std::free(Name);
    Name = nullptr;
    FreeMemory();
    if (Frame8 || (Flags & BMF_ANIMOPEN)) {
        SmackAnimationUnload();
        if (Frame8) freeframe(Frame8);
        Frame8 = nullptr;
    }
    std::free(CData);
    CData = nullptr;
    // Whoever showed this picture took it off the screen before deleting it.
    for (auto& retired : RetiredCData) std::free(retired.first);
    RetiredCData.clear();
    Width = Height = 0;
}

// Drops the packed form before a new one is made. Bytes the compositor still reads are moved to
// RetiredCData instead of being freed, and each call first tries again to free those kept earlier.
void Bitmap::RetireCData()
{
    for (size_t i = 0; i < RetiredCData.size();) {
        if (CompositorReadsFrom(RetiredCData[i].first, RetiredCData[i].second)) {
            ++i;
            continue;
        }
        std::free(RetiredCData[i].first);
        // i stays put, because erasing moves the next entry into this position.
        RetiredCData.erase(RetiredCData.begin() + static_cast<long>(i));
    }
    if (CData && CompositorReadsFrom(CData, CDataSize))
        RetiredCData.emplace_back(CData, CDataSize);
    else
        std::free(CData);
    CData = nullptr;
    CDataSize = 0;
    StepWindowParts(this, WindowStep::PackedGone);
}

// A zero size changes nothing, and an owned surface of the same size is kept with its pixels.
// Otherwise the old surface goes first, and the new one's contents are undefined until drawn or
// cleared. Callers must check AllegBmp afterwards, since creation can fail.
void Bitmap::SetDim(int w, int h)
{
    if (w == 0 || h == 0) return;
    if ((Flags & BMF_OWNSURFACE) && AllegBmp && AllegBmp->w == w && AllegBmp->h == h) return;
    FreeMemory();
    // On refusal the old surface is already gone but Width and Height keep their former values,
    // which is why ScaleInto compares them with the size it asked for.
    if (w < 0 || h < 0 || w > BITMAP_MAX_SIDE || h > BITMAP_MAX_SIDE) {
        std::fprintf(stderr, "Bitmap::SetDim: size %d x %d out of range\n", w, h);
        return;
    }
    Width = w;
    Height = h;
    AllegBmp = create_bitmap_ex(16, w, h);
    if (AllegBmp) {
        Flags |= BMF_OWNSURFACE;
        Depth = 16;
    }
}

// Drops the surface but keeps Width, Height and CData, from which DeCompress can rebuild it. A
// surface the object does not own is neither destroyed nor forgotten.
void Bitmap::FreeMemory()
{
    StepWindowParts(this, WindowStep::PlainGone);
    if ((Flags & BMF_OWNSURFACE) && AllegBmp) destroy_bitmap(AllegBmp);
    if (Flags & BMF_OWNSURFACE) AllegBmp = nullptr;
    Flags &= ~BMF_OWNSURFACE;
}

// Takes ownership of b and adopts its size and depth. b must not be the current surface, which is
// destroyed first. Existing packed bytes are left alone.
void Bitmap::ReplaceSurface(BITMAP* b)
{
    FreeMemory();
    AllegBmp = b;
    if (b) {
        Flags |= BMF_OWNSURFACE;
        Width = b->w;
        Height = b->h;
        Depth = static_cast<uint8_t>(bitmap_color_depth(b));
    }
}

void Bitmap::Clear()
{
    StepWindowParts(this, WindowStep::PlainGone);
    if (AllegBmp && Width && Height) clear_to_color(AllegBmp, 0);
}

// Sides are cut to 16 bits, so -5 becomes 0 and 70000 becomes 65535. A zero side is remembered and
// makes Display draw nothing.
void Bitmap::SetScale(int w, int h)
{
    ScaleW = static_cast<uint16_t>(Clamp(w, 0, 65535));
    ScaleH = static_cast<uint16_t>(Clamp(h, 0, 65535));
    Scaled = 1;
}

void Bitmap::SetTrans(unsigned char t)
{
    // Just bit 0 of t counts, so a value of 2 clears the flag.
    Flags = (Flags & ~BMF_TRANS) | (t & 1 ? BMF_TRANS : 0);
}
void Bitmap::SetFlip(unsigned char f)
{
    Flags = (Flags & ~BMF_MIRROR) | (f & 1 ? BMF_MIRROR : 0);
}

// Applied at drawing time, leaving the stored pixels alone. The three offsets matter for
// BME_COLORIZE; the effect number is cut to its low byte.
void Bitmap::SetColorEffect(short r, short g, short b, unsigned long e)
{
    ColorR = r;
    ColorG = g;
    ColorB = b;
    Effect = static_cast<uint8_t>(e & 0xFF);
}

void Bitmap::GetColorEffect(short& r, short& g, short& b, unsigned long& e) const
{
    r = ColorR;
    g = ColorG;
    b = ColorB;
    e = Effect;
}

// Keeps its own copy. A name starting with kTextPictureMark also makes CopyToBitmap record which
// part of the text was copied.
void Bitmap::AssignName(const char* name)
{
    std::free(Name);
    Name = name ? strdup(name) : nullptr;
}

void Bitmap::CopyFromScreen(int x, int y)
{
    if (Width < 1 || Height < 1) return;
    // Width and Height outlive a freed surface, so one of the same size is made here before
    // copying.
    if (!(Flags & BMF_OWNSURFACE)) SetDim(Width, Height);
    BITMAP* s = VideoClass::ScreenBitmap();
    if (AllegBmp && s) Surface::Blit(s, AllegBmp, x, y, 0, 0, Width, Height, false);
}

void Bitmap::CopyFromVB(int x, int y, int n)
{
    if (Width < 1 || Height < 1) return;
    if (!(Flags & BMF_OWNSURFACE)) SetDim(Width, Height);
    BITMAP* src = VideoClass::CurrentTarget();
    if (n != -1) {
        // Opening a buffer changes the current target for the whole program, so the previous one
        // is put back once the source surface is known; -1 stands for no buffer open.
        int prev = Video->OpenVB(n);
        src = VideoClass::CurrentTarget();
        if (prev == -1)
            Video->CloseVB();
        else
            Video->OpenVB(prev);
        // A handle that names no buffer leaves nothing to copy from.
        if (n != VideoClass::SCRAP_HANDLE && (n < 0 || n >= VideoClass::MAX_VB || !Video->VBInUse[n])) src = nullptr;
    }
    if (AllegBmp && src) Surface::Blit(src, AllegBmp, x, y, 0, 0, Width, Height, false);
}

void Bitmap::CopyFromCurrent(int x, int y)
{
    if (VideoClass::current_handle == -1)
        CopyFromScreen(x, y);
    else
        CopyFromVB(x, y, VideoClass::current_handle);
}

// A destination without an owned surface is first sized to w by h. When reports are on and this
// picture is a marked text, the copied window is recorded for dst as well.
void Bitmap::CopyToBitmap(Bitmap* dst, int sx, int sy, int w, int h, int dx, int dy)
{
    if (!dst || !AllegBmp) return;
    if (!(dst->Flags & BMF_OWNSURFACE) || dst->Width == 0 || dst->Height == 0) dst->SetDim(w, h);
    if (dst->AllegBmp) Surface::Blit(AllegBmp, dst->AllegBmp, sx, sy, dx, dy, w, h, IsTransparent());
    // A text shown through a window (a scrolled page of rules): which part
    // of its letters the window now holds, told when the window is drawn.
    const size_t mark = std::strlen(kTextPictureMark);
    if (!ProgramReportOn() || !Name || std::strncmp(Name, kTextPictureMark, mark) != 0) return;
    // The box starts inside out, so the first letter pixel sets all four edges, and x1 staying at
    // -1 means there are no letters.
    int x0 = AllegBmp->w, y0 = AllegBmp->h, x1 = -1, y1 = -1;
    const int clear = IsTransparent() ? bitmap_mask_color(AllegBmp) : 0;
    for (int y = 0; y < AllegBmp->h; ++y)
        for (int x = 0; x < AllegBmp->w; ++x)
            if (getpixel(AllegBmp, x, y) != clear) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0) return;
    // The edges are inclusive, hence the + 1: letters from column 4 to column 103 are 100 wide.
    const WindowPart part{Name + mark, sx, sy, w, h, x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    StepWindowParts(dst, WindowStep::Copied, &part);
}

void Bitmap::ScaleInto(Bitmap* dst, int w, int h, unsigned char enlarge)
{
    if (!dst || !AllegBmp || Width < 1 || Height < 1) return;
    // Without enlarge each side is limited on its own, so a 100 x 50 picture asked for 200 x 25
    // becomes 100 x 25 and may change its proportions.
    if (!enlarge) {
        w = std::min(w, static_cast<int>(Width));
        h = std::min(h, static_cast<int>(Height));
    }
    dst->SetDim(w, h);
    if (!dst->AllegBmp || dst->Width != w || dst->Height != h) return;
    BITMAP* src = Surface::Copy16(AllegBmp);
    if (!src) return;
    if (Video->AntiAliasScale == 1)
        AntiAliasStretchBlit(src, dst->AllegBmp, Width, Height, 0, 0, w, h);
    else
        stretch_blit(src, dst->AllegBmp, 0, 0, Width, Height, 0, 0, w, h);
    destroy_bitmap(src);
}

// Scales the picture in place. The old surface is replaced once both the source copy and the new
// surface exist, so running out of memory leaves the picture unchanged.
void Bitmap::Scale(int w, int h, unsigned char enlarge)
{
    if (!AllegBmp || Width < 1 || Height < 1) return;
    if (!enlarge) {
        w = std::min(w, static_cast<int>(Width));
        h = std::min(h, static_cast<int>(Height));
    }
    if (w == Width && h == Height) return;
    if (w < 1 || h < 1 || w > BITMAP_MAX_SIDE || h > BITMAP_MAX_SIDE) return;
    BITMAP* src = Surface::Copy16(AllegBmp);
    BITMAP* out = create_bitmap_ex(16, w, h);
    if (src && out) {
        if (Video->AntiAliasScale == 1)
            AntiAliasStretchBlit(src, out, Width, Height, 0, 0, w, h);
        else
            stretch_blit(src, out, 0, 0, Width, Height, 0, 0, w, h);
        ReplaceSurface(out);
        // ReplaceSurface now owns it; clearing the pointer keeps the cleanup below from destroying
        // the picture's new surface.
        out = nullptr;
    }
    if (src) destroy_bitmap(src);
    if (out) destroy_bitmap(out);
}

// Trims borders of colour 0, into dst or in place when dst is null. Flags 1 and 2 keep the full
// width and height; 4, 8, 16 and 32 keep the left, right, top and bottom border.
void Bitmap::Crop(Bitmap* dst, unsigned char flags)
{
    if (!AllegBmp || Width < 1 || Height < 1 || bitmap_color_depth(AllegBmp) != 16) return;
    auto colBlank = [&](int x) {
        for (int y = 0; y < Height; ++y)
            if (Row16(AllegBmp, y)[x]) return false;
        return true;
    };
    auto rowBlank = [&](int y) {
        const uint16_t* r = Row16(AllegBmp, y);
        for (int x = 0; x < Width; ++x)
            if (r[x]) return false;
        return true;
    };
    int firstCol = 0;
    while (firstCol < Width && colBlank(firstCol)) ++firstCol;
    int left = 0, top = 0, w = Width, h = Height;
    if (firstCol < Width) { // an all-blank image keeps its full size
        int lastCol = Width - 1;
        while (lastCol > 0 && colBlank(lastCol)) --lastCol;
        int firstRow = 0;
        while (firstRow < Height && rowBlank(firstRow)) ++firstRow;
        int lastRow = Height - 1;
        while (lastRow > 0 && rowBlank(lastRow)) --lastRow;

        // With width 100 and content in columns 10 to 59, flags 0 gives left 10 and width 50, flag
        // 4 gives 0 and 60, flag 8 gives 10 and 90, and flag 1 gives 0 and 100.
        left = (flags & (1 | 4)) ? 0 : firstCol;
        if (flags & 1)
            w = Width;
        else if (flags & 8)
            w = Width - left;
        else
            w = lastCol - left + 1;
        top = (flags & (2 | 16)) ? 0 : firstRow;
        if (flags & 2)
            h = Height;
        else if (flags & 32)
            h = Height - top;
        else
            h = lastRow - top + 1;
        if (w < 1) w = 1;
        if (h < 1) h = 1;
    }
    if (dst) {
        dst->SetDim(w, h);
        dst->Clear();
        if (dst->AllegBmp) blit(AllegBmp, dst->AllegBmp, left, top, 0, 0, w, h);
        return;
    }
    BITMAP* area = create_bitmap_ex(16, w, h);
    if (!area) return;
    blit(AllegBmp, area, left, top, 0, 0, w, h);
    ReplaceSurface(area);
}

// Reads the surface alone, so a picture held just in packed form gives 0, the same as a
// transparent pixel.
int Bitmap::GetPixel(int x, int y) const
{
    if (!AllegBmp) return 0;
    return Surface::Get(AllegBmp, x, y);
}

void Bitmap::SetPixel(unsigned short x, unsigned short y, int r, int g, int b)
{
    if (AllegBmp) Surface::Put(AllegBmp, x, y, Rgb16(r, g, b));
}

// Changes the stored pixels for good, unlike SetColorEffect. Colour 0 is skipped so transparent
// areas stay so, and a packed form made earlier keeps the old colours until Compress runs again.
void Bitmap::Colorize(int dr, int dg, int db)
{
    if (!AllegBmp || bitmap_color_depth(AllegBmp) != 16) return;
    for (int y = 0; y < AllegBmp->h; ++y) {
        uint16_t* row = Row16(AllegBmp, y);
        for (int x = 0; x < AllegBmp->w; ++x) {
            uint16_t p = row[x];
            if (!p) continue;
            row[x] = Visible(
                Rgb16(Clamp(Red8(p) + dr, 1, 255), Clamp(Green8(p) + dg, 1, 255), Clamp(Blue8(p) + db, 1, 255)));
        }
    }
}

void Bitmap::GreyBmp()
{
    if (!AllegBmp || bitmap_color_depth(AllegBmp) != 16) return;
    for (int y = 0; y < AllegBmp->h; ++y) {
        uint16_t* row = Row16(AllegBmp, y);
        for (int x = 0; x < AllegBmp->w; ++x) {
            uint16_t p = row[x];
            // Adds blue (0 to 31), green (0 to 63) and red without its lowest bit (0 to 30), plus
            // 16. White gives 140, so red and blue become 17 and green 35. Colour 0 gives 16 and
            // becomes 0x1082, so it does not stay transparent.
            int s = (p & 31) + ((p >> 5) & 63) + ((p >> 11) & 30) + 16;
            int rb = s / 8, g = s / 4;
            row[x] = static_cast<uint16_t>((rb << 11) | (g << 5) | rb);
        }
    }
}

// Makes a picture fully opaque by lifting blacks off the transparent colour, unpacking it first if
// there is no surface. With recompress the result is packed and the surface freed.
void Bitmap::ReplaceTrans(bool recompress)
{
    if (CData && !AllegBmp) DeCompress();
    if (!AllegBmp || bitmap_color_depth(AllegBmp) != 16) return;
    // Black and the near-blacks one step off in a single channel's lowest
    // bit (0x0001, 0x0020, 0x0800) all count as "black" here.
    for (int y = 0; y < AllegBmp->h; ++y) {
        // The mask ignores the lowest bit of all three channels together, so 0x0821 matches too.
        // The replacement 0x0841 does not match the mask, so a second run changes nothing.
        uint16_t* row = Row16(AllegBmp, y);
        for (int x = 0; x < AllegBmp->w; ++x)
            if ((row[x] & 0xF7DE) == 0) row[x] = 0x0841;
    }
    if (recompress) Compress(true);
}

// Makes the packed form from the surface, which is kept unless freeSurface is set. The old packed
// bytes are retired first, so a failure leaves the surface but no packed form.
void Bitmap::Compress(bool freeSurface)
{
    if (Width == 0 || Height == 0 || !AllegBmp) return;
    // In these engine modes nothing is packed, so callers such as DrawtoVBZ must check CData
    // afterwards.
    if (KGlob.EngineMode > 9) return;
    RetireCData();
    size_t bound = CompressBitmapBound(Width, Height);
    uint8_t* buf = bound ? static_cast<uint8_t*>(std::malloc(bound)) : nullptr;
    BITMAP* src = bitmap_color_depth(AllegBmp) == 16 ? AllegBmp : Surface::Copy16(AllegBmp);
    // Stays 0 if the buffer or the 16-bit copy could not be made, so the single test below catches
    // those failures along with the codec's own.
    uint32_t size = 0;
    if (buf && src) {
        std::vector<uint16_t> px = Packed16(src);
        CompressBitmap(buf, px.data(), &size, Width, Height, IsTransparent() ? 5 : 4, nullptr, 0);
    }
    if (src && src != AllegBmp) destroy_bitmap(src);
    if (size == 0) {
        std::printf("compress error\n");
        std::free(buf);
        return;
    }
    // Must precede FreeMemory, which forgets the plain part that this step copies to the packed
    // form.
    StepWindowParts(this, WindowStep::Packed);
    if (freeSurface) FreeMemory();
    uint8_t* shrunk = static_cast<uint8_t*>(std::realloc(buf, size));
    // If shrinking fails, the larger buffer is still valid and is used as it is.
    CData = shrunk ? shrunk : buf;
    CDataSize = size;
}

// Rebuilds a 16-bit surface and keeps CData, so both forms exist afterwards. Does nothing if a
// surface is already there, so unpacked edits are not overwritten.
void Bitmap::DeCompress()
{
    if (!CData || AllegBmp) return;
    SetDim(Width, Height);
    if (!AllegBmp) return;
    std::vector<uint16_t> px(static_cast<size_t>(Width) * Height);
    DrawCompBitmap(px.data(), CData, 0, 0, Width, Height);
    for (int y = 0; y < Height; ++y) std::memcpy(AllegBmp->line[y], &px[static_cast<size_t>(y) * Width], Width * 2u);
    StepWindowParts(this, WindowStep::Unpacked);
}

void Bitmap::DeCompress32()
{
    if (!CData || AllegBmp || Width < 1 || Height < 1 || Width > BITMAP_MAX_SIDE || Height > BITMAP_MAX_SIDE) return;
    // Created here rather than through SetDim, which makes 16-bit surfaces; 32 bits are needed to
    // keep the alpha.
    BITMAP* b = create_bitmap_ex(32, Width, Height);
    if (!b) return;
    std::vector<uint32_t> px(static_cast<size_t>(Width) * Height);
    DrawCompBitmap32(px.data(), CData, 0, 0, Width, Height);
    for (int y = 0; y < Height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(b->line[y]);
        const uint8_t* s = reinterpret_cast<const uint8_t*>(&px[static_cast<size_t>(y) * Width]);
        // The codec's four bytes are red, green, blue and alpha; makeacol32 puts them in the order
        // Allegro uses.
        for (int x = 0; x < Width; ++x, s += 4) row[x] = static_cast<uint32_t>(makeacol32(s[0], s[1], s[2], s[3]));
    }
    FreeMemory();
    AllegBmp = b;
    Flags |= BMF_OWNSURFACE;
    Depth = 32;
    StepWindowParts(this, WindowStep::Unpacked);
}

// Packs rendered text with a separate opacity per pixel. The fourth byte of each rgba group is not
// read, as opacity comes from alpha, which holds one byte per pixel.
void Bitmap::TTFtoCData(unsigned char* rgba, unsigned char* alpha, int w, int h)
{
    RetireCData();
    size_t bound = CompressBitmapBound(w, h);
    if (!rgba || !alpha || !bound) {
        std::printf("compress error\n");
        return;
    }
    Width = w;
    Height = h;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<uint16_t> colours(n), alphas(n);
    for (size_t i = 0; i < n; ++i) {
        colours[i] = Rgb16(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
        alphas[i] = alpha[i];
    }
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(bound + 4));
    uint32_t size = 0;
    if (buf) CompressBitmap(buf, colours.data(), &size, w, h, 6, alphas.data(), 0);
    if (size == 0) {
        std::printf("compress error\n");
        std::free(buf);
        return;
    }
    // A surface left from an earlier picture would be drawn in place of the new packed bytes,
    // because Display uses those when there is no surface.
    FreeMemory();
    uint8_t* shrunk = static_cast<uint8_t*>(std::realloc(buf, size + 4));
    CData = shrunk ? shrunk : buf;
    CDataSize = size + 4;
}

// Returns 1 if something was drawn. Packed bytes go straight into an open buffer; for the screen
// they are unpacked to 32 bits and handed to Display32. A plain 16-bit surface passes through
// effect, mirroring and then scaling, in that order.
int Bitmap::Display(int x, int y, int)
{
    BITMAP* target = VideoClass::CurrentTarget();
    if (!target) return 0; // no display and no buffer: nothing may be drawn
    if (Scaled == 1 && (ScaleW < 1 || ScaleH < 1)) return 0;
    if (!CData && !AllegBmp) {
        std::printf("Bitmap::Display: no data to display\n");
        return 0;
    }
    TellTextWindowDrawn(this, CData && !AllegBmp);
    if (CData && !AllegBmp) {
        if (VideoClass::current_handle != -1) {
            if (Width < 1 || Height < 1) return 0;
            // 0 is plain, 1 mirrored, 2 darkened and 3 both, with 4 added for an opaque picture:
            // opaque and mirrored gives 5.
            int mode = (Flags & BMF_MIRROR) ? 1 : 0;
            if (Effect == BME_DARKEN) mode = 2 + ((Flags & BMF_MIRROR) ? 1 : 0);
            if (!IsTransparent()) mode += 4;
            int xs = 65536, ys = 65536;
            if (Scaled == 1) {
                // Scale in 16.16 fixed point, where 65536 is full size: 50 for a width of 100
                // gives 32768. The product is taken in 64 bits because 65535 * 65536 does not fit
                // an int.
                xs = static_cast<int>(static_cast<long long>(ScaleW) * 65536 / Width);
                ys = static_cast<int>(static_cast<long long>(ScaleH) * 65536 / Height);
            }
            DrawCompBitmapToVB(Row16(target, 0), CData, x, y, target->w, target->h, xs, ys, mode, Width, Fade);
            return 1;
        }
        DeCompress32();
    }
    if (AllegBmp && bitmap_color_depth(AllegBmp) == 32) return Display32(x, y) ? 1 : 0;

    int result = 0;
    if ((Flags & BMF_OWNSURFACE) && AllegBmp && Width >= 1 && Height >= 1) {
        BITMAP* src = AllegBmp;
        BITMAP* effectCopy = nullptr;
        BITMAP* mirrorCopy = nullptr;
        if (Effect) {
            // The effect is applied to a duplicate, so repeated drawing does not build it up; if
            // no duplicate can be made the picture is drawn without it.
            effectCopy = Surface::Copy16(src);
            if (effectCopy) {
                ApplyEffect(effectCopy, target, x, y, Effect, ColorR, ColorG, ColorB);
                src = effectCopy;
            }
        }
        if (Flags & BMF_MIRROR) {
            mirrorCopy = Surface::Mirrored(src);
            if (mirrorCopy) src = mirrorCopy;
        }
        if (Scaled != 1) {
            // Fade applies here to unscaled transparent pictures and is turned round into opacity:
            // a Fade of 55 draws at 200.
            if (IsTransparent() && Fade > 0)
                Surface::Translucent(src, target, x, y, 255 - Fade);
            else
                Surface::Blit(src, target, 0, 0, x, y, src->w, src->h, IsTransparent());
        } else if (Video->AntiAliasScale != 1) {
            Surface::Stretch(src, target, x, y, ScaleW, ScaleH, IsTransparent());
        } else if (IsTransparent()) {
            aa_set_mode(2);
            aa_stretch_sprite(target, src, x, y, ScaleW, ScaleH);
        } else {
            AntiAliasStretchBlit(src, target, src->w, src->h, x, y, ScaleW, ScaleH);
        }
        if (effectCopy) destroy_bitmap(effectCopy);
        if (mirrorCopy) destroy_bitmap(mirrorCopy);
        result = 1;
    }
    // With packed bytes at hand the surface is just a working copy, so it is given up after
    // drawing.
    if (CData) FreeMemory();
    CheckGrab(-1);
    return result;
}

// Draws a 32-bit surface with its alpha, unpacking first if needed, and returns false for any
// other depth. Of the effects just BME_COLORIZE changes pixels here; scale, mirror and Fade are
// not applied.
bool Bitmap::Display32(int x, int y, int)
{
    if (CData && !AllegBmp) DeCompress32();
    BITMAP* target = VideoClass::CurrentTarget();
    bool drawn = false;
    if (target && AllegBmp && Width >= 1 && Height >= 1 && bitmap_color_depth(AllegBmp) == 32) {
        BITMAP* src = AllegBmp;
        BITMAP* copy = nullptr;
        if (Effect) {
            copy = create_bitmap_ex(32, AllegBmp->w, AllegBmp->h);
            if (copy) {
                blit(AllegBmp, copy, 0, 0, 0, 0, AllegBmp->w, AllegBmp->h);
                if (Effect == BME_COLORIZE) {
                    for (int j = 0; j < copy->h; ++j) {
                        uint32_t* row = reinterpret_cast<uint32_t*>(copy->line[j]);
                        for (int i = 0; i < copy->w; ++i) {
                            int p = static_cast<int>(row[i]);
                            int r = getr32(p), g = getg32(p), b = getb32(p), a = geta32(p);
                            if (!r && !g && !b) continue;
                            r = Clamp(r + ColorR, 1, 255);
                            g = Clamp(g + ColorG, 1, 255);
                            b = Clamp(b + ColorB, 1, 255);
                            row[i] = static_cast<uint32_t>(makeacol32(r, g, b, a));
                        }
                    }
                }
                src = copy;
            }
        }
        Surface::Alpha32(src, target, x, y);
        // The blender is global to Allegro, so a fixed one is set after the alpha drawing for
        // whatever translucent drawing follows.
        set_trans_blender(255, 255, 255, 255);
        if (copy) destroy_bitmap(copy);
        drawn = true;
    }
    CheckGrab(-1);
    if (CData) FreeMemory();
    return drawn;
}

// Draws a part of the picture at its natural size, without effect, mirror, scale or Fade. The
// result is true even when there was no target or surface to draw with.
bool Bitmap::DisplayRegion(int sx, int sy, int w, int h, int dx, int dy, int)
{
    // Comes before unpacking, while the test still tells which form the picture is in.
    TellTextWindowDrawn(this, CData && !AllegBmp);
    if (CData && !AllegBmp) DeCompress32();
    BITMAP* target = VideoClass::CurrentTarget();
    if (target && AllegBmp) Surface::Blit(AllegBmp, target, sx, sy, dx, dy, w, h, IsTransparent());
    if (CData) FreeMemory();
    CheckGrab(-1);
    return true;
}

// Draws through the codec's z-buffered call, which takes packed bytes, so a plain picture is
// packed on first use and loses its surface. 0 comes back when there is no size or no packed form.
uintptr_t Bitmap::DrawtoVBZ(int x, int y, int z)
{
    if (Width == 0 || Height == 0) return 0;
    if (!CData) Compress(true);
    if (!CData) return 0;
    TellTextWindowDrawn(this, true);
    int xs = 65536, ys = 65536;
    if (Scaled == 1) {
        // A scaled side under 6 pixels is not drawn here, whereas Display accepts sides down to 1.
        if (ScaleW < 6 || ScaleH < 6) return 0;
        xs = static_cast<int>(static_cast<long long>(ScaleW) * 65536 / Width);
        ys = static_cast<int>(static_cast<long long>(ScaleH) * 65536 / Height);
    }
    // Clipping is fixed at 640 x 480 and z is shifted by 1000, so 5 is passed as 1005. The mode is
    // 0, so mirror, effect and opacity settings are not passed on.
    return DrawCompBitmapToVBZ(0, CData, x, y, 640, 480, xs, ys, 0, Width, Fade, z + 1000, KGlob.EngineMode);
}

// Saves the surface alone: a picture held just in packed form must be unpacked first or nothing is
// written. ".tga" is added to name even if it is already there.
void Bitmap::CreateImageFile(const char* name)
{
    if (!AllegBmp) return;
    std::string path = name ? std::string(name) + ".tga" : std::string("dbgdata.tga");
    SaveTGAFile(path.c_str(), AllegBmp);
}
