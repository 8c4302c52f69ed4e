/*
 * Draws nine test patterns straight onto Allegro's screen and waits for a fresh touch after each.
 * Run makes one PlayMovie call, then DoVideoTest saves the screen, loops over DrawPattern and
 * WaitMouseClick, and copies the saved picture back. Drawing goes through short DisplayCall scopes
 * that end before the wait begins. An exit raised during a wait ends the loop early.
 */
#include "DGM_VideoTest.h"

#include <allegro.h>

#include "AllegroHolders.h"
#include "ProgramReport.h"
#include "World.h"
#include "kglob.h"
#include "DisplayCall.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
// How long a wait for a touch sleeps between samples of the pointer.
constexpr uint32_t TOUCH_POLL_MS = 5;

// Splits 0 to 255 into 32 steps of 255/32 and drops the fraction: step 1 gives 7, step 16 gives
// 127 and step 31 gives 247, so full 255 is not reached.
int Level(int i)
{
    return static_cast<int>(i * 7.96875);
}

void WhiteGradientScreen(BITMAP* b)
{
    for (int i = 0; i < 32; ++i) {
        const int x = static_cast<int>(i * 20.0);
        rectfill(b, x, 0, x + 20, 480, makecol(Level(i), Level(i), Level(i)));
    }
}

void SolidScreen(BITMAP* b, int r, int g, int bl)
{
    rectfill(b, 0, 0, 640, 480, makecol(r, g, bl));
}

void Grid(BITMAP* b, int colour)
{
    for (int i = 0; i < 32; ++i) vline(b, 20 * i, 0, 480, colour);
    for (int i = 0; i < 24; ++i) hline(b, 0, 20 * i, 640, colour);
}

void PinCushionScreen(BITMAP* b)
{
    const int white = makecol(255, 255, 255);
    clear_to_color(b, makecol(0, 0, 0));
    Grid(b, white);
    // Grid's last lines fall at x 620 and y 460, so the right and bottom edges need their own
    // lines.
    vline(b, 639, 0, 479, white);
    hline(b, 0, 479, 639, white);
}

void InvertedPinCushionScreen(BITMAP* b)
{
    clear_to_color(b, makecol(255, 255, 255));
    Grid(b, makecol(0, 0, 0));
}

void ColorBarScreen(BITMAP* b)
{
    static const int bars[7][3]
        = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 7; ++i) {
        // 640/7 pixels per bar: the starts are 0, 91, 182, 274, 365, 457 and 548. Since rectfill
        // includes both ends, the last bar ends at 548 + 91 = 639, the final column.
        const int x = static_cast<int>(i * 91.42857);
        rectfill(b, x, 0, x + 91, 480, makecol(bars[i][0], bars[i][1], bars[i][2]));
    }
}

void RBGGradientScreen(BITMAP* b)
{
    for (int i = 0; i < 32; ++i) {
        const int x = static_cast<int>(i * 20.0);
        const int l = Level(i);
        rectfill(b, x, 0, x + 20, 120, makecol(l, 0, 0));
        rectfill(b, x, 120, x + 20, 240, makecol(0, l, 0));
        rectfill(b, x, 240, x + 20, 360, makecol(0, 0, l));
        rectfill(b, x, 360, x + 20, 480, makecol(l, l, l));
    }
}

} // namespace

void DGM_VideoTest::DrawPattern(BITMAP* b, int pattern)
{
    if (!b) return;
    switch (pattern) {
    case 0:
        WhiteGradientScreen(b);
        break;
    case 1:
        SolidScreen(b, 255, 255, 255);
        break;
    case 2:
        PinCushionScreen(b);
        break;
    case 3:
        InvertedPinCushionScreen(b);
        break;
    case 4:
        SolidScreen(b, 0, 0, 255);
        break;
    case 5:
        SolidScreen(b, 0, 255, 0);
        break;
    case 6:
        SolidScreen(b, 255, 0, 0);
        break;
    case 7:
        ColorBarScreen(b);
        break;
    case 8:
        RBGGradientScreen(b);
        break;
    default:
        break;
    }
}

int DGM_VideoTest::Run()
{
    if (mGlobals && mGlobals->World) mGlobals->World->PlayMovie(1, 0, nullptr, 0);
    DoVideoTest();
    SetExit(TK_TRUE, MENU_MAIN);
    return mExitCode;
}

void DGM_VideoTest::DoVideoTest()
{
    // The pointer Allegro draws must end up neither in the saved screen nor
    // inside a pattern.
    PointerHidden hidden;
    // Without a screen or a bitmap the holder is empty; the patterns still run, but nothing is
    // copied back.
    BitmapHolder saved(screen ? create_bitmap_ex(16, WIDTH, HEIGHT) : nullptr);
    if (saved) {
        const DisplayCall call;
        if (call) blit(screen, saved.get(), 0, 0, 0, 0, WIDTH, HEIGHT);
    }
    for (int p = 0; p < PATTERNS && !mExit; ++p) {
        if (screen) {
            const DisplayCall call;
            if (call) DrawPattern(screen, p);
        }
        ProgramReport("screen videotest.pattern%d stands", p + 1);
        WaitMouseClick();
    }
    if (saved) {
        const DisplayCall call;
        if (call) blit(saved.get(), screen, 0, 0, 0, 0, WIDTH, HEIGHT);
    }
}

void DGM_VideoTest::WaitMouseClick()
{
    // Without globals there is no pointer to sample, so the wait returns at once.
    if (!mGlobals) return;
    const MouseManager& mouse = mGlobals->Mouse;
    // The touch sample of the frame loop is the touch zones' CheckLoc(0).
    for (WorldTouchSample(); mouse.LastButtons != 0 && !mExit; WorldTouchSample()) WorldDelay(TOUCH_POLL_MS);
    // Counts just a press that begins after the release awaited above; otherwise one held touch
    // would run through several patterns.
    for (WorldTouchSample(); mouse.LastButtons == 0 && !mExit; WorldTouchSample()) WorldDelay(TOUCH_POLL_MS);
    if (mExit) return;
    ProgramReport("touch %d,%d taken by videotest", mouse.LastX, mouse.LastY);
}
