// How far a text's letters stand out from their ground: WCAG's relative
// luminance and contrast ratio. One rule for the sprite engine's text check
// and for the census, which weighs the codes painted into the flags itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Below this ratio a player has to peer to read a text: WCAG's least for
// large text, which every caption of the cabinet is (yellow on gold at
// 2.5:1 is read only by leaning in).
constexpr double kLeastTextContrast = 3.0;

inline double RelativeLuminance(int r, int g, int b)
{
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double ContrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The median of a side's luminances (a gradient's shades and a stray pixel
// do not move it); v is reordered. v must not be empty.
inline double MedianLuminance(std::vector<double>& v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}
