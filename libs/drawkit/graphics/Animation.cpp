// KSmack animation handles over the FLI player.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NVRAMImage.h"
#include "PaletteFrames.h"
#include "RADBitmap.h"
#include "StopRequest.h"
#include "VideoClass.h"
#include "flic.h"
#include "kglob.h"
#include "langtran.h"

using namespace fontlayer;

namespace {

// Directories and missing paths both give false, so a folder that happens to bear the composed
// name is not taken for an animation.
bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Finds ".flc" in either case anywhere in the name, not just at its end, so "a.FLC.old" counts as
// having it. The && chain stops at the terminating zero, which keeps the look-ahead inside the
// string.
bool HasFlcExtension(const char* name)
{
    for (const char* p = name; *p; ++p)
        if (p[0] == '.' && std::tolower(static_cast<unsigned char>(p[1])) == 'f'
            && std::tolower(static_cast<unsigned char>(p[2])) == 'l'
            && std::tolower(static_cast<unsigned char>(p[3])) == 'c')
            return true;
    return false;
}

// Works in place: out never overtakes in, because each step writes at most one character. The
// doubling test looks at what was already written, so the slash in "a\/b" is dropped after the
// converted backslash and the result is "a/b".
void NormaliseSlashes(char* s)
{
    char* out = s;
    for (const char* in = s; *in; ++in) {
        if (*in == '\\') {
            *out++ = '/';
            continue;
        }
        if (*in == '/' && out > s && out[-1] == '/') continue;
        *out++ = *in;
    }
    *out = 0;
}

// out must have room for KSMACK_NAME_SIZE bytes. The cut comes after the extension is added, so an
// overlong name loses its tail, ".flc" included.
void ComposeFor(const char* name, char* out, unsigned char where, unsigned long lang)
{
    char folder[KSMACK_NAME_SIZE];
    GetLocation(where, folder, lang);
    std::string full = std::string(folder) + name + (HasFlcExtension(name) ? "" : ".flc");
    // Longer names are cut: the handle keeps at most 255 characters.
    full.resize(std::min(full.size(), static_cast<size_t>(KSMACK_NAME_SIZE - 1)));
    std::memcpy(out, full.c_str(), full.size() + 1);
    NormaliseSlashes(out);
}

unsigned long CurrentLanguage()
{
    // A stored language of 0 counts as not set and becomes language 1.
    return NVRAMData.CurrentLanguage ? NVRAMData.CurrentLanguage : 1;
}

// The frame just decoded, copied into target at its size: straight for an
// 8-bit target, through pal for a deeper one.
void CopyFrame(BITMAP* frame, RADBitmap* target, const RADPalEntry* pal)
{
    // A null target is normal: a handle has none until AnimationToBitmap or AnimationToScreen
    // gives it one, and until then decoded frames are simply not copied.
    if (!frame || !target || !target->Bmp) return;
    if (bitmap_color_depth(target->Bmp) == 8)
        blit(frame, target->Bmp, 0, 0, 0, 0, target->Bmp->w, target->Bmp->h);
    else
        Convert8To16(frame, target->Bmp, pal, false);
}

} // namespace

// Builds the path for the current language and, when bit 0 of where is set, falls back to other
// languages until a file exists. The last path tried stays in out even if no such file exists, so
// callers must still test or open it. Without bit 0 the first path is returned untested.
void ComposeFullFlicFileName(char* name, char* out, unsigned char where)
{
    if (!out) return;
    // Emptied before the name is checked, so callers that print the path after passing a null name
    // print an empty string.
    out[0] = 0;
    if (!name) return;
    const unsigned long lang = CurrentLanguage();
    ComposeFor(name, out, where, lang);
    if (!(where & 1) || FileExists(out)) return;
    // A substitute of 0 means there is none, and the second try then goes straight to the fallback
    // language.
    const unsigned long sub = KGlob.SubstituteLanguage[LangToInx(lang) % 32];
    ComposeFor(name, out, where, sub ? sub : KGlob.FallbackLanguage);
    if (FileExists(out)) return;
    ComposeFor(name, out, where, KGlob.FallbackLanguage ? KGlob.FallbackLanguage : 1);
}

