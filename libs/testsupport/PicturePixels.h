// Pixels of installed pictures as the 16-bit screen shows them, read with
// ImageMagick so that screen tests do not trust the system's own loaders.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace testsupport {

// Pixel x,y of a picture file in 5-6-5; 0 when it cannot be read.
inline uint16_t PicturePixel565(const std::string& path, int x, int y)
{
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    const std::string cmd = "convert '" + path + "' -format '%[fx:int(255*p{" + at + "}.r)] %[fx:int(255*p{" + at
        + "}.g)] %[fx:int(255*p{" + at + "}.b)]' info: 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    int r = 0, g = 0, b = 0;
    const int n = fscanf(p, "%d %d %d", &r, &g, &b);
    pclose(p);
    if (n != 3) return 0;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Close enough for a picture that went through the 16-bit conversion.
inline bool Near565(uint16_t a, uint16_t b)
{
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a >> 11, b >> 11) <= 1 && d((a >> 5) & 63, (b >> 5) & 63) <= 2 && d(a & 31, b & 31) <= 1;
}

} // namespace testsupport
