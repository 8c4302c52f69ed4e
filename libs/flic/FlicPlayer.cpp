/*
 * Keeps a fixed table of open animations and forwards calls to the decoder in the slot whose
 * stored path matches the caller's block. The path is looked up afresh on each call, so callers
 * hold no handle that could go stale. A slot is taken exactly while its decoder pointer is set.
 * play_fli is built from the other public calls: open, decode, draw, call back, wait, close.
 */
#include "flic.h"

#include "FlicDecoder.h"
#include "hostkit.h"

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// The caller's block is 255 bytes at least; nothing past it is read.
constexpr size_t NameBlock = 255;

struct Slot {
    std::string Name;
    std::unique_ptr<FlicDecoder> Dec;
    uint32_t Due = 0;
};

std::array<Slot, FLI_SLOTS>& Table()
{
    static std::array<Slot, FLI_SLOTS> slots;
    return slots;
}

// strnlen answers 255 when no NUL lies in the block, so the longest accepted name has 254
// characters.
bool NameOf(const char* anim, std::string* name)
{
    if (!anim) return false;
    size_t n = strnlen(anim, NameBlock);
    if (n == 0 || n == NameBlock) return false;
    name->assign(anim, n);
    return true;
}

// An unusable name gives the same answer as one that is not open, so a caller must compare the
// result with FLI_SLOTS before indexing the table.
int Find(const char* anim)
{
    std::string name;
    if (!NameOf(anim, &name)) return FLI_SLOTS;
    auto& t = Table();
    for (int i = 0; i < FLI_SLOTS; i++)
        if (t[i].Dec && t[i].Name == name) return i;
    return FLI_SLOTS;
}

FlicDecoder* Open(const char* anim)
{
    int i = Find(anim);
    return i < FLI_SLOTS ? Table()[i].Dec.get() : nullptr;
}

void Release(int i)
{
    Table()[i].Dec.reset();
    Table()[i].Name.clear();
}

} // namespace

int open_fli(char* anim)
{
    std::string name;
    if (!NameOf(anim, &name)) {
        fprintf(stderr, "open_fli: the animation name is empty or not terminated\n");
        return FLI_ERROR;
    }
    auto& t = Table();
    // The slot already holding this name comes first, so a name never sits in two slots; otherwise
    // the lowest free slot is taken.
    int i = Find(anim);
    if (i == FLI_SLOTS)
        for (i = 0; i < FLI_SLOTS && t[i].Dec; i++)
            ;
    if (i == FLI_SLOTS) {
        fprintf(stderr, "open_fli: all %d animation slots are in use, %s not opened\n", FLI_SLOTS, name.c_str());
        return FLI_ERROR;
    }
    auto dec = std::make_unique<FlicDecoder>();
    if (!dec->Open(name)) {
        fprintf(stderr, "open_fli: %s\n", dec->Error().c_str());
        // When a reopen fails, this also closes the animation that was open under the name.
        Release(i);
        return FLI_ERROR;
    }
    t[i].Name = name;
    t[i].Dec = std::move(dec);
    t[i].Due = 0;
    return FLI_OK;
}

int next_fli_frame(char* anim, int loop)
{
    int i = Find(anim);
    if (i == FLI_SLOTS) return FLI_NOT_OPEN;
    Slot& s = Table()[i];
    int r = s.Dec->NextFrame(loop != 0);
    // Counted from now, not from the previous due time, so a late frame delays the later ones
    // instead of making them catch up.
    if (r == FLI_OK)
        s.Due = SystemTimer() + uint32_t(s.Dec->FrameTime());
    else if (r == FLI_ERROR)
        fprintf(stderr, "next_fli_frame: %s\n", s.Dec->Error().c_str());
    return r;
}

BITMAP* get_fli_bitmap(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->Bitmap() : nullptr;
}

RGB* get_fli_palette(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->Palette() : nullptr;
}

int get_fli_width(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->Width() : 0;
}

int get_fli_height(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->Height() : 0;
}

int get_fli_frame_count(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->Frames() : 0;
}

int get_fli_frame_time(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->FrameTime() : 0;
}

int get_fli_timer(char* anim)
{
    int i = Find(anim);
    if (i == FLI_SLOTS) return 0;
    // Signed difference: the clock wraps after ~49 days.
    int32_t left = int32_t(Table()[i].Due - SystemTimer());
    // With Due at 5 after the wrap and the clock at 0xFFFFFFFB, the difference is still 10 ms.
    return left > 0 ? left : 0;
}

int get_fli_frame(char* anim)
{
    FlicDecoder* d = Open(anim);
    return d ? d->Frame() : 0;
}

int get_flic_index(char* anim)
{
    return Find(anim);
}

void close_fli(char* anim)
{
    int i = Find(anim);
    if (i < FLI_SLOTS) Release(i);
}

void close_all_fli()
{
    for (int i = 0; i < FLI_SLOTS; i++) Release(i);
}

int play_fli(char* anim, BITMAP* bmp, int loop, int (*callback)())
{
    if (!bmp) return FLI_ERROR;
    int r = open_fli(anim);
    if (r != FLI_OK) return r;
    for (;;) {
        r = next_fli_frame(anim, loop);
        if (r != FLI_OK) break;
        if (bitmap_color_depth(bmp) == 8) {
            blit(get_fli_bitmap(anim), bmp, 0, 0, 0, 0, get_fli_width(anim), get_fli_height(anim));
        } else {
            // A deeper target converts through the frame's own colours.
            select_palette(get_fli_palette(anim));
            blit(get_fli_bitmap(anim), bmp, 0, 0, 0, 0, get_fli_width(anim), get_fli_height(anim));
            // Restores the palette selected before, so later colour conversions by the caller do
            // not use the frame's colours.
            unselect_palette();
        }
        if (callback) {
            // A callback that closes the animation ends the play: the timer then reads 0 and the
            // next step returns FLI_NOT_OPEN.
            int c = callback();
            if (c) {
                close_fli(anim);
                return c;
            }
        }
        while (get_fli_timer(anim) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close_fli(anim);
    return r == FLI_EOF ? FLI_OK : r;
}
