// One compositor frame with 30 sprites on screen of which one small sprite
// moves, against redrawing the whole screen (background plus every sprite)
// as the immediate drawing mode would.
//   build-*/bin/CompositorBench
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CData.h"
#include "Compositor.h"

namespace {

constexpr int W = COMP_SCREEN_W, H = COMP_SCREEN_H;
constexpr int Sprites = 30;

// Owns the memory the drawing code works on. The constructor hands raw pointers to pool, back and
// frame to global state, so a Scene has to stay in place and outlive the draws made with it.
struct Scene {
    std::vector<uint16_t> back, frame;
    std::vector<uint8_t> pool;
    std::vector<std::vector<uint8_t>> images;
    std::vector<int> xs, ys, ws;

    static std::vector<uint8_t> Image(int w, int h, uint16_t colour, bool round)
    {
        std::vector<uint16_t> px(size_t(w) * h, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
                // dx and dy are twice the distance from the centre, which keeps the test in
                // integers. At 24 x 24 the limit is 576, a circle of radius 12 that reaches the
                // edges; at 96 x 72 it is 6912, a radius of about 41.6, so top and bottom are cut
                // flat.
                bool inside = !round || dx * dx + dy * dy <= w * h;
                px[size_t(y) * w + x] = inside ? uint16_t(colour + x) : 0;
            }
        std::vector<uint8_t> out(CompressBitmapBound(w, h));
        uint32_t size = 0;
        CompressBitmap(out.data(), px.data(), &size, w, h, 4, nullptr);
        out.resize(size);
        return out;
    }

    Scene() : back(size_t(W) * H, 0x0841), frame(size_t(W) * H), pool(2000100 + 10)
    {
        DGMem = pool.data();
        DGSize = 2000100;
        DGAInitGraph();
        ClearSpriteScreen();
        CompositorSetBackground(back.data(), W);
        CompositorSetFrame(frame.data(), W);
        for (int i = 0; i < Sprites; i++) {
            bool mover = i == Sprites - 1;
            int w = mover ? 24 : 96, h = mover ? 24 : 72;
            // The base colour is at most 0xE040, so adding x up to 95 stays within 16 bits, and
            // the 0x40 keeps pixels inside the shape from being 0, the value used outside it.
            images.push_back(Image(w, h, uint16_t(0x1000 * (i % 15) + 0x40), true));
            xs.push_back(mover ? 300 : (i * 97) % (W - w));
            ys.push_back(mover ? 200 : (i * 53) % (H - h));
            ws.push_back(w);
        }
    }
};

void BM_CompositorOneSmallSpriteMoves(benchmark::State& state)
{
    Scene s;
    std::vector<SpanHandle> handles;
    for (int i = 0; i < Sprites; i++)
        handles.push_back(DrawCompBitmapToVBZ(
            uintptr_t(i + 1), s.images[i].data(), s.xs[i], s.ys[i], W, H, 65536, 65536, 0, s.ws[i], 0, 1000 + i, 2));
    // Draws the whole scene once before timing, so the loop pays only for what the mover changes.
    DrawSpriteScreen();
    int step = 0;
    const int last = Sprites - 1;
    for (auto _ : state) {
        RemoveCompBitmapFromVBZ(handles[last]);
        // x runs from 280 to 319 and then jumps back to 280.
        int x = s.xs[last] + (step % 40) - 20;
        step++;
        // The new handle replaces the removed one, because the next pass has to remove this
        // placement.
        handles[last] = DrawCompBitmapToVBZ(uintptr_t(Sprites), s.images[last].data(), x, s.ys[last], W, H, 65536,
            65536, 0, s.ws[last], 0, 1000 + last, 2);
        DrawSpriteScreen();
        benchmark::ClobberMemory();
    }
    ClearSpriteScreen();
}
BENCHMARK(BM_CompositorOneSmallSpriteMoves);

void BM_FullRedrawEveryFrame(benchmark::State& state)
{
    Scene s;
    SpriteClip(0, W - 1, 0, H - 1);
    int step = 0;
    const int last = Sprites - 1;
    for (auto _ : state) {
        // Wipes the last frame's sprites. The loop then draws in index order, so the mover, drawn
        // last, lands on top.
        memcpy(s.frame.data(), s.back.data(), s.back.size() * 2);
        for (int i = 0; i < Sprites; i++) {
            int x = i == last ? s.xs[i] + (step % 40) - 20 : s.xs[i];
            DrawCompBitmapToVB(s.frame.data(), s.images[i].data(), x, s.ys[i], W, H, 65536, 65536, 0, s.ws[i], 0);
        }
        step++;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullRedrawEveryFrame);

// The same full redraw done by the compositor itself: every sprite
// registered again and every line composited.
void BM_CompositorFullRedraw(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        ClearSpriteScreen();
        for (int i = 0; i < Sprites; i++)
            DrawCompBitmapToVBZ(
                uintptr_t(i + 1), s.images[i].data(), s.xs[i], s.ys[i], W, H, 65536, 65536, 0, s.ws[i], 0, 1000 + i, 2);
        // Marks all H lines, including those no sprite covers. The mover stays at its starting x
        // in this benchmark.
        memset(VLinesUsed, 1, H);
        DrawSpriteScreen();
        benchmark::ClobberMemory();
    }
    ClearSpriteScreen();
}
BENCHMARK(BM_CompositorFullRedraw);

} // namespace

BENCHMARK_MAIN();
