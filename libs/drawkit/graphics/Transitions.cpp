// Cross-fade and zoom transitions of the module interface.
#include "Transitions.h"

#include <cstdio>
#include <cstring>

#include "Bitmap.h"
#include "VideoClass.h"
#include "kglob.h"

crossfade_class::crossfade_class(Bitmap* a, Bitmap* b, int n, int px, int py)
{
    if (n <= 0 || !a || !b || a->Width != b->Width || a->Height != b->Height) {
        if (n < 0) std::printf("crossfade_class: %d steps refused\n", n);
        return;
    }
    // One byte per step and picture: a huge count from a caller would only
    // waste memory, the fade itself cannot show more than 256 levels.
    if (n > 65535) {
        std::printf("crossfade_class: %d steps refused\n", n);
        return;
    }
    firstFade = new uint8_t[n + 1];
    secondFade = new uint8_t[n + 1];
    steps = n;
    first = a;
    second = b;
    x = px;
    y = py;
    width = a->Width;
    height = a->Height;
    for (int i = 0; i <= n; ++i) {
        firstFade[i] = static_cast<uint8_t>(static_cast<double>(n - i) / n * 255.0);
        secondFade[i] = static_cast<uint8_t>(static_cast<double>(i) / n * 255.0);
    }
}

crossfade_class::~crossfade_class()
{
    delete[] firstFade;
    delete[] secondFade;
}

int crossfade_class::show(int i, int px, int py)
{
    if (!firstFade || !secondFade) return 0;
    if (i < 0 || i > steps) {
        std::printf("crossfade_class::show: step %d outside 0..%d\n", i, steps);
        return 0;
    }
    if (px == 0) px = x;
    if (py == 0) py = y;
    if (i == steps) {
        Bitmap* end = reverse ? second : first;
        end->Fade = 0;
        return end->Display(px, py);
    }
    const int k = reverse ? steps - i - 1 : i;
    const uint8_t keepFirst = first->Fade, keepSecond = second->Fade;
    second->Fade = secondFade[k];
    second->Display(px, py);
    first->Fade = firstFade[k];
    const int result = first->Display(px, py);
    first->Fade = keepFirst;
    second->Fade = keepSecond;
    return result;
}

namespace {

int ClampSide(int v, int most)
{
    return v < 1 ? 1 : (v > most ? most : v);
}

// A float that is out of int's range (a caller's absurd size) must not reach
// an int conversion.
int Truncate(double v)
{
    if (!(v > -2147483648.0)) return -2147483647 - 1;
    if (!(v < 2147483647.0)) return 2147483647;
    return static_cast<int>(v);
}

} // namespace

Zoom_Class::Zoom_Class(
    Bitmap* b, int px, int py, int n, short vb, int endW, int endH, int startW, int startH, int endX, int endY)
{
    Bmp = b;
    VB = vb;
    Current = 0;
    if (n > MAX_STEPS) n = MAX_STEPS;
    if (!b || n < 1) {
        std::printf("Zoom_Class: %s refused\n", b ? "a zoom without steps" : "a zoom without a picture");
        Steps = -1; // Zoom draws nothing
        return;
    }
    Steps = n;
    const int bw = b->Width, bh = b->Height;
    if (endX != -1) endX = Truncate(static_cast<double>(endX) + bw / 2);
    if (endY != -1) endY = Truncate(static_cast<double>(endY) + bh / 2);
    if (endW == -1 || startW == -1) {
        endW = bw;
        startW = bw / n;
    }
    if (endH == -1 || startH == -1) {
        endH = bh;
        startH = bh / n;
    }
    // Each frame's size is worked out from its own step, not summed step by
    // step: a running sum of fractions falls short (29.999...) and the last
    // frame would miss the end size by a pixel.
    const double spanW = static_cast<double>(endW) - startW, spanH = static_cast<double>(endH) - startH;
    for (int k = 0; k <= n; ++k) {
        Frame& f = Frames[k];
        const double fw = startW + spanW * k / n, fh = startH + spanH * k / n;
        const int w = Truncate(fw), h = Truncate(fh);
        f.w = ClampSide(w, 640);
        f.h = ClampSide(h, 480);
        const int cx = endX == -1 ? px : Truncate(px + static_cast<double>(k) / n * (static_cast<double>(endX) - px));
        const int cy = endY == -1 ? py : Truncate(py + static_cast<double>(k) / n * (static_cast<double>(endY) - py));
        if (k == n) {
            f.x = Truncate(static_cast<double>(endX == -1 ? px : endX) - bw / 2);
            f.y = Truncate(static_cast<double>(endY == -1 ? py : endY) - bh / 2);
        } else {
            f.x = Truncate(static_cast<double>(cx) - w / 2);
            f.y = Truncate(static_cast<double>(cy) - h / 2);
        }
    }
}

Zoom_Class::~Zoom_Class()
{
    Current = 0;
}

bool Zoom_Class::Zoom(int count, int, unsigned char fade)
{
    if (!Bmp || Steps < 1) return false;
    if (count < 0 || static_cast<long long>(Current) + count > static_cast<long long>(Steps) + 1) return false;
    VideoClass& video = KGlob.Video;
    const int slot = VB == VideoClass::SCRAP_HANDLE ? video.ScrapVB : VB;
    // Without its buffer the frames would land on the screen itself.
    if (slot < 0 || slot >= VideoClass::MAX_VB || !video.VBInUse[slot] || !video.VBBitmap[slot]) {
        std::printf("Zoom_Class::Zoom: video buffer %d is not open\n", VB);
        return false;
    }
    video.OpenVB(VB);
    for (int i = 0; i < count; ++i) {
        const Frame& f = Frames[Current];
        Bmp->SetScale(f.w, f.h);
        if (fade) Bmp->Fade = fade;
        Bmp->Display(f.x, f.y);
        ++Current;
    }
    Bmp->SetScaleOff();
    return true;
}

void Zoom_Class::Display()
{
    if (Steps < 1) return;
    const Frame& f = Frames[Current > Steps ? Steps : (Current < 0 ? 0 : Current)];
    KGlob.Video.ShowVBRegion(f.x, f.y, f.w, f.h, f.x, f.y);
}
