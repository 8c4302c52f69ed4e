// The wave distortion: redraws the sprite's bitmap every frame from a copy
// of the original image, each row shifted along a sine and each column along
// a cosine, with the phases travelling by Speed table steps per frame.
#include <allegro.h>

#include <cmath>

#include "Bitmap.h"
#include "Compositor.h"
#include "EventClock.h"
#include "Events.h"
#include "Sprite.h"
#include "SpriteMath.h"

using spritemath::SatInt;
using spritemath::TimeAdd;

namespace {

// Amplitudes beyond a screen's width only waste memory; the enlarged
// surface must stay a size Bitmap accepts.
constexpr int kMaxAmp = 640;

int ClampAmp(int a)
{
    return a < 0 ? 0 : (a > kMaxAmp ? kMaxAmp : a);
}

} // namespace

seWavy::seWavy(Bitmap* bmp, int speed, int ampX, int ampY, uint32_t duration, uint32_t delay)
    : AmpX(ClampAmp(ampX)), AmpY(ClampAmp(ampY)), Speed(speed), PhaseX(0), PhaseY(0), Source(nullptr), Target(nullptr)
{
    Start = TimeAdd(eventclock::Now(), delay);
    End = TimeAdd(Start, duration);
    for (int i = 0; i < 256; ++i) {
        SinTable[i] = SatInt(AmpX * std::sin(i * 0.0245436728));
        CosTable[i] = SatInt(AmpY * std::cos(i * 0.0245436728));
    }
    if (!bmp || !bmp->AllegBmp || bitmap_color_depth(bmp->AllegBmp) != 16) return;
    const int w = bmp->AllegBmp->w, h = bmp->AllegBmp->h;
    Source = create_bitmap_ex(16, w, h);
    if (!Source) return;
    blit(bmp->AllegBmp, Source, 0, 0, 0, 0, w, h);
    bmp->SetDim(w + 2 * AmpX, h + 2 * AmpY);
    if (!bmp->AllegBmp) return;
    bmp->Clear();
    bmp->Compress(false);
    Bmp = bmp;
    Target = bmp->AllegBmp;
}

seWavy::~seWavy()
{
    if (Source) destroy_bitmap(Source);
}

int seWavy::DoIt(Sprite* s, int)
{
    if (!s || !Source || !Bmp) return 1;
    // Someone may have compressed the bitmap and freed its surface since.
    Target = Bmp->AllegBmp;
    if (!Target || bitmap_color_depth(Target) != 16) return 1;
    const int w = Source->w, h = Source->h, W = Target->w, H = Target->h;
    clear_to_color(Target, 0);
    int py = PhaseY;
    for (int y = -AmpY; y < AmpY + h; ++y) {
        const int row = AmpY + y;
        if (row >= 0 && row < H) {
            uint16_t* out = reinterpret_cast<uint16_t*>(Target->line[row]);
            int px = PhaseX;
            for (int x = -AmpX; AmpX + x < W; ++x) {
                const int sx = SinTable[py] + x, sy = CosTable[px] + y;
                if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                    const uint16_t p = reinterpret_cast<const uint16_t*>(Source->line[sy])[sx];
                    if (p) out[AmpX + x] = p;
                }
                px = (px + 1) & 255;
            }
        }
        py = (py + 1) & 255;
    }
    PhaseX = static_cast<uint8_t>((PhaseX + Speed) & 255);
    PhaseY = static_cast<uint8_t>((PhaseY + Speed) & 255);
    // The compressed form is about to be rebuilt: the compositor must not
    // keep reading the old one.
    if (s->CompEntry) RemoveCompBitmapFromVBZ(s->CompEntry);
    s->CompEntry = 0;
    s->Flags |= SF_DIRTY;
    Bmp->Compress(false);
    return 1;
}
