// The cost of one touch read (GetTouchCoord), which every screen makes once
// per frame: on the window modes it first looks for a button change the
// pointer callback kept (one short lock) and otherwise reads the pointer
// position that Allegro's own thread keeps (no X request is made in the
// read; the X traffic happens on that thread and is not measured here), on
// the full screen it takes one event off the touch queue.
//   build-*/bin/TouchReadBench
#include <benchmark/benchmark.h>

#include <allegro.h>

#include "Graphics.h"
#include "TouchInput.h"
#include "kglob.h"

namespace {

void BM_TouchReadPointer(benchmark::State& state)
{
    glob_video_mode = GFX_XWINDOWS;
    KGlob.SimulatedInput = 0;
    int x = 0, y = 0, b = 0;
    for (auto _ : state) {
        GetTouchCoord(&x, &y, &b);
        benchmark::DoNotOptimize(x + y + b);
    }
}
BENCHMARK(BM_TouchReadPointer);

// A tap the callback kept between two reads: its press and its release, each
// taken by one read.
void BM_TouchReadKeptTap(benchmark::State& state)
{
    glob_video_mode = GFX_XWINDOWS;
    KGlob.SimulatedInput = 0;
    QueFlush();
    int x = 0, y = 0, b = 0;
    for (auto _ : state) {
        MouseReport(320, 240, 1);
        MouseReport(320, 240, 0);
        GetTouchCoord(&x, &y, &b);
        GetTouchCoord(&x, &y, &b);
        benchmark::DoNotOptimize(x + y + b);
    }
    QueFlush();
}
BENCHMARK(BM_TouchReadKeptTap);

void BM_TouchReadQueuedEvent(benchmark::State& state)
{
    glob_video_mode = GFX_XDGA2;
    KGlob.SimulatedInput = 0;
    QueFlush();
    MouseEventType event{320, 240, 1, 0};
    int x = 0, y = 0, b = 0;
    for (auto _ : state) {
        InsertQue(&event);
        GetTouchCoord(&x, &y, &b);
        benchmark::DoNotOptimize(x + y + b);
    }
    QueFlush();
    glob_video_mode = 0;
}
BENCHMARK(BM_TouchReadQueuedEvent);

void BM_TouchReadEmptyQueue(benchmark::State& state)
{
    glob_video_mode = GFX_XDGA2;
    KGlob.SimulatedInput = 0;
    QueFlush();
    int x = 0, y = 0, b = 0;
    for (auto _ : state) {
        GetTouchCoord(&x, &y, &b);
        benchmark::DoNotOptimize(x + y + b);
    }
    glob_video_mode = 0;
}
BENCHMARK(BM_TouchReadEmptyQueue);

} // namespace

BENCHMARK_MAIN();