// Returns a handle to be released with AnimationClose, or null on failure. The composed path
// stored in Name is the key by which later calls reach the player, so it must stay unchanged while
// the handle lives.
KSmack* AnimationOpen(unsigned char, char* name, unsigned char where)
{
    char full[KSMACK_NAME_SIZE];
    ComposeFullFlicFileName(name, full, where);
    if (!name || !FileExists(full)) {
        std::printf("allocanimation %s does not exist\n", full);
        return nullptr;
    }
    // Zeroed memory leaves Target null, so stepping a fresh handle decodes without drawing.
    KSmack* h = static_cast<KSmack*>(std::calloc(1, sizeof(KSmack)));
    if (!h) return nullptr;
    std::memcpy(h->Name, full, sizeof h->Name);
    if (open_fli(h->Name) != 0) {
        // A handle on an animation that is not open would only mislead
        // later calls; the caller gets the same null as for a missing file.
        std::printf("allocanimation open_fli error\n");
        std::free(h);
        return nullptr;
    }
    h->Width = static_cast<uint32_t>(get_fli_width(h->Name));
    h->Height = static_cast<uint32_t>(get_fli_height(h->Name));
    h->FrameTime = static_cast<uint32_t>(get_fli_frame_time(h->Name));
    h->Frames = static_cast<uint32_t>(get_fli_frame_count(h->Name));
    // 0 means no frame has been decoded yet; AnimationGoto reopens the animation in that state
    // instead of stepping forward.
    h->Frame = 0;
    return h;
}

// Target is not freed here: a bitmap set by the caller remains the caller's, and a screen target
// stays in anisubscreen until AnimationToScreen replaces it.
void AnimationClose(KSmack* h)
{
    if (!h) return;
    close_fli(h->Name);
    std::free(h);
}

// Keeps just the pointer, so the bitmap must outlive the steps that draw into it. Passing null
// stops the copying while decoding goes on.
void AnimationToBitmap(KSmack* h, RADBitmap* b)
{
    if (h) h->Target = b;
}

// Makes a sub-bitmap of the screen the handle's target, so frames copied by AnimationStep appear
// on the screen directly.
void AnimationToScreen(KSmack* h, unsigned long x, unsigned long y)
{
    if (!h) return;
    if (anisubscreen) freeframe(anisubscreen);
    anisubscreen = nullptr;
    BITMAP* s = VideoClass::ScreenBitmap();
    // The unsigned comparison also refuses negative coordinates, which arrive as huge numbers, so
    // the casts to int below cannot go negative.
    if (!s || x >= static_cast<unsigned long>(s->w) || y >= static_cast<unsigned long>(s->h) || !h->Width
        || !h->Height) {
        h->Target = nullptr;
        return;
    }
    // Clipped to the screen's right edge: a 100 wide animation at x = 600 on a 640 wide screen
    // gets 40 columns.
    const int w = std::min(static_cast<int>(h->Width), s->w - static_cast<int>(x));
    const int hh = std::min(static_cast<int>(h->Height), s->h - static_cast<int>(y));
    RADBitmap* r = static_cast<RADBitmap*>(std::calloc(1, sizeof(RADBitmap)));
    if (!r) return;
    r->Bmp = create_sub_bitmap(s, static_cast<int>(x), static_cast<int>(y), w, hh);
    if (!r->Bmp) {
        std::free(r);
        return;
    }
    r->Width = static_cast<uint32_t>(w);
    r->Height = static_cast<uint32_t>(hh);
    GetHardwarePalette(r->Pal);
    anisubscreen = r;
    h->Target = r;
}

