// The animation members of Bitmap: an FLI/FLC animation decoded into an
// 8-bit frame and drawn through the Bitmap's own copy of the frame palette.
#include <allegro.h>

#include <cstring>

#include "Bitmap.h"
#include "Graphics.h"
#include "PaletteFrames.h"
#include "RADBitmap.h"
#include "VideoClass.h"

using namespace fontlayer;

namespace {

// The cast only relabels the Bitmap's palette array. The size check below it keeps whole-array
// copies between the two entry types valid.
RADPalEntry* PalOf(Bitmap* b)
{
    return reinterpret_cast<RADPalEntry*>(b->Pal);
}
static_assert(sizeof(BitmapPalEntry) == sizeof(RADPalEntry), "Bitmap and frame palettes share a layout");

} // namespace

void Bitmap::SmackAnimationLoad(char* name, unsigned char flags)
{
    SmackAnimationUnload();
    // The handle and the frame are held in locals until both exist, so a failure leaves no
    // half-set members. The earlier animation is already closed by then and does not come back.
    KSmack* h = AnimationOpen(6, name, flags);
    if (!h) return;
    RADBitmap* frame = allocframe(h->Width, h->Height, 8);
    if (!frame) {
        AnimationClose(h);
        return;
    }
    // The unload above frees the frame only when an animation was open, so a still frame from
    // AssignSmack can remain here.
    if (Frame8) freeframe(Frame8);
    Anim = h;
    AnimFrames = h->Frames;
    Width = static_cast<int32_t>(h->Width);
    Height = static_cast<int32_t>(h->Height);
    Frame8 = frame;
    AnimationToBitmap(Anim, Frame8);
    AnimationAdvance(Anim, 0);
    AnimFrame = 1;
    Flags |= BMF_ANIMOPEN;
}

void Bitmap::SmackAnimationUnload()
{
    // Without an open animation nothing is released, and a still frame stays in place.
    if (!(Flags & BMF_ANIMOPEN)) return;
    AnimationClose(Anim);
    Anim = nullptr;
    if (Frame8) freeframe(Frame8);
    Frame8 = nullptr;
    // Clearing BMF_PALREADY makes the next draw copy the palette of whatever frame comes next.
    Flags &= static_cast<uint8_t>(~(BMF_ANIMOPEN | BMF_PALREADY));
    std::memset(Pal, 0, sizeof Pal);
}

bool Bitmap::SmackAnimationAdvance(unsigned char loop)
{
    if (!(Flags & BMF_ANIMOPEN)) return false;
    AnimationAdvanceNoPalette(Anim, loop);
    // AnimFrame runs from 1 to AnimFrames. With 10 frames, advancing from 10 gives 11, so the
    // count returns to 1 and false reports the wrap. False also means that no animation is open.
    if (++AnimFrame > AnimFrames) {
        AnimFrame = 1;
        return false;
    }
    return true;
}

bool Bitmap::SmackAnimationAdvanceWithPal(unsigned char loop)
{
    if (!(Flags & BMF_ANIMOPEN)) return false;
    AnimationAdvance(Anim, loop);
    if (++AnimFrame > AnimFrames) {
        AnimFrame = 1;
        return false;
    }
    return true;
}

void Bitmap::SmackAnimationRewind()
{
    if (!(Flags & BMF_ANIMOPEN)) return;
    AnimationGoto(Anim, 1);
    SmackAnimationAdvance(0);
}

void Bitmap::SmackAnimationJumpTo(int n)
{
    // Numbers below 1 are refused before the cast, which would turn a negative one into a huge
    // frame number.
    if (!(Flags & BMF_ANIMOPEN) || n < 1) return;
    AnimationGoto(Anim, static_cast<unsigned long>(n));
    SmackAnimationAdvance(0);
}

// The current frame is drawn first and the advance prepares the next one. Bit 8 holds the frame,
// bit 32 holds it while AnimationStillDelay is not zero, and bit 4 asks for looping. With flags 36
// (32 + 4) and no delay left, it advances with loop 1. The result says whether an advance was
// made, not whether the animation wrapped.
bool Bitmap::SmackAnimationDisplay(int x, int y, unsigned char flags)
{
    bool advanced = false;
    if (Flags & BMF_ANIMOPEN) {
        DisplaySmack(static_cast<unsigned short>(x), static_cast<unsigned short>(y), flags);
        if (!(flags & 8) && !((flags & 32) && AnimationStillDelay(Anim) != 0)) {
            SmackAnimationAdvance((flags & 4) ? 1 : 0);
            advanced = true;
        }
    }
    CheckGrab(-1);
    return advanced;
}

void Bitmap::SmackAnimationChangeFRate(int)
{
}

void Bitmap::AssignSmack(RADBitmap* frame)
{
    // The Bitmap takes ownership of the frame and frees the one it held. Passing the same frame
    // again must not free it, and null just drops the old one.
    if (Frame8 && Frame8 != frame) freeframe(Frame8);
    Flags &= static_cast<uint8_t>(~BMF_PALREADY);
    Frame8 = frame;
}

void Bitmap::LoadSmack(char* name, unsigned char flags, unsigned char convflags)
{
    // A still picture replaces whatever frame the Bitmap held.
    if (Flags & BMF_ANIMOPEN) SmackAnimationUnload();
    // A failed load keeps a still frame and the surface, but an open animation has already been
    // closed.
    RADBitmap* frame = AnimationLoadToBitmap(name, flags);
    if (!frame) return;
    if (Frame8) freeframe(Frame8);
    Frame8 = frame;
    // Entry 0 is blackened before ConvertSmack copies the palette. Afterwards the frame is freed,
    // as the picture then lives in the 16-bit surface.
    Frame8->Pal[0].r = Frame8->Pal[0].g = Frame8->Pal[0].b = 0;
    ConvertSmack(convflags);
    freeframe(Frame8);
    Frame8 = nullptr;
    std::memset(Pal, 0, sizeof Pal);
    Flags &= static_cast<uint8_t>(~BMF_PALREADY);
    Flags |= BMF_OWNSURFACE;
}

