// The operator toolkit's costs: loading and arranging the largest installed
// layout (the text keyboard: 44 controls), and one frame of a screen of 100
// controls (areas, buttons with captions, texts, timers) drawn by the span
// compositor into a memory frame. Runs offline: a temporary machine root
// with the installed layouts and their pictures, no display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Compositor.h"
#include "Dialogs.h"
#include "MachinePaths.h"
#include "MachineRoot.h"
#include "OfflineRoot.h"
#include "Sprite.h"
#include "World.h"
#include "kglob.h"

namespace {

// Reports no button and a position far off the screen, so no control is touched while frames are
// measured.
void NoTouch()
{
    KGlob.Mouse.LastButtons = 0;
    KGlob.Mouse.LastX = KGlob.Mouse.LastY = -1000;
}

// root is declared first, so it is built before the world and destroyed after it. The constructor
// puts layouts and pictures in place before the world starts; KGlob.World is set before Init and
// cleared only after Kill.
struct OfflineWorld {
    OfflineWorld() : root("korba-layoutbench")
    {
        const std::string util = MachinePath("/usr/local/share/orvel/backroom/util");
        MakeFolders(util);
        MakeFolders(MachinePath(machine::kGameGraphicsFolder));
        std::system(("cp " KORBA_SOURCE_DIR "/backroom/layouts/util/*.layout " + util).c_str());
        std::system(("KORBA_ROOT=" + root.Path() + " " LAYOUT_ART).c_str());
        WorldSetTouchSample(NoTouch);
        world.reset(new DOSLinuxWorld);
        KGlob.World = world.get();
        world->Init(0);
        frame.assign(640 * 480, 0);
        CompositorSetBackground(nullptr, 640);
        DGAInitGraph();
        CompositorSetFrame(frame.data(), 640);
    }
    ~OfflineWorld()
    {
        world->Kill();
        KGlob.World = nullptr;
    }
    testsupport::OfflineRoot root;
    std::unique_ptr<DOSLinuxWorld> world;
    std::vector<uint16_t> frame;
};

// Built on the first call and shared by both benchmarks, which call it ahead of their timed loops
// so that the setup is not measured.
OfflineWorld& World()
{
    static OfflineWorld w;
    return w;
}

void BM_LoadAndArrangeLargestLayout(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        // A new Layout in each pass makes the timing cover creating and destroying the controls as
        // well as reading the file.
        Layout layout(&KGlob);
        layout.AppendLayout(
            LAYER_DIALOG, const_cast<char*>("../backroom/util/"), const_cast<char*>("utility.entertext.layout"));
        // Neither ArrangeCtrls nor AlignCtrls is given a count; the 41st entry stays null to end
        // the list.
        _LayoutItem* items[41] = {};
        int shown[40];
        for (int k = 0; k < 40; ++k) {
            items[k] = layout.GetItem(LAYER_DIALOG, 9400 + k);
            // Hides every third control, k = 0, 3 and so on to 39: 14 hidden and 26 shown.
            shown[k] = k % 3 != 0;
        }
        ArrangeCtrls(items, shown);
        AlignCtrls(items, shown, 320, 240);
        benchmark::DoNotOptimize(layout.CountItems(LAYER_DIALOG));
    }
}
BENCHMARK(BM_LoadAndArrangeLargestLayout)->Unit(benchmark::kMillisecond);

void BM_FrameOf100Controls(benchmark::State& state)
{
    OfflineWorld& w = World();
    Layout screen(&KGlob);
    screen.AppendLayout(LAYER_SCREEN, const_cast<char*>("../backroom/util/"),
        const_cast<char*>("utility.entertext.layout")); // 44 controls with pictures
    std::unique_ptr<_LayoutItemParam> b(new _LayoutItemParam());
    int id = 1;
    // Resets the shared block first, so no value carries over from the previous item. id++ gives
    // each item its own number, 1 to 56 across the three loops.
    auto fill = [&](int x, int y) {
        *b = _LayoutItemParam();
        b->Set(LP_CTRLID, std::to_string(id++).c_str());
        b->Set(LP_X, std::to_string(x).c_str());
        b->Set(LP_Y, std::to_string(y).c_str());
        b->Set(LP_WIDTH, "60");
        b->Set(LP_HEIGHT, "20");
        b->Set(LP_TEXT, "Value 123");
        b->Set(LP_VALUE, "1000");
    };
    // The areas are 60 wide but start 20 apart, so each overlaps the next by 40 pixels.
    for (int k = 0; k < 30; ++k) {
        fill(10 + 20 * k, 10);
        screen.CreateItem(LAYER_SCREEN, LIT_ACTIVEAREA, b.get());
    }
    for (int k = 0; k < 20; ++k) {
        fill(10 + 30 * k, 40);
        screen.CreateItem(LAYER_SCREEN, LIT_TEXT, b.get());
    }
    for (int k = 0; k < 6; ++k) {
        fill(0, 0);
        screen.CreateItem(LAYER_SCREEN, LIT_TIMER, b.get());
    }
    auto draw = [&] {
        KGlob.NextFrameDue = w.world->Now + 33;
        w.world->NextFrame(0);
        // The walk stops at the node without a Next and does not draw it. The casts are unchecked,
        // so each node before that one must hold a Sprite.
        ListObj* n = w.world->ScreenList->First();
        while (n->Next) {
            static_cast<Sprite*>(static_cast<Group*>(n->Data))->DoDraw();
            n = n->Next;
        }
        DrawSpriteScreen();
    };
    // One untimed frame keeps first-draw work out of the figure.
    draw();
    // The layout file's 44 controls and the 56 made here should show as 100.
    state.counters["controls"] = screen.CountItems(LAYER_SCREEN);
    for (auto _ : state) draw();
}
BENCHMARK(BM_FrameOf100Controls)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