// Decodes one frame, copies it to the target and counts it. A false result leaves the frame
// counter as it was.
bool fontlayer::AnimationStep(KSmack* h, unsigned char loop, bool withPalette)
{
    if (!h) return false;
    if (next_fli_frame(h->Name, loop) != 0) return false;
    BITMAP* frame = get_fli_bitmap(h->Name);
    RGB* pal = get_fli_palette(h->Name);
    if (!frame || !pal) return false;
    RADPalEntry current[256];
    if (withPalette) {
        // These raw copies depend on RGB and RADPalEntry having the same memory layout.
        std::memcpy(h->Pal, pal, sizeof h->Pal);
        // The screen target is left out: it keeps the palette read when AnimationToScreen made it.
        if (h->Target && h->Target != anisubscreen) std::memcpy(h->Target->Pal, pal, sizeof h->Target->Pal);
        SetHardwarePalette(h->Pal);
        std::memcpy(current, h->Pal, sizeof current);
    } else {
        // Without palette changes, a deeper target is converted through the colours now in the
        // hardware palette, and h->Pal stays as it was.
        GetHardwarePalette(current);
    }
    CopyFrame(frame, h->Target, current);
    ++h->Frame;
    // When looping, the counter wraps to 1 rather than 0: after frame 10 of 10 the next step gives
    // frame 1.
    if (loop && h->Frame > h->Frames) h->Frame = 1;
    return true;
}

void AnimationAdvance(KSmack* h, unsigned char loop)
{
    AnimationStep(h, loop, true);
}

void AnimationAdvanceNoPalette(KSmack* h, unsigned char loop)
{
    AnimationStep(h, loop, false);
}

// Moves the player without copying to the target; the picture appears there with the next advance.
// Frame 0 is accepted and puts the handle back to its just-opened state.
unsigned long AnimationGoto(KSmack* h, unsigned long n)
{
    if (!h) return n;
    // Decoding up to a frame the animation does not have would run the
    // player round and round for as long as the number is large.
    if (n > h->Frames) {
        std::printf("AnimationGoto: frame %lu of %u refused\n", n, h->Frames);
        return h->Frame;
    }
    // Frame 1 always restarts: after a reopen the next decode is the first
    // frame again, which is what rewinding callers rely on.
    if (h->Frame == n && n != 1) return n;
    // Going forward needs no reopening: from frame 3 to 7, f runs from 3 to 6 and four frames are
    // decoded.
    if (n > h->Frame && h->Frame != 0 && n != 1) {
        for (unsigned long f = h->Frame; f < n; ++f)
            if (next_fli_frame(h->Name, 1) != 0) break;
    } else {
        // A frame builds on those before it, so going back means reopening and decoding from the
        // start. For n = 3 two frames are decoded and the third comes next; for n = 1 none are.
        open_fli(h->Name);
        for (unsigned long f = 1; f < n && f <= h->Frames; ++f)
            if (next_fli_frame(h->Name, 1) != 0) break;
    }
    h->Frame = static_cast<uint32_t>(n);
    return n;
}

void AnimationBackToStart(KSmack* h)
{
    AnimationGoto(h, 1);
}

void AnimationDelay(KSmack* h)
{
    // FrameTime is in milliseconds and usleep takes microseconds: 70 becomes 70000.
    if (h) usleep(static_cast<useconds_t>(h->FrameTime) * 1000);
}

int AnimationStillDelay(KSmack* h)
{
    return h ? get_fli_timer(h->Name) : 0;
}

unsigned long AnimationFrames(KSmack* h)
{
    return h ? h->Frames : 0;
}
unsigned long AnimationWidth(KSmack* h)
{
    return h ? h->Width : 0;
}
unsigned long AnimationHeight(KSmack* h)
{
    return h ? h->Height : 0;
}

namespace {

// Returns a copy in a new frame owned by the caller, because the player's own bitmap changes with
// further decoding. As a side effect the frame's palette becomes the hardware palette.
RADBitmap* TakeFrame(char* full)
{
    BITMAP* frame = get_fli_bitmap(full);
    RGB* pal = get_fli_palette(full);
    if (!frame || !pal) return nullptr;
    RADBitmap* b = allocframe(static_cast<unsigned long>(frame->w), static_cast<unsigned long>(frame->h), 8);
    if (!b) return nullptr;
    blit(frame, b->Bmp, 0, 0, 0, 0, frame->w, frame->h);
    std::memcpy(b->Pal, pal, sizeof b->Pal);
    SetHardwarePalette(b->Pal);
    return b;
}

} // namespace

