// Area-averaging stretch. Scaling happens when pictures are prepared, not
// per frame, so clarity wins over speed: each destination pixel gathers
// weighted source taps through Allegro's depth-neutral pixel access.
#include "aastr.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int g_mode = 0;

// One source pixel's share of a destination pixel along one axis. The index is already clamped to
// the bitmap, so it can be read without another check.
struct Tap {
    int index;
    float weight;
};

// Source taps of every destination index along one axis; the weights of
// each index add up to 1.
std::vector<std::vector<Tap>> AxisTaps(int s0, int sn, int dn, int limit)
{
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(dn));
    double scale = double(sn) / double(dn);
    // Index i covers the source span from i * scale to (i + 1) * scale. With sn 3 and dn 2 the
    // scale is 1.5: index 0 takes pixel 0 at 0.667 and pixel 1 at 0.333, index 1 takes pixel 1 at
    // 0.333 and pixel 2 at 0.667.
    for (int i = 0; i < dn; i++) {
        double a = i * scale, b = (i + 1) * scale;
        for (int s = int(std::floor(a)); s < b; s++) {
            double w = std::min(b, double(s + 1)) - std::max(a, double(s));
            // Rounding can leave a span touching a pixel by a sliver; such taps are dropped.
            if (w <= 1e-9) continue;
            // Clamping may give several taps the same edge pixel. Their weights still count
            // separately, so the sum is kept.
            taps[size_t(i)].push_back({std::clamp(s0 + s, 0, limit - 1), float(w / scale)});
        }
    }
    return taps;
}

int Round(float v, int max)
{
    return std::clamp(int(v + 0.5f), 0, max);
}

void Stretch(BITMAP* src, BITMAP* dst, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, bool masked)
{
    if (!src || !dst || src == dst || sw < 1 || sh < 1 || dw < 1 || dh < 1) return;
    int depth = bitmap_color_depth(dst);
    if (bitmap_color_depth(src) != depth || depth == 8) return;
    // Allegro's cr and cb lie one past the last drawable pixel, which suits the half-open loops.
    // The far edges are added as long to keep dx + dw from overflowing where long is wider than
    // int.
    int x0 = std::max(dx, dst->clip ? dst->cl : 0);
    int x1 = std::min<long>(long(dx) + dw, dst->clip ? dst->cr : dst->w);
    int y0 = std::max(dy, dst->clip ? dst->ct : 0);
    int y1 = std::min<long>(long(dy) + dh, dst->clip ? dst->cb : dst->h);
    if (x0 >= x1 || y0 >= y1) return;
    // The taps cover the full unclipped size, so clipping does not shift the scaling; x - dx finds
    // the right entry.
    auto xt = AxisTaps(sx, sw, dw, src->w);
    auto yt = AxisTaps(sy, sh, dh, src->h);
    for (int y = y0; y < y1; y++) {
        const auto& ytaps = yt[size_t(y - dy)];
        for (int x = x0; x < x1; x++) {
            const auto& xtaps = xt[size_t(x - dx)];
            float r = 0, g = 0, b = 0, cover = 0;
            for (const Tap& ty : ytaps)
                for (const Tap& tx : xtaps) {
                    int c = getpixel(src, tx.index, ty.index);
                    // A skipped pixel adds nothing to cover either, which is how transparency is
                    // measured.
                    if (masked && c == 0) continue;
                    float w = ty.weight * tx.weight;
                    r += w * getr_depth(depth, c);
                    g += w * getg_depth(depth, c);
                    b += w * getb_depth(depth, c);
                    cover += w;
                }
            if (cover < 1.0f / 512) continue;
            if (cover < 0.999f) {
                // A partly transparent footprint: the opaque share over what is there.
                int d = getpixel(dst, x, y);
                // The sums are already scaled by cover, so only the remainder is added. White
                // covering half of a black pixel gives 127.5, rounded to 128.
                float rest = 1.0f - cover;
                r += rest * getr_depth(depth, d);
                g += rest * getg_depth(depth, d);
                b += rest * getb_depth(depth, d);
            } else {
                r /= cover;
                g /= cover;
                b /= cover;
            }
            putpixel(dst, x, y, makecol_depth(depth, Round(r, 255), Round(g, 255), Round(b, 255)));
        }
    }
}

} // namespace

void aa_set_mode(int mode)
{
    g_mode = mode;
}

int aa_get_mode()
{
    return g_mode;
}

void aa_stretch_blit(BITMAP* src, BITMAP* dst, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh)
{
    Stretch(src, dst, sx, sy, sw, sh, dx, dy, dw, dh, false);
}

void aa_stretch_sprite(BITMAP* dst, BITMAP* src, int dx, int dy, int dw, int dh)
{
    // src is tested here because its size is read before Stretch makes its own checks.
    if (src) Stretch(src, dst, 0, 0, src->w, src->h, dx, dy, dw, dh, true);
}
