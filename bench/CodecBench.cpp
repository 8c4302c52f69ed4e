// A full-screen compressed picture drawn by the codec against Allegro's own
// plain, masked and translucent draws of the same picture and a memcpy of
// the frame, plus the encoder that makes the picture.
//   build-*/bin/CodecBench
#include <benchmark/benchmark.h>

#include <allegro.h>

#include <cstring>
#include <vector>

#include "CData.h"

namespace {

constexpr int W = 640, H = 480;

// A picture like the machine's backgrounds: smooth colour with a few
// transparent holes and a translucent band.
struct Picture {
    std::vector<uint16_t> pixels, alpha;
    std::vector<uint8_t> cdata;
    explicit Picture(bool withHoles) : pixels(size_t(W) * H), alpha(size_t(W) * H, 255)
    {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                size_t i = size_t(y) * W + x;
                pixels[i] = uint16_t(((x >> 4) << 11) | ((y >> 3) << 5) | ((x + y) >> 5 & 31)) | 1;
                if (!withHoles) continue;
                if ((x / 80 + y / 60) % 5 == 0)
                    alpha[i] = 0;
                else if (y >= 200 && y < 216)
                    alpha[i] = 128;
            }
        cdata.resize(CompressBitmapBound(W, H));
        uint32_t size = 0;
        CompressBitmap(cdata.data(), pixels.data(), &size, W, H, 4, alpha.data());
        cdata.resize(size);
    }
};

// Argument 1: holes and a translucent band; 0: a plain opaque picture.
const Picture& Pic(bool withHoles = true)
{
    static Picture plain(false), holes(true);
    return withHoles ? holes : plain;
}

void StartAllegro()
{
    static bool started = false;
    if (!started) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(16);
        started = true;
    }
}

void BM_DrawCompBitmapFullScreen(benchmark::State& state)
{
    const Picture& p = Pic(state.range(0) != 0);
    std::vector<uint16_t> frame(size_t(W) * H, 0x0841);
    SpriteClip(0, W - 1, 0, H - 1);
    for (auto _ : state) {
        DrawCompBitmapToVB(frame.data(), p.cdata.data(), 0, 0, W, H, 65536, 65536, 0, W, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCompBitmapFullScreen)->Arg(0)->Arg(1);

// Allegro's own full-screen draws of the same picture: a plain copy; a
// masked copy, whose source has the picture's holes in Allegro's mask
// colour; and a translucent draw of the whole picture at half strength
// (the band's strength).
template <typename Draw> void AllegroFullScreen(benchmark::State& state, Draw draw)
{
    StartAllegro();
    const Picture& p = Pic();
    BITMAP* src = create_bitmap_ex(16, W, H);
    BITMAP* dst = create_bitmap_ex(16, W, H);
    for (int y = 0; y < H; y++) {
        uint16_t* line = reinterpret_cast<uint16_t*>(src->line[y]);
        for (int x = 0; x < W; x++) {
            const size_t i = size_t(y) * W + x;
            line[x] = p.alpha[i] == 0 ? uint16_t(MASK_COLOR_16) : p.pixels[i];
        }
    }
    clear_to_color(dst, 0x0841);
    for (auto _ : state) {
        draw(src, dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    destroy_bitmap(src);
    destroy_bitmap(dst);
}

void BM_AllegroBlitFullScreen(benchmark::State& state)
{
    AllegroFullScreen(state, [](BITMAP* src, BITMAP* dst) { blit(src, dst, 0, 0, 0, 0, W, H); });
}
BENCHMARK(BM_AllegroBlitFullScreen);

void BM_AllegroMaskedBlitFullScreen(benchmark::State& state)
{
    AllegroFullScreen(state, [](BITMAP* src, BITMAP* dst) { masked_blit(src, dst, 0, 0, 0, 0, W, H); });
}
BENCHMARK(BM_AllegroMaskedBlitFullScreen);

void BM_AllegroTranslucentFullScreen(benchmark::State& state)
{
    set_trans_blender(0, 0, 0, 128);
    AllegroFullScreen(state, [](BITMAP* src, BITMAP* dst) { draw_trans_sprite(dst, src, 0, 0); });
}
BENCHMARK(BM_AllegroTranslucentFullScreen);

// The floor: one frame's pixels copied in memory.
void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint16_t> from(size_t(W) * H, 0x1234), to(size_t(W) * H);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame);

void BM_CompressBitmapFullScreen(benchmark::State& state)
{
    const Picture& p = Pic();
    std::vector<uint8_t> out(CompressBitmapBound(W, H));
    for (auto _ : state) {
        uint32_t size = 0;
        CompressBitmap(out.data(), p.pixels.data(), &size, W, H, 4, p.alpha.data());
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_CompressBitmapFullScreen);

} // namespace

BENCHMARK_MAIN();