RADBitmap* AnimationLoadToBitmap(char* name, unsigned char where)
{
    char full[KSMACK_NAME_SIZE];
    ComposeFullFlicFileName(name, full, where);
    // An animation already open in the player is read through its slot and left open, since a
    // handle may still be using it.
    if (name && get_flic_index(full) != FLI_SLOTS) {
        if (get_fli_frame(full) == 0) open_fli(full);
        if (next_fli_frame(full, 1) != 0) return nullptr;
        RADBitmap* b = TakeFrame(full);
        const int steps = get_fli_frame(full) + 1;
        for (int i = 0; i < steps; ++i)
            if (next_fli_frame(full, 1) != 0) break;
        return b;
    }
    if (!name || !FileExists(full)) {
        std::printf("AnimationLoadToBitmap %s does not exist\n", full);
        return nullptr;
    }
    if (open_fli(full) != 0) {
        std::printf("AnimationLoadToBitmap open_fli error\n");
        return nullptr;
    }
    RADBitmap* b = nullptr;
    // The animation was opened just for this picture, so it is closed again; b is a copy and
    // survives that.
    if (next_fli_frame(full, 0) == 0) b = TakeFrame(full);
    close_fli(full);
    return b;
}

namespace {

int StopAsked()
{
    return StopRequest::Pending() ? 1 : 0;
}

} // namespace

// Blocks until the animation ends. loops counts repeats after the first pass, so 0 plays once and
// 2 plays three times. With trans at -1 frames go opaque to the screen through play_fli; otherwise
// one palette entry is left out pixel by pixel.
void AnimationPlay(
    unsigned long x, unsigned long y, unsigned long loops, unsigned long trans, char* name, unsigned char where)
{
    char full[KSMACK_NAME_SIZE];
    ComposeFullFlicFileName(name, full, where);
    BITMAP* s = VideoClass::ScreenBitmap();
    if (!s) return;
    // A stop request ends the animation between frames.
    for (unsigned long pass = 0; pass <= loops && !StopRequest::Pending(); ++pass) {
        // Reopened on every pass, so that decoding starts from the first frame again.
        if (!name || open_fli(full) != 0) {
            std::printf("could not play animation: %s\n", full);
            return;
        }
        if (trans == static_cast<unsigned long>(-1)) {
            const int w = get_fli_width(full), h = get_fli_height(full);
            if (x >= static_cast<unsigned long>(s->w) || y >= static_cast<unsigned long>(s->h)) return;
            BITMAP* area = create_sub_bitmap(s, static_cast<int>(x), static_cast<int>(y),
                std::min(w, s->w - static_cast<int>(x)), std::min(h, s->h - static_cast<int>(y)));
            if (!area) return;
            play_fli(full, area, 0, StopAsked);
            destroy_bitmap(area);
            continue;
        }
        const int frames = get_fli_frame_count(full);
        for (int f = 0; f < frames && !StopRequest::Pending(); ++f) {
            if (next_fli_frame(full, 0) != 0) break;
            RADPalEntry pal[256];
            std::memcpy(pal, get_fli_palette(full), sizeof pal);
            for (RADPalEntry& e : pal)
                if (e.r == 0 && e.g == 0 && e.b == 0) e.r = e.g = e.b = 5;
            // Must come after the loop above, which would otherwise lift a black transparent entry
            // to 5 as well.
            pal[trans & 255].r = pal[trans & 255].g = pal[trans & 255].b = 0;
            BITMAP* frame16 = Make16(get_fli_bitmap(full), pal);
            if (frame16) {
                // Black now only marks the transparent entry.
                for (int yy = 0; yy < frame16->h; ++yy) {
                    // Transparency is decided by the palette index of the source pixel, so another
                    // entry with the same colour is still drawn.
                    const uint8_t* in = get_fli_bitmap(full)->line[yy];
                    for (int xx = 0; xx < frame16->w; ++xx)
                        if (in[xx] != (trans & 255))
                            putpixel(s, static_cast<int>(x) + xx, static_cast<int>(y) + yy,
                                reinterpret_cast<uint16_t*>(frame16->line[yy])[xx]);
                }
                destroy_bitmap(frame16);
            }
            while (get_fli_timer(full) > 0) usleep(1000);
        }
        close_fli(full);
    }
}