void Bitmap::ConvertSmack(unsigned char flags)
{
    if (!Frame8 || !Frame8->Bmp) return;
    SetDim(Frame8->Bmp->w, Frame8->Bmp->h);
    // Checked after SetDim, which prepares the surface for the frame's size; any depth but 16 is
    // left unconverted.
    if (!AllegBmp || bitmap_color_depth(AllegBmp) != 16) return;
    RADPalEntry pal[256];
    if (flags & 2)
        GetHardwarePalette(pal);
    else
        std::memcpy(pal, Frame8->Pal, sizeof pal);
    clear_to_color(AllegBmp, 0);
    Convert8To16(Frame8->Bmp, AllegBmp, pal, false);
    if (flags & 1) FlipVertical(AllegBmp);
}

void Bitmap::InitLCPal(unsigned char)
{
    if (!Frame8) return;
    // This is a snapshot: later changes to the frame's palette do not show until BMF_PALREADY is
    // cleared.
    std::memcpy(Pal, Frame8->Pal, sizeof Pal);
    Pal[0].r = Pal[0].g = Pal[0].b = 0;
    Flags |= BMF_PALREADY;
}

bool Bitmap::DisplaySmack(unsigned short x, unsigned short y, unsigned char flags)
{
    if (flags & 64) {
        // A Width of 0 marks a frame not yet converted. The conversion gives the frame up, so
        // later calls go straight to Display.
        if (Width == 0 && Frame8) {
            // Bit 2 is masked out so that the frame's own palette is used, while the flip bit
            // stays: 67 becomes 65.
            ConvertSmack(flags & static_cast<unsigned char>(~2));
            freeframe(Frame8);
            Frame8 = nullptr;
        }
        Display(x, y);
        CheckGrab(-1);
        return true;
    }
    if (!Frame8 || !Frame8->Bmp) return false;
    RADPalEntry work[256];
    // Without bit 2 the Bitmap's palette is installed as the hardware palette. With it the current
    // hardware palette is used as it stands and Effect is ignored.
    if (!(flags & 2)) {
        if (!(Flags & BMF_PALREADY)) InitLCPal(0);
        // Effects change this copy only, so they do not build up from one draw to the next.
        std::memcpy(work, PalOf(this), sizeof work);
        if (Effect == BME_COLORIZE) {
            // The deltas are on the 0..255 scale, the palette on 0..63.
            for (RADPalEntry& e : work) {
                // A red of 40 with ColorR 120 gives 40 + 30 = 70, held to 63.
                e.r = static_cast<uint8_t>(Clamp(e.r + (ColorR >> 2), 1, 63));
                e.g = static_cast<uint8_t>(Clamp(e.g + (ColorG >> 2), 1, 63));
                e.b = static_cast<uint8_t>(Clamp(e.b + (ColorB >> 2), 1, 63));
            }
        } else if (Effect == BME_GREY) {
            for (RADPalEntry& e : work) {
                const int sum = e.r + e.g + e.b;
                if (sum > 0) e.r = e.g = e.b = static_cast<uint8_t>(sum / 3);
            }
        }
        SetHardwarePalette(work);
    } else {
        GetHardwarePalette(work);
    }
    if (flags & 1) FlipVertical(Frame8->Bmp);
    BITMAP* target = VideoClass::CurrentTarget();
    if (target && bitmap_color_depth(target) == 16) {
        if (!(Flags & BMF_TRANS)) {
            Convert8To16(Frame8->Bmp, target, work, false, x, y);
        } else if (Fade > 0) {
            BITMAP* tmp = Make16(Frame8->Bmp, work);
            if (tmp) {
                for (int yy = 0; yy < tmp->h; ++yy)
                    for (int xx = 0; xx < tmp->w; ++xx) {
                        const int tx = x + xx, ty = y + yy;
                        // Pixels are written straight into the target's lines, which bypasses
                        // Allegro's clipping, so the clip rectangle is tested here; its right and
                        // bottom edges are exclusive.
                        if (tx < target->cl || tx >= target->cr || ty < target->ct || ty >= target->cb) continue;
                        const int p = reinterpret_cast<uint16_t*>(tmp->line[yy])[xx];
                        if (!p) continue;
                        uint16_t& d = reinterpret_cast<uint16_t*>(target->line[ty])[tx];
                        // Fade is the target's share: at Fade 55 the picture weighs 200 of 255,
                        // and a red of 255 over 0 gives 200.
                        const int a = 255 - Fade;
                        const int r = (Red8p(p) * a + Red8p(d) * (255 - a)) / 255;
                        const int g = (Green8p(p) * a + Green8p(d) * (255 - a)) / 255;
                        const int b = (Blue8p(p) * a + Blue8p(d) * (255 - a)) / 255;
                        const uint16_t out = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                        // Zero counts as transparent in this path, so a blend that comes out as 0
                        // is stored as 1, the darkest blue.
                        d = out ? out : 1;
                    }
                destroy_bitmap(tmp);
            }
        } else {
            Convert8To16(Frame8->Bmp, target, work, true, x, y);
        }
    }
    CheckGrab(-1);
    return true;
}
